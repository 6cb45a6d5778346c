/*
 * Reads Giga instruments from a RIFF "DLS " file and builds a program of regions, each with one
 * leaf per usable dimension region. OpenFile scans the file once and fills two tables, programs
 * and samples; LoadProgram walks the chunks again for one instrument and refers to waves by their
 * index in the samples table. readRegion collects the dimension layout in a Region, and
 * readDimRegion uses it to turn an index into velocity, controller and key ranges. FillSample,
 * NewVoice and OpenStream work from the samples table, so they need an earlier OpenFile.
 */
#include "sampler/import/formats/usfimportgig.h"

#include "platform/sys/byteorder.h"
#include "sampler/import/formats/usfstreamgiga.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using platform::sys::loadLE16;
using platform::sys::loadLE32;

// The highest byte used is 140 + 7, the velocity limit of the eighth dimension in version 3.
constexpr int32_t kGigArticulationBytes = 148;

// Times in seconds and rates in Hz, stored as 2^(v / 78643200).
float gigTime(const uint8_t* p)
{
    auto v = static_cast<int32_t>(loadLE32(p));
    // The smallest value stands for zero, which a power of two can't reach.
    if (v == INT32_MIN)
        return 0.0f;
    // The divisor is 1200 * 65536, so the value is in cents with 16 fraction bits: 0 gives 1.0,
    // 78643200 gives 2.0 and -78643200 gives 0.5.
    return static_cast<float>(std::pow(2.0, double(v) / 78643200.0));
}

// Translates the controller byte of an articulation to a controller number, or -1 for none. The
// special cases must be tested first, because the arithmetic below would give them ordinary
// numbers.
int32_t gigCrossfadeController(int32_t c)
{
    switch (c) {
    case 0: return -1;
    case 1: return 64;
    case 9: return 67;
    case 47: return kUsfCtlChannelPressure;
    case 255: return kUsfCtlVelocity;
    default: break;
    }
    // Two codes share each step, and the corrections add up as the code passes each gap in the
    // controller numbers. Code 3 gives 1, code 17 gives 8 + 1 - 1 + 6 + 2 = 16, and code 29 gives
    // 14 + 1 - 1 + 6 + 2 + 45 + 13 = 80.
    int32_t base = (c - 1) / 2;
    if (c >= 6)
        base += 1;
    if (c >= 8)
        base -= 1;
    if (c >= 12)
        base += 6;
    if (c >= 16)
        base += 2;
    if (c >= 24)
        base += 45;
    if (c >= 28)
        base += 13;
    if (c >= 36)
        base += 7;
    return base;
}

} // namespace

// Working data for one region, discarded when readRegion returns. readRegion fills the layout and
// the wave numbers; readDimRegion writes upper as it goes and reads back entries of lower index.
struct UsfImportGig::Region
{
    // One dimension's bit field within the index of a dimension region. With mask 12 and shift 2,
    // index 9 lies in zone (9 & 12) >> 2 = 2.
    struct Dim
    {
        int32_t type = 0;
        int32_t bits = 0;
        int32_t shift = 0;
        int32_t mask = 0;
        int32_t zoneCount = 0;

        // Shift and bits are bytes from the file, and the limit of 30 keeps the shift defined for
        // int32_t whatever they hold.
        int32_t zoneOf(int32_t j) const { return (j & mask) >> std::min(shift, 30); }
        int32_t zones() const { return 1 << std::min(bits, 30); }
    };

    int32_t velocityLow = 0;
    Dim dims[8];
    int32_t count = 0;
    int32_t waves[kMaxDimRegions] = {};
    int32_t channelDim = -1;
    int32_t velocityDim = -1;
    // Positions in dims of the dimensions that are neither channel nor velocity; readDimRegion
    // turns them into conditions on the leaf.
    int32_t others[5] = {};
    int32_t otherCount = 0;
    // The top velocity of each dimension region, from which the next velocity zone takes its lower
    // end.
    int32_t upper[kMaxDimRegions] = {};
};

UsfImportGig::UsfImportGig()
{
    setFormat(12, "Giga files", 0);
    addExtension(".gig", 12);
}

UsfImportGig::~UsfImportGig()
{
    programs.clear();
    samples.clear();
}

