#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>

class FStream;
class FUrl;

// Opens the resource of one URL as a stream. Made by the factory registered
// for the URL's protocol; the URL owns its handler, the handler its stream
// (from a successful open to close). Used by one thread at a time.
class FUrlHandler : public CmObject
{
public:
    using Factory = FUrlHandler* (*)(FUrl* url);

    explicit FUrlHandler(FUrl* url = nullptr) : url(url) {}
    FUrlHandler(const FUrlHandler& other);
    ~FUrlHandler() override;

    virtual bool open() = 0;
    virtual bool close() = 0;
    virtual void abort() {}
    virtual FStream* getStream() { return stream; }
    virtual int64_t getSize() { return 0; }

    FUrl* getUrl() const { return url; }
    void setUrl(FUrl* u) { url = u; }

    // Appends an entry to the process-wide protocol registry; entries are
    // never removed and a protocol may be registered more than once (the
    // first entry wins). Answers true.
    static bool registerProtocol(const char* protocol, int32_t defaultPort, Factory factory);
    // The first entry of the protocol (exact case): its factory's handler for
    // the URL, else null.
    static FUrlHandler* createHandler(FUrl* url);
    // The default port of the protocol's first entry; false when none.
    static bool findDefaultPort(const char* protocol, int32_t& port);

    CM_DECLARE_CLASS_ABSTRACT(FUrlHandler, CmObject)

protected:
    FUrl* url;                // not owned: the URL owns the handler
    FStream* stream = nullptr; // owned
};

// One entry of the protocol registry.
class UrlMetaHandler : public CmObject
{
public:
    UrlMetaHandler() = default;
    UrlMetaHandler(const char* protocol, int32_t defaultPort, FUrlHandler::Factory factory)
        : protocol(protocol ? protocol : "")
        , defaultPort(defaultPort)
        , factory(factory)
    {
    }
    UrlMetaHandler(const UrlMetaHandler& other) = default;

    FTypes::String protocol;
    int32_t defaultPort = 0;
    FUrlHandler::Factory factory = nullptr;

    CM_DECLARE_CLASS(UrlMetaHandler, CmObject)
};
