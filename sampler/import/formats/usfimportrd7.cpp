/*
 * Turns a Roland S-7xx disk into browsable tables and, on request, into bank programs.
 * readDirectories fills the tables in an order where later steps use earlier results, and keeps
 * maps from on-disk slot numbers to table indices. The program, voice and sample lists stay empty
 * until OpenFile selects a performance, which resolves its patches and pairs up their samples.
 * LoadProgram then reads one patch and its partials again from disk, merges neighbouring keys into
 * zones and passes them to buildZone. Sample frames are not loaded there: FillSample stores a byte
 * offset, from which ReadSampleData follows the cluster chain.
 */
#include "sampler/import/formats/usfimportrd7.h"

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
using platform::sys::loadLE24;
using platform::sys::loadLE32;

int32_t usfRd7S8(uint8_t b)
{
    return static_cast<int8_t>(b);
}

// A directory entry's name: in use when its first byte is 1 to 127. The text
// is cleaned and zero-padded to the buffer's end.
bool usfRd7Name(const uint8_t* bytes, char (&name)[20])
{
    if (bytes[0] < 1 || bytes[0] > 127)
        return false;
    // Only 16 bytes are copied in, so the remaining zeros guarantee a terminator for cleanName and
    // strlen.
    char text[20] = {};
    std::memcpy(text, bytes, 16);
    UsfImportAdv::cleanName(text);
    // The zero fill matters beyond termination: nameHash reads 16 bytes whatever the text's
    // length, so leftover bytes would give equal names different hashes.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text, std::strlen(text));
    return true;
}

char usfRd7Lower(char c)
{
    // Folds ASCII letters only and ignores the locale, so hashes do not depend on the host's
    // settings.
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

} // namespace

// A run of neighbouring keys that play the same partial. LoadProgram fills it and buildZone turns
// it into one node of the program.
struct UsfImportRd7::Zone
{
    int32_t partial = -1;
    // Sample table indices of the partial's four slots, already resolved through sampleMap; -1
    // marks a slot without a sample.
    int32_t samples[4] = {-1, -1, -1, -1};
    int32_t keyLow = 0;
    int32_t keyHigh = 0;
    // The start of the partial's 128-byte entry, kept raw. buildZone picks its parameters out by
    // byte offset, the highest being 106.
    uint8_t q[127] = {};
};

UsfImportRd7::UsfImportRd7(UsfData* source)
{
    setFormat(2, "Roland S7xx", 0);
    if (source != nullptr) {
        setData(source);
        readDirectories();
    }
}

UsfImportRd7::~UsfImportRd7() = default;

int32_t UsfImportRd7::rateFromCode(int32_t code)
{
    // Only the low four bits select a rate: 0x11 is masked to 1 and gives 44100. Codes 8 to 15
    // fall back to 44100 as well.
    static constexpr int32_t rates[] = {48000, 44100, 24000, 22050, 30000, 15000, 32000, 16000};
    code &= 0x0F;
    return code < 8 ? rates[code] : 44100;
}

int32_t UsfImportRd7::loopTypeFromMode(int32_t loopMode, bool odd)
{
    static constexpr int32_t types[] = {1, 4, -3, 4, 3, -2, 2};
    // Modes outside 0 to 6 give -1. Mode 2 is the one entry the odd-disk flag changes: -3
    // normally, -1 on an odd disk.
    int32_t type = loopMode >= 0 && loopMode <= 6 ? types[loopMode] : -1;
    return odd && type == -3 ? -1 : type;
}

// XORs the 16 lower-cased name bytes as four little-endian words. Word order is lost, so
// "ABCDEFGH" and "EFGHABCD" hash alike and a hit still needs a name comparison. The buffer must
// hold 16 readable bytes.
uint32_t UsfImportRd7::nameHash(const char* buffer16)
{
    uint32_t hash = 0;
    for (int32_t w = 0; w < 4; ++w) {
        uint32_t word = 0;
        for (int32_t b = 0; b < 4; ++b)
            word |= uint32_t(uint8_t(usfRd7Lower(buffer16[4 * w + b]))) << (8 * b);
        hash ^= word;
    }
    return hash;
}

const UsfImportRd7::Sample* UsfImportRd7::getDiskSample(int32_t index) const
{
    return index >= 0 && size_t(index) < samples.size() ? &samples[size_t(index)] : nullptr;
}

const UsfImportRd7::SampleParams* UsfImportRd7::getSampleParams(int32_t index) const
{
    // Both sizes are tested because callers use one index for both tables, and sampleParams never
    // shrinks, so after a rescan it may be longer than samples.
    return index >= 0 && size_t(index) < samples.size() && size_t(index) < sampleParams.size()
               ? &sampleParams[size_t(index)]
               : nullptr;
}