// Reads the current chunk as a name; the buffer must hold kMaxNameLength + 1 bytes. An empty or
// unreadable chunk gives an empty name.
void UsfImportGig::readName(char* buffer)
{
    buffer[0] = 0;
    int64_t length = std::min<int64_t>(getChunkSize(), kMaxNameLength);
    if (length <= 0 || !readSource(buffer, 1, length))
        length = 0;
    buffer[length] = 0;
    // Stops at the first zero byte, so padding after the name is ignored. 0xB4 is an acute accent
    // used as an apostrophe; other bytes outside ASCII become spaces.
    for (char* c = buffer; *c != 0; ++c) {
        auto u = static_cast<unsigned char>(*c);
        if (u == 0xB4)
            *c = '\'';
        else if (u >= 0x80)
            *c = ' ';
    }
    cleanName(buffer);
}

// Leaves the child as the current chunk, so the caller can read its contents straight away. Only
// the first child is looked at.
bool UsfImportGig::firstChildIs(int32_t depth, const char* id)
{
    return readChunk(depth) && isChunk(id, nullptr);
}

void UsfImportGig::readWave()
{
    t_smpl s;
    char name[kMaxNameLength + 1] = {};
    while (readChunk(3)) {
        // Zeroed for each chunk, so fields beyond the end of a short chunk read as 0.
        uint8_t b[52] = {};
        int64_t have = std::min<int64_t>(getChunkSize(), sizeof b);
        if (isChunk("fmt ", nullptr)) {
            if (!readSource(b, 1, have))
                break;
            s.channels = loadLE16(b + 2);
            s.sampleRate = loadLE32(b + 4);
            s.bitsPerSample = loadLE16(b + 14);
            if (s.channels == 0 || s.bitsPerSample == 0)
                break;
        } else if (isChunk("smpl", nullptr)) {
            if (!readSource(b, 1, have))
                continue;
            uint32_t unity = loadLE32(b + 12);
            if (unity <= 126)
                s.rootKey = static_cast<int32_t>(unity);
            auto fraction = static_cast<int32_t>(loadLE32(b + 16));
            // The fraction is read as signed and scaled to -50..49 cents: 0x40000000 gives 25. The
            // product needs 64 bits.
            s.fineTune = static_cast<int32_t>(int64_t(fraction) * 50 / (int64_t(1) << 31));
            // A loop past the 32-bit frame range is no loop.
            if (loadLE32(b + 28) != 0 && loadLE32(b + 44) <= uint32_t(INT32_MAX) && loadLE32(b + 48) <= uint32_t(INT32_MAX)) {
                // Only the first loop record is taken, and both ends are stored as they stand in
                // the chunk.
                s.loopStart = static_cast<int32_t>(loadLE32(b + 44));
                s.loopEnd = static_cast<int32_t>(loadLE32(b + 48));
            }
        } else if (isChunk("LIST", "INFO")) {
            if (firstChildIs(4, "INAM"))
                readName(name);
        } else if (isChunk("data", nullptr)) {
            // Remembers where the audio starts without reading it. countCompressedFrames relies on
            // this being the first byte after the chunk's size field.
            s.dataPosition = static_cast<int32_t>(std::min<int64_t>(tellSource(), INT32_MAX));
            // Uses the format read so far, so "fmt " has to come before "data". Stereo at 16 bits
            // gives 4 bytes a frame; a result of 0 is caught on the next line.
            const int64_t frameBytes = int64_t(s.bitsPerSample) * s.channels / 8;
            s.frameCount = frameBytes > 0 ? static_cast<int32_t>(std::min<int64_t>(getChunkSize() / frameBytes, INT32_MAX)) : 0;
        } else if (isChunk("ewav", nullptr)) {
            if (readSource(b, 1, have) && have >= 12)
                s.blockSize = static_cast<int32_t>(std::min<uint32_t>(loadLE32(b + 8), INT32_MAX));
        }
    }
    // A compressed wave's frames are counted when it is described.
    if (s.blockSize != 0)
        s.frameCount = 0;
    // Reached even when the format is unusable: regions refer to waves by number, so leaving one
    // out would shift all the later ones.
    samples.add(name, s);
}

