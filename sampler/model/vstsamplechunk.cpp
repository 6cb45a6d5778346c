#include "sampler/engine/data/multipointenvelope.h"
#include "sampler/engine/data/stepenvelope.h"
#include "sampler/engine/data/xfadeenvelope.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplespool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kZoneChunkTag = ('B' << 24) | ('r' << 16) | ('S' << 8) | 'm';
constexpr int32_t kZoneChunkHugeGroup = 1000000;
// Shaping sources stored in the chunk's block of eight, as indices of the shaping array.
constexpr int32_t kZoneChunkShaping[8] = { 0, 1, 2, 3, 5, 6, 7, 8 };

// Reads typed values from a chunk body. A failed read leaves the target as it
// was and makes every later read fail too, so a cut body stops cleanly.
// Floats that are not finite are not taken.
class ZoneChunkReader
{
public:
    explicit ZoneChunkReader(VstFileStream& s)
        : stream(s)
    {
    }
    bool ok() const { return good; }
    int32_t i32(int32_t keep)
    {
        int32_t v;
        if (good && stream.readInt32(v)) return v;
        good = false;
        return keep;
    }
    int16_t i16(int16_t keep)
    {
        int16_t v;
        if (good && stream.readInt16(v)) return v;
        good = false;
        return keep;
    }
    uint8_t u8(uint8_t keep)
    {
        uint8_t v;
        if (good && stream.readUInt8(v)) return v;
        good = false;
        return keep;
    }
    float f32(float keep)
    {
        float v;
        if (good && stream.readFloat(v)) return std::isfinite(v) ? v : keep;
        good = false;
        return keep;
    }
    double f64(double keep)
    {
        double v;
        if (good && stream.readDouble(v)) return std::isfinite(v) ? v : keep;
        good = false;
        return keep;
    }
    // An i32 stored in a byte field keeps its low byte.
    uint8_t low(uint8_t keep) { return uint8_t(i32(keep)); }
    bool flag(bool keep) { return i32(keep ? 1 : 0) != 0; }
    void skip(int64_t bytes)
    {
        if (!good || bytes <= 0) return;
        const int64_t at = stream.tell();
        if (at < 0 || at + bytes > stream.getSize() || stream.seek(at + bytes, 0) != at + bytes) good = false;
    }
    int64_t remaining()
    {
        const int64_t at = stream.tell();
        return good && at >= 0 ? stream.getSize() - at : 0;
    }
    // Bytes up to a 0, keeping at most max - 1 of them.
    void cString(char* out, int32_t max)
    {
        int32_t n = 0;
        for (;;) {
            uint8_t c;
            if (!good || !stream.readUInt8(c)) {
                good = false;
                break;
            }
            if (c == 0) break;
            if (n < max - 1) out[n++] = char(c);
        }
        out[n] = 0;
    }
    bool loop(VstSampleLoop& target)
    {
        if (!good) return false;
        VstSampleLoop copy = target;
        if (!copy.read(&stream)) {
            good = false;
            return false;
        }
        target = copy;
        return true;
    }
    template <class T> bool object(T& target)
    {
        if (good && !target.read(stream)) good = false;
        return good;
    }
    VstFileStream& stream;

private:
    bool good = true;
};

bool zoneChunkWriteLoop(VstFileStream& s, VstSampleLoop& loop)
{
    return loop.write(&s);
}

} // namespace

