/*
 * Turns one EXS24 instrument into a program tree of groups and zones whose voices point at
 * external audio files. OpenFile checks the first chunk and sets the byte order, and LoadProgram
 * then walks the chunks in file order: header, zones, groups, samples, parameters. Because each
 * kind refers to kinds that come later, zones hold a sample number and groups hold envelope
 * offsets until two closing passes over the tree resolve them. Parameters pass through the member
 * table that setParameters fills and applyParameters reads, so the two calls belong together in
 * that order.
 */
#include "sampler/import/formats/usfimportexs.h"

#include "platform/sys/byteorder.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflog.h"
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
#include <vector>

namespace {

using platform::sys::load32;

// A note length as a fraction of a whole note. A denominator of 0 stands for a plain count of
// whole notes, and a flag of 1 marks a row for which lfoRateFromValue gives 0.
struct UsfExsBeat
{
    int32_t numerator;
    int32_t denominator;
    int32_t flag;
};

// Indexed directly by the parameter value 0..33, so the order and the number of rows must not
// change.
constexpr UsfExsBeat kUsfExsBeats[34] = {
    {1, 128, 1}, {1, 64, 0}, {1, 64, 1}, {1, 32, 0}, {1, 32, 1}, {3, 64, 0}, {1, 16, 0}, {1, 12, 0}, {3, 32, 0},
    {1, 8, 0},   {1, 6, 0},  {3, 16, 0}, {1, 4, 0},  {1, 3, 0},  {3, 8, 0},  {1, 2, 0},  {2, 3, 0},  {3, 4, 0},
    {1, 0, 0},   {4, 3, 0},  {3, 2, 0},  {2, 0, 0},  {3, 0, 0},  {4, 0, 0},  {5, 0, 0},  {6, 0, 0},  {8, 0, 0},
    {10, 0, 0},  {12, 0, 0}, {16, 0, 0}, {20, 0, 0}, {24, 0, 0}, {28, 0, 0}, {32, 0, 0},
};

// Entry value - 34; entry 66 is out of order as the format has it.
constexpr float kUsfExsRates[94] = {
    0.0f,   0.125f, 0.135f, 0.14f,  0.15f, 0.16f,  0.17f,  0.18f,  0.19f,  0.2f,   0.21f,  0.225f, 0.24f,  0.25f,
    0.27f,  0.285f, 0.3f,   0.32f,  0.34f, 0.36f,  0.38f,  0.4f,   0.425f, 0.45f,  0.48f,  0.51f,  0.54f,  0.57f,
    0.6f,   0.64f,  0.68f,  0.72f,  0.76f, 0.81f,  0.86f,  0.91f,  0.96f,  1.0f,   1.08f,  1.15f,  1.22f,  1.3f,
    1.36f,  1.45f,  1.53f,  1.62f,  1.72f, 1.83f,  1.92f,  2.0f,   2.1f,   2.3f,   2.43f,  2.6f,   2.73f,  2.89f,
    3.0f,   3.2f,   3.43f,  3.64f,  3.86f, 4.0f,   4.3f,   4.6f,   4.8f,   5.15f,  4.45f,  5.78f,  6.12f,  6.5f,
    6.8f,   7.3f,   7.7f,   8.0f,   8.66f, 9.2f,   9.7f,   10.3f,  11.0f,  11.5f,  12.25f, 13.0f,  13.75f, 14.5f,
    15.5f,  16.0f,  17.0f,  18.5f,  20.0f, 22.0f,  24.5f,  27.5f,  30.0f,  35.0f,
};

} // namespace

UsfImportExs::UsfImportExs()
{
    setFormat(17, "EXS24", 0);
    addExtension(".exs", 17);
}

UsfImportExs::~UsfImportExs() = default;