int32_t UsfImportGig::OpenFile(const char* path)
{
    programs.clear();
    samples.clear();
    samples.setUnique();
    if (!openChunks(path, false))
        return kUsfCannotOpen;
    setChunkPadding();
    // Set back to the oldest version, since a file without a readable "vers" chunk would otherwise
    // keep that of the file opened before.
    version = 1;
    setFormat(12, "GigaSampler 1", 0);
    if (!readChunk(0) || !isChunk("RIFF", "DLS "))
        return kUsfInvalidFile;
    bool pool = false;
    while (readChunk(1)) {
        if (isChunk("vers", nullptr)) {
            uint8_t b[4];
            if (getChunkSize() >= 4 && readSource(b, 1, 4)) {
                version = loadLE16(b + 2);
                if (version == 2)
                    setFormat(12, "GigaStudio 2", 2000);
                else if (version == 3)
                    setFormat(12, "GigaStudio 3", 3000);
            }
        } else if (isChunk("LIST", "lins")) {
            int32_t number = 0;
            while (readChunk(2)) {
                if (!isChunk("LIST", "ins "))
                    continue;
                char name[kMaxNameLength + 1] = {};
                t_prog p;
                // Counts every "ins " list, also one without a name that isn't added below.
                // LoadProgram counts the same way, so the number still finds the right list.
                p.instrument = number++;
                while (readChunk(3)) {
                    if (isChunk("LIST", "INFO")) {
                        if (firstChildIs(4, "INAM"))
                            readName(name);
                    } else if (isChunk("LIST", "lart")) {
                        uint8_t b[12];
                        if (firstChildIs(4, "3ewg") && getChunkSize() >= 12 && readSource(b, 1, 12)) {
                            p.keySwitchLow = b[10] >> 1;
                            p.keySwitchHigh = b[11];
                        }
                    }
                }
                if (name[0] != 0)
                    programs.add(name, p);
            }
        } else if (isChunk("LIST", "wvpl")) {
            pool = true;
            while (readChunk(2)) {
                if (isChunk("LIST", "wave"))
                    readWave();
            }
            // The scan ends with the pool, so versions and instruments are taken from the chunks
            // ahead of it.
            break;
        }
    }
    if (!pool)
        return kUsfInvalidFile;
    // A pool without waves is reported apart from a file that has no pool.
    return samples.getCount() == 0 ? kUsfUnsupported : kUsfOk;
}

int32_t UsfImportGig::LoadProgram(int32_t index, UsfBank* bank)
{
    const t_prog* entry = programs.getRecord(index);
    if (bank == nullptr || entry == nullptr)
        return kUsfNotFound;
    resetChunks(true);
    UsfProg* program = bank->newProgram(programs.getName(index));
    // One folder per file path, so programs loaded from the same file share their samples.
    UsfFolder* folder = bank->findFolder(filePath);
    if (folder == nullptr)
        folder = bank->newFolder(filePath, this);
    int32_t keySwitchLow = 0;
    int32_t keySwitchHigh = 0;
    if (!readChunk(0) || !isChunk("RIFF", "DLS "))
        return kUsfInvalidFile;
    while (readChunk(1)) {
        if (!isChunk("LIST", "lins"))
            continue;
        int32_t number = 0;
        while (readChunk(2)) {
            // The order of the tests matters: number advances only for "ins " lists, which keeps
            // it in step with the count made in OpenFile.
            if (!isChunk("LIST", "ins ") || number++ != entry->instrument)
                continue;
            uint32_t regions = 0;
            while (readChunk(3)) {
                if (isChunk("insh", nullptr)) {
                    uint8_t b[4];
                    if (getChunkSize() >= 4 && readSource(b, 1, 4))
                        regions = loadLE32(b);
                } else if (isChunk("LIST", "lrgn")) {
                    // The count comes from "insh", which therefore has to precede "lrgn"; until
                    // then it is 0 and no region is read.
                    for (uint32_t r = 0; r < regions; ++r) {
                        if (!readChunk(4) || !isChunk("LIST", "rgn "))
                            break;
                        readRegion(program, folder);
                    }
                } else if (isChunk("LIST", "lart")) {
                    uint8_t b[12];
                    if (firstChildIs(4, "3ewg") && getChunkSize() >= 12 && readSource(b, 1, 12)) {
                        auto attenuation = static_cast<int32_t>(loadLE32(b + 2));
                        if (attenuation != 0)
                            program->setVolume(dbToGain(-float(attenuation)));
                        program->setTune(int16_t(loadLE16(b + 6)));
                        program->setBendRange(int16_t(loadLE16(b + 8)), int16_t(loadLE16(b + 8)));
                        // Only noted here. The key switches of the regions are converted after the
                        // whole instrument is read, so "lart" may stand before or after "lrgn".
                        keySwitchLow = b[10] >> 1;
                        keySwitchHigh = b[11];
                    }
                }
            }
            break;
        }
        break;
    }
    if (program->getFirstChild() == nullptr)
        return kUsfNothingToImport;
    for (UsfNode* n = program->nextLeaf(nullptr); n != nullptr; n = program->nextLeaf(n)) {
        UsfVoice* voice = static_cast<UsfProg*>(n)->getVoice();
        for (int32_t s = 0; voice != nullptr && s < voice->getSampleCount(); ++s) {
            UsfSamp* sample = voice->getSample(s);
            // Done after the chunk walk because counting compressed frames reads elsewhere in the
            // file. A sample that already has its frames, from another leaf or program, is left
            // alone.
            if (sample->frameCount == 0)
                FillSample(sample->id, sample);
        }
    }
    int32_t keys = keySwitchHigh - keySwitchLow + 1;
    for (UsfNode* region = program->getFirstChild(); region != nullptr; region = region->getNext()) {
        for (UsfNode* node = region->getFirstChild(); node != nullptr; node = node->getNext()) {
            auto* dimRegion = static_cast<UsfProg*>(node);
            for (int32_t d = 0; d < dimRegion->getDimCount(); ++d) {
                UsfDim* dim = dimRegion->getDim(d);
                if (dim->type != kUsfCtlKeySwitch || dim->high <= 0)
                    continue;
                // readDimRegion stored the zone number in low and the number of zones in high;
                // this spreads the zones over the switch keys. With keys 24..35, 4 zones and zone
                // 1, low becomes 1 * 12 / 4 + 24 = 27 and high 2 * 12 / 4 + 24 - 1 = 29. Both are
                // copied first since low is overwritten before high is worked out.
                int32_t v = dim->low;
                int32_t n = dim->high;
                dim->low = v * keys / n + keySwitchLow;
                dim->high = (v + 1) * keys / n + keySwitchLow - 1;
            }
        }
    }
    return kUsfOk;
}

