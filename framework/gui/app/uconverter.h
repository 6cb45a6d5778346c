#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/ffiletype.h"
#include "framework/gui/app/ufilefilter.h"
#include "framework/gui/app/utextfilter.h"

#include <cstdint>

class CmIterator;
class FPath;
class FStream;
class UObjectFilter;

// The registry of file filters and object filters through which objects are
// written, read and turned into other classes. The last converter built is
// the global one; the program builds one at start-up. Main thread only.
class UConverter : public CmObject
{
public:
    UConverter();
    UConverter(const UConverter& other);
    ~UConverter() override;

    // The lists take over the caller's reference.
    bool addFileFilter(UFileFilter* filter);
    bool removeFileFilter(UFileFilter* filter);
    CmIterator* newFileFilterIterator() const;
    bool addObjectFilter(UObjectFilter* filter);
    bool removeObjectFilter(UObjectFilter* filter);
    CmIterator* newObjectFilterIterator() const;

    UFileFilter* findFileFilter(const char* className, const FFileType* fileType) const;
    UFileFilter* findFileFilterFor(CmObject* object, const FFileType* fileType) const;
    // A new list (it owns its copies) of the distinct types the object can be
    // written as; null when there is none.
    CmLinkedList* getWriteFileTypes(CmObject* object) const;
    bool canWrite(CmObject* object, const FFileType* fileType) const;
    bool canReadOrWrite(bool reading, CmObject* object, const FFileType* fileType) const;
    bool writeObject(CmObject* object, FStream* stream) const;
    // A new object of the class read from the stream, or null.
    CmObject* readObject(FStream* stream, const char* className) const;
    bool canRead(const FFileType& fileType, const char* className) const;

    UObjectFilter* findObjectFilter(CmObject* object, const char* targetClass) const;
    bool canConvert(CmObject* object, const char* targetClass) const { return findObjectFilter(object, targetClass); }
    // A new object (the caller owns it) or null.
    CmObject* convert(CmObject* object, const char* targetClass) const;

    // "Text File": Mac type "TEXT", extension "txt", MIME type "text/plain".
    static const FFileType& getTextFileType();
    // Adds the built-in filters: the text filter and the path and URL filters.
    static bool addStandardFilters();

    CM_DECLARE_CLASS(UConverter, CmObject)

private:
    bool objectFilterApplies(UObjectFilter* filter, CmObject* object, const char* targetClass) const;

    CmLinkedList objectFilters;
    CmLinkedList fileFilters;
    UConverter* previous = nullptr;
};

// The global converter; null only while the program loads or ends.
extern UConverter* gConverter;
