/*
 * Turns leading bytes into a format code, and a code into an importer through two process-wide
 * tables of maker functions. For a file the caller brings the code; for an image or device the
 * source is opened first and its header picks the maker. Both paths answer null until a maker is
 * registered for the code. The device list, filled by a scan or by addDevice, gives the positions
 * that opening by index relies on.
 */
#include "sampler/import/core/usflib.h"

#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usfimportadv.h"

#include <cstring>
#include <memory>

namespace {

constexpr int32_t kUsfLibMakerSlots = 32;

// Indexed by format code. Slot 0 stays empty because 0 means unknown; the setters drop codes
// outside 1 to 31.
UsfLib::Maker usfLibFileMakers[kUsfLibMakerSlots] = {};
UsfLib::Maker usfLibDiskMakers[kUsfLibMakerSlots] = {};

// Takes no length: the caller must already know that the header reaches past the compared text.
bool usfLibBytesAre(const uint8_t* bytes, int32_t at, const char* text)
{
    return std::memcmp(bytes + at, text, std::strlen(text)) == 0;
}

} // namespace

UsfLib::~UsfLib()
{
    delete devices;
}

void UsfLib::setFileMaker(int32_t type, Maker maker)
{
    if (type > 0 && type < kUsfLibMakerSlots) usfLibFileMakers[type] = maker;
}

void UsfLib::setDiskMaker(int32_t type, Maker maker)
{
    if (type > 0 && type < kUsfLibMakerSlots) usfLibDiskMakers[type] = maker;
}

// The first match wins, and a RIFF file of another form falls through to the later tests. The
// farthest byte touched is h[171], inside the length demanded up front.
int32_t UsfLib::getFileType(const void* header, int32_t length)
{
    if (header == nullptr || length < kFileHeaderLength) return kUsfFileUnknown;
    const auto* h = static_cast<const uint8_t*>(header);
    if (usfLibBytesAre(h, 0, "RIFF")) {
        if (usfLibBytesAre(h, 8, "sfbk")) return kUsfFileSoundFont;
        if (usfLibBytesAre(h, 8, "DLS ")) return kUsfFileGiga;
    }
    if (usfLibBytesAre(h, 0, "PRAM")) return kUsfFileKurzweil;
    if (usfLibBytesAre(h, 16, "TBOS") || usfLibBytesAre(h, 16, "SOBT") || usfLibBytesAre(h, 16, "JBOS")
        || usfLibBytesAre(h, 16, "SOBJ"))
        return kUsfFileExs;
    // A zlib stream at default compression where a Kontakt file's packed data begins.
    if ((h[36] == 0x78 && h[37] == 0x9C) || (h[170] == 0x78 && h[171] == 0x9C)) return kUsfFileKontakt;
    return kUsfFileUnknown;
}

int32_t UsfLib::IsoFormat(const void* header, int32_t length)
{
    // 14 is the reach of the longest test, 12 bytes from offset 2.
    if (header == nullptr || length < 14) return kUsfDiskUnknown;
    const auto* h = static_cast<const uint8_t*>(header);
    static const uint8_t akai[12] = {0x00, 0x00, 0x05, 0x0D, 0x0A, 0x1A, 0x0F, 0x27, 0x14, 0x34, 0x19, 0x41};
    if (std::memcmp(h + 2, akai, sizeof akai) == 0) return kUsfDiskAkai;
    if (usfLibBytesAre(h, 4, "S770")) return kUsfDiskRoland;
    if (usfLibBytesAre(h, 0, "EMU3")) return kUsfDiskEmu;
    if (usfLibBytesAre(h, 3, "KMSI") || usfLibBytesAre(h, 8, "IHC") || usfLibBytesAre(h, 2, "IINSIGNI"))
        return kUsfDiskKurzweil;
    return kUsfDiskUnknown;
}

UsfImport* UsfLib::newFileImport(int32_t type)
{
    Maker maker = type > 0 && type < kUsfLibMakerSlots ? usfLibFileMakers[type] : nullptr;
    if (maker == nullptr) return nullptr;
    auto* source = new UsfDataFile;
    source->markOwned();
    UsfImport* importer = maker(source);
    // A file maker that answers null must leave the source alone, as it is deleted here.
    if (importer == nullptr) {
        delete source;
        return nullptr;
    }
    if (readSampleHeaders != 0) {
        // Importers not built on UsfImportAdv are left as they are.
        if (auto* adv = dynamic_cast<UsfImportAdv*>(importer)) adv->setSampleHeaders();
    }
    return importer;
}

