/*
 * Runs address parsing, plain sockets and the TLS client against real loopback traffic, so no
 * outside network is needed. The socket tests hold both ends in one process: a connect completes
 * through the listening socket's backlog, before accept is called. The TLS tests run a python
 * server as a child process, read its port from its output, set the trusted file, exchange one
 * line and collect the exit status. The trusted file is state of the whole process, so the TLS
 * fixture resets it after each test.
 */
#include "platform/net/address.h"
#include "platform/net/socket.h"
#include "platform/net/tests/net_peer.h"
#include "platform/net/tests/tls_certificates.h"
#include "platform/net/tls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ftw.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

using platform::net::Socket;
using platform::net::WaitKind;

// The socket calls here take addresses in network byte order, hence the htonl.
uint32_t loopback()
{
    return htonl(INADDR_LOOPBACK);
}

// A listening socket on 127.0.0.1 at a port the system picks.
uint16_t listenOnLoopback(Socket& server)
{
    // Port 0 makes the system choose, so test runs side by side do not collide. A result of 0
    // means failure, which callers check with ASSERT_NE where they need to.
    if (!server.open(SOCK_STREAM, 0) || !server.bind(loopback(), 0) || !server.listen(5))
        return 0;
    uint32_t a = 0;
    uint16_t port = 0;
    // The chosen port exists only after bind, so it is read back from the socket.
    server.localAddress(a, port);
    return port;
}

struct DottedCase
{
    const char* text;
    bool valid;
};

TEST(NetAddress, OnlyFourDecimalNumbersAreADottedAddress)
{
    const DottedCase cases[] = {
        { "127.0.0.1", true }, { "10.20.30.40", true }, { "255.255.255.255", true }, { "256.1.1.1", false },
        { "1.2.3", false },    { "", false },           { "a.b.c.d", false },        { "1.2.3.4 ", false },
        { "localhost", false },
    };
    for (const auto& c : cases) {
        uint32_t a = 0;
        EXPECT_EQ(platform::net::parseDotted(c.text, a), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(platform::net::dotted(a), c.text);
        }
    }
    // A null text must be answered with false, just like a malformed one.
    uint32_t a = 0;
    EXPECT_FALSE(platform::net::parseDotted(nullptr, a));
}

TEST(NetAddress, LoopbackIsTheWhole127Network)
{
    uint32_t a = 0;
    ASSERT_TRUE(platform::net::parseDotted("127.4.5.6", a));
    EXPECT_TRUE(platform::net::isLoopback(a));
    ASSERT_TRUE(platform::net::parseDotted("128.0.0.1", a));
    EXPECT_FALSE(platform::net::isLoopback(a));
}