const UsfImportRd7::Pair* UsfImportRd7::getPair(int32_t index) const
{
    return index >= 0 && size_t(index) < pairs.size() ? &pairs[size_t(index)] : nullptr;
}

// Slot numbers reach this as signed 16-bit values, so 0xFFFF arrives as -1 and is turned away by
// the same test as other out-of-range slots.
int32_t UsfImportRd7::mapSlot(const std::vector<int32_t>& map, int32_t slot)
{
    return slot >= 0 && size_t(slot) < map.size() ? map[size_t(slot)] : -1;
}

bool UsfImportRd7::ScanDisk()
{
    return readDirectories();
}

// Changes one character of a name that an earlier sample already has, ignoring case. It must run
// before the sample enters samplesByHash, or the sample would collide with itself. On return the
// hash belongs to the final name.
void UsfImportRd7::makeUnique(Sample& sample)
{
    int32_t marker = -1;
    // A marker has 256 values; past them the name stays as it is.
    for (int32_t tries = 0; tries < 256; ++tries) {
        // The hash is taken again on each pass, since the marker written below changes the name
        // and with it the bucket to search.
        sample.hash = nameHash(sample.name);
        bool collides = false;
        auto range = samplesByHash.equal_range(sample.hash);
        for (auto it = range.first; it != range.second && !collides; ++it)
            collides = equalsNoCase(samples[size_t(it->second)].name, sample.name);
        if (!collides)
            return;
        if (marker < 0) {
            // The first blank from position 5 on takes the marker: a second "PIANO C4" becomes
            // "PIANO1C4", and a third "PIANO2C4".
            for (int32_t i = 5; i <= 15 && marker < 0; ++i) {
                if (sample.name[i] == ' ')
                    marker = i;
            }
            // With no blank, a name with '-' at position 14 is marked at 13. That keeps its last
            // two characters, so a name ending in "-L" or "-R" can still be paired by
            // collectSamples.
            if (marker < 0)
                marker = sample.name[14] == '-' ? 13 : 15;
            sample.name[marker] = '1';
        } else {
            ++sample.name[marker];
        }
    }
    // The last pass changed the name after hashing it, so the hash has to be refreshed here.
    sample.hash = nameHash(sample.name);
}

