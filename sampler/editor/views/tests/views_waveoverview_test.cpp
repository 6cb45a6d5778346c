/*
 * Drives a waveform overview strip with scripted mouse and wheel input and checks the visible
 * frame range it reports, its peaks and its drawing. The range lives in two places: the page's
 * values and the strip's own copy. A test writes the page values and settles, so that the strip
 * follows, then sends input and reads back one or both sides. Queued notices have to be flushed
 * before results are compared, which the fixture's range helper does itself and direct wheel calls
 * need done by hand.
 */
#include "views_test_support.h"

#include "framework/core/fdependencies.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/views/vswaveoverview.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/vstpath.h"

#include <climits>
#include <cmath>
#include <string>

namespace viewstest {

namespace {

// The values of the wave page that the strip talks through.
class WavePageValues : public CmObject, public UValueContainer
{
public:
    WavePageValues()
    {
        // Tags 1 and 2 are what setRange looks up, while left() and right() go by name, so a
        // change to either has to be made in both places.
        addIntValue(0, INT_MAX, nullptr, 1, "waveVisibleLeft");
        addIntValue(0, INT_MAX, nullptr, 2, "waveVisibleRight");
        addBoolValue(nullptr, 3, "openContextMenu");
    }
    int32_t left() { return getValueOf("waveVisibleLeft"); }
    int32_t right() { return getValueOf("waveVisibleRight"); }
};

class WaveOverview : public ViewsFixture
{
protected:
    void TearDown() override
    {
        // Stays null in a test that never calls makeStrip. The fixture holds one reference, so
        // makeStrip is meant to run once per test.
        if (audio)
            audio->release();
        ViewsFixture::TearDown();
    }

    // A mono 16-bit sine of the given length, opened for reading.
    AudioFile* openWave(const char* name, int32_t frames)
    {
        std::vector<unsigned char> data;
        for (int32_t f = 0; f < frames; ++f) {
            // Going through uint16_t keeps the bit pattern of negative samples, so the low and
            // high bytes can be split off in the little-endian order of WAV data.
            const uint16_t v = uint16_t(int16_t(std::lround(20000.0 * std::sin(f * 0.001))));
            data.push_back(uint8_t(v & 0xFF));
            data.push_back(uint8_t(v >> 8));
        }
        const std::string path = folder.file(name);
        filesWriteBytes(path, audioWave(1, 1, 44100, 16, data));
        VstPath p(path.c_str());
        return new AudioFile(&p, 1);
    }

    // A 500 x 60 strip at (50, 100) over a file of `frames` frames, showing
    // [left, right).
    VsWaveOverview* makeStrip(int32_t frames, int32_t left, int32_t right)
    {
        audio = openWave("overview.wav", frames);
        auto* strip = add(new VsWaveOverview(URect(50, 100, 550, 160), &page, nullptr));
        strip->setAudioFile(audio, nullptr);
        // The zone ends on the last frame's index, whereas the right end of the visible range is
        // exclusive.
        strip->setZone(0, frames - 1);
        setRange(left, right);
        return strip;
    }
    // The page moves the range; the strip follows its values.
    void setRange(int32_t left, int32_t right)
    {
        // The ends are written one at a time, so the pair can be inverted in between: going from
        // 477600..540000 to 120000..240000 passes through left 477600 with right 240000. Settling
        // waits until both are in place.
        page.findValueByTag(2)->setValueNotify(right);
        page.findValueByTag(1)->setValueNotify(left);
        settle();
    }
    // Hands the values' queued notices to their dependents.
    static void settle()
    {
        if (gDependencies)
            gDependencies->flushDeferred();
        pluginUIPump();
    }

