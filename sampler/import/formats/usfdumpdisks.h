#pragma once
#include <cstdint>
#include <string>

// usfdump's reading of Kurzweil FAT and E-mu disk images: every bank or file
// of every folder is opened and its programs (all, or only the one numbered
// only) printed. Answers as usfDumpFile does: 0, 1 when a program failed,
// 2 when the image is neither kind (nothing is written to out then).
int32_t usfDumpKrzEmuImage(const char* path, int32_t only, std::string& out);