// Rebuilds the tables from the current source and drops the current selection. It returns true
// even if nothing could be read; such a disk simply has empty tables.
bool UsfImportRd7::readDirectories()
{
    setSourceSwap(false);
    volumes.clear();
    performances.clear();
    patches.clear();
    partials.clear();
    samples.clear();
    samplesByHash.clear();
    // The maps are sized to the directory capacities and start at -1, so slots a scan never
    // reaches resolve to nothing.
    performanceMap.assign(kMaxPerformances, -1);
    patchMap.assign(kMaxPatches, -1);
    partialMap.assign(kMaxPartials, -1);
    sampleMap.assign(kMaxSamples, -1);

    // The signature is the XOR of the first 4000 bytes taken as 32-bit words. If they cannot be
    // read it stays 0, which does not match kOddSignature, and the disk is treated as an ordinary
    // one.
    uint32_t words[1000];
    uint32_t signature = 0;
    if (readSourceAt(0, words, 4, 1000)) {
        for (uint32_t w : words)
            signature ^= w;
    }
    diskSignature = static_cast<int32_t>(signature);
    oddDisk = signature == kOddSignature;
    std::memset(diskText, 0, sizeof diskText);
    readSourceAt(256, diskText, 1, 16);
    diskText[16] = 0;

    // Counts that cannot be read leave an empty disk.
    uint8_t countBytes[10] = {};
    if (!readSourceAt(276, countBytes, 1, sizeof countBytes))
        std::memset(countBytes, 0, sizeof countBytes);
    // In order: volumes, performances, patches, partials, samples.
    int32_t counts[5];
    for (int32_t i = 0; i < 5; ++i)
        counts[i] = loadLE16(countBytes + 2 * i);

    // A failed read of this table does not stop the scan. Names and parameters stay usable, and
    // ReadSampleData returns 0 frames.
    clusters.assign(kClusterCount, 0);
    clustersValid = readSourceAt(kClusterTable, clusters.data(), 2, kClusterCount);

    // Each directory is scanned slot by slot to its count, its table's
    // capacity, the end of its area or the first entry that cannot be read.
    auto scan = [this](int64_t area, int64_t areaEnd, int32_t entryBytes, int32_t count, int32_t capacity,
                       std::vector<int32_t>* map, auto&& take, auto&& size) {
        std::vector<uint8_t> entry(size_t(entryBytes), 0);
        // The count is compared with entries taken, not slots passed, so gaps do not cut a
        // directory short: with a count of 2 and names in slots 0 and 5, the scan goes on through
        // slot 5.
        for (int32_t s = 0; size() < count && size() < capacity; ++s) {
            int64_t at = area + int64_t(s) * entryBytes;
            if (at + entryBytes > areaEnd || !readSourceAt(at, entry.data(), 1, entryBytes))
                break;
            take(entry.data(), at);
            if (map != nullptr && size_t(s) < map->size())
                (*map)[size_t(s)] = size() - 1;
        }
    };

    // The start of the next directory serves as the end of this one, so an inflated count cannot
    // make the scan read foreign bytes as entries.
    scan(kVolumeDirectory, kPerformanceDirectory, 256, counts[0], kMaxVolumes, nullptr,
         [this](const uint8_t* e, int64_t at) {
             Volume v;
             if (!usfRd7Name(e, v.name))
                 return;
             v.position = at;
             // Slot numbers are kept raw here because performanceMap is not filled until the next
             // scan; selectVolume resolves them.
             for (int32_t i = 0; i < 64; ++i)
                 v.performances[i] = int16_t(loadLE16(e + 32 + 2 * i));
             volumes.push_back(v);
         },
         [this] { return int32_t(volumes.size()); });
    scan(kPerformanceDirectory, kPatchDirectory, 512, counts[1], kMaxPerformances, &performanceMap,
         [this](const uint8_t* e, int64_t at) {
             Performance p;
             if (!usfRd7Name(e, p.name))
                 return;
             p.position = at;
             for (int32_t i = 0; i < kPatchSlots; ++i)
                 p.patches[i] = int16_t(loadLE16(e + 256 + 2 * i));
             p.orphan = true;
             performances.push_back(p);
         },
         [this] { return int32_t(performances.size()); });
    scan(kPatchDirectory, kPartialDirectory, 512, counts[2], kMaxPatches, &patchMap,
         [this](const uint8_t* e, int64_t at) {
             Entry p;
             if (!usfRd7Name(e, p.name))
                 return;
             p.position = at;
             patches.push_back(p);
         },
         [this] { return int32_t(patches.size()); });
    scan(kPartialDirectory, kSampleDirectory, 128, counts[3], kMaxPartials, &partialMap,
         [this](const uint8_t* e, int64_t at) {
             Entry p;
             if (!usfRd7Name(e, p.name))
                 return;
             p.position = at;
             partials.push_back(p);
         },
         [this] { return int32_t(partials.size()); });
    scan(kSampleDirectory, kDataArea, 48, counts[4], kMaxSamples, &sampleMap,
         [this](const uint8_t* e, int64_t at) {
             Sample s;
             if (!usfRd7Name(e, s.name))
                 return;
             s.position = at;
             // Order matters: the name is settled first, then indexed under its final hash with
             // the position push_back is about to give it.
             makeUnique(s);
             samplesByHash.emplace(s.hash, int32_t(samples.size()));
             samples.push_back(s);
         },
         [this] { return int32_t(samples.size()); });
    // Parameter entries are matched to samples by order, not by slot: the k-th used entry belongs
    // to samples[k]. This scan therefore has to follow the sample scan, whose size also limits k.
    int32_t k = 0;
    const auto sampleCount = int32_t(samples.size());
    scan(kParamDirectory, kVolumeDirectory, 32, sampleCount, kMaxSamples, nullptr,
         [this, &k](const uint8_t* e, int64_t) {
             if (e[0] < 1 || e[0] > 127)
                 return;
             samples[size_t(k)].firstCluster = loadLE16(e + 28);
             samples[size_t(k)].spare = loadLE16(e + 30);
             ++k;
         },
         [&k] { return k; });

    mode = volumes.empty() ? 2 : 1;
    // Needs both the entry positions and the first clusters, so it comes after the last scan.
    readSampleParameters(sampleCount);
    // The selection below holds indices into the tables just replaced, so none of it may survive a
    // rescan.
    rootMarker[0] = 0;
    currentVolume = -1;
    currentPerformance = -1;
    volumePerformances.clear();
    patchList.clear();
    pairs.clear();
    pairSampleCount = 0;
    return true;
}

