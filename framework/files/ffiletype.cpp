/*
 * Identifies kinds of files by independent marks (a four-byte Mac code, an extension, a Unix type
 * and two MIME types) and finds a registered type for an extension or for a stream's first bytes.
 * Start-up code fills two process-wide lists with types and detector functions; both lookups walk
 * their list in registration order and return the first hit, a shared object that the caller does
 * not own. One loose comparison, matches, serves both isEqual and findByExtension. Records,
 * archives and attribute lists each carry only part of the fields.
 */
#include "framework/files/ffiletype.h"

#include "framework/base/cmtarray.h"
#include "framework/base/fstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

#include <cstring>

CM_IMPLEMENT_CLASS(FFileType, CmObject)

namespace {

// Null becomes an empty text, which bothEqual treats as not given.
void setLower(FTypes::String& field, const char* text)
{
    field = text ? text : "";
    field.toLower();
}

// Made on first use and kept to process exit; the items are the registering
// units' static objects and are never owned.
CmTArray<FFileType*>& knownTypes()
{
    // A function-local static is built at the first call, so registrations made by other units'
    // static constructors find the list ready, in whatever order those units start.
    static CmTArray<FFileType*> list(0, 10);
    return list;
}

CmTArray<FFileType::Detector>& detectors()
{
    static CmTArray<FFileType::Detector> list(0, 10);
    return list;
}

// Two empty texts are no agreement; otherwise any two types without, say, a Unix type would match.
bool bothEqual(const FTypes::String& a, const FTypes::String& b)
{
    return !a.isEmpty() && !b.isEmpty() && a.compare(b, 0) == 0;
}

} // namespace

FFileType::FFileType() = default;

FFileType::FFileType(const char* name, const char* macType, const char* dosType, const char* unixType,
                     const char* mimeType, const char* mimeType2)
{
    if (macType) {
        // Packs the first character highest: "TEXT" gives 0x54455854. For "ab" the loop stops at i
        // = 2 with 0x616200, and the shift by 8 * (3 - 2) bits makes it 0x61620000.
        for (int i = 0; i < 4; ++i) {
            // Unsigned, since a negative char would set all the higher bits in the OR.
            uint8_t c = macType[i];
            MacType = MacType << 8 | c;
            if (!c) {
                // A shorter text: the remaining bytes are 0.
                MacType <<= 8 * (3 - i);
                break;
            }
        }
    }
    setLower(DosType, dosType);
    setLower(UnixType, unixType);
    setMimeTypes(mimeType, mimeType2);
    Name = name ? name : "";
}

FFileType::FFileType(uint32_t macType)
    : MacType(macType)
{
}

FFileType::FFileType(const FFileType& other)
    : CmObject(other)
{
    assign(other);
}

void FFileType::setExtension(const char* text)
{
    setLower(DosType, text);
}

void FFileType::setUnixType(const char* text)
{
    setLower(UnixType, text);
}

void FFileType::setMimeTypes(const char* type, const char* type2)
{
    setLower(mimeType, type);
    setLower(mimeType2, type2);
}

void FFileType::clear()
{
    MacType = 0;
    DosType = "";
    UnixType = "";
    mimeType = "";
    mimeType2 = "";
    Name = "";
}

void FFileType::assign(const FFileType& other)
{
    if (&other == this)
        return;
    MacType = other.MacType;
    DosType = other.DosType;
    UnixType = other.UnixType;
    mimeType = other.mimeType;
    mimeType2 = other.mimeType2;
    Name = other.Name;
}

// A name alone identifies no file, so it does not count.
bool FFileType::isValid() const
{
    return !DosType.isEmpty() || !UnixType.isEmpty() || !mimeType.isEmpty() || MacType != 0;
}

// One agreeing mark is enough even when others differ, so the relation is not transitive: A may
// match B by extension and B match C by MIME type while A and C share nothing. MIME types are also
// compared crosswise, because either slot may hold the common one.
bool FFileType::matches(const FFileType& other) const
{
    if (bothEqual(DosType, other.DosType))
        return true;
    if (MacType != 0 && MacType == other.MacType)
        return true;
    return bothEqual(UnixType, other.UnixType) || bothEqual(mimeType, other.mimeType)
        || bothEqual(mimeType2, other.mimeType2) || bothEqual(mimeType, other.mimeType2)
        || bothEqual(mimeType2, other.mimeType);
}

