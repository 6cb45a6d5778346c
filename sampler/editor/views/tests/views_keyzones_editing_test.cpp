/*
 * Drives KeyZonesView through scrolling, hovering, zone edits, menus, import drops and undo, and
 * checks its link to the keyboard view. Some tests put up a view of their own with addView at a
 * fixed navigation; others select the editor's key-zone page, where a navigation change also
 * reaches the keyboard. Most input is a text script whose lines zoneLine builds, while holdDrag
 * runs a drag in real time to measure CPU time and redraws. The fixture starts from a program
 * without zones, and the zone counts in the tests rely on that.
 */
#include "framework/files/fnpath.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/views/keyboardimportfeedback.h"
#include "sampler/editor/views/keyboardview.h"
#include "sampler/editor/views/keyzonesdragfeedback.h"
#include "sampler/editor/views/keyzonesview.h"
#include "sampler/editor/views/tests/views_test_support.h"
#include "sampler/editor/views/trackball.h"
#include "sampler/engine/triggerrules.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerpatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds one script line from a verb and a point in view coordinates. The tail carries button and
// modifiers and must bring its own leading space: "down", (45, 100) and " 1 Shift" give "down 45
// 100 1 Shift".
std::string zoneLine(const char* verb, const UPoint& p, const char* tail = "")
{
    return std::string(verb) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + tail + "\n";
}

double mainThreadCpuMs()
{
    // This clock counts CPU time of the calling thread alone, so time spent waiting adds nothing.
    // Its start is arbitrary; use differences between two calls.
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// A key-zone view of 600 x 220 at half scale (keys from 36) with every
// velocity in view, over a program without zones; the view belongs to the
// editor (its clipboard, menus and change notices).
class KeyZoneEditing : public viewstest::ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        program->removeSample(zone, true);
        // Cleared together with the removal so that no test reaches the removed zone through the
        // fixture.
        zone = nullptr;
    }
    KeyZonesView* addView(double xOffset = 36.0 / 128)
    {
        auto* view = add(new KeyZonesView(URect(0, 0, 600, 220), sampler, 0));
        view->setEditor(editor());
        // The x offset is a fraction of 128 keys, so the default of 36 / 128 puts key 36 at the
        // left edge.
        view->setNavigation(NavigationState { xOffset, 1.0, 0.5, 1.06 });
        return view;
    }
    VstSample* zoneAt(int32_t keyLow, int32_t keyHigh, int32_t velocityLow = 0, int32_t velocityHigh = 127)
    {
        VstSample* z = addZone(200, keyLow, keyHigh);
        z->velocityLow = velocityLow;
        z->velocityHigh = velocityHigh;
        return z;
    }
    UPoint inside(KeyZonesView* view, VstSample* z, double fx, double fy)
    {
        // fx and fy are fractions of the zone's rectangle: 0.5 and 0.5 give its centre, and with
        // left 40 and right 80 an fx of 0.5 gives x 60. The result follows the current scroll
        // position, so take it after the last navigation change.
        CRect r;
        view->zoneRect(z, r);
        return UPoint(r.left + int32_t((r.right - r.left) * fx), r.top + int32_t((r.bottom - r.top) * fy));
    }
    VsKeyZonesController* page()
    {
        // A failed lookup passes through the cast as null. Tests that use the page select it and
        // pump first.
        return static_cast<VsKeyZonesController*>(editor()->findControllerObject("keyzones", "VsKeyZonesController"));
    }
    // A press at the view-local point, the pointer moved to another and held
    // still there: the main thread's CPU time over 600 ms of the hold, once
    // what the move did is drawn. The press is let go at the end.
    struct Hold
    {
        // True when the drag went through all its stages. If it is false the loop ended early and
        // the other figures mean nothing.
        bool letGo = false;
        // Passes of the tracking loop counted from the start of the measured part, for the failure
        // messages.
        int32_t passes = 0;
        double cpuMs = 0.0;
        // Redraws the view asked for in the measured part of the hold.
        int32_t redraws = 0;
    };
    Hold holdDrag(KeyZonesView* view, const UPoint& press, const UPoint& to)
    {
        platform::ui::HeadlessBackend& ui = viewstest::pluginUIHeadless();
        const uint64_t id = window->getPlatformWindow();
        FTypes::Point origin;
        // Scripts take view coordinates, but the events and the direct press below need window
        // coordinates, so the view's origin is added to both.
        view->localToWindow(origin);
        // What the window was asked to draw since the last look.
        auto redrawsAsked = [&] {
            // Looking empties the event queue: exposes of this window are counted and everything
            // else in it is dropped. A second call therefore reports just what came after the
            // first.
            int32_t n = 0;
            platform::ui::Event drained;
            while (ui.nextEvent(drained, 0))
                n += drained.type == platform::ui::EventType::expose && drained.window == id;
            return n;
        };
        auto send = [&](platform::ui::EventType type, const UPoint& p) {
            platform::ui::Event e;
            e.window = id;
            e.type = type;
            e.x = origin.x + p.x;
            e.y = origin.y + p.y;
            e.button = 1;
            // The queue is emptied right after the event goes in, so the window does not get it
            // from there; the press reaches it through the direct onMouseDown call. Pending
            // exposes are lost as well, which is why redraws have to be counted before the next
            // send.
            ui.inject(e);
            platform::ui::Event drained;
            while (ui.nextEvent(drained, 0)) {
            }
        };
        send(platform::ui::EventType::mouseDown, press);
        // The press does not come through normal event handling, so the held button is set by
        // hand. The modifiers are cleared so that none left by an earlier test changes the kind of
        // drag.
        UInputState::setEventMouseButtons(1);
        gController->setKeyModifiers(0);
        using Clock = std::chrono::steady_clock;
        Clock::time_point held {};
        // 0 means pressed, 1 moved and settling, 2 measuring, 3 let go.
        int32_t stage = 0;
        Hold hold;
        // The runner is called from the tracking loop that onMouseDown enters, so it has to be set
        // before the press. It holds references to locals of this function and must be removed
        // before they go out of scope.
        UController::setTrackingStepRunner([&] {
            const auto since = Clock::now() - held;
            if (stage == 0) {
                send(platform::ui::EventType::mouseMove, to);
                // The times below count from the move: 300 ms to settle, then 600 ms measured up
                // to the 900 ms mark.
                held = Clock::now();
                ++stage;
            } else if (stage == 1 && since >= std::chrono::milliseconds(300)) {
                // Called for its side effect: redraws caused by the move itself are thrown away.
                redrawsAsked();
                // Holds the starting time for now; the next stage replaces it with the difference.
                hold.cpuMs = mainThreadCpuMs();
                hold.passes = 0;
                ++stage;
            } else if (stage == 2 && since >= std::chrono::milliseconds(900)) {
                hold.cpuMs = mainThreadCpuMs() - hold.cpuMs;
                // Counted before the release is sent, because send would drain these exposes
                // uncounted.
                hold.redraws = redrawsAsked();
                // The release is what lets the tracking loop end; without it onMouseDown would not
                // return.
                send(platform::ui::EventType::mouseUp, to);
                ++stage;
            }
            ++hold.passes;
        });
        // Returns when the drag is over, so the whole measurement happens inside this call.
        window->onMouseDown(FTypes::Point(origin.x + press.x, origin.y + press.y));
        UController::setTrackingStepRunner(nullptr);
        viewstest::pluginUIPump();
        hold.letGo = stage == 3;
        return hold;
    }
    // Items for the given files; the feedback takes them over.
    static ImportItems* itemsFor(const std::vector<std::string>& paths)
    {
        auto* items = new ImportItems();
        for (const std::string& path : paths)
            items->add(new PathImportItem(new FNPath(path.c_str(), FPath::kFile)));
        return items;
    }
};

