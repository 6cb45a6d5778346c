/*
 * Fixes the disk layout the importer relies on and declares the tables and selection state its
 * calls share. Directory entries keep raw slot numbers, while the maps, lists and pairs hold
 * indices into the tables. A scan replaces the tables, selecting a volume or performance rebuilds
 * the lists, and the getters only look at the result. Pointers handed out by the getters therefore
 * last no longer than the next scan.
 */
#pragma once
#include "sampler/import/core/usfimportadv.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class UsfData;
class UsfFolder;
class UsfProg;

// Reads Roland S-7xx hard disks and disk images: the six directories are read
// once; volumes are folders under "Roland" and their performances files (on a
// disk without volumes the performances sit at the root). An open
// performance offers its patches as programs and the samples they use as
// samples and stereo pairs. The disk is never written. One thread at a time.
class UsfImportRd7 : public UsfImportAdv
{
public:
    // Positions are bytes from the start of the disk. From the parameter directory to the data
    // area they ascend without gaps, and the scans use each following position as a limit, so
    // moving one affects its neighbour.
    static constexpr int64_t kClusterTable = 0x80800;
    static constexpr int32_t kClusterCount = 65536;
    static constexpr int64_t kParamDirectory = 0xCD800;
    static constexpr int64_t kVolumeDirectory = 0x10D800;
    static constexpr int64_t kPerformanceDirectory = 0x115800;
    static constexpr int64_t kPatchDirectory = 0x155800;
    static constexpr int64_t kPartialDirectory = 0x1D5800;
    // The area up to kDataArea holds 7808 entries of 48 bytes, so it runs out before kMaxSamples
    // is reached.
    static constexpr int64_t kSampleDirectory = 0x255800;
    static constexpr int64_t kDataArea = 0x2B1000;
    // Equals kClusterFrames times 2 bytes for a 16-bit mono frame; the two must change together.
    static constexpr int32_t kClusterBytes = 9216;
    static constexpr int32_t kClusterFrames = 4608;
    static constexpr int32_t kMaxVolumes = 128;
    static constexpr int32_t kMaxPerformances = 512;
    static constexpr int32_t kMaxPatches = 1024;
    static constexpr int32_t kMaxPartials = 4096;
    static constexpr int32_t kMaxSamples = 8192;
    // Limits the pairs of one open performance, not of the disk.
    static constexpr int32_t kMaxPairs = 600;
    static constexpr int32_t kPatchSlots = 32;
    static constexpr int32_t kKeys = 88;
    static constexpr uint32_t kOddSignature = 0x258E98C9;

    struct Entry
    {
        // Up to 16 characters, zero-padded so that nameHash can read a full 16 bytes.
        char name[20] = {};
        // Where the entry starts on disk; parameters left out of the table are read from here
        // later.
        int64_t position = 0;
    };
    struct Volume : Entry
    {
        // Slot numbers as stored on disk, which need performanceMap before they index a table.
        int16_t performances[64] = {};
    };
    struct Performance : Entry
    {
        int16_t patches[kPatchSlots] = {};
        bool orphan = false;
    };
    struct Sample : Entry
    {
        uint32_t hash = 0;
        // Table index of the other stereo half, or -1. It reflects the performance in which the
        // sample was last collected.
        int32_t partner = -1;
        uint16_t firstCluster = 0;
        uint16_t spare = 0;
    };
    // Runs parallel to the sample table: the same index describes the same sample.
    struct SampleParams
    {
        uint16_t sampleRate = 0;
        uint16_t rootKey = 0;
        int64_t dataPosition = 0;
        int32_t start = 0;
        // Last frame, inclusive; -1 stands for a sample without frames.
        int32_t end = -1;
        int32_t loopStart = 0;
        int32_t loopEnd = 0;
        int16_t unused = 0;
        int32_t loopType = 0;
    };
    // Holds sample table indices. A sample without a counterpart leaves the other side at -1.
    struct Pair
    {
        int32_t left = -1;
        int32_t right = -1;
    };

    // Without a source the importer is empty until setData and ScanDisk.
    explicit UsfImportRd7(UsfData* source = nullptr);
    ~UsfImportRd7() override;