int32_t UsfImportExs::OpenFile(const char* path)
{
    // Cleared before anything can fail: with a count of 0, LoadProgram and GetProgramName refuse
    // every index after an unsuccessful open.
    programCount = 0;
    programName[0] = 0;
    if (data == nullptr || path == nullptr || !data->openSource(path))
        return kUsfCannotOpen;
    // The source may still carry the swap setting of the file opened before.
    data->setSwap(false);
    initSearchFolders();

    // The leaf name without its extension; a shorter name stays whole.
    const char* leaf = fileNameOfPath(path);
    size_t length = std::strlen(leaf);
    // "PIANO.exs" has 9 characters and keeps 5, "PIANO"; "abc" keeps all 3. The cut is by length
    // alone, so whatever the last four characters are, they go.
    if (length >= 4)
        length -= 4;
    // Long names are cut to 63 bytes so that the terminator still fits.
    if (length >= sizeof programName)
        length = sizeof programName - 1;
    std::memcpy(programName, leaf, length);
    programName[length] = 0;

    uint8_t first = 0;
    uint32_t magic = 0;
    if (!readSourceAt(0, &first, 1, 1))
        return kUsfInvalidFile;
    // A first byte of 0 marks a big-endian file. This has to be set before the magic is read as a
    // 4-byte value, since isMagic compares the value in host order.
    data->setSwap(first == 0);
    if (!readSourceAt(16, &magic, 4, 1) || !isMagic(magic))
        return kUsfInvalidFile;
    programCount = 1;
    return kUsfOk;
}

// Splits the range at 34: smaller values are note lengths from kUsfExsBeats, larger ones free
// rates from kUsfExsRates. The caller has to tell beats from Hz by the same limit, as
// applyParameters does with its sync flag.
float UsfImportExs::lfoRateFromValue(int32_t value)
{
    if (value < 0 || value > 127)
        return -1.0f;
    if (value == 34)
        return 0.0f;
    if (value < 34) {
        const UsfExsBeat& row = kUsfExsBeats[value];
        if (row.flag == 1)
            return 0.0f;
        // The factor 4 turns whole notes into quarter-note beats. Value 12 is {1, 4}, which gives
        // 4 / 4 = 1 beat; value 21 is {2, 0}, which gives 8 beats without a division.
        return row.denominator != 0 ? float(row.numerator * 4) / float(row.denominator) : float(row.numerator * 4);
    }
    // Value 34 has returned above, so entry 0 is not reached here. Value 71 takes entry 37, 1.0
    // Hz, and value 127 takes entry 93, the last one.
    return kUsfExsRates[value - 34];
}

namespace {

// Reads a byte as two's complement: 0xFF gives -1 and 0x80 gives -128.
int32_t usfExsS8(uint8_t b)
{
    return int8_t(b);
}

// 0 dB gives 1.0 and -6 dB about 0.501, so the results can be multiplied where decibels would be
// added.
float usfExsDbGain(double db)
{
    return float(std::pow(10.0, db / 20.0));
}

} // namespace

// Replaces the whole table. A count outside 0..kMaxParams is clamped, and both arrays must hold at
// least the clamped number of entries.
void UsfImportExs::setParameters(const uint8_t* ids, const int16_t* values, int32_t count)
{
    paramCount = std::clamp(count, 0, kMaxParams);
    for (int32_t i = 0; i < paramCount; ++i) {
        paramIds[i] = ids[i];
        paramValues[i] = values[i];
    }
}

// A linear search in which the first entry wins when an id occurs twice. On a miss the value is
// left untouched, which the param helper in applyParameters uses to carry its default through.
bool UsfImportExs::findParam(int32_t id, int32_t& value) const
{
    for (int32_t i = 0; i < paramCount; ++i) {
        if (paramIds[i] == id) {
            value = paramValues[i];
            return true;
        }
    }
    return false;
}

