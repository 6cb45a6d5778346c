/*
 * Reads banks, presets and samples from a sampler disk with its own directory layout. The
 * constructor mounts the disk, which lists the folders and the device position of each bank.
 * OpenFile then picks a bank, sets the byte range that readInSlot enforces and fills the preset
 * and sample lists, which LoadProgram and the sample methods use. Samples are numbered by channel
 * across the bank, so a stereo sample takes two numbers and yields two mono UsfSamp objects.
 * Opening another bank replaces the lists.
 */
#include "sampler/import/formats/usfimportemu.h"

#include "platform/sys/byteorder.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using platform::sys::load16;
using platform::sys::load32;
using platform::sys::loadLE16;
using platform::sys::loadLE32;

// Unit of the positions in the disk header and the folder entries.
constexpr int32_t kUsfEmuBlock = 512;
// Follows the 16-byte name of a sample, so a sample entry starts with 84 bytes to read.
constexpr int32_t kUsfEmuSampleHeader = 68;
constexpr int32_t kUsfEmuVoiceRecord = 48;

// A 16-byte name field, cleaned.
void usfEmuName(const uint8_t* field, char* out)
{
    // The target needs room for 17 bytes, as the field may fill all 16 without a terminator.
    std::memcpy(out, field, 16);
    out[16] = 0;
    UsfImportAdv::cleanName(out);
}

} // namespace

UsfImportEmu::UsfImportEmu(UsfData* source)
{
    setData(source);
    setFormat(3, "EMU 3/4", 0);
    // -1 marks a sample slot without a sample.
    for (int32_t& slot : sampleSlots)
        slot = -1;
    if (source != nullptr)
        mountEmuDisk();
}

UsfImportEmu::~UsfImportEmu() = default;

// Lists the folders first and then the banks of each. It can be called again: the lists and the
// open folder and bank are reset at the top. False means that the header could not be read or that
// no folder was found.
bool UsfImportEmu::mountEmuDisk()
{
    openFolderIndex = -1;
    forgetBank();
    emuFolderCount = 0;
    emuBanks.clear();
    setSourceSwap(false);
    setFormat(3, "EMU 3/4", 3000);
    if (data == nullptr)
        return false;

    uint8_t words[8000];
    // An XOR over 2000 little-endian words starting at byte 200000; it stays 0 when the device is
    // too short for the read.
    diskSignature = 0;
    if (readSourceAt(200000, words, 1, sizeof words)) {
        for (int32_t i = 0; i < 2000; ++i)
            diskSignature ^= int32_t(loadLE32(words + 4 * i));
    }
    uint8_t head[41] = {};
    if (!readSourceAt(8, head, 1, sizeof head))
        return false;
    for (int32_t i = 0; i < 10; ++i)
        diskHeader[i] = int32_t(loadLE32(head + 4 * i));
    const uint8_t code = head[32];
    // The code doubles the slot size per step: 1 gives 65536 bytes, 4 gives 524288 and 9 gives
    // 16777216. Codes outside 1 to 9 fall back to 524288.
    bankSize = code >= 1 && code <= 9 ? 65536 << (code - 1) : 524288;

    const int64_t directory = int64_t(diskHeader[0]) * kUsfEmuBlock;
    // A 512-byte block holds 16 entries of 32 bytes. The limit keeps a damaged count from running
    // on.
    const int64_t entries = std::min<int64_t>(int64_t(diskHeader[1]) * 16, kMaxListEntries);
    for (int64_t e = 0; e < entries && emuFolderCount < kMaxFolders; ++e) {
        uint8_t entry[32];
        if (!readSourceAt(directory + e * 32, entry, 1, sizeof entry))
            break;
        const uint32_t type = loadLE16(entry + 16);
        if (type != 0x8000 && type != 0x4000)
            continue;
        EmuFolder& folder = emuFolders[emuFolderCount++];
        // Clears what an earlier mount left in this place, above all its bank range.
        folder = EmuFolder();
        usfEmuName(entry, folder.folderName);
        folder.folderPos = int64_t(loadLE16(entry + 18)) * kUsfEmuBlock;
    }

    const int64_t bankArea = int64_t(diskHeader[6]) * kUsfEmuBlock;
    for (int32_t f = 0; f < emuFolderCount; ++f) {
        EmuFolder& folder = emuFolders[f];
        int32_t bankEntries = 0;
        int32_t banks = 0;
        // Ends at a terminating entry, after 128 banks, at the device's end or
        // after a fixed number of entries.
        for (int64_t e = 0; e < kMaxListEntries && banks < kMaxBanksPerFolder; ++e) {
            uint8_t entry[32];
            if (!readSourceAt(folder.folderPos + e * 32, entry, 1, sizeof entry))
                break;
            const uint8_t flags = entry[26];
            if (flags == 0 || flags == 0x42)
                break;
            if ((flags & 0x80) == 0)
                continue;
            const uint8_t marker = entry[17];
            // Only the first three entries with the flag set can be dropped for their marker. The
            // counter also advances for the dropped ones, so the fourth and later entries are kept
            // whatever their marker.
            if (bankEntries++ < 3 && marker >= 107)
                continue;
            const int64_t slot = loadLE16(entry + 18);
            char name[17];
            usfEmuName(entry, name);
            // Slots count from 1: with slots of 524288 bytes, slot 3 starts 1048576 bytes into the
            // bank area.
            int32_t index = emuBanks.add(name, t_bank{bankArea + (slot - 1) * bankSize});
            // Folders are handled one after the other, so a folder's banks are consecutive in
            // emuBanks and the first and last index describe them.
            if (folder.firstBank < 0)
                folder.firstBank = index;
            folder.lastBank = index;
            ++banks;
        }
    }
    return emuFolderCount > 0;
}

