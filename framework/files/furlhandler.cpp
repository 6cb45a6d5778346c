/*
 * Keeps the process-wide list that maps a protocol name to a default port and a handler factory,
 * and the stream's reference counting in the handler base class. registerProtocol appends under
 * the lock; createHandler and findDefaultPort work on copies that urlHandlerMatches takes under
 * the same lock, in order of registration.
 */
#include "framework/files/furlhandler.h"

#include "framework/files/fstream.h"
#include "framework/files/furl.h"

#include <mutex>
#include <vector>

CM_IMPLEMENT_CLASS_ABSTRACT(FUrlHandler, CmObject)
CM_IMPLEMENT_CLASS(UrlMetaHandler, CmObject)

namespace {

// Registrations come from start-up hooks, bindings from any thread that opens
// a URL; the lock keeps a late registration from racing a lookup.
struct UrlHandlerRegistry
{
    std::mutex lock;
    std::vector<UrlMetaHandler*> entries;

    ~UrlHandlerRegistry()
    {
        for (UrlMetaHandler* e : entries)
            e->release();
    }
};

UrlHandlerRegistry& urlHandlerRegistry()
{
    // Built on first use, so a start-up hook in another source file can register whatever the
    // order of static initialisation.
    static UrlHandlerRegistry registry;
    return registry;
}

// Copies of the matching entries, so that factories run outside the lock.
std::vector<UrlMetaHandler> urlHandlerMatches(const char* protocol)
{
    std::vector<UrlMetaHandler> found;
    UrlHandlerRegistry& r = urlHandlerRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (UrlMetaHandler* e : r.entries) {
        if (e->protocol.compare(protocol ? protocol : "", 1) == 0)
            found.push_back(*e);
    }
    return found;
}

} // namespace

FUrlHandler::FUrlHandler(const FUrlHandler& other)
    : CmObject(other)
    , url(other.url)
    , stream(other.stream)
{
    // The copy and the original both release the stream in their destructors, so the copy needs a
    // reference of its own.
    if (stream)
        stream->incRef();
}

FUrlHandler::~FUrlHandler()
{
    if (stream)
        stream->release();
}

bool FUrlHandler::registerProtocol(const char* protocol, int32_t defaultPort, Factory factory)
{
    UrlHandlerRegistry& r = urlHandlerRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.entries.push_back(new UrlMetaHandler(protocol, defaultPort, factory));
    return true;
}

FUrlHandler* FUrlHandler::createHandler(FUrl* url)
{
    if (!url)
        return nullptr;
    for (const UrlMetaHandler& e : urlHandlerMatches(url->getProtocol().text())) {
        if (!e.factory)
            continue;
        // A factory may decline by returning null; the next entry of the same protocol is then
        // tried.
        if (FUrlHandler* h = e.factory(url))
            return h;
    }
    return nullptr;
}

bool FUrlHandler::findDefaultPort(const char* protocol, int32_t& port)
{
    std::vector<UrlMetaHandler> found = urlHandlerMatches(protocol);
    if (found.empty())
        return false;
    port = found.front().defaultPort;
    return true;
}
