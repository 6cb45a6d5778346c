/*
 * Checks an editor that draws two envelopes over a waveform and edits one of them at a time. The
 * fixture shapes a five-point and a three-point envelope, gives the editor their addresses and
 * leaves the second selected, so a test can reshape an envelope in place and see the result after
 * a redraw. Input arrives as scripted mouse events or direct key calls, and results are read from
 * getters, listener notices and rendered pixels. One test leaves the editor aside and loads the
 * zone's sample into the peak cache.
 */
#include "views_test_support.h"

#include "framework/gui/views/uwindowservices.h"

#include "sampler/editor/views/wavepeakcache.h"
#include "sampler/editor/views/multimpeeditor.h"
#include "sampler/model/vstsample.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <cmath>

namespace viewstest {

namespace {

// A decaying, wobbling envelope's peaks, 128 frames each.
class FixturePeaks : public IWavePeakSource
{
public:
    FixturePeaks()
    {
        for (int32_t i = 0; i < 4000; ++i) {
            // The exponential stays at or below 1 and the bracket within 0.6 to 1.0, so both casts
            // fit a byte. Peak 0 has amp 153 and is stored as 137 and 153.
            const double amp = 255.0 * std::exp(-i / 1500.0) * (0.6 + 0.4 * std::fabs(std::sin(i / 40.0)));
            mins.push_back(uint8_t(amp * 0.9));
            maxs.push_back(uint8_t(amp));
        }
    }
    bool isValid() const override { return true; }
    int32_t getPeakCount() const override { return int32_t(mins.size()); }
    const uint8_t* getMinPeaks() const override { return mins.data(); }
    const uint8_t* getMaxPeaks() const override { return maxs.data(); }
    double getFramesPerPeak() const override { return 128.0; }
    float getSampleRate() const override { return 44100.0f; }

    std::vector<uint8_t> mins, maxs;
};

// Resizes at index 1, so the first point keeps its place. Each point is then read, changed and
// written back, and validate comes last, once the points and the sustain index are in place.
void fixtureShape(MultiPointEnvelope& e, const std::vector<std::pair<double, double>>& points, int32_t sustain)
{
    while (e.getCount() > int32_t(points.size()))
        e.removePoint(1);
    while (e.getCount() < int32_t(points.size()))
        e.insertPoint(1);
    for (size_t i = 0; i < points.size(); ++i) {
        MpePoint p = e.getPoint(int32_t(i));
        p.duration = points[i].first;
        p.level = points[i].second;
        p.curve = i == 0 ? 0.6 : (i == 2 ? -0.4 : 0.0);
        e.setPoint(int32_t(i), &p);
    }
    e.setSustainPoint(sustain);
    e.validate();
}

class MultiEnvelope : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // A duration runs from its point to the next one: filter's points lie at 0, 0.2, 0.5, 1.1
        // and 1.5, with the sustain at 0.5.
        fixtureShape(filter, { { 0.2, 0.2 }, { 0.3, 1.0 }, { 0.6, 0.4 }, { 0.4, 0.4 }, { 0.0, 0.0 } }, 2);
        fixtureShape(amp, { { 0.3, 1.0 }, { 0.5, 0.7 }, { 0.4, 0.0 } }, 1);
    }
    WaveMultiMPEEditor* makeEditor(int32_t options = 13)
    {
        auto* editor = add(new WaveMultiMPEEditor(URect(0, 0, 420, 180), &listener, 0, 2, nullptr, options));
        editor->setEnvelopeAt(0, &filter);
        editor->setEnvelopeAt(1, &amp);
        editor->selectEnvelope(1);
        editor->setSkinColors(CColor { 20, 20, 20, 255 }, CColor { 230, 140, 40, 255 }, CColor { 90, 200, 234, 255 });
        editor->setZoom(1.0);
        return editor;
    }

    MultiPointEnvelope filter;
    MultiPointEnvelope amp;
    FixturePeaks peaks;
};

} // namespace

TEST_F(MultiEnvelope, BothEnvelopesOverTheWaveformMatchTheGoldenPicture)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    WaveMultiMPEEditor* editor = makeEditor();
    editor->setWaveSource(&peaks);
    editor->setZoom(0.5);
    EXPECT_EQ(editor->getPointCount(), 5) << "the larger of the two";
    expectGolden(editor, "multienvelope.png", 60);
    const CRect wave = editor->getWaveRect();
    EXPECT_EQ(wave.left, editor->getLeftMargin());
    EXPECT_GT(wave.right, wave.left);
}

