/*
 * Exercises the network messenger from both ends: Python peers send it packed frames and datagrams
 * or record what it sends, and the tests compare bytes, received messages and the list of known
 * messengers. Frames arrive over TCP and name a local receiver; announcements and goodbyes travel
 * as datagrams. Messages reach their receivers through main-loop steps, so a test that waits for
 * one must keep those steps running. The fixture sets ports in the shared default pool before a
 * messenger starts, and sends its announcements to a socket of its own. A messenger kept in the
 * fixture is released in TearDown, unless a test releases it and clears the pointer.
 */
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"
#include "framework/files/nmessage.h"
#include "framework/files/nmessenger.h"
#include "framework/files/nmessengerthreads.h"
#include "framework/files/nserver.h"
#include "framework/files/tests/net_test_support.h"
#include "platform/fs/folders.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"

#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

// Frames as a peer packs them: texts with their length and zero, integer
// attributes (flag 1, 64-bit value), all big-endian.
const char* kFramePrelude = R"(
def text(s):
    b = s.encode('latin-1') + b'\0'
    return struct.pack('>i', len(b)) + b
def message(name, ints):
    out = text(name) + struct.pack('>i', len(ints))
    for k, v in ints:
        out += text(k) + struct.pack('>Hq', 1, v)
    return out
def frame(receiver, msg, second=0):
    return text(receiver) + struct.pack('>i', second) + msg
def send(port, data):
    c = socket.create_connection(('127.0.0.1', port), timeout=5)
    c.sendall(data)
    c.close()
)";

// The prelude comes first so that a body can call text, message, frame and send.
std::string peerScript(const char* body)
{
    return std::string(kFramePrelude) + body;
}

// Records the messages it receives (copies).
class MessageLog : public CmObject
{
public:
    // A posted message that still names this object would be delivered after its end, as the logs
    // live on the test's stack. The copies belong to the log and are released here.
    ~MessageLog() override
    {
        if (gMessenger)
            gMessenger->cancelPosted(this);
        for (FMessage* m : messages)
            m->release();
    }
    int32_t receiveMessage(FMessage* message) override
    {
        messages.push_back(message->clone());
        return 1;
    }
    // Answers the first match in order of arrival, or null. The message stays owned by the log, so
    // the caller must not release it.
    FMessage* find(const char* name) const
    {
        for (FMessage* m : messages)
            if (m->isName(name))
                return m;
        return nullptr;
    }
    std::vector<FMessage*> messages;
};

// Runs main-loop steps until the condition holds (at most 5 s).
template <class Condition>
bool deliverUntil(Condition condition)
{
    // Waiting alone would not do: without the main-loop step nothing posted is delivered, and a
    // condition on a received message could never come true.
    return nettest::waitUntil([&] {
        processMainLoopStep();
        return condition();
    });
}

