/*
 * Checks KeyPitch and VsMappingKeyRange against fixed numbers, as plain arithmetic without a
 * window. The pixel tests place keys and lanes from a lowest key and then go back from x to key
 * and lane. The navigation test sends offsets and zooms through setNavigation and refreshScale,
 * and the last test steps ranges by mode. Many cases sit on a border: a pixel edge, a zoom
 * threshold or the end of the key range.
 */
#include "sampler/browserbase/vskeypitch.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyPitch, KeysAndLanesShareTheLowestKeysEdgeAsOrigin)
{
    KeyPitch pitch;
    EXPECT_DOUBLE_EQ(pitch.keyToX(36), 0.0);
    EXPECT_DOUBLE_EQ(pitch.keyToX(37), 26.0);
    // Key 48 lies one octave above 36: 4 * 280 - 3 * 280 = 280.
    EXPECT_DOUBLE_EQ(pitch.keyToX(48), 280.0);
    EXPECT_DOUBLE_EQ(pitch.laneToX(38), 48.0);
    pitch.lowestKey = 38; // D: origin is its key edge (40), not its lane edge (48)
    EXPECT_DOUBLE_EQ(pitch.laneToX(38), 8.0);
    EXPECT_DOUBLE_EQ(pitch.keyToX(36), -40.0);
}

TEST(KeyPitch, PositionsBackToKeysAndLanes)
{
    struct Case { int32_t lowest; double x; int32_t key; int32_t lane; };
    const Case cases[] = {
        {36, 0.0, 35, 36},  // on an edge: the key to the left
        {36, 1.0, 36, 36},
        {36, 30.0, 37, 37}, // C# lane spans 26..48
        {36, -5.0, 35, 35},
        {0, -5.0, 0, 0},
        {36, 281.0, 48, 48},
    };
    for (const Case& c : cases) {
        KeyPitch pitch;
        pitch.lowestKey = c.lowest;
        // With lowest key 36 and x = 281, one octave comes off and the remaining 1 lies between
        // edges 0 and 26, which gives key 48.
        EXPECT_EQ(pitch.xToKey(c.x), c.key) << c.lowest << " " << c.x;
        EXPECT_EQ(pitch.xToLane(c.x), c.lane) << c.lowest << " " << c.x;
    }
    KeyPitch far;
    far.lowestKey = 0;
    // Octave 11 would begin at key 132, so the result is the 127 limit.
    EXPECT_EQ(far.xToLane(280.0 * 11 + 1), 127);
}

TEST(KeyPitch, NavigationPicksScaleBandAndCapsTheLowestKey)
{
    struct Case { double offset; double zoom; bool quantise; double scale; int32_t lowest; };
    const Case cases[] = {
        {1.0, 1.0, true, 1.0, 101},
        {1.0, 0.1, true, 0.25, 20},
        {1.0, 0.33333, true, 0.5, 75},
        {0.0, 0.666666, true, 1.0, 0},
        {-0.1, 0.5, true, 0.5, 0},
        {0.5, 0.2, false, 0.2, 20},
    };
    for (const Case& c : cases) {
        KeyPitch pitch;
        NavigationState state;
        state.xOffset = c.offset;
        state.xZoom = c.zoom;
        // Offset 1.0 rounds to key 128, so the band's cap decides. The unquantised case keeps 0.2
        // as its scale but still takes the cap of 20 from band 0.25.
        pitch.setNavigation(state, 400.0, c.quantise);
        EXPECT_DOUBLE_EQ(pitch.scale, c.scale) << c.offset << " " << c.zoom;
        EXPECT_DOUBLE_EQ(pitch.octaveWidth, 280.0 * c.scale);
        EXPECT_EQ(pitch.lowestKey, c.lowest) << c.offset << " " << c.zoom;
    }
    KeyPitch kept;
    kept.offset = 0.25;
    kept.zoom = 0.1;
    kept.refreshScale(100.0);
    EXPECT_DOUBLE_EQ(kept.scale, 0.25);
    EXPECT_EQ(kept.lowestKey, 20);
}

TEST(VsMappingKeyRange, AdvanceStepsByModeAndColour)
{
    struct Case { int32_t low, high, step, mode, newLow, newHigh; };
    const Case cases[] = {
        {0, 3, -1, 0, 0, 2},
        {126, 127, 1, 0, 127, 127},
        {60, 64, 4, 0, 64, 68},
        {64, 64, 1, 1, 65, 65},
        {71, 71, 1, 1, 72, 72},
        {60, 62, 1, 1, 62, 62},
        {63, 63, 1, 2, 66, 66},
        {70, 70, 1, 2, 73, 73},
        {61, 61, 1, 2, 63, 63},
        {127, 127, 1, 1, 129, 129}, // white and black steps are not limited
    };
    for (const Case& c : cases) {
        VstKeyRange range;
        range.keyLow = c.low;
        range.keyHigh = c.high;
        range.velocityLow = 10;
        range.velocityHigh = 90;
        // The ends are clamped separately, so 126..127 moved by 1 shrinks to 127..127.
        VsMappingKeyRange::advance(range, c.step, c.mode);
        EXPECT_EQ(range.keyLow, c.newLow) << c.low << " mode " << c.mode;
        EXPECT_EQ(range.keyHigh, c.newHigh) << c.low << " mode " << c.mode;
        EXPECT_EQ(range.velocityLow, 10);
        EXPECT_EQ(range.velocityHigh, 90);
    }
    EXPECT_TRUE(KeyPitch::isBlackKey(61));
    EXPECT_FALSE(KeyPitch::isBlackKey(64));
}

} // namespace
