/*
 * Reads Akai S1000 and S3000 disks: partitions hold volumes, and volumes hold programs and
 * samples. readPartitions lists the partitions and their volumes; OpenFile then reads one volume's
 * directory into the program, sample and voice lists. FillSample, NewVoice and LoadProgram take
 * indices into those lists, so they need an open volume, and opening another one makes old indices
 * meaningless. OpenFile also sets recordSize, 150 or 192, which chooses the record layout
 * everywhere else. Sample frames are reached through walkChain, which follows the links in a
 * partition's block map.
 */
#include "sampler/import/formats/usfimports13.h"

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
#include <memory>

namespace {

using platform::sys::loadLE16;
using platform::sys::loadLE32;

// Compared with the twelve bytes that follow a partition's size; a mismatch ends the partition
// scan.
constexpr uint8_t kUsfS13Mark[12] = {0x00, 0x00, 0x05, 0x0D, 0x0A, 0x1A, 0x0F, 0x27, 0x14, 0x34, 0x19, 0x41};
constexpr int32_t kUsfS13EntryBytes = 24;
constexpr int32_t kUsfS13HeaderBytes = 141;
constexpr int32_t kUsfS13ProgramBytes = 115;
// Longer than a 150-byte record, so there the last 11 bytes read belong to whatever follows.
// loadKeygroups uses bytes from 149 on only when records are 192 bytes long.
constexpr int32_t kUsfS13KeygroupBytes = 161;

// Reads the byte as two's complement, so 206 gives -50.
int32_t usfS13Signed(uint8_t b)
{
    return static_cast<int8_t>(b);
}

// Akai level values (0..99) as gains.
float usfS13Level(int32_t x)
{
    // Level 0 still gives 0.00112 rather than silence, and level 99 comes to about 1.045, which
    // the clamp brings down to 1.
    return UsfImportAdv::clampValue(1.0f, 0.0f, float(std::pow(10.0, 0.03 * x) * 0.00112));
}

// A stereo half's voice name: PIANO-L gives PIANO.
void usfS13VoiceName(char* name)
{
    size_t length = std::strlen(name);
    // The last character goes whatever it is, so call this only for names known to end in L or R.
    // At most one "-" before it goes too, then trailing blanks.
    if (length > 0)
        name[--length] = 0;
    if (length > 0 && name[length - 1] == '-')
        name[--length] = 0;
    UsfImportAdv::trimRight(name);
}

} // namespace

UsfImportS13::UsfImportS13(UsfData* source)
{
    print("*** New UsfImportS13 ***");
    // A provisional format; OpenFile replaces it with the S1000 or S3000 one when it meets a
    // program.
    setFormat(1, "Akai S1000/3000", 0);
    if (source != nullptr) {
        // The source has to be set before readPartitions, which reads from it at once.
        setData(source);
        readPartitions();
    }
}

UsfImportS13::~UsfImportS13() = default;

// Turns 12 character codes into text, which needs room for 13 bytes. Codes 26, 19, 11, 24, 25 give
// PIANO. Codes 41 to 127 make the result false, which callers use to skip unused directory
// entries, but the text is filled in either way, so LoadProgram can take a program's name without
// testing the result.
bool UsfImportS13::decodeName(const uint8_t* codes, char* text)
{
    bool valid = true;
    for (int32_t i = 0; i < 12; ++i) {
        uint8_t c = codes[i];
        char out;
        if (c <= 9)
            out = char('0' + c);
        else if (c == 10)
            out = ' ';
        else if (c <= 36)
            out = char('A' + c - 11);
        else if (c == 37)
            out = '#';
        else if (c == 38)
            out = '+';
        else if (c == 39)
            out = '-';
        else if (c == 40)
            out = '.';
        else if (c >= 128)
            out = char((c + 48) & 0xFF);
        else {
            out = char(c);
            valid = false;
        }
        text[i] = out;
    }
    text[12] = 0;
    trimRight(text);
    return valid;
}

// The low 16 bits are a signed count of 1/256 semitones. 0x0180 is 384: one semitone plus 128 /
// 2.55, rounded to 50, so 150 cents. The sign is taken off first and put back last, so that 0xFE80
// gives exactly -150.
int32_t UsfImportS13::tuneToCents(int32_t word)
{
    auto w = static_cast<int16_t>(word);
    int32_t m = w < 0 ? -int32_t(w) : int32_t(w);
    int32_t semitones = static_cast<int8_t>(uint8_t(m / 256));
    auto fraction = static_cast<int32_t>((m % 256) / 2.55 + 0.5);
    int32_t cents = semitones * 100 + fraction;
    return w < 0 ? -cents : cents;
}

const UsfImportS13::Partition* UsfImportS13::getPartition(int32_t index) const
{
    return index >= 0 && index < partitionCount ? &partitions[index] : nullptr;
}