// Ports are chosen by the system and announcements go to a loopback socket, so the tests need no
// fixed free port and their announcements don't go out to other machines.
class NetMessengerTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        ASSERT_NE(gDefaultPool, nullptr);
        ASSERT_NE(gMessenger, nullptr);
        // Bound before any messenger exists, because its port goes into the settings and the
        // announcement sent at the start must find it open.
        ASSERT_TRUE(announcements.open(SOCK_DGRAM, 0));
        ASSERT_TRUE(announcements.bind(htonl(INADDR_LOOPBACK), 0));
        uint32_t a = 0;
        // Fetches the port that the system picked for the 0 given to bind. Only the port is used
        // further on.
        announcements.localAddress(a, announcePort);
        FDefaults* d = gDefaultPool->getDefaults(NMessenger::kSettingsGroup, 0, true);
        ASSERT_NE(d, nullptr);
        // With 0 the system picks the port too; tests ask the messenger for the real one after its
        // start. Settings changed after start would not move a port already bound.
        d->setInt(NMessenger::kServerPortKey, 0);
        d->setInt(NMessenger::kBroadcastPortKey, 0);
        d->setInt(NMessenger::kAnnouncePortKey, announcePort);
    }

    void TearDown() override
    {
        // Released while its settings are still in the pool; the group is removed only afterwards.
        if (messenger)
            messenger->release();
        gDefaultPool->removeDefaults(NMessenger::kSettingsGroup, 0);
    }

    // The result is the fixture's messenger, which TearDown releases, so callers don't release it.
    // Tests that expect the start to fail, or need no threads, make the messenger themselves.
    NMessenger* startMessenger()
    {
        messenger = new NMessenger;
        EXPECT_EQ(NMessenger::getGlobal(), messenger);
        EXPECT_TRUE(messenger->start());
        return messenger;
    }

    // The next datagram on the announcement socket, or "".
    std::string nextDatagram()
    {
        if (announcements.wait(platform::net::WaitKind::Readable, 5000) != 1)
            return "";
        char buffer[2048];
        int64_t n = announcements.receiveFrom(buffer, sizeof(buffer), nullptr, nullptr);
        // Built with its length because the datagrams carry a closing zero, which the tests
        // compare as well.
        return n > 0 ? std::string(buffer, size_t(n)) : "";
    }

    // Gives the bytes a message has within a frame, stored with swapped byte order to match the
    // big-endian layout. Expected frames are built from this, while frames packed by the Python
    // peers check the layout independently of the store code.
    std::string storedMessage(FMessage* m)
    {
        auto* s = new FMemoryStream;
        s->setByteSwap(1);
        FSimpleArchive archive(s, true);
        m->store(archive);
        // The bytes are copied out before the stream that owns them is released.
        std::string bytes(s->getData(), size_t(s->getSize()));
        s->release();
        return bytes;
    }

    // Holds one reference for the fixture. A test that releases the messenger itself must set this
    // to null, or TearDown would release it a second time.
    NMessenger* messenger = nullptr;
    platform::net::Socket announcements;
    uint16_t announcePort = 0;
};