bool VstSample::write(VstFileStream& s)
{
    if (!s.writeInt32(kZoneChunkTag)) return false;
    VstChunk chunk(s);
    bool ok = chunk.beginWrite();
    auto i32 = [&](int32_t v) { ok = s.writeInt32(v) && ok; };
    auto i16 = [&](int16_t v) { ok = s.writeInt16(v) && ok; };
    auto u8 = [&](uint8_t v) { ok = s.writeUInt8(v) && ok; };
    auto f32 = [&](float v) { ok = s.writeFloat(v) && ok; };
    auto f64 = [&](double v) { ok = s.writeDouble(v) && ok; };
    auto bit = [&](uint32_t b) { i32((flags & b) ? 1 : 0); };

    i32(kChunkVersion);
    i32(int32_t(muteWord));
    if (samplePath && !samplePath->isEmpty()) {
        ok = samplePath->writeTo(s) && ok;
    } else {
        VstPath none("C:/");
        ok = none.writeTo(s) && ok;
    }
    ok = s.writeString(name, true) == int64_t(std::strlen(name) + 1) && ok;
    f64(volume);
    f64(pan);
    f32(spread);
    f32(1.0f);
    i32(channelCount);
    f32(boost);
    i32(-1);
    i32(rootKey);
    i32(octave);
    i32(coarse);
    f32(tuneFine);
    bit(kFlagNoTranspose);
    bit(kFlagRawPlay);
    ok = filterEnvelope->write(s) && ok;
    f32(filterEnvAmount);
    bit(kFlagEnv1Bypass);
    bit(kFlagDcfBypass);
    f32(filterVelocity);
    ok = ampEnvelope->write(s) && ok;
    f32(ampEnvAmount);
    bit(kFlagEnv2Bypass);
    bit(kFlagDcaBypass);
    f32(velocityAmount);
    ok = stepEnvelope->write(s) && ok;
    i16(kModRows);
    for (int32_t r = 0; r < kModRows; ++r) {
        i32(modSource[r]);
        i32(modAmountSource[r]);
        i32(modDestination[r]);
    }
    i16(kModRows);
    for (int32_t r = 0; r < kModRows; ++r) {
        f32(modValues[r]);
        f32(modValueLow[r]);
        f32(modValueHigh[r]);
    }
    for (int32_t c = 0; c < 4; ++c) {
        i32(controllers[c]);
        f32(ctrlShapingOffset[c]);
        f32(ctrlShapingRange[c]);
        i32(ctrlShapingFunction[c]);
    }
    for (int32_t source : kZoneChunkShaping) {
        f32(shaping[source].offset);
        f32(shaping[source].range);
        i32(shapingFunction[source]);
    }
    f32(cutoff);
    f32(resonance);
    f32(filterSlope);
    i32(filterType);
    i32(filterVendor);
    f32(fatness);
    i16(4);
    for (VstSampleLoop& loop : loops)
        ok = zoneChunkWriteLoop(s, loop) && ok;
    f64(sampleStart);
    f64(sampleEnd);
    i32(startRange);
    i32(voiceGroup);
    f32(glide);
    f32(voicePriority);
    i32(output);
    i32(keyLow);
    i32(keyHigh);
    i32(velocityLow);
    i32(velocityHigh);
    f32(lfo1Frequency);
    i32(lfo1Waveform);
    f32(lfo1Delay);
    f32(lfo1Sync);
    f32(lfo2Frequency);
    i32(lfo2Waveform);
    f32(lfo2Delay);
    f32(lfo2Sync);
    i32(keyCrossFadeLow);
    i32(keyCrossFadeHigh);
    i32(velocityCrossFadeLow);
    i32(velocityCrossFadeHigh);
    for (int32_t t = 0; t < 3; ++t) {
        f32(triggerLow[t]);
        f32(triggerHigh[t]);
        i32(triggerController[t]);
    }
    for (uint8_t c : triggerCondition)
        i32(c);
    for (uint8_t b : triggerBool)
        i32(b);
    i32(releaseMode);
    f32(releaseAmount);
    f32(keyOffDecay);
    int16_t curves = 0;
    for (XFadeEnvelope* curve : modCurves)
        if (curve) ++curves;
    i16(curves);
    for (int32_t row = 0; row < kCurveRows; ++row) {
        if (!modCurves[row]) continue;
        i16(int16_t(row));
        i16(modCurveTableExists(row) ? 1 : 0);
        ok = modCurves[row]->write(s) && ok;
    }
    bit(kFlagSelected);
    bit(kFlagCtrlInRelease);
    u8((state & kStateWholeSample) ? 1 : 0);
    u8((state & kStateLfoBypass) ? 1 : 0);
    i16(int16_t(voiceMode));
    i32(mode2);
    f32(shaping[4].offset);
    f32(shaping[4].range);
    i32(shapingFunction[4]);
    i16(kSends);
    for (int32_t i = 0; i < kSends; ++i)
        f32(sends[i]);
    u8((state & kStateUnloaded) ? 1 : 0);
    i32(triggerLogic);
    // Appended after the stored layout; readers that stop earlier skip them.
    i32(legatoMode);
    i32(overlapCount);
    return chunk.endWrite() > 0 && ok;
}

