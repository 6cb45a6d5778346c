/*
 * Keeps named typed values in one array sorted by name, and copies, writes and reads them back.
 * Setters reach their attribute through make, which answers a present one or inserts a new one;
 * getters use find, and both rest on the bisection in indexOf. The array is created on first need
 * and takes over its attributes, so the pointer may be null and the methods allow for that. store
 * and load are mirror images that share one text field format for the names.
 */
#include "framework/core/fattributeset.h"

#include "framework/base/cmorderedarray.h"
#include "framework/base/fstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributevalue.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kGrowStep = 10;

// Creation bits of a new attribute, from the setters' flags.
int32_t creationOf(int32_t setFlags)
{
    return setFlags & (FAttributeSet::kTransient | FAttributeSet::kNotCopied);
}

// store asks this twice for each attribute, to count and then to write, so the answer must not
// change in between. A pointer value is left out even without the transient flag: an address means
// nothing once read back.
bool isStored(const FStringIDAttribute* a)
{
    return !(a->getFlags() & FAttributeValue::kTransient) && a->getType() != FAttributeValue::kPointer;
}

} // namespace

FAttributeSet::FAttributeSet(const FAttributeSet& other)
{
    copy(&other);
}

FAttributeSet& FAttributeSet::operator=(const FAttributeSet& other)
{
    copy(&other);
    return *this;
}

FAttributeSet::~FAttributeSet()
{
    if (attributes)
        attributes->release();
}

int32_t FAttributeSet::indexOf(const char* name) const
{
    if (!attributes || !name)
        return -1;
    // A bisection on the name itself, the array's order: a key attribute
    // would copy the name to the heap at every look, and settings and
    // messages look a lot.
    const auto nameAt = [this](int32_t i) {
        return static_cast<FStringIDAttribute*>(attributes->at(i))->getName().text();
    };
    // By hand: clang 14 takes no iota view into the ranges algorithms.
    const int32_t count = attributes->getCount();
    int32_t first = 0;
    // Narrows to the first name not below the sought one. In a, c, e the search for d tries c
    // (first becomes 2), then e (last becomes 2) and stops at e, which is no match, so the answer
    // is -1.
    for (int32_t last = count; first < last;) {
        const int32_t middle = first + (last - first) / 2;
        if (std::strcmp(nameAt(middle), name) < 0)
            first = middle + 1;
        else
            last = middle;
    }
    return first < count && std::strcmp(nameAt(first), name) == 0 ? first : -1;
}

FStringIDAttribute* FAttributeSet::find(const char* name) const
{
    int32_t i = indexOf(name);
    return i >= 0 ? static_cast<FStringIDAttribute*>(attributes->at(i)) : nullptr;
}

int32_t FAttributeSet::getCount() const
{
    return attributes ? attributes->getCount() : 0;
}

FStringIDAttribute* FAttributeSet::at(int32_t position) const
{
    return attributes ? static_cast<FStringIDAttribute*>(attributes->at(position)) : nullptr;
}

// Setting a present name again keeps its old flags: after setInt with kTransient, a second setInt
// with 0 still leaves the attribute out of store.
FStringIDAttribute* FAttributeSet::make(const char* name, int32_t setFlags)
{
    if (FStringIDAttribute* a = find(name))
        return a;
    if (!attributes) {
        attributes = new CmOrderedArray(0, kGrowStep);
        attributes->ownership = CmContainer::kTakesOver;
    }
    auto* a = new FStringIDAttribute(name, creationOf(setFlags));
    // A refused attribute is still owned here and must be released. The setters then drop the
    // value and still answer true.
    if (!attributes->add(a)) {
        a->release();
        return nullptr;
    }
    return a;
}

bool FAttributeSet::setInt(const char* name, int64_t value, int32_t setFlags)
{
    if (FStringIDAttribute* a = make(name, setFlags))
        a->setInt64(value);
    return true;
}

bool FAttributeSet::setFloat(const char* name, double value, int32_t setFlags)
{
    if (FStringIDAttribute* a = make(name, setFlags))
        a->setFloat(value);
    return true;
}

