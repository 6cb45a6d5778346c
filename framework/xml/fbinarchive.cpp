/*
 * Turns a tree of attributes into binary records and back. Writing goes from a member list to
 * writeItem, which picks a code by the object's type and recurses. Reading follows the same layout
 * through readMember and readObjectMember, so a change to the fields or depth steps of one side
 * needs the same change on the other. An id table shared by one write turns a repeated object into
 * a reference to its id. On reading, an id map gathers definitions and references, and these are
 * matched only after the whole list is in. FAttributes stores and loads itself through this code.
 */
#include "framework/xml/fbinarchive.h"

#include "framework/base/cmbuffer.h"
#include "framework/base/fstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlobject.h"

#include <cstring>
#include <vector>

namespace {

// Object codes.
enum : int16_t {
    // These numbers go into the stream, so changing one changes how existing data is read. The
    // writer uses 2 to 7, 20, 21 and 201, plus 0 for nothing; 1, 8, 101 and 108 are only read.
    kCodeArchivedList = 1,
    kCodeIntList = 2,
    kCodeFloatList = 3,
    kCodeStringList = 4,
    kCodeSubList = 5,
    kCodeAttributes = 6,
    kCodeBinary = 7,
    kCodeArchivedObject = 8,
    kCodeDefinition = 20,
    kCodeReference = 21,
    kCodeClassList = 101,
    kCodeClassObject = 108,
    kCodeObjectList = 201,
};

// Errors of the object archive that mean one object was skipped.
bool isSkippedObject(int32_t error)
{
    return error == kArchiveUnexpected || error == kArchiveLoadFailed;
}

} // namespace

FBinArchive::FBinArchive(FStream* stream, bool writing, FArchive* objectArchive)
    : FAttributeArchiveBase(stream, writing)
    , objectArchive(objectArchive)
{
}

bool FBinArchive::writeArchiveString(const char* text)
{
    // Null is stored as length 0 and an empty text as length 1 with its terminator, so the reader
    // can tell them apart. "ab" is stored as length 3 and three bytes.
    if (!text)
        return stream->writeInt32(0);
    int32_t n = int32_t(strlen(text)) + 1;
    return stream->writeInt32(n) && stream->writeRaw(text, n) == n;
}

bool FBinArchive::write(FAttributes& list)
{
    FObjectIdTable table;
    return writeMembers(list, table);
}

// The caller's table carries over between calls, so an object entered by an earlier call is
// written here as a reference. Such data has to be read back with one map covering all those
// calls.
bool FBinArchive::writeMembers(FAttributes& list, FObjectIdTable& table)
{
    return writeMembers(list, table, 0);
}

bool FBinArchive::writeObject(CmObject* object, FObjectIdTable& table)
{
    return writeObject(object, table, 0);
}