bool UsfImportS13::ScanDisk()
{
    readPartitions();
    return partitionCount > 0;
}

// The three lists refer to each other by index (a voice to its samples, a sample to its partner),
// so they are emptied together. The volume list belongs to the disk and stays.
void UsfImportS13::clearVolumeTables()
{
    programList.clear();
    sampleList.clear();
    voiceList.clear();
}

void UsfImportS13::readPartitions()
{
    // Everything cached from an earlier scan is dropped first. Without resetting dataMapPartition,
    // dataMapFor could go on using the map of a partition that has since changed.
    partitionCount = 0;
    currentVolume = -1;
    currentPartition = -1;
    blockMapValid = false;
    dataMapPartition = -1;
    volumeList.clear();
    clearVolumeTables();
    setSourceSwap(false);

    uint32_t words[1000];
    // The exclusive or of 1000 words read at byte 200000; it stays 0 when they cannot be read.
    uint32_t signature = 0;
    if (readSourceAt(200000, words, 4, 1000)) {
        for (uint32_t w : words)
            signature ^= w;
    }
    diskSignature = static_cast<int32_t>(signature);

    int64_t p = 0;
    // Holds all that precedes the block map, the volume table included, so one read serves the
    // whole loop over the volume entries.
    uint8_t head[kMapOffset];
    while (partitionCount < kMaxPartitions) {
        uint8_t sizeBytes[2];
        if (!readSourceAt(p, sizeBytes, 1, 2))
            break;
        auto size = static_cast<int16_t>(loadLE16(sizeBytes));
        if (size == 0)
            break;
        uint8_t mark[12];
        if (!readSourceAt(p + 2, mark, 1, 12) || std::memcmp(mark, kUsfS13Mark, 12) != 0)
            break;
        Partition& part = partitions[partitionCount];
        // The array is used again by each scan, so old volume indices must not survive in it.
        part = Partition();
        part.position = p;
        part.size = int64_t(size) * kBlockSize;
        std::snprintf(part.name, sizeof part.name, "Partition %c", char('A' + partitionCount));
        // A partition whose volume table cannot be read has no volumes; the
        // disk ends there.
        bool readable = readSourceAt(p, head, 1, sizeof head);
        for (int32_t v = 0; readable && v < kVolumeEntries; ++v) {
            // An entry has 16 bytes: the name in the first 12, then the type and the first block
            // as little-endian words.
            const uint8_t* entry = head + kVolumeTableOffset + 16 * v;
            char name[13];
            bool valid = decodeName(entry, name);
            uint16_t type = loadLE16(entry + 12);
            uint16_t block = loadLE16(entry + 14);
            if (!valid || type == 0 || block == 0)
                continue;
            cleanName(name);
            // Block numbers count from the start of the partition, so its position is added.
            // Skipped entries take no place in the list, which keeps a partition's volumes one
            // unbroken run from firstVolume to lastVolume.
            int32_t at = volumeList.add(name, t_volm{int64_t(block) * kBlockSize + p, type});
            if (part.firstVolume < 0)
                part.firstVolume = at;
            part.lastVolume = at;
        }
        ++partitionCount;
        // A negative size keeps its partition but ends the scan, since adding it would move the
        // position backwards.
        if (size <= 0 || !readable)
            break;
        p += part.size;
    }
    // Only partitions at the end are dropped for having no volumes. One in the middle stays,
    // because its letter comes from its index and later letters would shift.
    while (partitionCount > 0 && partitions[partitionCount - 1].firstVolume < 0)
        --partitionCount;
}

// The result never exceeds kMapEntries, so any block index below it can be looked up in a map. A
// partition without a positive size is given the full map.
int32_t UsfImportS13::blockLimit(int32_t partition) const
{
    int64_t blocks = partitions[partition].size / kBlockSize;
    return blocks > 0 ? static_cast<int32_t>(std::min<int64_t>(blocks, kMapEntries)) : kMapEntries;
}

bool UsfImportS13::loadMap(int32_t index, uint16_t* map)
{
    return readSourceAt(partitions[index].position + kMapOffset, map, 2, kMapEntries);
}

// An index out of range, such as the -1 of partitionOfPath, leaves the selection as it is. The
// partition becomes current even if its map cannot be read; blockMapValid records that.
void UsfImportS13::selectPartition(int32_t index)
{
    if (index < 0 || index >= partitionCount || index == currentPartition)
        return;
    blockMapValid = loadMap(index, blockMap);
    currentPartition = index;
}

int32_t UsfImportS13::partitionAt(int64_t position) const
{
    for (int32_t i = 0; i < partitionCount; ++i) {
        int64_t begin = partitions[i].position;
        if (position >= begin && position < begin + int64_t(blockLimit(i)) * kBlockSize)
            return i;
    }
    return -1;
}

