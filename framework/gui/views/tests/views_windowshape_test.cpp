/*
 * Tests how window shapes are applied, resized and reference counted, first directly, then through
 * a slot, and last through a real window. A complex shape lays out its areas as subviews of a
 * master view, sizes that master to the window, and collects the outline from the area frames.
 * Live counts taken before and after each scenario show who still holds a shape. They are compared
 * with a starting value, not with zero, so shapes alive elsewhere do not matter.
 */
#include "views_fake_backend.h"
#include "views_test_support.h"

#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowshape.h"

namespace {

// Counts what the window asks of it.
class WindowShapeRecorder : public UWindowShape
{
public:
    // Only counts, without calling the base class, so no outline is built for a window using this
    // shape.
    void apply(UWindow* window) override
    {
        applied++;
        lastWindow = window;
    }
    void onResize(UWindow*) override { resized++; }
    int32_t applied = 0;
    int32_t resized = 0;
    UWindow* lastWindow = nullptr;
};

TEST(WindowShape, AreasPinnedToAnEdgeKeepTheirDistanceToIt)
{
    struct Case
    {
        const char* what;
        int16_t flags;
        bool offset;
        // Frame right after addArea, before a window is involved. A right or bottom pin starts at
        // 100, and the offset of (-10, -5) turns 100, 100 into 90, 95.
        FTypes::Rect start;
        FTypes::Rect afterResize; // the master sized to 300 x 200
    };
    const Case cases[] = {
        { "right", UComplexWindowShape::kRight, false, { 100, 0, 100, 0 }, { 300, 0, 300, 0 } },
        { "bottom", UComplexWindowShape::kBottom, false, { 0, 100, 0, 100 }, { 0, 200, 0, 200 } },
        { "both", UComplexWindowShape::kRight | UComplexWindowShape::kBottom, false, { 100, 100, 100, 100 },
          { 300, 200, 300, 200 } },
        { "both with offset", UComplexWindowShape::kRight | UComplexWindowShape::kBottom, true,
          { 90, 95, 90, 95 }, { 290, 195, 290, 195 } },
        { "left and top stay", UComplexWindowShape::kLeft | UComplexWindowShape::kTop, false, { 0, 0, 0, 0 },
          { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        auto* shape = new UComplexWindowShape;
        const FTypes::Point offset(-10, -5);
        shape->addArea(new UWindowShape, c.flags, c.offset ? &offset : nullptr);
        UView* area = shape->getMaster()->getFirstSubview();
        ASSERT_NE(area, nullptr) << c.what;
        EXPECT_TRUE(area->isTypeOf("UView")) << c.what;
        EXPECT_EQ(area->getFrame(), c.start) << c.what;
        EXPECT_EQ(area->getAttachment(), c.flags) << c.what;

        // Only the size matters to the master: 340 - 40 is 300 and 230 - 30 is 200, while the
        // window's position is dropped. The offset case thus moves by 200 and 100, from 90, 95 to
        // 290, 195.
        UWindow window(FTypes::Rect(40, 30, 340, 230), "w", 0);
        shape->apply(&window);
        EXPECT_EQ(shape->getMaster()->getFrame(), FTypes::Rect(0, 0, 300, 200)) << c.what;
        EXPECT_EQ(area->getFrame(), c.afterResize) << c.what;
        ASSERT_EQ(shape->getOutline().size(), 1u) << c.what;
        EXPECT_EQ(shape->getOutline()[0], c.afterResize) << c.what;
        shape->release();
    }
}

TEST(WindowShape, AnAreaWithSizeFollowsTheRightEdgeOnEveryResize)
{
    auto* shape = new UComplexWindowShape;
    shape->addArea(new UWindowShape, UComplexWindowShape::kRight | UComplexWindowShape::kTop);
    UView* area = shape->getMaster()->getFirstSubview();
    // Measured against the master's initial width of 100. At width 250 the right edge lands at 250
    // - 10 = 240, and the width of 20 puts the left edge at 220.
    area->setFrame(FTypes::Rect(70, 10, 90, 30), false); // 10 from the right edge
    UWindow window(FTypes::Rect(0, 0, 250, 120), "w", 0);
    shape->onResize(&window);
    EXPECT_EQ(area->getFrame(), FTypes::Rect(220, 10, 240, 30));
    // The same shape on a narrower window, as after a resize.
    UWindow narrower(FTypes::Rect(0, 0, 150, 120), "w", 0);
    // The master shrinks from 250 to 150, so the area moves back by 100, from 220 to 120. The
    // distance of 10 must survive a second resize in the other direction.
    shape->onResize(&narrower);
    EXPECT_EQ(area->getFrame(), FTypes::Rect(120, 10, 140, 30));
    shape->release();
}

TEST(WindowShape, EmptyComplexShapeOnlySizesItsMaster)
{
    auto* shape = new UComplexWindowShape;
    UWindow window(FTypes::Rect(0, 0, 64, 48), "w", 0);
    shape->apply(&window);
    EXPECT_EQ(shape->getMaster()->getFrame(), FTypes::Rect(0, 0, 64, 48));
    // With no areas there is nothing to collect, so the outline stays empty even though the master
    // was sized.
    EXPECT_TRUE(shape->getOutline().empty());
    shape->release();
}

TEST(WindowShape, QueriesAnswerTheShapeOnlyForItsTwoIds)
{
    const FUID unknownId { 1, 2, 3, 4 };
    auto* plain = new UWindowShape;
    auto* complex = new UComplexWindowShape;
    IWindowShape* shapes[] = { plain, complex };
    for (IWindowShape* s : shapes) {
        // A non-null start value makes the null check below prove that a failed query clears the
        // pointer.
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(s->queryInterface(unknownId, &obj), -1);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(s->queryInterface(IWindowShape::iid, &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<void*>(s));
        EXPECT_EQ(s->queryInterface(FUnknown::iid, &obj), kResultOk);
        // Two successful queries added two references to the one from creation, and the failed one
        // added none. Releasing both leaves the creation reference, which is dropped after the
        // loop.
        EXPECT_EQ(s->release(), 2);
        EXPECT_EQ(s->release(), 1);
    }
    const int32_t plainBefore = UWindowShape::getLiveCount();
    const int32_t complexBefore = UComplexWindowShape::getLiveCount();
    plain->release();
    complex->release();
    // Both shapes are gone, yet this count falls by one only: complex shapes are counted
    // separately.
    EXPECT_EQ(UWindowShape::getLiveCount(), plainBefore - 1);
    EXPECT_EQ(UComplexWindowShape::getLiveCount(), complexBefore - 1);
}

TEST(WindowShape, AreasReleaseTheirShapesWithTheComplexShape)
{
    const int32_t before = UWindowShape::getLiveCount();
    auto* shape = new UComplexWindowShape;
    // The creation reference passes to the area, so the test must not release these shapes itself.
    shape->addArea(new UWindowShape(FTypes::Rect(0, 0, 5, 5)), 0);
    shape->addArea(new UWindowShape, UComplexWindowShape::kBottom);
    EXPECT_EQ(UWindowShape::getLiveCount(), before + 2);
    shape->release();
    EXPECT_EQ(UWindowShape::getLiveCount(), before);
}

TEST(WindowShape, AShapeReleasedWhileAWindowHoldsItLivesUntilTheWindowLetsGo)
{
    const int32_t before = UWindowShape::getLiveCount();
    UWindow window(FTypes::Rect(0, 0, 100, 100), "w", 0);
    auto* shape = new WindowShapeRecorder;
    {
        // The inner scope ends the slot before the window, so the last count shows the slot's
        // destructor dropping its reference.
        UWindowShapeSlot slot;
        slot.setShape(&window, shape);
        EXPECT_EQ(shape->applied, 1);
        EXPECT_EQ(shape->lastWindow, &window);
        shape->release();
        EXPECT_EQ(UWindowShape::getLiveCount(), before + 1) << "the slot's reference keeps it";
        slot.onResize(&window);
        EXPECT_EQ(shape->resized, 1);
        // The slot now holds the sole reference. Letting go of the old shape before taking the new
        // one would destroy it here, since both are the same object.
        slot.setShape(&window, shape);
        EXPECT_EQ(UWindowShape::getLiveCount(), before + 1) << "setting it again does not free it";
        EXPECT_EQ(shape->applied, 2);
    }
    EXPECT_EQ(UWindowShape::getLiveCount(), before);
}

TEST(WindowShape, ClearingTheShapeReleasesItAndFallsBackToThePlainOutline)
{
    const int32_t before = UWindowShape::getLiveCount();
    UWindow window(FTypes::Rect(0, 0, 100, 100), "w", 0);
    UWindowShapeSlot slot;
    // Clearing an empty slot and resizing without a shape must both be harmless.
    slot.setShape(&window, nullptr);
    slot.onResize(&window);
    EXPECT_EQ(slot.getShape(), nullptr);
    auto* shape = new WindowShapeRecorder;
    slot.setShape(&window, shape);
    // From here the slot is the only owner, so clearing it below destroys the recorder and the
    // pointer must not be used again.
    shape->release();
    slot.setShape(&window, nullptr);
    EXPECT_EQ(slot.getShape(), nullptr);
    EXPECT_EQ(UWindowShape::getLiveCount(), before) << "neither the shape nor the temporary plain one is left";
}

TEST(WindowShape, AWindowAppliesItsShapeFollowsEveryResizeAndReleasesItWhenItGoes)
{
    viewsInstallFakeBackend();
    const int32_t before = UWindowShape::getLiveCount();
    auto* window = new UWindow(FTypes::Rect(100, 100, 300, 250), "w", UWindow::kSizable);
    window->createPlatformWindow();
    auto* complex = new UComplexWindowShape;
    complex->addArea(new UWindowShape, UComplexWindowShape::kRight | UComplexWindowShape::kBottom);
    window->setShape(complex);
    EXPECT_EQ(window->getShape(), complex);
    ASSERT_EQ(complex->getOutline().size(), 1u);
    // The window is 200 x 150, so the area pinned to both edges moves from 100, 100 to 200, 150.
    EXPECT_EQ(complex->getOutline()[0], FTypes::Rect(200, 150, 200, 150)) << "applied when set";
    // The pointer stays usable through the window's reference, but only until another shape is
    // set.
    complex->release();
    EXPECT_EQ(UWindowShape::getLiveCount(), before + 1) << "the window's reference keeps the area's shape alive";

    window->setSize(FTypes::Point(260, 190));
    ASSERT_EQ(complex->getOutline().size(), 1u);
    EXPECT_EQ(complex->getOutline()[0], FTypes::Rect(260, 190, 260, 190)) << "told of the resize";

    auto* recorder = new WindowShapeRecorder;
    window->setShape(recorder);
    EXPECT_EQ(recorder->applied, 1);
    // The one left is the recorder, which counts as a plain shape. The area's shape went together
    // with the complex one.
    EXPECT_EQ(UWindowShape::getLiveCount(), before + 1) << "the complex shape went with the window's reference";
    window->setSize(FTypes::Point(200, 180));
    EXPECT_EQ(recorder->resized, 1);
    window->release();
    // The test kept its creation reference so the recorder could outlive the window. A result of 0
    // means that was the last one.
    EXPECT_EQ(recorder->release(), 0) << "the window let go of its reference";
    EXPECT_EQ(UWindowShape::getLiveCount(), before);
    platform::ui::setBackend(nullptr);
}

} // namespace
