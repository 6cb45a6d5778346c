/*
 * Drives the envelope editors with scripted mouse input and key events, then reads the outcome
 * from the shared envelope, from the editor and from the notices the listener recorded. Most tests
 * shape an envelope, build an editor on it, ask the editor for the pixel position of a handle or
 * loop marker and turn that into script lines for down, move and up. The fixture's clock moves
 * only as the tests advance it, so double-click timing is exact. Positions go stale once an edit
 * moves a point, which is why they are fetched again between gestures. The last test compares
 * drawn editors with stored pictures.
 */
#include "views_test_support.h"

#include "sampler/editor/views/mpeeditor.h"
#include "sampler/editor/views/multimpeeditor.h"
#include "sampler/editor/views/offsetzoomcontrol.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <cmath>
#include <cstdio>

namespace viewstest {

namespace {

// The editors made here edit the fixture's one envelope in place, so reshaping it later changes
// what an existing editor works on. googletest builds a new fixture per test, so neither the
// envelope nor the recorded notices carry over.
class Mpe : public ViewsFixture
{
protected:
    // Zoom 1 is relative to the number of segments, so shape the envelope first when a test
    // depends on the scale. The handles are laid out at once so that their rectangles match the
    // zoom just set.
    MPEEditor* makeEditor(int32_t options = 0)
    {
        auto* editor = add(new MPEEditor(URect(0, 0, 400, 200), &listener, 0, &envelope, nullptr, options));
        editor->setZoom(1.0);
        editor->layoutHandles();
        return editor;
    }
    UPoint centreOf(MPEEditor* e, int32_t i)
    {
        // The layout runs first because the envelope may have changed since the last one. The
        // result is a snapshot: after a drag, an insertion or a removal the caller has to ask
        // again.
        e->layoutHandles();
        const CRect& r = e->getHandleRect(i);
        return UPoint(r.left + e->getMargin(), r.top + e->getMargin());
    }
    std::string at(const char* command, const UPoint& p, const char* rest = "")
    {
        char line[96];
        // Coordinates are cut to whole pixels. The rest argument carries the button and modifiers,
        // as in "1 Shift", and the closing newline lets several lines be joined into one script.
        std::snprintf(line, sizeof line, "%s %d %d %s\n", command, int(p.x), int(p.y), rest);
        return line;
    }
    // The time of a point.
    double timeOf(int32_t i) const { return envelope.getDuration(0, i); }