bool FFileType::isEqual(const CmObject* other) const
{
    const FFileType* t = cmCast<FFileType>(other);
    return t && matches(*t);
}

void FFileType::toRecord(FFileTypeRecord& record) const
{
    // The zero fill ends both texts, since strncpy writes no zero when it cuts: an extension of 8
    // characters arrives as its first 7.
    memset(&record, 0, sizeof(record));
    record.macType = MacType;
    strncpy(record.extension, DosType.text(), sizeof(record.extension) - 1);
    strncpy(record.name, Name.text(), sizeof(record.name) - 1);
}

void FFileType::fromRecord(const FFileTypeRecord& record)
{
    MacType = record.macType;
    // The record's texts may lack their zero.
    setLower(DosType, FTypes::String(record.extension, int32_t(strnlen(record.extension, sizeof(record.extension))))
                          .text());
    Name.assign(record.name, int32_t(strnlen(record.name, sizeof(record.name))));
    // The record has no room for these three, so values from before must go.
    UnixType = "";
    mimeType = "";
    mimeType2 = "";
}

void FFileType::registerType(FFileType* type)
{
    if (type)
        knownTypes().add(type);
}

FFileType* FFileType::findByExtension(const char* extension)
{
    if (!extension)
        return nullptr;
    // The probe offers the text as every mark at once, so "html" also finds a type by the Mac code
    // 0x68746D6C. That code keeps the text's own case and pads with zeros: "txt" gives 0x74787400.
    // An empty text makes a probe without marks, which matches nothing.
    FFileType probe;
    size_t n = strlen(extension);
    for (size_t i = 0; i < 4; ++i)
        probe.MacType = probe.MacType << 8 | (i < n ? uint8_t(extension[i]) : 0);
    probe.setExtension(extension);
    probe.setUnixType(extension);
    probe.setMimeTypes(extension, extension);
    CmTArray<FFileType*>& list = knownTypes();
    for (int32_t i = 0; i < list.getCount(); ++i) {
        FFileType* t = list.at(i);
        if (t && t->matches(probe))
            return t;
    }
    return nullptr;
}

void FFileType::registerDetector(Detector detector)
{
    if (detector)
        detectors().add(detector);
}

FFileType* FFileType::detectFromStream(FStream& stream)
{
    uint8_t buffer[1024] = {};
    // A short file gives a smaller count; the bytes behind it are only the zero fill, not content.
    int64_t count = stream.readRaw(buffer, sizeof(buffer));
    if (count <= 0)
        return nullptr;
    CmTArray<Detector>& list = detectors();
    for (int32_t i = 0; i < list.getCount(); ++i) {
        if (FFileType* t = list.at(i)(buffer, int32_t(count)))
            return t;
    }
    return nullptr;
}

bool FFileType::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    // Reads in the order store writes: code, extension, Unix type, name. The MIME types are not
    // archived and keep their present values, as does a text that cannot be read.
    int32_t code = 0;
    stream->readInt32(code);
    MacType = uint32_t(code);
    FString text;
    if (text.readFromArchive(archive))
        DosType = text;
    text = "";
    if (text.readFromArchive(archive))
        UnixType = text;
    text = "";
    if (text.readFromArchive(archive))
        Name = text;
    return true;
}

bool FFileType::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    stream->writeInt32(int32_t(MacType));
    FString(DosType).writeToArchive(archive);
    FString(UnixType).writeToArchive(archive);
    FString(Name).writeToArchive(archive);
    return true;
}

bool FFileType::storeAttributes(FAttributes& list) const
{
    // Unset fields are left out, and loadAttributes leaves a field alone when its attribute is
    // missing. Loading into a used object therefore needs clear first if old values must not
    // survive.
    if (MacType != 0)
        list.setIntAttribute("MacType", int64_t(MacType));
    if (!DosType.isEmpty())
        list.setString("DosType", DosType, true);
    if (!UnixType.isEmpty())
        list.setString("UnixType", UnixType, true);
    if (!Name.isEmpty())
        list.setString("Name", Name, true);
    return true;
}

bool FFileType::loadAttributes(FAttributes& list)
{
    int64_t code = 0;
    if (list.readInt64("MacType", code))
        MacType = uint32_t(code);
    // As stored: a loaded extension keeps its case.
    if (const char* t = list.getString("DosType"))
        DosType = t;
    if (const char* t = list.getString("UnixType"))
        UnixType = t;
    if (const char* t = list.getString("Name"))
        Name = t;
    return true;
}
