/*
 * Transposes keys by a repeating walk through four offsets, where one of four patterns, chosen by
 * its switch key, gives the first and last position of the walk. mapKey records each shifted key
 * it has a free pair for, and releaseKey uses that record to end the same note. The rest is
 * independent of this: a table of values with texts, a comparable key and velocity range, and a
 * bounded ratio.
 */
#include "sampler/voicedata/pitchpattern.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/voicedata/presetobject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void PitchPattern::reset()
{
    static const int8_t s[4] = { 0, 0, 1, 1 };
    static const int8_t e[4] = { 1, 0, 1, 0 };
    for (int32_t i = 0; i < 4; ++i) {
        offsets[i] = 0;
        switchKeys[i] = uint8_t(24 + i);
        starts[i] = s[i];
        ends[i] = e[i];
    }
    for (KeyPair& p : keyPairs) p = { -1, 0 };
    pairCount = 0;
    enabled = false;
    current = 0;
    position = 0;
    step = 0;
}

// The step is only the direction of the walk: start 3 and end 1 differ by -2, which gives -1.
void PitchPattern::restart()
{
    position = starts[current & 3];
    int8_t d = int8_t(ends[current & 3] - starts[current & 3]);
    step = d > 1 ? 1 : (d < -1 ? -1 : d);
}

// Also makes pattern i the current one, whereas setStart and setEnd restart the current pattern
// whichever one they edit.
void PitchPattern::setSwitchKey(int32_t i, uint8_t key)
{
    switchKeys[i & 3] = key;
    current = int8_t(i & 3);
    restart();
}

void PitchPattern::setStart(int32_t i, int8_t p)
{
    starts[i & 3] = int8_t(std::clamp<int32_t>(p, 0, 3));
    restart();
}

void PitchPattern::setEnd(int32_t i, int8_t p)
{
    ends[i & 3] = int8_t(std::clamp<int32_t>(p, 0, 3));
    restart();
}

// The current pattern is tested first, so it stays selected when another one shares its key. Among
// the others the lowest index wins.
bool PitchPattern::selectByKey(int32_t key)
{
    if (key == switchKeys[current & 3]) {
        position = starts[current & 3];
        return true;
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (switchKeys[i] == key) {
            current = int8_t(i);
            restart();
            return true;
        }
    }
    return false;
}

// Uses the offset at the present position, then moves on: start 0 and end 2 give positions 0, 1,
// 2, 0. Equal start and end give a step of 0, which repeats one offset. `enabled` is not consulted
// here.
int32_t PitchPattern::mapKey(int32_t key)
{
    int32_t out = std::clamp(int32_t(int16_t(key + offsets[position & 3])), 0, 127);
    position = int8_t(position + step);
    int8_t end = ends[current & 3];
    if ((step > 0 && position > end) || (step < 0 && position < end)) position = starts[current & 3];
    position = int8_t(position & 3);
    for (KeyPair& p : keyPairs) {
        if (p.input == -1) {
            p = { int8_t(key), int8_t(out) };
            ++pairCount;
            break;
        }
    }
    return out;
}

// The position has moved on since the key went down, so the shifted key comes from the record. A
// key held twice frees the earlier slot first; a key without a record is returned as it is.
int32_t PitchPattern::releaseKey(int32_t key)
{
    for (KeyPair& p : keyPairs) {
        if (p.input != -1 && p.input == int8_t(key)) {
            p.input = -1;
            --pairCount;
            return p.output;
        }
    }
    return key;
}

bool PitchPattern::write(VstFileStream& stream) const
{
    if (!stream.writeInt32(1)) return false;
    stream.writeInt16(enabled ? 1 : 0);
    for (int32_t i = 0; i < 4; ++i) {
        stream.writeInt8(offsets[i]);
        stream.writeUInt8(switchKeys[i]);
        stream.writeInt8(starts[i]);
        stream.writeInt8(ends[i]);
    }
    return true;
}

