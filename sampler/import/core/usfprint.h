#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class UsfBank;
class UsfImport;

// The imported model as text, in the log dump's form with each node's ranges
// and tunes and each sample's values: what usfdump prints and tests compare.
std::string usfFormatBank(UsfBank& bank);

// Makes one format's importer.
using UsfDumpMaker = UsfImport* (*)();

// Prints every program (or only the one numbered only) that an importer with
// an open file loads. Answers 0, or 1 when a program failed to load.
int32_t usfDumpImporter(UsfImport& importer, const char* path, int32_t only, std::string& out);

// usfdump's work: the first importer that opens path loads its programs (all,
// or only the one numbered only when it is 0 or more), each into its own
// bank, and prints them to out. Answers 0; 1 when a program failed to load;
// 2 when no importer opened the file (out then says so).
int32_t usfDumpFile(const UsfDumpMaker* makers, size_t count, const char* path, int32_t only, std::string& out);
