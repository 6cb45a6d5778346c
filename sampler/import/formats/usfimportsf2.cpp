/*
 * Lists the presets, samples and stereo voices of a SoundFont 2 file and builds one preset at a
 * time as a tree of program nodes. OpenFile walks the RIFF chunks once and fills the lists;
 * LoadProgram walks them again and follows a preset through its bags, generators and instruments,
 * each table giving the index range to read in the next. Generators gather in the shared member
 * zone, which applyZone turns into a leaf of the tree. Samples are named by header index
 * throughout, so the sample list must keep the order of the file. Sound data stays in the file and
 * is read by offset.
 */
#include "sampler/import/formats/usfimportsf2.h"

#include "platform/sys/byteorder.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfbloc.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

using platform::sys::loadLE16;
using platform::sys::loadLE32;

// Strides of the records on disk. They also cover fields that are not read here, so an index times
// the stride finds a record whatever part of it is used.
constexpr int64_t kSf2PresetSize = 38;
constexpr int64_t kSf2BagSize = 4;
constexpr int64_t kSf2GenSize = 4;
constexpr int64_t kSf2InstSize = 22;
constexpr int64_t kSf2SampleSize = 46;
constexpr int32_t kSf2NoInstrument = 65535;

// Generators a preset zone adds to its instruments' values.
constexpr uint16_t kSf2PresetAdditive[] = {17, 33, 34, 35, 36, 38, 48, 51, 52};
// Size of the tables indexed by generator number, so the valid numbers are 0 to 60. A larger
// number from the file has to be dropped before it is used as an index.
constexpr uint16_t kSf2Operators = 61;

// The group of a program's zones outside the exclusive classes (1 to 127)
// and its width, the most voices a group of the sampler holds: the format
// limits no preset's voices, and a group of the sampler's default 16 would
// fade the layers of a chord's first notes as the later ones start.
constexpr int32_t kSf2LayersGroup = 0;
constexpr int32_t kSf2LayersVoices = 128;

// The left-channel marker of a left sample's name goes from its voice name.
void sf2StripLeftMarker(char* name)
{
    // Handles Piano(L), Piano-L, Piano_L and PianoL, which all become Piano. A name without a
    // marker returns early and is not cleaned a second time.
    size_t n = std::strlen(name);
    if (n > 3 && std::strcmp(name + n - 3, "(L)") == 0) {
        name[n - 3] = 0;
    } else if (n > 0 && name[n - 1] == 'L') {
        // The length is shortened here so that the next test looks at the character before the L;
        // its check for zero keeps a name of just L from reading in front of the buffer.
        name[--n] = 0;
        if (n > 0 && (name[n - 1] == '-' || name[n - 1] == '_'))
            name[n - 1] = 0;
    } else {
        return;
    }
    UsfImportAdv::cleanName(name);
}

} // namespace

// One chunk of "pdta" as read: where its records start and how many there are.
struct UsfImportSf2::Load
{
    // A preset zone's additive generators, its preset's global zone's where
    // it gives none of its own.
    struct PresetValues
    {
        // Tells a value of zero that the zone gives from one it leaves out: a zone's own 0 must
        // replace a 5 copied from the global zone.
        bool given[kSf2Operators] = {};
        int16_t amount[kSf2Operators] = {};

        void take(uint16_t op, uint16_t value)
        {
            // Generators outside the additive list are passed over. When a number occurs twice,
            // the later value stands.
            for (uint16_t additive : kSf2PresetAdditive) {
                if (op == additive) {
                    given[op] = true;
                    amount[op] = static_cast<int16_t>(value);
                }
            }
        }
    };
    // One preset zone, filled in stages: pbag gives its generator range, pgen its values,
    // instrument and node, inst the bag range of that instrument. A row whose node is still null
    // is a global zone and is skipped by the later stages. The node belongs to the program's tree;
    // this pointer only refers to it.
    struct Row
    {
        PresetValues preset;
        int32_t genFirst = 0;
        int32_t genEnd = 0;
        int32_t instrument = kSf2NoInstrument;
        int32_t bagFirst = 0;
        int32_t bagEnd = 0;
        UsfProg* node = nullptr;
    };
    // One zone of an instrument, with the index of the preset row that uses it. An instrument used
    // by two rows has its zones listed twice, since each row builds leaves of its own.
    struct InstZone
    {
        int32_t genFirst = 0;
        int32_t genEnd = 0;
        size_t row = 0;
    };

    bool havePreset = false;
    int32_t presetBagFirst = 0;
    int32_t presetBagEnd = 0;
    std::vector<Row> rows;
    std::vector<InstZone> zones;
};

UsfImportSf2::UsfImportSf2()
{
    setFormat(13, "Soundfont", 0);
    addExtension(".sf2", 13);
}

UsfImportSf2::~UsfImportSf2()
{
    programs.clear();
    samples.clear();
    voices.clear();
}

// The numbers lie in a list parallel to the programs, one pair added with each name. When the
// index is outside the list the two outputs keep their values.
bool UsfImportSf2::getPresetNumbers(int32_t index, int32_t& preset, int32_t& bank) const
{
    if (index < 0 || size_t(index) >= presetNumbers.size())
        return false;
    preset = presetNumbers[size_t(index)].first;
    bank = presetNumbers[size_t(index)].second;
    return true;
}