TEST_F(NetMessengerTest, HelloRegistersOnceBadFramesAreDroppedAndStopIsPrompt)
{
    startMessenger();
    uint16_t port = messenger->getPort();
    ASSERT_NE(port, 0);
    ASSERT_NE(port, NMessenger::kPortFailed);
    nettest::ScriptedPeer peer;
    // The peer sends a good hello, one whose second word is 1, a length of 2000000000 followed by
    // just 64 bytes, a hello cut short by 3 bytes, the first hello again, and a new one. Its last
    // connection sends half of a length field and then keeps still.
    ASSERT_TRUE(peer.start(peerScript(R"(
port = int(sys.argv[1])
hello = lambda p: frame('kNetMessengerName', message('kSendHalloMsg', [('msgPort', p)]))
send(port, hello(7000))
send(port, frame('kNetMessengerName', message('kSendHalloMsg', [('msgPort', 7002)]), 1))
send(port, struct.pack('>i', 2000000000) + b'x' * 64)
send(port, hello(7000)[:-3])
send(port, hello(7000))
send(port, hello(7001))
c = socket.create_connection(('127.0.0.1', port), timeout=5)
c.sendall(b'\0\0')
say('silent')
try:
    c.recv(10)
except Exception:
    pass
say('closed')
)"),
                           { std::to_string(port) }));
    // This hello is the last complete frame sent, so waiting for it gives the bad ones before it
    // their chance to do harm.
    ASSERT_TRUE(deliverUntil([&] { return messenger->isKnownMessenger("127.0.0.1", 7001); }));
    EXPECT_TRUE(messenger->isKnownMessenger("127.0.0.1", 7000));
    EXPECT_FALSE(messenger->isKnownMessenger("127.0.0.1", 7002)); // second word not 0
    // Port 7000 said hello twice but counts once, beside 7001.
    EXPECT_EQ(messenger->countKnownMessengers(), 2);

    std::string line;
    // Printed after the two bytes were sent, so a connection with an unfinished frame exists when
    // the stop begins.
    ASSERT_TRUE(peer.readLine(line));
    EXPECT_EQ(line, "silent");
    auto begin = std::chrono::steady_clock::now();
    messenger->stop();
    // A stop that waited for the rest of the unfinished frame would overrun this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_FALSE(messenger->isStarted());
    ASSERT_TRUE(peer.readLine(line));
    EXPECT_EQ(line, "closed");
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(NetMessengerTest, FramesKeepTheirLayoutBothWays)
{
    startMessenger();
    MessageLog log;
    // The frame names its receiver in text, and this registration is what leads it to the log.
    ASSERT_TRUE(gMessenger->registerName("TestReceiver", &log));

    // A frame the peer packs arrives as an equal message.
    nettest::ScriptedPeer sender;
    // The values test the width and sign of integers: -2 needs the sign kept, and 1 << 40 does not
    // fit in 32 bits.
    ASSERT_TRUE(sender.start(peerScript(R"(
c = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=5)
say(c.getsockname()[1])
c.sendall(frame('TestReceiver', message('PeerSays', [('a', 1), ('b', -2), ('big', 1 << 40)])))
c.close()
)"),
                             { std::to_string(messenger->getPort()) }));
    uint16_t senderPort = sender.readPort();
    ASSERT_TRUE(deliverUntil([&] { return log.find("PeerSays") != nullptr; }));
    FMessage* got = log.find("PeerSays");
    EXPECT_EQ(got->getInt("a"), 1);
    EXPECT_EQ(got->getInt("b"), -2);
    EXPECT_EQ(got->getInt("big"), int64_t(1) << 40);
    EXPECT_STREQ(got->getString("kMsgRemoteIPAddr"), "127.0.0.1");
    // The messenger adds the sender's address and port to what it receives. The port is that of
    // the connection, which the peer printed before sending.
    EXPECT_EQ(got->getInt("kMsgRemotePort"), senderPort);
    // No stamp source is set here, so no receive stamp is added. The five attributes are the three
    // sent plus address and port.
    EXPECT_FALSE(got->hasAttribute("iTcK"));
    EXPECT_EQ(got->getAttributes().getCount(), 5);
    EXPECT_EQ(sender.finish(), 0);

    // A frame we send through the remote flag has the layout the peer expects.
    nettest::ScriptedPeer recorder;
    ASSERT_TRUE(recorder.start(kRecordPeer));
    uint16_t recorderPort = recorder.readPort();
    ASSERT_TRUE(messenger->addKnownMessenger("127.0.0.1", recorderPort));
    auto* out = new FMessage("WeSay");
    out->setInt("n", 0x0102030405060708);
    out->setString("t", "text");
    EXPECT_EQ(gMessenger->sendToName("TestReceiver", out, true), 1);
    std::string hex;
    ASSERT_TRUE(recorder.readLine(hex));
    std::string bytes = fromHex(hex);
    // "TestReceiver" has 12 letters and a closing zero, so its length field is 13, or 0x0d, and
    // the literal has 4 + 13 = 17 bytes. That count is given because the text contains zeros. Four
    // zero bytes for the second word follow, then the message.
    std::string expected = std::string("\0\0\0\x0dTestReceiver\0", 17) + std::string(4, '\0') + storedMessage(out);
    EXPECT_EQ(toHex(bytes), toHex(expected));
    out->release();
    EXPECT_EQ(recorder.finish(), 0);
    // The log ends with this test, so the name must not go on pointing to it.
    gMessenger->unregisterName("TestReceiver");
}

TEST_F(NetMessengerTest, AnnouncementAndGoodbyeHaveTheirBytes)
{
    // Name and version are set before the start, since the announcement goes out with it.
    platform::fs::setApplicationName("Brisel Test App");
    NMessenger::setProgramVersion("1.2 beta");
    startMessenger();
    std::string announcement = nextDatagram();
    // Fields are separated by spaces, so spaces within the name and the version become
    // underscores: "1.2 beta" is sent as "1.2_beta".
    std::string body = "Brisel_Test_App 1.2_beta " + std::to_string(messenger->getPort()) + " ";
    std::string host;
    std::vector<std::string> addresses;
    // Follows the same rule as the announcement: the host name and then its addresses, or the word
    // "unknown" when the lookup fails.
    if (platform::net::hostNameAndAddresses(host, addresses)) {
        body += host;
        for (const auto& a : addresses)
            body += " " + a;
    } else {
        body += "unknown";
    }
    EXPECT_EQ(announcement, std::string("pock...pock...KORVELUND ") + body + std::string(1, '\0'));
    messenger->stop();
    // The goodbye has no space between its prefix and the program name, unlike the announcement.
    EXPECT_EQ(nextDatagram(), std::string("bye bye") + body + std::string(1, '\0'));
}