// Expects the region's list to be the current chunk. "3lnk" has to come before "3prg", as the
// count stays 0 without it and no dimension region would be read.
void UsfImportGig::readRegion(UsfProg* program, UsfFolder* folder)
{
    auto region = std::make_unique<Region>();
    UsfProg* node = program->newChild(nullptr);
    int32_t dimCount = version == 3 ? 8 : 5;
    while (readChunk(5)) {
        if (isChunk("rgnh", nullptr)) {
            uint8_t b[12];
            if (getChunkSize() < 12 || !readSource(b, 1, 12))
                continue;
            int32_t low = int16_t(loadLE16(b));
            int32_t high = int16_t(loadLE16(b + 2));
            node->setKeyRange(low, high);
            char lowName[8];
            char highName[8];
            char name[24];
            std::snprintf(name, sizeof name, "%s:%s", noteName(low, lowName), noteName(high, highName));
            node->setName(name);
            region->velocityLow = int16_t(loadLE16(b + 4));
            int32_t keyGroup = int16_t(loadLE16(b + 10));
            // Regions with the same non-zero number share one group limited to a single voice, so
            // they cut each other off. The group is made when its number first turns up.
            if (keyGroup != 0) {
                UsfGroup* group = nullptr;
                for (int32_t g = 0; g < program->getGroupCount(); ++g) {
                    if (program->getGroup(g)->getId() == keyGroup)
                        group = program->getGroup(g);
                }
                if (group == nullptr) {
                    group = program->addGroup();
                    group->setId(keyGroup);
                    group->setMaxVoices(1);
                }
                node->setExclusiveGroup(group);
            }
        } else if (isChunk("3lnk", nullptr)) {
            uint8_t head[4 + 8 * 8];
            int32_t headBytes = 4 + 8 * dimCount;
            if (getChunkSize() < headBytes || !readSource(head, 1, headBytes))
                continue;
            // More dimension regions than the wave table holds are cut.
            int64_t count = std::min<int64_t>(loadLE32(head), kMaxDimRegions);
            // Also limited to what the chunk can hold: with 5 dimensions the head takes 44 bytes,
            // so a chunk of 172 bytes has room for (172 - 44) / 4 = 32 waves.
            count = std::min<int64_t>(count, (getChunkSize() - headBytes) / 4);
            region->count = static_cast<int32_t>(count);
            region->channelDim = -1;
            region->velocityDim = -1;
            region->otherCount = 0;
            for (int32_t d = 0; d < dimCount; ++d) {
                const uint8_t* p = head + 4 + 8 * d;
                Region::Dim& dim = region->dims[d];
                dim.type = p[0];
                dim.bits = p[1];
                dim.shift = p[2];
                dim.mask = p[3];
                dim.zoneCount = static_cast<int32_t>(loadLE32(p + 4));
                // Type 128 separates channels and 130 velocities. Types 0 and 129 put no condition
                // on a leaf and are passed over, as are further dimensions once five are noted.
                if (dim.type == 128)
                    region->channelDim = d;
                else if (dim.type == 130)
                    region->velocityDim = d;
                else if (dim.type != 0 && dim.type != 129 && region->otherCount < 5)
                    region->others[region->otherCount++] = d;
            }
            for (int32_t j = 0; j < region->count; ++j) {
                uint8_t w[4];
                region->waves[j] = readSource(w, 1, 4) ? static_cast<int32_t>(loadLE32(w)) : -1;
            }
        } else if (isChunk("LIST", "3prg")) {
            // The position in this list is the dimension region's index, so j advances even for a
            // chunk that is skipped.
            for (int32_t j = 0; j < region->count; ++j) {
                if (!readChunk(6))
                    break;
                if (!isChunk("LIST", "3ewl"))
                    continue;
                // Only the first channel zone makes a leaf, and readDimRegion centres that leaf
                // when a channel dimension exists.
                if (region->channelDim >= 0 && region->dims[region->channelDim].zoneOf(j) != 0)
                    continue;
                readDimRegion(*region, j, node, folder);
            }
        }
    }
    if (node->getFirstChild() == nullptr)
        delete node;
}