// Clears what an earlier file left, then reads the version, the place of the sample pool and the
// preset and sample headers. A file with no pdta list opens successfully with nothing in it. The
// zones are not looked at until LoadProgram.
int32_t UsfImportSf2::OpenFile(const char* path)
{
    programs.clear();
    presetNumbers.clear();
    samples.clear();
    voices.clear();
    refusedSamples.clear();
    sampleDataOffset = 0;
    announcedBytes = fileBytes = 0;
    poolFrames = 0;
    poolFound = false;
    references = SampleReferences();
    ratelessSamples = ratedSamples = 0;
    standInRate = 44100;
    if (!openChunks(path, false))
        return kUsfCannotOpen;
    // A file that begins properly but is shorter than its header says is reported as a read error,
    // and anything else as an invalid file, so the two can be told apart.
    if (!readChunk(0) || !isChunk("RIFF", "sfbk"))
        return cutShort() ? kUsfReadError : kUsfInvalidFile;
    bool inPdta = false;
    while (readChunk(1)) {
        if (isChunk("LIST", "INFO")) {
            while (readChunk(2)) {
                if (!isChunk("ifil", nullptr))
                    continue;
                uint8_t version[4];
                if (getChunkSize() >= 4 && readSource(version, 1, 4)) {
                    uint16_t major = loadLE16(version);
                    uint16_t minor = loadLE16(version + 2);
                    char text[] = "Soundfont 2.0";
                    // Characters 10 and 12 are the two digits of the text, so version 2 with minor
                    // 1 shows as Soundfont 2.1.
                    text[10] = static_cast<char>('0' + major);
                    text[12] = static_cast<char>('0' + minor);
                    setFormat(13, text, 0);
                    // Version 3 stores compressed samples that would read as noise.
                    if (major >= 3)
                        return kUsfUnsupported;
                }
                break;
            }
        } else if (isChunk("LIST", "sdta")) {
            // The list's content starts with the eight bytes of id and size of its smpl chunk; the
            // frames follow directly. Sample offsets are counted from here, so the position must
            // be taken before readChunk moves on.
            sampleDataOffset = tellSource() + 8;
            // The 16-bit pool; a file without one has no frame to play.
            if (readChunk(2) && isChunk("smpl", nullptr)) {
                poolFound = true;
                // Two bytes a frame, so a chunk of 2000 bytes holds the frames 0 to 999. The
                // sample headers are checked against this count, which works because sdta comes
                // before pdta.
                poolFrames = getChunkSize() / 2;
            }
        } else if (isChunk("LIST", "pdta")) {
            inPdta = true;
            break;
        }
    }
    if (!inPdta)
        return kUsfOk;
    while (readChunk(2)) {
        if (isChunk("phdr", nullptr)) {
            int64_t start = tellSource();
            // The last record of the table only closes the bag range of the preset before it and
            // is not a preset: 114 bytes are three records and two presets. An empty chunk gives
            // -1 and the loop does not run.
            int64_t count = getChunkSize() / kSf2PresetSize - 1;
            for (int64_t i = 0; i < count; ++i) {
                char name[21];
                uint8_t numbers[4];
                if (!readSourceAt(start + i * kSf2PresetSize, name, 1, 20)
                    || !readSourceAt(start + i * kSf2PresetSize + 20, numbers, 1, 4))
                    break;
                // The name field fills its 20 bytes without a terminator when the name is that
                // long, hence the buffer of 21.
                name[20] = 0;
                cleanName(name);
                programs.add(name, 0);
                presetNumbers.emplace_back(loadLE16(numbers), loadLE16(numbers + 2));
            }
        } else if (isChunk("shdr", nullptr)) {
            if (!readSampleHeaders(tellSource(), getChunkSize())) {
                programs.clear();
                samples.clear();
                refusedSamples.clear();
                voices.clear();
                return kUsfUnsupported;
            }
            break;
        }
    }
    return kUsfOk;
}

// Compares the length in the RIFF header with the real one. The header's size leaves out its own
// first eight bytes: a size of 1000 announces 1008 bytes, and a file of 900 is cut short. Both
// lengths stay in members after the call. Without a source, or with other leading bytes, the
// answer is false.
bool UsfImportSf2::cutShort()
{
    uint8_t head[12];
    UsfData* source = getData();
    if (!source || !readSourceAt(0, head, 1, sizeof head) || std::memcmp(head, "RIFF", 4) != 0
        || std::memcmp(head + 8, "sfbk", 4) != 0)
        return false;
    announcedBytes = 8 + int64_t(loadLE32(head + 4));
    fileBytes = source->GetSize();
    return fileBytes < announcedBytes;
}