namespace {

// The chunk body as a stream of its own, so that no read passes its end.
bool zoneChunkBody(VstFileStream& s, VstChunk& chunk, std::vector<uint8_t>& body)
{
    const int64_t size = chunk.remaining();
    if (size <= 0) return true;
    try {
        body.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return s.read(body.data(), size) == size;
}

} // namespace

void VstSample::convertStartRange(int32_t amount)
{
    if (amount == 0) return;
    for (int32_t row = 0; row < kModRows; ++row) {
        if (modDestination[row] != 0 || modAmountSource[row] != 0) continue;
        modSource[row] = 3;
        modAmountSource[row] = 32;
        modDestination[row] = 21;
        modValues[row] = amount > 0 ? 1.0f : 0.0f;
        modValueLow[row] = 0.0f;
        modValueHigh[row] = 1.0f;
        break;
    }
}

void VstSample::clampOutput()
{
    if (pool) {
        const int32_t n = outputChannelCount();
        if (n > 0 && output >= n) output %= n;
        if (output < -9) output = -9;
    } else if (output > 17) {
        output %= 18;
    } else if (output < -9) {
        output = -9;
    }
}

void VstSample::finishRead()
{
    updateEffectiveGain();
    setFatness(fatness);
    rebuildActiveRows();
    updateModulationState();
}

namespace {

// Takes a path read from a chunk: "/" (what a zone without a path stores)
// means none. A new text closes a stream opened on the old one.
void zoneChunkApplyPath(VstSample& zone, VstPath& read)
{
    const char* text = read.getCString();
    const bool none = !text || std::strcmp(text, "/") == 0;
    const VstPath* old = zone.samplePath;
    const char* oldText = old ? old->getCString() : nullptr;
    const bool same = none ? !oldText : (oldText && std::strcmp(oldText, text) == 0);
    if (same) return;
    if (zone.stream) zone.unloadAudio(false);
    VstSamplesPool* pool = zone.getPool();
    VstPath* fresh = (!none && pool) ? pool->acquirePath(&read, false) : nullptr;
    if (zone.samplePath) {
        if (pool)
            pool->releasePath(zone.samplePath);
        else
            zone.samplePath->release();
    }
    zone.samplePath = fresh;
}

} // namespace

bool VstSample::read(VstFileStream& s, bool parametersOnly)
{
    const int64_t start = s.tell();
    int32_t tag = 0;
    if (!s.readInt32(tag) || tag != kZoneChunkTag) return false;
    VstChunk chunk(s);
    if (!chunk.beginRead()) return false;
    int32_t version = 0;
    if (!s.readInt32(version) || version < kOldestChunkVersion) {
        s.seek(start + 4, 0);
        return false;
    }
    if (version <= 4110) {
        s.seek(start, 0);
        return readOld(s, parametersOnly);
    }
    std::vector<uint8_t> bytes;
    if (!zoneChunkBody(s, chunk, bytes)) {
        chunk.skipToEnd();
        return false;
    }
    chunk.skipToEnd();
    VstMemoryStream body(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    body.setBigEndian(s.isBigEndian());
    readBody(body, version, parametersOnly);
    finishRead();
    return true;
}

void VstSample::readBody(VstFileStream& s, int32_t version, bool parametersOnly)
{
    ZoneChunkReader r(s);
    auto flagBit = [&](uint32_t b) {
        const bool on = r.flag((flags & b) != 0);
        flags = on ? (flags | b) : (flags & ~b);
    };

    const uint32_t mute = uint32_t(r.i32(int32_t(muteWord)));
    muteWord = version <= 4112 ? 0 : mute;

    VstPath path;
    if (!path.readFrom(s)) return;
    char text[64];
    r.cString(text, 64);
    if (!r.ok()) return;
    if (!parametersOnly) {
        zoneChunkApplyPath(*this, path);
        VstSampleParameters::setName(text);
    }

    volume = r.f64(volume);
    pan = r.f64(pan);
    spread = r.f32(spread);
    r.f32(0);
    const int32_t channels = r.i32(channelCount);
    if (!parametersOnly) channelCount = channels;
    boost = r.f32(boost);
    r.i32(0);
    const int32_t root = r.i32(rootKey);
    if (!parametersOnly) rootKey = root;
    octave = std::clamp(r.i32(octave), 0, 10);
    coarse = std::clamp(r.i32(coarse), -11, 11);
    tuneFine = r.f32(tuneFine);
    flagBit(kFlagNoTranspose);
    flagBit(kFlagRawPlay);
    r.object(*filterEnvelope);
    filterEnvAmount = r.f32(filterEnvAmount);
    flagBit(kFlagEnv1Bypass);
    flagBit(kFlagDcfBypass);
    filterVelocity = r.f32(filterVelocity);
    r.object(*ampEnvelope);
    ampEnvAmount = r.f32(ampEnvAmount);
    flagBit(kFlagEnv2Bypass);
    flagBit(kFlagDcaBypass);
    velocityAmount = r.f32(velocityAmount);
    r.object(*stepEnvelope);

    int32_t count = r.i16(0);
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        const int32_t src = r.i32(0), amt = r.i32(0), dst = r.i32(0);
        if (i < kModRows && r.ok()) {
            modSource[i] = uint8_t(src);
            modAmountSource[i] = uint8_t(amt);
            modDestination[i] = uint8_t(dst);
        }
    }
    count = r.i16(0);
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        const float v = r.f32(0.5f), lo = r.f32(0.0f), hi = r.f32(1.0f);
        if (i < kModRows && r.ok()) {
            modValues[i] = std::clamp(v, 0.0f, 1.0f);
            modValueLow[i] = lo;
            modValueHigh[i] = hi;
            if (lo == hi) {
                modValueLow[i] = 0.0f;
                modValueHigh[i] = 1.0f;
            }
        }
    }
    for (int32_t c = 0; c < 4; ++c) {
        controllers[c] = r.low(controllers[c]);
        if (version > 4111) {
            ctrlShapingOffset[c] = r.f32(ctrlShapingOffset[c]);
            ctrlShapingRange[c] = r.f32(ctrlShapingRange[c]);
            ctrlShapingFunction[c] = r.low(ctrlShapingFunction[c]);
        }
    }
    for (int32_t source : kZoneChunkShaping) {
        shaping[source].offset = r.f32(shaping[source].offset);
        shaping[source].range = r.f32(shaping[source].range);
        shapingFunction[source] = r.low(shapingFunction[source]);
    }
    cutoff = r.f32(cutoff);
    resonance = r.f32(resonance);
    filterSlope = r.f32(filterSlope);
    filterType = std::clamp(r.i32(filterType), 0, 3);
    filterVendor = std::clamp(r.i32(filterVendor), 0, 2);
    fatness = r.f32(fatness);

