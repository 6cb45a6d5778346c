/*
 * Gives a driver scene a window system for as long as a UDriverWindowScope lives: a backend in
 * memory whose first window paints straight into the scene's bitmap, or the X11 backend wrapped to
 * count its presents. The scope's constructor picks one and installs it, and its destructor takes
 * it out. The scenes at the end make a window, send it draw events, log what is drawn and call
 * capture, which brings the X11 window's pixels into the bitmap and has nothing to do for the
 * backend in memory. Two flags carry the wish for X11 and its failure across scopes.
 */
#include "framework/gui/driver/udriverwindows.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/x11.h"

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

// Borrows the scene's pixels, which must outlive the backend. They may be null; the first window
// then has an empty surface.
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

uint64_t UDriverWindowBackend::createWindow(const platform::ui::WindowSpec& desc)
{
    // Ids only count up and are not reused after destroyWindow, so a later window never takes over
    // id 1 and with it the scene's pixels.
    uint64_t id = nextId++;
    windows[id].frame = desc.frame;
    windows[id].title = desc.title;
    // Window 1 needs no buffer, as it draws into the scene. For the others a 100 by 50 frame gives
    // 5000 zeroed words; a negative side counts as 0, since as size_t it would become a huge
    // number.
    if (id != 1)
        windows[id].pixels.assign(size_t(std::max(desc.frame.width, 0)) * size_t(std::max(desc.frame.height, 0)), 0);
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
    Window& w = windows[window];
    // A new size throws the old content away and starts from zeros, while a mere move keeps it.
    // The test has to come before the frame is stored, or there would be no old size to compare
    // with.
    if (window != 1 && (frame.width != w.frame.width || frame.height != w.frame.height))
        w.pixels.assign(size_t(std::max(frame.width, 0)) * size_t(std::max(frame.height, 0)), 0);
    w.frame = frame;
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
    // window's size, clipped to the scene. The others keep their own pixels.
    if (window != 1) {
        // Uses find, as operator[] would add an entry for an unknown id. The surface points into
        // the window's own vector, so a resize or destroyWindow ends its use.
        auto it = windows.find(window);
        if (it == windows.end() || it->second.pixels.empty())
            return {};
        const platform::ui::Rect& f = it->second.frame;
        return { reinterpret_cast<uint8_t*>(it->second.pixels.data()), f.width, f.height, f.width * 4 };
    }
    if (!scenePixels)
        return {};
    const platform::ui::Rect& f = windows[window].frame;
    // A 300 by 200 window in a 200 by 150 scene gets a 200 by 150 surface. The stride stays the
    // scene's, because a step to the next row must cross the whole bitmap row, however narrow the
    // window is.
    return { scenePixels, std::min(f.width, sceneWidth), std::min(f.height, sceneHeight), sceneStride };
}

void UDriverWindowBackend::getPointer(int32_t& x, int32_t& y, int32_t& buttons, int32_t& modifiers)
{
    // Reports a pointer at rest in the corner, so scenes do not depend on a real mouse.
    x = y = buttons = modifiers = 0;
}

namespace {

// Read when a scope is built; changing it does not touch a scope that already exists.
bool gDriverWindowsX11 = false;
// Stays set over later scopes until setX11 clears it, so one check after several scenes finds a
// failure in any of them.
bool gDriverWindowsX11Failed = false;

} // namespace

// The X11 backend with its presents counted, so a scene logs the same lines
// on either backend.
class UDriverPresentCounter : public platform::ui::Backend
{
public:
    // Takes the X11 backend over and destroys it along with itself.
    explicit UDriverPresentCounter(std::unique_ptr<platform::ui::Backend> inner)
        : x11(std::move(inner))
    {
    }
    // Lets capture read events and pixels from X11 directly.
    platform::ui::Backend& inner() { return *x11; }
    int32_t presents = 0;