// Makes a leaf for dimension region j, fills it from the "wsmp" and "3ewa" chunks and deletes it
// again if some rule excludes it. It must be called with rising j, because the velocity range
// looks back at a lower index.
void UsfImportGig::readDimRegion(Region& region, int32_t j, UsfProg* regionNode, UsfFolder* folder)
{
    // The value that stands if this dimension region is left out early: the next velocity zone
    // starts at upper + 1, which is then the region's own lowest velocity.
    region.upper[j] = region.velocityLow - 1;
    int32_t w = region.waves[j];
    const char* waveName = samples.getName(w);
    if (waveName == nullptr)
        return;
    auto* leaf = regionNode->newChild(nullptr);
    UsfSamp* sample = folder->findSample(waveName);
    if (sample == nullptr)
        sample = folder->newSample(waveName);
    sample->setStorage(kUsfStoreGiga);
    // The wave's index in the samples table, which FillSample and OpenStream use to find its
    // record.
    sample->id = w;
    UsfVoice* voice = leaf->makeVoice();
    voice->addSample(sample);

    // "wsmp" and "3ewa" may come in either order: both are read, then applied.
    uint8_t wsmp[36] = {};
    bool haveWsmp = false;
    uint8_t art[kGigArticulationBytes] = {};
    bool haveArt = false;
    while (readChunk(7)) {
        if (isChunk("wsmp", nullptr)) {
            int64_t n = std::min<int64_t>(getChunkSize(), sizeof wsmp);
            haveWsmp = readSource(wsmp, 1, n);
        } else if (isChunk("3ewa", nullptr)) {
            int64_t n = std::min<int64_t>(getChunkSize(), sizeof art);
            haveArt = readSource(art, 1, n);
        }
    }
    bool dropped = false;
    int32_t crossfade[4] = {};
    if (haveWsmp) {
        voice->setRootKey(int16_t(loadLE16(wsmp + 4)));
        voice->setFineTune(int16_t(loadLE16(wsmp + 6)));
        // In tenths of a decibel: 60 lowers the volume by 6 dB. From 901, more than 90 dB down,
        // the leaf is dropped.
        int32_t attenuation = int16_t(loadLE16(wsmp + 10));
        leaf->setVolume(dbToGain(-float(attenuation) / 10.0f));
        if (attenuation >= 901)
            dropped = true;
        if (version != 1) {
            for (int32_t i = 0; i < 4; ++i)
                crossfade[i] = wsmp[12 + i];
        }
        if (loadLE32(wsmp + 16) != 0) {
            // A loop reaching past the 32-bit frame range is no loop.
            const int64_t start = loadLE32(wsmp + 28);
            int32_t last = 0;
            // The file gives start and length while the voice wants the last frame: start 1000 and
            // length 500 end at 1499.
            if (start <= INT32_MAX && addFrames(start, int64_t(loadLE32(wsmp + 32)) - 1, last))
                voice->setLoop(int32_t(start), last);
            else
                voice->setLoop(0, 0);
        } else {
            voice->setLoop(0, 0);
        }
    }
    if (haveArt && !dropped) {
        const uint8_t* a = art;
        UsfEnv* env1 = leaf->addEnvelope(kUsfEnvGiga, 0);
        // Levels are stored in thousandths, so 500 is 0.5. The second envelope has the same
        // structure at other offsets.
        env1->addStage(kUsfStageAttack, int16_t(loadLE16(a + 86)) / 1000.0, gigTime(a + 28));
        env1->addStage(kUsfStageDecay, 1.0, gigTime(a + 32));
        env1->addStage(kUsfStageRelease, int16_t(loadLE16(a + 38)) / 1000.0, gigTime(a + 40));
        UsfEnv* env2 = leaf->addEnvelope(kUsfEnvGiga, 1);
        env2->addStage(kUsfStageAttack, int16_t(loadLE16(a + 94)) / 1000.0, gigTime(a + 52));
        env2->addStage(kUsfStageDecay, 1.0, gigTime(a + 56));
        env2->addStage(kUsfStageRelease, int16_t(loadLE16(a + 62)) / 1000.0, gigTime(a + 64));

        // Only the remainder by 5 matters here: 0 gives full sensitivity, 4 gives none, and a byte
        // of 7 gives remainder 2, or 0.5.
        leaf->setVelocitySensitivity(float(4 - a[96] % 5) * 0.25f);
        leaf->setAmpEnvelopeAmount(1.0f);
        voice->setStart(int16_t(loadLE16(a + 104)));
        leaf->setKeyTracking((a[108] & 1) != 0 ? 0.0f : 1.0f);
        int32_t panByte = a[109];
        // Bytes 0..63 run from 0 to 1 and 64..127 from just below 0 to -1: 64 gives -1/64 and 127
        // gives -64/64.
        leaf->setPan(panByte <= 63 ? float(panByte) / 63.0f : float(63 - panByte) / 64.0f);
        if (region.channelDim >= 0)
            leaf->setPan(0);

        int32_t fadeController = gigCrossfadeController(a[113]);

        // Velocity range.
        int32_t velocityLow = region.velocityLow;
        // The rules below run from weakest to strongest, each replacing the one before: an
        // explicit limit or an even split, then the velocity crossfade, then the version 3 limit.
        int32_t upper = 127;
        if (region.velocityDim >= 0) {
            const Region::Dim& vd = region.dims[region.velocityDim];
            if (a[124] != 0) {
                upper = a[124];
            } else {
                // Without a limit of its own the zone gets an equal share: with 4 zones the step
                // is 32, so zone 1 ends at 1 * 32 + 31 = 63.
                int32_t step = 128 / vd.zones();
                upper = vd.zoneOf(j) * step + step - 1;
            }
        }
        if (fadeController == kUsfCtlVelocity) {
            velocityLow = crossfade[0];
            upper = crossfade[2];
        }
        if (version == 3 && region.velocityDim >= 0)
            upper = a[140 + region.velocityDim];
        // Stored before the leaf can be dropped for other reasons, so the next velocity zone still
        // continues from here.
        region.upper[j] = upper;
        if (region.velocityDim >= 0) {
            const Region::Dim& vd = region.dims[region.velocityDim];
            // The same combination of the other dimensions, one velocity zone lower. With shift 1,
            // index 6 looks at 4; if that one ends at 63, this one starts at 64. Zone 0 has
            // nothing below it and keeps the region's lowest velocity.
            int32_t lower = j - (1 << std::min(vd.shift, 30));
            if (vd.zoneOf(j) != 0 && lower >= 0)
                velocityLow = region.upper[lower] + 1;
        }
        leaf->setVelocityRange(velocityLow, upper);
        // Happens when the zone below already reaches 127, so no velocity is left for this one.
        if (velocityLow >= 128)
            dropped = true;

        // Filter.
        int32_t filterType = a[139] & 3;
        // The top bit of byte 132 switches the filter on and its low seven bits are the cutoff. A
        // cutoff of 100 gives 4000 with the steep slope and 3000 otherwise.
        if ((a[132] & 0x80) != 0 && filterType != 3) {
            bool steep = (a[112] & 0x40) != 0;
            leaf->setFilter(filterType + 1, steep ? 24 : 12, float(a[132] & 127) * (steep ? 40.0f : 30.0f),
                            float(a[136] & 127) / 127.0f, true);
        }

        // Other dimensions.
        for (int32_t o = 0; o < region.otherCount && !dropped; ++o) {
            const Region::Dim& d = region.dims[region.others[o]];
            int32_t v = d.zoneOf(j);
            int32_t n = d.zones();
            // Version 3 may use fewer zones than its bits allow: 2 bits with a count of 3 leave
            // zone 3 unused, and the leaf is dropped. A count of 0 drops every zone, so the
            // divisions below don't meet a zero.
            if (version == 3 && d.zoneCount >= 0)
                n = std::min(n, d.zoneCount);
            if (v >= n) {
                dropped = true;
                break;
            }
            if (d.type == kUsfCtlKeySwitch) {
                // Holds the zone number and the number of zones for now; LoadProgram converts them
                // to keys once the switch range is known.
                leaf->addKeySwitch(v, n);
            } else if (d.type < 128) {
                // Divides 0..127 without gaps or overlaps: 3 zones give 0..41, 42..84 and 85..127.
                leaf->addDimension(d.type, v * 128 / n, (v * 128 + 128) / n - 1);
            } else if (d.type == kUsfCtlNoteTrigger) {
                leaf->addNoteTrigger(v);
                if (v != 0)
                    leaf->setReleaseTrigger(1);
            }
        }

        if (!dropped) {
            struct LfoSpec
            {
                int32_t rate, depth, controllerDepth, controllerByte, triggerBit, evenController, destination;
            };
            // Each row gives the byte offsets of one LFO's settings in the articulation, the bit
            // that turns key triggering off, the controller for even codes, and the modulation
            // destination.
            const LfoSpec lfos[3] = {{48, 14, 22, 115, 0x40, kUsfCtlBreath, 1},
                                     {72, 78, 70, 114, 0x40, kUsfCtlFoot, 3},
                                     {4, 18, 26, 112, 0x20, kUsfCtlChannelPressure, 2}};
            for (int32_t k = 0; k < 3; ++k) {
                const LfoSpec& s = lfos[k];
                UsfLfo* lfo = leaf->addLfo();
                lfo->setRate(gigTime(a + s.rate), false);
                lfo->setKeyTrigger((a[s.controllerByte] & s.triggerBit) == 0);
                int32_t c = a[s.controllerByte] & 7;
                float depth = float(int16_t(loadLE16(a + s.depth))) / 1200.0f;
                float controllerDepth = float(int16_t(loadLE16(a + s.controllerDepth))) / 1200.0f;
                // The low three bits choose the control: 0 is none, odd codes use the modulation
                // wheel, and even ones the controller in the row. Codes 1 and 2 leave the depth
                // wholly to the controller, so the fixed depth is cleared below.
                int32_t controller = c == 0 ? -1 : (c & 1) != 0 ? kUsfCtlModWheel : s.evenController;
                if (c == 1 || c == 2)
                    depth = 0;
                if (c == 0)
                    controllerDepth = 0;
                if (depth != 0 || controllerDepth != 0) {
                    // Sources 1 to 3 are the LFOs in the order they are added here, so k + 1 names
                    // the one just made.
                    UsfMod* mod = leaf->addMod(k + 1, s.destination);
                    mod->setAmount(depth);
                    if (controller >= 0) {
                        mod->setController(controller);
                        mod->setControllerAmount(controllerDepth);
                    }
                }
            }
            // Raises the last two points where needed so that they don't fall below the one
            // before: {20, 60, 0, 0} becomes {20, 60, 60, 60}. A last point of 0 then means that
            // no fade is set.
            crossfade[2] = std::max(crossfade[1], crossfade[2]);
            crossfade[3] = std::max(crossfade[2], crossfade[3]);
            if (crossfade[3] != 0)
                leaf->setControllerFade(crossfade, fadeController);
        }
    }
    if (dropped)
        delete leaf;
}