// The sender is the address the datagram is said to come from, which the messenger weighs against
// the addresses listed in the text. The kind is the name of the message expected.
struct DatagramCase
{
    const char* what;
    std::string datagram;
    const char* sender;
    const char* kind; // null: ignored
};

TEST_F(NetMessengerTest, DatagramsAreTrustedOnlyForTheirSource)
{
    // Never started: the datagrams are handed to handleDatagram directly, so no threads or sockets
    // take part.
    messenger = new NMessenger;
    MessageLog log;
    ASSERT_TRUE(messenger->addReceiver(&log));
    std::string own = messenger->getHostName().text();
    // In lower case, so that the messenger must know its own host name whatever the letter case.
    for (char& c : own)
        c = char(std::tolower(c));
    const std::string hi = "pock...pock...KORVELUND ";
    // A datagram counts if its source is among the listed addresses or if none is listed. Ports 0,
    // -5, abc and 70000 are refused, and so are the messenger's own host, a prefix in other letter
    // case and a text with fewer than four fields.
    const DatagramCase cases[] = {
        { "announcement", hi + "Some_Program 2.0_b 7000 PEERHOST 127.0.0.1", "127.0.0.1", "kNetAvailableMessage" },
        { "goodbye", "bye byeSome_Program 2.0_b 7000 PEERHOST 127.0.0.1", "127.0.0.1", "kNetByeByeMessage" },
        { "no address", hi + "Some_Program 2.0_b 7000 PEERHOST", "127.0.0.1", "kNetAvailableMessage" },
        { "source listed later", hi + "Some_Program 2.0_b 7000 PEERHOST 10.9.8.7 127.0.0.1", "127.0.0.1",
          "kNetAvailableMessage" },
        { "forged address", hi + "Some_Program 2.0_b 7000 PEERHOST 10.9.8.7", "127.0.0.1", nullptr },
        { "own host", hi + "Some_Program 2.0_b 7000 " + own + " 127.0.0.1", "127.0.0.1", nullptr },
        { "port 0", hi + "P V 0 PEERHOST 127.0.0.1", "127.0.0.1", nullptr },
        { "negative port", hi + "P V -5 PEERHOST 127.0.0.1", "127.0.0.1", nullptr },
        { "word port", hi + "P V abc PEERHOST 127.0.0.1", "127.0.0.1", nullptr },
        { "port too big", hi + "P V 70000 PEERHOST 127.0.0.1", "127.0.0.1", nullptr },
        { "prefix case", "POCK...pock...KORVELUND P V 7000 PEERHOST 127.0.0.1", "127.0.0.1", nullptr },
        { "three fields", hi + "P V 7000", "127.0.0.1", nullptr },
        { "no source", hi + "P V 7000 PEERHOST 127.0.0.1", "", nullptr },
        { "empty", "", "127.0.0.1", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each case, so that a message from the case before can't pass for this
        // one's.
        for (FMessage* m : log.messages)
            m->release();
        log.messages.clear();
        // The text ends at the first zero. The 9 bytes appended are that zero and 8 letters, which
        // must not leak into the last field.
        std::string bytes = c.datagram + std::string("\0trailing", 9);
        messenger->handleDatagram(bytes.data(), int32_t(bytes.size()), c.sender);
        // The notices are only posted by handleDatagram, so they have to be delivered before the
        // log can be examined.
        gMessenger->deliverPosted();
        std::vector<FMessage*> mine;
        for (FMessage* m : log.messages)
            mine.push_back(m);
        if (!c.kind) {
            EXPECT_TRUE(mine.empty());
            continue;
        }
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_TRUE(mine[0]->isName(c.kind));
        EXPECT_STREQ(mine[0]->getString("kMsgRemoteIPAddr"), "127.0.0.1");
        EXPECT_EQ(mine[0]->getInt("kMsgRemotePort"), 7000);
        EXPECT_STREQ(mine[0]->getString("Sender"), "PEERHOST");
        // The underscores of the wire format are turned back into spaces, here and in the version.
        EXPECT_STREQ(mine[0]->getString("kNetProgramName"), "Some Program");
        EXPECT_STREQ(mine[0]->getString("kNetProgramVersion"), "2.0 b");
    }
    // The log goes out of scope before TearDown releases the messenger, so it has to be taken off
    // the list of receivers first.
    messenger->removeReceiver(&log);
}

TEST_F(NetMessengerTest, AnnouncedPeerGetsAHelloAndAForgedOneIsNotCalled)
{
    startMessenger();
    // The broadcast port is not sure to be known when start returns, and the peer needs it as its
    // target.
    ASSERT_TRUE(nettest::waitUntil([&] { return messenger->getBroadcastPort() != 0; }));
    nettest::ScriptedPeer peer;
    ASSERT_TRUE(peer.start(peerScript(R"(
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(5)
s.settimeout(5)
port = s.getsockname()[1]
say(port)
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
u.bind(('127.0.0.1', 0))
target = ('127.0.0.1', int(sys.argv[1]))
u.sendto(b'pock...pock...KORVELUND Forger 1 %d OTHERHOST 10.9.8.7\0' % (port + 1), target)
u.sendto(b'pock...pock...KORVELUND Peer_Program 3 %d PEERHOST 127.0.0.1\0' % port, target)
c, _ = s.accept()
c.settimeout(5)
data = b''
while True:
    b = c.recv(4096)
    if not b:
        break
    data += b
say(data.hex())
)"),
                           { std::to_string(messenger->getBroadcastPort()) }));
    uint16_t peerPort = peer.readPort();
    ASSERT_NE(peerPort, 0);
    std::string hex;
    // Each read waits only briefly, because the main loop stands still meanwhile and the
    // announcement could not be handled.
    ASSERT_TRUE(deliverUntil([&] { return peer.readLine(hex, 20); }));
    auto* hello = new FMessage("kSendHalloMsg");
    hello->setInt("msgPort", messenger->getPort());
    // "kNetMessengerName" has 17 letters and a closing zero, so its length is 18, or 0x12, and the
    // literal has 4 + 18 = 22 bytes.
    std::string expected = std::string("\0\0\0\x12kNetMessengerName\0", 22) + std::string(4, '\0') + storedMessage(hello);
    hello->release();
    EXPECT_EQ(hex, toHex(expected));
    EXPECT_TRUE(messenger->isKnownMessenger("127.0.0.1", peerPort));
    // The forged port must be known neither under the address claimed in the text nor under the
    // one it was sent from.
    EXPECT_FALSE(messenger->isKnownMessenger("10.9.8.7", uint16_t(peerPort + 1)));
    EXPECT_FALSE(messenger->isKnownMessenger("127.0.0.1", uint16_t(peerPort + 1)));
    EXPECT_EQ(messenger->countKnownMessengers(), 1);
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(NetMessengerTest, UnreachableMessengerIsForgottenOthersStillGetTheMessage)
{
    startMessenger();
    // The probe finds a free port and gives it up again, so that a connect to it is refused.
    NServer probe(0);
    ASSERT_TRUE(probe.listen(1));
    uint16_t closedPort = probe.getPort();
    probe.close();
    nettest::ScriptedPeer recorder;
    ASSERT_TRUE(recorder.start(kRecordPeer));
    uint16_t recorderPort = recorder.readPort();
    ASSERT_TRUE(messenger->addKnownMessenger("127.0.0.1", closedPort));
    ASSERT_TRUE(messenger->addKnownMessenger("127.0.0.1", recorderPort));
    // A pair of address and port that is already known is refused and not listed twice.
    EXPECT_FALSE(messenger->addKnownMessenger("127.0.0.1", recorderPort));
    auto* m = new FMessage("ToAll");
    messenger->sendToAll("Anyone", m);
    // The test may let go at once, since sending works on copies and doesn't depend on this
    // reference.
    m->release();
    std::string hex;
    ASSERT_TRUE(recorder.readLine(hex));
    EXPECT_NE(fromHex(hex).find("ToAll"), std::string::npos);
    // The failed connect is noticed apart from the call to sendToAll, so the entry may vanish only
    // some time after it.
    EXPECT_TRUE(nettest::waitUntil([&] { return !messenger->isKnownMessenger("127.0.0.1", closedPort); }));
    EXPECT_TRUE(messenger->isKnownMessenger("127.0.0.1", recorderPort));
    EXPECT_EQ(recorder.finish(), 0);
}

TEST_F(NetMessengerTest, IdleConnectionsHoldUpNoFrame)
{
    startMessenger();
    const uint16_t port = messenger->getPort();
    ASSERT_NE(port, NMessenger::kPortFailed);
    // Raised for each round, to 7201 and then 7202, so that the second round can't pass on a hello
    // from the first.
    uint16_t helloPort = 7200;
    // Fewer idle peers than the bound all stay open; more close the oldest.
    for (const int idle : { 10, 300 }) {
        std::vector<std::unique_ptr<platform::net::Socket>> peers;
        const auto opened = std::chrono::steady_clock::now();
        for (int i = 0; i < idle; ++i) {
            auto s = std::make_unique<platform::net::Socket>();
            ASSERT_TRUE(s->open(SOCK_STREAM, 0));
            ASSERT_TRUE(s->connect(htonl(INADDR_LOOPBACK), port, 5000)) << i;
            // Odd peers stall in the middle of a frame and even ones never send a byte, so both
            // kinds of idle connection are present.
            if (i % 2)
                s->send("\0\0", 2); // a frame begun and never finished
            peers.push_back(std::move(s));
        }
        ++helloPort;
        nettest::ScriptedPeer peer;
        ASSERT_TRUE(peer.start(peerScript(R"(
send(int(sys.argv[1]), frame('kNetMessengerName', message('kSendHalloMsg', [('msgPort', int(sys.argv[2]))])))
)"),
                               { std::to_string(port), std::to_string(helloPort) }));
        // The hello must get through beside all the idle peers, whether or not some of them were
        // closed to make room.
        EXPECT_TRUE(deliverUntil([&] { return messenger->isKnownMessenger("127.0.0.1", helloPort); })) << idle;
        EXPECT_EQ(peer.finish(), 0);
        int closed = 0;
        // The messenger sends nothing on these connections, so one that is readable without
        // waiting has been closed at the other end.
        for (auto& s : peers)
            closed += s->wait(platform::net::WaitKind::Readable, 0) == 1 ? 1 : 0;
        // Within its frame time a connection under the bound stays open; a
        // loaded machine may take longer than that to get here.
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened);
        // With 10 peers none may be closed while the frame time lasts. With 300, or after that
        // time, only the bound is checked: those still open must not exceed kMaxConnections.
        if (idle < NMessageRecvThread::kMaxConnections && held.count() < NMessenger::kFrameTimeoutMs)
            EXPECT_EQ(closed, 0);
        else
            EXPECT_LE(idle - closed, NMessageRecvThread::kMaxConnections);
    }
    messenger->stop();
}

TEST_F(NetMessengerTest, ARestartBindsThePortItsLastRunClosedConnectionsOn)
{
    startMessenger();
    const uint16_t port = messenger->getPort();
    ASSERT_NE(port, NMessenger::kPortFailed);
    // A peer still connected when the messenger stops: the messenger closes
    // first, and its side of the connection lingers on the port.
    platform::net::Socket peer;
    ASSERT_TRUE(peer.open(SOCK_STREAM, 0));
    ASSERT_TRUE(peer.connect(htonl(INADDR_LOOPBACK), port, 5000));
    // A frame sent after it arrives once the peer's connection was taken.
    nettest::ScriptedPeer hello;
    ASSERT_TRUE(hello.start(peerScript(R"(
send(int(sys.argv[1]), frame('kNetMessengerName', message('kSendHalloMsg', [('msgPort', 7300)])))
)"),
                            { std::to_string(port) }));
    ASSERT_TRUE(deliverUntil([&] { return messenger->isKnownMessenger("127.0.0.1", 7300); }));
    EXPECT_EQ(hello.finish(), 0);
    messenger->stop();
    ASSERT_EQ(peer.wait(platform::net::WaitKind::Readable, 5000), 1);
    char byte = 0;
    // A receive of 0 bytes is the orderly end of a TCP connection, which shows that the messenger
    // closed its side first.
    EXPECT_EQ(peer.receive(&byte, 1), 0) << "closed by the messenger";
    // Asks for the very port of the last run. With 0 the system would pick another, and the
    // lingering connection would not be put to the test.
    gDefaultPool->getDefaults(NMessenger::kSettingsGroup)->setInt(NMessenger::kServerPortKey, port);
    EXPECT_TRUE(messenger->start());
    EXPECT_EQ(messenger->getPort(), port);
    messenger->stop();
    // Reuse goes no further: a port another socket listens on stays refused.
    NServer holder(0);
    ASSERT_TRUE(holder.listen(1));
    NServer second(holder.getPort());
    EXPECT_FALSE(second.listen(1));
}

TEST_F(NetMessengerTest, TakenPortFailsTheStartButTheThreadsStay)
{
    NServer holder(0);
    ASSERT_TRUE(holder.listen(1));
    gDefaultPool->getDefaults(NMessenger::kSettingsGroup)->setInt(NMessenger::kServerPortKey, holder.getPort());
    // Made by hand, because startMessenger expects the start to succeed.
    messenger = new NMessenger;
    EXPECT_FALSE(messenger->start());
    EXPECT_EQ(messenger->getPort(), NMessenger::kPortFailed);
    // A second start finds the threads running and answers true, although the port is still the
    // failed one.
    EXPECT_TRUE(messenger->start()); // the threads exist
    // The announcement still goes out, with the failed port.
    std::string announcement = nextDatagram();
    // 65535 is the value of kPortFailed as it appears in text. The spaces around it make sure that
    // it is a whole field.
    EXPECT_NE(announcement.find(" 65535 "), std::string::npos);
    messenger->stop();
}

TEST_F(NetMessengerTest, RestartedMessengerStillTakesHellos)
{
    startMessenger();
    messenger->stop();
    // Stopping takes the name out of the local messenger and starting puts it back. Hellos are
    // addressed to this name, so without it a restarted messenger would take none.
    EXPECT_EQ(gMessenger->findName("kNetMessengerName"), nullptr);
    ASSERT_TRUE(messenger->start());
    EXPECT_EQ(gMessenger->findName("kNetMessengerName"), messenger);
    nettest::ScriptedPeer peer;
    ASSERT_TRUE(peer.start(peerScript(R"(
send(int(sys.argv[1]), frame('kNetMessengerName', message('kSendHalloMsg', [('msgPort', 7100)])))
)"),
                           { std::to_string(messenger->getPort()) }));
    EXPECT_TRUE(deliverUntil([&] { return messenger->isKnownMessenger("127.0.0.1", 7100); }));
    EXPECT_EQ(peer.finish(), 0);
}

// Gives the same stamp each time, so that a stamped frame can be compared byte for byte.
class FixedStamp : public NStampSource
{
public:
    FixedStamp* clone() const override { return new FixedStamp(*this); }
    bool stamp(int64_t& value) override
    {
        value = 42;
        return true;
    }
};

TEST_F(NetMessengerTest, StampsMarkReceivedAndSentMessages)
{
    startMessenger();
    auto* stamps = new FixedStamp;
    messenger->setStampSource(stamps);
    // The test drops its own reference right after handing over the source, so the messenger must
    // not depend on it.
    stamps->release();
    MessageLog log;
    ASSERT_TRUE(gMessenger->registerName("Stamped", &log));
    nettest::ScriptedPeer peer;
    ASSERT_TRUE(peer.start(peerScript(R"(
send(int(sys.argv[1]), frame('Stamped', message('In', [])))
)"),
                           { std::to_string(messenger->getPort()) }));
    ASSERT_TRUE(deliverUntil([&] { return log.find("In") != nullptr; }));
    // A received message carries its stamp as "iTcK", a sent one as "oTcK".
    EXPECT_EQ(log.find("In")->getInt("iTcK"), 42);
    EXPECT_EQ(peer.finish(), 0);

    nettest::ScriptedPeer recorder;
    ASSERT_TRUE(recorder.start(kRecordPeer));
    messenger->addKnownMessenger("127.0.0.1", recorder.readPort());
    auto* out = new FMessage("Out");
    messenger->sendToAll("Stamped", out);
    EXPECT_FALSE(out->hasAttribute("oTcK")); // each send has its own copy
    std::string hex;
    ASSERT_TRUE(recorder.readLine(hex));
    // The original was not stamped, so the stamp is added here to build the bytes that the stamped
    // copy must have had.
    out->setInt("oTcK", 42);
    // "Stamped" has 7 letters and a closing zero, which gives the length 8 and a literal of 4 + 8
    // = 12 bytes.
    EXPECT_EQ(hex, toHex(std::string("\0\0\0\x08Stamped\0", 12) + std::string(4, '\0') + storedMessage(out)));
    out->release();
    EXPECT_EQ(recorder.finish(), 0);
    gMessenger->unregisterName("Stamped");
}

TEST_F(NetMessengerTest, NameLookupOfAPlainWordAnswersTheWord)
{
    messenger = new NMessenger;
    MessageLog requester;
    requester.incRef(); // the test's own hold, beside the one on the stack
    EXPECT_EQ(messenger->lookupHostName("plainword", &requester), 0);
    // The answer doesn't come from the call itself but as a message, so the main loop has to run
    // until it is delivered.
    ASSERT_TRUE(deliverUntil([&] { return requester.find("IpToNameResult") != nullptr; }));
    FMessage* r = requester.find("IpToNameResult");
    EXPECT_STREQ(r->getString("IP"), "plainword");
    EXPECT_STREQ(r->getString("Host"), "plainword");
    // Released here and not in TearDown, so that the messenger is gone before the requester on the
    // stack. The pointer is cleared to keep TearDown from releasing it again.
    messenger->release();
    messenger = nullptr;
    requester.decRef();
}

// A clone takes over the known messengers but neither the running state nor the registered name
// nor the place as global messenger.
TEST_F(NetMessengerTest, CloneIsASeparateUnstartedMessenger)
{
    messenger = new NMessenger;
    messenger->addKnownMessenger("127.0.0.1", 7200);
    NMessenger* copy = messenger->clone();
    EXPECT_FALSE(copy->isStarted());
    EXPECT_TRUE(copy->isKnownMessenger("127.0.0.1", 7200));
    EXPECT_EQ(copy->getGroup(), 0);
    copy->release();
    // Checked after the copy is gone: its end must not take away the name or the global pointer of
    // the original.
    EXPECT_EQ(gMessenger->findName("kNetMessengerName"), messenger);
    EXPECT_EQ(NMessenger::getGlobal(), messenger);
    messenger->release();
    messenger = nullptr;
    // The last release of the global messenger also resets the global pointer.
    EXPECT_EQ(NMessenger::getGlobal(), nullptr);
}

// Fills the list with consecutive ports from 8000 up to the bound. One more is refused and leaves
// the count alone; a removal answers true just once for the same entry.
TEST_F(NetMessengerTest, KnownMessengersAreBounded)
{
    messenger = new NMessenger;
    for (int32_t i = 0; i < NMessenger::kMaxKnownMessengers; ++i)
        EXPECT_TRUE(messenger->addKnownMessenger("127.0.0.1", uint16_t(8000 + i)));
    EXPECT_FALSE(messenger->addKnownMessenger("127.0.0.1", 9999));
    EXPECT_EQ(messenger->countKnownMessengers(), NMessenger::kMaxKnownMessengers);
    EXPECT_TRUE(messenger->removeKnownMessenger("127.0.0.1", 8000));
    EXPECT_FALSE(messenger->removeKnownMessenger("127.0.0.1", 8000));
}

TEST(NetMessage, CarriesACopyThatItsCopiesShare)
{
    auto* text = new CmString("carried");
    auto* m = new NMessage("Carry", text);
    ASSERT_NE(m->getCarried(), nullptr);
    // The message makes its own copy of the object it is given, so the caller keeps and later
    // releases the original.
    EXPECT_NE(m->getCarried(), text);
    NMessage* copy = m->clone();
    EXPECT_EQ(copy->getCarried(), m->getCarried());
    // Cloning a message shares the carried object instead of copying it again: one reference is
    // held by the message and one by its clone.
    EXPECT_EQ(m->getCarried()->getRefCount(), 2);
    copy->release();
    m->release();
    text->release();
}

} // namespace
