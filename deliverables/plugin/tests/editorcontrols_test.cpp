#include "editorpages_support.h"

#include "sampler/editor/views/vswavexscaleview.h"

// The editor's controls as drawn: sliders with their groove, buttons over
// their whole frame.

namespace editorpagestest {

class EditorControls : public EditorPages
{
protected:
    static uint32_t rgbAt(const std::vector<uint32_t>& pixels, int32_t width, int32_t x, int32_t y)
    {
        return pixels[size_t(y * width + x)] & 0xFFFFFFu;
    }
};

TEST_F(EditorControls, TheKeyZonePagesSlidersDrawTheirGrooveBesideTheHandle)
{
    showPage(BriselEditor::kPageKeyZones);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = pixelsOf(window, width, height);
    // "Zoom": the handle at its left; the groove on rows 488 and 489, row 484
    // the page's background. "Vertical Zoom": the handle at its right.
    for (const int32_t left : { 120, 270 }) {
        SCOPED_TRACE(left);
        const FTypes::Rect background(left, 484, left + 30, 485);
        for (const int32_t row : { 488, 489 })
            EXPECT_GT(countDiffering(pixelsIn(pixels, width, background),
                                     pixelsIn(pixels, width, FTypes::Rect(left, row, left + 30, row + 1))),
                      25)
                << "row " << row;
    }
}

TEST_F(EditorControls, ButtonsDrawTheirFaceOverTheirWholeFrame)
{
    struct Case
    {
        const char* page; // the clicks that show it
        const char* controller;
        const char* value;
    };
    const Case cases[] = {
        { "click 244 18\nclick 45 119", "sound", "showDCXEnvelope" },
        { "click 244 18\nclick 45 119", "sound", "showStepEnvelope" },
        { "click 380 18", "options", "openKeyCommand" },
    };
    constexpr uint32_t kFace = 0xF4F4F4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        showPage(BriselEditor::kPageGlobal);
        run(c.page);
        UControl* button = shownControlOf(valueOf(c.controller, c.value));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isKindOf("UTextButton"));
        const FTypes::Rect r = shownRect(button);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = pixelsOf(window, width, height);
        // Left of the title, from the row below the outline to the row above it.
        for (int32_t y = r.top + 1; y < r.bottom - 1; ++y)
            EXPECT_EQ(rgbAt(pixels, width, r.left + 2, y), kFace) << "row " << y - r.top;
        // The title's ink lies inside the outline, above its bottom row.
        int32_t ink = 0;
        for (int32_t x = r.left + 2; x < r.right - 2; ++x)
            for (int32_t y = r.top + 1; y < r.bottom - 1; ++y)
                ink += rgbAt(pixels, width, x, y) != kFace ? 1 : 0;
        EXPECT_GT(ink, 20) << "the title is drawn on the face";
        for (int32_t x = r.left + 1; x < r.right - 1; ++x)
            EXPECT_NE(rgbAt(pixels, width, x, r.bottom), kFace) << "the face ends with the frame";
    }
}

} // namespace editorpagestest

namespace editorpagestest {

// Edit on the global page's second row makes program 2 the one edited: the
// header's Sample field follows it, as the Loop page does.
TEST_F(EditorControls, TheHeadersSampleFieldFollowsAProgramSwitch)
{
    showPage(BriselEditor::kPageGlobal);
    auto shown = [&] {
        FTypes::String text;
        if (UValue* v = valueOf(nullptr, "currentSampleName"))
            v->toString(text);
        return std::string(text.text() ? text.text() : "");
    };
    auto current = [&] {
        char text[128] = "No Sample";
        if (VstSample* zone = sampler->getCurrentSample())
            zone->getName(text);
        return std::string(text);
    };
    ASSERT_EQ(shown(), current());
    const std::string first = shown();
    run("click 18 197");
    ASSERT_EQ(sampler->getFocusChannel(), 1) << "Edit did not switch the program";
    EXPECT_EQ(shown(), current());
    EXPECT_NE(shown(), first);
    expectPicture("global_program2", nullptr, { FTypes::Rect(242, 34, 286, 54) });
}

} // namespace editorpagestest

namespace editorpagestest {

// The macro page's key-zone view shows the keys the keyboard below it shows:
// the one-tone bank's zone over every key fills the view's whole width.
TEST_F(EditorControls, TheMacroPagesZonesLineUpWithItsKeyboard)
{
    showPage(BriselEditor::kPageMacro);
    run("click 146 115");
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = pixelsOf(window, width, height);
    // Rows of the view (y 130..318) at the keyboard's left, middle and right:
    // the zone's fill, not the empty grid.
    const uint32_t emptyGrid = 0xFF000000u;
    for (const int32_t x : { 20, 400, 780 }) {
        SCOPED_TRACE(x);
        EXPECT_NE(pixels[size_t(250 * width + x)] | 0xFF000000u, emptyGrid) << "no zone above the keys";
    }
    // The picture: "macro_zones" of the page tests.
}

} // namespace editorpagestest