// Fills the lists by the length of the path: the root's name for an empty path, the folders for
// one part, the banks for two. It also closes the open bank, so the next OpenFile scans again.
int32_t UsfImportEmu::ListFolder(const char* path, UsfList& files, UsfList& folders)
{
    const int32_t parts = splitPath(path);
    openFolderIndex = -1;
    forgetBank();
    if (parts == 0) {
        folders.add("EMU");
        return kUsfOk;
    }
    if (parts == 1) {
        for (int32_t f = 0; f < emuFolderCount; ++f)
            folders.add(emuFolders[f].folderName);
        return kUsfOk;
    }
    if (parts != 2)
        return kUsfNotFound;
    for (int32_t f = 0; f < emuFolderCount; ++f) {
        if (std::strcmp(emuFolders[f].folderName, getPathPart(1)) == 0) {
            openFolderIndex = f;
            if (emuFolders[f].firstBank >= 0) {
                for (int32_t b = emuFolders[f].firstBank; b <= emuFolders[f].lastBank; ++b)
                    files.add(emuBanks.getName(b));
            }
            return kUsfOk;
        }
    }
    return kUsfNotFound;
}

int32_t UsfImportEmu::OpenFolder(const char* path)
{
    const int32_t parts = splitPath(path);
    forgetBank();
    if (parts == 1) {
        // -1 stands for the root, where GetFolderCount and GetFolderName answer; with a folder
        // open, the file calls answer instead.
        openFolderIndex = -1;
        return kUsfOk;
    }
    if (parts == 2) {
        for (int32_t f = 0; f < emuFolderCount; ++f) {
            if (std::strcmp(emuFolders[f].folderName, getPathPart(1)) == 0) {
                openFolderIndex = f;
                return kUsfOk;
            }
        }
    }
    return kUsfNotFound;
}

int32_t UsfImportEmu::GetFolderCount()
{
    return openFolderIndex < 0 ? emuFolderCount : 0;
}

const char* UsfImportEmu::GetFolderName(int32_t index)
{
    if (openFolderIndex >= 0 || index < 0 || index >= emuFolderCount)
        return nullptr;
    return emuFolders[index].folderName;
}

int32_t UsfImportEmu::GetFileCount()
{
    if (openFolderIndex < 0 || emuFolders[openFolderIndex].firstBank < 0)
        return 0;
    // Both ends are included: first 5 and last 7 make 3 banks.
    return emuFolders[openFolderIndex].lastBank - emuFolders[openFolderIndex].firstBank + 1;
}

const char* UsfImportEmu::GetFileName(int32_t index)
{
    if (index < 0 || index >= GetFileCount())
        return nullptr;
    return emuBanks.getName(emuFolders[openFolderIndex].firstBank + index);
}