// Reads the member table only, so setParameters must have run for this chunk. Several settings
// build on earlier ones, above all glide and polyphony, so the order of the blocks matters.
void UsfImportExs::applyParameters(UsfProg* program)
{
    auto param = [this](int32_t id, int32_t missing) {
        int32_t value = missing;
        findParam(id, value);
        return value;
    };
    // Shared scratch: the level, rate and waveform helpers below capture it by reference and
    // overwrite it. Don't expect it to keep a value across a call to one of them.
    int32_t value = 0;
    program->setBendRange(param(3, 0), param(4, 0));
    if (findParam(5, value))
        program->setPolyphony(value);
    if (findParam(45, value))
        program->setTranspose(value);
    // Semitones are turned into cents and the fine tuning below is added on top: 2 and -10
    // together add 190 cents.
    if (findParam(14, value))
        program->addTune(value * 100);
    if (findParam(15, value))
        program->addTune(value);
    if (findParam(20, value))
        program->setGlide(value);
    // Has to follow the polyphony and glide settings above, because it overrides them. Mode 0
    // removes the glide, mode 1 also limits the program to one voice, and mode 2 keeps one voice
    // with its glide, raising a glide of 0 to 1.
    if (findParam(10, value)) {
        if (value == 0) {
            program->setGlide(0);
        } else if (value == 1) {
            program->setPolyphony(1);
            program->setGlide(0);
        } else if (value == 2) {
            program->setPolyphony(1);
            if (program->getGlide() == 0)
                program->setGlide(1);
        }
    }
    // Parameter 7 is in whole decibels, 89 and 90 in half decibels. If 90 is missing, soft takes
    // the value of loud and the volume doesn't depend on velocity. With 7 = -6, 89 = 0 and 90 =
    // -24 the range runs from about 0.126 to 0.501.
    float volume = findParam(7, value) ? usfExsDbGain(value) : 1.0f;
    float loud = findParam(89, value) ? usfExsDbGain(value * 0.5) : 1.0f;
    float soft = findParam(90, value) ? usfExsDbGain(value * 0.5) : loud;
    program->setVelocityVolumes(volume * soft, volume * loud);
    if (findParam(8, value))
        program->setLevelKeyScaling(60, float(value) / 24.0f);

    bool filterOn = param(44, 0) != 0;
    // An exponential scale from 16.35 Hz at 0 to about 25088 Hz at 1000, which spans 127
    // semitones. Without the parameter the cutoff is 20000 Hz.
    float cutoff = findParam(30, value) ? float(std::pow(2.0, value * 127.0 / 12000.0) * 16.3516) : 20000.0f;
    float resonance = float(param(29, 0)) / 1000.0f;
    int32_t type = 1;
    int32_t slope = 6;
    bool filter = true;
    // A value outside the table sets no filter at all, while a missing parameter keeps type 1 with
    // slope 6. On or off is passed separately, so a filter that is switched off still keeps its
    // settings.
    if (findParam(243, value)) {
        static constexpr int32_t kModes[6][2] = {{1, 12}, {1, 18}, {1, 24}, {1, 6}, {2, 12}, {3, 12}};
        if (value >= 0 && value < 6) {
            type = kModes[value][0];
            slope = kModes[value][1];
        } else {
            filter = false;
        }
    }
    if (filter)
        program->setFilter(type, slope, cutoff, resonance, filterOn);
    if (findParam(86, value))
        program->setFilterVelocity(float(value) / 1000.0f);
    if (findParam(46, value))
        program->setFilterKeyTracking(60, float(value) / 1000.0f);

    // The fourth power gives fine steps for short times: 127 gives 10, 64 about 0.645, and a
    // missing parameter 0.
    auto time = [&](int32_t id) { return std::pow(param(id, 0) / 127.0, 4.0) * 10.0; };
    // A square law: 64 gives about 0.254. The second argument is the level used when the parameter
    // is missing, 1 for the amplitude envelope and 0 for the filter envelope.
    auto level = [&](int32_t id, int32_t missing) { return findParam(id, value) ? std::pow(value / 127.0, 2.0) : double(missing); };
    UsfEnv* amp = program->addEnvelope(11, 0);
    amp->addStage(1, 0, time(82));
    amp->addStage(3, 1, time(84));
    amp->addStage(4, level(81, 1), time(85));
    program->setAmpEnvelopeAmount(1);
    UsfEnv* filterEnv = program->addEnvelope(11, 1);
    filterEnv->addStage(1, 0, time(76));
    filterEnv->addStage(3, 1, time(78));
    filterEnv->addStage(4, level(79, 0), time(80));

    // Rates outside the table and waveforms outside 0..6 take the defaults.
    auto rate = [&](int32_t id, float missing, bool& sync) {
        // Cleared first so that a default rate isn't taken as synced to the tempo. Value 34 is a
        // valid rate of 0 and replaces the default, unsynced.
        sync = false;
        if (!findParam(id, value) || lfoRateFromValue(value) < 0)
            return missing;
        sync = value < 34;
        return lfoRateFromValue(value);
    };
    auto waveform = [&](int32_t id) {
        static constexpr int32_t kWaves[7] = {1, 2, 3, 4, 5, 6, 6};
        return findParam(id, value) && value >= 0 && value <= 6 ? kWaves[value] : 1;
    };
    bool sync = false;
    UsfLfo* lfo = program->addLfo();
    lfo->setFade(findParam(60, value) && value > 0 ? float(value) : 0.0f);
    // The rate goes through a variable because the call also writes sync. Nested in the argument
    // list of setRate, sync could be read before it is written, as C++ leaves the order of
    // arguments open.
    float r = rate(61, 4.8f, sync);
    lfo->setRate(r, sync);
    lfo->setWaveform(waveform(62));
    lfo->setKeyTrigger(true);
    lfo = program->addLfo();
    r = rate(63, 0.0f, sync);
    lfo->setRate(r, sync);
    lfo->setWaveform(waveform(64));
    lfo->setKeyTrigger(false);
    lfo = program->addLfo();
    r = rate(167, 4.8f, sync);
    lfo->setRate(r, sync);
    lfo->setWaveform(1);
    lfo->setKeyTrigger(false);

    // Each row holds the parameter that picks the source, the fixed amount, the amount under
    // controller 1, and the destination. A picking value of 0 means source 1, any other means
    // source 2; a missing one skips the row.
    static constexpr int32_t kRoutes[3][4] = {{49, 59, 58, 1}, {47, 70, 71, 2}, {48, 53, 52, 3}};
    for (const auto& route : kRoutes) {
        int32_t on = 0;
        if (!findParam(route[0], on))
            continue;
        float amount = float(param(route[1], 0)) / 1000.0f;
        float wheel = float(param(route[2], 0)) / 1000.0f;
        if (amount == 0 && wheel == 0)
            continue;
        UsfMod* mod = program->addMod(on != 0 ? 2 : 1, route[3]);
        mod->setAmount(amount);
        if (wheel != 0) {
            mod->setController(1);
            mod->setControllerAmount(wheel);
        }
    }

    // Ten modulation slots of six ids each, starting at 173: destination, source, via, amount and
    // via amount. Slot 0 uses 173..177 and slot 9 uses 227..231; the bypass switch of slot i is
    // the separate id 244 + i.
    for (int32_t i = 0; i < 10; ++i) {
        int32_t d = 173 + 6 * i;
        int32_t destination = 0;
        int32_t source = 0;
        if (!findParam(d, destination) || destination == 0 || !findParam(d + 1, source) || source == -1
            || param(244 + i, 0) != 0)
            continue;
        // Both numbers are translated to the model's own, and 0 marks one without a counterpart,
        // which drops the slot.
        int32_t to = destination == 10 ? 1 : destination == 6 ? 2 : destination == 8 ? 3 : destination == 9 ? 4 : destination == 11 ? 5 : 0;
        int32_t from = source == -12 ? 1 : source == -11 ? 2 : source == -10 ? 3 : source == -13 ? 4 : source == -14 ? 5 : 0;
        if (to == 0 || from == 0)
            continue;
        int32_t via = param(d + 2, 0);
        float amount = float(param(d + 3, 0)) / 1000.0f;
        float viaAmount = (via >= 1 && via <= 127) || via == -5 ? float(param(d + 4, 0)) / 1000.0f : 0.0f;
        // This pair is kept as the filter envelope amount of the program rather than as a
        // modulation, so its via setting isn't used.
        if (from == 5 && to == 3) {
            program->setFilterEnvelopeAmount(amount);
            continue;
        }
        UsfMod* mod = program->addMod(from, to);
        mod->setAmount(amount);
        mod->setController(via);
        mod->setControllerAmount(viaAmount);
    }
}