// Finds the map by disk position, not by the selected partition, so reading a sample does not
// depend on what is being browsed. The pointer's contents change when a later call needs another
// partition's map.
const uint16_t* UsfImportS13::dataMapFor(int64_t position, int32_t& partition)
{
    partition = partitionAt(position);
    if (partition < 0)
        return nullptr;
    if (partition != dataMapPartition) {
        dataMap.assign(kMapEntries, 0);
        // Marked as holding nothing until the load succeeds, so a failed load is tried again next
        // time instead of passing for a map of zeros.
        dataMapPartition = -1;
        if (!loadMap(partition, dataMap.data()))
            return nullptr;
        dataMapPartition = partition;
    }
    return dataMap.data();
}

// Works on the parts left by the latest splitPath. In "Partition B" the letter is at index 10,
// which gives 1; a shorter name or a letter past the last partition gives -1.
int32_t UsfImportS13::partitionOfPath() const
{
    const char* part = getPathPart(1);
    if (std::strlen(part) < 11)
        return -1;
    int32_t index = part[10] - 'A';
    return index >= 0 && index < partitionCount ? index : -1;
}

// The number of parts sets the level: none lists "Akai", one the partitions, two a partition's
// volumes, which appear as files. The open volume is closed, so OpenFile must run again before
// list indices are used.
int32_t UsfImportS13::ListFolder(const char* path, UsfList& files, UsfList& folders)
{
    clearVolumeTables();
    currentVolume = -1;
    currentPartition = -1;
    int32_t parts = splitPath(path);
    if (parts == 0) {
        folders.add("Akai");
        return kUsfOk;
    }
    if (parts == 1) {
        for (int32_t i = 0; i < partitionCount; ++i)
            folders.add(partitions[i].name);
        return kUsfOk;
    }
    if (parts != 2)
        return kUsfNotFound;
    int32_t index = partitionOfPath();
    if (index < 0)
        return kUsfNotFound;
    selectPartition(index);
    const Partition& part = partitions[index];
    // A partition without volumes has a negative firstVolume, so the loop does not run.
    for (int32_t v = part.firstVolume; v >= 0 && v <= part.lastVolume; ++v)
        files.add(volumeList.getName(v));
    return kUsfOk;
}

// Only sets the place that the folder and file getters report on: with one part no partition is
// current and they offer partitions, with two they offer that partition's volumes.
int32_t UsfImportS13::OpenFolder(const char* path)
{
    clearVolumeTables();
    currentVolume = -1;
    currentPartition = -1;
    int32_t parts = splitPath(path);
    if (parts == 1)
        return kUsfOk;
    if (parts != 2)
        return kUsfNotFound;
    int32_t index = partitionOfPath();
    if (index < 0)
        return kUsfNotFound;
    selectPartition(index);
    return kUsfOk;
}

int32_t UsfImportS13::GetFolderCount()
{
    return currentPartition < 0 ? partitionCount : 0;
}

const char* UsfImportS13::GetFolderName(int32_t index)
{
    if (currentPartition >= 0 || index < 0 || index >= partitionCount)
        return nullptr;
    return partitions[index].name;
}

int32_t UsfImportS13::GetFileCount()
{
    if (currentPartition < 0 || partitions[currentPartition].firstVolume < 0)
        return 0;
    // Both ends are counted, so volumes 4 to 6 make three files.
    return partitions[currentPartition].lastVolume - partitions[currentPartition].firstVolume + 1;
}

const char* UsfImportS13::GetFileName(int32_t index)
{
    if (index < 0 || index >= GetFileCount())
        return nullptr;
    return volumeList.getName(partitions[currentPartition].firstVolume + index);
}