// Leaves an empty range, so that readInSlot refuses a read of one byte or more until a bank is
// open.
void UsfImportEmu::forgetBank()
{
    openBankIndex = -1;
    bankStart = 0;
    bankEnd = 0;
}

// Offsets inside a bank come from the disk and may be damaged. Checking the whole span here keeps
// a bad one from reading another bank's data.
bool UsfImportEmu::readInSlot(int64_t position, void* buffer, int32_t bytes)
{
    if (position < bankStart || bytes < 0 || position + bytes > bankEnd)
        return false;
    return readSourceAt(position, buffer, 1, bytes);
}

int32_t UsfImportEmu::OpenFile(const char* path)
{
    if (splitPath(path) != 3)
        return kUsfBadPath;
    int32_t folder = -1;
    for (int32_t f = 0; f < emuFolderCount && folder < 0; ++f) {
        if (std::strcmp(emuFolders[f].folderName, getPathPart(1)) == 0)
            folder = f;
    }
    if (folder < 0)
        return kUsfNotFound;
    int32_t found = -1;
    if (emuFolders[folder].firstBank >= 0) {
        for (int32_t b = emuFolders[folder].firstBank; b <= emuFolders[folder].lastBank && found < 0; ++b) {
            if (std::strcmp(emuBanks.getName(b), getPathPart(2)) == 0)
                found = b;
        }
    }
    // The lists already belong to this bank, so presets and samples keep their indexes when it is
    // opened twice in a row.
    if (found >= 0 && found == openBankIndex)
        return kUsfOk;
    // Cleared together, since they refer to each other by index; this happens even when the path
    // is not found.
    emuPresets.clear();
    emuSamples.clear();
    sampleNames.clear();
    nextSuffix.clear();
    samplesByNumber.clear();
    channelSamples.clear();
    channelTotal = 0;
    forgetBank();
    if (found < 0)
        return kUsfNotFound;

    const int64_t position = emuBanks.getRecord(found)->position;
    uint8_t head[16];
    setSourceSwap(false);
    if (position < 0 || !readSourceAt(position, head, 1, sizeof head))
        return kUsfInvalidFile;
    // Set only once the header has been read, so a failed open leaves no bank open. The range must
    // be in place before the scans, which read through readInSlot.
    openBankIndex = found;
    bankStart = position;
    // A bank never reaches past its slot or the device.
    bankEnd = std::min<int64_t>(position + bankSize, data->getSourceSize());
    if (std::memcmp(head, "FORM", 4) == 0) {
        setFormat(3, "EMU 4", 4000);
        e4Bank = true;
        scanEivBank(position);
    } else {
        // Kept for later: its first bytes decide how the bank and its voices are read.
        std::memcpy(bankHeader, head, sizeof bankHeader);
        e4Bank = false;
        scanEiiiBank(position);
    }
    return kUsfOk;
}