// Finds the frame count by stepping from block to block, reading only the block headers. It gives
// 0 for a wave it can't describe, and stops at the first header that is cut off or unreadable.
int32_t UsfImportGig::countCompressedFrames(const t_smpl& s)
{
    if (s.channels < 1 || s.channels > 2 || s.blockSize <= 0)
        return 0;
    uint8_t size[4];
    // The four bytes before the audio are the size field of the "data" chunk.
    if (!readSourceAt(int64_t(s.dataPosition) - 4, size, 1, 4))
        return 0;
    int64_t remaining = loadLE32(size);
    int64_t at = s.dataPosition;
    int64_t frames = 0;
    while (remaining > 0) {
        uint8_t modes[2] = {};
        if (remaining < s.channels || !readSourceAt(at, modes, 1, s.channels))
            break;
        int32_t n = 0;
        for (int32_t c = 0; c < s.channels; ++c)
            n += modes[c] != 0 ? 1 : 0;
        // A channel takes 2 bytes a frame in mode 0 and 1 byte in other modes, which also add 4
        // header bytes each. Stereo with modes 1 and 0 has a header of 2 + 4 = 6 bytes and 3 bytes
        // a frame, so 256 frames take 768 bytes. With at most one byte saved per channel, width
        // stays at least 1.
        int32_t width = 2 * s.channels - n;
        int64_t header = s.channels + 4 * n;
        if (remaining < header)
            break;
        remaining -= header;
        at += header;
        // The last block may be shorter than the rest, and only its whole frames are counted.
        int64_t bytes = std::min<int64_t>(int64_t(width) * s.blockSize, remaining);
        remaining -= bytes;
        at += bytes;
        frames += bytes / width;
    }
    return static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
}