TEST(NetAddress, ResolverAnswersDottedTextsAndLocalNames)
{
    std::vector<uint32_t> found;
    ASSERT_TRUE(platform::net::resolve("127.0.0.2", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(platform::net::dotted(found[0]), "127.0.0.2");
    ASSERT_TRUE(platform::net::resolve("localhost", found));
    EXPECT_TRUE(platform::net::isLoopback(found[0]));
    // The vector still holds the answer for localhost here, so the check after it proves that a
    // failed resolve empties it.
    EXPECT_FALSE(platform::net::resolve("", found));
    EXPECT_TRUE(found.empty());
}

TEST(NetSocket, LoopbackConnectionCarriesBytesBothWays)
{
    Socket server;
    uint16_t port = listenOnLoopback(server);
    ASSERT_NE(port, 0);
    Socket client;
    ASSERT_TRUE(client.open(SOCK_STREAM, 0));
    ASSERT_TRUE(client.connect(loopback(), port, 2000));
    uint32_t peer = 0;
    uint16_t peerPort = 0;
    // The address that accept reports must be the one the client sees as its own local end, which
    // is compared below.
    Socket accepted(server.accept(&peer, &peerPort));
    ASSERT_TRUE(accepted.isOpen());
    uint32_t local = 0;
    uint16_t localPort = 0;
    ASSERT_TRUE(client.localAddress(local, localPort));
    EXPECT_EQ(peer, local);
    EXPECT_EQ(peerPort, localPort);

    EXPECT_EQ(client.send("ping", 4), 4);
    // Eight zeroed bytes leave a terminator behind the four received, which the string comparison
    // needs.
    char buffer[8] = {};
    EXPECT_EQ(accepted.receive(buffer, sizeof(buffer)), 4);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(accepted.send("pong!", 5), 5);
    EXPECT_EQ(client.wait(WaitKind::Readable, 2000), 1);
    EXPECT_EQ(client.receive(buffer, sizeof(buffer)), 5);
    accepted.close();
    // All five bytes were taken before the close, so the next receive meets the end of the stream
    // and answers 0, not an error.
    EXPECT_EQ(client.receive(buffer, sizeof(buffer)), 0);
}

TEST(NetSocket, ConnectToAClosedPortFails)
{
    Socket probe;
    // Listening and closing again yields a port number that was free a moment ago and now has no
    // listener.
    uint16_t port = listenOnLoopback(probe);
    ASSERT_NE(port, 0);
    probe.close();
    Socket client;
    ASSERT_TRUE(client.open(SOCK_STREAM, 0));
    EXPECT_FALSE(client.connect(loopback(), port, 2000));
}

TEST(NetSocket, ReceiveTimeOutEndsAWaitForASilentPeer)
{
    Socket server;
    uint16_t port = listenOnLoopback(server);
    Socket client;
    ASSERT_TRUE(client.open(SOCK_STREAM, 0));
    ASSERT_TRUE(client.connect(loopback(), port, 2000));
    // The server never accepts or sends, so only this time-out of 100 ms can end the receive. The
    // limit of 3 seconds below leaves room for a slow machine.
    ASSERT_TRUE(client.setTimeouts(100));
    char c;
    auto begin = std::chrono::steady_clock::now();
    EXPECT_LT(client.receive(&c, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_EQ(client.wait(WaitKind::Readable, 50), 0);
}

TEST(NetSocket, ShutdownFromAnotherThreadEndsABlockedReceive)
{
    Socket server;
    uint16_t port = listenOnLoopback(server);
    Socket client;
    ASSERT_TRUE(client.open(SOCK_STREAM, 0));
    ASSERT_TRUE(client.connect(loopback(), port, 2000));
    // A receive of one byte cannot answer 99, so the last check fails if the reader never stored a
    // result.
    std::atomic<int64_t> result { 99 };
    std::thread reader([&] {
        char c;
        result = client.receive(&c, 1);
    });
    // Gives the reader time to block in receive. Should shutdown come first, the receive still
    // ends at once and the check holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.shutdown();
    // Join comes before the result is read and before the locals that the thread captured by
    // reference go away.
    reader.join();
    EXPECT_LE(result.load(), 0);
}

TEST(NetSocket, WriteToAClosedConnectionFailsWithoutASignal)
{
    Socket server;
    uint16_t port = listenOnLoopback(server);
    Socket client;
    ASSERT_TRUE(client.open(SOCK_STREAM, 0));
    ASSERT_TRUE(client.connect(loopback(), port, 2000));
    {
        Socket accepted(server.accept(nullptr, nullptr));
    }
    char block[4096] = {};
    int64_t r = 0;
    // The first sends can succeed, because the kernel accepts data before it learns that the peer
    // is gone. Up to 100 blocks of 4096 bytes are tried, and the first negative result stops the
    // loop.
    for (int i = 0; i < 100 && r >= 0; ++i)
        r = client.send(block, sizeof(block));
    EXPECT_LT(r, 0); // still alive: no SIGPIPE
}

TEST(NetSocket, DatagramsTellTheirSource)
{
    Socket receiver;
    ASSERT_TRUE(receiver.open(SOCK_DGRAM, 0));
    ASSERT_TRUE(receiver.bind(loopback(), 0));
    uint32_t a = 0;
    uint16_t port = 0;
    ASSERT_TRUE(receiver.localAddress(a, port));
    Socket sender;
    ASSERT_TRUE(sender.open(SOCK_DGRAM, 0));
    uint32_t from = 0;
    ASSERT_TRUE(platform::net::parseDotted("127.0.0.3", from));
    ASSERT_TRUE(sender.bind(from, 0));
    EXPECT_EQ(sender.sendTo("hello", 5, loopback(), port), 5);
    ASSERT_EQ(receiver.wait(WaitKind::Readable, 2000), 1);
    char buffer[16] = {};
    uint32_t source = 0;
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof(buffer), &source, nullptr), 5);
    EXPECT_EQ(platform::net::dotted(source), "127.0.0.3");
}

// A TLS server in python that answers one line with "hello <line>".
const char* kTlsServerScript = R"(
import ssl
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(2)
s.settimeout(10)
say(s.getsockname()[1])
for _ in range(int(sys.argv[3])):
    try:
        c, _ = s.accept()
        c.settimeout(5)
        t = ctx.wrap_socket(c, server_side=True)
        line = t.recv(100)
        t.sendall(b'hello ' + line)
        t.close()
    except Exception as e:
        say('failed', type(e).__name__)
)";

class NetTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/brisel-net-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(nettest::makeTestCertificates(folder, "IP:127.0.0.1", certificates));
    }
    void TearDown() override
    {
        // Without this, later sessions in the process would look for a file that is deleted just
        // below.
        platform::net::setTrustedCertificates("");
        // FTW_DEPTH visits the contents before their folder, since remove takes only empty
        // folders. FTW_PHYS keeps the walk from following symbolic links.
        nftw(
            folder.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }

    // Connects, starts TLS for host and exchanges one line; the answer or "".
    std::string exchange(uint16_t port, const char* host)
    {
        // The time-outs are set before TLS starts, so they bound the handshake as well.
        Socket s;
        if (!s.open(SOCK_STREAM, 0) || !s.connect(loopback(), port, 2000) || !s.setTimeouts(5000))
            return "";
        if (!s.startTls(host))
            return "";
        if (s.send("x", 1) != 1)
            return "";
        char buffer[32] = {};
        // The server sends its whole answer, 7 bytes for "hello x", in one sendall, so a single
        // receive is enough.
        int64_t n = s.receive(buffer, sizeof(buffer) - 1);
        return n > 0 ? std::string(buffer, size_t(n)) : "";
    }

    std::string folder;
    nettest::TestCertificates certificates;
};