    count = r.i16(0);
    // Loops, ends and range are taken together, so a cut body leaves them as they were.
    VstSampleLoop readLoops[4];
    for (int32_t i = 0; i < 4; ++i)
        readLoops[i] = loops[i];
    VstSampleLoop scratchLoop;
    for (int32_t i = 0; i < count && r.ok(); ++i)
        r.loop(i < 4 ? readLoops[i] : scratchLoop);
    const double startRead = r.f64(sampleStart);
    const double endRead = r.f64(sampleEnd);
    int32_t range = r.i32(startRange);
    if (r.ok() && version <= 4112) {
        convertStartRange(range);
        if (range < 0) range = range == INT32_MIN ? INT32_MAX : -range;
    }
    if (!parametersOnly && r.ok()) {
        const double newStart = std::max(0.0, startRead);
        double newEnd = std::max(0.0, endRead);
        if (newEnd == 0) {
            for (const VstSampleLoop& loop : readLoops)
                newEnd = std::max(newEnd, loop.end);
        }
        for (int32_t i = 0; i < 4; ++i) {
            readLoops[i].start = std::max(readLoops[i].start, newStart);
            readLoops[i].end = std::min(readLoops[i].end, newEnd);
            loops[i] = readLoops[i];
        }
        // The new ends are taken as they are; the stream clamps them at load.
        sampleStart = newStart;
        sampleEnd = newEnd;
        setOffsets(newStart, newEnd, std::clamp(range, 0, int32_t(kMaxStartRange)));
    }