bool UsfImportSf2::readSampleHeaders(int64_t start, int64_t size)
{
    // Every point lies on a frame of the pool: a header that runs past it
    // would read the tables after it as sound.
    const uint32_t lastFrame = uint32_t(std::clamp<int64_t>(poolFrames - 1, 0, UINT32_MAX));
    auto clampPoint = [lastFrame](uint32_t point) { return std::min(point, lastFrame); };
    // As with the presets, the table ends with a closing record that describes no sample.
    int64_t count = size / kSf2SampleSize - 1;
    int32_t lastLeftIndex = -1;
    std::map<uint32_t, int64_t> rates;
    bool compressed = false;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t rec[kSf2SampleSize];
        if (!readSourceAt(start + i * kSf2SampleSize, rec, 1, kSf2SampleSize))
            break;
        char name[21];
        std::memcpy(name, rec, 20);
        name[20] = 0;
        cleanName(name);
        t_samp s;
        s.index = samples.getCount();
        s.start = loadLE32(rec + 20);
        s.end = loadLE32(rec + 24);
        s.loopStart = loadLE32(rec + 28);
        s.loopEnd = loadLE32(rec + 32);
        // The file gives the point after the loop and the sampler keeps the loop's last frame: 500
        // becomes 499. Zero is left alone because the value is unsigned and would wrap to the
        // largest number.
        if (s.loopEnd != 0)
            --s.loopEnd;
        // Must be tested before the clamping below, which would move the start onto the last frame
        // and hide that it lay outside. With an empty pool every header is refused.
        const bool refused = int64_t(s.start) >= poolFrames;
        s.start = clampPoint(s.start);
        s.end = clampPoint(s.end);
        s.loopStart = clampPoint(s.loopStart);
        s.loopEnd = clampPoint(s.loopEnd);
        s.sampleRate = loadLE32(rec + 36);
        s.unityKey = rec[40];
        s.correction = static_cast<int8_t>(rec[41]);
        uint16_t link = loadLE16(rec + 42);
        uint16_t type = loadLE16(rec + 44);
        // Compressed (SoundFont 3) samples would read as noise.
        if ((type & 0x10) != 0)
            compressed = true;
        if (type == 1) {
            s.link = -1;
        } else if (type == 4) {
            s.kind = 1;
            s.link = link;
        } else if (type == 2) {
            s.kind = 2;
            s.link = link;
            // For example, a left sample from 0 to 999 and a right one from 1046 to 2046 differ by
            // 999 against 1000, so the right one starts at 1047. Only a right header directly
            // after the one it links to is adjusted.
            const t_samp* left = samples.getRecord(lastLeftIndex);
            // The right channel one frame longer than its left partner just
            // before it starts one frame later, so both are of one length.
            if (left != nullptr && int32_t(link) == s.index - 1 && s.end - s.start == left->end - left->start + 1)
                ++s.start;
        }
        // Refused headers are listed too. Generators and links name a sample by its position in
        // the table, so leaving one out would shift those behind it. The refused flags run
        // parallel to this list.
        samples.add(name, s);
        refusedSamples.push_back(refused);
        if (type == 4)
            lastLeftIndex = s.index;
        if (refused)
            continue;
        if (s.sampleRate == 0) {
            ++ratelessSamples;
        } else {
            ++ratedSamples;
            ++rates[s.sampleRate];
        }
        // A voice stands for a mono sample or for a left one with its linked partner. A right
        // sample gets no entry of its own, as it is reached through the left one's link.
        if (type == 1) {
            voices.add(name, t_voice{s.index, -1});
        } else if (type == 4) {
            sf2StripLeftMarker(name);
            voices.add(name, t_voice{s.index, int32_t(link)});
        }
    }
    // A sample without a rate would be written as a file nobody plays.
    int64_t most = 0;
    // The map runs from the lowest rate up and the comparison is strict, so on a tie the lower
    // rate wins: three samples at 22050 and three at 44100 give 22050. If no sample has a rate,
    // the 44100 set by OpenFile remains.
    for (const auto& [rate, n] : rates)
        if (n > most) {
            most = n;
            standInRate = rate;
        }
    return !compressed;
}

// Answers the sample in the bank's folder for a header index, making it on first use so that zones
// and presets share one object. Null means that there is no folder, no such header or a refused
// one. The counts in references go up with each request, not with each distinct sample.
UsfSamp* UsfImportSf2::sampleOfIndex(int32_t index)
{
    const char* name = samples.getName(index);
    if (sampleFolder != nullptr) {
        if (name == nullptr) {
            if (references.pastTable++ == 0)
                references.firstPastTable = index;
        } else if (isRefused(index)) {
            ++references.pastChunk;
        } else {
            ++references.played;
        }
    }
    if (name == nullptr || sampleFolder == nullptr || isRefused(index))
        return nullptr;
    // By index rather than by name: two headers may share a name.
    UsfSamp* sample = sampleFolder->findSampleById(index);
    if (sample == nullptr) {
        // FillSample also stores the index as the sample's id, which is what the search by id
        // finds the next time.
        sample = sampleFolder->newSample(name);
        FillSample(index, sample);
    }
    return sample;
}

