#include "framework/files/farchive.h"

#include "framework/base/cmobject.h"
#include "framework/files/fstream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Positions are stored as 32-bit values and a class reference sets bit 31, so
// an archive stays below 2 GB, where a reference could equal the tags -1 and -2.
constexpr int64_t kMaxPosition = 0x7FFFFFFD;

std::vector<void (*)()>& archiveFunctions()
{
    static std::vector<void (*)()> functions;
    return functions;
}

// The descriptor that says what a record creates: an alias's target.
const FClassRegistry::FClassWrapper* creatingClass(const FClassRegistry::FClassWrapper* c)
{
    return c && c->aliasOf ? c->aliasOf : c;
}

} // namespace

FArchive::FArchive(FStream* stream, bool writing)
    : stream(stream)
    , writing(writing)
{
}

int16_t FArchive::getClassVersion(const char* /*className*/)
{
    return 0;
}

int32_t FArchive::getError()
{
    if (error == 0 && stream && !stream->isValid())
        error = kArchiveInvalidStream;
    return error;
}

bool FArchive::mayCreate(const FClassRegistry::FClassWrapper* c, const char* kindName)
{
    if (kindName && !creatingClass(c)->isKindOf(kindName)) {
        error = kArchiveWrongKind;
        return false;
    }
    if (classFilter && !classFilter(creatingClass(c))) {
        error = kArchiveUnexpected;
        return false;
    }
    return true;
}

void FArchive::addFunction(void (*function)())
{
    if (function)
        archiveFunctions().push_back(function);
}

void FArchive::callFunctions()
{
    for (auto f : archiveFunctions())
        f();
}

FNewArchive::FNewArchive(FStream* stream, bool writing)
    : FArchive(stream, writing)
{
    start = stream ? stream->tell() : 0;
    if (start < 0)
        start = 0;
    if (writing) {
        written.reserve(1000);
    } else {
        objectsRead.reserve(4096);
        classesRead.reserve(100);
        // Sizes read are checked against the end where the stream knows it
        // (a stream that cannot seek from its end answers no further).
        int64_t here = stream ? stream->tell() : -1;
        if (here >= 0) {
            int64_t e = stream->seek(0, kSeekEnd);
            stream->seek(here, kSeekSet);
            if (e > here)
                end = e;
        }
    }
}

FNewArchive::~FNewArchive()
{
    // Each record holds one reference of its own and the ones kept.
    for (auto it = objectsRead.rbegin(); it != objectsRead.rend(); ++it)
        if (it->object)
            for (int32_t i = 0; i <= it->kept; ++i)
                it->object->release();
}

int64_t FNewArchive::relativePosition()
{
    return stream->tell() - start;
}

bool FNewArchive::writeInt32(int32_t value)
{
    if (stream->writeInt32(value))
        return true;
    error = kArchiveUnexpected;
    return false;
}

bool FNewArchive::writeObject(const CmObject* object, bool shared)
{
    if (error != 0 || !stream || !writing)
        return false;
    if (!object)
        return writeInt32(0);
    if (shared) {
        auto found = written.find(object);
        if (found != written.end() && found->second >= 0)
            return writeInt32(found->second);
    }
    // A structure deeper than a reader accepts is not written at all.
    if (nesting >= kMaxNesting) {
        error = kArchiveUnexpected;
        return false;
    }
    if (!writeClassPart(object->getClass()))
        return false;
    int64_t p = stream->tell();
    if (p - start < 0 || p - start > kMaxPosition) {
        error = kArchiveUnexpected;
        return false;
    }
    // A placeholder rather than a gap: an object whose store fails leaves a
    // zero size, not whatever the stream held there.
    if (!writeInt32(0))
        return false;
    if (shared)
        written[object] = int32_t(p - start);
    ++nesting;
    bool stored = object->store(*this);
    --nesting;
    if (!stored) {
        error = kArchiveUnexpected;
        return false;
    }
    if (error != 0)
        return false;
    int64_t e = stream->tell();
    stream->seek(p, kSeekSet);
    bool ok = writeInt32(int32_t(e - p - 4));
    stream->seek(e, kSeekSet);
    return ok;
}

bool FNewArchive::writeClassPart(const FClassRegistry::FClassWrapper* c)
{
    if (!c || !c->getName()) {
        error = kArchiveUnexpected;
        return false;
    }
    auto found = written.find(c);
    if (found != written.end() && found->second >= 0)
        return writeInt32(int32_t(uint32_t(found->second) | kClassReference));

    auto writeRecord = [this](const FClassRegistry::FClassWrapper* d, int32_t tag) {
        int64_t position = relativePosition();
        if (position < 0 || position > kMaxPosition) {
            error = kArchiveUnexpected;
            return false;
        }
        if (!writeInt32(tag) || !stream->writeString(d->getName()) || !stream->writeInt16(int16_t(d->getVersion()))) {
            error = kArchiveUnexpected;
            return false;
        }
        written[d] = int32_t(position);
        return true;
    };
    for (const FClassRegistry::FClassWrapper* b = c->getParent(); b; b = b->getParent()) {
        auto w = written.find(b);
        if (w != written.end() && w->second >= 0)
            break;
        if (!b->getName())
            break;
        if (!writeRecord(b, kTagBaseClass))
            return false;
    }
    return writeRecord(c, kTagClass);
}