    const int32_t group = r.i32(voiceGroup);
    if (group > kZoneChunkHugeGroup) return;
    voiceGroup = std::clamp(group, 0, 15);
    const float glideRead = r.f32(glide);
    glide = glideRead < 1e-7f ? 0.0f : glideRead;
    voicePriority = r.f32(voicePriority);
    output = r.i32(output);
    clampOutput();
    {
        const int32_t kl = r.i32(keyLow), kh = r.i32(keyHigh), vl = r.i32(velocityLow), vh = r.i32(velocityHigh);
        if (!parametersOnly && r.ok()) {
            keyLow = std::clamp(kl, 0, 127);
            keyHigh = std::clamp(std::max(kh, keyLow), 0, 127);
            velocityLow = std::clamp(vl, 0, 127);
            velocityHigh = std::clamp(std::max(vh, velocityLow), 0, 127);
        }
    }
    lfo1Frequency = r.f32(lfo1Frequency);
    lfo1Waveform = std::clamp(r.i32(lfo1Waveform), 0, 9);
    lfo1Delay = r.f32(lfo1Delay);
    lfo1Sync = r.f32(lfo1Sync);
    lfo2Frequency = r.f32(lfo2Frequency);
    lfo2Waveform = std::clamp(r.i32(lfo2Waveform), 0, 9);
    lfo2Delay = r.f32(lfo2Delay);
    lfo2Sync = r.f32(lfo2Sync);
    {
        const int32_t kl = r.i32(keyCrossFadeLow), kh = r.i32(keyCrossFadeHigh);
        const int32_t vl = r.i32(velocityCrossFadeLow), vh = r.i32(velocityCrossFadeHigh);
        const bool keyRange = kl < kh && kl >= 0 && kh <= 127;
        const bool velocityRange = vl < vh && vl >= 0 && vh <= 127;
        keyCrossFadeLow = keyRange ? uint8_t(kl) : 0;
        keyCrossFadeHigh = keyRange ? uint8_t(kh) : 0;
        velocityCrossFadeLow = velocityRange ? uint8_t(vl) : 0;
        velocityCrossFadeHigh = velocityRange ? uint8_t(vh) : 0;
    }
    for (int32_t t = 0; t < 3; ++t) {
        triggerLow[t] = r.f32(triggerLow[t]);
        triggerHigh[t] = r.f32(triggerHigh[t]);
        triggerController[t] = r.low(triggerController[t]);
    }
    for (uint8_t& c : triggerCondition)
        c = r.low(c);
    updateCrossFadeState();
    for (uint8_t& b : triggerBool)
        b = r.low(b);
    releaseMode = std::clamp(r.i32(releaseMode), 0, 5);
    releaseAmount = r.f32(releaseAmount);
    keyOffDecay = r.f32(keyOffDecay);

