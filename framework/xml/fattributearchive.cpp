/*
 * Holds the two lists of named roots that an attribute archive writes from or reads into. Each
 * list is made on first use by its obtain method, and the destructor gives both to
 * releaseArchiveRecords. Loading a root does not create a list.
 */
#include "framework/xml/fattributearchive.h"

#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlobject.h"

FAttributeArchiveBase::FAttributeArchiveBase(FStream* stream, bool writing)
    : stream(stream)
    , writing(writing)
{
}

FAttributeArchiveBase::~FAttributeArchiveBase()
{
    // Roots read from a document may hold records that name each other.
    if (referenceRoots)
        releaseArchiveRecords(referenceRoots);
    if (contentRoots)
        releaseArchiveRecords(contentRoots);
}

FAttributes* FAttributeArchiveBase::obtainReferenceRoots()
{
    if (!referenceRoots)
        referenceRoots = new FAttributes;
    return referenceRoots;
}

FAttributes* FAttributeArchiveBase::obtainContentRoots()
{
    if (!contentRoots)
        contentRoots = new FAttributes;
    return contentRoots;
}

// The entry does not keep the object alive, so the caller must do so until the archive has been
// written.
bool FAttributeArchiveBase::setRootAttributes(const char* name, CmObject* object)
{
    return obtainContentRoots()->setObject(name, object, FAttributes::kPlain);
}

bool FAttributeArchiveBase::setRootObject(const char* name, CmObject* object)
{
    return obtainReferenceRoots()->setObject(name, object, FAttributes::kPlain);
}

bool FAttributeArchiveBase::loadRootAttributes(const char* name, CmObject* object)
{
    FAttributes* list = contentRoots ? contentRoots->getAttributes(name) : nullptr;
    return list && object && object->loadAttributes(*list);
}
