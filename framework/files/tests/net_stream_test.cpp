#include "framework/base/cmstring.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/naddresslookup.h"
#include "framework/files/nbroadcaststream.h"
#include "framework/files/nserver.h"
#include "framework/files/nsocket.h"
#include "framework/files/nstream.h"
#include "framework/files/tests/net_test_support.h"
#include "platform/net/socket.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <thread>

namespace {

using NetStreamTest = NetTest;

TEST_F(NetStreamTest, ShortPeerGivesAShortReadThenTheEnd)
{
    nettest::ScriptedPeer peer;
    ASSERT_TRUE(peer.start(kSendEachPeer, { "61626364" }));
    uint16_t port = peer.readPort();
    ASSERT_NE(port, 0);
    auto* s = new NStream;
    ASSERT_TRUE(s->connect("127.0.0.1", port));
    EXPECT_TRUE(s->isConnected());
    EXPECT_STREQ(s->getPeerAddress().text(), "127.0.0.1");
    EXPECT_EQ(s->getPeerPort(), port);
    EXPECT_STREQ(s->getLocalAddress().text(), "127.0.0.1");
    char buffer[10] = {};
    EXPECT_EQ(s->readRaw(buffer, 10), 4);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(s->readRaw(buffer, 10), 0);
    EXPECT_EQ(s->tell(), 4);
    EXPECT_TRUE(s->close());
    EXPECT_FALSE(s->isConnected());
    s->release();
    EXPECT_EQ(peer.finish(), 0);
}

struct LineCase
{
    std::string bytes;
    const char* text;
    int32_t result;
};

TEST_F(NetStreamTest, ReadLineEndsAtLineFeedZeroOrTheEnd)
{
    const LineCase cases[] = {
        { "abc\r\n", "abc", 3 }, { "\n", "\n", 1 }, { "abc", "abc", 3 }, { "", "", -1 },
        { "\r\n", "", 0 },       { "ab\rc\n", "ab\rc", 4 }, { std::string("x\0y", 3), "x", 1 },
    };
    std::vector<std::string> payloads;
    for (const auto& c : cases)
        payloads.push_back(toHex(c.bytes));
    nettest::ScriptedPeer peer;
    ASSERT_TRUE(peer.start(kSendEachPeer, payloads));
    uint16_t port = peer.readPort();
    ASSERT_NE(port, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NStream s;
        ASSERT_TRUE(s.connect("127.0.0.1", port));
        FString line;
        EXPECT_EQ(s.readLine(line), c.result);
        EXPECT_STREQ(line.text(), c.text);
    }
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(NetStreamTest, LongLineIsCutAtTheLimit)
{
    std::string longLine(NStream::kMaxLineLength + 10, 'a');
    nettest::ScriptedPeer peer;
    ASSERT_TRUE(peer.start(kSendEachPeer, { toHex(longLine + "\n") }));
    uint16_t port = peer.readPort();
    NStream s;
    ASSERT_TRUE(s.connect("127.0.0.1", port));
    FString line;
    EXPECT_EQ(s.readLine(line), NStream::kMaxLineLength);
    EXPECT_EQ(s.readLine(line), 10);
}

TEST_F(NetStreamTest, TypedValuesTravelBigEndianAndCopiesSeeThem)
{
    nettest::ScriptedPeer peer;
    ASSERT_TRUE(peer.start(kRecordPeer));
    uint16_t port = peer.readPort();
    ASSERT_NE(port, 0);
    auto* copy = new FMemoryStream;
    {
        NStream s;
        ASSERT_TRUE(s.connect("localhost", port));
        s.setCopyStream(copy);
        EXPECT_TRUE(s.writeInt32(0x01020304));
        EXPECT_TRUE(s.writeInt16(-2));
        s.close();
    }
    std::string line;
    ASSERT_TRUE(peer.readLine(line));
    EXPECT_EQ(line, "01020304fffe");
    EXPECT_EQ(copy->getSize(), 6);
    EXPECT_EQ(copy->getRefCount(), 1); // the stream gave its reference back
    copy->release();
}

TEST_F(NetStreamTest, ConnectFailsForNoHostAClosedPortOrBeforeStartUp)
{
    NStream s;
    EXPECT_FALSE(s.connect("", 80));
    NServer probe(0);
    ASSERT_TRUE(probe.listen(1));
    uint16_t closedPort = probe.getPort();
    probe.close();
    EXPECT_FALSE(s.connect("127.0.0.1", closedPort));
    EXPECT_FALSE(s.isConnected());

    NStream::setNetworkReady(false);
    NServer server(0);
    ASSERT_TRUE(server.listen(1));
    EXPECT_FALSE(s.connect("127.0.0.1", server.getPort()));
    char c;
    EXPECT_EQ(s.readRaw(&c, 1), 0);
    FString line;
    EXPECT_EQ(s.readLine(line), -1);
    EXPECT_FALSE(s.close());
    NStream::setNetworkReady(true);
}

TEST_F(NetStreamTest, ServerHandsOutConnectionsAndRefusesATakenPort)
{
    NServer server(0);
    EXPECT_EQ(server.getState(), NServer::kCreated);
    ASSERT_TRUE(server.listen(5));
    EXPECT_EQ(server.getState(), NServer::kListening);
    uint16_t port = server.getPort();
    ASSERT_NE(port, 0);

    NServer second(port);
    EXPECT_FALSE(second.listen(5));
    EXPECT_EQ(second.getState(), NServer::kBinding);
    EXPECT_FALSE(second.getSocket().isOpen());

    EXPECT_EQ(server.accept(50), nullptr); // nobody yet
    NStream client;
    ASSERT_TRUE(client.connect("127.0.0.1", port));
    NStream* accepted = server.accept(2000);
    ASSERT_NE(accepted, nullptr);
    EXPECT_STREQ(accepted->getPeerAddress().text(), "127.0.0.1");
    EXPECT_EQ(accepted->getPeerPort(), client.getLocalPort());
    EXPECT_EQ(accepted->getByteSwap(), 1);
    EXPECT_FALSE(accepted->getSocket()->wait(0, -1)); // poll only: nothing yet
    EXPECT_EQ(client.writeRaw("hi", 2), 2);
    EXPECT_TRUE(accepted->getSocket()->wait(0, 2000));
    char buffer[3] = {};
    EXPECT_EQ(accepted->readRaw(buffer, 2), 2);
    EXPECT_STREQ(buffer, "hi");
    accepted->release();
    server.close();
    EXPECT_EQ(server.getState(), NServer::kClosed);
}

TEST_F(NetStreamTest, SilentPeerEndsAReadAfterTheTimeOut)
{
    NServer server(0);
    ASSERT_TRUE(server.listen(1));
    NStream client;
    client.setTimeout(150);
    ASSERT_TRUE(client.connect("127.0.0.1", server.getPort()));
    NStream* accepted = server.accept(2000);
    ASSERT_NE(accepted, nullptr);
    char buffer[8];
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(client.readRaw(buffer, 8), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    accepted->release();
}

TEST_F(NetStreamTest, ShutdownFromAnotherThreadEndsABlockedRead)
{
    NServer server(0);
    ASSERT_TRUE(server.listen(1));
    NStream client;
    ASSERT_TRUE(client.connect("127.0.0.1", server.getPort()));
    NStream* accepted = server.accept(2000);
    ASSERT_NE(accepted, nullptr);
    std::atomic<int64_t> got { -5 };
    std::thread reader([&] {
        char buffer[8];
        got = client.readRaw(buffer, 8);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.shutdown();
    reader.join();
    EXPECT_EQ(got.load(), 0);
    FString line;
    EXPECT_EQ(client.readLine(line), -1);
    accepted->release();
}

TEST_F(NetStreamTest, CloneSharesTheConnection)
{
    NServer server(0);
    ASSERT_TRUE(server.listen(1));
    NStream client;
    ASSERT_TRUE(client.connect("127.0.0.1", server.getPort()));
    NStream* accepted = server.accept(2000);
    ASSERT_NE(accepted, nullptr);
    NStream* copy = client.clone();
    EXPECT_EQ(copy->getSocket(), client.getSocket());
    EXPECT_EQ(copy->writeRaw("z", 1), 1);
    copy->release();
    char c = 0;
    EXPECT_EQ(accepted->readRaw(&c, 1), 1);
    EXPECT_EQ(c, 'z');
    accepted->release();

    NSocket original;
    ASSERT_EQ(original.open(AF_INET, SOCK_STREAM, 0), 0);
    NSocket* socketCopy = original.clone();
    EXPECT_FALSE(socketCopy->isOpen());
    socketCopy->release();
}

TEST_F(NetStreamTest, SocketWaitAndAddresses)
{
    NSocket s;
    EXPECT_TRUE(s.wait(5, 0)); // no such kind: at once
    uint32_t a = 0;
    uint16_t port = 7;
    EXPECT_EQ(s.getPeerAddress(a, &port), kNetNoAddress);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(s.open(AF_INET6, SOCK_STREAM, 0), kNetNoSocket);
    EXPECT_EQ(s.setNonBlockingNow(true), -1);
    EXPECT_EQ(s.setNonBlocking(true), 0);
    ASSERT_EQ(s.open(AF_INET, SOCK_STREAM, 0), 0);
    EXPECT_TRUE(s.isNonBlocking());
    EXPECT_EQ(s.accept(), nullptr); // not listening
    EXPECT_GT(s.getReceiveBufferSize(), 0);
    s.close();
    EXPECT_TRUE(s.isClosed());
    EXPECT_FALSE(s.isOpen());
}

TEST_F(NetStreamTest, DatagramsAreReadWholeWithTheirSource)
{
    auto* receiver = new NBroadcastStream(NBroadcastStream::kReceive);
    ASSERT_TRUE(receiver->open(0));
    uint16_t port = receiver->getPort();
    ASSERT_NE(port, 0);
    auto* sender = new NBroadcastStream(NBroadcastStream::kSend);
    ASSERT_TRUE(sender->open(port));
    std::string block(1000, 'd');
    EXPECT_EQ(sender->writeRaw(block.data(), 1000), 1000);
    char buffer[1024];
    EXPECT_EQ(receiver->readRaw(buffer, 1024), 1000);
    EXPECT_STREQ(receiver->getPeerAddress().text(), "127.0.0.1");
    // Each mode refuses the other direction.
    EXPECT_EQ(sender->readRaw(buffer, 1024), 0);
    EXPECT_EQ(receiver->writeRaw(buffer, 10), 0);
    FString line;
    EXPECT_EQ(receiver->readLine(line), 0);
    EXPECT_TRUE(receiver->close());
    sender->release();

    std::atomic<int64_t> got { -5 };
    std::thread reader([&] { got = receiver->readRaw(buffer, 1024); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    receiver->shutdown();
    reader.join();
    EXPECT_EQ(got.load(), 0);
    receiver->release();
}

TEST_F(NetStreamTest, AddressLookupAnswersTheSameListTwice)
{
    FUnknown* made = FHostClasses::createInstance(INetAddressLookup::iid);
    ASSERT_NE(made, nullptr);
    auto* lookup = static_cast<INetAddressLookup*>(made);
    const char* first[16];
    const char* second[16];
    const char* name1 = nullptr;
    const char* name2 = nullptr;
    int32_t r1 = lookup->getLocalAddresses(first, 16, &name1);
    std::vector<std::string> firstTexts;
    for (int i = 0; first[i]; ++i)
        firstTexts.push_back(first[i]);
    std::string firstName = name1 ? name1 : "";
    int32_t r2 = lookup->getLocalAddresses(second, 16, &name2);
    EXPECT_EQ(r1, r2);
    std::vector<std::string> secondTexts;
    for (int i = 0; second[i]; ++i)
        secondTexts.push_back(second[i]);
    EXPECT_EQ(firstTexts, secondTexts);
    if (r1 == 0) {
        EXPECT_EQ(firstName, std::string(name2));
        EXPECT_FALSE(firstTexts.empty());
    } else {
        EXPECT_EQ(name2, nullptr);
    }
    const char* one[1];
    lookup->getLocalAddresses(one, 1, nullptr);
    EXPECT_EQ(one[0], nullptr); // room for the closing null only
    made->release();
}

TEST_F(NetStreamTest, StreamIsAHostClass)
{
    FUnknown* made = FHostClasses::createInstance(FUID(0xC43DB558, 0x6A6A11D6, 0x8E300003, 0x930B0DAE));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(cmCast<NStream>(made), nullptr);
    made->release();
}

} // namespace