// Stores one generator in the member zone, converted to the units applyZone works with. The amount
// is taken as signed, except for ranges, sample index and sample mode, which use the raw 16 bits.
// Unlisted generators have no effect.
void UsfImportSf2::applyGenerator(uint16_t op, uint16_t amount)
{
    auto value = static_cast<int16_t>(amount);
    ZoneState& z = zone;
    switch (op) {
    case 0: z.offsetFine[0] = value; break;
    case 4: z.offsetCoarse[0] = value; break;
    case 1: z.offsetFine[1] = value; break;
    case 12: z.offsetCoarse[1] = value; break;
    case 2: z.offsetFine[2] = value; break;
    case 45: z.offsetCoarse[2] = value; break;
    case 3: z.offsetFine[3] = value; break;
    case 50: z.offsetCoarse[3] = value; break;
    case 7: z.modEnvToPitch = float(value) / 2400.0f; break;
    case 11: z.modEnvToFilter = float(value) / 2400.0f; break;
    case 17: z.pan = clampValue(1.0f, -1.0f, float(value) / 500.0f); break;
    case 26: case 27: case 28: case 29: case 30: z.modEnvelope = true; break;
    // Times are in timecents, 1200 to a factor of two: 0 is one second, 1200 is two and -1200 a
    // half. The table is indexed from 33; its null entry is the place of 37, the sustain level,
    // which is no time and has its own case.
    case 33: case 34: case 35: case 36: case 38: {
        auto seconds = static_cast<float>(std::pow(2.0, double(value) / 1200.0));
        float* times[] = {&z.delay, &z.attack, &z.hold, &z.decay, nullptr, &z.release};
        *times[op - 33] = seconds;
        z.volumeEnvelope = true;
        break;
    }
    case 37:
        z.sustain = float(value) / 10.0f;
        z.volumeEnvelope = true;
        break;
    // The low byte is the lowest key and the high byte the highest: 0x483C means keys 60 to 72.
    // Velocities are packed the same way.
    case 43: z.keyLow = amount & 0xFF; z.keyHigh = amount >> 8; break;
    case 44: z.velLow = amount & 0xFF; z.velHigh = amount >> 8; break;
    case 48: z.attenuation = float(value) / 10.0f; break;
    case 51: z.tune += 100 * value; break;
    case 52: z.tune += value; break;
    case 53: z.sample = sampleOfIndex(amount); break;
    case 54: z.sampleMode = amount; break;
    case 57: z.exclusiveClass = value; break;
    case 58: z.rootKey = value; break;
    default: break;
    }
}

namespace {

// The preset level's values added to an instrument zone's, as the format adds
// them: attenuation and pan limited to their ranges, times in timecents.
void sf2AddPresetValues(UsfImportSf2::ZoneState& z, const bool given[], const int16_t amount[])
{
    auto of = [&](uint16_t op) { return given[op] ? int32_t(amount[op]) : 0; };
    z.attenuation = std::clamp(z.attenuation + float(of(48)) / 10.0f, 0.0f, 144.0f);
    z.tune += 100 * of(51) + of(52);
    if (given[17])
        z.pan = std::clamp(z.pan + float(of(17)) / 500.0f, -1.0f, 1.0f);
    float* times[] = {&z.delay, &z.attack, &z.hold, &z.decay, nullptr, &z.release};
    for (uint16_t op = 33; op <= 38; ++op) {
        if (op == 37 || !given[op])
            continue;
        // Adding timecents multiplies seconds: an instrument's 0.5 s is -1200, and a preset's 1200
        // on top gives 0, which is one second. The logarithm needs a positive time, so zero is
        // replaced by -12000, about one millisecond.
        float& seconds = *times[op - 33];
        // A time the instrument does not give is the format's default.
        const double cents = seconds > 0 ? 1200.0 * std::log2(double(seconds)) : -12000.0;
        seconds = static_cast<float>(std::exp2((cents + of(op)) / 1200.0));
        z.volumeEnvelope = true;
    }
}

// Each exclusive group's limit: the most of its zones that one note (a key
// and a velocity) starts, that many voices of the class playing at once.
// Counted over the key by velocity grid, so that a preset of many zones
// costs a pass over them and a grid a group.
void sf2LimitClassLayers(UsfProg* program)
{
    struct Leaf
    {
        UsfGroup* group;
        int32_t keyLow, keyHigh, velLow, velHigh;
    };
    std::vector<Leaf> leaves;
    // An explicit stack visits the whole tree. The order of the visit does not matter, because the
    // leaves are only counted afterwards.
    std::vector<UsfProg*> stack = {program};
    while (!stack.empty()) {
        UsfProg* node = stack.back();
        stack.pop_back();
        for (UsfNode* c = node->getFirstChild(); c != nullptr; c = c->getNext())
            stack.push_back(static_cast<UsfProg*>(c));
        UsfGroup* group = node->getExclusiveGroup();
        if (node->getVoice() == nullptr || group == nullptr)
            continue;
        Leaf leaf {group, 0, 0, 0, 0};
        node->getKeyRange(leaf.keyLow, leaf.keyHigh);
        node->getVelocityRange(leaf.velLow, leaf.velHigh);
        // Upper bounds are cut to 127 and negative or reversed ranges left out, so the corners
        // written below stay inside the grid.
        leaf.keyHigh = std::min(leaf.keyHigh, 127);
        leaf.velHigh = std::min(leaf.velHigh, 127);
        if (leaf.keyLow >= 0 && leaf.velLow >= 0 && leaf.keyLow <= leaf.keyHigh && leaf.velLow <= leaf.velHigh)
            leaves.push_back(leaf);
    }
    // One row and column more than the 128 keys and velocities, since a zone that reaches 127
    // writes its closing corners at 128.
    std::vector<int32_t> grid(129 * 129);
    const int32_t groups = program->getGroupCount();
    for (int32_t g = 0; g < groups; ++g) {
        UsfGroup* group = program->getGroup(g);
        if (group->getId() == kSf2LayersGroup)
            continue;
        std::fill(grid.begin(), grid.end(), 0);
        // Each zone's rectangle as the four corners of its differences.
        for (const Leaf& l : leaves) {
            if (l.group != group)
                continue;
            // Keys 60 to 61 at velocities 0 to 63 put +1 at (60,0), -1 at (60,64), -1 at (62,0)
            // and +1 at (62,64). Once summed, that makes 1 inside the rectangle and 0 outside.
            grid[size_t(l.keyLow * 129 + l.velLow)] += 1;
            grid[size_t(l.keyLow * 129 + l.velHigh + 1)] -= 1;
            grid[size_t((l.keyHigh + 1) * 129 + l.velLow)] -= 1;
            grid[size_t((l.keyHigh + 1) * 129 + l.velHigh + 1)] += 1;
        }
        // Starting from one keeps a group at one voice even when none of its zones has a usable
        // range.
        int32_t most = 1;
        for (int32_t k = 0; k < 128; ++k)
            for (int32_t v = 0; v < 128; ++v) {
                // Turns the differences into counts in place: the sums above and to the left are
                // added, and the corner contained in both is taken off once. This relies on rows
                // and columns being visited upwards, so those neighbours are already final.
                int32_t& at = grid[size_t(k * 129 + v)];
                if (k > 0)
                    at += grid[size_t((k - 1) * 129 + v)];
                if (v > 0)
                    at += grid[size_t(k * 129 + v - 1)];
                if (k > 0 && v > 0)
                    at -= grid[size_t((k - 1) * 129 + v - 1)];
                most = std::max(most, at);
            }
        group->setMaxVoices(most);
    }
}

} // namespace

