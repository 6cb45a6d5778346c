#include "sampler/editor/views/keyzonesview.h"
#include "sampler/editor/views/tests/views_test_support.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerpatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class KeyZonesTest : public viewstest::ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        ASSERT_EQ(sampler->getFocusPatch(), program);
        // The fixture's zone covers the whole keyboard; keep it out of the way.
        program->removeSample(zone, true);
        zone = nullptr;
    }
    // 600 x 220 at half scale from key 36, every velocity in view.
    KeyZonesView* addView(double xOffset = 36.0 / 128)
    {
        auto* view = add(new KeyZonesView(URect(0, 0, 600, 220), sampler, 0));
        view->setNavigation(NavigationState { xOffset, 1.0, 0.5, 1.06 });
        view->setClipboard(editor()->getClipboard());
        return view;
    }
    VstSample* zoneAt(int32_t keyLow, int32_t keyHigh, int32_t velocityLow, int32_t velocityHigh)
    {
        VstSample* z = addZone(200, keyLow, keyHigh);
        z->velocityLow = velocityLow;
        z->velocityHigh = velocityHigh;
        return z;
    }
    // The view-local point inside a zone at fractions of its rectangle.
    UPoint inside(KeyZonesView* view, VstSample* z, double fx, double fy)
    {
        CRect r;
        view->zoneRect(z, r);
        return UPoint(r.left + int32_t((r.right - r.left) * fx), r.top + int32_t((r.bottom - r.top) * fy));
    }
    std::string programChunk()
    {
        void* data = nullptr;
        const int32_t size = sampler->getChunk(&data, true);
        return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
    }
};