    bool ScanDisk() override;
    int32_t ListFolder(const char* path, UsfList& files, UsfList& folders) override;
    int32_t GetRootCount() override { return 1; }
    const char* GetRootName(int32_t index) override { return index == 0 ? "Roland" : nullptr; }
    int32_t OpenFolder(const char* path) override;
    int32_t GetFolderCount() override;
    const char* GetFolderName(int32_t index) override;
    int32_t GetFileCount() override;
    const char* GetFileName(int32_t index) override;
    int32_t OpenFile(const char* path) override;
    int32_t GetProgramCount() override { return int32_t(patchList.size()); }
    const char* GetProgramName(int32_t index) override;
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;
    int32_t GetVoiceCount() override { return int32_t(pairs.size()); }
    const char* GetVoiceName(int32_t index) override;
    UsfVoice* NewVoice(int32_t index) override;
    // Counts the present halves of the open performance's pairs; getDiskSampleCount covers the
    // whole disk.
    int32_t GetSampleCount() override { return pairSampleCount; }
    const char* GetSampleName(int32_t index) override;
    UsfSamp* NewSample(int32_t index) override;
    UsfSamp* NewSampleFromPath(const char* path) override;
    UsfStream* OpenStream(UsfSamp* sample) override;
    // index: the disk's sample table.
    int32_t FillSample(int32_t index, UsfSamp* sample) override;
    int32_t ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t first, int32_t count) override;

    int32_t getMode() const { return mode; }
    int32_t getVolumeCount() const { return int32_t(volumes.size()); }
    int32_t getPerformanceCount() const { return int32_t(performances.size()); }
    int32_t getDiskSampleCount() const { return int32_t(samples.size()); }
    const Sample* getDiskSample(int32_t index) const;
    const SampleParams* getSampleParams(int32_t index) const;
    const Pair* getPair(int32_t index) const;
    bool isOddDisk() const { return oddDisk; }

    static int32_t rateFromCode(int32_t code);
    static int32_t loopTypeFromMode(int32_t mode, bool oddDisk);
    static uint32_t nameHash(const char* buffer16);

private:
    bool readDirectories();
    void readSampleParameters(int32_t count);
    int32_t findVolume(const char* name) const;
    int32_t findPerformance(const char* name) const;
    void selectVolume(int32_t index);
    void selectPerformance(int32_t index);
    void collectSamples(int32_t patch);
    void makeUnique(Sample& sample);
    // The table index of a slot through a map; -1 for none.
    static int32_t mapSlot(const std::vector<int32_t>& map, int32_t slot);
    // The present half number i of the current pairs, -1 when none.
    int32_t sampleOfHalf(int32_t i) const;
    UsfSamp* findOrMakeSample(UsfFolder* folder, int32_t index);
    struct Zone;
    void buildZone(const Zone& zone, UsfProg* program, UsfFolder* folder);

    // Bytes 16 to 255 of the patch entry LoadProgram read last.
    uint8_t patchParams[240] = {};
    // For each cluster, the number of the one that follows it in a sample's chain.
    std::vector<uint16_t> clusters;
    bool clustersValid = false;
    char diskText[20] = {};
    // Not empty only while the level above "Roland" is open; the folder getters then offer that
    // single name.
    char rootMarker[20] = {};
    int32_t currentVolume = -1;
    int32_t currentPerformance = -1;
    char voiceName[20] = {};
    // 1 when the disk has volumes, 2 when it has none; it decides how deep a performance's path
    // is.
    int32_t mode = 1;
    bool oddDisk = false;
    std::vector<SampleParams> sampleParams;
    std::vector<Volume> volumes;
    std::vector<Performance> performances;
    std::vector<Entry> patches;
    std::vector<Entry> partials;
    std::vector<Sample> samples;
    // Maps are needed because unused directory entries are left out of the tables, so slot numbers
    // and table indices drift apart.
    std::vector<int32_t> performanceMap;
    std::vector<int32_t> patchMap;
    std::vector<int32_t> partialMap;
    std::vector<int32_t> sampleMap;
    // Sample table indices by name hash, for the unique-name test.
    std::unordered_multimap<uint32_t, int32_t> samplesByHash;
    // Performance table indices of the current volume, in the volume's slot order.
    std::vector<int32_t> volumePerformances;
    std::vector<int32_t> patchList;
    std::vector<Pair> pairs;
    int32_t pairSampleCount = 0;
};
