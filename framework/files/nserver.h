#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/files/nsocket.h"

#include <atomic>
#include <cstdint>

class NStream;

// A listening TCP socket that hands out accepted connections as streams. It
// binds 127.0.0.1 unless told another address. One thread drives it; close
// may come from another thread to end a blocked accept.
class NServer : public CmObject
{
    CM_DECLARE_CLASS(NServer, CmObject)
public:
    enum : int32_t { kCreated = 0, kBinding = 1, kListening = 2, kClosed = 3 };

    // Opens its socket at once.
    explicit NServer(uint16_t port = 0, int32_t protocol = 6);
    // A copy has no descriptor of its own: it never listens.
    NServer(const NServer& other);
    ~NServer() override;

    // A dotted address, before listen; "0.0.0.0" serves every interface.
    bool setBindAddress(const char* dotted);
    // Binds and listens. The address may be reused, so that a restart binds
    // its port while connections of the last run are still closing; a port
    // that another socket listens on stays refused. A failed bind closes the
    // socket and leaves the state at kBinding.
    bool listen(int32_t backlog);
    // Waits without limit for one connection; null when accept fails.
    NStream* accept();
    // Waits at most timeoutMs; null when nothing came.
    NStream* accept(int32_t timeoutMs);
    void close();
    // Ends a blocked accept on another thread without closing the descriptor.
    void wake();

    // The bound local port (also kept as the port); 0 on failure.
    uint16_t getPort();
    // The name registered for the bound address; the address text is set too.
    const FString& getHostName();
    const FString& getHostAddress() const { return hostAddress; }
    int32_t getState() const { return state; }
    NSocket& getSocket() { return socket; }

private:
    FString hostName;
    FString hostAddress;
    uint16_t port;
    int32_t protocol;
    uint32_t bindAddress;
    NSocket socket;
    int32_t state = kCreated;
};
