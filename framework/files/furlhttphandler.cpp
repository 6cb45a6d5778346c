/*
 * Fetches a URL with HTTP/1.0 GET requests and leaves the stream at the start of the body. open
 * reads the proxy settings once and repeats exchange until a round is done or fails. A round
 * connects through connectThrough, writes the request, reads the header and acts on the outcome; a
 * redirect or a demand for credentials leads to another round on a new connection. The
 * authentication flags, name and password carry over between rounds. activeLock guards the pointer
 * through which abort reaches the current stream.
 */
#include "framework/files/furlhttphandler.h"

#include "framework/base/cmbase64.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/files/fhttpresponsereader.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/secrets.h"

#include <atomic>
#include <cstring>

#include <string>

CM_IMPLEMENT_CLASS(FUrlStream, NStream)
CM_IMPLEMENT_CLASS(FUrlHttpHandler, FUrlHandler)
CM_IMPLEMENT_CLASS(FUrlHttpsHandler, FUrlHttpHandler)

struct FUrlHttpHandler::Settings
{
    bool useProxy = false;
    FString proxyHost;
    uint16_t proxyPort = 0;
    FString proxyUser;
    FString proxyPassword;
};

namespace {

constexpr const char* fhttpAuthenticateMessage = "authenticate WWW";

FUrlHandler* fhttpNewHandler(FUrl* url)
{
    return new FUrlHttpHandler(url);
}

FUrlHandler* fhttpNewSecureHandler(FUrl* url)
{
    return new FUrlHttpsHandler(url);
}

bool registerHttpProtocol()
{
    // exchange hands back the old value, so just the first caller registers; a second entry would
    // stay in the registry for good.
    static std::atomic<bool> registered { false };
    if (!registered.exchange(true))
        FUrlHandler::registerProtocol("http", 80, &fhttpNewHandler);
    return true;
}

bool registerHttpsProtocol()
{
    static std::atomic<bool> registered { false };
    if (!registered.exchange(true))
        FUrlHandler::registerProtocol("https", 443, &fhttpNewSecureHandler);
    return true;
}

FInitializer httpHandlerStartup(&registerHttpProtocol, "FUrlHttpHandler");
FInitializer httpsHandlerStartup(&registerHttpsProtocol, "FUrlHttpsHandler");

// The proxy password lives in a 0600 file of its own; the settings file
// never holds it. Saving the pool writes it, loading puts it back.
void fhttpSaveProxyPassword()
{
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(FUrlHttpHandler::kSettingsGroup, 0, false) : nullptr;
    if (!d)
        return;
    // A missing or empty password deletes the secret, so one that was cleared does not return at
    // the next load.
    const char* password = d->getString(FUrlHttpHandler::kProxyPasswordKey);
    if (password && *password)
        platform::fs::writeSecret(FUrlHttpHandler::kProxyPasswordSecret, password);
    else
        platform::fs::removeSecret(FUrlHttpHandler::kProxyPasswordSecret);
}

void fhttpLoadProxyPassword()
{
    // Fills the key only when the pool has no value for it: a password already there, even an
    // empty one, wins over the secret.
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(FUrlHttpHandler::kSettingsGroup, 0, false) : nullptr;
    std::string password;
    if (d && !d->getString(FUrlHttpHandler::kProxyPasswordKey)
        && platform::fs::readSecret(FUrlHttpHandler::kProxyPasswordSecret, password))
        d->setString(FUrlHttpHandler::kProxyPasswordKey, password.c_str());
}

struct FHttpPasswordHooks
{
    FHttpPasswordHooks()
    {
        addDefaultsSaveHook(&fhttpSaveProxyPassword);
        addDefaultsLoadedHook(&fhttpLoadProxyPassword);
    }
} fhttpPasswordHooks;

// "Basic " and the Base64 form of name:password; false when the encoder
// refuses the text (empty, or a byte above 127).
bool fhttpBasicCredentials(const FString& name, const FString& secret, FString& out)
{
    // For the name ann and the password pw the encoder gets ann:pw and replaces it in place; out
    // is touched only on success.
    FTypes::String text(name);
    text.append(":");
    text.append(secret);
    if (!base64Encode(text))
        return false;
    out.assign("Basic ");
    out.append(text);
    return true;
}

bool fhttpSameText(const FString& a, const FString& b)
{
    return a.compare(b, 2) == 0;
}

} // namespace

