/*
 * Keeps a registry of file filters, which read and write objects on a stream, and object filters,
 * which turn one object into another. Constructing a converter makes it the current one in
 * gConverter, and the start-up code fills whichever converter is current. Lookups walk a list in
 * its order and take the first filter that fits, so the order of registration decides between
 * filters that overlap. Reading and writing first pick a file filter by class or object and by the
 * stream's file type, then lend it the stream for one call.
 */
#include "framework/gui/app/uconverter.h"

#include "framework/core/fclassregistry.h"
#include "framework/core/fstartup.h"
#include "framework/files/fstream.h"
#include "framework/files/furlpathfilters.h"
#include "framework/files/uobjectfilter.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

CM_IMPLEMENT_CLASS(UConverter, CmObject)

UConverter* gConverter = nullptr;

namespace {

// Walks a filter list and yields the elements that cast to T, passing over others. It owns the
// heap iterator that newIterator() returns, so an early return from a search loop still frees it.
template <class T>
class UConverterIterator
{
public:
    explicit UConverterIterator(const CmLinkedList& list)
        : it(list.newIterator())
    {
    }
    ~UConverterIterator() { delete it; }
    // A copy would delete the same iterator a second time.
    UConverterIterator(const UConverterIterator&) = delete;
    UConverterIterator& operator=(const UConverterIterator&) = delete;
    // The next element of the class; null at the end.
    T* next()
    {
        while (!it->isDone())
            if (T* t = cmCast<T>(it->next()))
                return t;
        return nullptr;
    }

private:
    CmIterator* it;
};

// Callback for registerUrlPathFilters. It takes charge of the reference it is handed: the filter
// goes into the current converter, or is released when it is no UObjectFilter or no converter
// exists.
void uConverterAddObjectFilter(CmObject* filter)
{
    auto* objectFilter = cmCast<UObjectFilter>(filter);
    if (objectFilter && gConverter)
        gConverter->addObjectFilter(objectFilter);
    else if (filter)
        filter->release();
}

} // namespace

namespace {
// Built when the unit loads: the program's registry and its start-up filters.
UConverter uConverterInstance;
// Defined after the instance, because objects in one unit are constructed in order: gConverter is
// then set before the initializer exists.
const FInitializer uConverterInitializer(&UConverter::addStandardFilters, "UConverter");
} // namespace

UConverter::UConverter()
    : previous(gConverter)
{
    // The lists take over the caller's reference, so a filter passed to the add methods, such as a
    // fresh UTextFilter, needs no release by the caller.
    objectFilters.ownership = CmContainer::kTakesOver;
    fileFilters.ownership = CmContainer::kTakesOver;
    gConverter = this;
}

// Leaves gConverter alone, so copying does not change the current converter. The ownership mode is
// set before the lists are filled, since it governs how they hold what is appended.
UConverter::UConverter(const UConverter& other)
    : CmObject(other)
{
    // The same filters, each with a reference of the copy's own.
    objectFilters.ownership = CmContainer::kRetains;
    fileFilters.ownership = CmContainer::kRetains;
    objectFilters.appendAll(other.objectFilters);
    fileFilters.appendAll(other.fileFilters);
}

// Steps back only if this converter is still current. If B was constructed after A, destroying B
// makes A current again; destroying a copy changes nothing.
UConverter::~UConverter()
{
    if (gConverter == this)
        gConverter = previous;
}

const FFileType& UConverter::getTextFileType()
{
    // Built on the first call and shared from then on, so the returned reference stays good after
    // the call.
    static const FFileType type("Text File", "TEXT", "txt", "txt", "text/plain");
    return type;
}

bool UConverter::addStandardFilters()
{
    if (!gConverter)
        return false;
    gConverter->addFileFilter(new UTextFilter);
    registerUrlPathFilters(&uConverterAddObjectFilter);
    return true;
}

bool UConverter::addFileFilter(UFileFilter* filter)
{
    return filter && fileFilters.append(filter);
}

bool UConverter::removeFileFilter(UFileFilter* filter)
{
    return filter && fileFilters.remove(filter);
}

CmIterator* UConverter::newFileFilterIterator() const
{
    return fileFilters.newIterator();
}

bool UConverter::addObjectFilter(UObjectFilter* filter)
{
    return filter && objectFilters.append(filter);
}

bool UConverter::removeObjectFilter(UObjectFilter* filter)
{
    return filter && objectFilters.remove(filter);
}

CmIterator* UConverter::newObjectFilterIterator() const
{
    return objectFilters.newIterator();
}

// A null argument means that criterion is not checked, but at least one must be given. The class
// name must be equal in text; a filter for a base class does not match here.
UFileFilter* UConverter::findFileFilter(const char* className, const FFileType* fileType) const
{
    if (!className && !fileType)
        return nullptr;
    UConverterIterator<UFileFilter> it(fileFilters);
    while (UFileFilter* filter = it.next()) {
        if (className && std::string_view(filter->getFilterClass()) != className)
            continue;
        if (fileType && !filter->getFileType().matches(*fileType))
            continue;
        return filter;
    }
    return nullptr;
}