int32_t UsfImportExs::LoadProgram(int32_t index, UsfBank* bank)
{
    if (index < 0 || index >= programCount || bank == nullptr)
        return kUsfNotFound;
    // Reset at each load so that a second call doesn't report missing samples or reuse parameters
    // from the first.
    missingSamples = false;
    paramCount = 0;
    importRoot.findFor(UsfGetFilePath());
    int64_t fileSize = data->GetSize();
    uint8_t firstByte = 0;
    if (data == nullptr || !readSourceAt(0, &firstByte, 1, 1))
        return kUsfReadError;
    bool big = firstByte == 0;

    UsfProg* program = bank->newProgram(nullptr);
    // Takes zones whose group number matches no group. It is the first child, ahead of the real
    // groups, and is removed at the end if it stayed empty.
    auto* fallback = new UsfProg;
    fallback->setName("Default");
    program->appendChild(fallback);

    // The file position all the chunk loops share. readHead only looks at it; each loop must move
    // it past the chunk it has handled, including one it skips.
    int64_t at = 0;
    uint8_t head[kHeadSize];
    char name[65];
    // The next chunk's head; false when the file ends or the magic is wrong.
    auto readHead = [&](uint32_t& size, uint32_t& flags) {
        // Comparing with fileSize - kHeadSize avoids a sum that could overflow, and it also
        // rejects files shorter than one head, where the difference is negative.
        if (at < 0 || at > fileSize - kHeadSize || !readSourceAt(at, head, 1, kHeadSize))
            return false;
        if (!isMagic(load32(head + 16, big)))
            return false;
        // Only the low byte of the size is used by the format.
        size = load32(head + 4, big) & 0xFF;
        flags = load32(head + 12, big);
        std::memcpy(name, head + 20, 64);
        name[64] = 0;
        return true;
    };
    // The exits below go through here, so a half-built program isn't left behind when a chunk
    // turns out to be unreadable.
    auto fail = [&](int32_t code) {
        delete program;
        return code;
    };

    uint32_t size = 0;
    uint32_t flags = 0;
    if (!readHead(size, flags))
        return fail(kUsfInvalidFile);
    uint8_t counts[20];
    if (size < 20 && at + kHeadSize + 20 > fileSize)
        return fail(kUsfInvalidFile);
    if (!readSourceAt(at + kHeadSize, counts, 1, 20))
        return fail(kUsfInvalidFile);
    program->setName(name);
    // Every chunk takes at least a head, so no count can pass the file's.
    int64_t maxChunks = fileSize / kHeadSize;
    int64_t zoneCount = load32(counts + 4, big);
    int64_t groupCount = load32(counts + 8, big);
    int64_t sampleCount = load32(counts + 12, big);
    int64_t paramChunks = load32(counts + 16, big);
    // Must come before the vectors are sized from these counts. A file of 8400 bytes can hold 100
    // heads, so a larger total is refused. The counts are 64-bit, so adding four 32-bit values
    // can't wrap.
    if (zoneCount + groupCount + sampleCount + paramChunks > maxChunks)
        return fail(kUsfInvalidFile);
    UsfLog::print("%d zones", int32_t(zoneCount));
    UsfLog::print("%d groups", int32_t(groupCount));
    UsfLog::print("%d samples", int32_t(sampleCount));
    std::vector<UsfProg*> groups(size_t(groupCount), nullptr);
    // Zones come before groups in the file and need a parent at once, so the groups are made empty
    // here and filled in when their chunks are read.
    for (auto& group : groups) {
        group = new UsfProg;
        program->appendChild(group);
    }
    std::vector<UsfSamp*> samples(size_t(sampleCount), nullptr);
    std::vector<GroupOffsets> offsets(static_cast<size_t>(groupCount));
    at += kHeadSize + size;

    uint8_t c[336];
    for (int64_t z = 0; z < zoneCount; ++z) {
        if (!readHead(size, flags))
            return fail(kUsfInvalidFile);
        int64_t next = at + kHeadSize + size;
        // Deleted zones are part of the zone count and still take up space, so the position moves
        // on all the same.
        if ((flags & 8) != 0) {
            UsfLog::print("Skip deleted zone");
            at = next;
            continue;
        }
        if (!readSourceAt(at + kHeadSize, c, 1, 96))
            return fail(kUsfInvalidFile);
        auto* zone = new UsfProg;
        UsfVoice* voice = zone->makeVoice();
        UsfLog::print("Zone: %s", name);
        zone->setName(name);
        uint8_t options = c[0];
        zone->setKeyTracking((options & 2) != 0 ? 0.0f : 1.0f);
        voice->setRootKey(c[1]);
        zone->setTune(usfExsS8(c[2]));
        zone->setPan(float(usfExsS8(c[3])) / 100.0f);
        zone->setVolume(usfExsDbGain(usfExsS8(c[4])));
        zone->setKeyRange(c[6], c[7]);
        if ((options & 8) != 0)
            zone->setVelocityRange(c[9], c[10]);
        else
            zone->setVelocityRange(0, 127);
        if (uint32_t v = load32(c + 12, big); v != 0)
            voice->setStart(int32_t(v));
        if (uint32_t v = load32(c + 16, big); v != 0)
            voice->setEnd(int32_t(v));
        int32_t loopStart = int32_t(load32(c + 20, big));
        int32_t loopEnd = int32_t(load32(c + 24, big));
        // Milliseconds become frames at 44.1 per millisecond: 10 gives 441. The limit is applied
        // while the value is still a double, since converting one beyond the int32_t range is
        // undefined.
        if (uint32_t fade = load32(c + 28, big); fade != 0)
            voice->setLoopFade(int32_t(std::min(double(fade) * 44.1, 2147483647.0)));
        if ((c[33] & 1) != 0) {
            voice->setLoop(loopStart, loopEnd);
            voice->setLoopType(1);
        }
        // Adds to the cents set above, so setTune has to come first: 20 cents and -1 semitone make
        // -80.
        zone->addTune(usfExsS8(c[80]) * 100);
        auto group = int32_t(load32(c + 88, big));
        auto sample = int32_t(load32(c + 92, big));
        // The sample chunks haven't been read yet, so the zone keeps the number and the last loop
        // of this method swaps it for the sample.
        zone->setIndex(sample);
        UsfProg* parent = group >= 0 && group < groupCount ? groups[size_t(group)] : fallback;
        if (sample >= 0 && sample < sampleCount)
            parent->appendChild(zone);
        else
            delete zone;
        at = next;
    }

    for (int64_t g = 0; g < groupCount; ++g) {
        if (!readHead(size, flags))
            return fail(kUsfInvalidFile);
        int64_t next = at + kHeadSize + size;
        // The empty group stays in the list, so the numbers that zones use for later groups still
        // match.
        if ((flags & 8) != 0) {
            at = next;
            continue;
        }
        // The short form ends before byte 72. The buffer then still holds bytes of an earlier
        // chunk from there on, which is why the fields beyond are read only in the long form.
        bool shortForm = size >= 72 && size <= 95;
        if (!readSourceAt(at + kHeadSize, c, 1, shortForm ? 72 : 96))
            return fail(kUsfInvalidFile);
        UsfProg* group = groups[size_t(g)];
        UsfLog::print("Group: %s", name);
        group->setName(name);
        group->setVolume(usfExsDbGain(usfExsS8(c[0])));
        group->setPan(float(usfExsS8(c[1])) / 100.0f);
        if (c[2] != 0)
            group->setPolyphony(c[2]);
        group->setVelocityRange(c[5], c[6]);
        GroupOffsets& o = offsets[size_t(g)];
        // Kept aside because they are relative to the program's envelope, which comes from the
        // parameter chunks further on.
        o.attack = int32_t(load32(c + 56, big));
        o.decay = int32_t(load32(c + 60, big));
        o.sustain = int32_t(load32(c + 64, big));
        o.release = int32_t(load32(c + 68, big));
        if (!shortForm) {
            int32_t releaseTrigger = c[73];
            if (releaseTrigger != 0) {
                group->setReleaseTrigger(1);
                group->addNoteTrigger(1);
            }
            UsfLog::print("Release Trigger = %d\r\n", releaseTrigger);
            int32_t keySwitch = c[75];
            group->setKeyRange(c[88], c[89]);
            // Three bytes may each name a condition: 1 is a switch on a single key, 3 a controller
            // range from bytes 85..87, and 4 a range on dimension 134. Other values add nothing.
            for (uint8_t condition : {c[84], c[92], c[93]}) {
                if (condition == 1)
                    group->addKeySwitch(keySwitch, keySwitch);
                else if (condition == 3)
                    group->addDimension(c[85], c[86], c[87]);
                else if (condition == 4)
                    group->addDimension(134, c[94], c[95]);
            }
        }
        at = next;
    }

    for (int64_t i = 0; i < sampleCount; ++i) {
        if (!readHead(size, flags) || !readSourceAt(at + kHeadSize, c, 1, 336))
            return fail(kUsfInvalidFile);
        // A fixed length, because the masked size can't express it: 336 & 0xFF is 80.
        at += kHeadSize + 336;
        char colon[257];
        std::memcpy(colon, c + 80, 256);
        colon[256] = 0;
        char folderRef[kSearchFolderSize] = {};
        bool found = false;
        // A name that is no plain file name is never looked up.
        if (name[0] != 0 && std::strchr(name, '/') == nullptr) {
            std::string resolved;
            // If the path doesn't resolve or doesn't fit with its terminator, the folder stays
            // empty and the search below runs without that hint.
            if (importRoot.resolveVolumePath(colon, resolved) && resolved.size() < sizeof folderRef)
                std::memcpy(folderRef, resolved.c_str(), resolved.size() + 1);
            found = findSampleFile(folderRef, name);
            if (found && !UsfImportRoot::isRegularFile(std::string(folderRef) + name))
                found = false;
        }
        if (!found) {
            // A missing file doesn't stop the import. The sample is still created, so zones keep
            // their link, and the result code reports it at the end.
            missingSamples = true;
            // Not found: filed under the instrument's own folder, never under
            // a path the file made up.
            const char* path = UsfGetFilePath();
            const char* slash = std::strrchr(path, '/');
            // The slash is included: "/a/b.exs" gives length 3, "/a/". A path without a slash
            // gives an empty folder.
            int length = slash == nullptr ? 0 : int(slash - path) + 1;
            std::snprintf(folderRef, sizeof folderRef, "%.*s", length, path);
        }
        UsfFolder* folder = bank->findFolder(folderRef);
        if (folder == nullptr)
            folder = bank->newFolder(folderRef, this);
        // Samples are named without their extension: match the file name.
        UsfSamp* sample = UsfImportRoot::findSampleByFileName(folder, name);
        // Chunks that name the same file in the same folder share one sample, and the file header
        // is read only when the sample is first made.
        if (sample == nullptr) {
            sample = folder->newSample(nullptr);
            sample->setFileName(name);
            std::string path = std::string(folderRef) + name;
            if (found && getSampleHeaders() && sampleLoader.load(path.c_str())) {
                sample->bitsPerSample = sampleLoader.bitsPerSample;
                sample->channels = sampleLoader.channels;
                sample->sampleRate = sampleLoader.sampleRate;
                sample->setRange(sampleLoader.frameCount, 0, 0);
                sample->setRootKey(sampleLoader.rootKey);
            }
        }
        // Filled for every chunk, found or not, so the position in the file stays the index that
        // zones refer to.
        samples[size_t(i)] = sample;
        uint32_t type = load32(c + 28, big);
        if (type == 0x57415645) // WAVE
            sample->setStorage(kUsfStoreWave);
        else if (type == 0x41494646) // AIFF
            sample->setStorage(kUsfStoreAiff);
        else if (type == 0x53444949 || type == 0x53643266) // SDII, Sd2f
            sample->setStorage(kUsfStoreSd2);
    }

    for (int64_t p = 0; p < paramChunks; ++p) {
        uint8_t countBytes[4];
        if (!readHead(size, flags) || !readSourceAt(at + kHeadSize, countBytes, 1, 4))
            return fail(kUsfInvalidFile);
        int64_t count = load32(countBytes, big);
        int64_t start = at + kHeadSize + 4;
        // Each entry takes 3 bytes, a 1-byte id and a 2-byte value. Dividing the remaining space
        // keeps the check free of overflow.
        if (count > (fileSize - start) / 3)
            return fail(kUsfInvalidFile);
        // The table keeps the first entries.
        int32_t kept = int32_t(std::min<int64_t>(count, kMaxParams));
        uint8_t ids[kMaxParams];
        int16_t values[kMaxParams];
        bool swapped = data->isSwapped();
        data->setSwap(big);
        // The values start after all the ids, not after the kept ones: with 400 entries 300 are
        // kept, but the values are read from start + 400. Only they depend on the swap setting,
        // which is put back afterwards.
        bool ok = readSourceAt(start, ids, 1, kept) && readSourceAt(start + count, values, 2, kept);
        data->setSwap(swapped);
        if (!ok)
            return fail(kUsfInvalidFile);
        setParameters(ids, values, kept);
        applyParameters(program);
        at = start + count * 3;
    }

    bool hasAmp = program->isSet(18);
    UsfNode* child = program->getFirstChild();
    while (child != nullptr) {
        // Fetched before the child may be deleted.
        UsfNode* next = child->getNext();
        auto* group = static_cast<UsfProg*>(child);
        if (group->getFirstChild() == nullptr) {
            delete group;
        } else if (group != fallback && hasAmp) {
            // Group g is child g + 1 as built; find its offsets by identity.
            size_t k = 0;
            // Counting children wouldn't do, as this loop removes empty groups on the way and the
            // positions shift.
            while (k < groups.size() && groups[k] != group)
                ++k;
            UsfEnv* env = program->findEnvelope(0);
            if (k < groups.size() && env != nullptr) {
                const GroupOffsets& o = offsets[k];
                env->setOutputScheme(0);
                UsfEnv* own = group->addEnvelope(11, 0);
                // Offsets in milliseconds are added to the program's stage times: 250 on top of
                // 0.5 s gives 0.75 s. The sustain offset is a percentage of the program's level,
                // so -50 turns 0.8 into 0.4.
                own->addStage(1, 0, o.attack / 1000.0 + env->getTime(0));
                own->addStage(3, 1, o.decay / 1000.0 + env->getTime(1));
                own->addStage(4, (o.sustain / 100.0 + 1) * env->getLevel(2), o.release / 1000.0 + env->getTime(2));
            }
        }
        child = next;
    }

    // Runs after the empty groups are gone, since a group without children would itself count as a
    // leaf.
    UsfNode* leaf = nullptr;
    while ((leaf = program->nextLeaf(leaf)) != nullptr) {
        auto* zone = static_cast<UsfProg*>(leaf);
        int32_t s = zone->getIndex();
        if (s >= 0 && s < sampleCount && zone->getVoice() != nullptr)
            zone->getVoice()->addSample(samples[size_t(s)]);
    }
    return missingSamples ? kUsfMissingSamples : kUsfOk;
}
