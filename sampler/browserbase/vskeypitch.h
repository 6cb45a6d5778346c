#pragma once
#include "sampler/model/vstsample.h"

#include <cstdint>

// The key and velocity range that mapping steps over the keyboard.
using VstKeyRange = VstZoneRanges;

// Scroll and zoom of a key/velocity view: x runs over the keys, y over the
// velocities; offsets are normalised 0..1.
struct NavigationState
{
    double xOffset = 0.0;
    double yOffset = 0.0;
    double xZoom = 1.0;
    double yZoom = 1.0;
};

// The horizontal geometry shared by the keyboard-shaped views: MIDI keys to
// pixels and back for a keyboard that scrolls and zooms. One octave is 280
// layout units (seven white keys of 40); x = 0 is the left key edge of
// lowestKey.
class KeyPitch
{
public:
    static bool isBlackKey(int32_t key);
    // Left edge of a note of the octave (0 C to 11 B) in layout units.
    static int32_t keyEdge(int32_t note);
    // Left edge of a note's lane in layout units; 12 gives the octave's end.
    static int32_t laneEdge(int32_t lane);

    double keyToX(int32_t key);
    // Left edge of the key's lane (the twelve unequal vertical strips of the
    // key-zone view); lanes share the keys' origin.
    double laneToX(int32_t key) const;
    // The key whose edge is the last one strictly left of x; never below 0.
    int32_t xToKey(double x);
    // The key whose lane holds x; 0 left of key 0, 127 past the last octave.
    int32_t xToLane(double x) const;
    // width is accepted for the views' sake and not used.
    void setNavigation(const NavigationState& state, double width, bool quantise);
    // The scale a zoom is drawn at when quantised to the keyboard's three
    // picture sizes.
    static double bandScale(double zoom);
    void refreshScale(double width);

    double scale = 1.0;
    double octaveWidth = 280.0;
    double offset = 0.5;
    double zoom = 0.5;
    int32_t lowestKey = 36;
};

// Steps a range to the key of the next sample when several samples are
// mapped one after the other.
struct VsMappingKeyRange
{
    enum Mode : int32_t { kChromatic = 0, kWhiteKeys = 1, kBlackKeys = 2 };

    // Chromatic: both ends move by step, each kept inside 0..127. White or
    // black keys: both ends become the next key of that colour from the low
    // key (which must already be of that colour); not limited to 127.
    static void advance(VstKeyRange& range, int32_t step, int32_t mode);
};
