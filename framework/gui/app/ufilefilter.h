#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/ffiletype.h"

#include <cstdint>

class CmIterator;
class FPath;
class FStream;
class UObjectFilter;

// Reads objects of one class from a stream of one file type and writes them
// to such a stream. The stream is borrowed for one read or write: callers set
// it right before. Filters are shared, so that pair is never interleaved
// (main thread only).
class UFileFilter : public CmObject
{
public:
    UFileFilter();
    UFileFilter(FStream* stream, const char* className, const FFileType& fileType);
    UFileFilter(const UFileFilter& other);

    virtual bool read(CmObject* /*object*/) { return false; }
    virtual bool canRead() const { return false; }
    virtual bool write(CmObject* /*object*/) { return false; }
    virtual bool canWrite() const { return false; }
    // The object's class is exactly the filter's.
    virtual bool accepts(CmObject* object) const;
    virtual const FFileType& getFileType() const { return fileType; }
    // The class of the objects it handles ("" when empty); not the identity.
    virtual const char* getFilterClass() const { return className.text(); }
    virtual void setStream(FStream* s) { stream = s; }

    // Writes the object to the file (asks for one without a path); tells the
    // user and removes the file when the write fails.
    bool exportObject(CmObject* object, FPath* path);

    CM_DECLARE_CLASS(UFileFilter, CmObject)

protected:
    FStream* stream = nullptr;

private:
    FFileType fileType;
    FTypes::String className;
};