TEST_F(KeyZoneEditing, TheEditorMakesItsKeyboardTrackBallAndKeyZoneViewAndKeepsThemInStep)
{
    editor()->selectPage(BriselEditor::kPageKeyZones);
    viewstest::pluginUIPump();
    auto* keyboard = dynamic_cast<KeyboardView*>(editor()->getKeyboard());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->getPlayer(), static_cast<IKeyboardPlayer*>(editor()));
    auto* ball = dynamic_cast<CSmoothTrackBall*>(editor()->getTrackBall());
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isAbsolute());
    EXPECT_TRUE(ball->isSpringBack());
    ASSERT_NE(page(), nullptr);
    auto* view = dynamic_cast<KeyZonesView*>(page()->getKeyZonesView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getEditor(), editor());
    EXPECT_TRUE(view->isAttached());

    // The page's scroll bar moves the view and the keyboard alike.
    UValue* scroll = page()->getNavigation()->findValueByTag(VsNavigation::kTagScrollX);
    ASSERT_NE(scroll, nullptr);
    const int32_t before = view->lowestKey;
    // Goes to whichever end is farther from the present position, so the value really changes:
    // from 0.7 to 0.1, from 0.3 to 0.9.
    scroll->setNormalized(scroll->getNormalized() > 0.5f ? 0.1f : 0.9f);
    // Setting the value is followed by an explicit notice to the target, which is what moves the
    // views.
    scroll->notifyTarget();
    EXPECT_NE(view->lowestKey, before);
    EXPECT_EQ(keyboard->lowestKey, view->lowestKey);
    EXPECT_DOUBLE_EQ(keyboard->scale, view->scale);

    // Notes the engine reports for the focus channel show on the keyboard.
    const int32_t focus = sampler->getFocusChannel();
    editor()->notePlayed(focus, 60, 100, true);
    // The neighbouring channel, wrapping from 15 to 0. Its note must leave the keyboard unchanged.
    editor()->notePlayed((focus + 1) % 16, 62, 100, true);
    EXPECT_EQ(keyboard->getNoteCount(60), 1);
    EXPECT_EQ(keyboard->getNoteCount(62), 0);
    editor()->showKey(focus, 60, 0, false);
    EXPECT_EQ(keyboard->getNoteCount(60), 0);
    editor()->notePlayed(focus, 64, 100, true);
    editor()->releaseAllKeys();
    EXPECT_EQ(keyboard->getNoteCount(64), 0);
}

TEST_F(KeyZoneEditing, AZoneDraggedPastTheRightEdgeScrollsThePageAndTheKeyboardFollows)
{
    VstSample* z = zoneAt(40, 43, 0, 100);
    editor()->selectPage(BriselEditor::kPageKeyZones);
    viewstest::pluginUIPump();
    auto* view = dynamic_cast<KeyZonesView*>(page()->getKeyZonesView());
    ASSERT_NE(view, nullptr);
    NavigationState start;
    view->getNavigation(start);
    // Puts key 36 at the left edge, so that zone 40 to 43 is in view and there is room to scroll
    // to the right.
    start.xOffset = 36.0 / 128;
    page()->setKeyZoneNavigation(start);
    ASSERT_EQ(view->lowestKey, 36);
    const float scrollBefore = page()->getNavigation()->getNormalizedOf(VsNavigation::kTagScrollX);
    const UPoint p = inside(view, z, 0.5, 0.5);
    const int32_t w = view->getSize().getWidth();
    // Each pass past the edge scrolls a step further.
    script(view, zoneLine("down", p) + zoneLine("move", UPoint(w + 60, p.y)) + zoneLine("move", UPoint(w + 80, p.y))
                     + zoneLine("move", UPoint(w + 100, p.y)) + zoneLine("move", UPoint(w + 120, p.y))
                     + zoneLine("up", UPoint(w + 120, p.y)));
    EXPECT_GT(view->lowestKey, 36);
    // Gives -1 when there is no keyboard, so the comparison fails instead of reading through a
    // null pointer.
    EXPECT_EQ(editor()->getKeyboard() ? static_cast<KeyboardView*>(editor()->getKeyboard())->lowestKey : -1,
              view->lowestKey);
    EXPECT_GT(page()->getNavigation()->getNormalizedOf(VsNavigation::kTagScrollX), scrollBefore);
    // The zone went along, its width kept.
    EXPECT_GT(z->keyLow, 40);
    // 43 - 40 = 3: a move has to shift both ends by the same number of keys.
    EXPECT_EQ(z->keyHigh - z->keyLow, 3);
}

