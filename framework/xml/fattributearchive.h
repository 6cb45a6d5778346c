#pragma once
#include <cstdint>

class CmObject;
class FAttributes;
class FStream;

// What the XML and binary attribute archives share: the stream (not owned) and
// two lists of named roots for files that hold several independent objects.
// An archive lives for one read or one write.
class FAttributeArchiveBase
{
public:
    FAttributeArchiveBase(FStream* stream, bool writing);
    FAttributeArchiveBase(const FAttributeArchiveBase&) = delete;
    FAttributeArchiveBase& operator=(const FAttributeArchiveBase&) = delete;
    virtual ~FAttributeArchiveBase();

    // A plain (uncounted) member of the content roots, written through the
    // object's own storeAttributes.
    bool setRootAttributes(const char* name, CmObject* object);
    // A plain member of the reference roots, written as a reference to the
    // object's definition.
    bool setRootObject(const char* name, CmObject* object);
    // Gives the content root of the name to the object's loadAttributes.
    bool loadRootAttributes(const char* name, CmObject* object);

    FAttributes* getReferenceRoots() const { return referenceRoots; }
    FAttributes* getContentRoots() const { return contentRoots; }
    FAttributes* obtainReferenceRoots();
    FAttributes* obtainContentRoots();
    FStream* getStream() const { return stream; }
    bool isWriting() const { return writing; }

protected:
    FAttributes* referenceRoots = nullptr;
    FAttributes* contentRoots = nullptr;
    FStream* stream;
    bool writing;
};