bool FAttributeSet::setString(const char* name, const char* text, int32_t refer, int32_t setFlags)
{
    if (FStringIDAttribute* a = make(name, setFlags))
        a->setText(text, refer == 1);
    return true;
}

bool FAttributeSet::setStringRef(const char* name, FString* string, int32_t setFlags)
{
    // The added flag reaches only a new attribute. For one that exists already, isStored keeps the
    // value out by its pointer type.
    if (FStringIDAttribute* a = make(name, setFlags | kTransient))
        a->setPointer(string);
    return true;
}

bool FAttributeSet::setObject(const char* name, CmObject* object, int32_t mode, int32_t setFlags)
{
    if (!object) {
        remove(name);
        return true;
    }
    FStringIDAttribute* a = make(name, setFlags);
    if (!a) {
        // No attribute took the object, so the reference the caller gave away is dropped here;
        // otherwise it would leak.
        if (mode == 1)
            object->release();
        return true;
    }
    const uint16_t bits = mode == 1 ? FAttributeValue::kOwned : mode == 2 ? FAttributeValue::kShared : 0;
    if (a->getObject() == object && mode == 1) {
        // Already held: the value keeps its hold, the caller's reference goes.
        a->setObject(object, bits);
        object->release();
        return true;
    }
    a->setObject(object, bits);
    return true;
}

bool FAttributeSet::setUnknown(const char* name, FUnknown* unknown, int32_t mode, int32_t setFlags)
{
    if (!unknown) {
        remove(name);
        return true;
    }
    FStringIDAttribute* a = make(name, setFlags | kTransient);
    if (!a) {
        if (mode == 1)
            unknown->release();
        return true;
    }
    // The value takes its own reference before the caller's is released: a count of 1 goes to 2
    // and back to 1, never to 0 in between.
    if (mode == 1 || mode == 2) {
        a->setInterface(unknown, FAttributeValue::kShared);
        // Taken over: the value's own reference replaces the caller's.
        if (mode == 1)
            unknown->release();
    } else {
        a->setInterface(unknown, 0);
    }
    return true;
}

int64_t FAttributeSet::getInt(const char* name) const
{
    FStringIDAttribute* a = find(name);
    return a ? a->getInt64() : 0;
}

double FAttributeSet::getFloat(const char* name) const
{
    FStringIDAttribute* a = find(name);
    return a ? a->getFloat() : 0;
}

const char* FAttributeSet::getString(const char* name) const
{
    FStringIDAttribute* a = find(name);
    return a ? a->getText() : nullptr;
}

FString* FAttributeSet::getStringRef(const char* name) const
{
    FStringIDAttribute* a = find(name);
    // Guards the cast below: a value of another type holds no FString pointer.
    if (!a || a->getType() != FAttributeValue::kPointer)
        return nullptr;
    return static_cast<FString*>(const_cast<void*>(a->getPointer()));
}

CmObject* FAttributeSet::getObject(const char* name, const char* className) const
{
    FStringIDAttribute* a = find(name);
    if (!a)
        return nullptr;
    CmObject* o = a->getObject();
    if (!o)
        o = cmCast<CmObject>(a->getInterface());
    if (o && className && !o->isKindOf(className))
        return nullptr;
    return o;
}

bool FAttributeSet::remove(const char* name)
{
    int32_t i = indexOf(name);
    return i >= 0 && attributes->removeAt(i);
}

void FAttributeSet::removeAll()
{
    if (attributes)
        attributes->removeAll();
}

void FAttributeSet::copy(const FAttributeSet* source)
{
    // Without this test a set copied onto itself would be emptied by removeAll before its
    // attributes are read.
    if (source == this)
        return;
    removeAll();
    // A source without an array makes this set give up its array as well, back to the null state
    // of a new set.
    if (!source || !source->attributes) {
        if (attributes)
            attributes->release();
        attributes = nullptr;
        return;
    }
    if (!attributes && !source->attributes->isEmpty()) {
        attributes = new CmOrderedArray(0, kGrowStep);
        attributes->ownership = CmContainer::kTakesOver;
    }
    for (int32_t i = 0; i < source->getCount(); ++i) {
        FStringIDAttribute* a = source->at(i);
        if (a->isNotCopied())
            continue;
        // Each set owns its attributes, so the copy needs a clone; a shared one would be released
        // by both arrays on a single reference.
        FStringIDAttribute* c = a->clone();
        if (!attributes->add(c))
            c->release();
    }
}

