#include "views_test_support.h"

#include "framework/core/fdependencies.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vswaveloopeditorcontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "sampler/editor/views/vswaveloopview.h"
#include "sampler/editor/views/vswaveoverview.h"
#include "sampler/editor/views/vswavexscaleview.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/vstpath.h"

#include <climits>
#include <cmath>
#include <functional>
#include <string>

namespace viewstest {

namespace {

const char* const kWaveValueNames[] = { "waveVisibleLeft", "waveVisibleRight", "startOffset", "endOffset",
                                        "rangeStart",      "startLoop1",       "endLoop1",    "fadeLoop1",
                                        "startLoop2",      "endLoop2",         "fadeLoop2" };

// The wave page's values. Edits reach `echo`, which stands for the page
// applying them to the zone and setting what the zone took.
class WaveLoopPage : public CmObject, public UValueContainer
{
public:
    WaveLoopPage()
    {
        for (int32_t i = 0; i < 11; ++i)
            addIntValue(0, INT_MAX, this, i, kWaveValueNames[i]);
        addBoolValue(nullptr, 11, "openContextMenu");
    }
    void update(CmObject* sender, int32_t message) override
    {
        if (message == kChanged && echo)
            echo(static_cast<UValue*>(sender));
    }
    int32_t get(const char* name) { return getValueOf(name); }
    void set(const char* name, int32_t v) { setValueOf(name, v); }
    std::function<void(UValue*)> echo;
};

class WaveLoop : public ViewsFixture
{
protected:
    void TearDown() override
    {
        if (audio)
            audio->release();
        ViewsFixture::TearDown();
    }

    // A mono 16-bit file of the given samples at 44100 Hz, opened for reading.
    AudioFile* openSamples(const std::vector<int16_t>& samples, const char* name = "wave.wav")
    {
        std::vector<unsigned char> data;
        for (int16_t s : samples) {
            data.push_back(uint8_t(uint16_t(s) & 0xFF));
            data.push_back(uint8_t(uint16_t(s) >> 8));
        }
        const std::string path = folder.file(name);
        filesWriteBytes(path, audioWave(1, 1, 44100, 16, data));
        VstPath p(path.c_str());
        return new AudioFile(&p, 1);
    }
    static std::vector<int16_t> sine(int32_t frames)
    {
        std::vector<int16_t> out;
        for (int32_t f = 0; f < frames; ++f)
            out.push_back(int16_t(std::lround(24000.0 * std::sin(f * 0.004) * (0.4 + 0.6 * std::exp(-f / 9000.0)))));
        return out;
    }

    // A 500 x 200 view at (20, 40) over the samples, showing [0, frames).
    VsWaveLoopView* makeView(const std::vector<int16_t>& samples)
    {
        audio = openSamples(samples);
        auto* view = add(new VsWaveLoopView(URect(20, 40, 520, 240), &page, nullptr));
        view->setAudioFile(audio, nullptr);
        page.set("waveVisibleRight", int32_t(samples.size()));
        page.set("endOffset", int32_t(samples.size()) - 1);
        settle();
        pixelsOf(view);
        return view;
    }
    static void settle()
    {
        if (gDependencies)
            gDependencies->flushDeferred();
        pluginUIPump();
    }