// A drag held still past an edge where nothing is left to scroll waits for
// its next pass like any held button, instead of drawing the same picture
// again and again: the main thread's CPU over the hold, in real time.
TEST_F(KeyZoneEditing, ADragHeldPastAnEdgeWithNothingLeftToScrollTakesLittleCpu)
{
    editor()->selectPage(BriselEditor::kPageKeyZones);
    viewstest::pluginUIPump();
    auto* view = dynamic_cast<KeyZonesView*>(page()->getKeyZonesView());
    ASSERT_NE(view, nullptr);
    const int32_t w = view->getSize().getWidth(), h = view->getSize().getHeight();
    struct Case
    {
        const char* what;
        bool onZone; // moves the zone, else draws a selection box
        UPoint past;
    };
    const Case cases[] = {
        { "a zone moved past the right edge", true, UPoint(w + 40, h / 2) },
        { "a zone moved past the top edge", true, UPoint(w / 2, -40) },
        { "a zone moved past the bottom edge", true, UPoint(w / 2, h + 40) },
        { "a box drawn past the right edge", false, UPoint(w + 40, h / 2) },
        { "a box drawn past the top edge", false, UPoint(w / 2, -40) },
        { "a box drawn past the bottom edge", false, UPoint(w / 2, h + 40) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavigationState start;
        view->getNavigation(start);
        start.xOffset = 36.0 / 128;
        start.yOffset = 0.55;
        page()->setKeyZoneNavigation(start);
        // To the end of the range in that direction first.
        view->resetScrollEdges();
        // Scrolls until a call changes neither key nor velocity. The limit of 400 ends the loop
        // even if the view kept on moving.
        for (int32_t i = 0; i < 400; ++i) {
            const int32_t key = view->lowestKey, velocity = view->getBottomVelocity();
            view->autoScroll(c.past);
            if (view->lowestKey == key && view->getBottomVelocity() == velocity)
                break;
        }
        viewstest::pluginUIPump();
        // Remembered as the end of the range; after the hold the view must still be exactly here.
        const int32_t endKey = view->lowestKey, endVelocity = view->getBottomVelocity();
        // A zone in view, and a press on it or beside it.
        const int32_t key = (view->lowestKey + std::min(127, view->getHighestKey())) / 2;
        // The zone covers velocity to velocity + 4, so 123 is the highest start that stays within
        // 127.
        const int32_t velocity = std::clamp(view->yToVelocity(h / 2), 0, 123);
        VstSample* z = zoneAt(key, key + 3, velocity, velocity + 4);
        z->setSelected(true);
        // Either the centre of the zone, which moves it, or two pixels into the second visible
        // key, left of the zone, where the press starts a selection box.
        const UPoint press = c.onZone ? inside(view, z, 0.5, 0.5)
                                      : UPoint(int32_t(view->laneToX(view->lowestKey + 1)) + 2, h / 2);
        // The pointer goes past the edge and is held still there.
        const Hold hold = holdDrag(view, press, c.past);
        EXPECT_TRUE(hold.letGo) << "the drag was held past the edge and let go";
        EXPECT_EQ(view->lowestKey, endKey);
        EXPECT_EQ(view->getBottomVelocity(), endVelocity);
        // 60 of 600 ms is a tenth of one core. The limit is in real CPU time, so the message also
        // gives the passes and the position.
        EXPECT_LT(hold.cpuMs, 60.0) << "of 600 ms held, in " << hold.passes << " passes; lowest key " << endKey
                                    << ", bottom velocity " << endVelocity;
        // Each case makes its own zone, so this one must be gone before the next case presses on
        // empty space.
        program->removeSample(z, true);
    }
}

// Selected zones that the end of the range stops, in a program with a
// folder whose zones are not selected, dragged toward that end and held,
// inside the view or past its edge: the group stays where it is, and the
// passes of the hold take no undo snapshot and ask for no redraw. What that
// saves the main thread is measured by the X11 check of the same hold.
TEST_F(KeyZoneEditing, AGroupHeldAgainstTheEndOfTheRangeTakesNoSnapshotAndAsksNoRedraw)
{
    addZone(200, 20, 22, program->newFolder());
    editor()->selectPage(BriselEditor::kPageKeyZones);
    viewstest::pluginUIPump();
    auto* view = dynamic_cast<KeyZonesView*>(page()->getKeyZonesView());
    ASSERT_NE(view, nullptr);
    const int32_t w = view->getSize().getWidth(), h = view->getSize().getHeight();
    enum Stop { kTopKey, kBottomKey, kTopVelocity, kBottomVelocity };
    struct Case
    {
        const char* what;
        Stop stop;
        int32_t scrollX; // where the view is scrolled to the end first: 1 right, -1 left, 0 not
        bool pastTheEdge; // else 100 pixels (60 vertically) inside the view
    };
    const Case cases[] = {
        { "keys against 127, inside the view", kTopKey, 1, false },
        { "keys against 127, past the right edge", kTopKey, 1, true },
        { "keys against 0, inside the view", kBottomKey, -1, false },
        { "velocities against 127", kTopVelocity, 0, false },
        { "velocities against 0", kBottomVelocity, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavigationState start;
        view->getNavigation(start);
        start.xOffset = 36.0 / 128;
        start.yOffset = 0.55;
        page()->setKeyZoneNavigation(start);
        view->resetScrollEdges();
        // Cases with scrollX 0 skip the loop, since the condition is false at once. The others
        // scroll sideways until the lowest key no longer changes.
        for (int32_t i = 0; c.scrollX && i < 400; ++i) {
            const int32_t key = view->lowestKey;
            view->autoScroll(UPoint(c.scrollX > 0 ? w + 40 : -40, h / 2));
            if (view->lowestKey == key)
                break;
        }
        viewstest::pluginUIPump();
        const int32_t key = (view->lowestKey + std::min(127, view->getHighestKey())) / 2;
        // Kept between 10 and 110 so that the dragged zone has velocities free on both sides; what
        // holds the group back is then the other zone.
        const int32_t velocity = std::clamp(view->yToVelocity(h / 2), 10, 110);
        VstSample* dragged = zoneAt(key, key + 3, velocity, velocity + 4);
        // The second selected zone already touches the end of the range: 124 to 127 cannot go
        // higher, so the group cannot either, although the dragged zone has room. The velocity
        // cases do the same with 123 to 127 and 0 to 4.
        VstSample* stop = c.stop == kTopKey        ? zoneAt(124, 127, velocity, velocity + 4)
                          : c.stop == kBottomKey   ? zoneAt(0, 3, velocity, velocity + 4)
                          : c.stop == kTopVelocity ? zoneAt(key + 5, key + 8, 123, 127)
                                                   : zoneAt(key + 5, key + 8, 0, 4);
        dragged->setSelected(true);
        stop->setSelected(true);
        const UPoint press = inside(view, dragged, 0.5, 0.5);
        UPoint to = press;
        // The pointer goes toward the end that blocks the group. Upward on the screen means higher
        // velocities, hence the -60 for the top.
        if (c.stop == kTopKey)
            to.x = c.pastTheEdge ? w + 40 : press.x + 100;
        else if (c.stop == kBottomKey)
            to.x = press.x - 100;
        else
            to.y = press.y + (c.stop == kTopVelocity ? -60 : 60);
        const Hold hold = holdDrag(view, press, to);
        EXPECT_TRUE(hold.letGo) << "the drag was held and let go";
        // Gestures that moved nothing leave nothing to undo.
        EXPECT_FALSE(view->hasUndoSnapshot()) << "an undo snapshot of a group that never moved";
        EXPECT_EQ(dragged->keyLow, key);
        EXPECT_EQ(dragged->velocityLow, velocity);
        // Held against the end, the group stays as it is: nothing to draw again.
        EXPECT_EQ(hold.redraws, 0) << "in " << hold.passes << " passes of 600 ms held (" << hold.cpuMs << " ms of CPU)";
        // Both zones go before the next case, or the old stop zone would remain in the program.
        program->removeSample(dragged, true);
        program->removeSample(stop, true);
    }
}

TEST_F(KeyZoneEditing, PointsPastAnEdgeScrollByTheirDistance)
{
    KeyZonesView* view = addView();
    zoneAt(40, 50);
    struct Case
    {
        int32_t x, y, lowestKey;
        const char* what;
    };
    // At half scale a step is 1/80 of the pixels past the edge, at least one key.
    for (const Case& c : { Case { -10, 50, 35, "just left" }, Case { -200, 50, 34, "far left" },
                           Case { 610, 50, 37, "just right" }, Case { 800, 50, 38, "far right" },
                           Case { 300, 50, 36, "inside" } }) {
        // Each case starts again from key 36. At x -200 the distance is 200, and 200 / 80 cut to a
        // whole number is 2, so the view goes to 34; at x 800 it is 200 past the width of 600 and
        // goes to 38. Ten pixels would give 0 and are raised to one key.
        view->setNavigation(NavigationState { 36.0 / 128, 1.0, 0.5, 1.06 });
        view->resetScrollEdges();
        // The return value says whether the view moved, so it is false for the point inside.
        EXPECT_EQ(view->autoScroll(UPoint(c.x, c.y)), c.lowestKey != 36) << c.what;
        EXPECT_EQ(view->lowestKey, c.lowestKey) << c.what;
    }
    // Velocities: from the bottom row 0, a point above the top raises it; below the bottom, nothing is left to show.
    view->setNavigation(NavigationState { 36.0 / 128, 1.0, 0.5, 0.5 });
    view->resetScrollEdges();
    ASSERT_EQ(view->getBottomVelocity(), 0);
    // The bottom row is already 0, so a point below the view has nowhere to scroll and the call
    // reports no move.
    EXPECT_FALSE(view->autoScroll(UPoint(300, 400)));
    EXPECT_TRUE(view->autoScroll(UPoint(300, -20)));
    EXPECT_GT(view->getBottomVelocity(), 0);
    const int32_t raised = view->getBottomVelocity();
    // Called before the direction turns round, so that the earlier upward scroll does not
    // influence the next call.
    view->resetScrollEdges();
    EXPECT_TRUE(view->autoScroll(UPoint(300, 400)));
    EXPECT_LT(view->getBottomVelocity(), raised);
}

namespace {

// Counts what an edge tracking tells it.
class TrackCount : public CTrackCallback
{
public:
    void track(CDrawContext*) override { ++calls; }
    int32_t calls = 0;
};

// A key-zone view whose presses start the edge tracking.
class EdgeTrackingView : public KeyZonesView
{
public:
    using KeyZonesView::KeyZonesView;
    // Replaces the whole editing behaviour of a press by edge tracking. The counter belongs to the
    // view and keeps adding up over presses, so a test sets it to 0 before each case.
    void mouse(CDrawContext* context, const UPoint& where) override { trackEdgeScroll(&count, context, where); }
    TrackCount count;
};

} // namespace

TEST_F(KeyZoneEditing, AnEdgeTrackingFromInsideTellsItsCallbackOnceAndScrollsNothing)
{
    KeyZonesView* view = addView();
    CDrawContext context(view);
    TrackCount count;
    ASSERT_EQ(view->lowestKey, 36);
    // The point is far from both side edges, so no step is taken, and still the callback is told
    // once.
    EXPECT_EQ(view->trackMouse(&count, &context, UPoint(300, 50)), 1) << "the editor's tracking is this one";
    EXPECT_EQ(count.calls, 1);
    EXPECT_EQ(view->lowestKey, 36);
}

TEST_F(KeyZoneEditing, AnEdgeTrackingStepsWhileThePointerIsHeldAtAnEdgeAndTellsEachMove)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> xs; // the press, then the moves while held
        int32_t lowestKey, calls;
    };
    // At half scale each step is one key; the callback hears each move and the end.
    const Case cases[] = {
        { "held at the left edge", { 4, 3, 2 }, 33, 3 },
        { "held at the right edge", { 595, 596, 597 }, 39, 3 },
        { "leaving the edge ends it", { 4, 300, 3 }, 35, 1 },
    };
    auto* view = add(new EdgeTrackingView(URect(0, 0, 600, 220), sampler, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setNavigation(NavigationState { 36.0 / 128, 1.0, 0.5, 1.06 });
        ASSERT_EQ(view->lowestKey, 36);
        view->count.calls = 0;
        std::string lines = zoneLine("down", UPoint(c.xs[0], 50));
        // Begins at 1 because the first position is already used for the press.
        for (size_t i = 1; i < c.xs.size(); ++i)
            lines += zoneLine("move", UPoint(c.xs[i], 50));
        script(view, lines + zoneLine("up", UPoint(c.xs.back(), 50)));
        EXPECT_EQ(view->lowestKey, c.lowestKey);
        EXPECT_EQ(view->count.calls, c.calls);
    }
}

TEST_F(KeyZoneEditing, TheWheelAndTheArrowKeysScrollOneStep)
{
    KeyZonesView* view = addView();
    zoneAt(40, 50);
    // A positive wheel step goes toward lower keys, a negative one toward higher keys.
    EXPECT_TRUE(view->wheelStep(UPoint(10, 10), 1.0f));
    EXPECT_EQ(view->lowestKey, 35);
    EXPECT_TRUE(view->wheelStep(UPoint(10, 10), -1.0f));
    EXPECT_EQ(view->lowestKey, 36);
    VstKeyCode right;
    right.virt = 13;
    EXPECT_EQ(view->onKeyDown(right), 1);
    EXPECT_EQ(view->lowestKey, 37);
    VstKeyCode left;
    left.virt = 11;
    EXPECT_EQ(view->onKeyDown(left), 1);
    EXPECT_EQ(view->lowestKey, 36);
    VstKeyCode other;
    other.character = 'a';
    // The results differ: 1 for a key that was used, -1 for one the view does not know, and 0
    // below once mouse input is off.
    EXPECT_EQ(view->onKeyDown(other), -1);
    // Without mouse input the keys are not taken.
    view->setMouseEnabled(false);
    EXPECT_EQ(view->onKeyDown(right), 0);
    EXPECT_FALSE(view->wheelStep(UPoint(10, 10), 1.0f));
    EXPECT_EQ(view->lowestKey, 36);
}

TEST_F(KeyZoneEditing, UpAndDownStepThroughTheZonesAndWrap)
{
    KeyZonesView* view = addView();
    VstSample* a = zoneAt(40, 44);
    VstSample* b = zoneAt(50, 54);
    VstSample* c = zoneAt(60, 64);
    // Stepping starts from the current zone, so one has to be set first.
    sampler->changeCurrentSample(a);
    VstKeyCode up;
    up.virt = 12;
    VstKeyCode down;
    down.virt = 14;
    EXPECT_EQ(view->onKeyDown(up), 1);
    // Up from the first zone wraps round to the last, and Down from there comes back to the first.
    EXPECT_EQ(sampler->getCurrentSample(), c);
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(view->onKeyDown(down), 1);
    EXPECT_EQ(sampler->getCurrentSample(), a);
    EXPECT_FALSE(c->isSelected()) << "without Shift the selection moves";
    VstKeyCode shiftDown = down;
    shiftDown.modifier = 1;
    EXPECT_EQ(view->onKeyDown(shiftDown), 1);
    EXPECT_EQ(sampler->getCurrentSample(), b);
    EXPECT_TRUE(a->isSelected()) << "with Shift it grows";
    EXPECT_TRUE(b->isSelected());
}

TEST_F(KeyZoneEditing, ScrollToShowCentresTheZoneOrTheProgram)
{
    KeyZonesView* view = addView();
    VstSample* high = zoneAt(80, 84);
    // 600 pixels at half scale show about 30 keys: the zone's middle, 82, lands in the middle.
    ASSERT_TRUE(view->scrollToShow(program, high));
    const int32_t middle = (view->xToLane(0) + view->xToLane(599)) / 2;
    // Both ends are whole keys and the average is cut down as well, so a difference of one key is
    // allowed.
    EXPECT_NEAR(middle, 82, 1);
    EXPECT_LE(view->xToLane(0), 80);
    EXPECT_GE(view->xToLane(599), 84);
    // Without a zone, the span of the program's zones.
    zoneAt(40, 44);
    ASSERT_TRUE(view->scrollToShow(program, nullptr));
    // The zones now span 40 to 84, whose middle is (40 + 84) / 2 = 62.
    EXPECT_NEAR((view->xToLane(0) + view->xToLane(599)) / 2, 62, 1);
    // A zone of no patch in the tree.
    VstSamplerPatch* other = sampler->getProgramSlot(1);
    ASSERT_NE(other, nullptr);
    // This zone belongs to the program in slot 1, so looking for it in the fixture's program has
    // to fail.
    VstSample* stranger = addZone(200, 10, 12, other);
    EXPECT_FALSE(view->scrollToShow(program, stranger));
}

TEST_F(KeyZoneEditing, TheHoverCursorFollowsThePartOfTheZone)
{
    KeyZonesView* view = addView();
    VstSample* z = zoneAt(40, 50, 0, 100);
    CRect r;
    view->zoneRect(z, r);
    struct Case
    {
        int32_t x, y, modifiers, cursor;
        const char* what;
    };
    const int32_t midY = (r.top + r.bottom) / 2;
    // The points sit one pixel inside the zone's edges. A corner lies on a key edge and a velocity
    // edge at once and has to give its own cursor rather than either of theirs.
    for (const Case& c : {
             Case { (r.left + r.right) / 2, midY, 0, 9, "inside" },
             Case { r.left + 1, midY, 0, 5, "key edge" },
             Case { (r.left + r.right) / 2, r.top + 1, 0, 6, "velocity edge" },
             Case { r.right - 1, r.bottom - 1, 0, 7, "corner" },
             Case { r.right + 40, 5, 0, 0, "empty space" },
             Case { (r.left + r.right) / 2, midY, UKeyCode::kCommand, 0, "Command" },
             Case { (r.left + r.right) / 2, midY, UKeyCode::kCommand | UKeyCode::kOption, 5, "Command+Option" },
         }) {
        // The move event carries no modifiers; they are set on the controller before it.
        gController->setKeyModifiers(c.modifiers);
        view->onMouseMove(FTypes::Point(c.x, c.y));
        EXPECT_EQ(view->getCursorShown(), c.cursor) << c.what;
    }
    gController->setKeyModifiers(0);
    view->onMouseLeave(FTypes::Point(0, 0));
    EXPECT_EQ(view->getCursorShown(), 0);
    // A locked view leaves the cursor alone.
    view->setLocked(true);
    // The middle of the zone would give cursor 9 on an unlocked view; here the 0 left by the mouse
    // leaving has to stay.
    view->onMouseMove(FTypes::Point((r.left + r.right) / 2, midY));
    EXPECT_EQ(view->getCursorShown(), 0);
}

TEST_F(KeyZoneEditing, TooltipsNameTheZoneAndThePointer)
{
    KeyZonesView* view = addView();
    VstSample* z = zoneAt(60, 64, 10, 90);
    z->setName("Flute");
    FTypes::String text;
    const UPoint p = inside(view, z, 0.5, 0.5);
    view->getTooltip(text, FTypes::Point(p.x, p.y));
    // An empty string may hand out a null pointer, which std::string must not be built from.
    const std::string tip = text.text() ? text.text() : "";
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means that the tip begins with this text.
    EXPECT_EQ(tip.rfind("Flute [", 0), 0u) << tip;
    EXPECT_NE(tip.find("Vel.:[10-90]"), std::string::npos) << tip;
    EXPECT_NE(tip.find("Key: "), std::string::npos) << tip;
    // The centre of a zone from 60 to 64 is key 62.
    EXPECT_NE(tip.find("(62)"), std::string::npos) << tip;
    // Empty space: only the pointer's line. Outside the view: nothing.
    view->getTooltip(text, FTypes::Point(590, 5));
    EXPECT_EQ(std::string(text.text()).rfind("Key: ", 0), 0u) << text.text();
    view->getTooltip(text, FTypes::Point(700, 5));
    EXPECT_TRUE(!text.text() || !*text.text());
    // During a band the selection's range.
    view->setTipMode(KeyZonesView::kTipSelection);
    // The same point gave the zone's own text before, so the tip mode takes precedence over what
    // is under the pointer.
    view->getTooltip(text, FTypes::Point(p.x, p.y));
    EXPECT_EQ(std::string(text.text()).rfind("Sample(s) Selection\n", 0), 0u) << text.text();
    view->setTipMode(KeyZonesView::kTipNone);
}

TEST_F(KeyZoneEditing, CommandOptionSplitsAndTheSecondaryButtonOpensTheMenus)
{
    KeyZonesView* view = addView();
    VstSample* z = zoneAt(40, 50, 0, 127);
    // Two pixels into key 45, so the split is made inside the zone and not at one of its ends.
    const UPoint mid(int32_t(view->laneToX(45)) + 2, inside(view, z, 0.5, 0.5).y);
    script(view, zoneLine("down", mid, " 1 Command+Option") + zoneLine("up", mid, " 1 Command+Option"));
    ASSERT_EQ(program->getSampleCount(), 2);
    const VstSample* first = program->getSample(0);
    const VstSample* second = program->getSample(1);
    // The order of the two parts in the program is left open, so smaller and larger values are
    // compared. The parts must meet without gap or overlap: 40 to 44 and 45 to 50, for instance,
    // give 44 + 1 = 45.
    EXPECT_EQ(std::min(first->keyHigh, second->keyHigh) + 1, std::max(first->keyLow, second->keyLow));
    EXPECT_EQ(std::min(first->keyLow, second->keyLow), 40);
    EXPECT_EQ(std::max(first->keyHigh, second->keyHigh), 50);

    // The menus open and are cancelled; what they listed is kept.
    std::vector<std::string> shown;
    // Runs while a menu is open and returns false to close it without a choice. The list is
    // cleared first, so it holds the rows of the latest step. The function refers to the local
    // list and is taken away again before the list goes out of scope.
    UMenuWindow::setStepRunner([&] {
        shown.clear();
        if (UMenuWindow* open = UMenuWindow::getOpen())
            for (const UMenuWindow::Row& row : open->getRows())
                shown.push_back(row.item && row.item->getTitle() ? row.item->getTitle() : "");
        return false;
    });
    script(view, zoneLine("down", mid, " 3") + zoneLine("up", mid, " 3"));
    const std::vector<std::string> zoneMenu = shown;
    EXPECT_FALSE(zoneMenu.empty()) << "the zone's menu";
    // Emptied between presses, so a menu that fails to open cannot pass with the rows of the one
    // before.
    shown.clear();
    script(view, zoneLine("down", UPoint(595, 5), " 3") + zoneLine("up", UPoint(595, 5), " 3"));
    const std::vector<std::string> programMenu = shown;
    EXPECT_FALSE(programMenu.empty()) << "the program's menu at the right edge";
    EXPECT_NE(programMenu, zoneMenu);
    // Quick clicks, over before the view looks, open the same menus.
    shown.clear();
    script(view, zoneLine("click", mid, " 3"));
    EXPECT_EQ(shown, zoneMenu) << "a quick click on the zone";
    shown.clear();
    script(view, zoneLine("click", UPoint(595, 5), " 3"));
    UMenuWindow::setStepRunner(nullptr);
    EXPECT_EQ(shown, programMenu) << "a quick click at the right edge";
    EXPECT_EQ(program->getSampleCount(), 2) << "a menu press edits nothing";
}

TEST_F(KeyZoneEditing, DraggedImportsPreviewTheirMappingByHeightAndModifiers)
{
    KeyZonesView* view = addView();
    const int32_t h = view->getSize().getHeight();
    const int32_t x = int32_t(view->laneToX(60)) + 2;
    struct Case
    {
        int32_t items, y, modifiers, mode, keysPerSample, marks;
        const char* what;
    };
    // At a height of 220 the rows are 198, 0, 55, 132 and 110. A single item covers 13 keys at the
    // top, 7 a quarter down and 1 in the lower half. Velocity layers and white keys draw one
    // rectangle per item, a stack draws one for all of them.
    for (const Case& c : {
             Case { 3, h * 9 / 10, 0, ImportOptions::kMapVelocity, 1, 3, "three in the lowest quarter: layers" },
             Case { 3, h * 9 / 10, 4, ImportOptions::kMapStack, 1, 1, "with Command: one block" },
             Case { 1, 0, 0, ImportOptions::kMapChroma, 13, 1, "one at the top: 13 keys" },
             Case { 1, h / 4, 0, ImportOptions::kMapChroma, 7, 1, "a quarter down: 7 keys" },
             Case { 1, h * 6 / 10, 0, ImportOptions::kMapChroma, 1, 1, "lower half: one key" },
             Case { 2, h / 2, 4, ImportOptions::kMapWhiteKeys, 1, 2, "Command over a white key" },
         }) {
        std::vector<std::string> paths;
        for (int32_t i = 0; i < c.items; ++i)
            paths.push_back("/tmp/kz" + std::to_string(i) + ".wav");
        KeyZonesDragFeedback feedback(itemsFor(paths), sampler);
        feedback.chooseMapping(view, FTypes::Point(x, c.y), c.modifiers);
        EXPECT_EQ(feedback.getOptions().mappingMode, c.mode) << c.what;
        EXPECT_EQ(feedback.getOptions().keysPerSample, c.keysPerSample) << c.what;
        EXPECT_EQ(feedback.getOptions().range.keyLow, 60) << c.what;
        EXPECT_EQ(view->getTipMode(), KeyZonesView::kTipMove) << c.what;
        // The marked rectangles are worked out while drawing, so this has to come before they are
        // counted.
        feedback.drawShapes(view);
        EXPECT_EQ(int32_t(feedback.getMarkedRects().size()), c.marks) << c.what;
        EXPECT_FALSE(feedback.getDrawnArea().isEmpty()) << c.what;
    }
}

TEST_F(KeyZoneEditing, ADropImportsTheItemsAtThePreviewedKeys)
{
    KeyZonesView* view = addView();
    // Three zones dragged from another program, as the browser hands them over.
    VstSamplerPatch* source = sampler->getProgramSlot(1);
    ASSERT_NE(source, nullptr);
    auto* pack = new VstSamplesPack();
    // The zones go into another program, so the fixture's program still counts zero before the
    // drop.
    for (int32_t i = 0; i < 3; ++i)
        pack->zones.push_back(addZone(300, 20 + i, 20 + i, source));
    auto* items = new ImportItems();
    items->add(pack);
    // One pack was added, but it counts as the three zones inside it.
    ASSERT_EQ(items->countItems(), 3);
    UDragPack package;
    auto* feedback = new KeyZonesDragFeedback(items, sampler);
    package.setFeedback(feedback);
    // The lowest quarter: three velocity layers on key 60.
    feedback->chooseMapping(view, FTypes::Point(int32_t(view->laneToX(60)) + 2, 210), 0);
    ASSERT_EQ(feedback->getOptions().mappingMode, ImportOptions::kMapVelocity);
    // The drop point is at x 10 while the zones are expected on key 60: the mapping chosen
    // beforehand decides, not where the drop is reported.
    EXPECT_EQ(view->onDrop(FTypes::Point(10, 210), &package), 2);
    EXPECT_EQ(view->getTipMode(), KeyZonesView::kTipNone);
    // The import may finish after onDrop has returned, so the clock goes on in steps of 40 ms, 800
    // ms at most, until the zones are there.
    for (int32_t i = 0; i < 20 && program->getSampleCount() < 3; ++i)
        viewstest::pluginUIAdvance(40);
    ASSERT_EQ(program->getSampleCount(), 3);
    std::vector<std::pair<int32_t, int32_t>> layers;
    for (int32_t i = 0; i < 3; ++i) {
        const VstSample* z = program->getSample(i);
        EXPECT_EQ(z->keyLow, 60);
        EXPECT_EQ(z->keyHigh, 60);
        layers.emplace_back(z->velocityLow, z->velocityHigh);
    }
    // Sorted by lowest velocity so that the checks do not depend on the order in which the zones
    // were added.
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers.front().first, 0);
    EXPECT_EQ(layers.back().second, 127);
    // Each layer starts one above the end of the last, so together the three cover 0 to 127
    // without gap or overlap.
    EXPECT_EQ(layers[0].second + 1, layers[1].first) << "layers meet";
    EXPECT_EQ(layers[1].second + 1, layers[2].first);
    // Without mouse input the drop is not taken.
    view->setMouseEnabled(false);
    EXPECT_EQ(view->onDrop(FTypes::Point(10, 210), &package), 0);
}

