/*
 * Drives the HTTP URL handler over real sockets: a test starts a small Python server as a child
 * process, opens a URL through the handler, and checks both what the handler answers and the
 * requests the server printed. Responses travel to the shared server script as hex arguments and
 * requests come back as hex lines, so that line ends arrive unchanged. Printed requests queue up
 * in the order they were served, so a test must read them in that order, even those it doesn't
 * examine. The fixture points HOME at a temporary folder before any settings are touched and
 * clears the shared settings pool afterwards. Where a login prompt is expected, the open runs on a
 * second thread while the test's own thread keeps the main loop going.
 */
#include "framework/core/fdefaults.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessenger.h"
#include "framework/files/furl.h"
#include "framework/files/furlhandler.h"
#include "platform/dialogs/dialogs.h"
#include "framework/files/furlhttphandler.h"
#include "framework/files/nserver.h"
#include "framework/files/tests/net_test_support.h"
#include "platform/fs/folders.h"
#include "platform/fs/secrets.h"
#include "platform/net/tests/tls_certificates.h"
#include "platform/net/tls.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Serves one connection per response given (hex): reads the request header,
// prints it (hex) and sends the response, in which "{port}" stands for the
// server's own port. Argument 1 is the address to bind.
// With "tls" as argument 2, arguments 3 and 4 are the certificate and key.
const char* kHttpServer = R"(
bind = sys.argv[1]
args = sys.argv[2:]
ctx = None
if args and args[0] == 'tls':
    import ssl
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args[1], args[2])
    args = args[3:]
s = socket.socket()
s.bind((bind, 0))
s.listen(8)
s.settimeout(10)
say(s.getsockname()[1])
for r in args:
    try:
        c, _ = s.accept()
        c.settimeout(5)
        if ctx:
            c = ctx.wrap_socket(c, server_side=True)
        data = b''
        while b'\r\n\r\n' not in data and len(data) < 65536:
            b = c.recv(4096)
            if not b:
                break
            data += b
        say(data.hex())
        c.sendall(bytes.fromhex(r).replace(b'{port}', str(s.getsockname()[1]).encode()))
        c.close()
    except Exception as e:
        say('error', type(e).__name__)
say('done')
)";

// The server script reverses this with bytes.fromhex. In hex, the CR LF pairs of a response and
// even an empty response pass through the argument list unharmed.
std::string hexOf(const std::string& text)
{
    return toHex(text);
}

// Each test works on state that the whole process shares: environment variables, the default pool
// and the trusted certificates. What a test changes there through this fixture's helpers must be
// taken back in TearDown, or the next test inherits it.
class HttpClientTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/brisel-http-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Copied into a string before setenv runs, since changing the environment may invalidate
        // the pointer that getenv gave.
        const char* h = getenv("HOME");
        oldHome = h ? h : "";
        setenv("HOME", root.c_str(), 1);
        // By the XDG convention this variable takes precedence over the folder below HOME. Left
        // set, it could lead the settings out of the temporary root.
        unsetenv("XDG_CONFIG_HOME");
        platform::fs::setApplicationName("HttpTest");
    }
    void TearDown() override
    {
        // Proxy settings left by useProxy would send the next test's requests to a proxy that no
        // longer runs.
        gDefaultPool->removeDefaults(FUrlHttpHandler::kSettingsGroup, 0);
        platform::net::setTrustedCertificates("");
        setenv("HOME", oldHome.c_str(), 1);
        // FTW_DEPTH visits the contents before their folder, which remove needs because it fails
        // on a folder that isn't empty. FTW_PHYS keeps the walk from following symbolic links out
        // of the root. At most 16 descriptors are held open during the walk.
        nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    // Starts a server with the responses; answers its port.
    uint16_t serve(nettest::ScriptedPeer& server, const std::vector<std::string>& responses,
                   const char* bind = "127.0.0.1", const std::vector<std::string>& before = {})
    {
        // The order is fixed by the script: the bind address, then the optional "tls", certificate
        // and key, then the responses. With those three in front, the script drops three arguments
        // and takes the rest as responses.
        std::vector<std::string> args { bind };
        args.insert(args.end(), before.begin(), before.end());
        for (const auto& r : responses)
            args.push_back(hexOf(r));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(server.start(kHttpServer, args));
        return server.readPort();
    }

    // The next request the server printed.
    std::string request(nettest::ScriptedPeer& server)
    {
        // An empty result means that no line came. The script's closing "done" is not hex, so
        // tests that look for it read the raw line themselves.
        std::string line;
        if (!server.readLine(line))
            return "";
        // A line starting with "error" reports an exception in the script and is passed on
        // undecoded. It can't be confused with a request, as "r" is no hex digit.
        return line.rfind("error", 0) == 0 ? line : fromHex(line);
    }

    // Fills the settings group that the handler reads. The tests call this before they bind a
    // handler, and TearDown removes the group again.
    void useProxy(uint16_t port, const char* proxyUser, const char* proxyPassword)
    {
        FDefaults* d = gDefaultPool->getDefaults(FUrlHttpHandler::kSettingsGroup, 0, true);
        d->setInt(FUrlHttpHandler::kUseProxyKey, 1);
        d->setString(FUrlHttpHandler::kProxyHostKey, "127.0.0.1");
        d->setInt(FUrlHttpHandler::kProxyPortKey, port);
        d->setString(FUrlHttpHandler::kProxyUserKey, proxyUser);
        d->setString(FUrlHttpHandler::kProxyPasswordKey, proxyPassword);
    }

    // Stands in for the home folder during the test and is deleted with all its contents
    // afterwards.
    std::string root;
    std::string oldHome;
};

