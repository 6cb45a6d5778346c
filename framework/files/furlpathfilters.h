#pragma once
#include "framework/base/cmobject.h"

// The two object filters between native paths and "file" URLs. They join the
// toolkit's object converter through registerUrlPathFilters; until the
// toolkit has one they serve callers directly.
class PathToUrlFilter : public CmObject
{
    CM_DECLARE_IDENTITY(PathToUrlFilter, CmObject)
public:
    PathToUrlFilter* clone() const override { return new PathToUrlFilter; }
    const char* getSourceName() const { return "FNPath"; }
    const char* getTargetName() const { return "FUrl"; }
    // Only objects of the exact class "FNPath".
    virtual bool canConvert(CmObject* object) const;
    // A new "file" URL (caller owns it) for any native path, else null.
    virtual CmObject* convert(CmObject* object) const;
};

class UrlToPathFilter : public CmObject
{
    CM_DECLARE_IDENTITY(UrlToPathFilter, CmObject)
public:
    UrlToPathFilter* clone() const override { return new UrlToPathFilter; }
    const char* getSourceName() const { return "FUrl"; }
    const char* getTargetName() const { return "FNPath"; }
    // URLs of the protocol "file".
    virtual bool canConvert(CmObject* object) const;
    // A new native path (kind file; caller owns it) of the unescaped file part.
    virtual CmObject* convert(CmObject* object) const;
};

// Hands both filters, once per process, to the converter's add function
// (which takes them over). Answers whether they were handed over now.
bool registerUrlPathFilters(void (*addFilter)(CmObject* filter));
