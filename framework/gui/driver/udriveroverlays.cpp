// Scenes of feedback drawn over views: overlay drawing in its modes, an
// overlay over a half hidden view, rubber bands and separators. The
// overlays are composited over the scene's window as the layer does where
// no compositor runs, so the PNG shows what the screen would.
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string udriverOverlaysRect(const FTypes::Rect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
        + std::to_string(r.bottom);
}

// Fills its content with one colour.
class UDriverOverlaysBox : public UView
{
public:
    UDriverOverlaysBox(const FTypes::Rect& frame, const char* name, uint32_t rgb)
        : UView(frame, name)
        , rgb(rgb)
    {
    }
    bool draw(const FTypes::Rect& update) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(rgb)));
        port.fillRect(getClientRect());
        return UView::draw(update);
    }
    uint32_t rgb;
};

// The scene's window with a grey ground and a blue box at (20, 20, 220, 140).
struct UDriverOverlaysStage
{
    UDriverOverlaysStage(UDrawDevice& device, int32_t width, int32_t height)
        : scope(device, width, height)
        , width(width)
        , height(height)
    {
        if (auto* offscreen = cmCast<UOffscreen>(&device))
            if (auto* dib = cmCast<UDIBitmap>(offscreen->getBitmap())) {
                pixels = dib->getPixels();
                stride = UDIBitmap::getRowBytes(dib);
            }
        window = new UWindow(FTypes::Rect(0, 0, width, height), "scene", 0);
        window->createPlatformWindow();
        window->addView(new UDriverOverlaysBox(FTypes::Rect(0, 0, width, height), "ground", 0xC0C0C0));
        box = new UDriverOverlaysBox(FTypes::Rect(20, 20, 220, 140), "box", 0x2050C0);
        window->addView(box);
        window->show();
        window->drawEvent(FTypes::Rect(0, 0, width, height));
    }
    ~UDriverOverlaysStage() { window->close(); }
    // The window's own pixels, as the scene holds them.
    std::vector<uint8_t> snapshot() const
    {
        window->presentImmediateDrawing();
        if (!pixels)
            return {};
        return std::vector<uint8_t>(pixels, pixels + size_t(stride) * size_t(height));
    }
    // Puts the overlays over the window into the scene; under X11 the
    // windowing layer does it on the server.
    void composite()
    {
        window->presentImmediateDrawing();
        if (scope.getBackend())
            UTransparentWindow::compositeOverlays(window, pixels, width, height, stride);
    }
    // Under X11 reads the window back as the server shows it, once, at the end.
    void finish()
    {
        window->presentImmediateDrawing();
        if (!scope.getBackend())
            scope.capture(window);
    }

    UDriverWindowScope scope;
    int32_t width;
    int32_t height;
    uint8_t* pixels = nullptr;
    int32_t stride = 0;
    UWindow* window = nullptr;
    UDriverOverlaysBox* box = nullptr;
};

// Two frames, a marker and a label painted for the box on an overlay; the
// view's pixels stay as they were until the overlay is composited.
void udriverOverlaysPaint(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    UDriverOverlaysStage stage(device, width, height);
    std::vector<uint8_t> before = stage.snapshot();
    auto* drawing = new UOverlayDrawing;
    UDrawPort* port = drawing->getPort(stage.box);
    port->setPenColor(0);
    drawing->frameRect(port, FTypes::Rect(10, 10, 20, 20));
    drawing->frameRect(port, FTypes::Rect(30, 30, 40, 40));
    log.line("dirty " + udriverOverlaysRect(drawing->getDirtyRect()));
    drawing->drawMarker(port, FTypes::Rect(60, 10, 62, 60));
    drawing->drawLabel(port, "Label", FTypes::Point(100, 50));
    port->release();
    log.line("dirty " + udriverOverlaysRect(drawing->getDirtyRect()));
    log.line(std::string("view untouched ") + (stage.snapshot() == before ? "1" : "0"));
    stage.composite();
    stage.finish();
    drawing->release();
}