std::string urlText(const char* host, uint16_t port, const char* file, const char* protocol = "http")
{
    return std::string(protocol) + "://" + host + ":" + std::to_string(port) + "/" + file;
}

TEST_F(HttpClientTest, BodyFollowsTheHeaderWithItsLength)
{
    // The length must agree with the Content-Length in the response below, as getSize is checked
    // against that header and the read against the real bytes.
    std::string body(120, 'b');
    nettest::ScriptedPeer server;
    uint16_t port = serve(server,
                          { "HTTP/1.0 200 OK\r\nContent-Length: 120\r\nContent-Type: text/plain\r\n\r\n" + body });
    FUrl url(urlText("127.0.0.1", port, "some file.txt").c_str());
    ASSERT_TRUE(url.bindHandler());
    FUrlHandler* handler = url.getHandler();
    ASSERT_TRUE(handler->open());
    EXPECT_EQ(handler->getSize(), 120);
    // Larger than the body on purpose: asking for 200 bytes and getting 120 shows that the read
    // ends where the body does.
    std::string got(200, '\0');
    EXPECT_EQ(handler->getStream()->readRaw(got.data(), 200), 120);
    got.resize(120);
    EXPECT_EQ(got, body);
    EXPECT_TRUE(handler->close());
    // A second close has nothing left to close and answers false.
    EXPECT_FALSE(handler->close());
    std::string r = request(server);
    // Compares the whole request, so the order of the header lines counts too. The space in the
    // file name must arrive as %20, and Host carries no port.
    EXPECT_EQ(r, "GET /some%20file.txt HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: Korvelund HTTP URL Handler\r\n\r\n");
}


// Runs open on a thread of its own while the main loop answers the login
// prompt; the answer of open.
bool openWithMainLoop(FUrlHandler* handler)
{
    // -1 means that open has not returned yet; 0 or 1 ends the wait below. It is atomic because
    // the opener thread writes it while this one polls.
    std::atomic<int> result { -1 };
    std::thread opener([&] { result = handler->open() ? 1 : 0; });
    nettest::waitUntil(
        [&] {
            processMainLoopStep();
            return result.load() >= 0;
        },
        20000);
    // Joined even when the wait ran out, since the thread refers to the local result and to the
    // caller's handler, and both must outlive it.
    opener.join();
    return result.load() == 1;
}

// Requires CR LF on both sides, so only a complete header line matches. "Authorization: Basic abc"
// is not found within "Proxy-Authorization: Basic abc", nor can the request line match, as nothing
// precedes it.
bool hasLine(const std::string& request, const std::string& line)
{
    return request.find("\r\n" + line + "\r\n") != std::string::npos;
}

// Looks for the header whatever its value. The CR LF in front keeps "Authorization" from matching
// the end of "Proxy-Authorization". The name is compared with its exact letter case.
bool mentions(const std::string& request, const char* name)
{
    return request.find(std::string("\r\n") + name + ":") != std::string::npos;
}

