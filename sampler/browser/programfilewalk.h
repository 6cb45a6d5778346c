#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lists what the sampler's program and bank files hold (zone names, programs
// and their chunk positions) without loading anything. The bytes come from
// outside: every length is checked against what remains, and a chunk that
// does not fit whole is not listed.
namespace ProgramFileWalk {

// Files larger than this are not read for a listing.
constexpr int64_t kMaxFileBytes = 256 * 1024 * 1024;
// Nested programs deeper than this are not listed.
constexpr int32_t kMaxNesting = 64;

struct Item
{
    bool isZone = false;
    std::string name;
    int32_t zoneIndex = 0;    // zones: the index in the loaded program
    int64_t chunkOffset = 0;  // programs: where their chunk starts
};

using IdTest = bool (*)(int32_t id);

// Where the program chunk of a program file ("CcnK", "FPCh") starts; -1 when
// the head does not match or the plug-in id is refused.
int64_t programChunkOffset(const uint8_t* data, size_t size, IdTest acceptPluginId);
// The same for a bank file ("FBCh", a program count of 0 or more).
int64_t bankChunkOffset(const uint8_t* data, size_t size, IdTest acceptPluginId);

// The zones (in chunk order, which is their order in the loaded program) and child programs of
// the program chunk at offset. End: where the chunk ends (-1 when it does not
// fit whole). Versions before the oldest readers accept list nothing.
std::vector<Item> listProgram(const uint8_t* data, size_t size, int64_t offset, int64_t* end = nullptr);
// The programs of the bank chunk at offset; the bank's reference path is
// read from its globals when they are long enough to hold it.
std::vector<Item> listBank(const uint8_t* data, size_t size, int64_t offset, IdTest acceptChunkId,
    std::string* referencePath = nullptr);
// The relative-path trailer ("Brrp") at offset; empty when none.
std::string readReferenceTrailer(const uint8_t* data, size_t size, int64_t offset);
// The name stored in the program chunk at offset ("Default" when empty).
std::string programName(const uint8_t* data, size_t size, int64_t offset);

// The whole file, or nothing when it cannot be read or is too large.
bool readFile(const std::string& path, std::vector<uint8_t>& out);

} // namespace ProgramFileWalk
