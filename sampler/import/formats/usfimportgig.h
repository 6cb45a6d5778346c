#pragma once
#include "sampler/import/core/usfimportadv.h"

#include <cstdint>

class UsfFolder;
class UsfProg;

// Reads GigaStudio and GigaSampler instruments (and plain DLS files, read as
// GigaSampler 1): the named instruments are the programs, each loaded as
// regions over dimension regions whose voices play the wave pool's waves.
// Wave data stays in the file and is read through a UsfStreamGiga, which
// also decodes compressed waves. One thread at a time.
class UsfImportGig : public UsfImportAdv
{
public:
    static constexpr int32_t kMaxNameLength = 199;
    static constexpr int32_t kMaxDimRegions = 256;

    struct t_prog
    {
        int32_t keySwitchLow = 0;
        int32_t keySwitchHigh = 0;
        // The instrument's number among all instruments of the file.
        int32_t instrument = 0;
    };
    struct t_smpl
    {
        int32_t dataPosition = 0;
        uint32_t sampleRate = 0;
        int32_t bitsPerSample = 0;
        int32_t channels = 0;
        int32_t frameCount = 0;
        int32_t rootKey = 0;
        int32_t fineTune = 0;
        int32_t loopStart = 0;
        int32_t loopEnd = 0;
        int32_t blockSize = 0;
    };

    UsfImportGig();
    ~UsfImportGig() override;

    int32_t OpenFile(const char* path) override;
    int32_t GetProgramCount() override { return programs.getCount(); }
    const char* GetProgramName(int32_t index) override { return programs.getName(index); }
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;
    int32_t GetVoiceCount() override { return samples.getCount(); }
    const char* GetVoiceName(int32_t index) override { return samples.getName(index); }
    UsfVoice* NewVoice(int32_t index) override;
    UsfSamp* NewSampleFromPath(const char* path) override;
    UsfStream* OpenStream(UsfSamp* sample) override;
    int32_t FillSample(int32_t index, UsfSamp* sample) override;

    int32_t getVersion() const { return version; }
    const t_smpl* getSampleRecord(int32_t index) const { return samples.getRecord(index); }

private:
    struct Region;

    // The "INAM" text of the current chunk, cut and cleaned; buffer holds
    // kMaxNameLength + 1 bytes.
    void readName(char* buffer);
    // The first sub-chunk of the current list at depth, when it is id.
    bool firstChildIs(int32_t depth, const char* id);
    void readWave();
    void readRegion(UsfProg* program, UsfFolder* folder);
    void readDimRegion(Region& region, int32_t j, UsfProg* regionNode, UsfFolder* folder);
    int32_t countCompressedFrames(const t_smpl& s);

    int32_t version = 1;
    UsfList1<t_prog> programs;
    UsfList1<t_smpl> samples;
};