    // Apart from present, the overrides only pass the call on. A virtual method of Backend with a
    // default body that is not forwarded here would run that default instead of the X11 version.
    const char* getName() const override { return x11->getName(); }
    std::vector<platform::ui::Display> getDisplays() override { return x11->getDisplays(); }
    uint64_t createWindow(const platform::ui::WindowSpec& desc) override { return x11->createWindow(desc); }
    void destroyWindow(uint64_t w) override { x11->destroyWindow(w); }
    void showWindow(uint64_t w, bool show) override { x11->showWindow(w, show); }
    bool isWindowShown(uint64_t w) override { return x11->isWindowShown(w); }
    void setWindowFrame(uint64_t w, const platform::ui::Rect& f) override { x11->setWindowFrame(w, f); }
    platform::ui::Rect getWindowFrame(uint64_t w) override { return x11->getWindowFrame(w); }
    void setWindowTitle(uint64_t w, const std::string& t) override { x11->setWindowTitle(w, t); }
    void setWindowOpacity(uint64_t w, float o) override { x11->setWindowOpacity(w, o); }
    void setWindowIcon(uint64_t w, const platform::ui::IconImage& i) override { x11->setWindowIcon(w, i); }
    void setWindowState(uint64_t w, platform::ui::WindowState s) override { x11->setWindowState(w, s); }
    void setWindowResizable(uint64_t w, bool r) override { x11->setWindowResizable(w, r); }
    bool readWindowPixels(uint64_t w, std::vector<uint32_t>& p, int32_t& width, int32_t& height) override
    {
        return x11->readWindowPixels(w, p, width, height);
    }
    bool grabPointer(uint64_t w) override { return x11->grabPointer(w); }
    void releasePointer() override { x11->releasePointer(); }
    platform::ui::WindowState getWindowState(uint64_t w) override { return x11->getWindowState(w); }
    void raiseWindow(uint64_t w) override { x11->raiseWindow(w); }
    void lowerWindow(uint64_t w) override { x11->lowerWindow(w); }
    uint64_t getNativeId(uint64_t w) override { return x11->getNativeId(w); }
    bool getForeignWindowFrame(uint64_t n, platform::ui::Rect& f) override { return x11->getForeignWindowFrame(n, f); }
    bool setForeignWindowSize(uint64_t n, int32_t w, int32_t h) override { return x11->setForeignWindowSize(n, w, h); }
    void setKeyboardFocus(uint64_t w) override { x11->setKeyboardFocus(w); }
    platform::ui::Surface getSurface(uint64_t w) override { return x11->getSurface(w); }
    void present(uint64_t w, const platform::ui::Rect& a) override
    {
        ++presents;
        x11->present(w, a);
    }
    void invalidate(uint64_t w, const platform::ui::Rect& a) override { x11->invalidate(w, a); }
    void validate(uint64_t w, const platform::ui::Rect& a) override { x11->validate(w, a); }
    void setCursor(uint64_t w, platform::ui::Cursor c) override { x11->setCursor(w, c); }
    void getPointer(int32_t& x, int32_t& y, int32_t& b, int32_t& m) override { x11->getPointer(x, y, b, m); }
    void setClipboardText(const std::string& t) override { x11->setClipboardText(t); }
    std::string getClipboardText() override { return x11->getClipboardText(); }
    bool nextEvent(platform::ui::Event& e, int32_t t) override { return x11->nextEvent(e, t); }
    bool hasPendingEvents() override { return x11->hasPendingEvents(); }
    bool waitForEvents(uint32_t types, int32_t timeoutUs) override { return x11->waitForEvents(types, timeoutUs); }
    bool showDragImage(const platform::ui::DragImage& i, int32_t x, int32_t y) override
    {
        return x11->showDragImage(i, x, y);
    }
    void moveDragImage(int32_t x, int32_t y) override { x11->moveDragImage(x, y); }
    void hideDragImage() override { x11->hideDragImage(); }
    void wake() override { x11->wake(); }
    uint32_t startTimer(uint32_t i) override { return x11->startTimer(i); }
    void stopTimer(uint32_t t) override { x11->stopTimer(t); }
    uint32_t getTicks() override { return x11->getTicks(); }

private:
    std::unique_ptr<platform::ui::Backend> x11;
};

// Installs the backend, so a scope must exist before its scene creates a window.
UDriverWindowScope::UDriverWindowScope(UDrawDevice& device, int32_t width, int32_t height)
    : sceneWidth(width)
    , sceneHeight(height)
{
    // Only an offscreen device with a UDIBitmap offers pixels to draw into; for another device
    // scenePixels and sceneStride keep their initial values.
    if (auto* offscreen = cmCast<UOffscreen>(&device))
        if (auto* dib = cmCast<UDIBitmap>(offscreen->getBitmap())) {
            scenePixels = dib->getPixels();
            sceneStride = UDIBitmap::getRowBytes(dib);
        }
    if (gDriverWindowsX11) {
        if (auto x11 = platform::ui::createX11Backend(nullptr)) {
            auto owned = std::make_unique<UDriverPresentCounter>(std::move(x11));
            // The raw pointer is taken before the move, since the platform owns the wrapper
            // afterwards. A set counter also tells getPresents and capture that this scope runs on
            // X11.
            counter = owned.get();
            platform::ui::setBackend(std::move(owned));
            return;
        }
        // X11 was asked for but could not be created: the failure is noted and the scene still
        // runs on the backend in memory.
        gDriverWindowsX11Failed = true;
    }
    auto owned = std::make_unique<UDriverWindowBackend>(scenePixels, width, height, sceneStride);
    backend = owned.get();
    platform::ui::setBackend(std::move(owned));
}

