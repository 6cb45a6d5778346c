/*
 * Drives scripted mouse gestures through an XFadeEditor and checks what they do to the curve it
 * edits. The fixture sets up one four-point curve and hands its address to the editors, so a test
 * reads results straight from the curve. Scripts are text lines built from handle positions, which
 * are taken after a layout. The last test also compares drawn output with stored images, provided
 * the fonts are installed.
 */
#include "views_test_support.h"

#include "sampler/editor/views/xfadeeditor.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdio>

namespace viewstest {

namespace {

class XFade : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        curve.setPoint(0, 0, 0, true);
        curve.setPoint(1, 30, 65535, true);
        curve.setPoint(2, 80, 65535, true);
        curve.setPoint(3, 127, 0, true);
    }
    // A 137 x 145 editor: a 127 x 122 plot, one pixel per position.
    XFadeEditor* makeEditor(int32_t options)
    {
        return add(new XFadeEditor(URect(10, 10, 147, 155), &listener, 106, &curve, nullptr, options));
    }
    UPoint centreOf(XFadeEditor* e, int32_t i)
    {
        // Handle rectangles are worked out by the layout, so it has to run before they are read,
        // above all after an earlier script has moved points.
        e->layout();
        return UPoint(e->getHandle(i).left + 5, e->getHandle(i).top + 5);
    }
    static std::string at(const char* command, const UPoint& p, const char* rest = "")
    {
        // The line ends in a newline, so several results can be joined with + into one script of
        // successive commands.
        char line[96];
        std::snprintf(line, sizeof line, "%s %d %d %s\n", command, int(p.x), int(p.y), rest);
        return line;
    }

    XFadeEnvelope curve;
};

} // namespace

TEST_F(XFade, DraggingPointOnePastPointTwoPushesItAlongWithAFlatPlateau)
{
    XFadeEditor* editor = makeEditor(0);
    const UPoint p1 = centreOf(editor, 1);
    // At one pixel per position, 30 + 70 puts point 1 at 100, beyond point 2 at 80, which forces
    // the push.
    const UPoint target(p1.x + 70, p1.y + 20);
    script(editor, at("down", p1) + at("move", UPoint(p1.x + 30, p1.y + 10)) + at("move", target) + at("up", target));
    EXPECT_EQ(curve.getX(1), 100);
    EXPECT_EQ(curve.getX(2), 100) << "pushed along";
    EXPECT_EQ(curve.getY(1), curve.getY(2)) << "the plateau stays flat";
    EXPECT_LT(curve.getY(1), 65535);
    EXPECT_EQ(editor->getSelectedPoint(), 1);
    EXPECT_EQ(editor->getHoverPoint(), -1);
    EXPECT_FALSE(listener.notices.empty());
}

TEST_F(XFade, WithFixedEndsTheOuterPointsMoveOnlyVertically)
{
    XFadeEditor* editor = makeEditor(XFadeEditor::kFixedEnds);
    for (int32_t i : { 0, 3 }) {
        const UPoint p = centreOf(editor, i);
        const uint16_t levelBefore = curve.getY(i);
        const UPoint target(p.x + (i == 0 ? 20 : -20), p.y + (i == 0 ? -40 : -40));
        script(editor, at("down", p) + at("move", target) + at("up", target));
        EXPECT_EQ(curve.getX(i), i == 0 ? 0 : 127) << "point " << i;
        EXPECT_NE(curve.getY(i), levelBefore) << "point " << i;
    }
}

TEST_F(XFade, ACommandClickBetweenThePointsFlattensTheBendThenDragsIt)
{
    // A bend other than zero is needed first, or the flattening below could not be told from no
    // change.
    curve.setCurves(0.7f, 0.0f);
    XFadeEditor* editor = makeEditor(0);
    // Points 0 and 1 are 30 pixels apart, so 12 pixels in is on the segment and clear of both
    // centres.
    const UPoint between(centreOf(editor, 0).x + 12, 60);
    script(editor, at("down", between, "1 Command") + at("up", between, "1 Command"));
    EXPECT_EQ(curve.getCurveIn(), 0.0f);
    script(editor, at("down", between) + at("move", UPoint(between.x + 40, between.y)) +
                       at("up", UPoint(between.x + 40, between.y)));
    EXPECT_GT(curve.getCurveIn(), 0.0f);
    EXPECT_EQ(editor->getCurveHandle(), -1);
}

TEST_F(XFade, BendTextsAndValueBox)
{
    EXPECT_EQ(XFadeEditor::formatCurve(1.0f), "10");
    EXPECT_EQ(XFadeEditor::formatCurve(-1.0f), "-10");
    EXPECT_EQ(XFadeEditor::formatCurve(-0.95f), "-9.5");
    EXPECT_EQ(XFadeEditor::formatCurve(0.25f), "2.5");
}

TEST_F(XFade, APreviewIgnoresClicksAndDrawsWithoutLabels)
{
    auto* preview = add(new XFadeEditor(URect(200, 10, 337, 155), nullptr, 0, &curve, nullptr, XFadeEditor::kReadOnly));
    preview->setMouseEnabled(false);
    const UPoint p1 = centreOf(preview, 1);
    script(preview, at("down", p1) + at("move", UPoint(p1.x + 30, p1.y + 30)) + at("up", UPoint(p1.x + 30, p1.y + 30)));
    // Still the 30 given in SetUp, although the script moved the pointer 30 pixels.
    EXPECT_EQ(curve.getX(1), 30);
    XFadeEditor* editor = makeEditor(0);
    // The skip comes after the click check, so that part is tested even where no fonts are
    // installed.
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    curve.setCurves(0.5f, -0.5f);
    expectGolden(editor, "xfade.png", 40);
    expectGolden(preview, "xfadepreview.png", 10);
}

} // namespace viewstest
