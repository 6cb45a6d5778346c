#include "framework/gui/driver/udriverwindows.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"

#include <string>

UDriverWindowBackend::UDriverWindowBackend(uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
    : scenePixels(pixels)
    , sceneWidth(width)
    , sceneHeight(height)
    , sceneStride(stride)
{
}

std::vector<platform::ui::Display> UDriverWindowBackend::getDisplays()
{
    platform::ui::Rect r { 0, 0, sceneWidth, sceneHeight };
    return { platform::ui::Display { r, r } };
}

uint64_t UDriverWindowBackend::createWindow(const platform::ui::WindowSpec& spec)
{
    uint64_t id = nextId++;
    windows[id].frame = spec.frame;
    windows[id].title = spec.title;
    return id;
}

void UDriverWindowBackend::destroyWindow(uint64_t window)
{
    windows.erase(window);
}

void UDriverWindowBackend::showWindow(uint64_t window, bool show)
{
    windows[window].shown = show;
}

bool UDriverWindowBackend::isWindowShown(uint64_t window)
{
    return windows[window].shown;
}

void UDriverWindowBackend::setWindowFrame(uint64_t window, const platform::ui::Rect& frame)
{
    windows[window].frame = frame;
}

platform::ui::Rect UDriverWindowBackend::getWindowFrame(uint64_t window)
{
    return windows[window].frame;
}

void UDriverWindowBackend::setWindowTitle(uint64_t window, const std::string& title)
{
    windows[window].title = title;
}

void UDriverWindowBackend::setWindowState(uint64_t window, platform::ui::WindowState state)
{
    windows[window].state = state;
}

platform::ui::WindowState UDriverWindowBackend::getWindowState(uint64_t window)
{
    return windows[window].state;
}

platform::ui::Surface UDriverWindowBackend::getSurface(uint64_t window)
{
    // The first window draws straight into the scene; the surface is the
    // window's size, clipped to the scene.
    if (window != 1 || !scenePixels)
        return {};
    const platform::ui::Rect& f = windows[window].frame;
    return { scenePixels, std::min(f.width, sceneWidth), std::min(f.height, sceneHeight), sceneStride };
}

void UDriverWindowBackend::getPointer(int32_t& x, int32_t& y, int32_t& buttons, int32_t& modifiers)
{
    x = y = buttons = modifiers = 0;
}

UDriverWindowScope::UDriverWindowScope(UDrawDevice& device, int32_t width, int32_t height)
{
    uint8_t* pixels = nullptr;
    int32_t stride = 0;
    if (auto* offscreen = cmCast<UOffscreen>(&device))
        if (auto* dib = cmCast<UDIBitmap>(offscreen->getBitmap())) {
            pixels = dib->getPixels();
            stride = UDIBitmap::getRowBytes(dib);
        }
    auto owned = std::make_unique<UDriverWindowBackend>(pixels, width, height, stride);
    backend = owned.get();
    platform::ui::setBackend(std::move(owned));
}

UDriverWindowScope::~UDriverWindowScope()
{
    platform::ui::setBackend(nullptr);
}

namespace {

void driverWindowsLogDraw(UView* view, const FTypes::Rect& r, void* context)
{
    auto* log = static_cast<UDriverLog*>(context);
    log->line(std::string("draw ") + view->getName() + " " + std::to_string(r.left) + " " + std::to_string(r.top)
              + " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
}

// Fills its content in red.
class DriverWindowsBox : public UView
{
public:
    DriverWindowsBox(const FTypes::Rect& frame, const char* name)
        : UView(frame, name)
    {
    }
    bool draw(const FTypes::Rect&) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        port.fillRect(getClientRect());
        return true;
    }
};

UWindow* driverWindowsMake(int32_t w, int32_t h, uint32_t style)
{
    auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "scene", style);
    window->createPlatformWindow();
    window->addView(new DriverWindowsBox(FTypes::Rect(20, 20, 60, 60), "box"));
    window->show();
    return window;
}

// A frameless window that does not erase: only the box is opaque.
const UDriverSceneRegistration driverWindowsNoErase(
    "window-noerase", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        UWindow* window = driverWindowsMake(w, h, UWindow::kNoFrame | UWindow::kNoErase);
        UView::setDrawObserver(&driverWindowsLogDraw, &log);
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        UView::setDrawObserver(nullptr, nullptr);
        log.line("presents " + std::to_string(scope.getBackend()->getPresents()));
        window->close();
    });

// Invalidations made while updates are deferred: a redraw draws nothing,
// the next draw event, asking for one corner only, draws them too.
const UDriverSceneRegistration driverWindowsDeferred(
    "window-deferred", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        UWindow* window = driverWindowsMake(w, h, 0);
        UView::setDrawObserver(&driverWindowsLogDraw, &log);
        log.line("first");
        window->drawEvent(FTypes::Rect(0, 0, 4, 4));
        window->setUpdateDeferred(true);
        window->getFirstSubview()->invalidate();
        log.line("redraw");
        window->redrawWindow(true);
        log.line("event");
        window->drawEvent(FTypes::Rect(0, 0, 4, 4));
        UView::setDrawObserver(nullptr, nullptr);
        log.line(std::string("deferred ") + (window->isUpdateDeferred() ? "1" : "0"));
        window->close();
    });

} // namespace