// Opening the volume that is already open returns early with its lists untouched, so indices held
// by callers stay good. Any other volume empties the lists first.
int32_t UsfImportS13::OpenFile(const char* path)
{
    if (splitPath(path) != 3)
        return kUsfBadPath;
    int32_t index = partitionOfPath();
    if (index < 0)
        return kUsfNotFound;
    selectPartition(index);
    const Partition& part = partitions[index];
    int32_t found = -1;
    for (int32_t v = part.firstVolume; v >= 0 && v <= part.lastVolume; ++v) {
        if (std::strcmp(volumeList.getName(v), getPathPart(2)) == 0) {
            found = v;
            break;
        }
    }
    if (found != currentVolume)
        clearVolumeTables();
    if (found < 0) {
        currentVolume = -1;
        return kUsfNotFound;
    }
    if (found == currentVolume)
        return kUsfOk;
    // Stays -1 until the directory has been read through, so a volume that failed half way is not
    // taken for open on the next call.
    currentVolume = -1;

    const t_volm& volume = *volumeList.getRecord(found);
    int32_t entries = 127;
    recordSize = 150;
    // The type's remainder by 4 picks the layout: 3 and 7 mean 192-byte headers and the large
    // directory, 1 and 2 mean 150-byte headers and 127 entries.
    if (volume.type % 4 == 3) {
        recordSize = 192;
        entries = kDirectoryEntries;
    }
    directory.assign(size_t(kDirectoryEntries) * kUsfS13EntryBytes, 0);
    if (!readSourceAt(volume.position, directory.data(), 1, int64_t(entries) * kUsfS13EntryBytes))
        return kUsfInvalidFile;

    for (int32_t e = 0; e < entries; ++e) {
        const uint8_t* entry = directory.data() + size_t(e) * kUsfS13EntryBytes;
        char name[13];
        bool valid = decodeName(entry, name);
        cleanName(name);
        uint8_t stored = entry[16];
        uint16_t block = loadLE16(entry + 20);
        if (!valid || stored == 0 || block == 0)
            continue;
        int64_t position = int64_t(block) * kBlockSize + part.position;
        // Only the low four bits tell the kind: 0x70 gives 0, a program, and 0x73 gives 3, a
        // sample. Other kinds are passed over.
        int32_t type = stored & 0x0F;
        if (type == 0) {
            if (recordSize == 150)
                setFormat(1, "Akai S1000", 1000);
            else
                setFormat(1, "Akai S3000", 3000);
            if (programList.getCount() >= kMaxPrograms)
                break;
            programList.add(name, t_prog{position});
        } else if (type == 3) {
            t_smpl record;
            record.position = position;
            trimRight(name);
            size_t length = std::strlen(name);
            char last = length > 0 ? name[length - 1] : 0;
            // Looks for the other half of a stereo pair by swapping the last letter. If PIANO-L is
            // sample 0 and PIANO-R comes next, the R finds it, takes channel 2 and partner 0, and
            // gives the L channel 1 and partner 1. Either half may come first.
            if (last == 'L' || last == 'R') {
                name[length - 1] = last == 'L' ? 'R' : 'L';
                int32_t other = sampleList.find(name, -1);
                name[length - 1] = last;
                if (other >= 0) {
                    record.channel = last == 'L' ? 1 : 2;
                    record.partner = static_cast<int16_t>(other);
                    t_smpl* partner = sampleList.getRecord(other);
                    partner->channel = static_cast<int16_t>(3 - record.channel);
                    // The current count is the index this sample is about to get, so this has to
                    // happen before the add below.
                    partner->partner = static_cast<int16_t>(sampleList.getCount());
                }
            }
            sampleList.add(name, record);
        }
    }

    // Done once all entries are read, because a sample looks mono until its other half turns up.
    // Right halves make no voice of their own; the left one's voice carries them as partner.
    for (int32_t s = 0; s < sampleList.getCount(); ++s) {
        const t_smpl& record = *sampleList.getRecord(s);
        if (record.channel != 0 && record.channel != 1)
            continue;
        char name[UsfList1<t_smpl>::kNameLength + 1];
        std::snprintf(name, sizeof name, "%s", sampleList.getName(s));
        if (record.channel == 1)
            usfS13VoiceName(name);
        voiceList.add(name, t_voice{s, record.partner});
    }
    currentVolume = found;
    return kUsfOk;
}

// Follows a sample's blocks from position d, whose first h bytes are a header. With a buffer it
// copies up to count frames from frame first on and returns how many it got, which may be fewer;
// with a null buffer it returns how many frames the blocks hold. In the loop, g is the number of
// frames before the current block and m the number up to its end.
int32_t UsfImportS13::walkChain(int64_t d, int32_t h, int16_t* buffer, int32_t first, int32_t count)
{
    int32_t partition = -1;
    const uint16_t* map = dataMapFor(d, partition);
    if (map == nullptr || (buffer != nullptr && (first < 0 || count <= 0)))
        return 0;
    const int64_t e = partitions[partition].position;
    const int32_t limit = blockLimit(partition);
    auto indexOf = [&](int64_t position) -> int64_t {
        return position < e ? -1 : (position - e) / kBlockSize;
    };
    int64_t index = indexOf(d);
    if (index < 0 || index >= limit)
        return 0;
    // Kept as a lower bound: a later link below the first one ends the chain, just as kLinkEnd
    // does.
    const uint16_t f = map[index];
    int32_t g = 0;
    int32_t done = 0;
    // Every step moves to another block, so a chain longer than the
    // partition's blocks is a loop.
    for (int32_t step = 0; step < limit; ++step) {
        index = indexOf(d);
        if (index < 0 || index >= limit)
            break;
        uint16_t l = map[index];
        if (l != kLinkEmpty) {
            int32_t m = g + (kBlockSize - h) / 2;
            if (buffer == nullptr) {
                done = m;
            } else if (g <= first && first < m) {
                // If the block covers frames 4000 to 7999 and 300 are wanted from 7900, this step
                // reads 100, and the next block supplies the other 200 from its start.
                int32_t n = std::min(m - first, count - done);
                // A failed read ends the walk, and the frames copied so far are still returned.
                if (!readSourceAt(d + h + int64_t(first - g) * 2, buffer + done, 2, n))
                    break;
                first += n;
                done += n;
                if (done == count)
                    break;
            }
            g = m;
            // Only the first block that holds frames begins with the header; the later ones are
            // frames throughout.
            h = 0;
        }
        if (l == kLinkEnd || l < f)
            break;
        // A link above 0xBFFF means the next block follows directly; a lower one is a block number
        // counted from the partition's start.
        d = l > 0xBFFF ? d + kBlockSize : e + int64_t(l) * kBlockSize;
    }
    return done;
}