    WaveLoopPage page;
    AudioFile* audio = nullptr;
};

} // namespace

TEST_F(WaveLoop, DrawnWaveformMatchesItsPicture)
{
    VsWaveLoopView* view = makeView(sine(20000));
    page.set("startOffset", 1000);
    page.set("endOffset", 18000);
    page.set("rangeStart", 600);
    page.set("startLoop1", 5000);
    page.set("endLoop1", 9000);
    page.set("fadeLoop1", 800);
    page.set("startLoop2", 12000);
    page.set("endLoop2", 15000);
    settle();
    EXPECT_EQ(view->getLoopFade(0), 800);
    expectGolden(view, "waveloop.png", 0);
}

TEST_F(WaveLoop, AVisibleRangeWiderThanTheBufferIsCutAtTheFirstDraw)
{
    VsWaveLoopView* view = makeView(std::vector<int16_t>(600000, 100));
    EXPECT_EQ(view->getVisibleStart(), 0);
    EXPECT_EQ(view->getVisibleEnd(), VsWaveLoopView::kBufferFrames);
    EXPECT_DOUBLE_EQ(view->getFramesPerPixel(), 524288.0 / 500.0);
    EXPECT_EQ(view->getCacheLength(), VsWaveLoopView::kBufferFrames);
}

TEST_F(WaveLoop, SnappingFindsTheNearestZeroCrossingAndPrefersTheLaterOne)
{
    // Positive up to frame 39, negative 40..58, positive again from 59, a
    // zero sample at 80.
    std::vector<int16_t> samples(200, 1000);
    for (int32_t f = 40; f < 59; ++f)
        samples[size_t(f)] = -1000;
    samples[80] = 0;
    VsWaveLoopView* view = makeView(samples);
    ASSERT_EQ(view->getCacheLength(), 200);
    struct Case
    {
        int32_t frame;
        bool after;
        int32_t expected;
    } cases[] = {
        { 49, false, 59 }, // ten either way: the later crossing
        { 45, false, 39 }, // the last sample before the change behind it
        { 45, true, 40 },  // or the first after it
        { 55, false, 59 },
        { 30, false, 40 },
        { 80, false, 80 },   // a zero sample stays
        { 0, false, 0 },     // at the range's start
        { 200, false, 200 }, // at its end
        // A zero sample is no change of sign seen from a positive one: from 150
        // the nearest negative sample lies back at 58.
        { 150, false, 58 },
        { 150, true, 59 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->snapToZeroCrossing(c.frame, c.after), c.expected) << c.frame << (c.after ? " after" : "");
    view->setSnapToZero(false);
    EXPECT_EQ(view->snapToZeroCrossing(49, false), 49);
    EXPECT_EQ(view->snapToZeroCrossing(45, true), 45);
}

TEST_F(WaveLoop, TheViewSendsValuesAndFollowsWhatThePageEchoes)
{
    VsWaveLoopView* view = makeView(sine(20000));
    view->setSnapToZero(false);
    // The page's zone is 15000 frames long: it takes loop ends up to there.
    page.echo = [this](UValue* v) {
        if (v == page.findValue("endLoop1") && v->getValue() > 15000)
            v->setValue(15000);
    };
    // 40 frames per pixel: press at frame 4000 with no loop, drag to 18000.
    script(view, "down 100 150\nmove 300 150\nmove 450 150\nup 450 150");
    EXPECT_EQ(page.get("startLoop1"), 4000);
    EXPECT_EQ(page.get("endLoop1"), 15000);
    settle();
    EXPECT_EQ(view->getLoopEnd(0), 15000) << "the echoed end, not the one asked for";
    EXPECT_EQ(view->getLoopStart(0), 4000);
    // Nothing the page does not echo changes the view.
    page.findValueByTag(5)->setValue(5000);
    EXPECT_EQ(view->getLoopStart(0), 4000);
    settle();
    EXPECT_EQ(view->getLoopStart(0), 5000);
}

TEST_F(WaveLoop, AMissingFileDrawsAnEmptyLaneAndNoPeaks)
{
    auto* view = add(new VsWaveLoopView(URect(20, 40, 520, 240), &page, nullptr));
    VstPath missing(folder.file("gone.wav").c_str());
    AudioFile* gone = new AudioFile(&missing, 1);
    view->setAudioFile(gone, nullptr);
    gone->release();
    page.set("waveVisibleRight", 1000);
    settle();
    const std::vector<uint32_t> pixels = pixelsOf(view);
    EXPECT_FALSE(view->hasBuffers());
    EXPECT_EQ(view->getCacheLength(), 0);
    // Only the grey of the notice shows: no wave colour anywhere.
    for (uint32_t p : pixels)
        ASSERT_NE(p & 0xFFFFFF, 0x5AC5EAu);
    EXPECT_EQ(view->tipText(), "No Sample");
    CDrawContext context(view);
    EXPECT_FALSE(view->onWheel(&context, UPoint(100, 100), 1.0f));
}

TEST_F(WaveLoop, AClickWithoutALoopMakesOneOfLengthZeroAndDraggingRightMovesItsEnd)
{
    VsWaveLoopView* view = makeView(sine(20000));
    view->setSnapToZero(false);
    script(view, "down 100 150\nup 100 150");
    EXPECT_EQ(page.get("startLoop1"), 4000);
    EXPECT_EQ(page.get("endLoop1"), 4000);

    page.set("startLoop1", 0);
    page.set("endLoop1", 0);
    settle();
    script(view, "down 100 150\nmove 200 150\nmove 150 150\nup 150 150");
    EXPECT_EQ(page.get("startLoop1"), 4000);
    EXPECT_EQ(page.get("endLoop1"), 6000) << "the start drag turned into an end drag";
}

TEST_F(WaveLoop, DraggingTheStartPastTheEndBecomesAnEndDrag)
{
    VsWaveLoopView* view = makeView(sine(20000));
    view->setSnapToZero(false);
    page.set("startLoop1", 4000);
    page.set("endLoop1", 8000);
    settle();
    // Frame 4200 in the lower half lies in the start's handle zone.
    script(view, "down 105 150\nmove 250 150\nmove 240 150\nup 240 150");
    EXPECT_EQ(page.get("startLoop1"), 4200) << "the start stays where it was last set";
    EXPECT_EQ(page.get("endLoop1"), 9600);

    // And the end dragged below the start becomes a start drag.
    page.set("startLoop1", 4000);
    page.set("endLoop1", 8000);
    settle();
    script(view, "down 195 150\nmove 50 150\nmove 60 150\nup 60 150");
    EXPECT_EQ(page.get("endLoop1"), 7800);
    EXPECT_EQ(page.get("startLoop1"), 2400);
}

TEST_F(WaveLoop, TheStartMarkerNeverReachesTheEnd)
{
    VsWaveLoopView* view = makeView(sine(20000));
    view->setSnapToZero(false);
    page.set("startOffset", 1000);
    page.set("endOffset", 2000);
    settle();
    // The Start label sits at pixel 25 of the top row.
    script(view, "down 27 5\nmove 200 5\nmove 400 5\nup 400 5");
    EXPECT_EQ(page.get("startOffset"), 1999);
    EXPECT_EQ(view->getStartOffset(), 1999);
    // The End marker cannot pass the start either.
    page.set("startOffset", 1000);
    page.set("endOffset", 4000);
    settle();
    pixelsOf(view);
    // The End label ends at pixel 100.
    script(view, "down 95 5\nmove 50 5\nmove 0 5\nup 0 5");
    EXPECT_EQ(page.get("endOffset"), 1001);
}

TEST_F(WaveLoop, TheTipTellsLengthSizeChannelsRateAndBits)
{
    VsWaveLoopView* view = makeView(std::vector<int16_t>(88200, 5));
    char size[64];
    formatByteSize(size, sizeof size, 176400.0);
    EXPECT_EQ(view->tipText(), std::string("2.00s - ") + size + "\nMono - 44100 Hz - 16 bits");
    FTypes::String text;
    view->getTooltip(text, FTypes::Point(10, 10));
    EXPECT_EQ(std::string(text.text()), view->tipText());
}

TEST_F(WaveLoop, TheWheelScrollsAndStepsByATenthWithShift)
{
    VsWaveLoopView* view = makeView(sine(20000));
    page.set("waveVisibleLeft", 4000);
    page.set("waveVisibleRight", 10000);
    settle();
    CDrawContext context(view);
    EXPECT_TRUE(view->onWheel(&context, UPoint(100, 100), 1.0f));
    EXPECT_EQ(page.get("waveVisibleLeft"), 6000);
    EXPECT_EQ(page.get("waveVisibleRight"), 12000);
    settle();
    script(view, "move 100 10 Shift");
    EXPECT_TRUE(view->onWheel(&context, UPoint(100, 100), -1.0f));
    EXPECT_EQ(page.get("waveVisibleLeft"), 5800);
    EXPECT_EQ(page.get("waveVisibleRight"), 11800);
}

} // namespace viewstest

namespace viewstest {

// The wave page's own controller: what the view sends lands in the zone, and
// the view shows what the page sets back.
TEST_F(WaveLoop, WithTheWavePageTheZoneChangesThroughItsEcho)
{
    auto* wavePage = new VsWaveLoopEditorController(editor());
    wavePage->refresh();
    settle();
    ASSERT_EQ(wavePage->getFrames(), 4000);
    auto* view = add(new VsWaveLoopView(URect(20, 40, 520, 240), wavePage, nullptr));
    AudioFile* file = new AudioFile(zone->getSamplePath(), 1);
    view->setAudioFile(file, nullptr);
    file->release();
    view->setSnapToZero(false);
    wavePage->setValueNotifyOf("waveVisibleRight", 4000);
    wavePage->setValueNotifyOf("waveVisibleLeft", 0);
    settle();
    pixelsOf(view);
    ASSERT_EQ(view->getVisibleEnd(), 4000);
    // 8 frames per pixel: a loop from 800 to 3600, then dragged past the
    // zone's last frame, which the page refuses.
    script(view, "down 100 150\nmove 300 150\nmove 450 150\nmove 520 150\nup 520 150");
    settle();
    const VstSampleLoop& loop = zone->activeLoop(false);
    EXPECT_EQ(loop.start, 800);
    EXPECT_EQ(loop.end, 3600);
    EXPECT_EQ(view->getLoopStart(0), int32_t(loop.start));
    EXPECT_EQ(view->getLoopEnd(0), int32_t(loop.end)) << "the view shows the zone's loop";
    frame->removeView(view);
    delete view;
    wavePage->release();
}

} // namespace viewstest

namespace viewstest {

TEST_F(WaveLoop, TheWavePageMakesItsWaveformViewsByName)
{
    auto* wavePage = new VsWaveLoopEditorController(editor());
    wavePage->refresh();
    settle();
    auto make = [&](const char* name, int32_t top, int32_t height) {
        FViewNode node;
        node.setName(name);
        node.position = UPoint(20, top);
        node.width = 500;
        node.height = height;
        return wavePage->createControl(&node, nullptr);
    };
    auto* view = dynamic_cast<VsWaveLoopView*>(make("waveloopview", 40, 200));
    auto* ruler = dynamic_cast<VsWaveXScaleView*>(make("wavexscaleview", 240, 20));
    auto* strip = dynamic_cast<VsWaveOverview*>(make("overview", 260, 30));
    EXPECT_EQ(make("someOtherView", 0, 10), nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(ruler, nullptr);
    ASSERT_NE(strip, nullptr);
    add(view);
    add(ruler);
    add(strip);
    EXPECT_NE(view->getAudioFile(), nullptr);
    EXPECT_TRUE(view->hasBuffers());
    EXPECT_TRUE(strip->hasPeaks());

    wavePage->setValueNotifyOf("waveVisibleRight", 3000);
    wavePage->setValueNotifyOf("waveVisibleLeft", 1000);
    settle();
    EXPECT_EQ(ruler->getVisibleLeft(), wavePage->getValueOf("waveVisibleLeft"));
    EXPECT_EQ(ruler->getVisibleRight(), wavePage->getValueOf("waveVisibleRight"));
    EXPECT_EQ(strip->getVisibleLeft(), wavePage->getValueOf("waveVisibleLeft"));
    EXPECT_EQ(view->getVisibleStart(), wavePage->getValueOf("waveVisibleLeft"));

    // A view that goes away leaves the page.
    frame->removeView(ruler);
    delete ruler;
    wavePage->setValueNotifyOf("waveVisibleLeft", 500);
    settle();
    EXPECT_EQ(strip->getVisibleLeft(), wavePage->getValueOf("waveVisibleLeft"));
    for (CView* v : { static_cast<CView*>(view), static_cast<CView*>(strip) }) {
        frame->removeView(v);
        delete v;
    }
    wavePage->release();
}

} // namespace viewstest

namespace viewstest {

TEST_F(WaveLoop, OptionDragsEditTheFadeWithinTheLoopsLength)
{
    VsWaveLoopView* view = makeView(sine(20000));
    view->setSnapToZero(false);
    page.set("startLoop1", 4000);
    page.set("endLoop1", 8000);
    settle();
    // 1000 frames past the end, then 6000 (not below the loop's length).
    script(view, "down 210 150 1 Option\nmove 225 150 Option\nmove 350 150 Option\nup 350 150 1 Option");
    EXPECT_EQ(page.get("fadeLoop1"), 1000);
    EXPECT_EQ(page.get("startLoop1"), 4000);
    EXPECT_EQ(page.get("endLoop1"), 8000) << "nothing but the fade";

    // Loops of four frames or less take no fade.
    page.set("fadeLoop1", 0);
    page.set("endLoop1", 4004);
    settle();
    script(view, "down 90 150 1 Option\nmove 80 150 Option\nup 80 150 1 Option");
    EXPECT_EQ(page.get("fadeLoop1"), 0);
}

TEST_F(WaveLoop, DraggingPastTheRightEdgeScrollsTheRange)
{
    VsWaveLoopView* view = makeView(sine(20000));
    view->setSnapToZero(false);
    page.set("waveVisibleRight", 10000);
    page.set("startLoop1", 2000);
    page.set("endLoop1", 6000);
    settle();
    pixelsOf(view);
    ASSERT_DOUBLE_EQ(view->getFramesPerPixel(), 20.0);
    // The loop's end zone, then 10 pixels past the right edge: 200 frames.
    script(view, "down 280 150\nmove 510 150\nup 510 150");
    EXPECT_EQ(page.get("waveVisibleLeft"), 200);
    EXPECT_EQ(page.get("waveVisibleRight"), 10200);
}

TEST_F(WaveLoop, TheSecondaryButtonAsksForTheContextMenu)
{
    VsWaveLoopView* view = makeView(sine(20000));
    script(view, "down 100 50 3\nup 100 50 3");
    EXPECT_EQ(page.get("openContextMenu"), 1);
    EXPECT_EQ(page.get("startLoop1"), 0) << "and changes no loop";
    page.set("openContextMenu", 0);
    script(view, "click 100 50 3"); // over before the view looks
    EXPECT_EQ(page.get("openContextMenu"), 1) << "a quick click";
    EXPECT_EQ(page.get("startLoop1"), 0) << "a quick click changes no loop";
}

// A plain click outside a loop leaves it; a quick one, over before the view
// looks, too.
TEST_F(WaveLoop, AClickOutsideALoopLeavesIt)
{
    VsWaveLoopView* view = makeView(sine(20000));
    view->setSnapToZero(false);
    for (const char* click : { "down 400 150\nup 400 150", "click 400 150" }) {
        SCOPED_TRACE(click);
        page.set("startLoop1", 4000);
        page.set("endLoop1", 8000);
        settle();
        script(view, click);
        EXPECT_EQ(page.get("startLoop1"), 4000);
        EXPECT_EQ(page.get("endLoop1"), 8000);
    }
}

} // namespace viewstest
