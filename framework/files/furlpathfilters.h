#pragma once
#include "framework/files/uobjectfilter.h"

// The two object filters between native paths and "file" URLs. They join the
// toolkit's object converter through registerUrlPathFilters.
class PathToUrlFilter : public UObjectFilter
{
    CM_DECLARE_IDENTITY(PathToUrlFilter, UObjectFilter)
public:
    PathToUrlFilter()
        : UObjectFilter("FNPath", "FUrl")
    {
    }
    PathToUrlFilter* clone() const override { return new PathToUrlFilter; }
    // Only objects of the exact class "FNPath".
    bool canConvert(CmObject* object) const override;
    // A new "file" URL (caller owns it) for any native path, else null.
    CmObject* convert(CmObject* object) const override;
};

class UrlToPathFilter : public UObjectFilter
{
    CM_DECLARE_IDENTITY(UrlToPathFilter, UObjectFilter)
public:
    UrlToPathFilter()
        : UObjectFilter("FUrl", "FNPath")
    {
    }
    UrlToPathFilter* clone() const override { return new UrlToPathFilter; }
    // URLs of the protocol "file".
    bool canConvert(CmObject* object) const override;
    // A new native path (kind file; caller owns it) of the unescaped file part.
    CmObject* convert(CmObject* object) const override;
};

// Hands both filters, once per process, to the converter's add function
// (which takes them over). Answers whether they were handed over now.
bool registerUrlPathFilters(void (*addFilter)(CmObject* filter));