void UsfImportRd7::readSampleParameters(int32_t count)
{
    if (sampleParams.size() < size_t(count))
        sampleParams.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        SampleParams& p = sampleParams[size_t(i)];
        // Elements are reused between scans, so each is reset before filling; an early continue
        // then leaves defaults and not an older disk's values.
        p = SampleParams();
        const Sample& s = samples[size_t(i)];
        // Set before the read that may fail. Cluster 2, for example, starts at byte 2 * 9216 +
        // 0x2B1000 = 2840576.
        p.dataPosition = int64_t(s.firstCluster) * kClusterBytes + kDataArea;
        uint8_t e[48];
        // An entry that cannot be read describes an empty sample.
        if (!readSourceAt(s.position, e, 1, sizeof e))
            continue;
        p.sampleRate = static_cast<uint16_t>(rateFromCode(e[44]));
        p.start = int32_t(loadLE24(e + 17));
        // The length is stored in clusters and end is the last frame, inclusive: 3 clusters give 3
        // * 4608 - 1 = 13823, and 0 clusters give -1.
        p.end = loadLE16(e + 42) * kClusterFrames - 1;
        // The test spans four bytes while the value uses three. FF FF FF 00 means loop start 0,
        // but with a nonzero fourth byte the start is taken as 0xFFFFFF.
        uint32_t loopWord = loadLE32(e + 21);
        p.loopStart = loopWord == 0x00FFFFFF ? 0 : int32_t(loadLE24(e + 21));
        p.loopEnd = int32_t(loadLE24(e + 25));
        p.unused = static_cast<int16_t>(usfRd7S8(e[38]));
        p.loopType = loopTypeFromMode(e[36], oddDisk);
        p.rootKey = e[45];
    }
}

// The match is exact, including case, and the first of several equal names wins.
int32_t UsfImportRd7::findVolume(const char* name) const
{
    for (size_t i = 0; i < volumes.size(); ++i) {
        if (std::strcmp(volumes[i].name, name) == 0)
            return int32_t(i);
    }
    return -1;
}

int32_t UsfImportRd7::findPerformance(const char* name) const
{
    for (size_t i = 0; i < performances.size(); ++i) {
        if (std::strcmp(performances[i].name, name) == 0)
            return int32_t(i);
    }
    return -1;
}

void UsfImportRd7::selectVolume(int32_t index)
{
    // Selecting the current volume again keeps its list, and a bad index leaves the selection
    // untouched.
    if (index == currentVolume || index < 0 || size_t(index) >= volumes.size())
        return;
    volumePerformances.clear();
    const Volume& v = volumes[size_t(index)];
    if (std::strcmp(v.name, "_Orphan_perf") == 0) {
        for (size_t p = 0; p < performances.size(); ++p) {
            if (performances[p].orphan)
                volumePerformances.push_back(int32_t(p));
        }
    } else {
        for (int16_t slot : v.performances) {
            int32_t p = mapSlot(performanceMap, slot);
            if (p >= 0)
                volumePerformances.push_back(p);
        }
    }
    // Forces the next selectPerformance to rebuild its lists even for the same index. The old
    // patch and pair lists stay in place until then.
    currentPerformance = -1;
    currentVolume = index;
}

void UsfImportRd7::selectPerformance(int32_t index)
{
    if (index == currentPerformance || index < 0 || size_t(index) >= performances.size())
        return;
    // collectSamples appends to pairs and counts on from pairSampleCount, so both must be cleared
    // before the first patch.
    patchList.clear();
    pairs.clear();
    pairSampleCount = 0;
    for (int16_t slot : performances[size_t(index)].patches) {
        int32_t patch = mapSlot(patchMap, slot);
        if (patch < 0)
            continue;
        // A patch named by two slots is listed twice, but its samples are collected only once.
        patchList.push_back(patch);
        collectSamples(patch);
    }
    currentPerformance = index;
}

