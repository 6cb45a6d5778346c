#include "framework/xml/fattributearchive.h"

#include "framework/xml/fattributes.h"

FAttributeArchiveBase::FAttributeArchiveBase(FStream* stream, bool writing)
    : stream(stream)
    , writing(writing)
{
}

FAttributeArchiveBase::~FAttributeArchiveBase()
{
    if (referenceRoots)
        referenceRoots->decRef();
    if (contentRoots)
        contentRoots->decRef();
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