bool FNewArchive::writeClass(const FClassRegistry::FClassWrapper* c)
{
    if (error != 0 || !stream || !writing)
        return false;
    return writeClassPart(c) && writeInt32(0);
}

const FNewArchive::FLoadedFClass* FNewArchive::findClassRecord(int32_t position) const
{
    auto it = std::lower_bound(classesRead.begin(), classesRead.end(), position,
                               [](const FLoadedFClass& r, int32_t p) { return r.position < p; });
    return it != classesRead.end() && it->position == position ? &*it : nullptr;
}

FNewArchive::FLoadedCmObject* FNewArchive::findObjectRecord(int32_t position)
{
    auto it = std::lower_bound(objectsRead.begin(), objectsRead.end(), position,
                               [](const FLoadedCmObject& r, int32_t p) { return r.position < p; });
    return it != objectsRead.end() && it->position == position ? &*it : nullptr;
}

bool FNewArchive::readObjectSize(int32_t& objectSize)
{
    if (!stream->readInt32(objectSize) || objectSize < 0 || (end >= 0 && stream->tell() + objectSize > end)) {
        error = kArchiveUnexpected;
        return false;
    }
    return true;
}

bool FNewArchive::skip(int32_t objectSize)
{
    if (objectSize < 0)
        return false;
    return stream->seek(objectSize, kSeekCurrent) >= 0;
}

const FClassRegistry::FClassWrapper* FNewArchive::readNameAndVersion(int32_t position, int32_t& storedVersion,
                                                                    bool& nameRead)
{
    char* name = stream->readString();
    nameRead = name != nullptr;
    if (!name)
        return nullptr;
    int16_t v = 0;
    bool versionRead = stream->readInt16(v);
    const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(name);
    delete[] name;
    if (!versionRead) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    FLoadedFClass record;
    record.position = position;
    record.c = c;
    record.version = c ? v : int16_t(-1);
    record.order = recordsRead++;
    auto it = std::upper_bound(classesRead.begin(), classesRead.end(), position,
                               [](int32_t p, const FLoadedFClass& r) { return p < r.position; });
    classesRead.insert(it, record);
    storedVersion = record.version;
    return c;
}

const FClassRegistry::FClassWrapper* FNewArchive::readRecordAt(int32_t recordPosition, int32_t beforePosition,
                                                              int32_t& storedVersion)
{
    // Only a record in a stretch already passed can be read out of turn; one
    // ahead of the reader, or the reference itself, is not a record to follow.
    if (recordPosition < 0 || recordPosition >= beforePosition) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    int64_t back = stream->tell();
    const FClassRegistry::FClassWrapper* c = nullptr;
    int32_t tag = 0;
    if (stream->seek(start + recordPosition, kSeekSet) == start + recordPosition && stream->readInt32(tag)
        && (tag == kTagClass || tag == kTagBaseClass)) {
        bool nameRead = false;
        c = readNameAndVersion(recordPosition, storedVersion, nameRead);
        if (!nameRead)
            error = kArchiveUnexpected;
    } else {
        error = kArchiveUnexpected;
    }
    stream->seek(back, kSeekSet);
    return c;
}

const FClassRegistry::FClassWrapper* FNewArchive::readClassPart(int32_t& tag, int32_t& storedVersion,
                                                               int32_t& objectSize)
{
    int64_t pos = relativePosition();
    if (!stream->readInt32(tag)) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    while (tag == kTagBaseClass) {
        if (pos < 0 || pos > kMaxPosition) {
            error = kArchiveUnexpected;
            return nullptr;
        }
        int32_t baseVersion = 0;
        bool nameRead = false;
        readNameAndVersion(int32_t(pos), baseVersion, nameRead);
        if (!nameRead)
            error = kArchiveWrongKind;
        if (error != 0)
            return nullptr;
        pos = relativePosition();
        if (!stream->readInt32(tag)) {
            error = kArchiveUnexpected;
            return nullptr;
        }
    }
    if (tag == 0 || tag > 0)
        return nullptr;
    if (pos < 0 || pos > kMaxPosition) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    if (tag == kTagClass) {
        bool nameRead = false;
        const FClassRegistry::FClassWrapper* c = readNameAndVersion(int32_t(pos), storedVersion, nameRead);
        if (!nameRead || error != 0)
            return nullptr; // the tag stays -1
        if (!readObjectSize(objectSize))
            return nullptr;
        if (c)
            return c;
        if (!skip(objectSize)) {
            error = kArchiveUnexpected;
            return nullptr;
        }
        tag = 0;
        return nullptr;
    }
    // A reference to a class record.
    if (!readObjectSize(objectSize))
        return nullptr;
    int32_t recordPosition = int32_t(uint32_t(tag) & 0x7FFFFFFFu);
    const FClassRegistry::FClassWrapper* c = nullptr;
    if (const FLoadedFClass* record = findClassRecord(recordPosition)) {
        storedVersion = record->version;
        c = record->c;
    } else {
        c = readRecordAt(recordPosition, int32_t(pos), storedVersion);
        if (error != 0)
            return nullptr;
    }
    if (c)
        return c;
    if (!skip(objectSize)) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    tag = 0;
    return nullptr;
}

