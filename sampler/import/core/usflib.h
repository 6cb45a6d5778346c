#pragma once
#include "sampler/import/core/usflog.h"

#include <cstdint>

class UsfData;
class UsfDisk;
class UsfImport;

// Format codes of files, as getFileType answers them.
enum UsfFileType : int32_t
{
    kUsfFileUnknown = 0,
    kUsfFileKurzweil = 4,
    kUsfFileGiga = 12,
    kUsfFileSoundFont = 13,
    kUsfFileKontakt = 15,
    kUsfFileExs = 17,
};

// Format codes of disks and disk images, as IsoFormat answers them.
enum UsfDiskType : int32_t
{
    kUsfDiskUnknown = 0,
    kUsfDiskAkai = 1,
    kUsfDiskRoland = 2,
    kUsfDiskEmu = 3,
    kUsfDiskKurzweil = 4,
};

// The import library's entry point: tells the kind of a file, disk image or
// raw disk from its first bytes and makes the matching importer over a new
// data source, which the importer owns; the caller owns the importer. Keeps
// the raw devices found on the machine. Short-lived, one thread at a time.
//
// The importers live in a later layer: they register their makers here when
// the program starts (setFileMaker, setDiskMaker).
class UsfLib : public UsfLog
{
public:
    // A new importer for a code over the source, which it takes.
    using Maker = UsfImport* (*)(UsfData* source);

    static constexpr int32_t kHeaderCapacity = 1027;
    // getFileType looks at no byte beyond this one, and needs this many.
    static constexpr int32_t kFileHeaderLength = 200;

    UsfLib() = default;
    ~UsfLib() override;

    static int32_t getFileType(const void* header, int32_t length);
    static int32_t IsoFormat(const void* header, int32_t length);

    UsfImport* newFileImport(int32_t type);
    UsfImport* newImageImport(const char* path);
    UsfImport* NewDiskImport(const char* deviceName);
    UsfImport* NewDiskImport(int32_t index);
    // Scans the raw devices; up to max sampler disks go into indices (their
    // positions in the device list) and formats. Answers how many.
    int32_t SearchForSamplerDisk(int32_t* indices, int32_t* formats, int32_t max);

    int32_t getDeviceCount() const;
    UsfDisk* getDevice(int32_t index) const;
    const char* getDeviceName(int32_t index) const;
    UsfDisk* findDevice(const char* name) const;
    void addDevice(UsfDisk* record);

    void enableSampleHeaders() { readSampleHeaders = 1; }

    // Registration by the importers' layer; a code without a maker makes nothing.
    static void setFileMaker(int32_t type, Maker maker);
    static void setDiskMaker(int32_t type, Maker maker);

private:
    // The disk importer for an opened source, or null (the source is then deleted).
    UsfImport* makeDiskImport(UsfData* source);

    UsfDisk* devices = nullptr;
    uint8_t readSampleHeaders = 0;
    uint8_t header[kHeaderCapacity] = {};
    int32_t headerLength = 16;
};