// Writes the finished zone into a leaf of the tree. The preset's values must have been added
// before, as nothing is added here. Values at zero are mostly taken as not given and leave the
// leaf's own setting in place.
void UsfImportSf2::applyZone(UsfProg* program, UsfProg* leaf)
{
    const ZoneState& z = zone;
    if (z.exclusiveClass > 0 && z.exclusiveClass < int32_t(std::size(classGroups))) {
        // A reference into the table, so the group made for a class is found again by its later
        // zones. The limit of one voice is provisional; sf2LimitClassLayers sets the final one
        // when the tree is complete.
        UsfGroup*& group = classGroups[z.exclusiveClass];
        if (group == nullptr) {
            group = program->addGroup();
            group->setId(z.exclusiveClass);
            group->setMaxVoices(1);
        }
        leaf->setExclusiveGroup(group);
    }
    if (z.sample != nullptr) {
        UsfVoice* voice = leaf->makeVoice();
        voice->addSample(z.sample);
        if (z.rootKey > 0)
            voice->setRootKey(z.rootKey);
        // An offset that would move a point past the 32-bit range is refused
        // and the sample's own point stays; the others stay in the sample
        // chunk.
        const t_samp* header = samples.getRecord(z.sample->id);
        // The last pool frame counted from the sample's start: with 1000 frames and a start at 200
        // it is 799. Offsets may go past the sample's own end, but not past the pool.
        const int64_t reach = std::max<int64_t>(header != nullptr ? poolFrames - 1 - header->start : z.sample->end, 0);
        auto hold = [reach](int32_t frame) { return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, reach)); };
        int32_t first = 0, last = 0;
        if (z.offset(0) != 0 && addFrames(z.sample->start, z.offset(0), first))
            voice->setStart(hold(first));
        if (z.offset(1) != 0 && addFrames(z.sample->end, z.offset(1), last))
            voice->setEnd(hold(last));
        // Mode 1 loops throughout and mode 3 until the key is released; other modes play without a
        // loop.
        int32_t loopType = z.sampleMode == 1 ? kUsfLoopForward : z.sampleMode == 3 ? kUsfLoopUntilReleaseToo : kUsfLoopNone;
        voice->setLoopType(loopType);
        if (loopType != kUsfLoopNone && z.offset(3) != 0 && addFrames(z.sample->loopStart, z.offset(2), first)
            && addFrames(z.sample->loopEnd, z.offset(3), last))
            voice->setLoop(hold(first), hold(last));
    }
    if (z.keyHigh != 0)
        leaf->setKeyRange(z.keyLow, z.keyHigh);
    if (z.velHigh != 0)
        leaf->setVelocityRange(z.velLow, z.velHigh);
    if (z.tune != 0)
        leaf->setTune(z.tune);
    if (z.pan != 0)
        leaf->setPan(z.pan);
    if (z.attenuation > 0)
        leaf->setVolume(dbToGain(-z.attenuation));
    if (z.volumeEnvelope) {
        // Each stage is given the level it begins at: 0 for the attack, 1 for hold and decay, and
        // the sustain level for the release. Sustain is held in dB below full, so 20 becomes a
        // gain of 0.1. Times go from seconds to milliseconds.
        UsfEnv* env = leaf->addEnvelope(kUsfEnvSoundFont, 0);
        if (z.delay != 0)
            env->addStage(kUsfStageDelay, 0, z.delay * 1000.0);
        env->addStage(kUsfStageAttack, 0, z.attack * 1000.0);
        if (z.hold != 0)
            env->addStage(kUsfStageHold, 1, z.hold * 1000.0);
        env->addStage(kUsfStageDecay, 1, z.decay * 1000.0);
        env->addStage(kUsfStageRelease, std::pow(10.0, -double(z.sustain) / 20.0), z.release * 1000.0);
        leaf->setAmpEnvelopeAmount(0.8f);
    }
    if (z.modEnvelope) {
        if (z.modEnvToFilter != 0)
            leaf->addEnvelope(kUsfEnvSoundFont, 1);
        if (z.modEnvToPitch != 0)
            leaf->addEnvelope(kUsfEnvSoundFont, 2);
    }
}