// A click with button 3, or with button 1 and Control, switches between slots 0 and 1 and sends
// one notice, hence four notices for four clicks.
TEST_F(MultiEnvelope, ASecondaryClickSwitchesTheEditedEnvelope)
{
    WaveMultiMPEEditor* editor = makeEditor();
    EXPECT_EQ(editor->getEditedEnvelope(), &amp);
    script(editor, "down 200 60 3\nup 200 60 3");
    EXPECT_EQ(editor->getSelectedEnvelope(), 0);
    EXPECT_EQ(editor->getEditedEnvelope(), &filter);
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].control, editor);
    script(editor, "down 200 60 1 Control\nup 200 60 1 Control");
    EXPECT_EQ(editor->getSelectedEnvelope(), 1) << "a Control-click too";
    EXPECT_EQ(listener.notices.size(), 2u);
    // A quick click, over before the view looks, counts the same.
    script(editor, "click 200 60 3");
    EXPECT_EQ(editor->getSelectedEnvelope(), 0) << "a quick secondary click";
    script(editor, "click 200 60 1 Control");
    EXPECT_EQ(editor->getSelectedEnvelope(), 1) << "a quick Control-click";
    EXPECT_EQ(listener.notices.size(), 4u);

    // The other envelope takes the background style while it is drawn.
    editor->setEnvelope(&filter);
    EXPECT_EQ(editor->getStyle(), editor->getBackgroundStyle());
    // Slot 1 stayed selected throughout, so amp goes back before the key presses.
    editor->setEnvelope(&amp);

    // An index beyond the new envelope's points is reset.
    VstKeyCode right;
    right.virt = 13;
    for (int32_t i = 0; i < 2; ++i)
        editor->onKeyDown(right);
    EXPECT_EQ(editor->getSelectedPoint(), 2);
    // The selected index survives the switch. Here 2 fits filter, and two more presses reach 4,
    // its last point.
    editor->selectEnvelope(0);
    EXPECT_EQ(editor->getSelectedPoint(), 2) << "filter has 5 points";
    for (int32_t i = 0; i < 2; ++i)
        editor->onKeyDown(right);
    EXPECT_EQ(editor->getSelectedPoint(), 4);
    editor->selectEnvelope(1);
    EXPECT_EQ(editor->getSelectedPoint(), 4) << "only an index beyond the envelope edited so far is reset";
    editor->selectEnvelope(0);
    EXPECT_EQ(editor->getSelectedPoint(), 0) << "4 lies beyond the three points edited so far";
}

// Point 0 lies at time 0, so with the sustain there no time is left for the waveform. The second
// shape has its sustain at point 1, time 0.1.
TEST_F(MultiEnvelope, ASustainPointAtTimeZeroShowsNoWaveform)
{
    fixtureShape(amp, { { 0.0, 1.0 }, { 0.5, 0.0 } }, 0);
    WaveMultiMPEEditor* editor = makeEditor();
    editor->setWaveSource(&peaks);
    pixelsOf(editor);
    EXPECT_TRUE(editor->getWaveRect().isEmpty());

    fixtureShape(amp, { { 0.1, 1.0 }, { 0.5, 0.7 }, { 0.4, 0.0 } }, 1);
    // The envelope changed without the editor being told, so it is marked dirty by hand and
    // rendered before the rectangle is read.
    editor->setDirty(true);
    pixelsOf(editor);
    EXPECT_FALSE(editor->getWaveRect().isEmpty());
}

TEST_F(MultiEnvelope, TheZoneSampleGivesTheOverviewItsPeaks)
{
    WavePeakCache overview;
    ASSERT_TRUE(overview.loadFile(zone->getSamplePath(), 0, 16));
    EXPECT_EQ(overview.getPeakCount(), 4000 / 16);
    EXPECT_EQ(overview.getFramesPerPeak(), 16.0);
    EXPECT_EQ(overview.getSampleRate(), 44100.0f);
    int32_t loud = 0;
    for (int32_t i = 0; i < overview.getPeakCount(); ++i)
        loud += overview.getMaxPeaks()[i] > 0 || overview.getMinPeaks()[i] > 0 ? 1 : 0;
    EXPECT_GT(loud, 0);
    VstPath missing((folder.file("none.wav")).c_str());
    // A failed load must also drop the 250 peaks of the earlier one, or the cache would show a
    // stale sample.
    EXPECT_FALSE(overview.loadFile(&missing, 0, 16));
    EXPECT_FALSE(overview.isValid());
    EXPECT_EQ(overview.getPeakCount(), 0);
}

// Compares two renderings that differ just in the focus. The dirty mark is cleared before onBlur,
// so the last check sees what onBlur itself does.
TEST_F(MultiEnvelope, WithFocusHandlesTheCurveLosesItsHandlesWithoutFocus)
{
    WaveMultiMPEEditor* editor = makeEditor(13 | MPEEditor::kOptionFocusHandles);
    editor->setWaveSource(nullptr);
    const std::vector<uint32_t> without = pixelsOf(editor);
    UWindowServices::get().setFocus(editor);
    editor->setDirty(true);
    const std::vector<uint32_t> with = pixelsOf(editor);
    EXPECT_NE(with, without) << "the handles appear with the focus";
    editor->setDirty(false);
    editor->onBlur();
    EXPECT_TRUE(editor->isDirty()) << "losing the focus redraws";
}

} // namespace viewstest