FUrlHttpHandler::FUrlHttpHandler(FUrl* url)
    : FUrlHandler(url)
{
}

FUrlHttpHandler::FUrlHttpHandler(const FUrlHttpHandler& other)
    : FUrlHandler(other)
    , header(other.header)
    , user(other.user)
    , password(other.password)
    , size(other.size)
    , proxyAuthentication(other.proxyAuthentication)
    , serverAuthentication(other.serverAuthentication)
    , answer(other.answer)
{
}

FUrlHttpHandler::~FUrlHttpHandler()
{
    // A login question still queued would reach a destroyed handler, so it is withdrawn first. The
    // stream is closed here; its reference is dropped by the base destructor.
    if (gMessenger)
        gMessenger->cancelPosted(this);
    setActive(nullptr);
    if (stream)
        static_cast<NStream*>(stream)->close();
}

void FUrlHttpHandler::setActive(FUrlStream* s)
{
    FGuard hold(activeLock);
    active = s;
}

void FUrlHttpHandler::dropStream()
{
    // Clearing active first waits for an abort that holds the lock and keeps later ones away from
    // a stream about to be released.
    setActive(nullptr);
    if (stream) {
        static_cast<NStream*>(stream)->close();
        stream->release();
        stream = nullptr;
    }
}

bool FUrlHttpHandler::close()
{
    if (!stream)
        return false;
    setActive(nullptr);
    bool ok = static_cast<NStream*>(stream)->close();
    stream->release();
    stream = nullptr;
    return ok;
}

void FUrlHttpHandler::abort()
{
    // The flag is set before active is looked at, while exchange publishes its stream before it
    // tests the flag. Whichever thread comes first, either the shutdown hits the stream or
    // exchange sees the flag and gives up.
    aborted.store(true);
    FGuard hold(activeLock);
    if (active)
        active->shutdown();
}

bool FUrlHttpHandler::open()
{
    if (stream)
        return true;
    if (!url)
        return false;
    aborted.store(false);
    Settings settings;
    if (FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kSettingsGroup, 0, false) : nullptr) {
        int32_t value = 0;
        settings.useProxy = d->getInt(kUseProxyKey, value) && value != 0;
        settings.proxyHost.assign(d->getString(kProxyHostKey));
        settings.proxyPort = d->getInt(kProxyPortKey, value) ? uint16_t(value & 0xFFFF) : 0;
        settings.proxyUser.assign(d->getString(kProxyUserKey));
        if (const char* p = d->getString(kProxyPasswordKey)) {
            settings.proxyPassword.assign(p);
        } else {
            std::string stored;
            if (platform::fs::readSecret(kProxyPasswordSecret, stored))
                settings.proxyPassword.assign(stored.c_str());
        }
    }
    // Both counts live outside the loop, so their limits hold for the whole open and not for a
    // single round.
    int32_t redirects = 0;
    int32_t rounds = 0;
    for (;;) {
        Step step = exchange(settings, redirects, rounds);
        if (step == Step::kDone)
            return true;
        // An abort while the user was being asked can still come back as kAgain; the flag stops
        // the next round.
        if (step == Step::kFailed || aborted.load())
            return false;
    }
}