// Fills the record from the 68-byte header h. The positions in the header are relative to base,
// the start of the sample's entry. False when a channel starts outside the bank or no frames are
// left; the caller must then drop the record.
bool UsfImportEmu::readSampleHeader(const uint8_t* h, bool bigEndian, int64_t base, emu_voice& record) const
{
    auto value = [&](int32_t at) { return int32_t(load32(h + at, bigEndian)); };
    int64_t leftStart = value(4), rightStart = value(8), leftEnd = value(12), rightEnd = value(16);
    int64_t leftLoopStart = value(20), rightLoopStart = value(24), leftLoopEnd = value(28), rightLoopEnd = value(32);
    const uint32_t rate = load16(h + 36, bigEndian);
    const uint32_t flags = load16(h + 42, bigEndian);
    // Bits 5 and 6: 3 means stereo and 2 means right channel only, whose values are then swapped
    // into the left ones, so that the code below can treat any mono sample alike.
    const uint32_t mode = (flags >> 5) & 3;
    record.numChannels = mode == 3 ? 2 : 1;
    if (mode == 2) {
        std::swap(leftStart, rightStart);
        std::swap(leftEnd, rightEnd);
        std::swap(leftLoopStart, rightLoopStart);
        std::swap(leftLoopEnd, rightLoopEnd);
    }
    leftLoopEnd = std::min(leftLoopEnd, leftEnd);
    rightLoopEnd = std::min(rightLoopEnd, rightEnd);
    record.rate = static_cast<int32_t>(rate);
    record.baseKey = 60;
    // Positions are in bytes and a frame has 2: a start of 92 and an end of 1092 make 500 frames.
    // The left channel's length serves for both channels.
    int64_t frames = (leftEnd - leftStart) / 2;
    record.dataPos[0] = base + leftStart;
    record.dataPos[1] = base + rightStart;
    // Each channel's data must lie in the slot; frames past its end are cut.
    for (int32_t c = 0; c < record.numChannels; ++c) {
        if (record.dataPos[c] < bankStart || record.dataPos[c] >= bankEnd)
            return false;
        frames = std::min(frames, (bankEnd - record.dataPos[c]) / 2);
    }
    if (frames <= 0)
        return false;
    record.frames = static_cast<int32_t>(frames);
    // Made relative to the first frame and held within the data: with a start of 92, a loop start
    // of 292 becomes frame 100.
    record.loopFrom = static_cast<int32_t>(std::clamp<int64_t>((leftLoopStart - leftStart) / 2, 0, frames));
    record.loopTo = static_cast<int32_t>(std::clamp<int64_t>((leftLoopEnd - leftStart) / 2, 0, frames));
    // Besides the flag, the loop must end in the second half: with leftEnd at 1092, a loop end
    // below 546 counts as no loop.
    record.looped = (flags & 1) != 0 && leftLoopEnd * 2 >= leftEnd ? 1 : 0;
    return true;
}

void UsfImportEmu::scanEiiiBank(int64_t position)
{
    eiiiBank = std::memcmp(bankHeader, "EMULATOR THREE", 14) == 0;
    // Such a bank opens with empty lists.
    if (bankHeader[0] == 'J')
        return;
    // The two layouts differ in table sizes and positions but share the record formats read below.
    const int32_t presetCount = eiiiBank ? 100 : 256;
    const int32_t slotCount = eiiiBank ? 99 : 999;
    uint8_t table[4 * kMaxSampleSlots];
    // One offset more than there are presets: the last marks the end of the preset area.
    if (!readInSlot(position + (eiiiBank ? 108 : 6090), table, 4 * (presetCount + 1)))
        return;
    for (int32_t p = 0; p <= presetCount; ++p)
        presetOffsets[p] = int32_t(loadLE32(table + 4 * p));
    if (eiiiBank) {
        const int32_t first = presetOffsets[0];
        // Offsets of this layout are made relative to the first, so 5000 and 5200 become 0 and
        // 200. Unsigned arithmetic keeps damaged values from overflowing.
        for (int32_t p = 0; p <= presetCount; ++p)
            presetOffsets[p] = static_cast<int32_t>(uint32_t(presetOffsets[p]) - uint32_t(first));
    }
    std::fill(std::begin(sampleOffsets), std::end(sampleOffsets), 0);
    std::fill(std::begin(sampleSlots), std::end(sampleSlots), -1);
    if (!readInSlot(position + (eiiiBank ? 516 : 7122), table, 4 * slotCount))
        return;
    for (int32_t j = 0; j < slotCount; ++j)
        sampleOffsets[j] = int32_t(loadLE32(table + 4 * j));
    const int64_t presetBase = position + (eiiiBank ? 1866 : 11122);

    for (int32_t p = 0; p < presetCount; ++p) {
        // Equal neighbours mean a preset of no length, an unused place.
        if (presetOffsets[p] == presetOffsets[p + 1])
            continue;
        const int64_t at = presetBase + presetOffsets[p];
        uint8_t field[16];
        if (!readInSlot(at, field, sizeof field))
            continue;
        char name[17];
        usfEmuName(field, name);
        emuPresets.add(name, emu_prog{at});
    }

    channelTotal = 0;
    for (int32_t j = 0; j < slotCount; ++j) {
        if (sampleOffsets[j] == 0)
            continue;
        // Sample entries begin one byte after the preset area, and their offsets carry a bias of
        // 0x400000. With an end offset of 2000, the value 0x400400 leads to presetBase + 2000 + 1
        // + 1024.
        const int64_t entry = presetBase + presetOffsets[presetCount] + 1 + (int64_t(sampleOffsets[j]) - 0x400000);
        uint8_t bytes[16 + kUsfEmuSampleHeader];
        emu_voice record;
        record.entryPos = entry;
        // The header may be parsed only after the read has succeeded, hence the order of the
        // tests.
        if (!readInSlot(entry, bytes, sizeof bytes) || !readSampleHeader(bytes + 16, false, entry, record))
            continue;
        char name[17];
        usfEmuName(bytes, name);
        // The count before the add is the index the new sample will get, so this must come before
        // addSample.
        sampleSlots[j] = emuSamples.getCount();
        addSample(name, record);
    }
}