TEST_F(HttpClientTest, ServerLoginIsAskedForItsHostAndSentAsBasic)
{
    // The dialog script is shared by the process. Prompts recorded by an earlier test would upset
    // the count of one that is expected below.
    platform::dialogs::script::reset();
    platform::dialogs::script::answerLogin("user", "pass");
    nettest::ScriptedPeer server;
    uint16_t port = serve(server, { "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n",
                                    "HTTP/1.0 200 OK\r\n\r\nsecret page" });
    FUrl url(urlText("127.0.0.1", port, "private").c_str());
    ASSERT_TRUE(url.bindHandler());
    ASSERT_TRUE(openWithMainLoop(url.getHandler()));
    // The first request must go out bare; only the 401 leads to the prompt and to a second request
    // that carries the login.
    std::string first = request(server);
    std::string second = request(server);
    EXPECT_FALSE(mentions(first, "Authorization"));
    EXPECT_TRUE(hasLine(second, "Authorization: Basic dXNlcjpwYXNz")) << second;
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].loginTitle, "Authentication needed");
    EXPECT_NE(asked[0].loginMessage.find("127.0.0.1"), std::string::npos);
    url.getHandler()->close();
    EXPECT_EQ(server.finish(), 0);

    // Cancel fails the open without another request.
    platform::dialogs::script::reset();
    platform::dialogs::script::answerCancel();
    nettest::ScriptedPeer refusing;
    port = serve(refusing, { "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n" });
    FUrl other(urlText("127.0.0.1", port, "private").c_str());
    ASSERT_TRUE(other.bindHandler());
    // The canceled prompt also needs the main loop, so this open runs on its own thread as well.
    EXPECT_FALSE(openWithMainLoop(other.getHandler()));
    EXPECT_EQ(other.getHandler()->getStream(), nullptr);
    EXPECT_EQ(refusing.finish(), 0);
}

TEST_F(HttpClientTest, ProxyCredentialsGoToTheProxyOnly)
{
    nettest::ScriptedPeer proxy;
    uint16_t proxyPort = serve(proxy, { "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n",
                                        "HTTP/1.0 200 OK\r\n\r\nvia proxy" });
    useProxy(proxyPort, "puser", "ppass");
    // Nothing needs to listen at this address, because the connection goes to the proxy. The proxy
    // learns the target from the full URL in the request line.
    FUrl url("http://127.0.0.2:8080/dir/file");
    ASSERT_TRUE(url.bindHandler());
    // Opened on this thread: the proxy's login comes from the settings, so no prompt has to be
    // answered by the main loop.
    ASSERT_TRUE(url.getHandler()->open());
    std::string first = request(proxy);
    std::string second = request(proxy);
    EXPECT_EQ(first.rfind("GET http://127.0.0.2:8080/dir/file HTTP/1.0\r\nHost: 127.0.0.2\r\n", 0), 0u) << first;
    EXPECT_FALSE(mentions(first, "Proxy-Authorization"));
    // The credentials are held back until the proxy asks with 407; the request before it had none.
    EXPECT_TRUE(hasLine(second, "Proxy-Authorization: Basic cHVzZXI6cHBhc3M=")) << second;
    url.getHandler()->close();
    EXPECT_EQ(proxy.finish(), 0);

    // A server that is not the proxy asking for proxy credentials gets none.
    gDefaultPool->getDefaults(FUrlHttpHandler::kSettingsGroup)->setInt(FUrlHttpHandler::kUseProxyKey, 0);
    // User and password are still in the settings and only the use of the proxy is off, so this
    // 407 comes from an ordinary server that tries to draw them out.
    nettest::ScriptedPeer server;
    uint16_t port = serve(server, { "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n" });
    FUrl direct(urlText("127.0.0.1", port, "x").c_str());
    ASSERT_TRUE(direct.bindHandler());
    EXPECT_FALSE(direct.getHandler()->open());
    EXPECT_FALSE(mentions(request(server), "Proxy-Authorization"));
    std::string rest;
    ASSERT_TRUE(server.readLine(rest));
    EXPECT_EQ(rest, "done"); // no second request
}