// Adds the samples a patch reaches through its key table and partials to the performance's pairs.
// Unreadable entries are skipped, so the lists may be incomplete without an error being reported.
void UsfImportRd7::collectSamples(int32_t patch)
{
    uint8_t slots[2 * kKeys];
    if (!readSourceAt(patches[size_t(patch)].position + 256, slots, 1, sizeof slots))
        return;
    // One partial often covers many keys; remembering it here means its entry is read once per
    // patch.
    std::vector<int32_t> used;
    for (int32_t k = 0; k < kKeys; ++k) {
        int32_t partial = mapSlot(partialMap, int16_t(loadLE16(slots + 2 * k)));
        if (partial >= 0 && std::find(used.begin(), used.end(), partial) == used.end())
            used.push_back(partial);
    }
    for (int32_t partial : used) {
        // 66 bytes are just enough: the fourth sample number sits at 16 + 16 * 3 = 64 and takes
        // two bytes.
        uint8_t q[66];
        if (!readSourceAt(partials[size_t(partial)].position, q, 1, sizeof q))
            continue;
        for (int32_t t = 0; t < 4; ++t) {
            int32_t s = mapSlot(sampleMap, int16_t(loadLE16(q + 16 + 16 * t)));
            if (s < 0)
                continue;
            // Keeps a sample in one pair at most, however many partials and patches share it.
            bool placed = std::any_of(pairs.begin(), pairs.end(),
                                      [s](const Pair& p) { return p.left == s || p.right == s; });
            if (placed)
                continue;
            // At the cap the whole patch stops, even if the next sample would have completed an
            // existing pair.
            if (pairs.size() >= size_t(kMaxPairs))
                return;
            Sample& sample = samples[size_t(s)];
            size_t length = std::strlen(sample.name);
            // Only the final letter decides the side, and it must be a capital; no separator
            // before it is required.
            char last = length > 0 ? sample.name[length - 1] : 0;
            bool left = last == 'L';
            bool right = last == 'R';
            bool joined = false;
            if (left || right) {
                char other[20];
                std::memcpy(other, sample.name, sizeof other);
                other[length - 1] = left ? 'R' : 'L';
                // Looks for a pair whose free side is this one and whose other name differs only
                // in the last letter. After "STRINGS-L" has opened a pair, "STRINGS-R" fills its
                // right side.
                for (Pair& p : pairs) {
                    int32_t opposite = left ? p.right : p.left;
                    int32_t missing = left ? p.left : p.right;
                    if (opposite < 0 || missing >= 0 || std::strcmp(samples[size_t(opposite)].name, other) != 0)
                        continue;
                    (left ? p.left : p.right) = s;
                    // The link is set in both directions, since buildZone may meet either half
                    // first.
                    sample.partner = opposite;
                    samples[size_t(opposite)].partner = s;
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                // An unmatched R goes to the right, anything else to the left. Resetting partner
                // also drops a link left by a previously open performance.
                Pair p;
                (right ? p.right : p.left) = s;
                sample.partner = -1;
                pairs.push_back(p);
            }
            // Counts halves, not pairs, which gives the range of indices sampleOfHalf can resolve.
            ++pairSampleCount;
        }
    }
}

// Listing is not free of side effects: it also moves the current volume, and GetFileCount and
// GetFileName follow it.
int32_t UsfImportRd7::ListFolder(const char* path, UsfList& files, UsfList& folders)
{
    int32_t parts = splitPath(path);
    if (parts == 0) {
        folders.add("Roland");
        return kUsfOk;
    }
    if (parts == 1) {
        if (mode == 1) {
            currentVolume = -1;
            for (const Volume& v : volumes)
                folders.add(v.name);
        }
        return kUsfOk;
    }
    if (parts == 2) {
        if (mode != 1)
            return kUsfOk;
        int32_t v = findVolume(getPathPart(1));
        if (v < 0)
            return kUsfNotFound;
        selectVolume(v);
        for (int32_t p : volumePerformances)
            files.add(performances[size_t(p)].name);
        return kUsfOk;
    }
    return kUsfNotFound;
}

// Moves the position that the folder and file getters report from. An empty path means the level
// above "Roland", shown through rootMarker; any other path clears the marker, even when it is then
// not found.
int32_t UsfImportRd7::OpenFolder(const char* path)
{
    int32_t parts = splitPath(path);
    if (parts == 0) {
        std::snprintf(rootMarker, sizeof rootMarker, "Roland");
        return kUsfOk;
    }
    rootMarker[0] = 0;
    if (parts < 0)
        return kUsfNotFound;
    if (mode == 1) {
        if (parts == 1) {
            currentVolume = -1;
            return kUsfOk;
        }
        int32_t v = findVolume(getPathPart(1));
        if (v < 0)
            return kUsfNotFound;
        selectVolume(v);
        return parts == 2 ? kUsfOk : kUsfNotFound;
    }
    return parts == 1 ? kUsfOk : kUsfNotFound;
}

int32_t UsfImportRd7::GetFolderCount()
{
    if (rootMarker[0] != 0)
        return 1;
    if (mode == 1 && currentVolume < 0)
        return int32_t(volumes.size());
    return 0;
}

const char* UsfImportRd7::GetFolderName(int32_t index)
{
    if (rootMarker[0] != 0)
        return index == 0 ? rootMarker : nullptr;
    if (index < 0)
        return nullptr;
    if (currentVolume < 0)
        return size_t(index) < volumes.size() ? volumes[size_t(index)].name : nullptr;
    return size_t(index) < volumePerformances.size() ? performances[size_t(volumePerformances[size_t(index)])].name
                                                     : nullptr;
}

int32_t UsfImportRd7::GetFileCount()
{
    if (mode == 1)
        return currentVolume < 0 ? 0 : int32_t(volumePerformances.size());
    return int32_t(performances.size());
}

// The returned text lies in the performance table and is valid until the next scan.
const char* UsfImportRd7::GetFileName(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (mode == 1) {
        if (currentVolume < 0 || size_t(index) >= volumePerformances.size())
            return nullptr;
        return performances[size_t(volumePerformances[size_t(index)])].name;
    }
    return size_t(index) < performances.size() ? performances[size_t(index)].name : nullptr;
}

// The path is root, volume, performance on a disk with volumes, and root, performance otherwise.
// The performance is looked up by name in the whole table, and the current volume does not change.
int32_t UsfImportRd7::OpenFile(const char* path)
{
    int32_t parts = splitPath(path);
    int32_t wanted = mode == 1 ? 3 : 2;
    if (parts != wanted)
        return kUsfNotFound;
    int32_t p = findPerformance(getPathPart(wanted - 1));
    if (p < 0)
        return kUsfNotFound;
    selectPerformance(p);
    return kUsfOk;
}

const char* UsfImportRd7::GetProgramName(int32_t index)
{
    if (index < 0 || size_t(index) >= patchList.size())
        return nullptr;
    return patches[size_t(patchList[size_t(index)])].name;
}

// A full pair is named after its left half without the last two characters: "STRINGS-L" gives
// "STRINGS". That text sits in a shared member buffer, so the next call for a full pair overwrites
// it.
const char* UsfImportRd7::GetVoiceName(int32_t index)
{
    const Pair* p = getPair(index);
    if (p == nullptr)
        return nullptr;
    if (p->left >= 0 && p->right >= 0) {
        std::memcpy(voiceName, samples[size_t(p->left)].name, sizeof voiceName);
        voiceName[16] = 0;
        size_t length = std::strlen(voiceName);
        voiceName[length >= 2 ? length - 2 : 0] = 0;
        cleanName(voiceName);
        return voiceName;
    }
    int32_t s = p->left >= 0 ? p->left : p->right;
    return s >= 0 ? samples[size_t(s)].name : nullptr;
}

// Builds a voice with one sample per present half, left first. If a half fails, the partly built
// voice is destroyed and null returned; otherwise the caller owns the result.
UsfVoice* UsfImportRd7::NewVoice(int32_t index)
{
    const Pair* p = getPair(index);
    if (p == nullptr)
        return nullptr;
    auto voice = std::make_unique<UsfVoice>();
    for (int32_t s : {p->left, p->right}) {
        if (s < 0)
            continue;
        UsfSamp* sample = voice->newSample();
        if (sample == nullptr || FillSample(s, sample) == 0)
            return nullptr;
    }
    return voice.release();
}

int32_t UsfImportRd7::sampleOfHalf(int32_t i) const
{
    if (i < 0)
        return -1;
    for (const Pair& p : pairs) {
        for (int32_t s : {p.left, p.right}) {
            // The counter drops only for present halves. With pairs (3, 7) and (-1, 5), numbers 0,
            // 1 and 2 give samples 3, 7 and 5, and 3 gives -1.
            if (s >= 0 && i-- == 0)
                return s;
        }
    }
    return -1;
}

const char* UsfImportRd7::GetSampleName(int32_t index)
{
    int32_t s = sampleOfHalf(index);
    return s < 0 ? nullptr : samples[size_t(s)].name;
}

UsfSamp* UsfImportRd7::NewSample(int32_t index)
{
    int32_t s = sampleOfHalf(index);
    if (s < 0)
        return nullptr;
    auto sample = std::make_unique<UsfSamp>();
    FillSample(s, sample.get());
    return sample.release();
}

// Searches the whole disk's sample table, so it works without an open performance. The caller owns
// the sample returned.
UsfSamp* UsfImportRd7::NewSampleFromPath(const char* path)
{
    if (splitPath(path) != 2)
        return nullptr;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::strcmp(samples[i].name, getPathPart(1)) == 0) {
            auto sample = std::make_unique<UsfSamp>();
            FillSample(int32_t(i), sample.get());
            return sample.release();
        }
    }
    return nullptr;
}

