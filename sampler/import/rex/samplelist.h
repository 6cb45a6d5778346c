#pragma once
#include <cstdint>

class VstFileStream;
class VstPath;
class VstSample;
class VstSamplerPatch;
class VstSamplesPool;

// "vst samples" lists: a text of fields each ended by ",", naming the
// program, a samples folder beside the list and one zone per entry (file,
// offsets, root key, key and velocity ranges, gains, voice group, voices).
// Characters a field does not take are skipped, so line ends fall out.

// Reads the list at path into the program (cleared first without append; its
// name taken from the list, "default" meaning the list file's name). With
// perEntryTarget, entry m goes into child m - 1 when there is one. Entries are
// read until one is malformed; the ones before it stay. Answers the entries
// read.
int32_t readSampleList(const VstPath& path, VstSamplerPatch* program, bool append, bool perEntryTarget);

// One entry: a new zone from the pool for the program, or null at the end of
// the list (a zone already made is then given back). number receives the
// entry's number.
VstSample* readSampleListEntry(VstFileStream& stream, const char* folderPath, VstSamplesPool* pool,
                               VstSamplerPatch* program, int32_t& number);

// The field readers. Text: letters, digits, ".", ":", "\" and blanks after the
// first; at most capacity - 1 characters; false when empty or at the end of
// the file. Number: digits; -1 when empty, for "-", at the end of the file or
// at an 11th digit. Fraction: digits and "."; -1 likewise.
bool readListText(VstFileStream& stream, char* text, int32_t capacity);
int64_t readListInt(VstFileStream& stream);
double readListFloat(VstFileStream& stream);
