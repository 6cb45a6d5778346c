/*
 * Implements the typed value behind list members and set entries: one eight-byte union plus a
 * flags word that says which union field is live and what has to be given back. Setters take their
 * claim on the new content, let releaseOwned drop the old, then record type and ownership in the
 * flags. Copying, archiving and destruction read those same flags, so union and flags must change
 * together. The two keyed classes put a name or a number in front of the value and supply
 * equality, order and hash from that key alone.
 */
#include "framework/xml/fattributevalue.h"

#include "framework/base/cmstring.h"
#include "framework/base/cmuid.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(FAttributeValue, CmObject)
CM_IMPLEMENT_CLASS(FStringIDAttribute, FAttributeValue)
CM_IMPLEMENT_CLASS(FIntIDAttribute, FAttributeValue)

namespace {

CmString* ownedString(CmObject* o)
{
    return static_cast<CmString*>(o);
}

} // namespace

// Reading stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives 0.
// Numbers beyond 64 bits are clamped to the nearest limit by strtoll.
int64_t FAttributeValue::textToInteger(const char* text)
{
    return text ? strtoll(text, nullptr, 10) : 0;
}

double FAttributeValue::textToFloat(const char* text)
{
    double d = 0;
    // The count from sscanf tells a parsed number from none; trailing characters are ignored, so
    // "1.5x" gives 1.5.
    if (!text || sscanf(text, "%lf", &d) != 1)
        return 0;
    return d;
}

// Only the low two bits of creation count and the type starts as kEmpty.
FAttributeValue::FAttributeValue(int32_t creation)
    : flags(uint16_t((creation & 3) << 6))
{
    value.integer = 0;
}

// The flags are copied with their ownership bits, so the new value must hold a claim of its own
// matching them: a clone for kOwned, one more reference for kShared, a fresh CmString for an owned
// text. Otherwise both destructors would release the same reference. Plain objects and texts by
// reference stay borrowed and must outlive both values.
FAttributeValue::FAttributeValue(const FAttributeValue& other)
    : CmObject(other)
    , flags(other.flags)
{
    value.integer = 0;
    switch (other.getType()) {
    case kObject:
        value.object = other.value.object;
        if (!value.object)
            break;
        if (flags & kOwned) {
            value.object = other.value.object->clone();
        } else if (flags & kShared) {
            value.object->incRef();
        }
        break;
    case kText:
        if (flags & kByReference)
            value.text = other.value.text;
        else if (other.value.object)
            value.object = new CmString(ownedString(other.value.object)->text());
        break;
    case kInterface:
        value.unknown = other.value.unknown;
        if ((flags & kShared) && value.unknown)
            value.unknown->addRef();
        break;
    default:
        value = other.value;
        break;
    }
}

FAttributeValue::~FAttributeValue()
{
    releaseOwned();
}

// Bit 0x10 means a held reference on objects and interfaces but a borrowed pointer on texts, so
// the type has to be looked at first. The flags are left as they were; a caller that stores new
// content must set them afterwards.
void FAttributeValue::releaseOwned()
{
    switch (getType()) {
    case kObject:
        if ((flags & (kOwned | kShared)) && value.object)
            value.object->decRef();
        break;
    case kText:
        if (!(flags & kByReference) && value.object)
            value.object->decRef();
        break;
    case kInterface:
        if ((flags & kShared) && value.unknown)
            value.unknown->release();
        break;
    default:
        break;
    }
    value.integer = 0;
}

void FAttributeValue::clear()
{
    releaseOwned();
}

void FAttributeValue::setInt64(int64_t v)
{
    // The release must come before the write, because the integer shares its storage with the
    // pointer still to be given back.
    releaseOwned();
    value.integer = v;
    setType(kInteger);
}

void FAttributeValue::setFloat(double v)
{
    releaseOwned();
    value.real = v;
    setType(kFloat);
}