// One folder per bank path, so programs loaded into the same UsfBank find samples that an earlier
// one added.
UsfFolder* UsfImportEmu::sampleFolder(UsfBank* bank)
{
    UsfFolder* folder = bank->findFolder(UsfGetFilePath());
    return folder != nullptr ? folder : bank->newFolder(UsfGetFilePath(), this);
}

int32_t UsfImportEmu::LoadProgram(int32_t index, UsfBank* bank)
{
    if (bank == nullptr || index < 0 || index >= emuPresets.getCount())
        return kUsfNotFound;
    return e4Bank ? loadEivPreset(index, bank) : loadEiiiPreset(index, bank);
}

namespace {

// One envelope from attack, hold, decay, sustain and release bytes.
void usfEmuEnvelope(UsfProg* node, int32_t kind, const uint8_t* v)
{
    // Takes five bytes from v. A hold of 0 adds no stage, and the sustain byte v[3] has no stage
    // of its own but is passed with the release.
    UsfEnv* env = node->addEnvelope(kUsfEnvEmu3, kind);
    env->addStage(kUsfStageAttack, 0, v[0]);
    if (v[1] != 0)
        env->addStage(kUsfStageHold, 127, v[1]);
    env->addStage(kUsfStageDecay, 127, v[2]);
    env->addStage(kUsfStageRelease, v[3], v[4]);
}

} // namespace

