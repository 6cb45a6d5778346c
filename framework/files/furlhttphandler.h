#pragma once
#include "framework/base/fstring.h"
#include "framework/core/fcondition.h"
#include "framework/core/flock.h"
#include "framework/files/furl.h"
#include "framework/files/furlhandler.h"
#include "framework/files/nstream.h"

#include <atomic>
#include <cstdint>

class FMessage;

// The stream of an HTTP exchange, positioned at the body after a successful open.
class FUrlStream : public NStream
{
    CM_DECLARE_CLASS(FUrlStream, NStream)
public:
    explicit FUrlStream(FUrl* url = nullptr)
        : url(url)
    {
    }
    FUrlStream(const FUrlStream& other) = default;

    void setUrl(FUrl* u) { url = u; }
    FUrl* getUrl() const { return url; }

private:
    FUrl* url; // not owned
};

// The handler of "http" URLs: one HTTP/1.0 GET per open, directly or through
// the proxy of the settings group kSettingsGroup, following redirects and
// answering Basic authentication (the proxy's from the settings, the server's
// from the user). Safe by design: credentials for the server never go to
// another host after a redirect, proxy credentials only to the proxy;
// redirects and authentication rounds are bounded; any 4xx or 5xx status
// fails the open.
//
// open blocks its caller and, when the server asks for credentials, waits for
// the user, who is asked on the main thread: such opens run on other threads.
// abort may come from another thread to end a blocked open or read.
class FUrlHttpHandler : public FUrlHandler
{
    CM_DECLARE_CLASS(FUrlHttpHandler, FUrlHandler)
public:
    using FUrlHandler::getStream;
    explicit FUrlHttpHandler(FUrl* url = nullptr);
    // The same URL, the shared stream, the flags and credentials; a condition of its own.
    FUrlHttpHandler(const FUrlHttpHandler& other);
    ~FUrlHttpHandler() override;

    bool open() override;
    bool close() override;
    void abort() override;
    int64_t getSize() override { return size; }
    // "authenticate WWW" on the main thread: asks the user.
    int32_t receiveMessage(FMessage* message) override;

    const FString& getResponseHeader() const { return header; }

    static constexpr const char* kSettingsGroup = "HttpHandlerDefaults";
    static constexpr const char* kUseProxyKey = "Use Proxy";
    static constexpr const char* kProxyHostKey = "Proxy Host";
    static constexpr const char* kProxyPortKey = "Proxy Port";
    static constexpr const char* kProxyUserKey = "Proxy User";
    static constexpr const char* kProxyPasswordKey = "Proxy Passwd";
    // The file in the preferences folder that keeps the proxy password.
    static constexpr const char* kProxyPasswordSecret = "HttpHandlerDefaults Proxy Passwd";

    static constexpr int32_t kMaxRedirects = 5;
    static constexpr int32_t kMaxAuthenticationRounds = 3;
    static constexpr int32_t kLoginWaitMs = 300000;
    static constexpr int32_t kTimeoutMs = 30000;

protected:
    // The protocol this handler speaks; redirects must keep it.
    virtual const char* getProtocolName() const { return "http"; }

private:
    struct Settings;
    enum class Step { kDone, kFailed, kAgain };

    Step exchange(const Settings& settings, int32_t& redirects, int32_t& rounds);
    bool connectThrough(const Settings& settings, bool secure, FUrlStream* s, int32_t& rounds, Step& step);
    bool askUser();
    void dropStream();
    void setActive(FUrlStream* s);

    FString header;
    FString user;
    FString password;
    FCondition condition;
    FLock activeLock;
    FUrlStream* active = nullptr; // under activeLock: the stream abort may shut down
    int64_t size = 0;
    int32_t proxyAuthentication = 0;
    int32_t serverAuthentication = 0;
    bool answer = false;
    std::atomic<bool> aborted { false };
};

// The same for "https": the connection is secured with TLS and the server's
// certificate verified before the request is written; redirects stay on https.
class FUrlHttpsHandler : public FUrlHttpHandler
{
    CM_DECLARE_CLASS(FUrlHttpsHandler, FUrlHttpHandler)
public:
    explicit FUrlHttpsHandler(FUrl* url = nullptr)
        : FUrlHttpHandler(url)
    {
    }
    FUrlHttpsHandler(const FUrlHttpsHandler& other) = default;

protected:
    const char* getProtocolName() const override { return "https"; }
};