// Builds one preset in a single pass over the pdta chunks. Each table is read with ranges from the
// one before, so it depends on the format's order phdr, pbag, pgen, inst, ibag, igen. The samples
// must already be listed by OpenFile. A table with a range out of bounds contributes no zones, and
// the call still succeeds.
int32_t UsfImportSf2::LoadProgram(int32_t index, UsfBank* bank)
{
    if (bank == nullptr)
        return kUsfNotFound;
    resetChunks(false);
    // The folder is found by the file's path, so further presets of the same file reuse the
    // samples already made.
    sampleFolder = bank->findFolder(filePath);
    if (sampleFolder == nullptr)
        sampleFolder = bank->newFolder(filePath, this);
    UsfProg* program = bank->newProgram(programs.getName(index));
    // The format's defaults: its velocity curve (velocity to attenuation,
    // 960 cB concave) is the engine's with the full amount, and the wheel
    // bends two semitones.
    program->setVelocitySensitivity(1.0f);
    program->setBendRange(2, 2);
    UsfGroup* layers = program->addGroup();
    layers->setId(kSf2LayersGroup);
    layers->setMaxVoices(kSf2LayersVoices);
    program->setExclusiveGroup(layers);
    // The pointers belong to the groups of the program loaded before; without this, zones of the
    // new program would be tied to them.
    std::fill(std::begin(classGroups), std::end(classGroups), nullptr);
    if (!readChunk(0) || !isChunk("RIFF", "sfbk"))
        return kUsfInvalidFile;
    bool inPdta = false;
    while (readChunk(1)) {
        if (isChunk("LIST", "pdta")) {
            inPdta = true;
            break;
        }
    }
    if (!inPdta)
        return kUsfOk;

    Load load;
    // An index pair [first, end) of a table of count records; the end must
    // leave room for the record that closes the range when closing is set.
    auto validRange = [](int32_t first, int32_t end, int64_t count, bool closing) {
        // Bags need the closing record: for the bags 2 to 4 the end is 5, and record 5 is read to
        // learn where bag 4 ends, so the table must hold six. Generators are read without a look
        // at the next one.
        return first >= 0 && first <= end && int64_t(end) + (closing ? 1 : 0) <= count;
    };
    auto readU16At = [this](int64_t at, uint16_t& out) {
        uint8_t b[2];
        if (!readSourceAt(at, b, 1, 2))
            return false;
        out = loadLE16(b);
        return true;
    };

    while (readChunk(2)) {
        int64_t start = tellSource();
        int64_t size = getChunkSize();
        if (isChunk("phdr", nullptr)) {
            int64_t count = size / kSf2PresetSize;
            uint16_t first = 0;
            uint16_t end = 0;
            // Offset 24 is the preset's first bag, behind the 20 bytes of name and two 16-bit
            // numbers. The next record's first bag is this preset's end, and the closing record
            // serves the last preset.
            if (index + 1 < count && readU16At(start + index * kSf2PresetSize + 24, first) &&
                readU16At(start + (index + 1) * kSf2PresetSize + 24, end)) {
                char name[21];
                if (readSourceAt(start + index * kSf2PresetSize, name, 1, 20)) {
                    name[20] = 0;
                    cleanName(name);
                    program->setName(name);
                }
                load.havePreset = true;
                load.presetBagFirst = first;
                load.presetBagEnd = end;
            }
        } else if (isChunk("pbag", nullptr)) {
            int64_t count = size / kSf2BagSize;
            if (!load.havePreset || !validRange(load.presetBagFirst, load.presetBagEnd, count, true))
                continue;
            for (int32_t b = load.presetBagFirst; b < load.presetBagEnd; ++b) {
                Load::Row row;
                uint16_t first = 0;
                uint16_t end = 0;
                if (!readU16At(start + b * kSf2BagSize, first) || !readU16At(start + (b + 1) * kSf2BagSize, end))
                    break;
                row.genFirst = first;
                row.genEnd = end;
                load.rows.push_back(row);
            }
        } else if (isChunk("pgen", nullptr)) {
            int64_t count = size / kSf2GenSize;
            // A zone without an instrument is a global one: its node and values become the
            // starting point of the zones after it, and it gets no place in the tree.
            std::unique_ptr<UsfProg> global;
            Load::PresetValues globalValues;
            for (Load::Row& row : load.rows) {
                auto node = std::make_unique<UsfProg>();
                if (global)
                    node->copyFrom(*global);
                row.preset = globalValues;
                // applyGenerator writes into the member, so the ranges of the previous zone must
                // be cleared before the next one is read.
                zone = ZoneState();
                if (validRange(row.genFirst, row.genEnd, count, false)) {
                    for (int32_t g = row.genFirst; g < row.genEnd; ++g) {
                        uint8_t rec[4];
                        if (!readSourceAt(start + g * kSf2GenSize, rec, 1, 4))
                            break;
                        uint16_t op = loadLE16(rec);
                        uint16_t amount = loadLE16(rec + 2);
                        // A preset zone gives its ranges and its instrument, and
                        // values its instruments' zones add to theirs.
                        if (op == 41)
                            row.instrument = amount;
                        else if (op == 43 || op == 44)
                            applyGenerator(op, amount);
                        else if (op < kSf2Operators)
                            row.preset.take(op, amount);
                    }
                }
                if (zone.keyHigh != 0)
                    node->setKeyRange(zone.keyLow, zone.keyHigh);
                if (zone.velHigh != 0)
                    node->setVelocityRange(zone.velLow, zone.velHigh);
                if (row.instrument != kSf2NoInstrument) {
                    // The pointer is kept before release hands the node to the program, which owns
                    // it from then on.
                    row.node = node.get();
                    program->appendChild(node.release());
                } else {
                    global = std::move(node);
                    globalValues = row.preset;
                }
            }
            zone = ZoneState();
        } else if (isChunk("inst", nullptr)) {
            int64_t count = size / kSf2InstSize;
            for (Load::Row& row : load.rows) {
                if (row.node == nullptr)
                    continue;
                uint16_t first = 0;
                uint16_t end = 0;
                // Instrument 3 starts at byte 66 and has its first bag at 86; the next record's,
                // at 108, is the end of its range.
                int64_t at = start + int64_t(row.instrument) * kSf2InstSize;
                if (int64_t(row.instrument) + 1 >= count || !readU16At(at + 20, first) ||
                    !readU16At(at + kSf2InstSize + 20, end))
                    continue;
                char name[21];
                if (readSourceAt(at, name, 1, 20)) {
                    name[20] = 0;
                    cleanName(name);
                    row.node->setName(name);
                }
                row.bagFirst = first;
                row.bagEnd = end;
            }
        } else if (isChunk("ibag", nullptr)) {
            int64_t count = size / kSf2BagSize;
            for (size_t r = 0; r < load.rows.size(); ++r) {
                const Load::Row& row = load.rows[r];
                if (row.node == nullptr || !validRange(row.bagFirst, row.bagEnd, count, true))
                    continue;
                for (int32_t b = row.bagFirst; b < row.bagEnd; ++b) {
                    uint16_t first = 0;
                    uint16_t end = 0;
                    if (!readU16At(start + b * kSf2BagSize, first) || !readU16At(start + (b + 1) * kSf2BagSize, end))
                        break;
                    load.zones.push_back(Load::InstZone{first, end, r});
                }
            }
        } else if (isChunk("igen", nullptr)) {
            int64_t count = size / kSf2GenSize;
            // One cursor serves all rows. The ibag stage appended the zones in row order, so those
            // of a row lie together and the cursor stands at the next row's first zone when the
            // inner loop ends.
            size_t z = 0;
            for (size_t r = 0; r < load.rows.size(); ++r) {
                UsfProg* node = load.rows[r].node;
                if (node == nullptr)
                    continue;
                // Made anew for each row, so one instrument's global values do not reach the next.
                ZoneState global;
                int32_t presetLow = 0;
                int32_t presetHigh = 0;
                node->getKeyRange(presetLow, presetHigh);
                UsfProg* lastLeaf = nullptr;
                for (; z < load.zones.size() && load.zones[z].row == r; ++z) {
                    const Load::InstZone& iz = load.zones[z];
                    zone = global;
                    if (validRange(iz.genFirst, iz.genEnd, count, false)) {
                        for (int32_t g = iz.genFirst; g < iz.genEnd; ++g) {
                            uint8_t rec[4];
                            if (!readSourceAt(start + g * kSf2GenSize, rec, 1, 4))
                                break;
                            uint16_t op = loadLE16(rec);
                            uint16_t amount = loadLE16(rec + 2);
                            if (op == 53 && presetHigh != 0 && zone.keyHigh != 0) {
                                if (presetLow > zone.keyHigh || zone.keyLow > presetHigh)
                                    continue;
                                // Keeps the keys both levels allow: an instrument zone of 48 to 72
                                // under a preset zone of 60 to 127 leaves 60 to 72. It happens at
                                // the sample generator, which the format places last in a zone, so
                                // the zone's range is known by then.
                                zone.keyLow = std::max(zone.keyLow, presetLow);
                                zone.keyHigh = std::min(zone.keyHigh, presetHigh);
                            }
                            applyGenerator(op, amount);
                        }
                    }
                    if (zone.sample == nullptr) {
                        global = zone;
                        lastLeaf = nullptr;
                        continue;
                    }
                    // Joins the two halves of a stereo pair. With a left sample 4 and a right
                    // sample 5 linked to 4, the second zone adds its sample to the first zone's
                    // voice instead of making a leaf. The pan is centred since the voice now holds
                    // both sides, and clearing lastLeaf keeps a third zone from joining. A mono
                    // header's link of -1 matches no id.
                    UsfVoice* lastVoice = lastLeaf != nullptr ? lastLeaf->getVoice() : nullptr;
                    UsfSamp* first = lastVoice != nullptr ? lastVoice->getSample(0) : nullptr;
                    if (first != nullptr && zone.sample->extra == first->id) {
                        lastVoice->addSample(zone.sample);
                        lastLeaf->setPan(0);
                        lastLeaf = nullptr;
                        continue;
                    }
                    const Load::PresetValues& preset = load.rows[r].preset;
                    // Added to the finished zone and not to global, since later zones start from a
                    // copy of global and would receive the preset's values twice.
                    sf2AddPresetValues(zone, preset.given, preset.amount);
                    UsfProg* leaf = node->newChild(nullptr);
                    applyZone(program, leaf);
                    lastLeaf = leaf;
                }
            }
            // Has to wait until the leaves of every row exist, because zones of one class may come
            // from different instruments.
            sf2LimitClassLayers(program);
            zone = ZoneState();
            break;
        }
    }
    zone = ZoneState();
    return kUsfOk;
}