// Builds a program with up to two layers, Primary and Secondary, and one child per key zone in
// each. The preset is stored as a 142-byte head, a zone table of 4 bytes per zone and the voice
// records, in that order.
int32_t UsfImportEmu::loadEiiiPreset(int32_t index, UsfBank* bank)
{
    UsfProg* program = bank->newProgram(GetProgramName(index));
    UsfFolder* folder = sampleFolder(bank);
    const int64_t at = emuPresets.getRecord(index)->position;
    uint8_t p[142];
    if (!readInSlot(at, p, sizeof p))
        return kUsfReadError;
    // Byte 43 counts only when byte 44 holds 6.
    const int32_t bend = p[44] == 6 ? p[43] : p[44];
    program->setBendRange(bend, bend);

    // Key zones: runs of equal key-map bytes.
    int32_t zoneLow[88];
    int32_t zoneHigh[88];
    int32_t keyZones = 0;
    // The map covers 88 keys from note 21 to 108, and 0xFF leaves a key unused. The bytes 0, 0, 0,
    // 1, 1, FF give the zones 21 to 23 and 24 to 25.
    for (int32_t k = 0; k < 88; ++k) {
        const uint8_t b = p[54 + k];
        if (b == 0xFF)
            continue;
        if (k > 0 && keyZones > 0 && p[54 + k - 1] == b && zoneHigh[keyZones - 1] == 21 + k - 1) {
            zoneHigh[keyZones - 1] = 21 + k;
            continue;
        }
        zoneLow[keyZones] = 21 + k;
        zoneHigh[keyZones] = 21 + k;
        ++keyZones;
    }
    const int32_t nz = p[53];
    // Nothing to import without zones or without any key zone.
    if (nz == 0 || keyZones == 0) {
        // The program was made before the zones were known, so it is discarded again.
        delete program;
        return kUsfNothingToImport;
    }
    program->setKeyRange(zoneLow[0], zoneHigh[keyZones - 1]);
    program->setVelocityRange(0, 127);

    uint8_t zoneTable[4 * 255];
    if (!readInSlot(at + 142, zoneTable, 4 * nz))
        return kUsfReadError;
    // The number of stored voice records is not read but derived: it is the count of different
    // voice numbers in the zone table. Entries (0, 1), (0, FF) and (2, 1) name three voices. As FF
    // is excluded, the count is at most 255.
    bool used[256] = {};
    int32_t distinct = 0;
    for (int32_t z = 0; z < nz; ++z) {
        for (int32_t k = 0; k < 2; ++k) {
            const uint8_t v = zoneTable[4 * z + 2 + k];
            if (v != 0xFF && !used[v]) {
                used[v] = true;
                ++distinct;
            }
        }
    }
    // Records past the slot read as zeros, like voice numbers past the count.
    static_assert(kUsfEmuVoiceRecord == 48);
    uint8_t voices[255][kUsfEmuVoiceRecord] = {};
    for (int32_t v = 0; v < distinct; ++v) {
        if (!readInSlot(at + 142 + 4 * nz + int64_t(v) * kUsfEmuVoiceRecord, voices[v], kUsfEmuVoiceRecord))
            break;
    }
    static const uint8_t zeros[kUsfEmuVoiceRecord] = {};
    const bool headerL = bankHeader[3] == 'L';
    UsfProg* layers[2] = {};

    // The n-th zone entry belongs to the n-th key run. The values in the key map only separate the
    // runs and are not used as indexes.
    for (int32_t z = 0; z < nz && z < keyZones; ++z) {
        const int32_t mode = zoneTable[4 * z] & 7;
        for (int32_t k = 0; k < 2; ++k) {
            const uint8_t number = zoneTable[4 * z + 2 + k];
            if (number == 0xFF)
                continue;
            // The number comes from the disk and may exceed the records counted above.
            const uint8_t* V = number < distinct ? voices[number] : zeros;
            int32_t s = V[1];
            // A byte reaches only to 255, so banks with 999 slots flag the higher numbers: V[1] =
            // 4 with the flag set means sample 260.
            if (!eiiiBank && (V[2] == 0x40 || (headerL && V[45] == 0x40)))
                s += 256;
            // Sample numbers count from 1.
            if (s < 1 || s > kMaxSampleSlots || sampleSlots[s - 1] < 0 || sampleSlots[s - 1] >= emuSamples.getCount())
                continue;
            // Made on first use, so a preset without secondary voices gets no empty layer.
            if (layers[k] == nullptr)
                layers[k] = program->newChild(k == 0 ? "Primary" : "Secondary");
            UsfProg* zone = layers[k]->newChild(nullptr);
            UsfVoice* voice = zone->makeVoice();
            addSampleToVoice(sampleSlots[s - 1], voice, folder);
            zone->setKeyRange(zoneLow[z], zoneHigh[z]);
            if (mode == 1 || mode == 2) {
                // The split is stored as a signed distance from 64: 0 gives 0 to 63 and 64 to 127,
                // while 0xF6 (-10) gives 0 to 53 and 54 to 127.
                const auto split = static_cast<int8_t>(p[50] + 64);
                if (k == 0)
                    zone->setVelocityRange(0, split - 1);
                else
                    zone->setVelocityRange(split, 127);
            }
            zone->setVolume(float(V[40]) / 127.0f);
            zone->setVelocitySensitivity(0.75f);
            usfEmuEnvelope(zone, 0, V + 4);

            // Groups the filter byte by eights, counting from 1: 1 to 8 give 0, 9 to 16 give 1, 17
            // to 24 give 2.
            const int32_t t = V[45] == 0 ? 0 : (V[45] - 1) / 8;
            bool filter = true;
            int32_t slope = 12;
            // With header L, byte 45 can carry the sample number flag tested above, so it does not
            // choose the filter there.
            if (!headerL) {
                if (t >= 3 && t <= 16)
                    filter = false;
                else if (t == 1)
                    slope = 18;
                else if (t == 2)
                    slope = 24;
            }
            if (filter) {
                // The cutoff grows tenfold every 74 steps: 0 gives 26, 74 gives 260 and 148 gives
                // 2600. Resonance reaches its ceiling of 1 at 90.
                zone->setFilter(1, slope, float(std::pow(10.0, V[12] / 74.0) * 26.0),
                                std::min(float(V[13]) / 90.0f, 1.0f), true);
                const float tracking = float(static_cast<int8_t>(V[42])) / 127.0f;
                if (tracking != 0)
                    zone->setFilterKeyTracking(60, tracking);
                // Signed, so 127 gives 0.5. With 0 the envelope would have no effect and is left
                // out.
                const float amount = float(static_cast<int8_t>(V[14])) / 254.0f;
                if (amount != 0) {
                    usfEmuEnvelope(zone, 1, V + 15);
                    zone->setFilterVelocity(amount);
                }
            }
            // Other targets, or an amount of 0, add neither the envelope nor the modulation.
            if ((V[26] == 1 || V[26] == 2) && V[25] != 0) {
                usfEmuEnvelope(zone, 2, V + 20);
                zone->addMod(6, V[26] == 1 ? 2 : 5)->setAmount(float(static_cast<int8_t>(V[25])));
            }
            // 0 is -1, 63 is the centre and 126 is 1; the cap catches 127, which would give
            // slightly more.
            zone->setPan(std::min((float(V[44]) - 63.0f) / 63.0f, 1.0f));
            // A signed byte in steps of 1/64: 32 becomes 50 and -64 becomes -100.
            zone->setTune(static_cast<int8_t>(V[41]) * 100 / 64);
            zone->setKeyTracking((V[47] & 4) != 0 ? 0.0f : 1.0f);
            // Counted from note 21 like the key map, so 39 is note 60.
            voice->setRootKey(V[0] + 21);
        }
    }
    return kUsfOk;
}

