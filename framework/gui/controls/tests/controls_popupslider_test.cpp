/*
 * Tests where the pop-up slider is placed, how it runs and what it contains. The open() tests
 * script the mouse first, because open() returns after the release and the onPass hook is where
 * the running pop-up can be seen. Other tests construct a UPopupSlider directly and check its size
 * and slider, without a template builder and then with one. The edited values are counted
 * references that the tests release themselves.
 */
#include "controls_sliders_support.h"

#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/values/uintvalue.h"

#include <string>

namespace {

using PopupSliderTest = SliderFixture;

TEST(PopupSliderPlacement, StaysOnTheScreen)
{
    const FTypes::Rect screen(0, 0, 1000, 800);
    struct Case
    {
        FTypes::Point where;
        int32_t style;
        FTypes::Point expected;
    };
    const Case cases[] = {
        // A vertical pop-up opened at y = 10 is placed at the top, not at -65.
        { FTypes::Point(300, 10), 1, FTypes::Point(300, 0) },
        { FTypes::Point(300, 400), 1, FTypes::Point(300, 325) },
        { FTypes::Point(300, 790), 1, FTypes::Point(300, 650) },
        // A horizontal one 40 pixels from the right edge ends at the edge.
        { FTypes::Point(960, 200), 8, FTypes::Point(850, 200) },
        { FTypes::Point(20, 200), 8, FTypes::Point(0, 200) },
        { FTypes::Point(500, 200), 8, FTypes::Point(425, 200) },
    };
    for (const Case& c : cases) {
        // Bit 0 of the style means vertical, so style 8 is horizontal. The pop-up is centred on
        // the point along its long side and then pushed back inside: 790 - 75 = 715 would end at
        // 865, past 800, so the top becomes 800 - 150 = 650.
        const bool vertical = c.style & 1;
        const FTypes::Point p = UPopupSlider::place(c.where, vertical ? 20 : 150, vertical ? 150 : 20, c.style, screen);
        EXPECT_EQ(p, c.expected) << c.where.x << "," << c.where.y;
    }
}

TEST_F(PopupSliderTest, TheEditRunsInsideAndThePointerGoesBackAfterTheRelease)
{
    auto* v = new UIntValue(0, 100);
    // Starting at half makes the result easy to trace: 50 + 100 * 20 / 124 is about 66.1, stored
    // as 66.
    v->setValue(50);
    SliderTarget target;
    v->setTarget(&target, 0);
    UPopupSlider* seen = nullptr;
    FTypes::Point handle;
    bool first = true;
    // The hook runs while open() is waiting for the mouse; the guard keeps a later pass from
    // queueing the moves again.
    mouse.onPass = [&] {
        if (!first)
            return;
        first = false;
        seen = UPopupSlider::getOpen();
        // The pointer sits on the handle; a drag 20 pixels right from there.
        int32_t x = 0, y = 0, buttons = 0, mods = 0;
        ui->getPointer(x, y, buttons, mods);
        handle = FTypes::Point(x, y);
        mouse.where = handle;
        mouse.then(handle);
        mouse.then(FTypes::Point(handle.x + 20, handle.y));
    };
    mouse.press(FTypes::Point(500, 300));
    UPopupSlider::open(nullptr, FTypes::Point(500, 300), v, 8);
    // seen is compared with null and not dereferenced, since the pop-up is closed by now and the
    // test holds no reference to it.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(UPopupSlider::getOpen(), nullptr);
    // Placed centred below the point; the pointer went onto the handle (at
    // half the value: frame left 3 - 1 + half the handle + 128 / 2) and back.
    EXPECT_EQ(handle, FTypes::Point(425 + 3 - 1 + 8 + 64, 300 + 3 + 10));
    int32_t x = 0, y = 0, buttons = 0, mods = 0;
    ui->getPointer(x, y, buttons, mods);
    EXPECT_EQ(FTypes::Point(x, y), FTypes::Point(500, 300));
    EXPECT_EQ(mouse.cursorShown, (std::vector<bool> { false, true }));
    // 20 pixels of a 124-pixel travel.
    EXPECT_EQ(v->getValue(), 66);
    v->release();
}

TEST_F(PopupSliderTest, OpeningASecondClosesTheFirst)
{
    auto* v = new UIntValue(0, 100);
    UPopupSlider* outer = nullptr;
    bool outerClosedByInner = false;
    int32_t depth = 0;
    mouse.onPass = [&] {
        // The nested open() runs the same hook again, so the counter keeps those passes from
        // opening further pop-ups.
        if (depth++ != 0)
            return;
        outer = UPopupSlider::getOpen();
        // The inner pop-up closes this one while its own open() is still running. The extra
        // reference keeps the object alive for the state check and is given back once both calls
        // have returned.
        outer->incRef();
        UPopupSlider::open(nullptr, FTypes::Point(100, 100), v, 1);
        outerClosedByInner = outer->getState() & UWindow::kClosed;
    };
    mouse.press(FTypes::Point(300, 300));
    UPopupSlider::open(nullptr, FTypes::Point(300, 300), v, 8);
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(outerClosedByInner);
    outer->decRef();
    EXPECT_EQ(UPopupSlider::getOpen(), nullptr);
    v->release();
}

TEST_F(PopupSliderTest, WithoutTemplatesTheSchemeSliderSitsInAFrame)
{
    auto* v = new UIntValue(0, 100);
    auto* popup = new UPopupSlider(v, 1);
    EXPECT_EQ(popup->getFrame().getWidth(), 20);
    EXPECT_EQ(popup->getFrame().getHeight(), 150);
    auto* slider = cmCast<USlider>(popup->getSlider());
    ASSERT_NE(slider, nullptr);
    // A margin of 3 on each side of the 20 x 150 window: 20 - 3 = 17 and 150 - 3 = 147.
    EXPECT_EQ(slider->getFrame(), FTypes::Rect(3, 3, 17, 147));
    EXPECT_TRUE(slider->isVertical());
    EXPECT_EQ(slider->getValue(), v);
    popup->close();
    v->release();
}

} // namespace