UsfStream* UsfImportRd7::OpenStream(UsfSamp* sample)
{
    if (sample == nullptr)
        return nullptr;
    auto* stream = new UsfStreamDisk;
    stream->bind(this, sample);
    return stream;
}

int32_t UsfImportRd7::FillSample(int32_t index, UsfSamp* sample)
{
    const SampleParams* p = getSampleParams(index);
    if (p == nullptr || sample == nullptr)
        return 0;
    sample->setStorage(kUsfStoreRoland);
    sample->setName(samples[size_t(index)].name);
    sample->bitsPerSample = 16;
    sample->channels = 1;
    sample->sampleRate = p->sampleRate;
    sample->setRootKey(p->rootKey);
    sample->setTune(0, 0);
    // end is inclusive, so adding 1 gives the frame count: 13823 becomes 13824, and the -1 of an
    // empty sample becomes 0.
    sample->setRange(p->end + 1, p->start, 0);
    // Has to be a cluster start inside the data area, because ReadSampleData turns it back into a
    // cluster number.
    sample->dataOffset = p->dataPosition;
    sample->setLoop(p->loopStart, p->loopEnd);
    sample->setLoopType(p->loopType);
    return 1;
}

// Reads count frames from frame first by walking the chain from its start. The result is the
// number of frames delivered, which is smaller than count when the sample, the disk or a read ends
// early.
int32_t UsfImportRd7::ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t first, int32_t count)
{
    if (sample == nullptr || buffer == nullptr || count <= 0 || first < 0 || !clustersValid ||
        sample->dataOffset < kDataArea)
        return 0;
    // Reverses the sum made in readSampleParameters: offset 2840576 gives cluster 2.
    int64_t c = (sample->dataOffset - kDataArea) / kClusterBytes;
    // The chain has as many clusters as the sample; a longer one is a loop.
    int64_t steps = (int64_t(std::max(sample->frameCount, 0)) + kClusterFrames - 1) / kClusterFrames;
    const int64_t diskSize = UsfGetDataSize();
    // The sample frame at which the current cluster begins.
    int64_t b = 0;
    int32_t done = 0;
    for (int64_t step = 0; step < steps && done < count; ++step) {
        if (c < 0 || c >= kClusterCount)
            break;
        int64_t clusterStart = kDataArea + c * kClusterBytes;
        if (clusterStart >= diskSize)
            break;
        // Clusters before first are only stepped over. For first 5000 and count 10000, the second
        // cluster gives 9216 - 5000 = 4216 frames from byte 784, the third gives 4608 and the
        // fourth the last 1176.
        if (b <= first && first < b + kClusterFrames) {
            auto n = static_cast<int32_t>(std::min<int64_t>(b + kClusterFrames - first, count - done));
            if (!readSourceAt(clusterStart + (first - b) * 2, buffer + done, 2, n))
                break;
            first += n;
            done += n;
        }
        b += kClusterFrames;
        // An entry holds the number of the next cluster. No end mark is looked for; the step limit
        // ends the walk.
        c = clusters[size_t(c)];
    }
    return done;
}