void FAttributeValue::setText(const char* text, bool byReference)
{
    if (byReference) {
        releaseOwned();
        value.text = text;
        setType(kText | kByReference);
        return;
    }
    if (getType() == kText && !(flags & kByReference) && value.object) {
        // The text may point into the string itself.
        FTypes::String copy(text);
        ownedString(value.object)->assign(copy);
        return;
    }
    // The new string is built before the old content goes, since the text may belong to an object
    // this value is about to release.
    CmString* s = new CmString(text);
    releaseOwned();
    value.object = s;
    setType(kText);
}

void FAttributeValue::setObject(CmObject* object, uint16_t bits)
{
    if (getType() == kObject && value.object == object)
        return;
    bits &= kShared | kOwned;
    // The reference is taken before the old object is released, because that old object may hold
    // the last one on the new object. With kOwned nothing is added: the caller's reference passes
    // to this value.
    if (bits == kShared && object)
        object->incRef();
    releaseOwned();
    value.object = object;
    setType(kObject | bits);
}

void FAttributeValue::setInterface(FUnknown* unknown, uint16_t bits)
{
    if (getType() == kInterface && value.unknown == unknown)
        return;
    bits &= kShared;
    if (bits == kShared && unknown)
        unknown->addRef();
    releaseOwned();
    value.unknown = unknown;
    flags = uint16_t((flags & kCreationMask) | bits | kInterface | kTransient);
}

void FAttributeValue::setPointer(const void* pointer)
{
    releaseOwned();
    value.pointer = pointer;
    setType(kPointer);
}

int64_t FAttributeValue::getInt64() const
{
    if (getType() == kInteger)
        return value.integer;
    // Reached by the other types too; getText gives null for them, so a float of 2.5 reads as 0,
    // not 2.
    return textToInteger(getText());
}

double FAttributeValue::getFloat() const
{
    if (getType() == kFloat)
        return value.real;
    return textToFloat(getText());
}

const char* FAttributeValue::getText() const
{
    switch (getType()) {
    case kText:
        if (flags & kByReference)
            return value.text;
        return value.object ? ownedString(value.object)->text() : nullptr;
    // Other object classes fail the cast and count as having no text.
    case kObject:
        if (auto* s = cmCast<CmString>(value.object))
            return s->text();
        return nullptr;
    default:
        return nullptr;
    }
}

const void* FAttributeValue::getPointer() const
{
    return getType() == kPointer ? value.pointer : nullptr;
}

// The flags word goes first because load picks the payload reader from it. Empty and pointer
// values have no archive form and give false.
bool FAttributeValue::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt16u(flags))
        return false;
    switch (getType()) {
    case kObject:
        return archive.writeObject(value.object);
    case kText:
        // Borrowed characters are refused; FAttributes::shareObjects replaces them with owned
        // copies beforehand.
        if (flags & kByReference)
            return false;
        return archive.writeObject(value.object);
    case kInteger:
        return stream->writeInt64(value.integer);
    case kFloat:
        return stream->writeDouble(value.real);
    case kInterface: {
        if (!value.unknown)
            return false;
        // An interface travels inside a wrapper object, which takes a reference.
        value.unknown->addRef();
        auto* wrapper = new CmDelegatingUnknown(value.unknown);
        bool ok = archive.writeObject(wrapper);
        wrapper->decRef();
        return ok;
    }
    default:
        return false;
    }
}

