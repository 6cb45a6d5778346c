#pragma once
#include "sampler/import/core/usfimportadv.h"

#include <cstdint>
#include <utility>
#include <vector>

class UsfFolder;
class UsfGroup;
class UsfProg;

// Reads SoundFont 2 banks: the presets are the programs, each loaded as a tree
// of preset zones over instrument zones whose leaves hold voices over the
// file's samples. Sample data stays in the file. Every table index read from
// the file is checked against its table; an index out of range reads as an
// empty table or no sample; a sample header's points are held to the sample
// chunk, and one that starts past it describes no sample. SoundFont 3 files
// (compressed samples) are refused (kUsfUnsupported); a file shorter than its
// RIFF header announces answers kUsfReadError. One thread at a time.
class UsfImportSf2 : public UsfImportAdv
{
public:
    struct t_samp
    {
        int32_t index = 0;
        uint8_t kind = 0;
        int32_t link = 65535;
        uint32_t sampleRate = 0;
        uint8_t unityKey = 0;
        int8_t correction = 0;
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t loopStart = 0;
        // The last frame of the loop.
        uint32_t loopEnd = 0;
        uint8_t spare = 0;
    };
    struct t_voice
    {
        int32_t first = 0;
        int32_t second = -1;
    };

    UsfImportSf2();
    ~UsfImportSf2() override;

    int32_t OpenFile(const char* path) override;
    int32_t GetProgramCount() override { return programs.getCount(); }
    const char* GetProgramName(int32_t index) override { return programs.getName(index); }
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;
    int32_t GetVoiceCount() override { return voices.getCount(); }
    const char* GetVoiceName(int32_t index) override { return voices.getName(index); }
    UsfVoice* NewVoice(int32_t index) override;
    int32_t GetSampleCount() override { return samples.getCount(); }
    const char* GetSampleName(int32_t index) override { return samples.getName(index); }
    UsfSamp* NewSampleFromPath(const char* path) override;
    UsfStream* OpenStream(UsfSamp* sample) override;
    int32_t FillSample(int32_t index, UsfSamp* sample) override;
    int32_t ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames) override;

    int64_t getSampleDataOffset() const { return sampleDataOffset; }
    // After an open that answered kUsfReadError: the bytes the RIFF header
    // announces (with its own 8) and the bytes the file has.
    int64_t getAnnouncedBytes() const { return announcedBytes; }
    int64_t getFileBytes() const { return fileBytes; }
    // The preset and bank numbers a preset header carries (the programs
    // list's order); false for an index outside it.
    bool getPresetNumbers(int32_t index, int32_t& preset, int32_t& bank) const;
    const t_samp* getSampleRecord(int32_t index) const { return samples.getRecord(index); }
    // Whether the file has a sample chunk, and its frames.
    bool hasSampleChunk() const { return poolFound; }
    int64_t getPoolFrames() const { return poolFrames; }
    // What the zones loaded since the open named as their samples: headers
    // that describe a sample, headers that lie past the sample chunk, and
    // numbers past the table (with the first such number).
    struct SampleReferences
    {
        int64_t played = 0;
        int64_t pastChunk = 0;
        int64_t pastTable = 0;
        int32_t firstPastTable = -1;
    };
    const SampleReferences& getSampleReferences() const { return references; }
    // Headers that give no sample rate, those that give one, and the rate
    // the former's samples take instead: the one most of the latter have,
    // else 44,100 Hz.
    int32_t getRatelessSamples() const { return ratelessSamples; }
    int32_t getRatedSamples() const { return ratedSamples; }
    uint32_t getStandInRate() const { return standInRate; }
    const t_voice* getVoiceRecord(int32_t index) const { return voices.getRecord(index); }

    // The generator values of one zone.
    struct ZoneState
    {
        int32_t keyLow = 0;
        int32_t keyHigh = 0;
        int32_t velLow = 0;
        int32_t velHigh = 0;
        UsfSamp* sample = nullptr;
        int32_t rootKey = 0;
        int32_t tune = 0;
        float pan = 0;
        int32_t sampleMode = 0;
        // Fine and coarse parts of the start, end, loop start and loop end
        // offsets: each generator replaces its own part.
        int32_t offsetFine[4] = {};
        int32_t offsetCoarse[4] = {};
        float attenuation = 0;
        float delay = 0;
        float attack = 0;
        float hold = 0;
        float decay = 0;
        float sustain = 0;
        float release = 0;
        bool volumeEnvelope = false;
        bool modEnvelope = false;
        float modEnvToFilter = 0;
        float modEnvToPitch = 0;
        // Zones of one class cut each other off; 0 none.
        int32_t exclusiveClass = 0;

        int32_t offset(int32_t which) const { return offsetCoarse[which] * 32768 + offsetFine[which]; }
    };

private:
    struct Load;

    // False when a sample is compressed. Points are held to the sample
    // chunk's frames.
    bool readSampleHeaders(int64_t start, int64_t size);
    // One generator into the zone state.
    void applyGenerator(uint16_t op, uint16_t amount);
    UsfSamp* sampleOfIndex(int32_t index);
    bool isRefused(int32_t index) const
    {
        return index >= 0 && size_t(index) < refusedSamples.size() && refusedSamples[size_t(index)];
    }
    void applyZone(UsfProg* program, UsfProg* leaf);

    // Whether the file is a RIFF sfbk cut before the end its header
    // announces; notes both sizes.
    bool cutShort();

    int64_t sampleDataOffset = 0;
    int64_t announcedBytes = 0;
    int64_t fileBytes = 0;
    // Frames of the sample chunk, which every point of a sample lies in.
    int64_t poolFrames = 0;
    bool poolFound = false;
    SampleReferences references;
    int32_t ratelessSamples = 0;
    int32_t ratedSamples = 0;
    uint32_t standInRate = 44100;
    UsfFolder* sampleFolder = nullptr;
    UsfList1<int32_t> programs;
    std::vector<std::pair<uint16_t, uint16_t>> presetNumbers;
    UsfList1<t_samp> samples;
    // Headers that lie wholly past the sample chunk, by index: no sample.
    std::vector<bool> refusedSamples;
    UsfList1<t_voice> voices;
    ZoneState zone;
    // The loading program's group of each exclusive class (the format's
    // 1 to 127).
    UsfGroup* classGroups[128] = {};
};