int32_t UsfImportRd7::LoadProgram(int32_t index, UsfBank* bank)
{
    if (index < 0 || size_t(index) >= patchList.size() || bank == nullptr)
        return kUsfNotFound;
    const Entry& patch = patches[size_t(patchList[size_t(index)])];
    UsfFolder* folder = bank->findFolder("Roland");
    if (folder == nullptr)
        folder = bank->newFolder("Roland", this);

    // The patch entry splits at byte 256: 240 parameter bytes from 16 up to there, then 88
    // two-byte partial slots. Both parts are read before newProgram, so a failure here adds no
    // program to the bank.
    uint8_t slots[2 * kKeys];
    if (!readSourceAt(patch.position + 256, slots, 1, sizeof slots) ||
        !readSourceAt(patch.position + 16, patchParams, 1, sizeof patchParams))
        return kUsfReadError;
    UsfProg* program = bank->newProgram(patch.name);

    std::vector<Zone> zones;
    int32_t previous = -1;
    for (int32_t k = 0; k < kKeys; ++k) {
        // The table's first key is number 21, its last 108.
        int32_t key = 21 + k;
        int32_t partial = mapSlot(partialMap, int16_t(loadLE16(slots + 2 * k)));
        if (partial < 0) {
            // A silent key ends the run. Without this reset, the same partial after a gap would
            // stretch the old zone across it: keys 21-30 and 32-40 must become two zones.
            previous = -1;
            continue;
        }
        if (partial == previous) {
            // previous is not negative only once a zone has been pushed, so back() has an element
            // here.
            zones.back().keyHigh = key;
            continue;
        }
        Zone zone;
        zone.partial = partial;
        // A zone starting at the lowest table key is extended down to 0; the top end gets no such
        // extension.
        zone.keyLow = key == 21 ? 0 : key;
        zone.keyHigh = key;
        zones.push_back(zone);
        previous = partial;
    }
    for (Zone& zone : zones) {
        if (!readSourceAt(partials[size_t(zone.partial)].position, zone.q, 1, sizeof zone.q))
            return kUsfReadError;
        for (int32_t t = 0; t < 4; ++t)
            zone.samples[t] = mapSlot(sampleMap, int16_t(loadLE16(zone.q + 16 + 16 * t)));
    }

    const uint8_t* P = patchParams;
    // Both bytes are signed and the first counts hundreds: -1 and 50 give -50.
    program->setTune(usfRd7S8(P[9]) * 100 + usfRd7S8(P[10]));
    program->setVolume(usfRd7S8(P[3]) / 127.0f);
    program->setTranspose(usfRd7S8(P[8]) * 12);
    program->setBendRange(usfRd7S8(P[208]), usfRd7S8(P[209]));
    program->addLfo();
    for (const Zone& zone : zones)
        buildZone(zone, program, folder);
    return kUsfOk;
}