bool FAttributeValue::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    uint16_t stored = 0;
    if (!stream || !stream->readInt16u(stored))
        return false;
    // Done only once the new flags word has been read, so a failure up to here leaves the old
    // value intact. The old flags are still needed for this call.
    releaseOwned();
    // A loaded object comes with the reference the archive gave us, so the value
    // owns it whatever ownership the writer had.
    switch (stored & kTypeMask) {
    case kObject: {
        CmObject* o = archive.readObject("CmObject");
        // A shared object stored as 0x12 comes back as 0x22, and a null object as 0x02 with
        // nothing to release.
        flags = uint16_t((stored & ~(kShared | kOwned)) | (o ? kOwned : 0));
        value.object = o;
        return archive.getError() == 0;
    }
    case kText: {
        CmObject* o = archive.readObject("CmString");
        // Clearing the bit marks the CmString as held by this value, so that releaseOwned gives
        // its reference back.
        flags = uint16_t(stored & ~kByReference);
        value.object = o;
        return archive.getError() == 0;
    }
    case kInteger:
        flags = stored;
        return stream->readInt64(value.integer) && archive.getError() == 0;
    case kFloat:
        flags = stored;
        return stream->readDouble(value.real) && archive.getError() == 0;
    case kInterface: {
        CmObject* o = archive.readObject("CmDelegatingUnknown");
        auto* wrapper = cmCast<CmDelegatingUnknown>(o);
        FUnknown* inner = wrapper ? wrapper->getWrapped() : nullptr;
        // The inner interface needs its own reference before the wrapper goes, as the wrapper may
        // hold the only other one.
        if (inner)
            inner->addRef();
        if (o)
            o->decRef();
        // The value holds the reference it just took.
        flags = uint16_t(stored | kShared | kTransient);
        value.unknown = inner;
        return inner && archive.getError() == 0;
    }
    default:
        // An unknown type leaves an empty value: the union was zeroed above and just the creation
        // bits survive.
        flags = uint16_t(stored & kCreationMask);
        return false;
    }
}

FStringIDAttribute::FStringIDAttribute(const char* name, int32_t creation)
    : FAttributeValue(creation)
    , name(name)
{
}

bool FStringIDAttribute::isEqual(const CmObject* other) const
{
    auto* o = cmCast<FStringIDAttribute>(other);
    return o && strcmp(name.text(), o->name.text()) == 0;
}

int32_t FStringIDAttribute::compare(const CmObject* other) const
{
    auto* o = cmCast<FStringIDAttribute>(other);
    if (!o)
        return CmObject::compare(other);
    int c = strcmp(name.text(), o->name.text());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Uses the same bytes as isEqual, so equal names always share a slot. With size 100, "ab" gives
// 97, then (97 * 64 + 98) % 100 = 6. A size of 0 returns early, as the remainder would divide by
// zero.
uint32_t FStringIDAttribute::hash(uint32_t size) const
{
    uint32_t h = 0;
    if (!size)
        return 0;
    for (const char* p = name.text(); *p; ++p)
        h = (h * 64 + uint8_t(*p)) % size;
    return h;
}

bool FStringIDAttribute::store(FArchive& archive) const
{
    name.writeToArchive(archive);
    return FAttributeValue::store(archive);
}

bool FStringIDAttribute::load(FArchive& archive)
{
    // A name that cannot be read is assigned null and the value is still loaded, so the result
    // speaks for the value alone.
    if (!name.readFromArchive(archive))
        name.assign(nullptr);
    return FAttributeValue::load(archive);
}

FIntIDAttribute::FIntIDAttribute(int32_t key, int32_t creation)
    : FAttributeValue(creation)
    , key(key)
{
}

bool FIntIDAttribute::isEqual(const CmObject* other) const
{
    auto* o = cmCast<FIntIDAttribute>(other);
    return o && o->key == key;
}

int32_t FIntIDAttribute::compare(const CmObject* other) const
{
    auto* o = cmCast<FIntIDAttribute>(other);
    if (!o)
        return CmObject::compare(other);
    // As unsigned numbers a key of -1 becomes 4294967295 and sorts after 5.
    uint32_t a = uint32_t(key), b = uint32_t(o->key);
    return a < b ? -1 : a > b ? 1 : 0;
}

uint32_t FIntIDAttribute::hash(uint32_t size) const
{
    // The cast keeps the remainder from going negative: key -1 with size 10 gives slot 5.
    return size ? uint32_t(key) % size : 0;
}

bool FIntIDAttribute::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(key))
        return false;
    return FAttributeValue::store(archive);
}

bool FIntIDAttribute::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    // Without a key the value is not read and keeps its old content.
    if (!stream || !stream->readInt32(key))
        return false;
    return FAttributeValue::load(archive);
}
