#pragma once
#include <cstdint>

class CmObject;

// Matches one segment of a path text against the path of an existing entry,
// so that a tree of entries can be walked (or grown) one segment at a time.
// The segment is the first length characters of the text. Comparers hold no
// data; one static instance of each serves the whole process.
class PathSegmentComparer
{
public:
    virtual ~PathSegmentComparer() = default;
    virtual bool matches(CmObject* object, const char* segment, int32_t length) const = 0;
    // The path of a missing entry below the parent (caller owns it).
    virtual CmObject* makeObject(CmObject* parent, const char* segment, int32_t length) const = 0;
    // The comparer of the following segment; unchanged by default.
    virtual void next(const PathSegmentComparer*& comparer) const { (void)comparer; }
};

// The inner segments of a path: the entry's name. Native names keep their
// letter case (the local file systems are case-sensitive); names inside
// "archive" URLs ignore it, as the archives do.
class PathComparer : public PathSegmentComparer
{
public:
    bool matches(CmObject* object, const char* segment, int32_t length) const override;
    CmObject* makeObject(CmObject* parent, const char* segment, int32_t length) const override;

    static const PathComparer& instance();
};

// The first segment of a native path: the entry's folder text. Other kinds of
// entries (archive URLs) never match. Folders follow.
class RootPathComparer : public PathComparer
{
public:
    bool matches(CmObject* object, const char* segment, int32_t length) const override;
    CmObject* makeObject(CmObject* parent, const char* segment, int32_t length) const override;
    void next(const PathSegmentComparer*& comparer) const override;

    static const RootPathComparer& instance();
};

// The protocol of an "archive" URL; the segment itself is not looked at.
class UrlProtocolComparer : public PathSegmentComparer
{
public:
    bool matches(CmObject* object, const char* segment, int32_t length) const override;
    CmObject* makeObject(CmObject* parent, const char* segment, int32_t length) const override;
    void next(const PathSegmentComparer*& comparer) const override;

    static const UrlProtocolComparer& instance();
};

// The host of an "archive" URL, ignoring letter case.
class UrlHostComparer : public PathSegmentComparer
{
public:
    bool matches(CmObject* object, const char* segment, int32_t length) const override;
    CmObject* makeObject(CmObject* parent, const char* segment, int32_t length) const override;
    void next(const PathSegmentComparer*& comparer) const override;

    static const UrlHostComparer& instance();
};
