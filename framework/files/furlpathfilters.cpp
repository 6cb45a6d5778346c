#include "framework/files/furlpathfilters.h"

#include "framework/files/fnpath.h"
#include "framework/files/furl.h"

#include <atomic>

bool PathToUrlFilter::canConvert(CmObject* object) const
{
    return object && object->isTypeOf("FNPath");
}

CmObject* PathToUrlFilter::convert(CmObject* object) const
{
    FNPath* path = cmCast<FNPath>(object);
    if (!path)
        return nullptr;
    // The UTF-8 text, escaped so that the way back restores it exactly, and
    // without its first '/', as parsing "file:///..." gives it.
    FTypes::String full = path->getNativePath();
    const char* text = full.text();
    if (*text == '/')
        ++text;
    auto* url = new FUrl("file", "", uint16_t(0), "");
    url->setFile(text, true);
    return url;
}

bool UrlToPathFilter::canConvert(CmObject* object) const
{
    FUrl* url = cmCast<FUrl>(object);
    return url && url->getProtocol().compare("file", 0) == 0;
}

CmObject* UrlToPathFilter::convert(CmObject* object) const
{
    if (!canConvert(object))
        return nullptr;
    FTypes::String text(cmCast<FUrl>(object)->getFile());
    FUrl::unescape(text);
    // The URL's file part has no leading '/'; the path starts at the root.
    if (text.text()[0] != '/')
        text.insert(0, '/');
    auto* path = new FNPath(FPath::kFile);
    path->setNativePath(text.text());
    return path;
}

bool registerUrlPathFilters(void (*addFilter)(CmObject* filter))
{
    static std::atomic<bool> done { false };
    if (!addFilter || done.exchange(true))
        return false;
    addFilter(new PathToUrlFilter);
    addFilter(new UrlToPathFilter);
    return true;
}