// The name is the key within the folder, so zones and programs using one disk sample share one
// bank sample. This relies on makeUnique having separated equal names during the scan. A sample
// found there is filled again with the disk's values.
UsfSamp* UsfImportRd7::findOrMakeSample(UsfFolder* folder, int32_t index)
{
    const char* name = samples[size_t(index)].name;
    UsfSamp* sample = folder->findSample(name);
    if (sample == nullptr)
        sample = folder->newSample(name);
    FillSample(index, sample);
    return sample;
}

// Makes one node for the zone, carrying its key range, envelopes and overall level, and below it
// one child for each sample slot or stereo pair.
void UsfImportRd7::buildZone(const Zone& zone, UsfProg* program, UsfFolder* folder)
{
    const uint8_t* Q = zone.q;
    UsfProg* node = program->newChild(partials[size_t(zone.partial)].name);
    node->setKeyRange(zone.keyLow, zone.keyHigh);
    // The square root lifts low settings: 127 gives 1.0, and 32 still gives about 0.5.
    node->setVolume(float(std::sqrt(Q[30] / 127.0)));
    UsfEnv* amp = node->addEnvelope(kUsfEnvRoland, 0);
    // The amplitude stages read signed bytes, while the filter stages below take theirs as
    // unsigned.
    amp->addStage(1, 0, usfRd7S8(Q[103]));
    amp->addStage(3, usfRd7S8(Q[100]), usfRd7S8(Q[104]));
    amp->addStage(3, usfRd7S8(Q[101]), usfRd7S8(Q[105]));
    amp->addStage(4, usfRd7S8(Q[102]), usfRd7S8(Q[106]));
    UsfEnv* filter = node->addEnvelope(kUsfEnvRoland, 1);
    filter->addStage(1, Q[83], Q[86]);
    filter->addStage(3, Q[84], Q[87]);
    filter->addStage(3, Q[85], Q[88]);
    filter->addStage(4, Q[82], Q[89]);
    node->setTune(usfRd7S8(Q[45]) * 100 + usfRd7S8(Q[46]));

    // A working copy, because slots used up as partners are blanked while the zone itself is
    // const.
    int32_t slots[4];
    std::copy(std::begin(zone.samples), std::end(zone.samples), slots);
    for (int32_t t = 0; t < 4; ++t) {
        int32_t s = slots[t];
        if (s < 0)
            continue;
        int32_t partnerSlot = -1;
        int32_t partner = samples[size_t(s)].partner;
        // Only later slots are searched, since earlier ones have had their turn. With slots {3, 7,
        // 3, -1} and 3 and 7 partners, the first two merge and the third becomes a child of its
        // own.
        for (int32_t u = t + 1; partner >= 0 && u < 4 && partnerSlot < 0; ++u) {
            if (slots[u] == partner)
                partnerSlot = u;
        }
        UsfProg* child = node->newChild(nullptr);
        UsfVoice* voice = child->makeVoice();
        voice->addSample(findOrMakeSample(folder, s));
        // Shifts the base so that offsets 18 to 25 address slot t's own 16-byte block.
        const uint8_t* slot = Q + 16 * t;
        child->setVelocityRange(slot[23], slot[25]);
        child->setTune(usfRd7S8(slot[21]) * 100 + usfRd7S8(slot[22]));
        // Steps of one eighth: 8 gives 1.0 and -4 gives -0.5.
        child->setKeyTracking(float(usfRd7S8(slot[18]) * 0.125));
        int32_t pan = usfRd7S8(slot[20]);
        // 32 maps to 1.0 and -16 to -0.5; values above 32 mean centre.
        child->setPan(pan > 32 ? 0.0f : pan / 32.0f);
        child->setVolume(float(std::sqrt(slot[19] / 127.0)));
        if (partnerSlot >= 0) {
            voice->addSample(findOrMakeSample(folder, partner));
            // Replaces the pan set above, so it has to come after it. The child keeps the first
            // slot's velocity range, tuning and level; the partner slot's own settings are not
            // read.
            child->setPan(0);
            // Prevents the partner from getting a second child when the loop reaches its slot.
            slots[partnerSlot] = -1;
        }
    }
}