int32_t UsfImportEmu::sampleOfChannel(int32_t channel) const
{
    if (channel < 0 || channel >= channelTotal || channel >= static_cast<int32_t>(channelSamples.size()))
        return -1;
    // One entry per channel: a stereo sample followed by a mono one gives 0, 0, 1.
    return channelSamples[static_cast<size_t>(channel)];
}

void UsfImportEmu::addSample(const char* name, const emu_voice& record)
{
    // Unique as the name lists make names ("(2)", "(3)" ...), against a hash
    // set instead of a list walk per sample.
    std::string unique = name[0] != 0 ? name : "untitled";
    if (sampleNames.count(unique) != 0) {
        // Suffixes below the base's counter are all taken already.
        const std::string base = unique;
        // Remembers the next free suffix per base name, so many equal names do not retry the same
        // numbers. A second "Kick" becomes "Kick(2)" and leaves 3 for the next one.
        int32_t& n = nextSuffix[base];
        for (n = std::max(n, 2); sampleNames.count(unique) != 0; ++n)
            unique = base + "(" + std::to_string(n) + ")";
    }
    sampleNames.insert(unique);
    emu_voice added = record;
    // Channel numbers are handed out here in the order of adding. channelTotal and channelSamples
    // must grow by the same amount, or sampleOfChannel would answer wrongly.
    added.firstChannel = channelTotal;
    channelTotal += added.numChannels;
    const int32_t index = emuSamples.add(unique.c_str(), added);
    samplesByNumber.emplace(added.sampleNumber, index);
    for (int32_t c = 0; c < added.numChannels; ++c)
        channelSamples.push_back(index);
}

// Stereo channels get "-L" or "-R" added. The result lies in a buffer shared by all calls, so the
// next call overwrites it.
const char* UsfImportEmu::GetSampleName(int32_t channel)
{
    const int32_t i = sampleOfChannel(channel);
    if (i < 0)
        return nullptr;
    const emu_voice* r = emuSamples.getRecord(i);
    if (r->numChannels == 2)
        std::snprintf(nameBuffer, sizeof nameBuffer, "%s-%s", emuSamples.getName(i),
                      channel == r->firstChannel ? "L" : "R");
    else
        std::snprintf(nameBuffer, sizeof nameBuffer, "%s", emuSamples.getName(i));
    return nameBuffer;
}

int32_t UsfImportEmu::FillSample(int32_t channel, UsfSamp* sample)
{
    const int32_t i = sampleOfChannel(channel);
    if (i < 0 || sample == nullptr)
        return 0;
    const emu_voice* r = emuSamples.getRecord(i);
    sample->setName(GetSampleName(channel));
    sample->bitsPerSample = 16;
    sample->channels = 1;
    sample->sampleRate = static_cast<uint32_t>(r->rate);
    sample->setRange(r->frames + 1, 0, 0);
    if (r->looped != 0) {
        sample->setLoop(r->loopFrom, r->loopTo);
        sample->setLoopType(kUsfLoopForward);
    }
    sample->setRootKey(r->baseKey);
    // An absolute device position for this one channel, the base ReadSampleData counts its frames
    // from.
    sample->dataOffset = r->dataPos[channel - r->firstChannel];
    return 1;
}