TEST_F(HttpClientTest, RedirectToAnotherHostCarriesNoAuthorization)
{
    platform::dialogs::script::reset();
    platform::dialogs::script::answerLogin("user", "pass");
    nettest::ScriptedPeer other;
    // Started first because its port goes into the redirect below. The other server's own port
    // isn't known at that point either, which is why its response uses the "{port}" mark.
    uint16_t otherPort = serve(other, { "HTTP/1.0 200 OK\r\n\r\nelsewhere" }, "127.0.0.2");
    ASSERT_NE(otherPort, 0);
    nettest::ScriptedPeer server;
    std::string moved = "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.2:" + std::to_string(otherPort) + "/next\r\n\r\n";
    uint16_t port = serve(server, { "HTTP/1.0 401 No\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n",
                                    "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:{port}/again\r\n\r\n", moved });
    FUrl url(urlText("127.0.0.1", port, "start").c_str());
    ASSERT_TRUE(url.bindHandler());
    ASSERT_TRUE(openWithMainLoop(url.getHandler()));
    // Drops the bare request that drew the 401, so that the next line read is the one with the
    // login.
    request(server);
    std::string sameHost = request(server);
    std::string redirected = request(server);
    std::string elsewhere = request(other);
    EXPECT_TRUE(hasLine(sameHost, "Authorization: Basic dXNlcjpwYXNz"));
    EXPECT_EQ(redirected.rfind("GET /again ", 0), 0u);
    EXPECT_TRUE(hasLine(redirected, "Authorization: Basic dXNlcjpwYXNz"));
    EXPECT_EQ(elsewhere.rfind("GET /next HTTP/1.0\r\nHost: 127.0.0.2\r\n", 0), 0u) << elsewhere;
    EXPECT_FALSE(mentions(elsewhere, "Authorization"));
    url.getHandler()->close();
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(server.finish(), 0);
}

TEST_F(HttpClientTest, RedirectsAreBounded)
{
    // One request for the URL itself and one for each followed redirect make kMaxRedirects + 1.
    // The last response is again a redirect, and at that one the open has to give up.
    std::vector<std::string> loop(FUrlHttpHandler::kMaxRedirects + 1,
                                  "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:{port}/loop\r\n\r\n");
    nettest::ScriptedPeer server;
    uint16_t port = serve(server, loop);
    FUrl url(urlText("127.0.0.1", port, "loop").c_str());
    ASSERT_TRUE(url.bindHandler());
    EXPECT_FALSE(url.getHandler()->open());
    // If the handler gave up early, the script's accept would time out and an error line would
    // turn up here in place of a request.
    for (size_t i = 0; i < loop.size(); ++i)
        EXPECT_EQ(request(server).rfind("GET /loop ", 0), 0u);
    std::string rest;
    ASSERT_TRUE(server.readLine(rest));
    EXPECT_EQ(rest, "done");
}

TEST_F(HttpClientTest, ErrorStatusFailsTheOpen)
{
    // The second response ends its lines with a bare LF, and the last is empty, so that the
    // connection closes without a status line.
    const std::vector<std::string> responses = {
        "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
        "HTTP/1.0 404 Not Found\nContent-Length: 9\n\nnot found",
        "HTTP/1.0 503 Busy\r\n\r\n",
        "",
    };
    nettest::ScriptedPeer server;
    uint16_t port = serve(server, responses);
    // One server takes all four connections in turn. Each pass must use exactly one, or the
    // responses no longer match their trace.
    for (const auto& r : responses) {
        SCOPED_TRACE(r);
        FUrl url(urlText("127.0.0.1", port, "x").c_str());
        ASSERT_TRUE(url.bindHandler());
        EXPECT_FALSE(url.getHandler()->open());
        EXPECT_EQ(url.getHandler()->getStream(), nullptr);
    }
    EXPECT_EQ(server.finish(), 0);
}

TEST_F(HttpClientTest, FailedConnectLeavesNoStreamAndTheNextOpenTriesAgain)
{
    // Port 0 makes the system pick a free port. Once the probe is closed nothing listens there,
    // and a connect is refused at once.
    NServer probe(0);
    ASSERT_TRUE(probe.listen(1));
    uint16_t port = probe.getPort();
    probe.close();
    FUrl url(urlText("127.0.0.1", port, "x").c_str());
    ASSERT_TRUE(url.bindHandler());
    EXPECT_FALSE(url.getHandler()->open());
    EXPECT_EQ(url.getHandler()->getStream(), nullptr);
    // The same handler is used again, so a failed open must not leave behind state that blocks the
    // next one.
    EXPECT_FALSE(url.getHandler()->open());
}

