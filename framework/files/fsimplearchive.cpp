/*
 * Saves a graph of objects as a run of 32-bit tags, each followed by whatever that tag calls for,
 * and rebuilds the graph from them. Writer and reader number classes and shared objects from one
 * common sequence, in the order they are first met, so both sides have to register an item at the
 * same moment. Nested objects come back into writeObject and readObject from inside store and
 * load. Once the inherited error is set, reads give null. The rectangle and point helpers at the
 * end work without an archive.
 */
#include "framework/files/fsimplearchive.h"

#include "framework/base/cmobject.h"
#include "framework/files/fstream.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

FSimpleArchive::FSimpleArchive(FStream* stream, bool writing)
    : FArchive(stream, writing)
{
    if (writing) {
        written.reserve(64);
    } else {
        itemsRead.reserve(4096);
        // Tag 0 stands for a null object, so this placeholder makes the first real item land at
        // index 1, where the writer's nextNumber starts.
        itemsRead.push_back(FLoaded {});
    }
}

FSimpleArchive::~FSimpleArchive()
{
    // Newest first. Class entries are borrowed descriptors and emptied slots hold null, so neither
    // is released.
    for (auto it = itemsRead.rbegin(); it != itemsRead.rend(); ++it)
        if (!it->isClass && it->item)
            static_cast<CmObject*>(const_cast<void*>(it->item))->release();
}

bool FSimpleArchive::writeObject(const CmObject* object, bool shared)
{
    if (!stream || !writing)
        return true;
    if (!object) {
        stream->writeInt32(0);
        return true;
    }
    if (shared) {
        // The key is the address, so a shared object has to stay alive for as long as the archive
        // writes.
        auto found = written.find(object);
        if (found != written.end()) {
            stream->writeInt32(found->second);
            return true;
        }
    }
    // A structure deeper than a reader accepts fails instead of exhausting
    // the stack; nothing more is written after that.
    if (error != 0)
        return false;
    if (nesting >= kMaxNesting) {
        error = kArchiveUnexpected;
        return false;
    }
    // The class takes its number before the object, and the object before its store runs, just as
    // the reader does it. With nothing nested, a first shared object gives class 1 and object 2; a
    // second one of that class writes 0x80000001 and becomes 3.
    writeClass(object->getClass());
    if (shared)
        written[object] = nextNumber++;
    ++nesting;
    object->store(*this);
    --nesting;
    return error == 0;
}

bool FSimpleArchive::writeClass(const FClassRegistry::FClassWrapper* c)
{
    if (!stream || !writing || !c)
        return true;
    auto found = written.find(c);
    if (found != written.end()) {
        // The top bit makes the tag negative, which is how the reader tells a class from an object
        // number.
        stream->writeInt32(int32_t(uint32_t(found->second) | kClassReference));
        return true;
    }
    stream->writeInt32(kTagClass);
    stream->writeString(c->getName());
    stream->writeInt16(int16_t(c->getVersion()));
    written[c] = nextNumber++;
    return true;
}

const FClassRegistry::FClassWrapper* FSimpleArchive::readClassPart(int32_t& tag, int32_t& storedVersion)
{
    // A failed readInt32 leaves 0 in the tag, the mark of a null object; the error keeps the two
    // apart.
    if (!stream->readInt32(tag)) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    if (tag >= 0)
        return nullptr;
    if (tag == kTagClass) {
        char* name = stream->readString();
        if (!name)
            return nullptr;
        const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(name);
        delete[] name;
        int16_t v = 0;
        if (!stream->readInt16(v)) {
            error = kArchiveUnexpected;
            return nullptr;
        }
        // Recorded even when findClass gave null, or later numbers would no longer match the
        // writer's.
        FLoaded item;
        item.version = v;
        item.item = c;
        item.isClass = true;
        itemsRead.push_back(item);
        storedVersion = v;
        return c;
    }
    // 0x80000001 gives 1. A number out of range falls back to the placeholder, which is no class
    // and so ends as null.
    uint32_t number = uint32_t(tag) & 0x7FFFFFFFu;
    const FLoaded& item = number < itemsRead.size() ? itemsRead[number] : itemsRead[0];
    storedVersion = item.version;
    // A number that names an object read shared is no class.
    return item.isClass ? static_cast<const FClassRegistry::FClassWrapper*>(item.item) : nullptr;
}

