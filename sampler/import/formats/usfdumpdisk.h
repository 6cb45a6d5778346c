#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class UsfData;
class UsfImport;

// One sampler disk format usfdump knows: whether a disk's first bytes are its
// own, and its importer over an opened source (which the importer takes).
struct UsfDiskDumpFormat
{
    bool (*matches)(const uint8_t* header, size_t length);
    UsfImport* (*make)(UsfData* source);
};

// usfdump's work for disk images: the first format whose mark the image
// bears is read; every folder is walked from the importer's root, every file
// opened and its programs (all, or only the one numbered only) loaded and
// printed. Answers -1 when no format matches (out unchanged), else as
// usfDumpFile: 0, or 1 when a file or program failed.
int32_t usfDumpDiskImage(const UsfDiskDumpFormat* formats, size_t count, const char* path, int32_t only,
                         std::string& out);

// The disk formats read here.
bool usfDumpIsAkaiDisk(const uint8_t* header, size_t length);
bool usfDumpIsRolandDisk(const uint8_t* header, size_t length);
UsfImport* usfDumpMakeAkai(UsfData* source);
UsfImport* usfDumpMakeRoland(UsfData* source);