// Painted and cleared: in overlay mode and in invert mode nothing is left.
void udriverOverlaysClear(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    UDriverOverlaysStage stage(device, width, height);
    std::vector<uint8_t> before = stage.snapshot();
    for (int32_t mode : { int32_t(UOverlayDrawing::kOverlayWindow), int32_t(UOverlayDrawing::kInvert) }) {
        auto* drawing = new UOverlayDrawing(mode);
        UDrawPort* port = drawing->getPort(stage.box);
        drawing->frameRect(port, FTypes::Rect(10, 10, 20, 20));
        drawing->frameRect(port, FTypes::Rect(30, 30, 40, 40));
        port->release();
        drawing->clear(stage.box, true);
        log.line("mode " + std::to_string(mode) + " dirty " + udriverOverlaysRect(drawing->getDirtyRect()));
        stage.composite();
        log.line("mode " + std::to_string(mode) + " same " + (stage.snapshot() == before ? "1" : "0"));
        drawing->release();
    }
    stage.finish();
}

// A view half scrolled out of its clip: the overlay covers the visible half only.
void udriverOverlaysScrolled(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    UDriverOverlaysStage stage(device, width, height);
    auto* inner = new UDriverOverlaysBox(FTypes::Rect(-100, 0, 100, 120), "inner", 0x30A030);
    stage.box->addView(inner);
    stage.window->drawEvent(FTypes::Rect(0, 0, width, height));
    auto* overlay = new UTransparentWindow(inner, 0);
    overlay->show();
    log.line("overlay " + udriverOverlaysRect(overlay->getFrame()));
    UDrawPort port(overlay);
    port.setBrush(UBrush(UColor::fromRGB(0xFFFF00)));
    port.fillRect(FTypes::Rect(0, 0, 400, 400));
    stage.composite();
    stage.finish();
    overlay->release();
}

// A selection band from (10, 10) dragged to (150, 90) over the box.
void udriverOverlaysBand(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    UDriverOverlaysStage stage(device, width, height);
    std::vector<uint8_t> before = stage.snapshot();
    auto* band = new URubberBand(stage.box, FTypes::Rect(10, 10, 10, 10), FTypes::Point(10, 10),
                                 URubberBand::kSelection);
    band->track(FTypes::Point(80, 40));
    band->track(FTypes::Point(150, 90));
    FTypes::Rect r;
    band->getRect(r);
    log.line("band " + udriverOverlaysRect(r));
    log.line(std::string("view untouched ") + (stage.snapshot() == before ? "1" : "0"));
    stage.composite();
    stage.finish();
    band->release();
}

// Two panes 2 pixels apart split by a default separator, drawn with the scheme's bar.
void udriverOverlaysSeparator(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    UDriverWindowScope scope(device, width, height);
    auto* window = new UWindow(FTypes::Rect(0, 0, width, height), "scene", 0);
    window->createPlatformWindow();
    auto* first = new UDriverOverlaysBox(FTypes::Rect(0, 0, width, 100), "first", 0xE0E0FF);
    auto* second = new UDriverOverlaysBox(FTypes::Rect(0, 102, width, height), "second", 0xFFE0E0);
    window->addView(first);
    window->addView(second);
    auto* separator = new USeparatorView(first, second, USeparatorView::kHorizontal);
    window->addView(separator);
    window->show();
    window->drawEvent(FTypes::Rect(0, 0, width, height));
    log.line("first " + udriverOverlaysRect(first->getFrame()));
    log.line("bar " + udriverOverlaysRect(separator->getFrame()));
    log.line("second " + udriverOverlaysRect(second->getFrame()));
    scope.capture(window);
    window->close();
}

const UDriverSceneRegistration udriverOverlaysPaintRegistration("overlay-paint", &udriverOverlaysPaint);
const UDriverSceneRegistration udriverOverlaysClearRegistration("overlay-clear", &udriverOverlaysClear);
const UDriverSceneRegistration udriverOverlaysScrolledRegistration("overlay-scrolled", &udriverOverlaysScrolled);
const UDriverSceneRegistration udriverOverlaysBandRegistration("rubber-band", &udriverOverlaysBand);
const UDriverSceneRegistration udriverOverlaysSeparatorRegistration("separator", &udriverOverlaysSeparator);

} // namespace