// Connects s to the server, or to the proxy (through a CONNECT tunnel for a
// secure URL), and secures it when asked. False with step set when not.
bool FUrlHttpHandler::connectThrough(const Settings& settings, bool secure, FUrlStream* s, int32_t& rounds,
                                     Step& step)
{
    step = Step::kFailed;
    const bool viaProxy = settings.useProxy && !settings.proxyHost.isEmpty();
    FString host(url->getHost());
    if (!viaProxy)
        return s->connect(host, url->getPort(), 6) && (!secure || s->startTls(host));
    if (!s->connect(settings.proxyHost, settings.proxyPort, 6))
        return false;
    if (!secure)
        return true;
    // The tunnel: the proxy sees the host and port, never the request.
    FString request;
    request.printf("CONNECT %s:%u HTTP/1.0\r\nHost: %s:%u\r\n", host.text(), unsigned(url->getPort()), host.text(),
                   unsigned(url->getPort()));
    FString credentials;
    if (proxyAuthentication == 1 && fhttpBasicCredentials(settings.proxyUser, settings.proxyPassword, credentials))
        request.append("Proxy-Authorization: ").append(credentials).append("\r\n");
    request.append("\r\n");
    if (s->writeRaw(request.text(), request.length()) != request.length())
        return false;
    FHttpResponseReader reader;
    FString line;
    s->readLine(line);
    FHttpResponseReader::Outcome o = reader.readStatusLine(line);
    while (o == FHttpResponseReader::kMore && !aborted.load()) {
        s->readLine(line);
        o = reader.readLine(line);
    }
    // Demands 1, 2 and 3 ask for another round with credentials, the fourth fails. The caller
    // drops this stream, so the retry makes a new connection.
    if (o == FHttpResponseReader::kProxyAuth && ++rounds <= kMaxAuthenticationRounds) {
        proxyAuthentication = 1;
        step = Step::kAgain;
        return false;
    }
    // Integer division accepts 200 to 299: 204 / 100 is 2, while 304 / 100 is 3 and fails.
    if (o != FHttpResponseReader::kBody || reader.getStatus() / 100 != 2)
        return false;
    return s->startTls(host);
}