    count = r.i16(0);
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        const int32_t row = r.i16(-1);
        const int32_t table = r.i16(0);
        if (!r.ok()) break;
        if (row >= 0 && row < kCurveRows) {
            XFadeEnvelope* curve = getModCurve(row, true);
            if (!r.object(*curve)) break;
            setModCurveTable(row, table > 0);
        } else {
            XFadeEnvelope scratchCurve(4);
            r.object(scratchCurve);
        }
    }
    flagBit(kFlagSelected);
    flagBit(kFlagCtrlInRelease);
    if (version <= 4112 || !r.ok()) return;

    const bool whole = r.u8((state & kStateWholeSample) ? 1 : 0) != 0;
    if (!r.ok()) return;
    if (whole != ((state & kStateWholeSample) != 0)) setWholeSamplePreload(whole);
    const bool lfoBypass = r.u8((state & kStateLfoBypass) ? 1 : 0) != 0;
    if (!r.ok()) return;
    if (lfoBypass) {
        state |= kStateLfoBypass;
        modulationMask &= ~uint32_t(kModLfo1 | kModLfo2);
        modulationMaskCopy &= ~uint32_t(kModLfo1 | kModLfo2);
    } else {
        state &= ~uint32_t(kStateLfoBypass);
        updateModulationState();
    }
    voiceMode = r.i16(int16_t(voiceMode));
    const int32_t m2 = r.i32(mode2);
    mode2 = (m2 >= 0 && m2 <= 9) ? m2 : 0;
    shaping[4].offset = r.f32(shaping[4].offset);
    shaping[4].range = r.f32(shaping[4].range);
    shapingFunction[4] = r.low(shapingFunction[4]);
    count = r.i16(0);
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        const float level = r.f32(0.0f);
        if (i < kSends && r.ok()) sends[i] = level;
    }
    if (version >= 4114) {
        const uint8_t unloaded = r.u8((state & kStateUnloaded) ? 1 : 0);
        if (r.ok()) state = unloaded > 0 ? (state | kStateUnloaded) : (state & ~uint32_t(kStateUnloaded));
    }
    if (version >= 4117) triggerLogic = uint8_t(std::clamp(r.i32(triggerLogic), 0, 4));
    if (version >= kChunkVersion && r.remaining() >= 8) {
        setLegatoMode(r.i32(legatoMode));
        setOverlapCount(r.i32(overlapCount));
    }
}