// Fills in the record from the header on disk. It depends on recordSize, so the sample's own
// volume must be the open one.
bool UsfImportS13::readHeader(t_smpl& s)
{
    uint8_t h[kUsfS13HeaderBytes];
    if (!readSourceAt(s.position, h, 1, sizeof h))
        return false;
    s.rootKey = h[2];
    int32_t loops = h[16];
    int32_t mode = h[19];
    s.tune = static_cast<int16_t>(tuneToCents(loadLE16(h + 20)));
    // Wide while the header's values are still unchecked.
    int64_t start = int32_t(loadLE32(h + 30));
    int64_t end = int32_t(loadLE32(h + 34));
    // Taken before end may be lowered below, as headerRead needs the full count.
    int64_t frames = end + 1;
    int32_t point = int32_t(loadLE32(h + 38));
    // Loop ends are rounded down to a multiple of 64 in the short layout and of 16 in the long
    // one: 1000 becomes 960 or 992.
    int64_t loopEnd = recordSize == 150 ? (point & ~0x3F) : (point & ~0x0F);
    // The length is the low 24 bits, and both ends belong to the loop: an end of 960 and a length
    // of 100 start it at 861.
    int64_t loopStart = loopEnd - (int32_t(loadLE32(h + 44)) & 0xFFFFFF) + 1;
    int32_t hold = loadLE16(h + 48);
    s.sampleRate = loadLE16(h + 138);
    s.loopTune = static_cast<int16_t>(usfS13Signed(h[140]));

    // The order of these tests matters: modes 2 and 3 replace what the loop count chose, and a
    // hold of 0 replaces them all.
    s.loopType = 0;
    if (loops > 0) {
        if (mode == 0)
            s.loopType = 1;
        else if (mode == 1)
            s.loopType = 4;
    }
    if (mode == 2)
        s.loopType = -1;
    else if (mode == 3)
        s.loopType = -3;
    if (hold == 0)
        s.loopType = -1;
    // Here the last frame is left out: a header end of 999 gives 1000 frames but an end of 998.
    if (loops == 0 || mode == 2 || mode == 3)
        end -= 1;

    // A rate of 0 has no pitch to correct.
    int32_t correction = 0;
    // The distance from 44100 Hz in cents, so 48000 Hz gives 147.
    if (s.sampleRate > 0)
        correction = static_cast<int32_t>(1200.0 * std::log2(s.sampleRate / 44100.0) + 0.5);
    if (h[1] == 0)
        correction += 1200;
    s.pitchCorrection = static_cast<int16_t>(correction);

    // The header's frame values are trusted only as far as the sample's
    // blocks reach.
    int64_t held = walkChain(s.position, recordSize, nullptr, 0, 0);
    int64_t last = std::max<int64_t>(held - 1, 0);
    s.start = static_cast<int32_t>(std::clamp<int64_t>(start, 0, last));
    // May go down to -1, which is what a header end of 0 becomes once lowered, and so leaves the
    // range empty.
    s.end = static_cast<int32_t>(std::clamp<int64_t>(end, -1, last));
    s.loopStart = static_cast<int32_t>(std::clamp<int64_t>(loopStart, 0, last));
    s.loopEnd = static_cast<int32_t>(std::clamp<int64_t>(loopEnd, 0, last));
    s.headerRead = static_cast<int32_t>(std::clamp<int64_t>(frames, 0, held));
    // Set only when everything is filled in, so a header that failed to read is tried again.
    s.cached = true;
    return true;
}

