/*
 * Keeps the ordered points of an envelope and changes them through edits, copies, preset elements
 * and binary streams. Changes to levels or to the number of points end in validate or
 * updateDeltas, because the player reads each point's stored delta. Code that writes at index 8 or
 * above calls makeRoom first, since until then only eight points exist. The binary forms differ:
 * version 2 carries curves, mode and loop points, version 1 leaves them out.
 */
#include "sampler/voicedata/multipointenvelope.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/multipointenvelopeshared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// slow is filled first because fast mirrors it from the far end: slow[2048] is 0.5 to the fifth,
// 0.03125, so fast[2047] is 1 - 0.03125 = 0.96875.
multipoint::CurveTables::CurveTables()
{
    for (int32_t i = 0; i < MultiPointEnvelope::kTableSize; ++i)
        slow[i] = float(std::pow(double(i) / 4096.0, 5.0));
    for (int32_t k = 0; k < MultiPointEnvelope::kTableSize; ++k)
        fast[k] = 1.0f - slow[MultiPointEnvelope::kTableSize - 1 - k];
}

namespace {

double mpeClamp(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

const float* MultiPointEnvelope::getCurveTable(double curve)
{
    return multipoint::curveTable(curve);
}

MultiPointEnvelope::MultiPointEnvelope(int32_t cap)
    : capacity(std::clamp(cap, 2, kMaxPoints))
{
    multipoint::curveTables();
    resetDefault();
}

MultiPointEnvelope::MultiPointEnvelope(const MultiPointEnvelope& other)
    : CPresetObject()
    , capacity(other.capacity)
{
    assign(other);
}

// The target keeps its own capacity: one of 8 that is given 12 points uses only the first 8.
MultiPointEnvelope& MultiPointEnvelope::operator=(const MultiPointEnvelope& other)
{
    if (this != &other) assign(other);
    return *this;
}

// Room goes from 8 straight to 32, so the points move at most once. They are copied before the
// pointer is switched, and the new places hold zero points.
void MultiPointEnvelope::makeRoom(int32_t n)
{
    if (n <= kInlinePoints || spill) return;
    spill = std::make_unique<MpePoint[]>(kMaxPoints);
    std::copy(std::begin(inlinePoints), std::end(inlinePoints), spill.get());
    points = spill.get();
}

// Lets assign and assignCurves loop over 32 places of an envelope with eight: indexes 8 to 31 give
// a shared zero point.
const MpePoint& MultiPointEnvelope::pointAt(int32_t i) const
{
    static const MpePoint kNone;
    return i < roomSize() ? points[i] : kNone;
}

void MultiPointEnvelope::resetDefault()
{
    std::fill(points, points + roomSize(), MpePoint());
    std::copy(std::begin(multipoint::kDefaultPoints), std::end(multipoint::kDefaultPoints), points);
    count = 4;
    sustainIndex = multipoint::kDefaultSustain;
    loopStart = 1;
    loopEnd = 2;
    mode = 0;
    validate();
    restoredLoopStart = loopStart;
    restoredLoopEnd = loopEnd;
}

void MultiPointEnvelope::clampIndexes()
{
    int32_t last = std::max(count - 1, 0);
    sustainIndex = std::clamp(sustainIndex, 0, last);
    loopStart = int16_t(std::clamp<int32_t>(loopStart, 0, last));
    loopEnd = int16_t(std::clamp<int32_t>(loopEnd, 0, last));
}

int32_t MultiPointEnvelope::insertPoint(int32_t index)
{
    if (count >= capacity) return 0;
    if (index < 0 || index > count) index = count;
    makeRoom(count + 1);
    for (int32_t i = count; i > index; --i) points[i] = points[i - 1];
    points[index] = MpePoint();
    ++count;
    // The sustain, and a loop end that sits on it, follow their point: with both at 2, an
    // insertion at 1 moves both to 3. loopEnd is compared while sustainIndex still holds the old
    // index.
    if (sustainIndex >= index) {
        if (loopEnd == sustainIndex) ++loopEnd;
        ++sustainIndex;
    }
    updateDeltas();
    return index;
}

// The last point cannot be removed, so removal never empties the envelope. Removing point 0 while
// it is the sustain takes sustainIndex to -1 until validate clamps it back to 0.
void MultiPointEnvelope::removePoint(int32_t index)
{
    if (index < 0 || index >= count - 1) return;
    for (int32_t i = index; i < count - 1; ++i) points[i] = points[i + 1];
    points[count - 1] = MpePoint();
    --count;
    if (index <= sustainIndex) {
        if (loopEnd == sustainIndex) --loopEnd;
        --sustainIndex;
    }
    validate();
}

void MultiPointEnvelope::setPoint(int32_t index, const MpePoint* point)
{
    if (!point || index < 0 || index >= count) return;
    points[index] = *point;
    validate();
}

const MpePoint& MultiPointEnvelope::getPoint(int32_t index) const
{
    return (index < 0 || index >= count) ? points[0] : points[index];
}

double MultiPointEnvelope::getDuration(int32_t from, int32_t to) const
{
    double sum = 0.0;
    for (int32_t i = std::max(from, 0); i < to && i < count; ++i) sum += points[i].duration;
    return sum;
}

// The last level is settled before the deltas, which are computed from it. The final segment,
// which starts at count - 2, lasts at least 0.0005, or 5 ms in units of 10 seconds. With fewer
// than two points there is no segment, and only the indexes are clamped.
void MultiPointEnvelope::validate()
{
    clampIndexes();
    if (count < 2) return;
    if (finalLevel) points[count - 1].level = 0.0;
    if (points[count - 2].duration < kMinDuration) points[count - 2].duration = kMinDuration;
    clampIndexes();
    updateDeltas();
}

void MultiPointEnvelope::updateDeltas()
{
    for (int32_t i = 0; i < count - 1; ++i) points[i].delta = points[i + 1].level - points[i].level;
}

void MultiPointEnvelope::assign(const MultiPointEnvelope& other)
{
    count = std::min(other.count, capacity);
    makeRoom(other.roomSize());
    for (int32_t i = 0; i < roomSize(); ++i) points[i] = other.pointAt(i);
    sustainIndex = other.sustainIndex;
    loopStart = other.loopStart;
    loopEnd = other.loopEnd;
    mode = other.mode;
    validate();
    restoredLoopStart = loopStart;
    restoredLoopEnd = loopEnd;
}

// With unequal counts the curves have no matching points, so the whole envelope is taken over,
// levels and mode included.
void MultiPointEnvelope::assignCurves(const MultiPointEnvelope& other)
{
    if (other.count == count) {
        makeRoom(other.roomSize());
        for (int32_t i = 0; i < roomSize(); ++i) points[i].curve = other.pointAt(i).curve;
        validate();
    } else {
        assign(other);
    }
}

// The upper limit is applied last and wins: with the sustain at 0, an index of -3 becomes 1, then
// 0.
void MultiPointEnvelope::setLoopStart(int16_t index)
{
    if (index <= 0) index = 1;
    if (index > sustainIndex) index = int16_t(sustainIndex);
    loopStart = index;
}

void MultiPointEnvelope::setLoopEnd(int16_t index)
{
    if (index <= 0) index = 1;
    if (index > sustainIndex) index = int16_t(sustainIndex);
    loopEnd = index;
}

// Accepts places past the points in use, up to index 31. A curve enters neither deltas nor
// indexes, so validate is not needed.
void MultiPointEnvelope::setCurve(int32_t index, double curve)
{
    if (index < 0 || index >= kMaxPoints) return;
    makeRoom(index + 1);
    points[index].curve = curve;
}

// Takes one element per call and builds on what the earlier calls left; the element with index 0
// clears that first.
bool MultiPointEnvelope::restore(IPresetRestoreCallback& element)
{
    if (element.getElementIndex() == 0) {
        count = 0;
        sustainIndex = 0;
        loopStart = 1;
        loopEnd = 0;
        mode = 0;
        restoredLoopStart = loopStart;
        restoredLoopEnd = loopEnd;
        restoredLoopGiven = false;
    }
    bool sustain = elementIs(element, "Sustain");
    if (sustain || elementIs(element, "MpPoint")) {
        if (count < capacity) {
            MpePoint p;
            double v = 0.0;
            if (doubleAttribute(element, "duration", v)) p.duration = mpeClamp(v, 0.0, 1.0);
            v = 0.0;
            if (doubleAttribute(element, "level", v)) p.level = mpeClamp(v, 0.0, 1.0);
            v = 0.0;
            if (doubleAttribute(element, "bend", v)) p.curve = mpeClamp(v, -1.0, 1.0);
            makeRoom(count + 1);
            points[count] = p;
            if (sustain) {
                sustainIndex = count;
                // Presets without settings loop up to the sustain point.
                if (!restoredLoopGiven && restoredLoopEnd == 0) restoredLoopEnd = int16_t(count);
            }
            ++count;
        }
    } else if (elementIs(element, "Params")) {
        restoredLoopStart = int16_t(intAttribute(element, "loopS", -32768, 32767));
        restoredLoopEnd = int16_t(intAttribute(element, "loopE", -32768, 32767));
        restoredLoopGiven = true;
        const char* m = findAttribute(element, "mode");
        if (m) {
            if (strstr(m, "sync")) mode |= kSync;
            // A triplet implies sync. Neither "sync" nor "loop" contains a t, so the "synctloop"
            // that store writes sets all three bits.
            if (strchr(m, 't')) mode |= kSync | kTriplet;
            if (strstr(m, "loop")) mode |= kLoop;
        }
    }
    // The loop points asked for are kept apart and clamped to the points
    // read so far: later points, or settings that come before the points,
    // then still find them.
    loopStart = restoredLoopStart;
    loopEnd = restoredLoopEnd;
    // validate would come too early here: it would set the newest point's level to 0 although more
    // points may follow.
    clampIndexes();
    updateDeltas();
    return true;
}

void MultiPointEnvelope::store(IPresetStoreCallback& writer) const
{
    for (int32_t i = 0; i < count; ++i) {
        PresetElementBuilder b;
        b.addDouble("duration", points[i].duration);
        b.addDouble("level", points[i].level);
        b.addDouble("bend", points[i].curve);
        b.write(writer, i == sustainIndex ? "Sustain" : "MpPoint");
    }
    std::string m;
    if (mode & kSync) m += "sync";
    if (mode & kTriplet) m += "t";
    if (mode & kLoop) m += "loop";
    PresetElementBuilder b;
    b.add("mode", m.c_str());
    b.addInt("loopS", loopStart);
    b.addInt("loopE", loopEnd);
    b.write(writer, "Params");
}

// Writes 12 bytes, 24 for each point and 16 more: 124 for four points. Deltas are left out, as
// read computes them again through validate.
bool MultiPointEnvelope::write(VstFileStream& stream) const
{
    bool ok = stream.writeInt32(2) && stream.writeInt32(32) && stream.writeInt32(count);
    for (int32_t i = 0; ok && i < count; ++i)
        ok = stream.writeDouble(points[i].duration) && stream.writeDouble(points[i].level)
             && stream.writeDouble(points[i].curve);
    return ok && stream.writeInt32(sustainIndex) && stream.writeInt32(mode) && stream.writeInt16(loopStart)
           && stream.writeInt16(loopEnd) && stream.writeInt32(-1);
}

bool MultiPointEnvelope::read(VstFileStream& stream)
{
    int32_t version = 0;
    if (!stream.readInt32(version) || version < 0) return false;
    if (version <= 1) {
        stream.seek(-4, 1);
        readVersion1(stream);
        return false;
    }
    VstTypedReader in(stream);
    int32_t size = 0, n = 0;
    if (!in(size) || !in(n)) return false;
    // The product is formed in 64 bits, since a large count times 24 would overflow an int32_t.
    if (n < 0 || int64_t(n) * 24 > vsBytesLeft(stream)) return false;
    // Everything is read before the envelope changes: a cut one stays as it was.
    // Duration, level and curve of each point kept; written before read.
    double read[3 * kMaxPoints];
    // With 40 points and a capacity of 32, the last eight are still read, then dropped, so that
    // the fields behind them are reached.
    const int32_t kept = std::min(n, capacity);
    auto keep = [&](int32_t i, double d, double l, double c) {
        if (i < kept) {
            read[3 * i] = std::isfinite(d) ? d : 0.0;
            read[3 * i + 1] = std::isfinite(l) ? l : 0.0;
            read[3 * i + 2] = std::isfinite(c) ? mpeClamp(c, -1.0, 1.0) : 0.0;
        }
    };
    int32_t sustain = 0, m = 0, end = 0;
    int16_t ls = 0, le = 0;
    // The points and the fields after them from a block in memory at once
    // (a bank's zones read two envelopes each), else one by one.
    if (const uint8_t* at = in.block(int64_t(n) * 24 + 16)) {
        VstBlockValues b(at, in.isBigEndian());
        for (int32_t i = 0; i < n; ++i) {
            // Separate declarations fix the order of the three reads; as arguments of one call
            // their order would be unspecified.
            const double d = b.next<double>(), l = b.next<double>(), c = b.next<double>();
            keep(i, d, l, c);
        }
        sustain = b.next<int32_t>();
        m = b.next<int32_t>();
        ls = b.next<int16_t>();
        le = b.next<int16_t>();
        end = b.next<int32_t>();
    } else {
        for (int32_t i = 0; i < n; ++i) {
            double d = 0, l = 0, c = 0;
            if (!in(d) || !in(l) || !in(c)) return false;
            keep(i, d, l, c);
        }
        if (!in(sustain) || !in(m) || !in(ls) || !in(le) || !in(end))
            return false;
    }
    // Read to its end, but an envelope keeps at least one point, as its
    // own point removal does.
    if (n < 1) return false;
    count = kept;
    makeRoom(count);
    for (int32_t i = 0; i < kept; ++i) {
        points[i].duration = read[3 * i];
        points[i].level = read[3 * i + 1];
        points[i].curve = read[3 * i + 2];
    }
    // With capacity 32 and five points, a stored 40 becomes 2, a stored 7 is clamped to 4 and a
    // stored -1 to 0, the last two by clampIndexes.
    sustainIndex = sustain >= capacity ? 2 : sustain;
    mode = m;
    loopStart = ls;
    loopEnd = le;
    validate();
    clampIndexes();
    restoredLoopStart = loopStart;
    restoredLoopEnd = loopEnd;
    return true;
}

// The size is fixed at 160 bytes: eight integers and eight pairs of doubles. Pairs past count are
// written too; the inline room guarantees that they exist.
bool MultiPointEnvelope::writeVersion1(VstFileStream& stream) const
{
    bool ok = stream.writeInt32(1) && stream.writeInt32(std::min(count, 8)) && stream.writeInt32(capacity)
              && stream.writeInt32(8);
    for (int32_t i = 0; ok && i < 8; ++i) ok = stream.writeDouble(points[i].duration) && stream.writeDouble(points[i].level);
    return ok && stream.writeInt32(sustainIndex) && stream.writeInt32(0) && stream.writeInt32(0) && stream.writeInt32(0);
}

// Fills a copy and assigns it at the end, so a failed read leaves this envelope unchanged. Since
// the format has no curves, mode or loop points, the copy supplies the present ones.
bool MultiPointEnvelope::readVersion1(VstFileStream& stream)
{
    int32_t version = 0, n = 0, cap = 0, pairs = 0;
    if (!stream.readInt32(version) || !stream.readInt32(n) || !stream.readInt32(cap) || !stream.readInt32(pairs))
        return false;
    if (pairs < 0 || int64_t(pairs) * 16 > vsBytesLeft(stream)) return false;
    MultiPointEnvelope e(*this);
    e.count = std::clamp(n, 0, 8);
    e.makeRoom(std::min(pairs, kMaxPoints));
    for (int32_t i = 0; i < pairs; ++i) {
        double d = 0, l = 0;
        if (!stream.readDouble(d) || !stream.readDouble(l)) return false;
        if (i < kMaxPoints) {
            e.points[i].duration = std::isfinite(d) ? d : 0.0;
            e.points[i].level = std::isfinite(l) ? l : 0.0;
        }
    }
    int32_t sustain = 0, skip = 0;
    if (!stream.readInt32(sustain)) return false;
    for (int32_t i = 0; i < 3; ++i)
        if (!stream.readInt32(skip)) return false;
    if (e.count < 1) return false;
    e.sustainIndex = sustain > 31 ? 0 : sustain;
    e.validate();
    e.clampIndexes();
    assign(e);
    return true;
}