bool FBinArchive::writeMembers(FAttributes& list, FObjectIdTable& table, int32_t depth)
{
    // A nested member list adds one level, a definition two: one for the object and one for its
    // members. With objects nested directly in each other, the 128th has depth 255 and its members
    // 256; the 129th would have 257 and is refused. The reader counts in the same way.
    if (!stream || depth > kMaxDepth)
        return false;
    int32_t count = list.getMemberCount();
    if (!stream->writeInt32(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        FStringIDAttribute* m = list.getMember(i);
        if (!m)
            return false;
        const char* text = m->getType() == FAttributeValue::kText ? m->getText() : nullptr;
        // Nothing is written that the reader would refuse.
        if (text && strlen(text) > size_t(kMaxTextLength))
            return false;
        // The stored length includes the terminator, hence the 1. A name of 49999 characters is
        // stored with length 50000 and is still read; one character more and readArchiveString
        // would pass over it.
        if (m->getName().length() + 1 > kMaxNameLength)
            return false;
        uint16_t type = m->getType();
        if (!writeArchiveString(m->getName().text()) || !stream->writeInt16(int16_t(type)))
            return false;
        switch (type) {
        case FAttributeValue::kInteger:
            if (!stream->writeInt64(m->getInt64()))
                return false;
            break;
        case FAttributeValue::kFloat:
            if (!stream->writeDouble(m->getFloat()))
                return false;
            break;
        case FAttributeValue::kText: {
            // Unlike a name, a text value is stored without a terminator, and readMember adds one.
            // Null and empty both give length 0, for which the reader sets no member.
            int32_t n = text ? int32_t(strlen(text)) : 0;
            if (!stream->writeInt32(n) || (n > 0 && stream->writeRaw(text, n) != n))
                return false;
            break;
        }
        case FAttributeValue::kObject:
            if (!writeItem(m->getObject(), table, depth))
                return false;
            break;
        // Other types consist of the name and type word alone; readMember likewise stops after the
        // type word and sets nothing.
        default:
            break;
        }
    }
    return true;
}

// An object member: its code, then its payload.
bool FBinArchive::writeItem(CmObject* object, FObjectIdTable& table, int32_t depth)
{
    // Code 0 has no payload. The reader accepts it and sets no member, so a null object comes back
    // as an absent one.
    if (!object)
        return stream->writeInt16(0);
    if (object->isTypeOf("FAttributes"))
        return stream->writeInt16(kCodeAttributes)
               && writeMembers(*static_cast<FAttributes*>(object), table, depth + 1);
    if (auto* list = cmCast<FAttrList>(object)) {
        list->reset();
        int32_t count = list->getCount();
        bool ok = true;
        if (auto* objects = cmCast<FObjectList>(list)) {
            ok = stream->writeInt16(kCodeObjectList) && stream->writeInt32(count);
            for (int32_t i = 0; ok && i < count; ++i) {
                // writeObject enters this same form in the table, so the lookup below has to use
                // it too; searching for the listed object itself could miss an earlier entry.
                CmObject* item = archiveWrittenForm(objects->at(i));
                if (!item)
                    return false;
                // An unresolved reference has no object behind it to define, so only a number is
                // written, which the table chooses from the reference's id.
                auto* unresolved = cmCast<FXmlReference>(item);
                if (unresolved) {
                    ok = stream->writeInt16(kCodeReference)
                         && stream->writeInt64(int64_t(table.numberForUnresolved(unresolved->getId())));
                } else if (uint64_t id = table.find(item)) {
                    // A result of 0 means the object has not been written yet. For a list holding
                    // one object twice, the first item is code 20 with class name, id and members,
                    // and the second is code 21 with just that id.
                    ok = stream->writeInt16(kCodeReference) && stream->writeInt64(int64_t(id));
                } else {
                    ok = stream->writeInt16(kCodeDefinition) && writeObject(item, table, depth + 1);
                }
            }
        } else if (auto* sub = cmCast<FSubList>(list)) {
            ok = stream->writeInt16(kCodeSubList) && stream->writeInt32(count);
            for (int32_t i = 0; ok && i < count; ++i) {
                FAttributes* item = sub->at(i);
                if (!item)
                    return false;
                ok = writeMembers(*item, table, depth + 1);
            }
        } else if (auto* ints = cmCast<FIntList>(list)) {
            ok = stream->writeInt16(kCodeIntList) && stream->writeInt32(count);
            for (int32_t i = 0; ok && i < count; ++i)
                ok = stream->writeInt64(ints->at(i));
        } else if (auto* floats = cmCast<FFloatList>(list)) {
            ok = stream->writeInt16(kCodeFloatList) && stream->writeInt32(count);
            for (int32_t i = 0; ok && i < count; ++i)
                ok = stream->writeDouble(floats->at(i));
        } else if (auto* texts = cmCast<FStringList>(list)) {
            ok = stream->writeInt16(kCodeStringList) && stream->writeInt32(count);
            for (int32_t i = 0; ok && i < count; ++i)
                ok = writeArchiveString(texts->at(i));
        } else {
            // A list of any other kind gets code 0 and no count, as the reader expects nothing
            // after that code.
            ok = stream->writeInt16(0);
        }
        list->reset();
        return ok;
    }
    // The three binary types share one code and the reader builds an FMemoryStream for it, so the
    // bytes survive but not the type that held them.
    if (object->isTypeOf("CmBuffer") || object->isTypeOf("FAttrBuffer") || object->isTypeOf("FMemoryStream")) {
        const void* data = nullptr;
        int64_t size = 0;
        if (auto* b = cmCast<CmBuffer>(object)) {
            data = b->getData();
            size = b->getSize();
        } else if (auto* b = cmCast<FAttrBuffer>(object)) {
            data = b->getData();
            size = b->getSize() > 0 ? b->getSize() : 0;
        } else if (auto* s = cmCast<FMemoryStream>(object)) {
            data = s->getData();
            size = s->getSize();
        }
        // The length field is a signed 32-bit number, so a larger block is refused before its code
        // is written.
        if (size > INT32_MAX)
            return false;
        return stream->writeInt16(kCodeBinary) && stream->writeInt32(int32_t(size))
               && (size == 0 || stream->writeRaw(data, size) == size);
    }
    CmObject* item = archiveWrittenForm(object);
    if (!item)
        return false;
    if (auto* unresolved = cmCast<FXmlReference>(item))
        return stream->writeInt16(kCodeReference)
               && stream->writeInt64(int64_t(table.numberForUnresolved(unresolved->getId())));
    if (uint64_t id = table.find(item))
        return stream->writeInt16(kCodeReference) && stream->writeInt64(int64_t(id));
    return stream->writeInt16(kCodeDefinition) && writeObject(item, table, depth + 1);
}

bool FBinArchive::writeObject(CmObject* object, FObjectIdTable& table, int32_t depth)
{
    if (!stream || depth > kMaxDepth)
        return false;
    // writeItem passes the written form already, but the public overload hands over the caller's
    // object as it is. A reference is refused because it has no state to define.
    object = archiveWrittenForm(object);
    if (!object || cmCast<FXmlReference>(object))
        return false;
    if (auto* instance = cmCast<FXmlInstance>(object)) {
        // An instance that still holds its attributes is written from them.
        uint64_t id = table.enter(instance);
        FAttributes* attributes = instance->getAttributes();
        return writeArchiveString(instance->getObjectClassName()) && stream->writeInt64(int64_t(id))
               && writeMembers(*attributes, table, depth + 1);
    }
    // The object puts its state into a temporary list, which is released on success and failure
    // alike. When storeAttributes fails, the object is not entered in the table, so no id stands
    // for a definition that was not written.
    auto* attributes = new FAttributes;
    bool ok = object->storeAttributes(*attributes);
    if (ok) {
        // Entered before the members, so an object inside its own state becomes a reference.
        uint64_t id = table.enter(object);
        ok = writeArchiveString(archiveClassName(object)) && stream->writeInt64(int64_t(id))
             && writeMembers(*attributes, table, depth + 1);
    }
    attributes->decRef();
    return ok;
}

int64_t FBinArchive::remaining()
{
    // With the end unknown, every non-negative count passes countFits, and only a short read stops
    // one that is too large.
    if (end < 0)
        return INT64_MAX;
    int64_t r = end - stream->tell();
    return r < 0 ? 0 : r;
}

bool FBinArchive::countFits(int32_t count, int64_t minSize)
{
    // The product is formed in 64 bits, so a 32-bit count cannot overflow it with the small item
    // sizes used here. With 100 bytes left and items of at least 8, a count of 12 passes (96) and
    // 13 (104) is refused before any item is read.
    return count >= 0 && int64_t(count) * minSize <= remaining();
}

bool FBinArchive::readBytes(void* buffer, int64_t n)
{
    return n <= remaining() && stream->readRaw(buffer, n) == n;
}

bool FBinArchive::readArchiveString(FString& text, bool& isNull, bool skipLong)
{
    int32_t n = 0;
    isNull = false;
    text.assign(nullptr);
    if (!stream->readInt32(n) || n < 0 || n > remaining())
        return false;
    if (n == 0) {
        isNull = true;
        return true;
    }
    // Seeking past the bytes leaves the stream at the type word that follows the name, so the
    // member's value can still be read; the text stays empty.
    if (skipLong && n > kMaxNameLength)
        return stream->seek(n, kSeekCurrent) >= 0;
    // In pieces, so that a length that the data does not back costs no memory.
    std::vector<char> bytes;
    char piece[4096];
    for (int32_t left = n; left > 0;) {
        int32_t k = left < int32_t(sizeof piece) ? left : int32_t(sizeof piece);
        if (!readBytes(piece, k))
            return false;
        bytes.insert(bytes.end(), piece, piece + k);
        left -= k;
    }
    // The last stored byte is overwritten with 0 whatever it was, so that assign finds an end
    // inside the buffer. A 0 earlier in the data ends the text there.
    bytes.back() = 0;
    text.assign(bytes.data());
    return true;
}

bool FBinArchive::read(FAttributes& list)
{
    FXmlIdMap map;
    // References of a failed read stay unresolved: the definitions they name
    // may lie in the part that was dropped.
    bool ok = readMembers(list, map) && map.resolve();
    // Definitions the list does not reach (an object of an unknown class
    // dropped its members) may name each other; they go with the map, as
    // after an XML read, whether the read failed or not.
    map.dropUnreachable({ &list });
    return ok;
}

bool FBinArchive::readMembers(FAttributes& list, FXmlIdMap& map)
{
    if (!stream)
        return false;
    // The end is found by seeking there and back. If the stream does not return to its old
    // position, reading on would start at the wrong byte, so the call fails. A known end is kept
    // for later calls; an unknown one is looked for again.
    if (end < 0) {
        // A stream that cannot tell its end is read with short reads failing.
        int64_t here = stream->tell();
        int64_t last = here >= 0 ? stream->seek(0, kSeekEnd) : -1;
        if (last >= 0 && stream->seek(here, kSeekSet) != here)
            return false;
        end = last >= here ? last : -1;
    }
    return readMembers(list, map, 0);
}

FXmlInstance* FBinArchive::readObject(FXmlIdMap& map)
{
    return readObject(map, 0);
}

bool FBinArchive::readMembers(FAttributes& list, FXmlIdMap& map, int32_t depth)
{
    if (depth > kMaxDepth)
        return false;
    int32_t count = 0;
    if (!stream->readInt32(count))
        return false;
    // A negative count is taken as an empty list, not as an error.
    if (count <= 0)
        return true;
    // Each member holds at least a name length and a type word.
    if (!countFits(count, 6))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!readMember(list, map, depth))
            return false;
    return true;
}