UsfImport* UsfLib::makeDiskImport(UsfData* source)
{
    // Owned from the start, so each early return deletes the source.
    std::unique_ptr<UsfData> owned(source);
    // The default of 16 bytes covers the 14 that IsoFormat needs.
    int32_t length = headerLength < kHeaderCapacity ? headerLength : kHeaderCapacity;
    std::memset(header, 0, sizeof header);
    if (!source->readItemsAt(0, header, 1, length)) return nullptr;
    int32_t code = IsoFormat(header, length);
    Maker maker = code > 0 && code < kUsfLibMakerSlots ? usfLibDiskMakers[code] : nullptr;
    if (maker == nullptr) return nullptr;
    // The importer takes the source even when it then fails to read it.
    return maker(owned.release());
}

UsfImport* UsfLib::newImageImport(const char* path)
{
    auto* source = new UsfDataFile;
    source->markOwned();
    if (path == nullptr || !source->openSource(path)) {
        delete source;
        return nullptr;
    }
    size_t n = std::strlen(path);
    // Case counts, so .NRG does not match; n >= 4 keeps the pointer inside the path. This must
    // precede makeDiskImport, which reads the header.
    if (n >= 4 && std::strcmp(path + n - 4, ".nrg") == 0) source->setImageOffset();
    return makeDiskImport(source);
}

UsfImport* UsfLib::NewDiskImport(const char* deviceName)
{
    print("\r\nUsfLib::NewDiskImport(%s)", deviceName != nullptr ? deviceName : "");
    auto* source = new UsfDataDisk;
    source->markOwned();
    if (deviceName == nullptr || !source->openSource(deviceName)) {
        delete source;
        return nullptr;
    }
    return makeDiskImport(source);
}

UsfImport* UsfLib::NewDiskImport(int32_t index)
{
    print("\r\nUsfLib::NewDiskImport(%d)", index);
    const char* name = getDeviceName(index);
    return name != nullptr ? NewDiskImport(name) : nullptr;
}

int32_t UsfLib::SearchForSamplerDisk(int32_t* indices, int32_t* formats, int32_t max)
{
    print("\r\nUsfLib::SearchForSamplerDisk(%d)", max);
    UsfDataDisk::scanDevices(devices, headerLength);
    int32_t found = 0;
    int32_t position = 0;
    // Position advances for unrecognised devices too, so the indices stay valid for getDevice and
    // NewDiskImport. Devices with codes 0, 1, 3 give indices 1, 2 and formats 1, 3, and the answer
    // is 2. Devices after the max-th hit are not classified.
    for (UsfDisk* d = devices; d != nullptr && found < max; d = d->next, ++position) {
        int32_t code = IsoFormat(d->getHeader(), d->getHeaderLength());
        print("  IsoFormat(%s) = %d", d->name(), code);
        d->format = code;
        if (code != kUsfDiskUnknown) {
            if (indices != nullptr) indices[found] = position;
            if (formats != nullptr) formats[found] = code;
            ++found;
        }
    }
    return found;
}

int32_t UsfLib::getDeviceCount() const
{
    int32_t n = 0;
    for (UsfDisk* d = devices; d != nullptr; d = d->next) ++n;
    return n;
}

UsfDisk* UsfLib::getDevice(int32_t index) const
{
    // Without this test a negative index would skip the loop and answer the first device.
    if (index < 0) return nullptr;
    UsfDisk* d = devices;
    for (; d != nullptr && index > 0; --index) d = d->next;
    return d;
}

const char* UsfLib::getDeviceName(int32_t index) const
{
    UsfDisk* d = getDevice(index);
    return d != nullptr ? d->name() : nullptr;
}

UsfDisk* UsfLib::findDevice(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (UsfDisk* d = devices; d != nullptr; d = d->next) {
        if (d->name() != nullptr && std::strcmp(d->name(), name) == 0) return d;
    }
    return nullptr;
}

void UsfLib::addDevice(UsfDisk* record)
{
    if (record == nullptr) return;
    // Walking the links themselves makes an empty list no special case. The record must not be in
    // the list already: that would close a ring, and the walks would not end.
    UsfDisk** tail = &devices;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = record;
}