TEST_F(KeyZoneEditing, ADroppedFileThatIsNoAudioAddsNoZone)
{
    KeyZonesView* view = addView();
    const std::string text = folder.file("notes.wav");
    // The name says wave file but the content is 64 letters, so the refusal has to come from
    // reading the file and not from its extension.
    filesWriteBytes(text, std::vector<unsigned char>(64, 'x'));
    UDragPack package;
    auto* feedback = new KeyZonesDragFeedback(itemsFor({ text }), sampler);
    package.setFeedback(feedback);
    feedback->chooseMapping(view, FTypes::Point(int32_t(view->laneToX(60)) + 2, 150), 0);
    view->onDrop(FTypes::Point(10, 150), &package);
    // Lets 400 ms pass on the clock before counting, so that a zone added late would still be
    // noticed.
    for (int32_t i = 0; i < 10; ++i)
        viewstest::pluginUIAdvance(40);
    EXPECT_EQ(program->getSampleCount(), 0);
    // Files from the system go the same way: nothing readable, no zone.
    const char* paths[] = { text.c_str() };
    // The drop is accepted, as its kind is known, even though the file then gives no zone.
    EXPECT_TRUE(view->onDrop(const_cast<void**>(reinterpret_cast<const void* const*>(paths)), 1, 0,
                                    UPoint(int32_t(view->laneToX(60)) + 2, 100)));
    EXPECT_EQ(program->getSampleCount(), 0);
    EXPECT_FALSE(view->onDrop(nullptr, 0, 7, UPoint(0, 0))) << "an unknown kind is refused";
}