bool FAttributeSet::writeText(FArchive& archive, const char* text)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The length counts the zero: "abc" is written as 4 and four bytes, while a null or empty text
    // is just the length 0.
    int32_t n = text && text[0] ? int32_t(strlen(text)) + 1 : 0;
    if (!stream->writeInt32(n))
        return false;
    return n == 0 || stream->writeRaw(text, n) == n;
}

FAttributeSet::TextRead FAttributeSet::readTextField(FArchive& archive, FString& text)
{
    text.assign(nullptr);
    FStream* stream = archive.getStream();
    int32_t n = 0;
    if (!stream || !stream->readInt32(n) || n < 0)
        return kTextFailed;
    // A length of 50001 is stepped over, which leaves the stream at the next field, so load can go
    // on with an empty name. The test also bounds the allocation below to 50000 bytes.
    if (n > kMaxTextLength) {
        stream->seek(n, kSeekCurrent);
        return kTextTooLong;
    }
    if (n == 0)
        return kTextRead;
    std::unique_ptr<char[]> bytes(new char[size_t(n)]);
    if (stream->readRaw(bytes.get(), n) != n)
        return kTextFailed;
    // Forces the end of the text, so data without its zero cannot make assign read past the
    // buffer.
    bytes[size_t(n) - 1] = 0;
    text.assign(bytes.get());
    return kTextRead;
}

bool FAttributeSet::readText(FArchive& archive, FString& text)
{
    return readTextField(archive, text) == kTextRead;
}

bool FAttributeSet::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32_t n = 0;
    for (int32_t i = 0; i < getCount(); ++i)
        if (isStored(at(i)))
            ++n;
    if (!stream->writeInt32(n))
        return false;
    for (int32_t i = 0; i < getCount(); ++i) {
        FStringIDAttribute* a = at(i);
        if (!isStored(a))
            continue;
        writeText(archive, a->getName().text());
        // The qualified call takes the base version whatever the attribute's class overrides,
        // because the name is already written above.
        if (!a->FAttributeValue::store(archive))
            return false;
    }
    return true;
}

bool FAttributeSet::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32_t n = 0;
    if (!stream || !stream->readInt32(n))
        return false;
    if (n <= 0)
        return true;
    if (!attributes) {
        attributes = new CmOrderedArray(0, kGrowStep);
        attributes->ownership = CmContainer::kTakesOver;
    }
    // From here the old content is gone: a failure further down leaves the attributes read so far,
    // not the former ones.
    attributes->removeAll();
    // Only an archive that knows each object's size can step over one that
    // failed; elsewhere the next attribute would be read from the middle of it.
    const bool canSkipObjects = dynamic_cast<FNewArchive*>(&archive) != nullptr;
    for (int32_t i = 0; i < n; ++i) {
        auto* a = new FStringIDAttribute();
        FString name;
        // An over-long name is skipped and left empty; any other failure (a
        // short read, a negative length) means the data ran out.
        if (readTextField(archive, name) == kTextFailed) {
            a->release();
            return false;
        }
        a->setName(name.text());
        bool ok = a->FAttributeValue::load(archive) && archive.getError() == 0;
        // An archive that skipped an object of an unknown class answers none
        // without an error: that attribute is lost, the others stay.
        const uint16_t type = a->getType();
        if (ok && (type == FAttributeValue::kObject || type == FAttributeValue::kText) && !a->getObject()
            && !a->getText()) {
            a->release();
            continue;
        }
        if (!ok) {
            a->release();
            int32_t e = archive.getError();
            if (canSkipObjects && (e == kArchiveLoadFailed || e == kArchiveUnexpected)) {
                // The error must be cleared before going on, since the test of the next attribute
                // demands that it is 0.
                archive.setError(0);
                continue;
            }
            return false;
        }
        if (!attributes->add(a))
            a->release();
    }
    return true;
}