const FClassRegistry::FClassWrapper* FNewArchive::readClass()
{
    if (writing || !stream || error != 0)
        return nullptr;
    int32_t tag = 0, storedVersion = 0, objectSize = 0;
    const FClassRegistry::FClassWrapper* c = readClassPart(tag, storedVersion, objectSize);
    if (c)
        version = storedVersion;
    return c;
}

CmObject* FNewArchive::readObject(const char* kindName, bool shared)
{
    if (writing || !stream || error != 0)
        return nullptr;
    int32_t tag = 0, storedVersion = 0, objectSize = 0;
    const FClassRegistry::FClassWrapper* c = readClassPart(tag, storedVersion, objectSize);
    if (c) {
        // Nothing is created unless the class is of the kind asked for.
        if (!mayCreate(c, kindName)) {
            skip(objectSize);
            return nullptr;
        }
        if (nesting >= kMaxNesting) {
            error = kArchiveUnexpected;
            return nullptr;
        }
        CmObject* object = c->createInstance();
        if (!object) {
            error = kArchiveUnexpected;
            return nullptr;
        }
        if (kindName && !object->isKindOf(kindName)) {
            object->release();
            skip(objectSize);
            error = kArchiveWrongKind;
            return nullptr;
        }
        int64_t b = stream->tell();
        if (shared) {
            // The record holds its own reference: the object's readers may
            // drop theirs (a container refusing it, a failed load around it)
            // while a later back-reference still names it.
            object->addRef();
            FLoadedCmObject record;
            record.position = int32_t(b - start - 4);
            record.object = object;
            record.loading = true;
            auto it = std::upper_bound(objectsRead.begin(), objectsRead.end(), record.position,
                                       [](int32_t p, const FLoadedCmObject& r) { return p < r.position; });
            objectsRead.insert(it, record);
        }
        int32_t savedVersion = version;
        version = storedVersion;
        ++nesting;
        bool loaded = object->load(*this);
        --nesting;
        version = savedVersion;
        if (shared)
            if (FLoadedCmObject* record = findObjectRecord(int32_t(b - start - 4)))
                if (record->object == object)
                    record->loading = false;
        if (!loaded) {
            if (shared)
                if (FLoadedCmObject* record = findObjectRecord(int32_t(b - start - 4)))
                    if (record->object == object) {
                        for (int32_t i = 0; i < record->kept; ++i)
                            object->release();
                        record->kept = 0;
                        record->object = nullptr;
                        object->release();
                    }
            object->release();
            error = kArchiveLoadFailed;
            stream->seek(b + objectSize, kSeekSet);
            return nullptr;
        }
        // A load that read less than its store wrote, or more, is corrected.
        if (stream->tell() != b + objectSize)
            stream->seek(b + objectSize, kSeekSet);
        return object;
    }
    if (error != 0 || tag == 0)
        return nullptr;
    if (tag < 0) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    FLoadedCmObject* record = findObjectRecord(tag);
    // An object still loading would come to hold itself through what it
    // reads: a ring of references that nothing lets go.
    if (!record || !record->object || record->loading) {
        error = kArchiveUnexpected;
        return nullptr;
    }
    CmObject* object = record->object;
    object->addRef();
    if (kindName && !object->isKindOf(kindName)) {
        object->release();
        error = kArchiveWrongKind;
        return nullptr;
    }
    return object;
}

int16_t FNewArchive::getClassVersion(const char* className)
{
    if (writing || !className)
        return 0;
    const FLoadedFClass* first = nullptr;
    for (const FLoadedFClass& r : classesRead)
        if (r.c && r.c->getName() && strcmp(r.c->getName(), className) == 0 && (!first || r.order < first->order))
            first = &r;
    return first ? first->version : 0;
}

bool FNewArchive::keepObject(CmObject* object)
{
    if (writing || !object)
        return false;
    for (auto it = objectsRead.rbegin(); it != objectsRead.rend(); ++it)
        if (it->object == object) {
            if (it->kept == INT16_MAX)
                return false;
            ++it->kept;
            return true;
        }
    return false;
}