TEST_F(KeyZoneEditing, AudioFilesFromTheSystemAreImportedFromTheKeyUnderThePointWithOneUndoCopy)
{
    KeyZonesView* view = addView();
    // A zone that is there before the drop, so that the undo has something to give back besides an
    // empty program.
    zoneAt(30, 32);
    const std::vector<std::string> files = { wave("a.wav", 300), wave("b.wav", 300) };
    const char* paths[] = { files[0].c_str(), files[1].c_str() };
    ASSERT_TRUE(view->onDrop(const_cast<void**>(reinterpret_cast<const void* const*>(paths)), 2, 0,
                             UPoint(int32_t(view->laneToX(48)) + 2, 100)));
    ASSERT_EQ(program->getSampleCount(), 3);
    int32_t lowest = 127;
    // Skips the older zone, known by its low key of 30, and finds the lowest key among the two
    // imported ones.
    for (int32_t i = 0; i < 3; ++i)
        if (program->getSample(i)->keyLow != 30)
            lowest = std::min(lowest, program->getSample(i)->keyLow);
    EXPECT_EQ(lowest, 48);
    EXPECT_TRUE(view->hasUndoSnapshot());
    editor()->getClipboard()->undo();
    // One undo takes both files back and leaves the older zone. The program is fetched from the
    // sampler again instead of being read through the pointer from before the undo.
    EXPECT_EQ(sampler->getFocusPatch()->getSampleCount(), 1);
}

} // namespace

