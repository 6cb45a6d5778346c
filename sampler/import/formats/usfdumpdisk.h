#pragma once
#include <cstdint>
#include <string>

// usfdump's work for disk images: the factory tells the disk's kind from its
// first bytes (a Kurzweil FAT image without a mark is tried last); every
// folder is walked from the importer's root, every file opened and its
// programs (all, or only the one numbered only) loaded and printed. Answers
// -1 when the image is of no known kind (out unchanged), else 0, or 1 when a
// file or program failed.
int32_t usfDumpDiskImage(const char* path, int32_t only, std::string& out);

// usfdump's work for files: the factory tells the file's kind from its first
// 200 bytes and its importer opens it. Answers as usfDumpFile: 0, 1 when a
// program failed, 2 when the file is of no known kind (out then says so).
int32_t usfDumpSniffedFile(const char* path, int32_t only, std::string& out);