// Copies the record at index into the sample and returns 1, or 0 if there is no such record or its
// header cannot be read. The header is read on first use, not when the volume is opened.
int32_t UsfImportS13::FillSample(int32_t index, UsfSamp* sample)
{
    t_smpl* s = sampleList.getRecord(index);
    if (s == nullptr || sample == nullptr)
        return 0;
    if (!s->cached && !readHeader(*s))
        return 0;
    // The voices holding the sample keep their count.
    int32_t uses = sample->useCount;
    sample->reset();
    sample->useCount = uses;
    sample->dataOffset = s->position;
    sample->id = index;
    sample->bitsPerSample = 16;
    sample->channels = 1;
    sample->sampleRate = static_cast<uint32_t>(s->sampleRate);
    // The sample keeps its own header size, so ReadSampleData can still skip the right number of
    // bytes after a volume of the other layout is opened.
    sample->setHeaderSize(recordSize);
    sample->setRootKey(s->rootKey);
    sample->setTune(s->tune, s->pitchCorrection);
    sample->setRange(s->headerRead, s->start, s->end);
    // With a loop end of 0 there is no loop to set, and the loop tuning is left out as well.
    if (s->loopEnd != 0) {
        sample->setLoop(s->loopStart, s->loopEnd);
        sample->loopTune = s->loopTune;
    }
    sample->setLoopType(s->loopType);
    return 1;
}

int32_t UsfImportS13::ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t first, int32_t count)
{
    if (sample == nullptr || buffer == nullptr || count <= 0)
        return 0;
    int32_t header = sample->headerSize == 192 ? 192 : 150;
    return walkChain(sample->dataOffset, header, buffer, first, count);
}

// The left or mono sample is added first and the right half second; a mono unit's negative partner
// is skipped. The caller owns the voice, and on failure it is freed here.
UsfVoice* UsfImportS13::NewVoice(int32_t index)
{
    const t_voice* unit = voiceList.getRecord(index);
    if (unit == nullptr)
        return nullptr;
    auto voice = std::make_unique<UsfVoice>();
    for (int32_t s : {unit->sample, unit->partner}) {
        if (s < 0)
            continue;
        UsfSamp* sample = voice->newSample();
        if (sample == nullptr || FillSample(s, sample) == 0)
            return nullptr;
        sample->setName(sampleList.getName(s));
    }
    return voice.release();
}

UsfSamp* UsfImportS13::NewSampleFromPath(const char* path)
{
    const char* name = splitPath(path) != 4 ? nullptr : openFileOfSample(path);
    // The list covers the open volume only, so the search has to come after openFileOfSample.
    const int32_t index = sampleList.find(name, -1);
    return index < 0 ? nullptr : NewSample(index);
}

UsfStream* UsfImportS13::OpenStream(UsfSamp* sample)
{
    if (sample == nullptr)
        return nullptr;
    const char* folder = sample->getFolderName();
    // The folder name is the volume's path; if its partition is not found, the selection simply
    // stays.
    if (folder != nullptr && splitPath(folder) == 3)
        selectPartition(partitionOfPath());
    auto* stream = new UsfStreamDisk;
    stream->bind(this, sample);
    return stream;
}

// Looks the sample up by name first, so zones and programs that use the same one share it. The
// failed flag is only ever set, never cleared, so the caller must start it as false.
UsfSamp* UsfImportS13::findOrMakeSample(UsfFolder* folder, int32_t index, bool& failed)
{
    const char* name = sampleList.getName(index);
    UsfSamp* sample = folder->findSample(name);
    if (sample != nullptr)
        return sample;
    sample = folder->newSample(name);
    if (FillSample(index, sample) == 0) {
        delete sample;
        failed = true;
        return nullptr;
    }
    return sample;
}

int32_t UsfImportS13::LoadProgram(int32_t index, UsfBank* bank)
{
    const t_prog* record = programList.getRecord(index);
    if (record == nullptr || bank == nullptr)
        return kUsfNotFound;
    uint8_t p[kUsfS13ProgramBytes];
    if (!readSourceAt(record->position, p, 1, sizeof p))
        return kUsfReadError;

    char name[13];
    decodeName(p + 3, name);
    const char* path = UsfGetFilePath();
    UsfFolder* folder = bank->findFolder(path);
    // Programs loaded from the same volume share one folder, and through it their samples.
    if (folder == nullptr)
        folder = bank->newFolder(path, this);

    UsfProg* program = bank->newProgram(name);
    program->setBendRange(p[39], 0);
    program->setKeyRange(p[19], p[20]);
    program->setTune(tuneToCents(loadLE16(p + 65)));
    // The second value is the base level plus its velocity range: 80 and 20 give gains of about
    // 0.28 and, after the clamp, 1.
    program->setVelocityVolumes(usfS13Level(p[25]), usfS13Level(p[25] + p[26]));
    UsfLfo* lfo1 = program->addLfo();
    UsfLfo* lfo2 = program->addLfo();
    // A byte of 0 gives 0.034 and 99 gives about 11.7.
    lfo1->setRate(p[33] / 8.5f + 0.034f, false);
    // Grows exponentially: 0 gives 1 and 99 about 1219.
    lfo1->setFade(float(std::exp(p[35] / 18.0) * 5.0 - 4.0));
    lfo2->setRate(p[29] / 8.5f + 0.034f, false);
    lfo2->setFade(float(std::exp(p[31] / 18.0) * 5.0 - 4.0));
    // Short program records set no waveform here. In long ones a byte of 3 or more leaves the
    // oscillator as it was made.
    if (recordSize == 192) {
        static constexpr int32_t waves[] = {1, 2, 4};
        if (p[97] < 3)
            lfo1->setWaveform(waves[p[97]]);
        if (p[98] < 3)
            lfo2->setWaveform(waves[p[98]]);
    }
    int32_t result = loadKeygroups(program, folder, p, record->position);
    if (result != kUsfOk)
        return result;
    // Comes after the keygroups are loaded, since the fades are worked out over them.
    if (p[41] != 0)
        program->computeKeyFades(127, 127);
    return kUsfOk;
}