// On failure the stream goes back to where it stood and the pattern is disabled, its other fields
// unchanged. The unsigned cast makes a flag of -1 fail as 65535.
bool PitchPattern::read(VstFileStream& stream)
{
    int64_t at = stream.tell();
    int32_t version = 0;
    int16_t on = 0;
    uint8_t bytes[16];
    bool ok = stream.readInt32(version) && stream.readInt16(on) && version > 0 && uint16_t(on) < 2
              && stream.readBytes(bytes, 16);
    if (!ok) {
        enabled = false;
        stream.seek(at, 0);
        return false;
    }
    enabled = on == 1;
    for (int32_t i = 0; i < 4; ++i) {
        offsets[i] = int8_t(bytes[4 * i]);
        switchKeys[i] = bytes[4 * i + 1];
        // Step positions index the offsets: keep them among the four.
        starts[i] = int8_t(std::clamp<int32_t>(int8_t(bytes[4 * i + 2]), 0, 3));
        ends[i] = int8_t(std::clamp<int32_t>(int8_t(bytes[4 * i + 3]), 0, 3));
    }
    restart();
    return true;
}

VstProgram::VstProgram(int32_t n)
    : entries(new Entry[size_t(n > 0 ? n : 0)])
    , count(n > 0 ? n : 0)
{
}

void VstProgram::setEntry(int32_t index, float value, const char* textA, const char* textB)
{
    if (index < 0 || index >= count) return;
    Entry& e = entries[size_t(index)];
    e.value = value;
    e.index = index;
    vsCopyText(e.text2, int32_t(sizeof e.text2), textA);
    vsCopyText(e.text1, int32_t(sizeof e.text1), textB);
}

int64_t VstProgram::writeSource(VstFileStream& stream) const
{
    // Only the last write is reported.
    stream.write("  {", 3);
    // Even the largest float takes about 52 characters in this format, so n never exceeds the
    // buffer.
    char text[64];
    for (int32_t i = 0; i < count; ++i) {
        if (i % 8 == 0) stream.write("\n    ", 5);
        int n = snprintf(text, sizeof text, " %1.8ff,", double(entries[size_t(i)].value));
        stream.write(text, n);
    }
    return stream.write("\n  },\n", 6);
}

// The record is the name followed by packed 4-byte floats, copied with memcpy because they need
// not be aligned. A short record changes nothing.
bool VstProgram::load(const void* record, size_t size)
{
    if (!record || size < size_t(kNameSize) + size_t(count) * 4) return false;
    const auto* bytes = static_cast<const uint8_t*>(record);
    memcpy(name, bytes, kNameSize);
    name[kNameSize - 1] = 0;
    for (int32_t i = 0; i < count; ++i) memcpy(&entries[size_t(i)].value, bytes + kNameSize + 4 * i, 4);
    return true;
}

OverlapSampleFacet::OverlapSampleFacet(int32_t kl, int32_t kh, int32_t vl, int32_t vh, bool f)
    : keyLow(kl)
    , keyHigh(kh)
    , velocityLow(vl)
    , velocityHigh(vh)
    , flag(f)
{
}

bool OverlapSampleFacet::isEqual(const CmObject* other) const
{
    const auto* o = cmCast<OverlapSampleFacet>(other);
    return o && o->keyLow == keyLow && o->keyHigh == keyHigh && o->velocityLow == velocityLow
           && o->velocityHigh == velocityHigh && o->flag == flag;
}

// A ratio of 0 stands for none: 3 / 2 gives 1.5 and 1 / 4 is kept as 0.25, but 5 / 1 is above 4
// and becomes 0.
void updateRatio(VsRatioRecord& r)
{
    if (r.numerator != 0.0 && r.denominator != 0.0) {
        r.ratio = r.numerator / r.denominator;
        if (r.ratio < 0.25 || r.ratio > 4.0) r.ratio = 0.0;
    } else {
        r.ratio = 0.0;
    }
    r.extra1 = 0.0;
    r.extra2 = 0.0;
}