// Copies a wave's record to a sample; returns 1 on success and 0 if the index has no record or the
// sample is null.
int32_t UsfImportGig::FillSample(int32_t index, UsfSamp* sample)
{
    t_smpl* s = samples.getRecord(index);
    if (s == nullptr || sample == nullptr)
        return 0;
    // The result is kept in the table, so the blocks are normally walked only once per wave.
    if (s->frameCount == 0 && s->blockSize != 0)
        s->frameCount = countCompressedFrames(*s);
    // Keeps the loop inside the audio. For a wave without frames the end becomes -1, and the test
    // for a positive end below then sets no loop.
    if (s->loopEnd >= s->frameCount)
        s->loopEnd = s->frameCount - 1;
    sample->dataOffset = s->dataPosition;
    sample->id = index;
    sample->bitsPerSample = static_cast<uint16_t>(s->bitsPerSample);
    sample->channels = static_cast<uint16_t>(s->channels);
    sample->sampleRate = s->sampleRate;
    sample->setStorage(kUsfStoreGiga);
    sample->setRootKey(s->rootKey);
    sample->setTune(s->fineTune, 0);
    sample->setRange(s->frameCount, 0, 0);
    if (s->loopEnd > 0) {
        sample->setLoop(s->loopStart, s->loopEnd);
        sample->setLoopType(kUsfLoopForward);
    }
    return 1;
}

