/*
 * Runs a TLS client over a caller's socket with OpenSSL. connect sets up a context and a session,
 * attaches a BIO that calls send and recv on the descriptor, fixes the expected host and performs
 * the handshake; send and receive then go through that session. The trusted file is shared by the
 * process behind a mutex and read during connect, so a change affects later handshakes only.
 * OpenSSL queues errors per thread, so the queue is cleared around calls to keep old entries from
 * being taken for new ones.
 */
#include "platform/net/tls.h"

#include "platform/net/address.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <sys/socket.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace platform::net {

namespace {

// A static inside a function is built at first use, so start-up code in other files can call it in
// any order.
std::mutex& trustLock()
{
    static std::mutex m;
    return m;
}

std::string& trustFile()
{
    static std::string file;
    return file;
}

// Descriptor reads and writes of our own, so that a write to a closed
// connection never raises SIGPIPE (OpenSSL's socket BIO uses write()).
int tlsBioWrite(BIO* bio, const char* data, size_t n, size_t* written)
{
    // The data pointer is not an address: connect stores the descriptor number itself in it.
    int fd = int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    ssize_t r;
    do
        r = ::send(fd, data, n, MSG_NOSIGNAL);
    while (r < 0 && errno == EINTR);
    // No retry flag is set, so a socket time-out counts as a failure of the session and not as a
    // request to try again.
    if (r <= 0)
        return 0;
    *written = size_t(r);
    return 1;
}

int tlsBioRead(BIO* bio, char* buffer, size_t n, size_t* got)
{
    int fd = int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    ssize_t r;
    do
        r = ::recv(fd, buffer, n, 0);
    while (r < 0 && errno == EINTR);
    // The end of the stream and an error look the same at this level; TlsSession::receive tells a
    // proper TLS close apart.
    if (r <= 0)
        return 0;
    *got = size_t(r);
    return 1;
}

long tlsBioControl(BIO*, int command, long, void*)
{
    // OpenSSL flushes during the handshake and needs success; nothing is buffered here, so there
    // is nothing to do.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int tlsBioCreate(BIO* bio)
{
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* tlsBioMethod()
{
    // Made once, even with several threads, and kept for the life of the process. A null from a
    // failed creation is kept too, and connect checks for it.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "brisel socket");
        if (m) {
            BIO_meth_set_write_ex(m, tlsBioWrite);
            BIO_meth_set_read_ex(m, tlsBioRead);
            BIO_meth_set_ctrl(m, tlsBioControl);
            BIO_meth_set_create(m, tlsBioCreate);
        }
        return m;
    }();
    return method;
}

std::string lastSslError()
{
    // Takes the oldest queued error, usually nearest the cause, and drops the rest.
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return "TLS failure";
    char text[256] = {};
    ERR_error_string_n(e, text, sizeof(text));
    return text;
}

} // namespace

struct TlsSession::State
{
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
};

void setTrustedCertificates(const std::string& pemFile)
{
    std::lock_guard<std::mutex> hold(trustLock());
    trustFile() = pemFile;
}

std::string trustedCertificates()
{
    std::lock_guard<std::mutex> hold(trustLock());
    return trustFile();
}

TlsSession::TlsSession()
    : state(new State)
{
}

TlsSession::~TlsSession()
{
    // Freeing the session frees its BIO too. The descriptor stays open, since the BIO method has
    // no destroy step.
    if (state->ssl)
        SSL_free(state->ssl);
    if (state->context)
        SSL_CTX_free(state->context);
    delete state;
}

bool TlsSession::connect(int descriptor, const char* host)
{
    ERR_clear_error();
    // Once the SSL object exists, connect is refused, even after a failed handshake or close; a
    // new attempt needs a new TlsSession.
    if (state->ssl || descriptor < 0 || !host || !*host) {
        error = "no connection or no host";
        return false;
    }
    state->context = SSL_CTX_new(TLS_client_method());
    if (!state->context) {
        error = lastSslError();
        return false;
    }
    SSL_CTX_set_min_proto_version(state->context, TLS1_2_VERSION);
    // Without this mode a client handshake would go through with an unverified certificate.
    SSL_CTX_set_verify(state->context, SSL_VERIFY_PEER, nullptr);
    std::string trusted = trustedCertificates();
    bool loaded = trusted.empty() ? SSL_CTX_set_default_verify_paths(state->context) == 1
                                  : SSL_CTX_load_verify_locations(state->context, trusted.c_str(), nullptr) == 1;
    if (!loaded) {
        error = lastSslError();
        return false;
    }
    state->ssl = SSL_new(state->context);
    BIO* bio = tlsBioMethod() ? BIO_new(tlsBioMethod()) : nullptr;
    if (!state->ssl || !bio) {
        // Until SSL_set_bio the BIO belongs to this function; the SSL object is left to the
        // destructor.
        if (bio)
            BIO_free(bio);
        error = lastSslError();
        return false;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(intptr_t(descriptor)));
    SSL_set_bio(state->ssl, bio, bio); // the session owns it now
    uint32_t ip = 0;
    if (parseDotted(host, ip)) {
        X509_VERIFY_PARAM* param = SSL_get0_param(state->ssl);
        if (X509_VERIFY_PARAM_set1_ip_asc(param, host) != 1) {
            error = lastSslError();
            return false;
        }
    } else {
        SSL_set_hostflags(state->ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(state->ssl, host) != 1 || SSL_set_tlsext_host_name(state->ssl, host) != 1) {
            error = lastSslError();
            return false;
        }
    }
    if (SSL_connect(state->ssl) != 1) {
        // A verification result says more than the general handshake error, so it is preferred
        // when there is one.
        long v = SSL_get_verify_result(state->ssl);
        error = v != X509_V_OK ? X509_verify_cert_error_string(v) : lastSslError();
        ERR_clear_error();
        return false;
    }
    if (SSL_get_verify_result(state->ssl) != X509_V_OK) {
        error = "certificate not verified";
        return false;
    }
    return true;
}

int64_t TlsSession::send(const void* data, size_t n)
{
    if (!state->ssl)
        return -1;
    if (n == 0)
        return 0;
    size_t written = 0;
    // Partial writes are not enabled, so success means that all n bytes were taken.
    int r = SSL_write_ex(state->ssl, data, n, &written);
    if (r != 1) {
        ERR_clear_error();
        return -1;
    }
    return int64_t(written);
}

int64_t TlsSession::receive(void* buffer, size_t n)
{
    if (!state->ssl)
        return -1;
    if (n == 0)
        return 0;
    size_t got = 0;
    int r = SSL_read_ex(state->ssl, buffer, n, &got);
    if (r == 1)
        return int64_t(got);
    // SSL_get_error looks at the error queue, so it must run before the queue is cleared.
    int e = SSL_get_error(state->ssl, r);
    ERR_clear_error();
    // Only the server's TLS closing message gives 0. A connection cut without it gives -1, so
    // cut-off data is not taken for complete.
    return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

bool TlsSession::pending() const
{
    // Such bytes have already left the socket, so polling the descriptor would not show them.
    return state->ssl && SSL_pending(state->ssl) > 0;
}

void TlsSession::close()
{
    if (state->ssl) {
        // Sends the closing message without waiting for the server's own; the session object lives
        // on until the destructor.
        SSL_shutdown(state->ssl);
        ERR_clear_error();
    }
}

} // namespace platform::net
