/*
 * Builds X.509 certificates in memory and writes them to a folder, for a TLS server and client to
 * load. makeTestCertificates makes three keys, lets two authorities sign themselves, has the first
 * one sign the server certificate, and writes four files. The caller gets back only paths; the
 * OpenSSL objects are freed before the return. The second authority serves as a trust root that
 * does not fit the server.
 */
#pragma once
// Certificates made by a test: an authority and a server certificate that it
// signs, written as PEM files. EC P-256 keys, valid from one hour ago for a day.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

namespace nettest {

// Holds paths only. The files stay in the caller's folder until the caller removes them.
struct TestCertificates
{
    std::string authorityFile; // the authority's certificate
    std::string serverCertificateFile;
    std::string serverKeyFile;
    std::string otherAuthorityFile; // an authority that signed nothing here
};

namespace detail {

// The caller owns the key and frees it with EVP_PKEY_free; null means that generation failed.
inline EVP_PKEY* newTestKey()
{
    return EVP_EC_gen("P-256");
}

inline bool addTestExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context tells OpenSSL which certificates a value refers to: "hash" is computed from the
    // subject's public key, so that key must be set before.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding worked.
    // Position -1 appends.
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

inline X509* newTestCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                                const char* altNames, long serial)
{
    X509* cert = X509_new();
    // The version field counts from zero: 2 stands for version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    // Without an issuer the certificate names itself as issuer, which makes it a root.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (!issuer) {
        // Chain verification accepts a signer only if it is marked as an authority and may sign
        // certificates.
        addTestExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addTestExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addTestExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        addTestExtension(cert, signer, NID_basic_constraints, "CA:FALSE");
        // altNames is read in this branch only, so the authorities can pass null.
        addTestExtension(cert, signer, NID_subject_alt_name, altNames);
        addTestExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

inline bool writeTestPem(const std::string& file, X509* cert, EVP_PKEY* key)
{
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f)
        return false;
    // Pass either a certificate or a key; the certificate wins if both are given. The key is
    // written unencrypted, as no cipher is named.
    bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    return ok;
}

} // namespace detail

// altNames: the server certificate's names, e.g. "IP:127.0.0.1,DNS:localhost".
inline bool makeTestCertificates(const std::string& folder, const char* altNames, TestCertificates& out)
{
    using namespace detail;
    EVP_PKEY* caKey = newTestKey();
    EVP_PKEY* otherKey = newTestKey();
    EVP_PKEY* serverKey = newTestKey();
    if (!caKey || !otherKey || !serverKey)
        return false;
    X509* ca = newTestCertificate(caKey, "Brisel Test Authority", nullptr, nullptr, nullptr, 1);
    X509* other = newTestCertificate(otherKey, "Brisel Other Authority", nullptr, nullptr, nullptr, 2);
    X509* server = newTestCertificate(serverKey, "Brisel Test Server", ca, caKey, altNames, 3);
    out.authorityFile = folder + "/authority.pem";
    out.otherAuthorityFile = folder + "/other-authority.pem";
    out.serverCertificateFile = folder + "/server.pem";
    out.serverKeyFile = folder + "/server-key.pem";
    // The chain stops at the first file that fails, and the objects are freed below in either
    // case.
    bool ok = writeTestPem(out.authorityFile, ca, nullptr) && writeTestPem(out.otherAuthorityFile, other, nullptr)
        && writeTestPem(out.serverCertificateFile, server, nullptr)
        && writeTestPem(out.serverKeyFile, nullptr, serverKey);
    X509_free(ca);
    X509_free(other);
    X509_free(server);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(otherKey);
    EVP_PKEY_free(serverKey);
    return ok;
}

} // namespace nettest