    WavePageValues page;
    AudioFile* audio = nullptr;
};

} // namespace

TEST_F(WaveOverview, PeaksOfEveryColumnComeFromThePeakFile)
{
    VsWaveOverview* strip = makeStrip(100000, 0, 1000);
    ASSERT_TRUE(strip->hasPeaks());
    // The columns span the whole file, not the visible range: 100000 frames / 500 pixels = 200
    // frames each, although only frames 0..999 are visible.
    EXPECT_EQ(strip->getColumnCount(), 500);
    EXPECT_DOUBLE_EQ(strip->getFramesPerColumn(), 200.0);
    // Column k covers frames 200k..200k+199 of the sine.
    for (int32_t k : { 0, 7, 250, 499 }) {
        double hi = -1, lo = 1;
        for (int32_t f = 200 * k; f < 200 * k + 200; ++f) {
            const double v = double(int16_t(std::lround(20000.0 * std::sin(f * 0.001)))) / 32768.0;
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        EXPECT_NEAR(strip->getUpPeaks()[k], hi > 0 ? hi * 255 : 0, 1.0) << k;
        // Columns 0 and 7 hold no negative sample and 250 and 499 no positive one, so each checks
        // a zero on one side. Column 7 contains the crest: 20000 / 32768 * 255 = 155.6, and the
        // tolerance of 1 accepts 155 as well as 156.
        EXPECT_NEAR(strip->getDownPeaks()[k], lo < 0 ? -lo * 255 : 0, 1.0) << k;
    }
    EXPECT_EQ(strip->getVisibleLeft(), 0);
    EXPECT_EQ(strip->getVisibleRight(), 1000);
}

TEST_F(WaveOverview, ZoomingByDraggingPastTheStripStopsAtTheMaximumSpan)
{
    // 1200 frames per pixel; the box covers pixels 83..166.
    VsWaveOverview* strip = makeStrip(600000, 100000, 200000);
    strip->setMaximumSpan(262144);
    std::string moves = "down 120 30\n";
    // The strip is 60 pixels high, so all twelve positions lie above it. The span has to grow from
    // 100000 to the limit before the moves run out.
    for (int32_t y = -10; y >= -120; y -= 10)
        moves += "move 120 " + std::to_string(y) + "\n";
    moves += "up 120 -120\n";
    script(strip, moves);
    EXPECT_EQ(page.right() - page.left(), 262144);
    EXPECT_GE(page.left(), 0);
    EXPECT_EQ(strip->getVisibleRight() - strip->getVisibleLeft(), 262144);

    // Downwards narrows by eight columns' worth of frames on each side.
    setRange(100000, 200000);
    script(strip, "down 120 30\nmove 120 70\nmove 120 80\nup 120 80\n");
    // Two moves below the strip, each taking 8 * 1200 = 9600 frames off both sides, leave 100000 -
    // 38400 = 61600.
    EXPECT_EQ(page.right() - page.left(), 100000 - 4 * 9600);
}

TEST_F(WaveOverview, ARightHandleDragOntoTheLeftEndLeavesOneFrame)
{
    // At 600000 / 500 = 1200 frames per pixel the range becomes box 100..200. Script positions
    // count from the strip's own corner, not from its place at (50, 100).
    VsWaveOverview* strip = makeStrip(600000, 120000, 240000);
    // The right handle: the box's last six pixels (box 100..200).
    script(strip, "down 198 30\nmove 150 30\nmove 20 30\nup 20 30\n");
    EXPECT_EQ(page.left(), 120000);
    EXPECT_EQ(page.right(), 120001);
    EXPECT_EQ(strip->getVisibleRight(), 120001);

    // The left handle cannot pass the right end either.
    setRange(120000, 240000);
    script(strip, "down 101 30\nmove 300 30\nup 300 30\n");
    // The dragged end stops one frame short of the fixed one, 240000 - 1, so the range never
    // becomes empty.
    EXPECT_EQ(page.left(), 239999);
    EXPECT_EQ(page.right(), 240000);
}

TEST_F(WaveOverview, AClickOutsideTheBoxSendsNothingUntilThePointerMoves)
{
    VsWaveOverview* strip = makeStrip(600000, 120000, 240000);
    script(strip, "down 400 30\nup 400 30\n");
    EXPECT_EQ(page.left(), 120000);
    EXPECT_EQ(page.right(), 240000);
    // The press already starts a new box two pixels left of the pointer, at 400 - 2 = 398 or frame
    // 477600, but only in the strip's copy. The page hears of it with the first move.
    EXPECT_EQ(strip->getVisibleLeft(), int32_t(398 * 1200)) << "the box the strip draws moved";

    // The page still holds these numbers after the click; it is the strip's box that has moved
    // away from them.
    setRange(120000, 240000);
    script(strip, "down 400 30\nmove 450 30\nup 450 30\n");
    EXPECT_EQ(page.left(), 398 * 1200);
    EXPECT_EQ(page.right(), 450 * 1200);
    // Drawing leftwards past the start swaps the ends.
    setRange(120000, 240000);
    script(strip, "down 400 30\nmove 300 30\nup 300 30\n");
    EXPECT_EQ(page.left(), 300 * 1200);
    // The starting point stays the anchor: it was the left end in the drag to 450 and becomes the
    // right end here.
    EXPECT_EQ(page.right(), 398 * 1200);
}

TEST_F(WaveOverview, DraggingTheBoxMovesTheRangeAndKeepsItsSpan)
{
    VsWaveOverview* strip = makeStrip(600000, 120000, 240000);
    script(strip, "down 150 30\nmove 200 30\nmove 250 30\nup 250 30\n");
    // 100 pixels of travel add 120000 frames to the left end, giving 240000, which puts the box at
    // 200..300 for the next drag.
    EXPECT_EQ(page.left(), 200 * 1200);
    EXPECT_EQ(page.right(), 200 * 1200 + 120000);
    // Not past the end of the sample.
    script(strip, "down 250 30\nmove 499 30\nup 499 30\n");
    // 249 more pixels would put the right end at 360000 + 298800 = 658800. It stops at the file's
    // length, and the left end is held back too, so the span stays 120000.
    EXPECT_EQ(page.right(), 600000);
    EXPECT_EQ(page.left(), 600000 - 120000);
    (void)strip;
}

TEST_F(WaveOverview, TheWheelScrollsZoomsAndStepsByATenthWithShift)
{
    VsWaveOverview* strip = makeStrip(600000, 120000, 240000);
    CDrawContext context(strip);
    EXPECT_TRUE(strip->onWheel(&context, UPoint(100, 110), 1.0f));
    settle();
    EXPECT_EQ(page.left(), 122000);
    EXPECT_EQ(page.right(), 242000);
    // onWheel takes no key argument, so a pointer move carrying the modifier has to come first.
    // The step then drops from 2000 frames to 200.
    script(strip, "move 100 10 Shift"); // the keys held
    EXPECT_TRUE(strip->onWheel(&context, UPoint(100, 110), 1.0f));
    settle();
    EXPECT_EQ(page.left(), 122200);
    EXPECT_EQ(page.right(), 242200);
    script(strip, "move 100 10 Command");
    // A zoom that would invert the range leaves one frame.
    EXPECT_TRUE(strip->onWheel(&context, UPoint(100, 110), 100.0f));
    pluginUIPump();
    EXPECT_EQ(page.right() - page.left(), 1);
    // A move without a modifier lets go of Command before the last check.
    script(strip, "move 100 10");

    strip->setAudioFile(nullptr, nullptr);
    EXPECT_FALSE(strip->onWheel(&context, UPoint(100, 110), 1.0f));
}

TEST_F(WaveOverview, TheSecondaryButtonAsksForTheContextMenu)
{
    VsWaveOverview* strip = makeStrip(600000, 120000, 240000);
    script(strip, "down 150 30 3\nup 150 30 3\n");
    EXPECT_EQ(page.getValueOf("openContextMenu"), 1);
    EXPECT_EQ(page.left(), 120000);
    // Cleared so that the second check can only pass if the quick click sets it again.
    page.setValueOf("openContextMenu", 0);
    script(strip, "click 150 30 3\n"); // over before the strip looks
    EXPECT_EQ(page.getValueOf("openContextMenu"), 1) << "a quick click";
    EXPECT_EQ(page.left(), 120000);
}

TEST_F(WaveOverview, WithoutAudioTheStripDrawsOnlyItsBackground)
{
    auto* strip = add(new VsWaveOverview(URect(50, 100, 550, 160), &page, nullptr));
    EXPECT_FALSE(strip->hasPeaks());
    const std::vector<uint32_t> pixels = pixelsOf(strip);
    for (uint32_t p : pixels)
        ASSERT_EQ(p & 0xFFFFFF, 0u);
    VstPath missing(folder.file("gone.wav").c_str());
    AudioFile* gone = new AudioFile(&missing, 1);
    strip->setAudioFile(gone, nullptr);
    // The test gives up its reference while the strip is still queried and drawn below.
    gone->release();
    EXPECT_FALSE(strip->hasPeaks());
    EXPECT_EQ(pixelsOf(strip), pixels);
}

TEST_F(WaveOverview, DrawnStripMatchesItsPicture)
{
    VsWaveOverview* strip = makeStrip(100000, 20000, 50000);
    // At 200 frames per column the range falls on columns 100 and 250, the zone on 25 and 450, and
    // the loop arguments on 150, 200, 300 and 400. No two edges coincide, so a misplaced one shows
    // in the picture.
    strip->setZone(5000, 90000);
    strip->setLoops(30000, 40000, 60000, 80000);
    expectGolden(strip, "waveoverview.png", 0);
}

} // namespace viewstest