    MultiPointEnvelope envelope;
};

} // namespace

// The limit is exclusive: a gap of 300 ms leaves three points, a gap of 299 ms gives four. The
// last case repeats 299 ms with the single click command in place of separate down and up lines.
TEST_F(Mpe, ADoubleClickWithin299MillisecondsInsertsAPoint)
{
    shapeEnvelope(envelope, { { 0.5, 1.0 }, { 0.5, 0.5 }, { 0.0, 0.0 } }, 1);
    MPEEditor* editor = makeEditor();
    const UPoint p1 = centreOf(editor, 1), p2 = centreOf(editor, 2);
    // With three points there are 162 pixels to a unit, so points 1 and 2 lie 81 pixels apart.
    // Twenty pixels right of their middle is about 60 from one and 20 from the other, clear of
    // both handles.
    const UPoint between((p1.x + p2.x) / 2 + 20, 100);
    // timeOf sums the durations from point 0, so this is 0.5 + 0.5 = 1.0.
    const double lastTime = timeOf(2);

    struct Case
    {
        int32_t gap;
        int32_t count;
        bool quick; // each click over before the view looks
    };
    for (const Case& c : { Case { 300, 3, false }, Case { 299, 4, false }, Case { 299, 4, true } }) {
        shapeEnvelope(envelope, { { 0.5, 1.0 }, { 0.5, 0.5 }, { 0.0, 0.0 } }, 1);
        // The scale depends on the point count: three points give 324 / 2 = 162 pixels a unit,
        // four give 324 / 3 = 108. Without the reset, the click position computed above would no
        // longer fall between points 1 and 2.
        editor->setZoom(1.0); // the scale an insertion changed
        editor->layoutHandles();
        // Otherwise the first click of this case could pair with the last click of the case before
        // and insert a point too early.
        pluginUIHeadless().advance(1000); // the last click is long past
        const std::string click = c.quick ? at("click", between) : at("down", between) + at("up", between);
        script(editor, click + "advance " + std::to_string(c.gap) + "\n" + click);
        EXPECT_EQ(envelope.getCount(), c.count) << "second click after " << c.gap << " ms" << (c.quick ? ", quick" : "");
    }
    // These checks look at the last case, which ended with four points. The old point 2 is now
    // point 3, and the new point splits the segment before it without shifting it.
    EXPECT_NEAR(timeOf(3), lastTime, 1e-9) << "the later point keeps its time";
    EXPECT_GT(timeOf(2), timeOf(1));
    EXPECT_LT(timeOf(2), timeOf(3));
    // The new point has index 2, behind the sustain point, so the sustain index does not move.
    EXPECT_EQ(envelope.getSustainPoint(), 1);
    EXPECT_GE(listener.notices.size(), 2u);
    // This one is an ASSERT because back() on an empty vector is undefined; the test has to stop
    // here rather than go on.
    ASSERT_FALSE(listener.notices.empty());
    EXPECT_TRUE(listener.notices.back().gestureEnd) << "an insertion ends with the gesture-end notice";

    // A click with a modifier never starts a double click.
    shapeEnvelope(envelope, { { 0.5, 1.0 }, { 0.5, 0.5 }, { 0.0, 0.0 } }, 1);
    // Separates the Shift click from the clicks of the loop above, so that only the modifier can
    // explain why nothing is inserted.
    pluginUIHeadless().advance(1000);
    script(editor, at("down", between, "1 Shift") + at("up", between, "1 Shift") + "advance 50\n" + at("down", between)
                       + at("up", between));
    EXPECT_EQ(envelope.getCount(), 3);
}

// A double click and the delete key follow different rules for the sustain point. The double click
// removes it unless it is point 1, while the key spares it. Both leave an envelope of three points
// alone.
TEST_F(Mpe, DeletionNeedsFourPointsAndSparesTheSustainPointByKey)
{
    MPEEditor* editor = makeEditor();
    auto doubleClick = [&](int32_t point) {
        const UPoint c = centreOf(editor, point);
        // The pause keeps this pair of clicks apart from an earlier one; the 100 ms inside the
        // pair is well below the 300 ms limit.
        pluginUIHeadless().advance(1000);
        script(editor, at("down", c) + at("up", c) + "advance 100\n" + at("down", c) + at("up", c));
    };
    auto pressDelete = [&](int32_t point) {
        const UPoint c = centreOf(editor, point);
        pluginUIHeadless().advance(1000);
        script(editor, at("down", c) + at("up", c));
        // The key acts on the selection, so the click has to have selected the point before the
        // key is sent.
        EXPECT_EQ(editor->getSelectedPoint(), point);
        VstKeyCode key;
        key.virt = 22;
        // The editor answers 1 even when the point is spared, so the return value says that the
        // key was handled, not that a point went. The callers check the count for that.
        EXPECT_EQ(editor->onKeyDown(key), 1);
    };

    shapeEnvelope(envelope, { { 0.5, 1.0 }, { 0.5, 0.5 }, { 0.0, 0.0 } }, 1);
    doubleClick(1);
    EXPECT_EQ(envelope.getCount(), 3) << "three points stay";
    pressDelete(1);
    EXPECT_EQ(envelope.getCount(), 3);

    const std::vector<std::pair<double, double>> four { { 0.3, 1.0 }, { 0.3, 0.7 }, { 0.3, 0.5 }, { 0.0, 0.0 } };
    shapeEnvelope(envelope, four, 2);
    doubleClick(0);
    doubleClick(3);
    EXPECT_EQ(envelope.getCount(), 4) << "never the first or the last";
    doubleClick(2);
    EXPECT_EQ(envelope.getCount(), 3) << "a double click takes the sustain point too";

    // The double click above left three points, at which nothing more can be deleted, so the four
    // are set up again.
    shapeEnvelope(envelope, four, 2);
    pressDelete(2);
    EXPECT_EQ(envelope.getCount(), 4) << "the key spares the sustain point";
    pressDelete(1);
    EXPECT_EQ(envelope.getCount(), 3);
    // Removing point 1 moves the later points down by one, and the sustain index follows its point
    // from 2 to 1.
    EXPECT_EQ(envelope.getSustainPoint(), 1);

    shapeEnvelope(envelope, four, 1);
    doubleClick(1);
    EXPECT_EQ(envelope.getCount(), 4) << "point 1 stays while it is the sustain point";
}

// The loop keeps 1 <= start < end <= sustain point, here 4. Each drag aims far past its limit and
// must stop at the nearest allowed point.
TEST_F(Mpe, LoopMarkersNeitherCrossNorLeavePointOneToTheSustainPoint)
{
    shapeEnvelope(envelope, { { 0.2, 1.0 }, { 0.2, 0.8 }, { 0.2, 0.6 }, { 0.2, 0.5 }, { 0.2, 0.4 }, { 0.0, 0.0 } }, 4);
    envelope.setMode(MultiPointEnvelope::kLoop);
    envelope.setLoopStart(1);
    envelope.setLoopEnd(3);
    MPEEditor* editor = makeEditor();
    editor->layoutLoopMarkers();
    auto marker = [&](int32_t end) {
        // The marker rectangles follow the loop points, so they are laid out again before each
        // reading. End 0 is the start marker and end 1 the end marker.
        editor->layoutLoopMarkers();
        const CRect& r = editor->getLoopMarker(end);
        return UPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // A press beside the marker without a move keeps the loop.
    UPoint m = marker(0);
    script(editor, at("down", UPoint(m.x + 6, m.y)) + at("up", UPoint(m.x + 6, m.y)));
    EXPECT_EQ(envelope.getLoopStart(), 1);
    // No notice has been sent in this test so far, so a mere press and release must not report a
    // change.
    EXPECT_TRUE(listener.notices.empty());
    // The start marker dragged far right stops one point before the end.
    script(editor, at("down", m) + at("move", UPoint(390, m.y)) + at("up", UPoint(390, m.y)));
    EXPECT_EQ(envelope.getLoopStart(), 2);
    EXPECT_EQ(envelope.getLoopEnd(), 3);
    EXPECT_GE(listener.countKind(IEnvelopeEditorView::kChangeLoopStart), 1);
    // The end marker dragged far left stops one point after the start.
    m = marker(1);
    script(editor, at("down", m) + at("move", UPoint(0, m.y)) + at("up", UPoint(0, m.y)));
    // The start is at 2 after the drag before, so 3 is already the lowest end allowed and the
    // value stays as it was.
    EXPECT_EQ(envelope.getLoopEnd(), 3);
    m = marker(0);
    script(editor, at("down", m) + at("move", UPoint(0, m.y)) + at("up", UPoint(0, m.y)));
    EXPECT_EQ(envelope.getLoopStart(), 1) << "not before point 1";
    // The end marker goes no further than the sustain point.
    m = marker(1);
    script(editor, at("down", m) + at("move", UPoint(399, m.y)) + at("up", UPoint(399, m.y)));
    // Point 5 is the last point and lies further right, but the sustain point 4 is the limit.
    EXPECT_EQ(envelope.getLoopEnd(), 4);
    EXPECT_GE(listener.countKind(IEnvelopeEditorView::kChangeLoopEnd), 1);
    // A click in the bottom strip beside the markers does nothing.
    const size_t heard = listener.notices.size();
    const std::string before = describeEnvelope(envelope);
    script(editor, "down 395 198\nup 395 198");
    EXPECT_EQ(describeEnvelope(envelope), before);
    EXPECT_EQ(listener.notices.size(), heard);
}

// With four points the scale is 324 / 3 = 108 pixels a unit, so a drag of 30 pixels is worth about
// 0.28 units. The listener's counts add up over the whole test.
TEST_F(Mpe, PointDragsMoveTimeAndLevelWithTheirChangeKinds)
{
    shapeEnvelope(envelope, { { 0.2, 0.8 }, { 0.3, 0.6 }, { 0.4, 0.5 }, { 0.0, 0.0 } }, 2);
    MPEEditor* editor = makeEditor();
    // Point 1 to the right: its time grows, the later points move along.
    UPoint c = centreOf(editor, 1);
    // Taken before the drag: 0.3 + 0.4 = 0.7 units from point 1 to point 3. The distance must
    // survive although both times change.
    const double later = timeOf(3) - timeOf(1);
    script(editor, at("down", c) + at("move", UPoint(c.x + 30, c.y)) + at("up", UPoint(c.x + 30, c.y)));
    EXPECT_GT(timeOf(1), 0.2);
    EXPECT_NEAR(timeOf(3) - timeOf(1), later, 1e-9) << "time edit mode 0 shifts the later points";
    EXPECT_EQ(listener.countKind(IEnvelopeEditorView::kChangeDragBegins), 1);
    EXPECT_GE(listener.countKind(IEnvelopeEditorView::kChangeTime1), 1);
    EXPECT_EQ(editor->getHoverPoint(), -1);

    // The last point dragged up and left: its level stays 0.
    shapeEnvelope(envelope, { { 0.2, 0.8 }, { 0.3, 0.6 }, { 0.4, 0.5 }, { 0.0, 0.0 } }, 2);
    c = centreOf(editor, 3);
    // The move goes to y 20, near the top, where another point would gain level. Only the time of
    // the last point may follow.
    script(editor, at("down", c) + at("move", UPoint(c.x - 30, 20)) + at("up", UPoint(c.x - 30, 20)));

    EXPECT_EQ(envelope.getPoint(3).level, 0.0);
    EXPECT_GE(listener.countKind(IEnvelopeEditorView::kChangeTimeLast), 1);

    // The sustain point dragged down with Option: level only.
    c = centreOf(editor, 2);
    const double sustainTime = timeOf(2);
    // The move also goes 40 pixels to the right, so an unchanged time shows that Option holds it.
    // Y grows downwards, hence the lower level.
    script(editor, at("down", c, "1 Option") + at("move", UPoint(c.x + 40, c.y + 30), "Option")
                       + at("up", UPoint(c.x + 40, c.y + 30), "1 Option"));
    EXPECT_NEAR(timeOf(2), sustainTime, 1e-12);
    EXPECT_LT(envelope.getPoint(2).level, 0.5);
    EXPECT_GE(listener.countKind(IEnvelopeEditorView::kChangeSustainLevel), 1);

    // Time edit mode 1: the next point keeps its time.
    editor->setTimeEditMode(1);
    c = centreOf(editor, 1);
    const double next = timeOf(2);
    // Point 2 can only stay where it is if the segment after point 1 grows by what the segment
    // before it loses.
    script(editor, at("down", c) + at("move", UPoint(c.x - 10, c.y)) + at("up", UPoint(c.x - 10, c.y)));
    EXPECT_NEAR(timeOf(2), next, 1e-9);
}

TEST_F(Mpe, CurvatureDragsBendTheSegmentAndCommandFlattensIt)
{
    shapeEnvelope(envelope, { { 0.5, 1.0 }, { 0.5, 0.3 }, { 0.0, 0.0 } }, 1);
    MPEEditor* editor = makeEditor();
    const UPoint p0 = centreOf(editor, 0), p1 = centreOf(editor, 1);
    // A press here misses both handles and takes hold of the segment between them. Its curve is
    // stored in the point that starts it, so the checks read point 0.
    const UPoint mid((p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
    script(editor, at("down", mid) + at("move", UPoint(mid.x + 40, mid.y)) + at("up", UPoint(mid.x + 40, mid.y)));
    const double bent = envelope.getPoint(0).curve;
    EXPECT_GT(bent, 0.0);
    EXPECT_GE(listener.countKind(IEnvelopeEditorView::kChangeCurve), 1);
    EXPECT_TRUE(listener.notices.back().gestureEnd);
    EXPECT_EQ(editor->getChangeKind(), 0) << "the kind is 0 between notices";

    // Keeps the Command press from counting as the second click of a double click after the drag.
    pluginUIHeadless().advance(1000);
    script(editor, at("down", mid, "1 Command") + at("up", mid, "1 Command"));
    EXPECT_EQ(envelope.getPoint(0).curve, 0.0);
}

TEST_F(Mpe, KeysMoveTheSelectionSelectAllAndZoom)
{
    shapeEnvelope(envelope, { { 0.2, 1.0 }, { 0.2, 0.8 }, { 0.2, 0.6 }, { 0.0, 0.0 } }, 2);
    MPEEditor* editor = makeEditor(MPEEditor::kOptionMultiSelect);
    VstKeyCode right;
    right.virt = 13;
    EXPECT_EQ(editor->onKeyDown(right), 1);
    EXPECT_EQ(editor->getSelectedPoint(), 1);
    VstKeyCode shiftRight = right;
    // Modifier value 1 is Shift. The values add as bits, so 9 further down is the 8 of select all
    // together with Shift.
    shiftRight.modifier = 1;
    EXPECT_EQ(editor->onKeyDown(shiftRight), 1);
    EXPECT_EQ(editor->getSelectedPoint(), 2);
    EXPECT_TRUE(editor->getSelectionFlag(1)) << "Shift keeps the earlier flags";
    EXPECT_TRUE(editor->getSelectionFlag(2));

    VstKeyCode all;
    all.character = 'a';
    all.modifier = 8;
    EXPECT_EQ(editor->onKeyDown(all), 1);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(editor->isPointSelected(i));
    // Delete with everything selected takes every point it may: the first,
    // the last and the sustain point stay.
    VstKeyCode del;
    del.virt = 1;
    EXPECT_EQ(editor->onKeyDown(del), 1);
    // Of the four points, 0 is the first, 3 the last and 2 the sustain point, so only point 1 can
    // go.
    EXPECT_EQ(envelope.getCount(), 3);

    // With Shift added, the same key drops the selection back to point 0 alone.
    all.modifier = 9;
    EXPECT_EQ(editor->onKeyDown(all), 1);
    EXPECT_EQ(editor->getSelectedPoint(), 0);
    EXPECT_FALSE(editor->getSelectionFlag(1));

    VstKeyCode zoomIn;
    zoomIn.character = 'h';
    EXPECT_EQ(editor->onKeyDown(zoomIn), -1) << "without a zoom control";
    // The zoom and scroll keys act on this control, so the same key that returned -1 above is
    // handled once it is attached.
    auto* bar = add(new COffsetZoomControl(URect(0, 210, 400, 226), &listener, 0, nullptr, nullptr, 2048));
    editor->setZoomControl(bar);
    EXPECT_EQ(editor->onKeyDown(zoomIn), 1);
    EXPECT_NEAR(bar->getZoom(), 0.55f, 1e-6f);
    VstKeyCode scrollBack;
    scrollBack.character = 'g';
    scrollBack.modifier = 1;
    EXPECT_EQ(editor->onKeyDown(scrollBack), 1);
    // The offset is cut off at 0, so scrolling back at the start leaves it there.
    EXPECT_EQ(bar->getOffset(), 0.0f) << "at least 0";
}

TEST_F(Mpe, TheTooltipTellsLevelTimeAndCurve)
{
    shapeEnvelope(envelope, { { 0.25, 1.0 }, { 0.123, 0.5 }, { 0.0, 0.0 } }, 1);
    MpePoint p = envelope.getPoint(1);
    p.curve = 0.25;
    envelope.setPoint(1, &p);
    MPEEditor* editor = makeEditor();
    VstKeyCode right;
    right.virt = 13;
    editor->onKeyDown(right);
    FTypes::String text;
    editor->getTooltip(text, FTypes::Point(0, 0));
    // Points are numbered from 1 in the text, so index 1 reads as point 2. Level 0.5 is 20
    // log10(0.5) = -6.021 dB, a duration of 0.25 units reads as 2.500 seconds and a curve of 0.25
    // as 2.5.
    EXPECT_STREQ(text.text(), "Point 2 selected\n-6.021 dB\n2.500 sec, curve 2.5");
    editor->onKeyDown(right);
    editor->getTooltip(text, FTypes::Point(0, 0));
    // The time is the length of the segment before the point, 0.123 units or 1.230 seconds, not
    // the 3.730 seconds since the start. Level 0 has no finite decibel value, and a curve of 0 is
    // left out.
    EXPECT_STREQ(text.text(), "Point 3 selected\n-\xB0 dB\n1.230 sec");
}

TEST_F(Mpe, ZoomScaleAndTheGridFit)
{
    shapeEnvelope(envelope, { { 1.0, 1.0 }, { 1.0, 0.5 }, { 0.0, 0.0 } }, 1);
    MPEEditor* editor = makeEditor();
    editor->setZoom(1.0);
    EXPECT_DOUBLE_EQ(editor->getScale(), 0.5) << "zoom 1 shows all of n units";
    const double P = editor->getPixelsPerUnit();
    // Of the 400 pixels, 324 remain for the segments, and two segments share them at 162 each.
    EXPECT_DOUBLE_EQ(P, (400 - 8 - 8 - 60) * 0.5);
    editor->setZoom(0.3);
    editor->setPixelsPerUnit(P);
    EXPECT_NEAR(editor->getZoom(), 1.0, 1e-9) << "pixels per unit give the zoom back";

    EnvelopeGrid grid;
    struct Case
    {
        double P;
        int32_t division, steps;
    };
    // Steps of division d: 5 d per unit; the first with at least 10 pixels.
    for (const Case& c : { Case { 12800, 256, 1280 }, Case { 100, 2, 10 }, Case { 400, 8, 40 } }) {
        // At 100 pixels a unit, division 2 gives 10 steps of exactly 10 pixels, which still
        // counts; division 4 would give 20 steps of 5. At 400, division 8 gives 40 steps of 10.
        grid.fit(c.P);
        EXPECT_EQ(grid.division, c.division) << c.P;
        EXPECT_EQ(grid.stepsPerUnit, c.steps) << c.P;
    }
    // Even division 1 with its 5 steps would leave only 4 pixels each, so the grid falls back to
    // one step a unit.
    grid.fit(20); // coarser than a half note: steps span several units
    EXPECT_EQ(grid.division, 1);
    EXPECT_EQ(grid.stepsPerUnit, 1);
    EXPECT_DOUBLE_EQ(grid.labelScale, 10.0);

    // An editor without listener and envelope must still answer. It is a local object, not passed
    // to add, and ends with the test.
    MPEEditor lone(URect(0, 0, 100, 50), nullptr, 0, nullptr, nullptr, 0);
    EXPECT_EQ(lone.getScale(), 100.0);
    VstKeyCode key;
    EXPECT_EQ(lone.onKeyDown(key), -1);
}

TEST_F(Mpe, AfterEditsTheEnvelopePassesValidateUnchanged)
{
    shapeEnvelope(envelope, { { 0.2, 1.0 }, { 0.2, 0.8 }, { 0.2, 0.6 }, { 0.2, 0.5 }, { 0.0, 0.0 } }, 3);
    envelope.setMode(MultiPointEnvelope::kLoop);
    envelope.setLoopStart(1);
    envelope.setLoopEnd(2);
    MPEEditor* editor = makeEditor(MPEEditor::kOptionMultiSelect | MPEEditor::kOptionRuler);
    auto check = [&](const char* what) {
        // validate works on a copy, so a correction it makes shows up as a difference and does not
        // alter the envelope that the next edit starts from.
        MultiPointEnvelope copy(envelope);
        copy.validate();
        EXPECT_EQ(describeEnvelope(copy), describeEnvelope(envelope)) << what;
    };
    UPoint c = centreOf(editor, 3);
    // With five points there are 81 pixels to a unit, so 200 pixels to the left is far more than
    // the whole distance back to point 0.
    script(editor, at("down", c) + at("move", UPoint(c.x - 200, c.y)) + at("up", UPoint(c.x - 200, c.y)));
    check("the second-to-last point squeezed");
    c = centreOf(editor, 4);
    script(editor, at("down", c) + at("move", UPoint(0, 10)) + at("up", UPoint(0, 10)));
    check("the last point dragged to the start");
    c = centreOf(editor, 1);
    pluginUIHeadless().advance(1000);
    script(editor, at("down", c) + at("up", c) + "advance 20\n" + at("down", c) + at("up", c));
    check("a point removed");
    const UPoint space(380, 60);
    pluginUIHeadless().advance(1000);
    script(editor, at("down", space) + at("up", space) + "advance 20\n" + at("down", space) + at("up", space));
    check("a point appended");
}

} // namespace viewstest

namespace viewstest {

TEST_F(Mpe, InSyncModeDragsLandOnTheGrid)
{
    shapeEnvelope(envelope, { { 0.3, 1.0 }, { 0.3, 0.8 }, { 0.3, 0.6 }, { 0.0, 0.0 } }, 2);
    envelope.setMode(MultiPointEnvelope::kSync);
    MPEEditor* editor = makeEditor(MPEEditor::kOptionMultiSelect);
    editor->refreshGrid();
    // Ten steps a unit make a step of 0.1. The grid is refreshed before this so that it fits the
    // current zoom.
    const double step = 1.0 / editor->getGrid().stepsPerUnit;
    ASSERT_EQ(editor->getGrid().division, 2) << "10 steps a unit, 10.8 pixels each";
    // Compares with a tolerance because 0.1 has no exact binary form: 0.5 / 0.1 counts as whole,
    // 0.46 / 0.1 = 4.6 does not.
    auto onGrid = [&](double t) { return std::fabs(t / step - std::round(t / step)) < 1e-9; };

    // A single point: its time snaps to a grid step.
    UPoint c = centreOf(editor, 1);
    script(editor, at("down", c) + at("move", UPoint(c.x + 17, c.y)) + at("up", UPoint(c.x + 17, c.y)));
    EXPECT_GT(timeOf(1), 0.3);
    EXPECT_TRUE(onGrid(timeOf(1))) << timeOf(1);

    // Points 1 and 2 flagged; a Command drag of point 2 moves in whole steps.
    c = centreOf(editor, 1);
    // A plain click selects point 1, and the Shift click that follows adds point 2 to it.
    script(editor, at("down", c) + at("up", c));
    c = centreOf(editor, 2);
    script(editor, at("down", c, "1 Shift") + at("up", c, "1 Shift"));
    ASSERT_TRUE(editor->getSelectionFlag(1));
    ASSERT_TRUE(editor->getSelectionFlag(2));
    const double before = timeOf(2);
    // Five pixels are less than half of a 10.8 pixel step, so neither point moves and c stays good
    // for the next drag.
    script(editor, at("down", c, "1 Command") + at("move", UPoint(c.x + 5, c.y), "Command") +
                       at("up", UPoint(c.x + 5, c.y), "1 Command"));
    EXPECT_NEAR(timeOf(2), before, 1e-12) << "less than a step: nothing";
    // The distance counts from the press, so the two moves together are 16 pixels or about 1.5
    // steps, which gives one whole step.
    script(editor, at("down", c, "1 Command") + at("move", UPoint(c.x + 5, c.y), "Command") +
                       at("move", UPoint(c.x + 16, c.y), "Command") + at("up", UPoint(c.x + 16, c.y), "1 Command"));
    EXPECT_NEAR(timeOf(2) - before, step, 1e-9) << "one whole step";
    EXPECT_TRUE(onGrid(timeOf(2)));
}

TEST_F(Mpe, MultiEnvelopeEditorsHoldTwoEnvelopesAtMost)
{
    auto* editor = add(new MultiMPEEditor(URect(0, 0, 200, 100), &listener, 0, 5, nullptr, 0));
    // Five were asked for and the count is held at 2. Index 2 is therefore out of range: setting
    // it has no effect and reading it gives null.
    EXPECT_EQ(editor->getEnvelopeCount(), 2);
    editor->setEnvelopeAt(2, &envelope);
    EXPECT_EQ(editor->getEnvelopeAt(2), nullptr);
    // Neither of the two slots has been given an envelope, so there are no points to count.
    EXPECT_EQ(editor->getPointCount(), 0);
}

} // namespace viewstest

namespace viewstest {

namespace {

// An editor whose value boxes the test can show.
class ShowingMPEEditor : public MPEEditor
{
public:
    using MPEEditor::MPEEditor;
    void showPoint(int32_t i)
    {
        // Sets the hover state directly, without a mouse event, and marks the view dirty so that
        // the change gets drawn.
        hoverPoint = i;
        setDirty(true);
    }
};

} // namespace

TEST_F(Mpe, ALoopedSyncedEnvelopeWithItsValueBoxesMatchesTheGoldenPicture)
{
    // The pictures contain text, so they can only match when drawn with the same font.
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    shapeEnvelope(envelope, { { 0.25, 0.9 }, { 0.25, 0.6 }, { 0.25, 0.8 }, { 0.25, 0.4 }, { 0.0, 0.0 } }, 3);
    MpePoint p = envelope.getPoint(1);
    p.curve = 0.5;
    envelope.setPoint(1, &p);
    envelope.setMode(MultiPointEnvelope::kSync | MultiPointEnvelope::kLoop);
    envelope.setLoopStart(1);
    envelope.setLoopEnd(2);
    auto* editor = add(new ShowingMPEEditor(URect(0, 0, 400, 200), &listener, 0, &envelope, nullptr,
                                            MPEEditor::kOptionRuler | MPEEditor::kOptionLevelScale));
    editor->setZoom(1.0);
    editor->getStyle()->shadow = false;
    editor->showPoint(2);
    expectGolden(editor, "mpeeditor.png", 60);

    // The same envelope in free time with phase lines and the time ruler.
    envelope.setMode(MultiPointEnvelope::kLoop);
    auto* free = add(new ShowingMPEEditor(URect(0, 210, 400, 290), &listener, 0, &envelope, nullptr,
                                          MPEEditor::kOptionRuler | MPEEditor::kOptionPhaseLines));
    free->setZoom(1.0);
    free->showPoint(4);
    expectGolden(free, "mpeeditorfree.png", 60);
}

} // namespace viewstest
