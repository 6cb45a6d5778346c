#pragma once
#include "sampler/import/model/usfsamp.h"

#include <cstdint>
#include <cstdio>

// Reads the header of one external sample file (RIFF WAVE, AIFF or an Akai
// S1000 ".s" sample) into its own sample fields; no sample data is read. The
// instrument importers keep one loader and copy what they need after a load.
// The file stays open until the next load or the destructor. Every size and
// position read is checked against its chunk and the file; a short read or a
// chunk running past its parent fails the load. Only regular files are opened.
// One thread at a time.
class UsfSampLoader : public UsfSamp
{
public:
    static constexpr int32_t kMaxLevels = 40;
    static constexpr int32_t kMaxMarkers = 20;
    static constexpr int32_t kAkaiHeaderSize = 150;

    UsfSampLoader() = default;
    ~UsfSampLoader() override;
    UsfSampLoader(const UsfSampLoader&) = delete;
    UsfSampLoader& operator=(const UsfSampLoader&) = delete;

    // True when the file was opened and its header recognised and read; the
    // storage code then tells the kind (Akai file, WAVE or AIFF).
    bool load(const char* path);

    // 80-bit extended (big-endian) to an unsigned integer, clamped.
    static uint32_t extendedToUInt(const uint8_t* bytes);

private:
    // The next chunk at level inside the current one at level - 1; false when
    // there is none (or the walk broke: see `broken`).
    bool nextChunk(int32_t level);
    // Items inside the current chunk (the file for an Akai header); false
    // when fewer are there. Reversed per item when bigEndian.
    bool readFileItems(void* buffer, int32_t itemSize, int32_t count);
    bool skipBytes(int64_t bytes);
    bool chunkIs(const char* id, const char* form) const;
    bool readAkaiHeader();
    bool readWave();
    bool readAiff();
    int64_t readLimit() const;
    void closeFile();

    FILE* file = nullptr;
    int64_t fileSize = 0;
    bool bigEndian = false;
    bool broken = false;
    int32_t level = -1;
    int64_t chunkEnds[kMaxLevels] = {};
    int64_t contentStart = 0;
    char chunkId[5] = {};
    char chunkForm[5] = {};
    // Content size padded to even, and as the head gave it (bounded alike).
    int64_t chunkSize = 0;
    int64_t chunkBytes = 0;
};