bool FBinArchive::readMember(FAttributes& list, FXmlIdMap& map, int32_t depth)
{
    FString name;
    bool isNull = false;
    int16_t type = 0;
    if (!readArchiveString(name, isNull, true) || !stream->readInt16(type))
        return false;
    // The type was stored through a signed 16-bit word. The cast restores it: 0x8000 is read as
    // -32768 and becomes 32768 again.
    switch (uint16_t(type)) {
    case FAttributeValue::kInteger: {
        int64_t v = 0;
        return stream->readInt64(v) && list.setIntAttribute(name, v);
    }
    case FAttributeValue::kFloat: {
        double v = 0;
        return stream->readDouble(v) && list.setFloat(name, v);
    }
    case FAttributeValue::kText: {
        int32_t n = 0;
        // One unsigned comparison refuses both a negative length and one above the limit, since -1
        // becomes 4294967295.
        if (!stream->readInt32(n) || uint32_t(n) > uint32_t(kMaxTextLength))
            return false;
        if (n == 0)
            return true;
        std::vector<char> bytes(size_t(n) + 1);
        if (!readBytes(bytes.data(), n))
            return false;
        bytes[size_t(n)] = 0;
        return list.setString(name, bytes.data(), true);
    }
    case FAttributeValue::kObject:
        return readObjectMember(list, name, map, depth);
    default:
        return true;
    }
}