// The program's byte 42 says how many keygroups follow it, each recordSize bytes after the one
// before. A keygroup joins the program only when complete; until then the unique_ptr frees it on
// an early return or a skip.
int32_t UsfImportS13::loadKeygroups(UsfProg* program, UsfFolder* folder, const uint8_t* p, int64_t position)
{
    const bool s3000 = recordSize == 192;
    const int64_t diskSize = UsfGetDataSize();
    for (int32_t k = 0; k < p[42]; ++k) {
        int64_t at = position + int64_t(k + 1) * recordSize;
        // Keygroups the disk does not hold are not there.
        if (at + kUsfS13KeygroupBytes > diskSize)
            break;
        uint8_t K[kUsfS13KeygroupBytes];
        if (!readSourceAt(at, K, 1, sizeof K))
            return kUsfReadError;

        auto group = std::make_unique<UsfProg>();
        // Two note buffers, because both names are needed in the same call.
        char low[8], high[8], groupName[20];
        std::snprintf(groupName, sizeof groupName, "%s:%s", noteName(K[3], low), noteName(K[4], high));
        group->setName(groupName);
        group->setKeyRange(K[3], K[4]);
        group->setTune(tuneToCents(loadLE16(K + 5)));

        // Holds indices into the sample list; right stays -1 unless the zone becomes stereo.
        struct Zone
        {
            bool used = false;
            int32_t sample = -1;
            int32_t right = -1;
        } zones[4];
        for (int32_t z = 0; z < 4; ++z) {
            // Four blocks of 24 bytes start at byte 34, so the third is at 82. A top velocity of 0
            // marks a block as unused.
            const uint8_t* b = K + 34 + 24 * z;
            char zoneName[13];
            bool valid = decodeName(b, zoneName);
            // The directory names went through the same cleaning, without which the search could
            // miss them.
            cleanName(zoneName);
            if (!valid || b[13] == 0)
                continue;
            int32_t s = sampleList.find(zoneName, -1);
            if (s < 0)
                continue;
            zones[z].used = true;
            zones[z].sample = s;
        }
        // Joins a left zone to the zone holding its partner sample, so that they play as one
        // stereo zone with the left one's settings. The right zone is then marked unused, or it
        // would sound twice. A half whose partner is not in the keygroup stays a zone by itself.
        for (auto& left : zones) {
            if (!left.used || sampleList.getRecord(left.sample)->channel != 1)
                continue;
            for (auto& right : zones) {
                if (right.used && &right != &left && sampleList.getRecord(right.sample)->channel == 2 &&
                    right.sample == sampleList.getRecord(left.sample)->partner) {
                    left.right = right.sample;
                    right.used = false;
                    break;
                }
            }
        }

        const int32_t cutoff = K[7];
        const int32_t slope = s3000 ? 12 : 18;
        const float resonance = s3000 ? K[149] / 15.0f : 0.0f;
        // Ten steps double the frequency: 0 gives 5.86 and 60 gives about 375. From 99 on the
        // keygroup gets no filter.
        if (cutoff <= 98)
            group->setFilter(1, slope, float(std::pow(2.0, cutoff / 10.0) * 5.86), resonance, true);
        if (!s3000) {
            group->setVelocitySensitivity(K[9] / 100.0f);
            group->setFilterEnvelopeAmount(usfS13Signed(K[11]) / 100.0f);
        } else {
            for (int32_t m = 151; m <= 153; ++m) {
                int32_t value = usfS13Signed(K[m]);
                if (value == 0)
                    continue;
                float a = value / 100.0f;
                switch (p[84]) {
                case 1: {
                    UsfMod* mod = group->addMod(0, 3);
                    mod->setController(1);
                    mod->setControllerAmount(a);
                    break;
                }
                case 3: {
                    UsfMod* mod = group->addMod(0, 3);
                    mod->setController(131);
                    mod->setControllerAmount(a);
                    break;
                }
                case 5: group->setFilterVelocity(a); break;
                case 7: group->addMod(1, 3)->setAmount(a); break;
                case 8: group->addMod(2, 3)->setAmount(a); break;
                case 10: group->setFilterEnvelopeAmount(a); break;
                default: break;
                }
            }
            if (K[150] != 0) {
                UsfMod* mod = group->addMod(1, 2);
                mod->setAmount(p[34] / 99.0f);
                if (p[36] / 99.0f > 0) {
                    mod->setController(1);
                    mod->setControllerAmount(p[36] / 99.0f);
                }
            }
        }
        // A value of 24 means full tracking, 12 half of it.
        if (usfS13Signed(K[8]) != 0)
            group->setFilterKeyTracking(64, usfS13Signed(K[8]) / 24.0f);

        bool any = false;
        for (int32_t z = 0; z < 4; ++z) {
            if (!zones[z].used)
                continue;
            const uint8_t* b = K + 34 + 24 * z;
            any = true;
            UsfProg* zone = group->newChild(nullptr);
            zone->setVelocityRange(b[12], b[13]);
            zone->setTune(tuneToCents(loadLE16(b + 14)));
            // Panning runs from -50 to 50 and becomes -1 to 1.
            zone->setPan(usfS13Signed(b[18]) / 50.0f);
            // A flag of 0 makes the pitch follow the keys and 1 keeps it fixed.
            zone->setKeyTracking(float(1 - K[132 + z]));
            // An offset around full volume: 0 gives 1 and -50 gives 0.5.
            zone->setVolume(usfS13Signed(b[16]) / 100.0f + 1.0f);
            int32_t offset = usfS13Signed(b[17]);
            if (offset != 0 && cutoff + offset <= 98)
                zone->setFilter(1, slope, float(std::pow(2.0, (cutoff + offset) / 10.0) * 5.86), resonance, true);
            UsfVoice* voice = zone->makeVoice();
            // Values 1 to 4 replace the samples' own loop type with the same codes readHeader
            // uses; other values leave it alone.
            static constexpr int32_t loopTypes[] = {0, 1, 4, -1, -3};
            if (b[19] >= 1 && b[19] <= 4)
                voice->setLoopType(loopTypes[b[19]]);
            bool failed = false;
            UsfSamp* sample = findOrMakeSample(folder, zones[z].sample, failed);
            // An unreadable sample ends the whole load, whereas a name that is not in the
            // directory only cost its zone above.
            if (failed)
                return kUsfReadError;
            voice->addSample(sample);
            if (zones[z].right >= 0) {
                UsfSamp* right = findOrMakeSample(folder, zones[z].right, failed);
                if (failed)
                    return kUsfReadError;
                voice->addSample(right);
                // The two halves carry the stereo picture themselves, so the zone is centred.
                zone->setPan(0);
            }
            // A fixed-pitch zone is tuned as if its root were key 60: a root of 48 gives +1200
            // cents.
            if (K[132 + z] == 1 && sample->rootKey != 60)
                voice->setFineTune((60 - sample->rootKey) * 100);
        }
        if (!any)
            continue;
        // Placed after the loop because the fades depend on the zones made there.
        if (K[30] != 0)
            group->computeVelocityFades(127, 127);
        UsfEnv* amp = group->addEnvelope(kUsfEnvAkai, 0);
        amp->addStage(1, 0, K[12]);
        amp->addStage(3, 99, K[13]);
        amp->addStage(4, K[14], K[15]);
        amp->addKeyScale(130, 0, usfS13Signed(K[16]));
        amp->addKeyScale(130, 2, usfS13Signed(K[17]));
        // One byte scales both the second and the third stage.
        amp->addKeyScale(136, 1, usfS13Signed(K[19]));
        amp->addKeyScale(136, 2, usfS13Signed(K[19]));
        amp->addKeyScale(137, 2, usfS13Signed(K[18]));
        UsfEnv* filter = group->addEnvelope(kUsfEnvAkai, 1);
        filter->addStage(1, 0, K[20]);
        // The longer layout has two middle stages instead of one, which moves the release from
        // stage 2 to stage 3. Key scales name stages by position, so the order of the addStage
        // calls matters.
        if (s3000) {
            filter->addStage(3, K[156], K[157]);
            filter->addStage(3, K[158], K[21]);
        } else {
            filter->addStage(3, 99, K[21]);
        }
        filter->addStage(4, K[22], K[23]);
        int32_t release = s3000 ? 3 : 2;
        filter->addKeyScale(130, 0, usfS13Signed(K[24]));
        filter->addKeyScale(130, release, usfS13Signed(K[25]));
        filter->addKeyScale(136, 1, usfS13Signed(K[27]));
        filter->addKeyScale(136, release, usfS13Signed(K[27]));
        filter->addKeyScale(137, release, usfS13Signed(K[26]));
        // From here on the program owns the keygroup.
        program->appendChild(group.release());
    }
    return kUsfOk;
}