// Describes a sample from its header without reading sound. Answers 1, or 0 for an index outside
// the list, a refused header or no sample to fill. The link goes into extra, where LoadProgram
// looks for stereo partners.
int32_t UsfImportSf2::FillSample(int32_t index, UsfSamp* sample)
{
    const t_samp* s = samples.getRecord(index);
    if (s == nullptr || sample == nullptr || isRefused(index))
        return 0;
    sample->setName(samples.getName(index));
    sample->id = index;
    sample->extra = s->link;
    sample->bitsPerSample = 16;
    sample->sampleRate = s->sampleRate != 0 ? s->sampleRate : standInRate;
    sample->setRootKey(s->unityKey);
    sample->setTune(s->correction, 0);
    sample->channels = 1;
    sample->dataOffset = sampleDataOffset + 2 * int64_t(s->start);
    // A header whose end lies before its start describes no frames.
    int64_t frames = s->end >= s->start ? int64_t(s->end) - s->start + 1 : 0;
    sample->setRange(static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX)), 0, 0);
    // A loop beyond the 32-bit frame range is no loop.
    int32_t loopFirst = 0, loopLast = 0;
    // The header counts from the start of the pool and the sample from its own first frame, so a
    // loop start of 150 in a sample that starts at 100 becomes 50.
    if (s->loopEnd > s->loopStart && addFrames(s->loopStart, -int64_t(s->start), loopFirst)
        && addFrames(s->loopEnd, -int64_t(s->start), loopLast)) {
        sample->setLoop(loopFirst, loopLast);
        sample->setLoopType(kUsfLoopForward);
    }
    return 1;
}