FUrlHttpHandler::Step FUrlHttpHandler::exchange(const Settings& settings, int32_t& redirects, int32_t& rounds)
{
    header.assign(nullptr);
    FString protocol(url->getProtocol());
    const bool secure = protocol.compare("https", 2) == 0;
    const bool viaProxy = settings.useProxy && !settings.proxyHost.isEmpty();
    // The URL can be replaced through setUrl; an https handler must not fetch in the clear, so a
    // mismatch fails before connecting.
    if (secure != (std::strcmp(getProtocolName(), "https") == 0))
        return Step::kFailed;

    auto* s = new FUrlStream(url);
    s->setTimeout(kTimeoutMs);
    // The handler owns the stream from here, so the failures below go through dropStream. It is
    // made active before connecting so that abort can end a blocked connect.
    stream = s;
    setActive(s);
    if (aborted.load()) {
        dropStream();
        return Step::kFailed;
    }
    Step step;
    if (!connectThrough(settings, secure, s, rounds, step)) {
        dropStream();
        return step;
    }

    FString target;
    // A proxy needs the whole URL to find the server; the server itself, direct or through a
    // tunnel, gets the path alone: index.html becomes /index.html.
    if (viaProxy && !secure) {
        url->toString(target);
    } else {
        FTypes::String file(url->getFile());
        FUrl::escape(file);
        target.assign("/");
        target.append(file);
    }
    FString request("GET ");
    request.append(target).append(" HTTP/1.0\r\nHost: ").append(url->getHost()).append("\r\n");
    FString credentials;
    // For a secure URL these credentials belong to the CONNECT request; sent here they would pass
    // through the tunnel to the server.
    if (proxyAuthentication == 1 && viaProxy && !secure
        && fhttpBasicCredentials(settings.proxyUser, settings.proxyPassword, credentials))
        request.append("Proxy-Authorization: ").append(credentials).append("\r\n");
    if (serverAuthentication == 1 && fhttpBasicCredentials(user, password, credentials))
        request.append("Authorization: ").append(credentials).append("\r\n");
    request.append("User-Agent: Korvelund HTTP URL Handler\r\n\r\n");
    if (s->writeRaw(request.text(), request.length()) != request.length()) {
        dropStream();
        return Step::kFailed;
    }

    FHttpResponseReader reader;
    FString line;
    s->readLine(line);
    FHttpResponseReader::Outcome o = reader.readStatusLine(line);
    while (o == FHttpResponseReader::kMore && !aborted.load()) {
        s->readLine(line);
        o = reader.readLine(line);
    }
    header = reader.getHeader();
    if (reader.getSize() > 0)
        size = reader.getSize();
    // A shutdown can cut the header short at any point, so the outcome is overruled and the
    // default case closes the stream.
    if (aborted.load())
        o = FHttpResponseReader::kFailed;

    switch (o) {
    case FHttpResponseReader::kBody:
        // The stream stays active, so abort can also end a blocked read of the body.
        return Step::kDone;
    case FHttpResponseReader::kRedirect: {
        dropStream();
        // Five redirects are followed; the sixth fails.
        if (++redirects > kMaxRedirects)
            return Step::kFailed;
        // parse overwrites the handler's URL in place, so the old host and port are copied first
        // for the comparison below. The URL keeps the new location after open returns.
        FString oldHost(url->getHost());
        uint16_t oldPort = url->getPort();
        url->parse(reader.getLocation());
        if (FString(url->getProtocol()).compare(getProtocolName(), 2) != 0)
            return Step::kFailed;
        // The user's answer was for the server that asked.
        if (!fhttpSameText(oldHost, FString(url->getHost())) || oldPort != url->getPort()) {
            serverAuthentication = 0;
            user.assign(nullptr);
            password.assign(nullptr);
        }
        return Step::kAgain;
    }
    case FHttpResponseReader::kProxyAuth:
        dropStream();
        // Only the configured proxy gets its credentials.
        if (!viaProxy || ++rounds > kMaxAuthenticationRounds)
            return Step::kFailed;
        proxyAuthentication = 1;
        return Step::kAgain;
    case FHttpResponseReader::kServerAuth:
        dropStream();
        // The count is shared with the proxy's demands: after one from the proxy and two from
        // servers, the next one fails.
        if (++rounds > kMaxAuthenticationRounds)
            return Step::kFailed;
        serverAuthentication = 1;
        return askUser() ? Step::kAgain : Step::kFailed;
    default:
        dropStream();
        return Step::kFailed;
    }
}

bool FUrlHttpHandler::askUser()
{
    if (!gMessenger)
        return false;
    answer = false;
    // Reset comes before post: the other way round, a quick answer's signal could be wiped and the
    // wait would run its full time.
    condition.reset();
    gMessenger->post(this, new FMessage(fhttpAuthenticateMessage));
    // After 300000 ms, five minutes, a question still queued is withdrawn, since nobody waits for
    // its answer any more.
    if (!condition.timedWait(kLoginWaitMs)) {
        gMessenger->cancelPosted(this);
        return false;
    }
    return answer;
}

int32_t FUrlHttpHandler::receiveMessage(FMessage* message)
{
    if (!message || !message->isName(fhttpAuthenticateMessage))
        return 0;
    FString host(url ? url->getHost() : "");
    FString text;
    text.printf(translateFormat("The server %s asks for a name and a password."), host.text());
    platform::dialogs::LoginRequest request;
    request.title = translateLiteral("Authentication needed");
    request.message = text.text();
    std::string name;
    std::string secret;
    answer = platform::dialogs::askLogin(request, name, secret);
    if (answer) {
        user.assign(name.c_str());
        password.assign(secret.c_str());
    }
    // Signalled last, and also when the user cancels: the waiting thread goes on to read answer,
    // user and password, which must be complete by now.
    condition.signal();
    return 1;
}