TEST_F(NetTls, VerifiedSessionCarriesData)
{
    nettest::ScriptedPeer server;
    ASSERT_TRUE(server.start(kTlsServerScript,
                             { certificates.serverCertificateFile, certificates.serverKeyFile, "1" }));
    // The script prints its port after listen, so having the port also means that a connect will
    // be taken.
    uint16_t port = server.readPort();
    ASSERT_NE(port, 0);
    platform::net::setTrustedCertificates(certificates.authorityFile);
    EXPECT_EQ(exchange(port, "127.0.0.1"), "hello x");
    EXPECT_EQ(server.finish(), 0);
}

TEST_F(NetTls, UntrustedAuthorityOrOtherHostNameIsRefused)
{
    nettest::ScriptedPeer server;
    ASSERT_TRUE(server.start(kTlsServerScript,
                             { certificates.serverCertificateFile, certificates.serverKeyFile, "2" }));
    uint16_t port = server.readPort();
    ASSERT_NE(port, 0);
    platform::net::setTrustedCertificates(certificates.otherAuthorityFile);
    EXPECT_EQ(exchange(port, "127.0.0.1"), "");
    // Trusted authority, but the certificate names 127.0.0.1 only.
    platform::net::setTrustedCertificates(certificates.authorityFile);
    EXPECT_EQ(exchange(port, "localhost"), "");
    // The script catches a failed handshake and goes on to the next accept, so it exits with 0
    // after two refusals.
    EXPECT_EQ(server.finish(), 0);
}

} // namespace