// Makes a voice with the left or mono sample first and the linked partner second. A link that
// leads outside the list or to a refused header leaves the voice with one sample. The caller
// receives a newly allocated object.
UsfVoice* UsfImportSf2::NewVoice(int32_t index)
{
    const t_voice* v = voices.getRecord(index);
    if (v == nullptr)
        return nullptr;
    auto* voice = new UsfVoice;
    FillSample(v->first, voice->newSample());
    if (v->second >= 0 && samples.getRecord(v->second) != nullptr && !isRefused(v->second))
        FillSample(v->second, voice->newSample());
    return voice;
}

// The path must have at least three parts to name a sample inside a file. The sample is looked up
// by name, unlike in LoadProgram, which goes by index.
UsfSamp* UsfImportSf2::NewSampleFromPath(const char* path)
{
    const char* name = splitPath(path) < 3 ? nullptr : openFileOfSample(path);
    const int32_t found = samples.find(name, -1);
    return found < 0 ? nullptr : NewSample(found);
}

UsfStream* UsfImportSf2::OpenStream(UsfSamp* sample)
{
    if (sample == nullptr)
        return nullptr;
    // Held by a unique pointer so that a failed open frees the stream; on success it passes to the
    // caller.
    auto stream = std::make_unique<UsfStreamFile>();
    stream->bind(this, sample);
    if (!stream->openFile(filePath, sample->dataOffset))
        return nullptr;
    return stream.release();
}

// Start frame 0 is the sample's own first frame, as dataOffset already includes its place in the
// pool. The answer is the full count or 0, never a partial one. The range is not compared with the
// sample's length here, so callers keep within it.
int32_t UsfImportSf2::ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames)
{
    if (sample == nullptr || buffer == nullptr || frames <= 0 || startFrame < 0)
        return 0;
    if (!readSourceAt(sample->dataOffset + 2 * int64_t(startFrame), buffer, 2, frames))
        return 0;
    return frames;
}
