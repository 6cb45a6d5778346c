// Scenes of the scheme's standard elements and of a scroll view, drawn in a
// window of the dialog style (erased with the theme's background).
#include "framework/gui/controls/uscrollbar.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"

#include <string>

namespace {

// Registers three scenes that share one course: open a window scope, create a frameless window
// with the theme's background, add the views, show it, draw it through drawEvent, then capture it
// and close it. The first scene paints scheme elements directly from a view's draw method, the
// second scrolls a patterned client between two draws, and the third puts two scroll bars over one
// shared value. Log lines are written before the window closes, since they read live views or come
// from drawing itself.
std::string driverSchemeRect(const FTypes::Rect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
           + std::to_string(r.bottom);
}

// Every standard element at a fixed place; the log names the places.
class DriverSchemeSheet : public UView
{
public:
    DriverSchemeSheet(const FTypes::Rect& frame, UDriverLog& log)
        : UView(frame, "sheet")
        , log(log)
    {
    }
    // Ignores the update rectangle and paints the whole sheet, so each call also writes the
    // separator line to the log again. Coordinates are fixed and do not adapt to the window's
    // size.
    bool draw(const FTypes::Rect&) override
    {
        UScheme* s = getScheme();
        UDrawPort port(this);
        for (int32_t kind = 0; kind <= 17; kind++) {
            // Six cells a row, each 48 x 28 with gaps of 8. Kind 8 is column 2, row 1, which gives
            // 120, 44, 168, 72; kind 17 ends the grid at 336, 108, above the bars that start at y
            // 124.
            FTypes::Rect cell(8 + kind % 6 * 56, 8 + kind / 6 * 36, 56 + kind % 6 * 56, 36 + kind / 6 * 36);
            s->drawElement(port, cell, kind, kind == 2 || kind == 3 ? "G" : nullptr);
        }
        UFont font(s->getFont(4));
        s->drawBar(port, FTypes::Rect(8, 124, 58, 140), 0, nullptr, UBrush(UColor("red", 0)), font);
        s->drawBar(port, FTypes::Rect(66, 124, 116, 140), 1, nullptr, UBrush(UColor("red", 0)), font);
        s->drawBar(port, FTypes::Rect(124, 124, 174, 140), -1, "x", UBrush(UColor("red", 0)), font);
        s->drawValueBar(port, FTypes::Rect(182, 124, 262, 140), 0.5f, "50%");
        s->drawCross(port, FTypes::Rect(8, 150, 23, 159), UColor("black", 0));
        UScheme::MenuItemInfo separator;
        separator.title = "~-~";
        FTypes::Point size;
        // The measured size is only logged; the separator below is drawn in a fixed 80 x 10
        // rectangle whatever the result.
        s->measureMenuItem(separator, size);
        log.line("separator " + std::to_string(size.x) + " " + std::to_string(size.y));
        s->drawMenuItem(separator, port, FTypes::Rect(40, 146, 120, 156), 0);
        UScheme::MenuItemInfo open;
        open.title = "Open";
        s->drawMenuItem(open, port, FTypes::Rect(130, 146, 230, 164), UScheme::kItemUnderMouse);
        s->drawCheckBox(port, FTypes::Rect(240, 146, 256, 162), true, UColor("black", 0), 12);
        s->drawCheckMark(port, FTypes::Rect(262, 146, 278, 162), UColor("black", 0));
        s->drawSortMarker(port, FTypes::Point(288, 148), true);
        s->drawSortMarker(port, FTypes::Point(302, 148), false);
        s->drawSeparatorBar(port, FTypes::Rect(320, 146, 350, 162), true);
        s->drawButtonFrame(port, FTypes::Rect(8, 172, 48, 192), false);
        s->drawButtonFrame(port, FTypes::Rect(56, 172, 96, 192), true);
        s->drawRaisedFrame(port, FTypes::Rect(104, 172, 144, 192));
        s->drawFrame(port, FTypes::Rect(152, 172, 192, 192), false);
        // drawText takes no font argument, so the font is set on the port beforehand.
        port.setFont(s->getFont(1));
        s->drawText(port, FTypes::Rect(200, 172, 280, 192), "Text");
        // The brush is port state too, set before the last elements. Their kinds, 18 and -4, lie
        // on either side of the 0 to 17 drawn in the grid, and they carry a title.
        port.setBrush(UBrush(UColor("red", 0)));
        for (int32_t kind : { 18, -4 })
            s->drawElement(port, FTypes::Rect(290, 172, 350, 196), kind, "none");
        return true;
    }
    // Held by reference and written during draw, so the log must outlive the sheet.
    UDriverLog& log;
};

const UDriverSceneRegistration driverSchemeElements(
    "scheme-elements", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "scene", UWindow::kNoFrame | UWindow::kThemeBackground);
        window->createPlatformWindow();
        window->addView(new DriverSchemeSheet(FTypes::Rect(0, 0, w, h), log));
        window->show();
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        // Repeats the literal rectangle of the first drawBar call in the sheet; change both
        // together or the log names the wrong place.
        log.line("bar0 " + driverSchemeRect(FTypes::Rect(8, 124, 58, 140)));
        scope.capture(window);
        window->close();
    });

