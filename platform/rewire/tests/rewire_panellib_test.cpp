/*
 * Tests the panel's library without a running mixer: where the socket lives, what the calls answer
 * when nobody listens, the list of registered devices, and the framing of messages on a stream.
 * The tests that need folders rely on ReWireTestPlace to point the environment at a temporary one,
 * so the user's own settings stay out of play. The framing test uses a connected socket pair
 * instead of the mixer's socket.
 */
#include "platform/rewire/rewirepanellib.h"
#include "rewire_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform::rewire;

TEST(ReWirePanelLibrary, TheSocketLivesInTheRuntimeFolder)
{
    ReWireTestPlace place;
    EXPECT_EQ(rewireSocketPath(), place.folder + "/brisel-rewire-mixer");
    // The place's destructor puts the variable back, so the change does not reach the next test.
    unsetenv("XDG_RUNTIME_DIR");
    // Without one: a private folder of the user's that both sides find.
    const std::string fallback = rewireSocketFolder();
    ASSERT_FALSE(fallback.empty());
    struct stat st {};
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    // The second call meets the folder made by the first and must accept it, or the two sides
    // could not agree on one path.
    EXPECT_EQ(rewireSocketFolder(), fallback);
}

TEST(ReWirePanelLibrary, NoMixerWithoutSocketOrWithASocketNobodyAccepts)
{
    ReWireTestPlace place;
    bool running = true;
    EXPECT_EQ(RWIsReWireMixerAppRunningImp(&running), kRWResultOk);
    EXPECT_FALSE(running);
    // A crashed mixer's socket file: bound once, nobody listens now.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = rewireSocketPath();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing a bound socket does not remove its file, so the path exists but connects to it are
    // refused.
    close(fd);
    // Set to true again so that the false below must come from the call and not from the one
    // before.
    running = true;
    EXPECT_EQ(RWIsReWireMixerAppRunningImp(&running), kRWResultOk);
    EXPECT_FALSE(running);
    RWPComHandle handle = nullptr;
    EXPECT_NE(RWPComConnectImp("QNDX", &handle), kRWResultOk);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(RWPComCheckConnectionImp(nullptr), kRWResultNoConnection);
    EXPECT_EQ(RWPComSendImp(nullptr, 0, 0, nullptr), kRWResultNoConnection);
}

TEST(ReWirePanelLibrary, RegisteringTwiceAnswers105)
{
    ReWireTestPlace place;
    const std::string device = place.folder + "/Synth.rwdef";
    EXPECT_EQ(RWPRegisterDeviceImp(device.c_str()), kRWResultNotFound) << "no such file";
    // The temporary stream creates the file and closes it at the end of the statement, so the file
    // exists for the next call.
    std::ofstream(device) << "x";
    EXPECT_EQ(RWPRegisterDeviceImp(device.c_str()), kRWResultOk);
    EXPECT_EQ(RWPRegisterDeviceImp(device.c_str()), kRWResultAlreadyRegistered);
    // The list holds one device path per line.
    std::ifstream list(rewireRegistryPath());
    std::string line;
    ASSERT_TRUE(std::getline(list, line));
    EXPECT_EQ(line, device);
    EXPECT_EQ(RWPUnregisterDeviceImp(device.c_str()), kRWResultOk);
    // Succeeds again only because the unregister above took the entry off the list.
    EXPECT_EQ(RWPRegisterDeviceImp(device.c_str()), kRWResultOk);
    EXPECT_EQ(RWPRegisterDeviceImp("relative/path"), kRWResultNotFound);
}

TEST(ReWireFrameSocket, FramesSplitAcrossReadsAndOversizedOnesAreDropped)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    RWFrameSocket writer(ends[0]);
    RWFrameSocket reader(ends[1]);
    const char big[40] = "a message longer than the buffer";
    ASSERT_TRUE(writer.send(3, big, sizeof(big)));
    ASSERT_TRUE(writer.send(0, "hi", 2));
    ASSERT_TRUE(reader.pump());
    uint16_t channel = 0;
    uint16_t size = 0;
    ASSERT_TRUE(reader.peek(channel, size));
    EXPECT_EQ(channel, 3);
    EXPECT_EQ(size, 40);
    char small[8] = {};
    // The 40-byte frame does not fit into 8 bytes; the take fails but still removes it, so the
    // next take yields "hi" instead of meeting the same frame for ever.
    EXPECT_FALSE(reader.take(small, sizeof(small), size)) << "does not fit";
    ASSERT_TRUE(reader.take(small, sizeof(small), size));
    EXPECT_EQ(std::string(small, size), "hi");
    // Half a header is not a frame; the rest completes it.
    const uint8_t half[3] = { 1, 0, 2 };
    ASSERT_EQ(::send(ends[0], half, 3, 0), 3);
    reader.pump();
    EXPECT_FALSE(reader.peek(channel, size));
    const uint8_t rest[3] = { 0, 'o', 'k' };
    ASSERT_EQ(::send(ends[0], rest, 3, 0), 3);
    reader.pump();
    ASSERT_TRUE(reader.take(small, sizeof(small), size));
    EXPECT_EQ(std::string(small, size), "ok");
    writer.close();
    EXPECT_FALSE(reader.pump()) << "the peer has gone and nothing is left";
}