// The voice is newly allocated and passes to the caller; an index without a record gives null.
UsfVoice* UsfImportGig::NewVoice(int32_t index)
{
    if (samples.getRecord(index) == nullptr)
        return nullptr;
    auto* voice = new UsfVoice;
    UsfSamp* sample = voice->newSample();
    FillSample(index, sample);
    sample->setName(samples.getName(index));
    return voice;
}

UsfSamp* UsfImportGig::NewSampleFromPath(const char* path)
{
    const char* name = splitPath(path) < 3 ? nullptr : openFileOfSample(path);
    const int32_t found = samples.find(name, -1);
    return found < 0 ? nullptr : NewSample(found);
}

UsfStream* UsfImportGig::OpenStream(UsfSamp* sample)
{
    // Relies on the id that readDimRegion or FillSample put into the sample; the position and
    // block size come from the table, not from the sample.
    const t_smpl* s = sample == nullptr ? nullptr : samples.getRecord(sample->id);
    if (s == nullptr)
        return nullptr;
    auto stream = std::make_unique<UsfStreamGiga>();
    stream->bind(this, sample);
    if (!stream->openFile(filePath, s->dataPosition, s->blockSize))
        return nullptr;
    // Ownership passes to the caller only once the file is open; on failure the stream is freed
    // here.
    return stream.release();
}
