/*
 * Renders small view trees and checks the pixels and the logged lines. Registration objects tie a
 * name to a lambda that builds a root view on the given device, draws one update rectangle and
 * releases the root. A test asks for the scene by that same name, so the two strings must stay
 * alike.
 */
#include "driver_test_support.h"

#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/views/udrawport.h"

#include <algorithm>

namespace {

// Pixels as they are read back, with full alpha in the top byte; the scenes give the same colours
// without alpha.
constexpr uint32_t kViewsRed = 0xFFFF0000;
constexpr uint32_t kViewsBlue = 0xFF0000FF;

// Fills (0, 0, 10, 10) of its content in its colour, then draws its subviews.
class ViewsFillView : public UView
{
public:
    ViewsFillView(const FTypes::Rect& frame, const char* name, uint32_t rgb)
        : UView(frame, name)
        , rgb(rgb)
    {
    }
    bool draw(const FTypes::Rect& update) override
    {
        {
            // The inner block ends this port's life before UView::draw goes on to the subviews, so
            // its brush does not last into their drawing.
            UDrawPort port(this);
            port.setBrush(UBrush(UColor::fromRGB(rgb)));
            port.fillRect(FTypes::Rect(0, 0, 10, 10));
        }
        return UView::draw(update);
    }

private:
    uint32_t rgb;
};

const UDriverSceneRegistration viewsOrigin("views-origin", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
    auto* root = new UDriverRootView(&d, w, h);
    // The origins add up: 90 + 10 and 40 + 10 put inner's content at 100,50 in the window.
    auto* outer = new UView(FTypes::Rect(90, 40, 190, 90), "outer");
    outer->addView(new ViewsFillView(FTypes::Rect(10, 10, 40, 40), "inner", 0xFF0000));
    root->addView(outer);
    root->drawUpdate(FTypes::Rect(0, 0, w, h), log);
    root->release();
});

TEST_F(DriverRun, ViewDrawsAtItsContentOriginInTheWindow)
{
    auto px = draw("views-origin", 200, 100);
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++) {
            // The right and bottom edges are excluded. Each other pixel must stay 0, so a shifted
            // fill fails here as well as one that spills over.
            bool inside = x >= 100 && x < 110 && y >= 50 && y < 60;
            ASSERT_EQ(px.at(x, y), inside ? kViewsRed : 0u) << x << ", " << y;
        }
}

// Scaled drawing: a 5 x 5 fill covers 10 x 10, and a 12-point font reaches the device as 24.
class ViewsScaledView : public UView
{
public:
    ViewsScaledView(const FTypes::Rect& frame, UDriverLog& log)
        : UView(frame, "scaled")
        , log(log)
    {
    }
    bool draw(const FTypes::Rect&) override
    {
        UDrawPort port(this);
        port.scaleBy(FTypes::Point(2, 2));
        UFont font;
        font.setSize(12);
        port.setFont(font);
        // Asks the device and not the port, because the scaled size is what reaches the device.
        // The test finds this value by the words "device font", so they must match there.
        log.line("device font " + std::to_string(port.getDevice()->getFont().getSize()));
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        port.fillRect(FTypes::Rect(0, 0, 5, 5));
        return true;
    }

private:
    UDriverLog& log;
};

const UDriverSceneRegistration viewsScaled("views-scaled", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
    auto* root = new UDriverRootView(&d, w, h);
    root->addView(new ViewsScaledView(FTypes::Rect(20, 20, 60, 60), log));
    root->drawUpdate(FTypes::Rect(0, 0, w, h), log);
    root->release();
});

TEST_F(DriverRun, ScaledPortDoublesCoordinatesAndFontSize)
{
    auto px = draw("views-scaled", 100, 100);
    EXPECT_EQ(logValue("device font"), 24);
    // The view begins at 20 and the fill covers 5 x 2 = 10 pixels, so 29 is the last red one each
    // way; 30 and 19 must be untouched.
    EXPECT_EQ(px.at(20, 20), kViewsRed);
    EXPECT_EQ(px.at(29, 29), kViewsRed);
    EXPECT_EQ(px.at(30, 29), 0u);
    EXPECT_EQ(px.at(29, 30), 0u);
    EXPECT_EQ(px.at(19, 20), 0u);
}

// A: (0, 0, 50, 50); B: (60, 0, 110, 50); D over A: (20, 20, 70, 70); H hidden on top of A.
const UDriverSceneRegistration viewsUpdate("views-update", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
    auto* root = new UDriverRootView(&d, w, h);
    root->addView(new ViewsFillView(FTypes::Rect(0, 0, 50, 50), "A", 0xFF0000));
    root->addView(new ViewsFillView(FTypes::Rect(60, 0, 110, 50), "B", 0xFF0000));
    root->addView(new ViewsFillView(FTypes::Rect(20, 20, 70, 70), "D", 0xFF0000));
    auto* hidden = new ViewsFillView(FTypes::Rect(0, 0, 50, 50), "H", 0x0000FF);
    root->addView(hidden);
    hidden->hide();
    // The update ends at 55: B, starting at 60, is not met, and D, from 20 to 70, is met in part.
    root->drawUpdate(FTypes::Rect(0, 0, 55, 55), log);
    root->release();
});

TEST_F(DriverRun, UpdateRectangleDrawsOnlyTheVisibleViewsItMeetsBottomToTop)
{
    auto px = draw("views-update", 120, 80);
    std::vector<std::string> draws;
    for (const std::string& l : logLines)
        if (l.rfind("draw ", 0) == 0)
            draws.push_back(l);
    // Each rectangle is in the view's own coordinates: for D, 55 - 20 = 35, while A is cut to its
    // own size of 50. The order is that of adding, so D comes after A.
    std::vector<std::string> expected { "draw root 0 0 55 55", "draw A 0 0 50 50", "draw D 0 0 35 35" };
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(px.at(0, 0), kViewsRed); // not the hidden view's blue
    EXPECT_EQ(px.at(60, 0), 0u);       // B was not drawn
    // This point lies in D's fill, 20 to 30, and outside A's, 0 to 10, so red here shows that D
    // was drawn.
    EXPECT_EQ(px.at(25, 25), kViewsRed);
    EXPECT_NE(px.at(0, 0), kViewsBlue);
}

} // namespace