TEST_F(HttpClientTest, AbortEndsAnOpenWaitingForASilentServer)
{
    nettest::ScriptedPeer server;
    // The peer takes the request with its first recv and then never answers. The second recv holds
    // the connection open until the client closes it or 10 seconds have passed.
    ASSERT_TRUE(server.start(R"(
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(1)
s.settimeout(10)
say(s.getsockname()[1])
c, _ = s.accept()
c.settimeout(10)
try:
    c.recv(4096)
    c.recv(4096)
except Exception:
    pass
)"));
    uint16_t port = server.readPort();
    FUrl url(urlText("127.0.0.1", port, "x").c_str());
    ASSERT_TRUE(url.bindHandler());
    FUrlHandler* handler = url.getHandler();
    std::atomic<int> result { -1 };
    auto begin = std::chrono::steady_clock::now();
    std::thread opener([&] { result = handler->open() ? 1 : 0; });
    // Gives the open time to connect and send, so that the abort meets it while it waits for the
    // response.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    handler->abort();
    opener.join();
    EXPECT_EQ(result.load(), 0);
    // The limit is below the peer's 10 second timeout, so an open that ended only because the peer
    // gave up would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST_F(HttpClientTest, HttpsVerifiesTheServerAndStaysOnHttps)
{
    nettest::TestCertificates certificates;
    // The certificate is made out for the address used in the URL, so the two opens under the
    // right authority don't fail on a name mismatch.
    ASSERT_TRUE(nettest::makeTestCertificates(root, "IP:127.0.0.1", certificates));
    nettest::ScriptedPeer server;
    // Three connections, three responses. The first is never sent, because its handshake fails,
    // but that connection still uses up its turn in the script.
    uint16_t port = serve(server,
                          { "HTTP/1.0 200 OK\r\n\r\nsecure", "HTTP/1.0 200 OK\r\n\r\nsecure",
                            "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:{port}/plain\r\n\r\n" },
                          "127.0.0.1", { "tls", certificates.serverCertificateFile, certificates.serverKeyFile });
    ASSERT_NE(port, 0);
    std::string text = urlText("127.0.0.1", port, "page", "https");

    // This authority did not sign the server's certificate, so the open must fail before any
    // request is sent.
    platform::net::setTrustedCertificates(certificates.otherAuthorityFile);
    FUrl untrusted(text.c_str());
    ASSERT_TRUE(untrusted.bindHandler());
    EXPECT_FALSE(untrusted.getHandler()->open());
    EXPECT_EQ(request(server).rfind("error", 0), 0u); // the handshake failed there

    platform::net::setTrustedCertificates(certificates.authorityFile);
    FUrl trusted(text.c_str());
    ASSERT_TRUE(trusted.bindHandler());
    ASSERT_TRUE(trusted.getHandler()->open());
    // Zero-filled and larger than the body, so the 6 bytes read are followed by a terminator for
    // the string comparison.
    char body[16] = {};
    EXPECT_EQ(trusted.getHandler()->getStream()->readRaw(body, sizeof(body)), 6);
    EXPECT_STREQ(body, "secure");
    EXPECT_EQ(request(server).rfind("GET /page HTTP/1.0\r\n", 0), 0u);
    trusted.getHandler()->close();

    // The certificate is accepted here. What fails the open is the redirect from https to plain
    // http, although host and port stay the same.
    FUrl downgraded(text.c_str());
    ASSERT_TRUE(downgraded.bindHandler());
    EXPECT_FALSE(downgraded.getHandler()->open());
    EXPECT_EQ(server.finish(), 0);
}

TEST_F(HttpClientTest, HttpsThroughTheProxyIsATunnel)
{
    nettest::TestCertificates certificates;
    ASSERT_TRUE(nettest::makeTestCertificates(root, "IP:127.0.0.1", certificates));
    platform::net::setTrustedCertificates(certificates.authorityFile);
    nettest::ScriptedPeer proxy;
    // The shared script starts TLS before it reads anything, but a tunnel begins with a plain
    // CONNECT and turns to TLS on the same connection. The header is read byte by byte so that
    // nothing after the blank line is taken away from the handshake.
    ASSERT_TRUE(proxy.start(R"(
import ssl
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(2)
s.settimeout(10)
say(s.getsockname()[1])
def header(c):
    data = b''
    while b'\r\n\r\n' not in data and len(data) < 65536:
        b = c.recv(1)
        if not b:
            break
        data += b
    return data
c, _ = s.accept()
c.settimeout(5)
say(header(c).hex())
c.sendall(b'HTTP/1.0 200 Connection established\r\n\r\n')
t = ctx.wrap_socket(c, server_side=True)
say(header(t).hex())
t.sendall(b'HTTP/1.0 200 OK\r\n\r\ntunnelled')
t.close()
)",
                            { certificates.serverCertificateFile, certificates.serverKeyFile }));
    uint16_t proxyPort = proxy.readPort();
    ASSERT_NE(proxyPort, 0);
    useProxy(proxyPort, "puser", "ppass");
    // Nothing has to listen on port 4433; the proxy script plays the target itself at the inner
    // end of the tunnel.
    FUrl url("https://127.0.0.1:4433/page");
    ASSERT_TRUE(url.bindHandler());
    ASSERT_TRUE(url.getHandler()->open());
    char body[16] = {};
    EXPECT_EQ(url.getHandler()->getStream()->readRaw(body, sizeof(body)), 9);
    EXPECT_STREQ(body, "tunnelled");
    // The port is part of the target here, while the request inside the tunnel names the host
    // alone. No credentials are sent, as the proxy did not ask for any.
    EXPECT_EQ(request(proxy), "CONNECT 127.0.0.1:4433 HTTP/1.0\r\nHost: 127.0.0.1:4433\r\n\r\n");
    std::string inside = request(proxy);
    EXPECT_EQ(inside.rfind("GET /page HTTP/1.0\r\nHost: 127.0.0.1\r\n", 0), 0u) << inside;
    EXPECT_FALSE(mentions(inside, "Proxy-Authorization"));
    url.getHandler()->close();
    EXPECT_EQ(proxy.finish(), 0);
}

TEST_F(HttpClientTest, ProxyPasswordSurvivesARestartOutsideTheSettingsFile)
{
    ASSERT_NE(gDefaultPool, nullptr);
    gDefaultPool->restoreAutoSavers(); // the pool counts as loaded
    useProxy(3128, "puser", "pa55word");
    ASSERT_TRUE(gDefaultPool->save(true));
    // Only the secret's own file holds the password.
    bool settingsFound = false;
    for (const auto& entry : std::filesystem::directory_iterator(platform::fs::preferencesFolder(false))) {
        std::ifstream in(entry.path());
        std::stringstream content;
        content << in.rdbuf();
        if (entry.path().filename() == FUrlHttpHandler::kProxyPasswordSecret) {
            EXPECT_EQ(content.str(), "pa55word");
            continue;
        }
        // Finding the user name in some other file shows that the settings were really written, so
        // the missing password is not just the result of an empty folder.
        settingsFound = settingsFound || content.str().find("Proxy User") != std::string::npos;
        EXPECT_EQ(content.str().find("pa55word"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(settingsFound);
    struct stat st;
    ASSERT_EQ(stat((platform::fs::preferencesFolder(false) + "/" + FUrlHttpHandler::kProxyPasswordSecret).c_str(), &st),
              0);
    // The mask leaves out the file type bits. 0600 lets only the owner read and write the secret.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next run: the pool is read from the file again.
    gDefaultPool->removeDefaults(FUrlHttpHandler::kSettingsGroup, 0);
    // The group was just removed from memory, so the values checked below can only come from what
    // was saved.
    ASSERT_TRUE(gDefaultPool->load());
    gDefaultPool->restoreAutoSavers();
    EXPECT_STREQ(gDefaultPool->getString(FUrlHttpHandler::kSettingsGroup, FUrlHttpHandler::kProxyUserKey), "puser");
    EXPECT_STREQ(gDefaultPool->getString(FUrlHttpHandler::kSettingsGroup, FUrlHttpHandler::kProxyPasswordKey),
                 "pa55word");
}

} // namespace