namespace {

FTypes::Point screenPointOf(UView* view, int32_t x, int32_t y)
{
    FTypes::Point p(x, y);
    view->localToGlobal(p);
    return p;
}

TEST_F(KeyZoneEditing, ADragOverTheViewsPreviewsAtThePointerAndTheTooltipTellsTheMapping)
{
    KeyZonesView* view = addView();
    auto* keyboard = dynamic_cast<KeyboardView*>(editor()->getKeyboard());
    ASSERT_NE(keyboard, nullptr);
    // With the keyboard away from the window's top, a mix-up of window and view coordinates would
    // give a wrong row and show in the results.
    ASSERT_GT(keyboard->getSize().top, 0) << "the editor's keyboard sits below the window's top";
    const std::string file = wave("dragged.wav", 300);
    struct Case
    {
        UView* target;
        int32_t x, y, mode, keysPerSample;
    };
    const int32_t zoneX = int32_t(view->laneToX(60)) + 2;
    for (const Case& c : { Case { view, zoneX, 0, ImportOptions::kMapChroma, 13 },
                           Case { view, zoneX, 150, ImportOptions::kMapChroma, 1 },
                           Case { keyboard, 30, 2, ImportOptions::kMapChroma, 72 },
                           Case { keyboard, 30, 60, ImportOptions::kMapChroma, 1 } }) {
        auto* path = new FNPath(file.c_str(), FPath::kFile);
        const FTypes::Point at = screenPointOf(c.target, c.x, c.y);
        // The pointer is put where the drag is reported, so that code reading the pointer's
        // position and code using the drag point agree.
        viewstest::pluginUIHeadless().warpPointer(at.x, at.y);
        UDragPack package(path, nullptr, 0);
        // Gives up the reference held here; the package goes on using the path through its own.
        path->release();
        UDragPack::enterPlatformDrag(0, window);
        package.dragWithin(at);
        ASSERT_EQ(package.getTarget(), c.target);
        // The two views have different feedback classes, and each of them holds its own options.
        // Null afterwards means that the drag got neither.
        ImportOptions* options = nullptr;
        if (auto* zones = dynamic_cast<KeyZonesDragFeedback*>(package.getFeedback()))
            options = &zones->getOptions();
        else if (auto* keys = dynamic_cast<KeyboardImportFeedback*>(package.getFeedback()))
            options = &keys->getOptions();
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->mappingMode, c.mode) << c.y;
        EXPECT_EQ(options->keysPerSample, c.keysPerSample) << c.y;
        // For the keyboard the expected key comes from its own hit test, so the check holds for
        // whatever key the editor has scrolled to.
        const int32_t key = c.target == view ? 60 : keyboard->keyAtPoint(UPoint(c.x, c.y));
        EXPECT_EQ(options->range.keyLow, key) << "the key under the pointer";
        FTypes::String tip;
        c.target->getTooltip(tip, FTypes::Point(c.x, c.y));
        FTypes::String described;
        options->getDescription(described);
        // While the drag is over a view, its tooltip must be the mapping's description, word for
        // word.
        EXPECT_STREQ(tip.text(), described.text());
        package.dragLeave(at);
    }
    EXPECT_EQ(view->getTipMode(), KeyZonesView::kTipNone) << "leaving ends the preview's tip";
}

} // namespace