void UsfImportEmu::addSampleToVoice(int32_t index, UsfVoice* voice, UsfFolder* folder)
{
    const emu_voice* r = emuSamples.getRecord(index);
    if (r == nullptr || voice == nullptr || folder == nullptr)
        return;
    for (int32_t i = 0; i < r->numChannels; ++i) {
        const int32_t c = r->firstChannel + i;
        // Looks for the channel first, so voices that play the same sample share one UsfSamp and
        // it is filled once.
        UsfSamp* sample = folder->findSampleByIndex(c);
        if (sample == nullptr) {
            sample = folder->newSampleWithIndex(c);
            FillSample(c, sample);
            sample->setStorage(kUsfStoreEmu);
        }
        voice->addSample(sample);
    }
}

// Makes a voice outside any bank, with one sample per channel. The caller receives the new object;
// nullptr when the index has no sample.
UsfVoice* UsfImportEmu::NewVoice(int32_t index)
{
    const emu_voice* r = emuSamples.getRecord(index);
    if (r == nullptr)
        return nullptr;
    auto* voice = new UsfVoice;
    for (int32_t i = 0; i < r->numChannels; ++i)
        FillSample(r->firstChannel + i, voice->newSample());
    return voice;
}

UsfSamp* UsfImportEmu::NewSample(int32_t channel)
{
    if (sampleOfChannel(channel) < 0)
        return nullptr;
    auto* sample = new UsfSamp;
    FillSample(channel, sample);
    return sample;
}

// Expects root, folder, bank and sample name. It opens the bank on the way, which replaces the
// lists if another bank was open.
UsfSamp* UsfImportEmu::NewSampleFromPath(const char* path)
{
    if (path == nullptr || splitPath(path) != 4)
        return nullptr;
    const char* slash = std::strrchr(path, '/');
    const std::string bankPath(path, static_cast<size_t>(slash - path));
    const std::string name = slash + 1;
    if (UsfOpenFile(bankPath.c_str()) != kUsfOk)
        return nullptr;
    // The full name is tried first, so a sample whose own name ends in "-L" or "-R" is found
    // before the ending is taken as a channel.
    int32_t i = emuSamples.find(name.c_str(), -1);
    int32_t channel = 0;
    if (i < 0 && name.size() > 2 && name[name.size() - 2] == '-' && (name.back() == 'L' || name.back() == 'R')) {
        i = emuSamples.find(name.substr(0, name.size() - 2).c_str(), -1);
        channel = name.back() == 'R' ? 1 : 0;
    }
    // Refuses "-R" for a mono sample, which has channel 0 alone.
    if (i < 0 || channel >= emuSamples.getRecord(i)->numChannels)
        return nullptr;
    auto* sample = new UsfSamp;
    FillSample(emuSamples.getRecord(i)->firstChannel + channel, sample);
    return sample;
}

UsfStream* UsfImportEmu::OpenStream(UsfSamp* sample)
{
    auto* stream = new UsfStreamDisk;
    stream->bind(this, sample);
    return stream;
}

// Returns the frames read, fewer than asked for at the device's end, and 0 for bad arguments or a
// failed read. It does not check the sample's own length, so the caller keeps to the sample's
// range.
int32_t UsfImportEmu::ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames)
{
    if (sample == nullptr || buffer == nullptr || data == nullptr || frames <= 0 || startFrame < 0)
        return 0;
    const int64_t from = sample->dataOffset + 2 * int64_t(startFrame);
    // Only what the device holds is read.
    const int64_t available = std::max<int64_t>(0, (data->getSourceSize() - from) / 2);
    const auto count = static_cast<int32_t>(std::min<int64_t>(frames, available));
    setSourceSwap(false);
    if (count <= 0 || !readSourceAt(from, buffer, 2, count))
        return 0;
    return count;
}

int32_t UsfImportEmu::findSampleByNumber(int32_t number) const
{
    // The map keeps the first sample of each number.
    auto found = samplesByNumber.find(number);
    return found == samplesByNumber.end() ? -1 : found->second;
}
