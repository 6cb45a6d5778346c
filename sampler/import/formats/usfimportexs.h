#pragma once
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/formats/usfimportroot.h"
#include "sampler/import/formats/usfsamploader.h"

#include <cstdint>

class UsfProg;

// Reads EXS24 instruments: one program per file, its samples in external
// audio files named by folder and file name. Files of either byte order
// (the first byte tells) are read. One thread at a time.
class UsfImportExs : public UsfImportAdv
{
public:
    static constexpr int32_t kMaxParams = 300;
    static constexpr int32_t kHeadSize = 84;

    UsfImportExs();
    ~UsfImportExs() override;

    int32_t OpenFile(const char* path) override;
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;
    int32_t GetProgramCount() override { return programCount; }
    const char* GetProgramName(int32_t index) override
    {
        return index >= 0 && index < programCount ? programName : nullptr;
    }
    int32_t ReadSampleData(UsfSamp* /*sample*/, int16_t* /*buffer*/, int32_t /*startFrame*/, int32_t /*frames*/) override
    {
        return 0;
    }

    // The LFO rate of an EXS rate value: a note length in beats for 0..33
    // (synced), 0 for 34, a free rate in Hz for 35..127. Values outside
    // 0..127 have no rate (-1).
    static float lfoRateFromValue(int32_t value);

    static bool isMagic(uint32_t value) { return value == 0x534F424A || value == 0x534F4254; }

    // The parameter chunk read last, to the program's settings, envelopes,
    // LFOs and modulations.
    void applyParameters(UsfProg* program);
    void setParameters(const uint8_t* ids, const int16_t* values, int32_t count);

    // Where the sample folders the file names may lie; found again at each load.
    UsfImportRoot& getImportRoot() { return importRoot; }

private:
    struct GroupOffsets
    {
        int32_t attack = 0;
        int32_t decay = 0;
        int32_t sustain = 0;
        int32_t release = 0;
    };
    bool findParam(int32_t id, int32_t& value) const;

    int32_t programCount = 0;
    char programName[64] = {};
    bool missingSamples = false;
    UsfSampLoader sampleLoader;
    uint8_t paramIds[kMaxParams] = {};
    int16_t paramValues[kMaxParams] = {};
    int32_t paramCount = 0;
    UsfImportRoot importRoot;
};