namespace editorpagestest {

// DCA and DCF tell which envelope the curve editor shows, whatever way the
// user came back to it; on the step view neither is lit. The lamps are read
// as values and as drawn, against the lit "Envelopes" and the unlit
// "Modulation" beside them.
TEST_F(EditorControls, TheEnvelopeSelectorsLightTheEnvelopeTheEditorShows)
{
    showPage(BriselEditor::kPageSound);
    run("click 45 119");
    auto rectOf = [&](const char* name) {
        UControl* c = shownControlOf(valueOf("sound", name));
        EXPECT_NE(c, nullptr) << name << " does not show";
        return c ? shownRect(c) : FTypes::Rect();
    };
    auto click = [&](const FTypes::Rect& r) {
        run("click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2));
    };
    // A face pixel at a switch's left end, clear of its title.
    auto faceAt = [](const std::vector<uint32_t>& pixels, int32_t width, const FTypes::Rect& r) {
        return pixels[size_t((r.top + r.bottom) / 2 * width + r.left + 3)] & 0xFFFFFFu;
    };
    const FTypes::Rect dca = rectOf("vcaSelect"), dcf = rectOf("vcfSelect");
    const std::pair<std::string, FTypes::Rect> buttons[] = { { "DCA", dca }, { "DCF", dcf },
        { "Curves", rectOf("showDCXEnvelope") }, { "Steps", rectOf("showStepEnvelope") } };
    struct Case
    {
        const char* clicks; // the buttons, in order
        const char* lit;    // what is lit after the last: "DCA", "DCF" or ""
        bool steps;         // the step view shows
    };
    const Case cases[] = {
        { "DCA Steps Curves", "DCA", false },
        { "DCF Curves Steps", "", true },
        { "DCF Steps Curves", "DCF", false },
        { "DCF Steps DCA", "DCA", false },
        { "Steps Curves Curves", "DCA", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        click(dca);
        std::istringstream words(c.clicks);
        for (std::string word; words >> word;)
            for (const auto& [title, r] : buttons)
                if (word == title)
                    click(r);
        const std::string lit = c.lit;
        EXPECT_EQ(valueOf("sound", "showStepEnvelope")->getValue(), c.steps ? 1 : 0);
        EXPECT_EQ(valueOf("sound", "vcaSelect")->getValue(), lit == "DCA" ? 1 : 0);
        EXPECT_EQ(valueOf("sound", "vcfSelect")->getValue(), lit == "DCF" ? 1 : 0);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = pixelsOf(window, width, height);
        const uint32_t on = faceAt(pixels, width, rectOf("showEnvelope"));
        const uint32_t off = faceAt(pixels, width, rectOf("showModulationFrame"));
        ASSERT_NE(on, off);
        EXPECT_EQ(faceAt(pixels, width, dca), lit == "DCA" ? on : off) << "DCA as drawn";
        EXPECT_EQ(faceAt(pixels, width, dcf), lit == "DCF" ? on : off) << "DCF as drawn";
    }
    // A secondary click in the curve editor shows its other envelope.
    click(dca);
    const std::string inEditor = std::to_string(dca.left + 300) + " " + std::to_string(dca.bottom + 170);
    run("click " + inEditor + " 3");
    EXPECT_EQ(valueOf("sound", "vcaSelect")->getValue(), 0);
    EXPECT_EQ(valueOf("sound", "vcfSelect")->getValue(), 1);
    run("click " + inEditor + " 3");
    EXPECT_EQ(valueOf("sound", "vcaSelect")->getValue(), 1);
    EXPECT_EQ(valueOf("sound", "vcfSelect")->getValue(), 0);
}

} // namespace editorpagestest

namespace editorpagestest {

// The Loop page's time ruler starts at the sample's start: its "0" stands
// whole at the left edge, clear of the edge, not cut in half by it.
TEST_F(EditorControls, TheLoopRulersFirstLabelIsWholeAtTheLeftEdge)
{
    showPage(BriselEditor::kPageLoop);
    settle();
    std::vector<UView*> open { window };
    UView* ruler = nullptr;
    while (!open.empty() && !ruler) {
        UView* v = open.back();
        open.pop_back();
        if (dynamic_cast<VsWaveXScaleView*>(v))
            ruler = v;
        for (UView* sub = v->getFirstSubview(); sub; sub = v->getNextSubview(sub))
            open.push_back(sub);
    }
    ASSERT_NE(ruler, nullptr);
    const FTypes::Rect r = shownRect(ruler);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = pixelsOf(window, width, height);
    const uint32_t ground = rgbAt(pixels, width, r.right - 1, r.bottom - 1);
    // The label rows, below the longest tick, at the ruler's left end.
    int32_t first = -1, last = -1;
    for (int32_t x = r.left; x < r.left + 20; ++x)
        for (int32_t y = r.top + 6; y < r.bottom; ++y)
            if (!pixelsNear(rgbAt(pixels, width, x, y), ground, 24)) {
                if (first < 0)
                    first = x;
                last = x;
            }
    ASSERT_GE(first, 0) << "no label at the ruler's start";
    EXPECT_GT(first, r.left) << "the label runs into the ruler's left edge";
    EXPECT_GE(last - first + 1, 4) << "less than a digit shows";
}

} // namespace editorpagestest