UDriverWindowScope::~UDriverWindowScope()
{
    // Ends the platform's hold on the backend, so windows have to be closed before the scope goes.
    platform::ui::setBackend(nullptr);
}

int32_t UDriverWindowScope::getPresents() const
{
    if (counter)
        return counter->presents;
    return backend ? backend->getPresents() : 0;
}

bool UDriverWindowScope::capture(UWindow* window)
{
    // Without X11 the first window has already drawn into the scene's pixels.
    if (!counter)
        return true;
    platform::ui::Backend& x11 = counter->inner();
    // A null window gives id 0, which skips the wait and ends in the failure branch.
    uint64_t id = window ? window->getPlatformWindow() : 0;
    // The server shows nothing before the window is mapped; its first expose
    // puts the surface up again. The scene's window sees none of these events.
    bool exposed = false;
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to 0x100 it is 512.
    // The wait ends after 5000 ticks, so a window that is not exposed cannot hang the run.
    uint32_t start = x11.getTicks();
    platform::ui::Event event;
    while (id && !exposed && x11.getTicks() - start < 5000)
        if (x11.nextEvent(event, 100) && event.type == platform::ui::EventType::expose && event.window == id)
            exposed = true;
    std::vector<uint32_t> words;
    int32_t w = 0, h = 0;
    // Pixels are read only after the expose. On failure the bitmap keeps what it had, and the flag
    // tells the caller of x11Failed.
    if (!exposed || !x11.readWindowPixels(id, words, w, h) || !scenePixels) {
        gDriverWindowsX11Failed = true;
        return false;
    }
    // Copies the part that both have, row by row because the row lengths differ: the source is
    // packed at w words, the target steps by sceneStride bytes. A 100 by 80 window in a 64 by 64
    // scene gives 64 rows of 256 bytes, with row 2 read from word 200.
    for (int32_t y = 0; y < std::min(h, sceneHeight); y++)
        std::memcpy(scenePixels + size_t(y) * size_t(sceneStride), words.data() + size_t(y) * size_t(w),
                    size_t(std::min(w, sceneWidth)) * 4);
    return true;
}

// Clears the failure as well, so x11Failed must be asked before the next call of this.
void UDriverWindowScope::setX11(bool on)
{
    gDriverWindowsX11 = on;
    gDriverWindowsX11Failed = false;
}

bool UDriverWindowScope::x11Failed()
{
    return gDriverWindowsX11Failed;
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
    // Paints the whole client area whatever update rectangle it is given.
    bool draw(const FTypes::Rect&) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
        port.fillRect(getClientRect());
        return true;
    }
};

// Makes the window both scenes share, with a 40 by 40 box at 20,20. The caller has to close it
// while its scope still lives.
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
        // Set only after the window is made and shown, so draws caused by that stay out of the
        // log; removed again before capture and close.
        UView::setDrawObserver(&driverWindowsLogDraw, &log);
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        UView::setDrawObserver(nullptr, nullptr);
        log.line("presents " + std::to_string(scope.getPresents()));
        scope.capture(window);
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
        // The corner from 0 to 4 does not reach the box at 20, so a box drawn after "event" comes
        // from the invalidation below and not from the rectangle asked for.
        window->drawEvent(FTypes::Rect(0, 0, 4, 4));
        // Deferral has to be on before the invalidation, as the scene is about what is held back.
        window->setUpdateDeferred(true);
        window->getFirstSubview()->invalidate();
        log.line("redraw");
        window->redrawWindow(true);
        log.line("event");
        window->drawEvent(FTypes::Rect(0, 0, 4, 4));
        UView::setDrawObserver(nullptr, nullptr);
        log.line(std::string("deferred ") + (window->isUpdateDeferred() ? "1" : "0"));
        scope.capture(window);
        window->close();
    });

} // namespace