// Horizontal bands of colour, numbered by their place.
class DriverSchemeStripes : public UView
{
public:
    explicit DriverSchemeStripes(const FTypes::Rect& frame)
        : UView(frame, "stripes")
    {
    }
    bool draw(const FTypes::Rect&) override
    {
        static const uint32_t kColours[] = { 0xC04040, 0x40A040, 0x4060C0, 0xD0A030 };
        UDrawPort port(this);
        for (int32_t y = 0; y < getHeight(); y += 20)
            for (int32_t x = 0; x < getWidth(); x += 40) {
                // The colour advances by one per column as well as per row, so equal colours run
                // along diagonals. At x 40, y 20 the index is (1 + 1) % 4 = 2, the blue. Both
                // coordinates start at 0, so the index stays within the table.
                port.setBrush(UBrush(UColor::fromRGB(kColours[(y / 20 + x / 40) % 4])));
                port.fillRect(FTypes::Rect(x, y, x + 40, y + 20));
            }
        return true;
    }
};

// A scroll view with both bars over a larger client, scrolled down one wheel
// notch and right by 40 pixels.
const UDriverSceneRegistration driverSchemeScroll(
    "scroll-view", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "scene", UWindow::kNoFrame | UWindow::kThemeBackground);
        window->createPlatformWindow();
        auto* scroll = new UScrollView(FTypes::Rect(10, 10, w - 10, h - 10),
                                       UScrollView::kHorizontalBar | UScrollView::kVerticalBar
                                           | UScrollView::kSchemeFrame,
                                       new DriverSchemeStripes(FTypes::Rect(0, 0, 400, 300)));
        window->addView(scroll);
        window->show();
        // Drawn once before scrolling, so the position changes below act on a window that already
        // has content; the second drawEvent then paints the scrolled state.
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        // 20 and 40 are the height and width of one stripe cell, so a shift of one cell on each
        // axis brings index 2 to the client's visible corner.
        scroll->setVScrollPosition(20);
        scroll->setHScrollPosition(40);
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        log.line("clip " + std::to_string(scroll->getClipWidth()) + " " + std::to_string(scroll->getClipHeight()));
        log.line("client " + driverSchemeRect(scroll->getClientView()->getFrame()));
        // One character per bar, with a dash for a missing one: both present gives "bars hv".
        log.line(std::string("bars ") + (scroll->getHBar() ? "h" : "-") + (scroll->getVBar() ? "v" : "-"));
        scope.capture(window);
        window->close();
    });

// Two vertical bars over the same value, one of the theme's width and one
// thinner (the small size), side by side at x 10 and 40.
const UDriverSceneRegistration driverSchemeScrollBars(
    "scroll-bars", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "scene", UWindow::kNoFrame | UWindow::kThemeBackground);
        window->createPlatformWindow();
        // One value object serves both bars, so they show the same position, 50 of 100.
        auto* value = new UScrollValue;
        value->setMax(100);
        value->setViewSize(100);
        value->setValue(50);
        auto* normal = new UScrollBar(FTypes::Rect(10, 10, 25, h - 10), UScrollBar::kVertical, value);
        auto* small = new UScrollBar(FTypes::Rect(40, 10, 55, h - 10), UScrollBar::kVertical, value);
        // Built 15 wide like the other bar, then narrowed to 11; isSmall in the log tells whether
        // the bar took the small size.
        small->setFrame(FTypes::Rect(40, 10, 51, h - 10), false);
        // The scene gives up its own reference only after both bars have been constructed with the
        // value, and does not touch it afterwards.
        value->release();
        window->addView(normal);
        window->addView(small);
        window->show();
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        for (UScrollBar* bar : { normal, small })
            log.line(std::string(bar->isSmall() ? "small " : "normal ") + driverSchemeRect(bar->getFrame()));
        scope.capture(window);
        window->close();
    });

} // namespace