const FClassRegistry::FClassWrapper* FSimpleArchive::readClass()
{
    if (writing || !stream || error != 0)
        return nullptr;
    int32_t tag = 0, storedVersion = 0;
    return readClassPart(tag, storedVersion);
}

CmObject* FSimpleArchive::readObject(const char* kindName, bool shared)
{
    if (writing || !stream || error != 0)
        return nullptr;
    int32_t tag = 0, storedVersion = 0;
    const FClassRegistry::FClassWrapper* c = readClassPart(tag, storedVersion);
    if (c) {
        // Nothing is created unless the class is of the kind asked for; the
        // object's bytes cannot be skipped, so the reader stops here.
        if (!mayCreate(c, kindName))
            return nullptr;
        if (nesting >= kMaxNesting) {
            error = kArchiveUnexpected;
            return nullptr;
        }
        CmObject* object = c->createInstance();
        // The slot is taken before load runs because nested objects use the numbers after it, and
        // it is taken even when createInstance gave null.
        size_t index = itemsRead.size();
        if (shared) {
            // The item holds its own reference: the object's readers may drop
            // theirs while a later number still names it.
            if (object)
                object->addRef();
            FLoaded item;
            item.item = object;
            item.loading = true;
            itemsRead.push_back(item);
        }
        if (!object)
            return nullptr;
        // Works by index, since nested reads may have grown the vector and moved its elements. The
        // slot is emptied, not erased, so later numbers keep their place.
        auto forget = [this, shared, index, object]() {
            if (shared && itemsRead[index].item == object) {
                itemsRead[index].item = nullptr;
                object->release();
            }
        };
        if (kindName && !object->isKindOf(kindName)) {
            forget();
            object->release();
            error = kArchiveWrongKind;
            return nullptr;
        }
        // load sees the version its own class was stored with; the outer object's version has to
        // return for the rest of the outer load.
        int32_t savedVersion = version;
        version = storedVersion;
        ++nesting;
        bool loaded = object->load(*this);
        --nesting;
        version = savedVersion;
        if (shared)
            itemsRead[index].loading = false;
        if (!loaded) {
            forget();
            object->release();
            error = kArchiveLoadFailed;
            return nullptr;
        }
        return object;
    }
    if (error != 0 || tag == 0)
        return nullptr;
    // An object still loading would come to hold itself: a ring of references
    // that nothing lets go.
    if (tag > 0 && uint32_t(tag) < itemsRead.size() && !itemsRead[tag].isClass && itemsRead[tag].item
        && !itemsRead[tag].loading) {
        CmObject* object = static_cast<CmObject*>(const_cast<void*>(itemsRead[tag].item));
        // A back reference adds a reference, so the caller releases the result just as it does a
        // newly created object.
        object->addRef();
        if (kindName && !object->isKindOf(kindName)) {
            object->release();
            error = kArchiveWrongKind;
            return nullptr;
        }
        return object;
    }
    // Reached for a number out of range, the number of a class, an emptied slot, an object still
    // loading, or a class tag that gave no class.
    error = kArchiveUnexpected;
    return nullptr;
}

bool streamReadRect(FStream& stream, URect& rect)
{
    // A coordinate the stream cannot supply becomes 0, because a failed readInt32 clears its
    // target.
    stream.readInt32(rect.left);
    stream.readInt32(rect.top);
    stream.readInt32(rect.right);
    stream.readInt32(rect.bottom);
    return true;
}

bool streamWriteRect(FStream& stream, const URect& rect)
{
    stream.writeInt32(rect.left);
    stream.writeInt32(rect.top);
    stream.writeInt32(rect.right);
    stream.writeInt32(rect.bottom);
    return true;
}

bool streamReadPoint(FStream& stream, UPoint& point)
{
    stream.readInt32(point.x);
    stream.readInt32(point.y);
    return true;
}

bool streamWritePoint(FStream& stream, const UPoint& point)
{
    stream.writeInt32(point.x);
    stream.writeInt32(point.y);
    return true;
}
