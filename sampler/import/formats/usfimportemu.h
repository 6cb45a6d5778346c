#pragma once
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/core/usflist.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class UsfData;
class UsfFolder;
class UsfProg;

// Reads E-mu Emulator III disks and disk images: folders hold banks, banks
// hold presets and samples. EIII banks (and their larger variant) and EIV
// "FORM" banks are read; each preset becomes a program tree, each sample one
// 16-bit sample per channel read on demand. Every position read from the
// disk is checked against the bank's slot and the device; the folder table
// and the entry walks are bounded. Nothing is written. One thread at a time.
class UsfImportEmu : public UsfImportAdv
{
public:
    static constexpr int32_t kMaxFolders = 128;
    static constexpr int32_t kMaxBanksPerFolder = 128;
    // Entries read from the directory or one folder's list at most.
    static constexpr int32_t kMaxListEntries = 65536;
    static constexpr int32_t kMaxPresetOffsets = 257;
    static constexpr int32_t kMaxSampleSlots = 1000;
    // Samples an EIV bank offers at most.
    static constexpr int32_t kMaxEivSamples = 8192;

    struct t_bank
    {
        int64_t position = 0;
    };
    struct emu_prog
    {
        int64_t position = 0;
    };
    struct emu_voice
    {
        int64_t entryPos = 0;
        int32_t sampleNumber = 0;
        int32_t firstChannel = 0;
        int32_t numChannels = 0;
        int32_t baseKey = 0;
        int32_t rate = 0;
        int32_t frames = 0;
        int32_t loopFrom = 0;
        int32_t loopTo = 0;
        int32_t looped = 0;
        int64_t dataPos[2] = {};
    };
    struct EmuFolder
    {
        int64_t folderPos = 0;
        char folderName[17] = {};
        int32_t firstBank = -1;
        int32_t lastBank = -1;
    };

    // Scans the disk at once when given a source.
    explicit UsfImportEmu(UsfData* source = nullptr);
    ~UsfImportEmu() override;

    bool ScanDisk() override { return mountEmuDisk(); }
    int32_t ListFolder(const char* path, UsfList& files, UsfList& folders) override;
    int32_t GetRootCount() override { return 1; }
    const char* GetRootName(int32_t /*index*/) override { return "Emu"; }
    int32_t OpenFolder(const char* path) override;
    int32_t GetFolderCount() override;
    const char* GetFolderName(int32_t index) override;
    int32_t GetFileCount() override;
    const char* GetFileName(int32_t index) override;
    int32_t OpenFile(const char* path) override;
    int32_t GetProgramCount() override { return emuPresets.getCount(); }
    const char* GetProgramName(int32_t index) override { return emuPresets.getName(index); }
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;
    int32_t GetVoiceCount() override { return emuSamples.getCount(); }
    const char* GetVoiceName(int32_t index) override { return emuSamples.getName(index); }
    UsfVoice* NewVoice(int32_t index) override;
    int32_t GetSampleCount() override { return channelTotal; }
    const char* GetSampleName(int32_t index) override;
    UsfSamp* NewSample(int32_t index) override;
    UsfSamp* NewSampleFromPath(const char* path) override;
    UsfStream* OpenStream(UsfSamp* sample) override;
    int32_t FillSample(int32_t index, UsfSamp* sample) override;
    int32_t ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames) override;

    bool mountEmuDisk();
    void scanEiiiBank(int64_t position);
    bool scanEivBank(int64_t position);
    int32_t loadEiiiPreset(int32_t index, UsfBank* bank);
    int32_t loadEivPreset(int32_t index, UsfBank* bank);
    // Reads the 22-byte zone record at position; false when it is not in the
    // bank's slot.
    bool readEivZone(int64_t position);
    void addSampleToVoice(int32_t sample, UsfVoice* voice, UsfFolder* folder);
    int32_t findSampleByNumber(int32_t number) const;

    int32_t getFolderTotal() const { return emuFolderCount; }
    const EmuFolder& getFolder(int32_t index) const { return emuFolders[index]; }
    int32_t getBankTotal() const { return emuBanks.getCount(); }
    const char* getBankName(int32_t index) const { return emuBanks.getName(index); }
    const t_bank* getBank(int32_t index) const { return emuBanks.getRecord(index); }
    int32_t getBankSize() const { return bankSize; }
    const emu_voice* getSampleRecord(int32_t index) const { return emuSamples.getRecord(index); }
    bool isEivBank() const { return e4Bank; }

private:
    // The index of channel n's sample; -1 past the end.
    int32_t sampleOfChannel(int32_t channel) const;
    // The sample header (68 bytes from the entry's name) to a record; false
    // when its data does not lie in the bank's slot.
    bool readSampleHeader(const uint8_t* header, bool bigEndian, int64_t base, emu_voice& record) const;
    // Bytes at position, all inside the open bank's slot.
    bool readInSlot(int64_t position, void* buffer, int32_t bytes);
    UsfFolder* sampleFolder(UsfBank* bank);
    void forgetBank();
    // Appends a sample under a name made unique as the name lists do it.
    void addSample(const char* name, const emu_voice& record);

    bool eiiiBank = false;
    bool e4Bank = false;
    char bankHeader[14] = {};
    int32_t openFolderIndex = -1;
    int32_t openBankIndex = -1;
    int32_t bankSize = 524288;
    int32_t diskHeader[10] = {};
    int32_t presetOffsets[kMaxPresetOffsets] = {};
    int32_t sampleOffsets[kMaxSampleSlots] = {};
    int32_t sampleSlots[kMaxSampleSlots] = {};
    EmuFolder emuFolders[kMaxFolders] = {};
    int32_t emuFolderCount = 0;
    UsfList1<t_bank> emuBanks;
    UsfList1<emu_prog> emuPresets;
    UsfList1<emu_voice> emuSamples;
    int32_t channelTotal = 0;
    // Indexes of emuSamples: names, EIV sample numbers, and the sample of
    // each channel.
    std::unordered_set<std::string> sampleNames;
    std::unordered_map<std::string, int32_t> nextSuffix;
    std::unordered_map<int32_t, int32_t> samplesByNumber;
    std::vector<int32_t> channelSamples;
    // The open bank's slot: [bankStart, bankEnd).
    int64_t bankStart = 0;
    int64_t bankEnd = 0;
    uint8_t eivZone[22] = {};
    char nameBuffer[40] = {};
};
