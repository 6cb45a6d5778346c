#include "framework/files/fpathsegmentcomparer.h"

#include "framework/files/fnpath.h"
#include "framework/files/furl.h"

#include <cstring>

namespace {

// The entry's text matches when its first length characters equal the
// segment ignoring case and it is exactly that long.
bool segmentEquals(const char* text, const char* segment, int32_t length, bool ignoreCase = true)
{
    if (!text)
        text = "";
    if (!segment || length < 0 || int32_t(strlen(text)) != length)
        return false;
    if (!ignoreCase)
        return strncmp(text, segment, size_t(length)) == 0;
    return FTypes::String(text).compareN(segment, length, 2) == 0;
}

// The segment's own characters: never more than the text holds.
FTypes::String segmentText(const char* segment, int32_t length)
{
    return FTypes::String(segment, int32_t(strnlen(segment, size_t(length))));
}

} // namespace

bool PathComparer::matches(CmObject* object, const char* segment, int32_t length) const
{
    FPath* p = cmCast<FPath>(object);
    return p && segmentEquals(p->getName(), segment, length, cmCast<FUrl>(object) != nullptr);
}

CmObject* PathComparer::makeObject(CmObject* parent, const char* segment, int32_t length) const
{
    FPath* p = cmCast<FPath>(parent);
    if (!p || !segment || length < 0)
        return nullptr;
    FPath* made = p->clone();
    made->descend(segmentText(segment, length).text(), FPath::kFolder);
    return made;
}

const PathComparer& PathComparer::instance()
{
    static const PathComparer comparer;
    return comparer;
}

bool RootPathComparer::matches(CmObject* object, const char* segment, int32_t length) const
{
    if (!object || !object->isKindOf("FNPath"))
        return false;
    return segmentEquals(static_cast<FNPath*>(object)->getFolder().text(), segment, length, false);
}

CmObject* RootPathComparer::makeObject(CmObject*, const char* segment, int32_t length) const
{
    if (!segment || length < 0)
        return nullptr;
    return new FNPath(segmentText(segment, length).text(), FPath::kFolder);
}

void RootPathComparer::next(const PathSegmentComparer*& comparer) const
{
    comparer = &PathComparer::instance();
}

const RootPathComparer& RootPathComparer::instance()
{
    static const RootPathComparer comparer;
    return comparer;
}

bool UrlProtocolComparer::matches(CmObject* object, const char*, int32_t) const
{
    FUrl* u = cmCast<FUrl>(object);
    return u && u->getProtocol().compare("archive", 0) == 0;
}

CmObject* UrlProtocolComparer::makeObject(CmObject*, const char*, int32_t) const
{
    return new FUrl("archive", "", uint16_t(0), "");
}

void UrlProtocolComparer::next(const PathSegmentComparer*& comparer) const
{
    comparer = &UrlHostComparer::instance();
}

const UrlProtocolComparer& UrlProtocolComparer::instance()
{
    static const UrlProtocolComparer comparer;
    return comparer;
}

bool UrlHostComparer::matches(CmObject* object, const char* segment, int32_t length) const
{
    FUrl* u = cmCast<FUrl>(object);
    return u && segmentEquals(u->getHost().text(), segment, length);
}

CmObject* UrlHostComparer::makeObject(CmObject*, const char* segment, int32_t length) const
{
    if (!segment || length < 0)
        return nullptr;
    return new FUrl("archive", segmentText(segment, length).text(), uint16_t(0), "");
}

void UrlHostComparer::next(const PathSegmentComparer*& comparer) const
{
    comparer = &PathComparer::instance();
}

const UrlHostComparer& UrlHostComparer::instance()
{
    static const UrlHostComparer comparer;
    return comparer;
}