// The first byte at which two chunks differ; -1 when equal.
long firstDifference(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

std::string at(const char* verb, const UPoint& p, const char* tail = "")
{
    return std::string(verb) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + tail + "\n";
}

TEST_F(KeyZonesTest, Geometry)
{
    KeyZonesView* view = addView();
    EXPECT_EQ(view->lowestKey, 36);
    EXPECT_DOUBLE_EQ(view->scale, 0.5);
    EXPECT_EQ(view->getBottomVelocity(), 0);
    // A one-key zone over every velocity: its lane, from the top of 127 down to the bottom row.
    VstSample* z = zoneAt(60, 60, 0, 127);
    CRect r;
    view->zoneRect(z, r);
    EXPECT_EQ(r.left, int32_t(view->laneToX(60)));
    EXPECT_EQ(r.right, int32_t(view->laneToX(61)) - 1);
    EXPECT_EQ(r.top, int32_t(220 - 128 * view->getPixelsPerVelocity()));
    EXPECT_EQ(r.bottom, 219);
    for (int32_t v : { 0, 1, 64, 127 })
        EXPECT_EQ(view->yToVelocity(view->velocityToY(v) - 0.5), v) << v;
    // Offsets 1.0 and 0.1 put velocity 0 and (as far as the height allows) 127 at the bottom.
    view->setNavigation(NavigationState { 0.25, 1.0, 0.5, 0.5 });
    EXPECT_EQ(view->getBottomVelocity(), 0);
    view->setNavigation(NavigationState { 0.25, 0.1, 0.5, 0.5 });
    EXPECT_EQ(view->getBottomVelocity(), 128 - int32_t(220 / view->getPixelsPerVelocity()));
}

TEST_F(KeyZonesTest, AResizedViewShowsTheKeysAndVelocitiesOfItsNewSize)
{
    // Half scale from key 36, the top velocities in view: 13.975 pixels a velocity.
    KeyZonesView* view = addView();
    view->setNavigation(NavigationState { 36.0 / 128, 0.1, 0.5, 0.5 });
    struct Case
    {
        int32_t width, height, highestKey, bottomVelocity;
    };
    for (const Case& c : { Case { 600, 220, 87, 113 }, Case { 300, 220, 61, 113 }, Case { 300, 440, 61, 97 },
                           Case { 600, 440, 87, 97 } }) {
        view->setViewSize(URect(0, 0, c.width, c.height));
        EXPECT_EQ(view->getHighestKey(), c.highestKey) << c.width << " x " << c.height;
        EXPECT_EQ(view->getBottomVelocity(), c.bottomVelocity) << c.width << " x " << c.height;
        // Scroll and zoom stay; velocity 127 stays in the top row.
        EXPECT_EQ(view->lowestKey, 36);
        EXPECT_DOUBLE_EQ(view->scale, 0.5);
        EXPECT_GE(view->velocityToY(128), 0.0);
        EXPECT_LT(view->velocityToY(128), view->getPixelsPerVelocity());
    }
}

TEST_F(KeyZonesTest, ZonesByStateAndOverlapsMatchTheirPicture)
{
    KeyZonesView* view = addView();
    zoneAt(40, 47, 0, 127)->setName("Piano");
    VstSample* muted = zoneAt(50, 55, 20, 100);
    muted->setMuted(true);
    muted->setName("Muted");
    VstSample* missing = zoneAt(58, 62, 0, 90);
    missing->unloadAudio(false);
    zoneAt(66, 74, 0, 80);
    VstSample* over = zoneAt(70, 78, 40, 127);
    over->setSelected(true);
    expectGolden(view, "keyzones_states.png", 0);
    EXPECT_EQ(view->getOverlapsDrawn(), 1);
}

// The velocity numbers along the right edge read at 4.5:1 at least on
// whatever lies under them: the lanes, a zone's blue, a muted zone's grey.
TEST_F(KeyZonesTest, TheVelocityNumbersReadOnEveryGround)
{
    const char* const grounds[] = { "the lanes", "a zone", "a muted zone" };
    KeyZonesView* view = addView();
    for (const char* ground : grounds) {
        SCOPED_TRACE(ground);
        while (program->getSampleCount() > 0)
            program->removeSample(program->getSample(0), true);
        if (ground != grounds[0]) {
            VstSample* z = zoneAt(36, 127, 0, 127);
            z->setMuted(ground == grounds[2]);
        }
        const std::vector<uint32_t> pixels = viewstest::ViewsFixture::pixelsOf(view);
        const int32_t width = view->getSize().getWidth(), height = view->getSize().getHeight();
        // Each number's rows above its tick, in the column the numbers take.
        const double step = 8 * height / 128.0;
        int32_t checked = 0;
        for (double y = height - 1 - step; y > 16; y -= step) {
            std::vector<uint32_t> box;
            for (int32_t row = int32_t(y) - 9; row < int32_t(y); ++row)
                for (int32_t x = width - 20; x < width - 2; ++x)
                    box.push_back(pixels[size_t(row * width + x)]);
            uint32_t most = 0;
            const double best = textContrastOf(box, &most);
            EXPECT_GE(best, 4.5) << "the number at row " << int32_t(y) << " on " << std::hex << most;
            ++checked;
        }
        EXPECT_GT(checked, 4);
    }
}

TEST_F(KeyZonesTest, LargePatchesGetNoOverlapFills)
{
    KeyZonesView* view = addView();
    for (int32_t i = 0; i < 100; ++i)
        zoneAt(40 + i % 20, 50 + i % 20, 0, 127);
    (void)viewstest::ViewsFixture::pixelsOf(view);
    EXPECT_EQ(view->getOverlapsDrawn(), 0);
    program->removeSample(program->getSample(0), true);
    (void)viewstest::ViewsFixture::pixelsOf(view);
    EXPECT_GT(view->getOverlapsDrawn(), 0);
}

TEST_F(KeyZonesTest, MovingAZoneStopsAtTheTopKeyWithItsWidthKept)
{
    KeyZonesView* view = addView(75.0 / 128);
    ASSERT_EQ(view->lowestKey, 75);
    VstSample* z = zoneAt(110, 117, 0, 100);
    const UPoint p = inside(view, z, 0.5, 0.5);
    script(view, at("down", p) + at("move", UPoint(p.x + 40, p.y)) + at("move", UPoint(p.x + 400, p.y))
                     + at("move", UPoint(p.x + 900, p.y)) + at("up", UPoint(p.x + 900, p.y)));
    EXPECT_EQ(z->keyLow, 120);
    EXPECT_EQ(z->keyHigh, 127);
    EXPECT_EQ(z->velocityHigh, 100);
}

TEST_F(KeyZonesTest, ALeftEdgeDraggedPastTheRightEdgeStopsAtTheHighKey)
{
    KeyZonesView* view = addView();
    VstSample* z = zoneAt(40, 50, 0, 127);
    CRect r;
    view->zoneRect(z, r);
    const UPoint p(r.left + 1, (r.top + r.bottom) / 2);
    script(view, at("down", p) + at("move", UPoint(r.right + 60, p.y)) + at("up", UPoint(r.right + 60, p.y)));
    EXPECT_EQ(z->keyLow, 50);
    EXPECT_EQ(z->keyHigh, 50);
}

TEST_F(KeyZonesTest, ABandOnEmptySpaceReplacesTheSelection)
{
    KeyZonesView* view = addView();
    VstSample* a = zoneAt(40, 44, 0, 60);
    VstSample* b = zoneAt(50, 54, 0, 60);
    VstSample* c = zoneAt(60, 64, 0, 60);
    a->setSelected(true);
    const UPoint from = inside(view, b, 0.5, 0.5);
    const UPoint empty(from.x, 10);
    script(view, at("down", empty) + at("move", UPoint(from.x + 5, from.y)) + at("up", UPoint(from.x + 5, from.y)));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(view->getTipMode(), KeyZonesView::kTipNone);
}

TEST_F(KeyZonesTest, EachGestureTakesOneSnapshotAndUndoRestoresTheProgram)
{
    KeyZonesView* view = addView();
    // Selected before, so the press itself changes nothing the chunk keeps.
    VstSample* z = zoneAt(40, 50, 10, 90);
    z->setSelected(true);
    const std::string before = programChunk();
    ASSERT_FALSE(before.empty());
    // A move in several steps: Undo goes back past all of them at once.
    const UPoint p = inside(view, z, 0.5, 0.5);
    script(view, at("down", p) + at("move", UPoint(p.x + 20, p.y)) + at("move", UPoint(p.x + 40, p.y - 10))
                     + at("move", UPoint(p.x + 80, p.y - 20)) + at("up", UPoint(p.x + 80, p.y - 20)));
    ASSERT_NE(z->keyLow, 40);
    EXPECT_TRUE(view->hasUndoSnapshot());
    const std::string moved = programChunk();
    editor()->getClipboard()->undo();
    EXPECT_EQ(firstDifference(programChunk(), before), -1);
    // A second gesture snapshots again, so Undo gives back the moved program.
    VstSample* again = sampler->getFocusPatch()->getSample(0);
    ASSERT_NE(again, nullptr);
    CRect r;
    view->zoneRect(again, r);
    const UPoint edge(r.right - 1, (r.top + r.bottom) / 2);
    script(view, at("down", edge) + at("move", UPoint(edge.x + 30, edge.y)) + at("up", UPoint(edge.x + 30, edge.y)));
    const std::string resized = programChunk();
    ASSERT_NE(resized, before);
    editor()->getClipboard()->undo();
    EXPECT_EQ(firstDifference(programChunk(), before), -1);
    (void)moved;
}

// A key-zone view that counts the redraws asked of it.
class CountingKeyZonesView : public KeyZonesView
{
public:
    using KeyZonesView::KeyZonesView;
    void setDirty(bool state) override
    {
        redraws += state ? 1 : 0;
        KeyZonesView::setDirty(state);
    }
    int32_t redraws = 0;
};

// Two selected zones, one of them at the end of the range, in a program with
// a folder of its own: a drag of the other toward that end, held there over
// several passes, leaves the program as it was, takes no undo snapshot and
// tells and draws no more than a click on the zone does.
TEST_F(KeyZonesTest, AGroupHeldAgainstTheEndOfTheRangeStaysWithoutASnapshotANoticeOrARedraw)
{
    auto* view = add(new CountingKeyZonesView(URect(0, 0, 600, 220), sampler, 0));
    view->setEditor(editor());
    view->setNavigation(NavigationState { 36.0 / 128, 1.0, 0.5, 1.06 });
    view->setClipboard(editor()->getClipboard());
    struct Case
    {
        const char* what;
        VstKeyRange dragged, stop;
        int32_t dx, dy;
    };
    const Case cases[] = {
        { "keys up against 127", { 50, 53, 40, 60 }, { 120, 127, 40, 60 }, 90, 0 },
        { "keys down against 0", { 50, 53, 40, 60 }, { 0, 3, 40, 60 }, -90, 0 },
        { "velocities up against 127", { 50, 53, 40, 60 }, { 56, 58, 100, 127 }, 0, -60 },
        { "velocities down against 0", { 50, 53, 40, 60 }, { 56, 58, 0, 20 }, 0, 60 },
    };
    // Its zone is not selected: the folder has nothing to move.
    addZone(200, 20, 22, program->newFolder());
    auto* log = new controllerstest::LoggingPage(editor());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VstSample* dragged = zoneAt(c.dragged.keyLow, c.dragged.keyHigh, c.dragged.velocityLow, c.dragged.velocityHigh);
        VstSample* stop = zoneAt(c.stop.keyLow, c.stop.keyHigh, c.stop.velocityLow, c.stop.velocityHigh);
        dragged->setSelected(true);
        stop->setSelected(true);
        sampler->changeCurrentSample(dragged);
        viewstest::pluginUIPump();
        const std::string before = programChunk();
        const UPoint p = inside(view, dragged, 0.5, 0.5);
        // What a click on the zone tells and draws.
        log->codes.clear();
        view->redraws = 0;
        script(view, at("down", p) + at("up", p));
        const std::vector<int32_t> clickCodes = log->codes;
        const int32_t clickRedraws = view->redraws;
        log->codes.clear();
        view->redraws = 0;
        std::string held = at("down", p);
        for (int32_t step = 1; step <= 6; ++step)
            held += at("move", UPoint(p.x + c.dx * std::min(step, 3) / 3, p.y + c.dy * std::min(step, 3) / 3));
        script(view, held + at("up", UPoint(p.x + c.dx, p.y + c.dy)));
        EXPECT_EQ(firstDifference(programChunk(), before), -1);
        EXPECT_EQ(dragged->keyLow, c.dragged.keyLow);
        EXPECT_EQ(dragged->velocityHigh, c.dragged.velocityHigh);
        EXPECT_FALSE(view->hasUndoSnapshot());
        EXPECT_EQ(log->codes, clickCodes);
        EXPECT_EQ(view->redraws, clickRedraws);
        program->removeSample(dragged, true);
        program->removeSample(stop, true);
    }
    log->release();
    // The model calls themselves: deltas limited to nothing redraw nothing.
    VstSample* top = zoneAt(120, 127, 100, 127);
    top->setSelected(true);
    view->redraws = 0;
    view->moveSelectedZones(program, 3, 2, true);
    view->moveSelectedEdges(program, 0, 3, 0, 2);
    EXPECT_EQ(view->redraws, 0);
    EXPECT_EQ(top->keyLow, 120);
    EXPECT_EQ(top->velocityLow, 100);
}

} // namespace

TEST(KeyZonesNames, ANarrowZoneWritesOneCharacterARowAndKeepsUtf8LettersWhole)
{
    struct Case
    {
        const char* name;
        int32_t maxRows;
        std::vector<std::string> rows;
    } cases[] = {
        { "Pad_1", 10, { "P", "a", "d", " ", "1" } },
        { "(a-b)", 10, { " ", "a", " ", "b", " " } },
        { "Fl\xC3\xBBte", 10, { "F", "l", "\xC3\xBB", "t", "e" } },
        { "\xE5\xA4\xAA\xE9\xBC\x93", 10, { "\xE5\xA4\xAA", "\xE9\xBC\x93" } },
        { "Strings", 3, { "S", "t", "r" } },
        { "\xC3\xA9t\xC3\xA9", 2, { "\xC3\xA9", "t" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyZonesView::verticalNameRows(c.name, c.maxRows), c.rows) << c.name;
}