bool VstSample::readOld(VstFileStream& s, bool parametersOnly)
{
    const int64_t start = s.tell();
    int32_t tag = 0, version = 0;
    if (!s.readInt32(tag) || tag != kZoneChunkTag) return false;
    VstChunk chunk(s);
    if (!chunk.beginRead() || !s.readInt32(version) || version < kOldestChunkVersion || version > 4110) return false;
    const int64_t bodyStart = s.tell();
    std::vector<uint8_t> bytes;
    if (!zoneChunkBody(s, chunk, bytes)) {
        chunk.skipToEnd();
        return false;
    }
    VstMemoryStream body(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    body.setBigEndian(s.isBigEndian());
    ZoneChunkReader r(body);
    auto flagBit = [&](uint32_t b) {
        const bool on = r.flag((flags & b) != 0);
        flags = on ? (flags | b) : (flags & ~b);
    };
    auto row = [&](int32_t i) {
        const int32_t src = r.i32(0), amt = r.i32(0), dst = r.i32(0);
        if (r.ok()) {
            modSource[i] = uint8_t(src);
            modAmountSource[i] = uint8_t(amt);
            modDestination[i] = uint8_t(dst);
        }
    };

    r.i32(0);
    muteWord = 0;
    VstPath path;
    char text[65] = {};
    if (version == 4105) {
        path.readFixed(body);
        r.skip(VstPath::kMaxText);
        const int64_t at = body.tell();
        if (body.read(text, 64) == 64)
            text[63] = 0;
        else
            r.skip(body.getSize() - at + 1); // cut: fail the rest
    } else {
        path.readFrom(body);
        r.cString(text, 64);
    }
    if (r.ok() && !parametersOnly) {
        zoneChunkApplyPath(*this, path);
        VstSampleParameters::setName(text);
    }
    VstSampleLoop scratchLoop;
    for (int32_t i = 0; i < 4; ++i)
        r.loop(parametersOnly ? scratchLoop : loops[i]);
    r.object(*filterEnvelope);
    r.object(*ampEnvelope);
    for (int32_t i = 0; i < 6; ++i)
        row(i);
    volume = r.f64(volume);
    pan = r.f64(pan);
    r.f32(0);
    r.i32(0);
    filterVendor = 0;
    r.f64(0);
    tuneFine = r.f32(tuneFine);
    velocityAmount = r.f32(velocityAmount);
    cutoff = r.f32(cutoff);
    resonance = r.f32(resonance);
    {
        const float amount = r.f32(-1.0f);
        if (amount != -1.0f) filterEnvAmount = (amount - 0.5f) * 0.5f + 0.5f;
    }
    ampEnvAmount = r.f32(ampEnvAmount);
    spread = r.f32(spread);
    fatness = r.f32(fatness);
    const double startRead = r.f64(sampleStart);
    const double endRead = r.f64(sampleEnd);
    const int32_t group = r.i32(voiceGroup);
    voiceGroup = std::clamp(group, 0, 15);
    const float glideRead = r.f32(glide);
    glide = glideRead < 1e-7f ? 0.0f : glideRead;
    const int32_t channels = r.i32(channelCount);
    output = r.i32(output);
    clampOutput();
    const int32_t revision = r.i32(0x7FFFFFFF);
    r.i32(0);
    const int32_t kl = r.i32(keyLow), kh = r.i32(keyHigh), vl = r.i32(velocityLow), vh = r.i32(velocityHigh);
    octave = std::clamp(r.i32(octave), 0, 10);
    filterType = std::clamp(r.i32(filterType), 0, 3);
    flagBit(kFlagSelected);
    const int32_t root = r.i32(rootKey);
    if (!parametersOnly && r.ok()) {
        channelCount = channels;
        rootKey = root;
        keyLow = std::clamp(kl, 0, 127);
        keyHigh = std::clamp(std::max(kh, keyLow), 0, 127);
        velocityLow = std::clamp(vl, 0, 127);
        velocityHigh = std::clamp(std::max(vh, velocityLow), 0, 127);
    }
    lfo1Frequency = r.f32(lfo1Frequency);
    lfo2Frequency = r.f32(lfo2Frequency);
    lfo1Waveform = std::clamp(r.i32(lfo1Waveform), 0, 9);
    lfo2Waveform = std::clamp(r.i32(lfo2Waveform), 0, 9);
    for (int32_t i = 0; i < 4; ++i)
        modValues[i] = std::clamp(r.f32(modValues[i]), 0.0f, 1.0f);
    lfo1Delay = r.f32(lfo1Delay);
    lfo2Delay = r.f32(lfo2Delay);
    lfo1Sync = r.f32(lfo1Sync);
    lfo2Sync = r.f32(lfo2Sync);
    flagBit(kFlagNoTranspose);
    filterSlope = r.f32(filterSlope);
    coarse = std::clamp(r.i32(coarse), -11, 11);
    for (uint8_t& c : controllers)
        c = r.low(c);
    flagBit(kFlagRawPlay);
    flagBit(kFlagEnv1Bypass);
    flagBit(kFlagEnv2Bypass);
    flagBit(kFlagDcfBypass);
    flagBit(kFlagDcaBypass);
    int32_t range = r.i32(startRange);
    {
        const int32_t a = r.i32(0), b = r.i32(0), c = r.i32(0), d = r.i32(0);
        const bool keyRange = a < b && a >= 0 && b <= 127;
        const bool velocityRange = c < d && c >= 0 && d <= 127;
        keyCrossFadeLow = keyRange ? uint8_t(a) : 0;
        keyCrossFadeHigh = keyRange ? uint8_t(b) : 0;
        velocityCrossFadeLow = velocityRange ? uint8_t(c) : 0;
        velocityCrossFadeHigh = velocityRange ? uint8_t(d) : 0;
    }
    for (int32_t i = 0; i < kModRows; ++i) {
        modValueLow[i] = r.f32(modValueLow[i]);
        modValueHigh[i] = r.f32(modValueHigh[i]);
        if (modValueLow[i] == modValueHigh[i]) {
            modValueLow[i] = 0.0f;
            modValueHigh[i] = 1.0f;
        }
    }
    for (int32_t i = 4; i < kModRows; ++i)
        modValues[i] = std::clamp(r.f32(modValues[i]), 0.0f, 1.0f);
    for (int32_t i = 6; i < kModRows; ++i)
        row(i);
    filterVelocity = r.f32(filterVelocity);
    for (int32_t source : kZoneChunkShaping) {
        shaping[source].offset = r.f32(shaping[source].offset);
        shaping[source].range = r.f32(shaping[source].range);
    }
    for (int32_t source : kZoneChunkShaping)
        shapingFunction[source] = r.low(shapingFunction[source]);
    for (MultiPointEnvelope* env : { filterEnvelope, ampEnvelope }) {
        for (int32_t p = 0; p < 8; ++p) {
            const double curve = r.f64(env->getPoints()[p].curve);
            if (r.ok()) env->setCurve(p, std::clamp(curve, -1.0, 1.0));
        }
    }
    if (version >= 4107) {
        for (int32_t t = 0; t < 3; ++t) {
            triggerLow[t] = r.f32(triggerLow[t]);
            triggerHigh[t] = r.f32(triggerHigh[t]);
            triggerController[t] = r.low(triggerController[t]);
        }
        for (int32_t c = 0; c < 3; ++c)
            triggerCondition[c] = r.low(triggerCondition[c]);
        triggerBool[0] = r.low(triggerBool[0]);
        triggerBool[1] = r.low(triggerBool[1]);
    } else {
        for (int32_t t = 0; t < 3; ++t) {
            triggerLow[t] = 0.0f;
            triggerHigh[t] = 1.0f;
            triggerBool[t] = 0;
        }
        const uint8_t controllersDefault[3] = { 1, 2, 11 };
        std::memcpy(triggerController, controllersDefault, 3);
        const uint8_t conditionsDefault[4] = { 1, 0, 0, 0 };
        std::memcpy(triggerCondition, conditionsDefault, 4);
    }
    triggerBool[2] = 0;
    updateCrossFadeState();
    if (version >= 4109) {
        boost = r.f32(boost);
        keyOffDecay = r.f32(keyOffDecay);
        voicePriority = r.f32(voicePriority);
    }
    if (version == 4110) {
        const int32_t n = r.i16(0);
        for (int32_t i = 0; i < n && r.ok(); ++i) {
            const int32_t curveRow = r.i16(-1);
            const int32_t table = r.i16(0);
            if (!r.ok()) break;
            if (curveRow >= 0 && curveRow < kCurveRows) {
                if (!r.object(*getModCurve(curveRow, true))) break;
                setModCurveTable(curveRow, table > 0);
            } else {
                XFadeEnvelope scratchCurve(4);
                r.object(scratchCurve);
            }
        }
    }
    // The sample-start amount of these versions becomes a modulation row.
    convertStartRange(range);
    if (range < 0) range = range == INT32_MIN ? INT32_MAX : -range;
    if (!parametersOnly) {
        double newStart = std::max(0.0, startRead), newEnd = std::max(0.0, endRead);
        if (newEnd == 0)
            for (const VstSampleLoop& loop : loops)
                newEnd = std::max(newEnd, loop.end);
        for (VstSampleLoop& loop : loops) {
            loop.start = std::max(loop.start, newStart);
            loop.end = std::min(loop.end, newEnd);
        }
        setOffsets(newStart, newEnd, std::clamp(range, 0, int32_t(kMaxStartRange)));
    }
    if (revision <= 8225) {
        for (int32_t source : kZoneChunkShaping) {
            if (shaping[source].range == 0) shaping[source].range = 1.0f;
            shaping[source].offset = shaping[source].offset * 0.5f + 0.5f;
        }
    }
    flags |= kFlagCtrlInRelease;
    if (state & kStateWholeSample) setWholeSamplePreload(false);
    state &= ~uint32_t(kStateLfoBypass);
    voiceMode = 0;
    shaping[4] = { 0.5f, 1.0f };
    shapingFunction[4] = 0;
    for (int32_t i = 0; i < kSends; ++i)
        sends[i] = 0.0f;
    // Where the stream goes next: the old fixed-size form, else behind the last field.
    if (version == 4105) {
        s.seek(std::min(start + 4096, s.getSize()), 0);
    } else {
        s.seek(bodyStart + body.tell(), 0);
    }
    finishRead();
    return r.ok();
}
