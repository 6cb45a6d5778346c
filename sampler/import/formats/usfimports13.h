#pragma once
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/core/usflist.h"

#include <cstdint>
#include <vector>

class UsfData;
class UsfFolder;
class UsfProg;

// Reads Akai S1000 and S3000 hard disks and disk images: partitions as
// folders under "Akai", their volumes as files, the programs and samples of
// the open volume. Sample data is read block by block through the block map
// of the sample's partition. The disk is never written. One thread at a time.
class UsfImportS13 : public UsfImportAdv
{
public:
    static constexpr int32_t kBlockSize = 8192;
    static constexpr int32_t kMaxPartitions = 26;
    static constexpr int32_t kVolumeEntries = 100;
    static constexpr int32_t kMapEntries = 7680;
    static constexpr int32_t kDirectoryEntries = 512;
    static constexpr int32_t kMaxPrograms = 512;
    static constexpr int64_t kMapOffset = 1802;
    static constexpr int64_t kVolumeTableOffset = 202;

    // Link values of the block map.
    static constexpr uint16_t kLinkEnd = 0xC000;
    static constexpr uint16_t kLinkEmpty = 0x4000;

    struct t_volm
    {
        int64_t position = 0;
        int32_t type = 0;
    };
    struct t_prog
    {
        int64_t position = 0;
    };
    struct t_smpl
    {
        int64_t position = 0;
        int16_t channel = 0;
        int16_t partner = -1;
        bool cached = false;
        int32_t sampleRate = 0;
        int32_t headerRead = 0;
        int32_t start = 0;
        int32_t end = 0;
        int32_t loopStart = 0;
        int32_t loopEnd = 0;
        int16_t tune = 0;
        int16_t pitchCorrection = 0;
        int16_t loopTune = 0;
        int16_t rootKey = 60;
        int32_t loopType = 0;
    };
    struct t_voice
    {
        int32_t sample = 0;
        int32_t partner = -1;
    };
    struct Partition
    {
        int64_t position = 0;
        int64_t size = 0;
        char name[12] = {};
        int32_t firstVolume = -1;
        int32_t lastVolume = -1;
    };

    // Without a source the importer is empty until setData and ScanDisk.
    explicit UsfImportS13(UsfData* source = nullptr);
    ~UsfImportS13() override;

    bool ScanDisk() override;
    int32_t ListFolder(const char* path, UsfList& files, UsfList& folders) override;
    int32_t GetRootCount() override { return 1; }
    const char* GetRootName(int32_t index) override { return index == 0 ? "Akai" : nullptr; }
    int32_t OpenFolder(const char* path) override;
    int32_t GetFolderCount() override;
    const char* GetFolderName(int32_t index) override;
    int32_t GetFileCount() override;
    const char* GetFileName(int32_t index) override;
    int32_t OpenFile(const char* path) override;
    int32_t GetProgramCount() override { return programList.getCount(); }
    const char* GetProgramName(int32_t index) override { return programList.getName(index); }
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;
    int32_t GetVoiceCount() override { return voiceList.getCount(); }
    const char* GetVoiceName(int32_t index) override { return voiceList.getName(index); }
    UsfVoice* NewVoice(int32_t index) override;
    int32_t GetSampleCount() override { return sampleList.getCount(); }
    const char* GetSampleName(int32_t index) override { return sampleList.getName(index); }
    UsfSamp* NewSampleFromPath(const char* path) override;
    UsfStream* OpenStream(UsfSamp* sample) override;
    // 1 when described, 0 for an index outside the list or a header that
    // cannot be read.
    int32_t FillSample(int32_t index, UsfSamp* sample) override;
    int32_t ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t first, int32_t count) override;

    int32_t getPartitionCount() const { return partitionCount; }
    const Partition* getPartition(int32_t index) const;
    int32_t getRecordSize() const { return recordSize; }
    int32_t getCurrentPartition() const { return currentPartition; }

    // Twelve Akai character codes to text (buffer holds 13 bytes); true when
    // every code was an Akai character.
    static bool decodeName(const uint8_t* codes, char* text);
    static int32_t tuneToCents(int32_t word);

private:
    void readPartitions();
    void clearVolumeTables();
    void selectPartition(int32_t index);
    // The partition a path's second component names, -1 when none.
    int32_t partitionOfPath() const;
    // The partition whose blocks hold the byte position, -1 when none.
    int32_t partitionAt(int64_t position) const;
    // Loads the block map of a partition into map; false when unreadable.
    bool loadMap(int32_t index, uint16_t* map);
    // The map of the partition holding position, for reads of sample data.
    const uint16_t* dataMapFor(int64_t position, int32_t& partition);
    // Frames the blocks of the chain starting at position hold; with a
    // buffer, frames from first on are read into it. Answers the frames read
    // (with a buffer) or held (without).
    int32_t walkChain(int64_t position, int32_t headerBytes, int16_t* buffer, int32_t first, int32_t count);
    // Blocks a chain of the partition may have.
    int32_t blockLimit(int32_t partition) const;
    bool readHeader(t_smpl& record);
    UsfSamp* findOrMakeSample(UsfFolder* folder, int32_t index, bool& failed);
    int32_t loadKeygroups(UsfProg* program, UsfFolder* folder, const uint8_t* p, int64_t position);

    int32_t recordSize = 150;
    Partition partitions[kMaxPartitions];
    int32_t partitionCount = 0;
    UsfList1<t_volm> volumeList;
    UsfList1<t_smpl> sampleList;
    UsfList1<t_voice> voiceList;
    UsfList1<t_prog> programList;
    uint16_t blockMap[kMapEntries] = {};
    bool blockMapValid = false;
    int32_t currentPartition = -1;
    int32_t currentVolume = -1;
    std::vector<uint8_t> directory;
    // The block map sample reads go through, and its partition.
    std::vector<uint16_t> dataMap;
    int32_t dataMapPartition = -1;
};
