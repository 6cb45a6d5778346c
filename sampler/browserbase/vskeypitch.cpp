/*
 * Converts between keys and pixels by splitting a position into whole octaves and a remainder that
 * is looked up in an edge table. Both directions subtract the key edge of lowestKey, which puts
 * keys and lanes on one origin. setNavigation derives scale, octaveWidth and lowestKey from the
 * scroll state, and the conversions then read them. The mapping step at the end works on key
 * numbers alone.
 */
#include "sampler/browserbase/vskeypitch.h"

#include <algorithm>
#include <cmath>

namespace {

const int32_t kKeyPitchKeyEdge[12] = {0, 26, 40, 66, 80, 120, 146, 160, 186, 200, 226, 240};
const int32_t kKeyPitchLaneEdge[13] = {0, 26, 48, 70, 94, 117, 145, 165, 187, 209, 231, 255, 280};
const bool kKeyPitchBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

} // namespace

bool KeyPitch::isBlackKey(int32_t key)
{
    // The test for negative keys comes first because a negative remainder would index before the
    // table.
    return key >= 0 && kKeyPitchBlack[key % 12];
}

int32_t KeyPitch::keyEdge(int32_t note)
{
    return kKeyPitchKeyEdge[note];
}

int32_t KeyPitch::laneEdge(int32_t lane)
{
    return kKeyPitchLaneEdge[lane];
}

double KeyPitch::keyToX(int32_t key)
{
    // Renewed here so that a scale set directly takes effect; the const lane methods use the
    // stored width.
    octaveWidth = 280.0 * scale;
    return (key / 12) * octaveWidth + scale * kKeyPitchKeyEdge[key % 12] - (lowestKey / 12) * octaveWidth
        - scale * kKeyPitchKeyEdge[lowestKey % 12];
}

double KeyPitch::laneToX(int32_t key) const
{
    return (key / 12) * octaveWidth + scale * kKeyPitchLaneEdge[key % 12] - (lowestKey / 12) * octaveWidth
        - scale * kKeyPitchKeyEdge[lowestKey % 12];
}

int32_t KeyPitch::xToKey(double x)
{
    octaveWidth = 280.0 * scale;
    double n = std::trunc(x / octaveWidth);
    double r = x - n * octaveWidth;
    int32_t k = lowestKey + 12 * int32_t(n);
    int32_t j = lowestKey % 12;
    double base = -scale * kKeyPitchKeyEdge[j];
    double edge = 0.0;
    while (r > edge) {
        ++j;
        ++k;
        if (j > 11) {
            j = 0;
            base += octaveWidth;
        }
        edge = scale * kKeyPitchKeyEdge[j] + base;
    }
    return std::max(k - 1, 0);
}

int32_t KeyPitch::xToLane(double x) const
{
    double a = x + scale * kKeyPitchKeyEdge[lowestKey % 12] + (lowestKey / 12) * octaveWidth;
    if (a < 0.0)
        return 0;
    double octaves = std::trunc(a / octaveWidth);
    // Written as a negation so that a NaN also ends here. Octave 10 gives 120 and passes, octave
    // 11 gives 132 and does not.
    if (!(octaves * 12.0 <= 126.0))
        return 127;
    int32_t base = int32_t(octaves) * 12;
    double r = std::fmod(a, octaveWidth);
    for (int32_t i = 0; i < 12; ++i)
        if (scale * kKeyPitchLaneEdge[i + 1] > r)
            return base + i;
    return 127;
}

double KeyPitch::bandScale(double zoom)
{
    return zoom < 0.33333 ? 0.25 : zoom < 0.666666 ? 0.5 : 1.0;
}

void KeyPitch::setNavigation(const NavigationState& state, double, bool quantise)
{
    offset = state.xOffset;
    zoom = state.xZoom;
    const double band = bandScale(zoom);
    const int32_t cap = band == 0.25 ? 20 : band == 0.5 ? 75 : 101;
    scale = quantise ? band : zoom;
    octaveWidth = 280.0 * scale;
    // Adding 0.5 before truncating rounds to the nearest key: 0.25 * 128 + 0.5 = 32.5 gives 32.
    double key = std::trunc(offset * 128.0 + 0.5);
    // The cap is applied while the number is still a double, so a huge offset cannot overflow the
    // conversion to int.
    lowestKey = key > 0.0 ? int32_t(std::min(double(cap), key)) : 0;
}

void KeyPitch::refreshScale(double width)
{
    NavigationState state;
    state.xOffset = offset;
    state.yOffset = 0.0;
    state.xZoom = zoom;
    state.yZoom = 1.0;
    setNavigation(state, width, true);
}

void VsMappingKeyRange::advance(VstKeyRange& range, int32_t step, int32_t mode)
{
    if (mode == kChromatic) {
        range.keyLow = std::clamp(range.keyLow + step, 0, 127);
        range.keyHigh = std::clamp(range.keyHigh + step, 0, 127);
        return;
    }
    int32_t semitone = range.keyLow % 12;
    int32_t key;
    // E (4) and B (11) have a white key one semitone above; other white keys need two.
    if (mode == kWhiteKeys)
        key = range.keyLow + (semitone == 4 || semitone == 11 ? 1 : 2);
    else
        key = range.keyLow + (semitone == 3 || semitone == 10 ? 3 : 2);
    range.keyLow = key;
    range.keyHigh = key;
}