namespace {

// A template of 30 x 160 holding a slider bound to the pop-up's value.
UView* popupSliderTestTemplate(const char* name, IController* controller)
{
    // Null for another name makes the pop-up fall back to the scheme slider, as the horizontal
    // case below shows.
    if (std::string(name) != "PopupSliderVertical")
        return nullptr;
    auto* root = new UView(FTypes::Rect(0, 0, 30, 160), "template");
    auto* v = static_cast<UValue*>(controller->findValue("popupSlider"));
    EXPECT_EQ(controller->findValue("other"), nullptr);
    auto* slider = new USlider(FTypes::Rect(5, 5, 25, 155), USlider::kVertical, v);
    root->addView(controller->viewCreated(slider, nullptr));
    return root;
}

TEST_F(PopupSliderTest, WithATemplateTheWindowTakesItsSizeAndItsSlider)
{
    UPopupSlider::setTemplateBuilder(&popupSliderTestTemplate);
    auto* v = new UIntValue(0, 100);
    auto* popup = new UPopupSlider(v, 1);
    EXPECT_EQ(popup->getFrame().getWidth(), 30);
    EXPECT_EQ(popup->getFrame().getHeight(), 160);
    ASSERT_NE(popup->getSlider(), nullptr);
    EXPECT_EQ(popup->getSlider()->getFrame(), FTypes::Rect(5, 5, 25, 155));
    popup->close();
    // A horizontal pop-up finds no template and falls back.
    popup = new UPopupSlider(v, 8);
    EXPECT_EQ(popup->getFrame().getWidth(), 150);
    popup->close();
    // The builder is set for the whole class; left in place, it would also reach later tests that
    // expect the 20 x 150 fallback.
    UPopupSlider::setTemplateBuilder(nullptr);
    v->release();
}

} // namespace
