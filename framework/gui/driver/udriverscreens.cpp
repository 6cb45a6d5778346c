// Scenes of a window's screens outside draw events: drawing at once during an
// idle pass, and pixels moved by scrollRect.
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"

#include <string>

namespace {

// Fills its content with its colour.
class DriverScreensBox : public UView
{
public:
    explicit DriverScreensBox(const FTypes::Rect& frame)
        : UView(frame, "box")
    {
    }
    bool draw(const FTypes::Rect&) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(rgb)));
        port.fillRect(getClientRect());
        return true;
    }
    uint32_t rgb = 0xFF0000;
};

UWindow* driverScreensOpen(int32_t w, int32_t h, DriverScreensBox*& box)
{
    auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "scene", 0);
    window->createPlatformWindow();
    box = new DriverScreensBox(FTypes::Rect(20, 20, 60, 60));
    window->addView(box);
    window->show();
    window->drawEvent(FTypes::Rect(0, 0, w, h));
    return window;
}

// The box turns blue and redraws itself twice during one idle pass: both
// redraws share one screen, which ends when the pass's screens are released;
// the present then shows it.
const UDriverSceneRegistration driverScreensIdle(
    "window-immediate", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        DriverScreensBox* box = nullptr;
        UWindow* window = driverScreensOpen(w, h, box);
        int32_t presents = scope.getBackend()->getPresents();
        UScreen::setIdlePass(true);
        box->rgb = 0x0000FF;
        box->redraw();
        box->redraw();
        UScreen::setIdlePass(false);
        log.line("screens " + std::to_string(UScreen::getIdleScreenCount()));
        UScreen::releaseIdleScreens();
        log.line("screens after " + std::to_string(UScreen::getIdleScreenCount()));
        window->presentImmediateDrawing();
        log.line("presents " + std::to_string(scope.getBackend()->getPresents() - presents));
        window->close();
    });

// The whole window scrolls down by 5: the box moves with its pixels, and
// the uncovered strip is drawn by the next draw event.
const UDriverSceneRegistration driverScreensScroll(
    "window-scroll", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        DriverScreensBox* box = nullptr;
        UWindow* window = driverScreensOpen(w, h, box);
        {
            UDrawPort port(window);
            port.scrollRect(FTypes::Rect(0, 0, w, h), FTypes::Point(0, 5));
        }
        FTypes::Rect update;
        window->beginUpdate(update);
        log.line("update " + std::to_string(update.left) + " " + std::to_string(update.top) + " "
                 + std::to_string(update.right) + " " + std::to_string(update.bottom));
        window->invalidRect(update);
        window->drawEvent(FTypes::Rect(0, 0, 1, 1));
        window->close();
    });

} // namespace