bool FBinArchive::readObjectMember(FAttributes& list, const char* name, FXmlIdMap& map, int32_t depth)
{
    int16_t code = 0;
    int32_t count = 0;
    if (!stream->readInt16(code))
        return false;
    switch (code) {
    case kCodeAttributes: {
        auto* nested = new FAttributes;
        if (!readMembers(*nested, map, depth + 1)) {
            nested->decRef();
            return false;
        }
        return list.setObject(name, nested, FAttributes::kOwned);
    }
    case kCodeSubList: {
        // The second argument is the least one item can take in the stream. Here it is the 4-byte
        // member count that even an empty list has.
        if (!stream->readInt32(count) || !countFits(count, 4))
            return false;
        // Handed to the list before it is filled, so the items read before a failure stay in the
        // tree. A nested attribute list, above, is set only once it is complete and is dropped on
        // failure.
        auto* sub = new FSubList;
        list.setObject(name, sub, FAttributes::kOwned);
        for (int32_t i = 0; i < count; ++i) {
            auto* item = new FAttributes;
            if (!readMembers(*item, map, depth + 1)) {
                item->decRef();
                return false;
            }
            sub->add(item);
        }
        return true;
    }
    case kCodeIntList:
        if (!stream->readInt32(count) || !countFits(count, 8))
            return false;
        // The values go in through appendInt one at a time, so a count of 0 adds no member, while
        // the text, object and attribute list cases set an empty list.
        for (int32_t i = 0; i < count; ++i) {
            int64_t v = 0;
            if (!stream->readInt64(v) || !list.appendInt(name, v))
                return false;
        }
        return true;
    case kCodeFloatList:
        if (!stream->readInt32(count) || !countFits(count, 8))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            double v = 0;
            if (!stream->readDouble(v) || !list.appendFloat(name, v))
                return false;
        }
        return true;
    case kCodeStringList: {
        if (!stream->readInt32(count) || !countFits(count, 4))
            return false;
        auto* texts = new FStringList(true);
        list.setObject(name, texts, FAttributes::kOwned);
        for (int32_t i = 0; i < count; ++i) {
            FString text;
            bool isNull = false;
            if (!readArchiveString(text, isNull, false))
                return false;
            // A null entry is left out, since the list refuses null, and later texts move up: "a",
            // null, "b" is read as two texts.
            if (!isNull)
                texts->add(text.text());
        }
        return true;
    }
    case kCodeBinary: {
        if (!stream->readInt32(count) || !countFits(count, 1))
            return false;
        auto* data = new FMemoryStream;
        char block[4096];
        for (int32_t left = count; left > 0;) {
            int32_t n = left < int32_t(sizeof block) ? left : int32_t(sizeof block);
            if (!readBytes(block, n) || data->writeRaw(block, n) != n) {
                data->decRef();
                return false;
            }
            left -= n;
        }
        // Writing left the position at the end; without this, whoever reads the member next would
        // find no bytes from there on.
        data->rewind();
        return list.setObject(name, data, FAttributes::kOwned);
    }
    case kCodeDefinition: {
        FXmlInstance* instance = readObject(map, depth + 1);
        return instance && list.setObject(name, instance, FAttributes::kOwned);
    }
    case kCodeReference: {
        int64_t id = 0;
        if (!stream->readInt64(id))
            return false;
        // A placeholder, because the definition may come later or may be the very object being
        // read: readObject adds an instance to the map only after its members. The map resolves it
        // once reading is done.
        auto* reference = new FXmlReference(uint64_t(id));
        map.addPending(reference);
        return list.setObject(name, reference, FAttributes::kOwned);
    }
    case kCodeObjectList: {
        if (!stream->readInt32(count) || !countFits(count, 2))
            return false;
        auto* objects = new FObjectList(true);
        list.setObject(name, objects, FAttributes::kOwned);
        for (int32_t i = 0; i < count; ++i) {
            int16_t item = 0;
            if (!stream->readInt16(item))
                return false;
            // An item with another code has no payload here and adds nothing, so the list can end
            // up shorter than its count.
            if (item == kCodeDefinition) {
                FXmlInstance* instance = readObject(map, depth + 1);
                if (!instance)
                    return false;
                objects->add(instance);
            } else if (item == kCodeReference) {
                int64_t id = 0;
                if (!stream->readInt64(id))
                    return false;
                auto* reference = new FXmlReference(uint64_t(id));
                map.addPending(reference);
                objects->add(reference);
            }
        }
        return true;
    }
    case kCodeArchivedList: {
        if (!objectArchive || !stream->readInt32(count) || !countFits(count, 1))
            return false;
        auto* objects = new FObjectList(true);
        list.setObject(name, objects, FAttributes::kOwned);
        for (int32_t i = 0; i < count; ++i) {
            CmObject* o = objectArchive->readObject("CmObject", false);
            if (o) {
                objects->add(o);
                continue;
            }
            // A skipped object leaves an error set in the archive. It is cleared so that the next
            // item starts without it; any other error ends the read.
            int32_t error = objectArchive->getError();
            if (!isSkippedObject(error))
                return false;
            objectArchive->setError(kArchiveNoError);
        }
        return true;
    }
    case kCodeArchivedObject: {
        if (!objectArchive)
            return false;
        CmObject* o = objectArchive->readObject("CmObject", false);
        if (o)
            return list.setObject(name, o, FAttributes::kOwned);
        int32_t error = objectArchive->getError();
        if (isSkippedObject(error))
            objectArchive->setError(kArchiveNoError);
        // Other errors stay with the object archive for its caller to see.
        return true;
    }
    case kCodeClassList:
    case kCodeClassObject: {
        bool many = code == kCodeClassList;
        // An item has at least a class name length and a member count, 4 bytes each.
        if (many && (!stream->readInt32(count) || !countFits(count, 8)))
            return false;
        FObjectList* objects = nullptr;
        if (many) {
            objects = new FObjectList(true);
            list.setObject(name, objects, FAttributes::kOwned);
        } else {
            // A single object has no count in the stream and goes through the loop once.
            count = 1;
        }
        for (int32_t i = 0; i < count; ++i) {
            FString className;
            bool isNull = false;
            if (!readArchiveString(className, isNull, false))
                return false;
            // The members are read before the class is looked up, so the stream is already past
            // the object when it cannot be created or refuses its attributes. Such an object is
            // dropped and the read goes on.
            auto* attributes = new FAttributes;
            if (!readMembers(*attributes, map, depth + 1)) {
                attributes->decRef();
                return false;
            }
            CmObject* o = FClassRegistry::createInstance(className.text());
            if (o && !o->loadAttributes(*attributes)) {
                o->decRef();
                o = nullptr;
            }
            attributes->decRef();
            if (!o)
                continue;
            if (many)
                objects->add(o);
            else
                list.setObject(name, o, FAttributes::kOwned);
        }
        return true;
    }
    // Code 0 ends here. An unlisted code is also taken to have no payload, so a new code that has
    // one needs its own case before anything writes it.
    default:
        return true;
    }
}

FXmlInstance* FBinArchive::readObject(FXmlIdMap& map, int32_t depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    FString className;
    bool isNull = false;
    int64_t id = 0;
    if (!readArchiveString(className, isNull, false) || !stream->readInt64(id))
        return nullptr;
    auto* attributes = new FAttributes;
    if (!readMembers(*attributes, map, depth + 1)) {
        attributes->decRef();
        return nullptr;
    }
    // No object of the named class is created here. The instance keeps the class name and
    // attributes, so a class unknown to the program does not fail the read.
    auto* instance = new FXmlInstance(uint64_t(id), className.text(), attributes);
    map.addInstance(instance);
    return instance;
}

// FAttributes in an object archive.

bool FAttributes::store(FArchive& archive) const
{
    FBinArchive writer(archive.getStream(), true);
    // The cast is needed because write takes a non-const list, and writing does have an effect:
    // writeItem sets the read positions of the lists it holds back to 0.
    return writer.write(const_cast<FAttributes&>(*this));
}

bool FAttributes::load(FArchive& archive)
{
    // The reader works on the archive's own stream, so archived objects read through the archive
    // continue from the position the reader has reached, and the reader goes on after them.
    FBinArchive reader(archive.getStream(), false, &archive);
    return reader.read(*this);
}
