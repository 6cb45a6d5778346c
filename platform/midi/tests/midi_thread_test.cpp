/*
 * Runs a FIFO source and a FIFO destination against real named pipes in a temporary folder. In the
 * first test bytes written to a pipe pass through the source, the virtual system and an input port
 * into a collector, which the test thread waits on. The second test sends a packet list to a
 * destination and reads the pipe's other end.
 */
#include "platform/midi/fifomidi.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform::midi;

namespace {

// Collects the bytes delivered on the FIFO's thread.
class ByteCollector : public PacketReceiver
{
public:
    // Runs on the delivering thread while the test thread waits, so both vectors change under the
    // mutex. One time is kept per packet, not per byte.
    void receivePackets(const PacketList& list, void*) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        for (int32_t i = 0; i < list.count(); ++i) {
            Packet p = list.at(i);
            bytes.insert(bytes.end(), p.data, p.data + p.length);
            times.push_back(p.time);
        }
        arrived.notify_all();
    }
    // Bounded: a missing delivery fails the test instead of hanging it.
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> hold(mutex);
        // The predicate is checked before sleeping, so bytes that came before the call count too.
        return arrived.wait_for(hold, std::chrono::seconds(20), [&] { return bytes.size() >= count; });
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> times;
};

class FifoFolder
{
public:
    FifoFolder()
    {
        char folder[] = "/tmp/midi-fifo-test-XXXXXX";
        if (mkdtemp(folder))
            path = folder;
    }
    ~FifoFolder()
    {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string make(const char* name)
    {
        std::string p = path + "/" + name;
        // An empty result means that mkfifo failed; the tests assert on it before going on.
        return mkfifo(p.c_str(), 0600) == 0 ? p : std::string();
    }

    std::string path;
};

} // namespace

TEST(FifoEndpoints, RawBytesTravelThroughTheSourceThread)
{
    FifoFolder folder;
    std::string in = folder.make("in");
    ASSERT_FALSE(in.empty());
    platform::sys::TestClock clock(42);
    VirtualMidiSystem system;
    auto source = std::make_shared<FifoSource>("FIFO In", 5, clock);
    std::string error;
    ASSERT_TRUE(source->open(in, &error)) << error;
    auto client = system.createClient("test", nullptr);
    ByteCollector collector;
    auto port = client->createInputPort("Input", &collector);
    ASSERT_EQ(port->connectSource(system.addSource(source), nullptr), 0);

    // A non-blocking open for writing fails on a FIFO that nobody reads, so the source must be
    // open by now.
    int writer = open(in.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // The note is cut between two writes; it arrives whole.
    const uint8_t first[] = { 0xF8, 0x90, 0x3C };
    const uint8_t second[] = { 0x64 };
    ASSERT_EQ(write(writer, first, 3), 3);
    // Waiting for 0xF8 proves that the first write was read before the second is made, so the note
    // really is split across reads.
    ASSERT_TRUE(collector.waitFor(1));
    ASSERT_EQ(write(writer, second, 1), 1);
    close(writer);
    ASSERT_TRUE(collector.waitFor(4));
    source->close();
    std::lock_guard<std::mutex> hold(collector.mutex);
    EXPECT_EQ(collector.bytes, (std::vector<uint8_t> { 0xF8, 0x90, 0x3C, 0x64 }));
    ASSERT_FALSE(collector.times.empty());
    EXPECT_EQ(collector.times[0], 42);
}

TEST(FifoEndpoints, DestinationWritesAndRefusesNonFifos)
{
    FifoFolder folder;
    std::string out = folder.make("out");
    ASSERT_FALSE(out.empty());
    FifoDestination destination("FIFO Out", 6);
    std::string error;
    std::string plain = folder.path + "/plain";
    // Creates an empty regular file, which open must refuse. The same destination object then
    // opens the real FIFO.
    close(open(plain.c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_FALSE(destination.open(plain, &error));
    EXPECT_EQ(error, plain + " is not a FIFO");
    ASSERT_TRUE(destination.open(out, &error)) << error;
    // Non-blocking, so that the read below fails at once instead of hanging when nothing was
    // written.
    int reader = open(out.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PacketList list;
    const uint8_t bytes[] = { 0xB0, 0x7B, 0x00 };
    list.add(0, bytes, 3);
    destination.receive(list);
    uint8_t got[8];
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    EXPECT_EQ(got[1], 0x7B);
    close(reader);
    destination.close();
    destination.receive(list);
    // One packet of three bytes was sent after the close, and the count is 3: bytes are counted,
    // not packets.
    EXPECT_EQ(destination.countDropped(), 3);
}