// Like findFileFilter, but the filter itself judges the object through accepts() instead of a
// comparison of class names.
UFileFilter* UConverter::findFileFilterFor(CmObject* object, const FFileType* fileType) const
{
    if (!object && !fileType)
        return nullptr;
    UConverterIterator<UFileFilter> it(fileFilters);
    while (UFileFilter* filter = it.next()) {
        if (object && !filter->accepts(object))
            continue;
        if (fileType && !filter->getFileType().matches(*fileType))
            continue;
        return filter;
    }
    return nullptr;
}

// Returns a new list that the caller must release and that owns its FFileType copies, or null when
// nothing can write the object. A filter counts if the object is of its class or a derived one.
CmLinkedList* UConverter::getWriteFileTypes(CmObject* object) const
{
    if (!object)
        return nullptr;
    auto* types = new CmLinkedList;
    types->ownership = CmContainer::kTakesOver;
    UConverterIterator<UFileFilter> it(fileFilters);
    while (UFileFilter* filter = it.next()) {
        if (!filter->canWrite() || !object->isKindOf(filter->getFilterClass()))
            continue;
        // Several filters may share a file type: two writers for matching text types give one
        // entry, the first one's.
        bool known = false;
        for (int32_t i = 0; i < types->getCount() && !known; ++i)
            known = static_cast<FFileType*>(types->at(i))->matches(filter->getFileType());
        if (!known)
            types->append(new FFileType(filter->getFileType()));
    }
    if (types->getCount() == 0) {
        types->release();
        return nullptr;
    }
    return types;
}

// Only the first matching filter is asked; a later one that could write is not considered.
bool UConverter::canWrite(CmObject* object, const FFileType* fileType) const
{
    UFileFilter* filter = findFileFilterFor(object, fileType);
    return filter && filter->canWrite();
}

bool UConverter::canReadOrWrite(bool reading, CmObject* object, const FFileType* fileType) const
{
    UFileFilter* filter = findFileFilterFor(object, fileType);
    return filter && (reading ? filter->canRead() : filter->canWrite());
}

bool UConverter::writeObject(CmObject* object, FStream* stream) const
{
    if (!stream)
        return false;
    UFileFilter* filter = findFileFilterFor(object, stream->hasFileType() ? &stream->getFileType() : nullptr);
    if (!filter || !filter->canWrite())
        return false;
    // The filter is shared and outlives this call, so the stream is detached again whether or not
    // the write succeeded.
    filter->setStream(stream);
    bool ok = filter->write(object);
    filter->setStream(nullptr);
    return ok;
}

// Creates an empty instance by class name and lets the filter fill it. The caller owns the result;
// if no filter fits or the read fails, the instance is released and null comes back.
CmObject* UConverter::readObject(FStream* stream, const char* className) const
{
    if (!stream || !className)
        return nullptr;
    CmObject* object = FClassRegistry::createInstance(className);
    if (!object)
        return nullptr;
    UFileFilter* filter = findFileFilter(className, stream->hasFileType() ? &stream->getFileType() : nullptr);
    bool ok = false;
    if (filter && filter->canRead()) {
        filter->setStream(stream);
        ok = filter->read(object);
        filter->setStream(nullptr);
    }
    if (!ok) {
        object->release();
        return nullptr;
    }
    return object;
}

bool UConverter::canRead(const FFileType& fileType, const char* className) const
{
    UFileFilter* direct = findFileFilter(className, &fileType);
    if (direct && direct->canRead())
        return true;
    // With no class name the answer rests on the file type alone, as there is no source class to
    // look up among the object filters.
    if (!className)
        return false;
    // Through an object filter from the class: the file filter of its target.
    bool answer = false;
    UConverterIterator<UObjectFilter> it(objectFilters);
    while (UObjectFilter* filter = it.next()) {
        if (std::string_view(filter->getSourceClass()) != className)
            continue;
        UFileFilter* reader = findFileFilter(filter->getTargetClass(), &fileType);
        answer = reader && reader->canRead();
    }
    return answer;
}

// Expects a non-null object and targetClass, which both callers check. The filter's target may be
// the wanted class or one derived from it; a target the class registry does not know rules the
// filter out. canConvert() comes last, after the class checks have passed.
bool UConverter::objectFilterApplies(UObjectFilter* filter, CmObject* object, const char* targetClass) const
{
    if (!object->isTypeOf(filter->getSourceClass()))
        return false;
    FClassRegistry::FClassWrapper* target = FClassRegistry::findClass(filter->getTargetClass());
    return target && FClassRegistry::isKindOf(target, targetClass) && filter->canConvert(object);
}

UObjectFilter* UConverter::findObjectFilter(CmObject* object, const char* targetClass) const
{
    if (!object || !targetClass)
        return nullptr;
    UConverterIterator<UObjectFilter> it(objectFilters);
    while (UObjectFilter* filter = it.next())
        if (objectFilterApplies(filter, object, targetClass))
            return filter;
    return nullptr;
}

// Unlike findObjectFilter, this does not stop at the first filter that applies: if that one's
// convert() gives null, the next is tried. With two applicable filters of which the first fails,
// the second's object is returned.
CmObject* UConverter::convert(CmObject* object, const char* targetClass) const
{
    if (!object || !targetClass)
        return nullptr;
    UConverterIterator<UObjectFilter> it(objectFilters);
    while (UObjectFilter* filter = it.next())
        if (objectFilterApplies(filter, object, targetClass))
            if (CmObject* made = filter->convert(object))
                return made;
    return nullptr;
}