namespace {

std::string programBytes(VstSampler* sampler)
{
    void* data = nullptr;
    const int32_t size = sampler->getChunk(&data, true);
    // The bytes are copied into a string right away, so the result does not depend on how long the
    // sampler keeps its buffer.
    return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

TEST_F(KeyZoneEditing, AResizeOnThePageTellsTheEditorAndItsUndoCommandGivesTheProgramBack)
{
    VstSample* z = zoneAt(40, 50, 10, 90);
    z->setSelected(true);
    sampler->changeCurrentSample(z);
    editor()->selectPage(BriselEditor::kPageKeyZones);
    viewstest::pluginUIPump();
    auto* view = dynamic_cast<KeyZonesView*>(page()->getKeyZonesView());
    ASSERT_NE(view, nullptr);
    NavigationState start;
    view->getNavigation(start);
    start.xOffset = 36.0 / 128;
    page()->setKeyZoneNavigation(start);
    const std::string before = programBytes(sampler);
    // Registers with the editor and collects the codes of its notices; it is released once they
    // have been looked at.
    auto* log = new controllerstest::LoggingPage(editor());
    CRect r;
    view->zoneRect(z, r);
    // One pixel inside the right side at half height, where the press takes hold of the upper key
    // edge and leaves the velocities alone.
    const UPoint edge(r.right - 1, (r.top + r.bottom) / 2);
    script(view, zoneLine("down", edge) + zoneLine("move", UPoint(edge.x + 30, edge.y))
                     + zoneLine("move", UPoint(edge.x + 60, edge.y)) + zoneLine("up", UPoint(edge.x + 60, edge.y)));
    EXPECT_GT(z->keyHigh, 50);
    EXPECT_EQ(z->keyLow, 40);
    EXPECT_NE(std::find(log->codes.begin(), log->codes.end(), IVsEditor::kNotifySampleChanged), log->codes.end());
    EXPECT_FALSE(editor()->updatesSuspended()) << "the update lock ends with the edit";
    log->release();
    ASSERT_TRUE(editor()->interpretCommand("Edit", "Undo"));
    // Compares the whole stored program, so anything else that the edit or its undo had changed
    // would show up too.
    EXPECT_EQ(programBytes(sampler), before);
}

TEST_F(KeyZoneEditing, MovesOnlyWithShiftWhenAskedAndShiftMovesFinely)
{
    KeyZonesView* view = addView();
    VstSample* z = zoneAt(40, 43, 0, 100);
    z->setSelected(true);
    const UPoint p = inside(view, z, 0.5, 0.5);
    const int32_t lane = int32_t(view->laneToX(41) - view->laneToX(40));
    ASSERT_GT(lane, 0);
    // Forty keys' worth of travel: a quarter of it with Shift.
    const int32_t travel = 40 * int32_t(view->octaveWidth / 12);
    // Kept so that the other option bits stay as they are; the move option is set for the first
    // drag and cleared for the second.
    const uint32_t flags = sampler->getOptionFlags();
    sampler->setOptionFlags(flags | VstSampler::kOptionMoveOnlyWithShift);
    script(view, zoneLine("down", p) + zoneLine("move", UPoint(p.x + travel, p.y)) + zoneLine("up", UPoint(p.x + travel, p.y)));
    EXPECT_EQ(z->keyLow, 40) << "no Shift: selected, not moved";
    EXPECT_TRUE(z->isSelected());
    sampler->setOptionFlags(flags & ~uint32_t(VstSampler::kOptionMoveOnlyWithShift));
    // The press is made without Shift, and a first move on the spot brings it in, so the whole
    // travel that follows is fine movement.
    script(view, zoneLine("down", p) + zoneLine("move", UPoint(p.x, p.y), " Shift")
                     + zoneLine("move", UPoint(p.x + travel, p.y), " Shift")
                     + zoneLine("up", UPoint(p.x + travel, p.y), " 1 Shift"));
    // A quarter of forty keys is ten, so the zone goes from 40 to about 50. Two keys either way
    // allow for the rounding of pixels to keys.
    EXPECT_NEAR(z->keyLow, 50, 2) << "a quarter of forty keys";
    EXPECT_EQ(z->keyHigh - z->keyLow, 3);
}

} // namespace

namespace {

TEST_F(KeyZoneEditing, TheMacroPagesCopyShowsEveryKeyTakesNoInputAndRedrawsWithTheEditor)
{
    EditorViewRequest request;
    request.rect = URect(0, 0, 400, 60);
    request.editor = editor();
    auto* view = dynamic_cast<KeyZonesView*>(makeEditorView("macroKeyzones", request));
    ASSERT_NE(view, nullptr);
    add(view);
    EXPECT_FALSE(view->getMouseEnabled());
    EXPECT_EQ(view->lowestKey, 0);
    EXPECT_EQ(view->getBottomVelocity(), 0);
    // 0.0078125 is 1 / 128, so the 60 pixels of height hold all 128 velocities at 0.46875 pixels
    // each.
    EXPECT_DOUBLE_EQ(view->getPixelsPerVelocity(), 60 * 0.0078125);
    VstSample* z = zoneAt(40, 50);
    VstKeyCode right;
    right.virt = 13;
    EXPECT_EQ(view->onKeyDown(right), 0);
    EXPECT_EQ(view->lowestKey, 0);
    viewstest::pluginUIPump();
    CmObject* editorObject = static_cast<UPluginEditor*>(editor());
    // Cleared first, so that the checks below show the effect of the two notices and nothing
    // older.
    view->setDirty(false);
    view->update(editorObject, IVsEditor::kNotifyFocusChanged);
    // A change of focus alone must leave this copy as it is; the notice about a changed zone is
    // what makes it redraw.
    EXPECT_FALSE(view->isDirty());
    view->update(editorObject, IVsEditor::kNotifySampleChanged);
    EXPECT_TRUE(view->isDirty()) << "a zone change redraws it";
    (void)z;
}

} // namespace

namespace {

TEST_F(KeyZoneEditing, TheKeyboardShowsTheFirstZoneOfEachKeyWhileTheRangesAreShown)
{
    auto* keyboard = dynamic_cast<KeyboardView*>(editor()->getKeyboard());
    ASSERT_NE(keyboard, nullptr);
    VstSample* a = zoneAt(40, 50);
    VstSample* b = zoneAt(45, 55);
    editor()->setShowSampleRange(true);
    // The group of a key is the address of its zone as a number, which differs between zones and
    // is not 0. 0 stands for a key without a zone.
    auto group = [](VstSample* z) { return int64_t(reinterpret_cast<intptr_t>(z)); };
    EXPECT_EQ(keyboard->getKeyGroup(42), group(a));
    EXPECT_EQ(keyboard->getKeyGroup(47), group(a)) << "the first zone that holds the key";
    EXPECT_EQ(keyboard->getKeyGroup(52), group(b));
    EXPECT_EQ(keyboard->getKeyGroup(60), 0);
    editor()->setShowSampleRange(false);
    EXPECT_EQ(keyboard->getKeyGroup(42), 0);
    // The stored setting back as it was.
    editor()->setShowSampleRange(true);
}

TEST_F(KeyZoneEditing, KeysThatSwitchZonesAreMarkedOnTheKeyboard)
{
    auto* keyboard = dynamic_cast<KeyboardView*>(editor()->getKeyboard());
    ASSERT_NE(keyboard, nullptr);
    // One zone plays after a key of 24..26 was the last played, one while a key of 30..31 is held.
    auto watch = [](VstSample* z, uint8_t kind, int32_t low, int32_t high) {
        z->triggerCondition[1] = VsTriggerRule::kCondition1;
        z->triggerController[0] = kind;
        // Key limits are stored as fractions of 127: key 24 becomes 24 / 127, about 0.189.
        z->triggerLow[0] = float(low) / 127.0f;
        z->triggerHigh[0] = float(high) / 127.0f;
    };
    watch(zoneAt(60, 72), VsTriggerRule::kKeySwitch, 24, 26);
    watch(zoneAt(60, 72), VsTriggerRule::kKeyboardRange, 30, 31);
    zoneAt(40, 50);
    // A mark that no zone accounts for; the refresh has to wipe it, which the check of key 90 at
    // the end shows.
    keyboard->setKeyMark(90, 5);
    editor()->refreshKeyboardMarks(true);
    for (int32_t key : { 24, 25, 26 })
        EXPECT_EQ(keyboard->getKeyMark(key), 1) << key;
    for (int32_t key : { 30, 31 })
        EXPECT_EQ(keyboard->getKeyMark(key), -1) << key;
    // 23, 27, 29 and 32 lie directly beside the two ranges and would show a limit that is off by
    // one; 45 belongs to a zone without a condition.
    for (int32_t key : { 23, 27, 29, 32, 45, 90 })
        EXPECT_EQ(keyboard->getKeyMark(key), 0) << key;
}

} // namespace
