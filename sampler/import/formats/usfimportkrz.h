#pragma once
#include "sampler/import/core/usflist.h"
#include "sampler/import/formats/usfimportdos.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class UsfData;
class UsfFolder;
class UsfProg;
class UsfSamp;

// Reads Kurzweil K2000-family object files (".krz", ".k25", ".k26"): program
// objects become program trees (program, layers, key zones), sample headers
// become 16-bit samples read on demand. Two modes, fixed at construction: a
// source that is not open yet (size 0) reads plain files by path; an open
// device or disk image is a FAT disk, mounted at once, whose files are read
// through their cluster chains. Every table is bounded and every position
// read from the file is checked against it. One thread at a time.
class UsfImportKrz : public UsfImportDos
{
public:
    static constexpr int32_t kMaxObjects = 1024;
    static constexpr int32_t kMaxVisible = 500;
    static constexpr int32_t kMaxLayers = 32;
    // Sample headers of one file that become sounds.
    static constexpr int32_t kMaxSounds = 8192;
    // Key zones one layer makes at most (eight velocity zones of 128 keys
    // each need 1024).
    static constexpr int32_t kMaxZonesPerLayer = 2048;

    enum ObjectType : uint16_t
    {
        kProgramObject = 36,
        kKeymapObject = 37,
        kSampleObject = 38,
    };
    enum SoundKind : int16_t
    {
        kSoundMono = 0,
        kSoundSplitLeft = 1,
        kSoundSplitRight = 2,
        kSoundStereo = 3,
        kSoundUnmapped = 4,
    };

    struct krz_sound
    {
        int16_t soundKind = 0;
        int16_t partnerSound = 0;
        uint16_t headerIndex = 0;
        // 0 until the header has been read.
        int32_t headerRate = 0;
        int32_t headerTune = 0;
        int32_t headerRootKey = 0;
        int32_t headerStart = 0;
        int32_t headerEnd = 0;
        int32_t headerLoopStart = 0;
        // 0: no loop.
        int32_t headerLoopEnd = 0;
        // First 16-bit word of each channel's data from the sample data
        // offset; until the header is read, [0] holds the object's position.
        int64_t channelBase[2] = {};
    };

    struct ObjectEntry
    {
        uint16_t objectType = 0;
        // 0xFFFF for a sample object no keymap may use.
        uint16_t objectId = 0;
        uint16_t firstSound = 0;
        uint16_t soundCount = 0;
        int64_t objectPos = 0;
    };

    struct LayerRecord
    {
        uint16_t keymapMain = 0;
        uint16_t keymapAlt = 0;
        float layerPan = 0;
        float layerKeyTracking = 0;
        uint8_t layerKeyLow = 0;
        uint8_t layerKeyHigh = 0;
        uint8_t layerVelLow = 0;
        uint8_t layerVelHigh = 0;
        int8_t layerTranspose = 0;
        int16_t layerTune = 0;
        uint8_t envLevels[7] = {};
        uint8_t envTimes[7] = {};
        bool layerEnabled = false;
        bool defaultEnvelope = false;
    };

    // A null source or one of size 0 is file mode.
    explicit UsfImportKrz(UsfData* source = nullptr);
    ~UsfImportKrz() override;

    bool ScanDisk() override;
    int32_t GetRootCount() override;
    const char* GetRootName(int32_t index) override;
    int32_t OpenFolder(const char* path) override;
    int32_t GetFolderCount() override;
    const char* GetFolderName(int32_t index) override;
    int32_t GetFileCount() override;
    const char* GetFileName(int32_t index) override;
    int32_t OpenFile(const char* path) override;
    int32_t GetProgramCount() override { return programNames.getCount(); }
    const char* GetProgramName(int32_t index) override;
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;
    int32_t GetVoiceCount() override { return visibleCount; }
    const char* GetVoiceName(int32_t index) override;
    UsfVoice* NewVoice(int32_t index) override;
    int32_t GetSampleCount() override { return channelCount; }
    const char* GetSampleName(int32_t index) override;
    UsfSamp* NewSample(int32_t index) override;
    UsfSamp* NewSampleFromPath(const char* path) override;
    UsfStream* OpenStream(UsfSamp* sample) override;
    int32_t ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames) override;

    // Fills sample with one channel of a sound; false when the sound or its
    // header cannot be read or its data lies outside the file.
    bool readSoundHeader(int32_t sound, int32_t channel, UsfSamp* sample);
    const char* soundChannelName(int32_t sound, int32_t channel);
    void ReadKeymap(UsfProg* program, int32_t layer, UsfFolder* folder);
    static float adjustCurve(int8_t x);
    // Cents of a rate against 48 kHz: the Kurzweil table's values for its
    // rates, the exact interval for others.
    static int32_t rateCorrection(int64_t rate);

    bool isFileMode() const { return fileMode; }
    int32_t getSoundCount() const { return sounds.getCount(); }
    const krz_sound* getSound(int32_t index) const { return sounds.getRecord(index); }
    const char* getSoundName(int32_t index) const { return sounds.getName(index); }
    int32_t getObjectCount() const { return objectCount; }
    const ObjectEntry& getObject(int32_t index) const { return objects[index]; }
    int64_t getSampleDataOffset() const { return sampleDataOffset; }

private:
    // Bytes of the open file: the plain file's size or the directory's.
    int64_t fileBytes();
    // Reads the sample object at a sample's object position up to its
    // headers; false on a short read.
    bool seekToHeaders(int64_t objectPos, int32_t headerIndex);
    void readObjectWalk();
    void addSampleObject(ObjectEntry& entry, const char* name);
    // The sound and channel of sample channel n; false past the end.
    bool channelOf(int32_t n, int32_t& sound, int32_t& channel) const;
    // The folder's sample of a sound channel, made and filled when missing;
    // null when it cannot be read.
    UsfSamp* folderSample(UsfFolder* folder, int32_t sound, int32_t channel);
    // The program's segments from the file position after its name.
    void readSegments(int64_t position);

    int64_t sampleDataOffset = 0;
    bool fileMode = true;
    UsfList programNames;
    ObjectEntry objects[kMaxObjects] = {};
    int32_t objectCount = 0;
    LayerRecord layers[kMaxLayers] = {};
    int32_t layerCount = 0;
    UsfList1<krz_sound> sounds;
    // The names in sounds, to make new ones unique without a list walk each.
    std::unordered_set<std::string> soundNames;
    std::unordered_map<std::string, int32_t> nextSuffix;
    // During a load: the first sample object of each id, the folder's samples.
    int16_t sampleObjectById[1024] = {};
    std::unordered_map<std::string, UsfSamp*> folderSamples;
    int16_t visibleSounds[kMaxVisible] = {};
    int32_t visibleCount = 0;
    int32_t channelCount = 0;
    // The sound of each sample channel, in order.
    std::vector<int32_t> channelSounds;
    char nameBuffer[64] = {};
};
