#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::net {

// A TLS client session over a connected stream descriptor that it does not
// own. The handshake verifies the server's certificate chain against the
// trusted certificates and that the certificate names the host (a DNS name,
// or an IP address given as dotted text). One thread; the descriptor's own
// time-outs bound every call.
class TlsSession
{
public:
    TlsSession();
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    bool connect(int descriptor, const char* host);
    // Bytes moved, 0 at the end of the data, -1 on failure.
    int64_t send(const void* data, size_t n);
    int64_t receive(void* buffer, size_t n);
    // Decrypted bytes waiting to be received.
    bool pending() const;
    // Says goodbye to the server.
    void close();

    // Why the last handshake failed, for diagnostics.
    const std::string& getError() const { return error; }

private:
    struct State;
    State* state;
    std::string error;
};

// The certificates that sessions trust: a PEM file (tests use their own
// authority), or the system's store when empty (the default). Any thread.
void setTrustedCertificates(const std::string& pemFile);
std::string trustedCertificates();

} // namespace platform::net
