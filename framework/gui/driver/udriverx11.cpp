/*
 * Sends pixels through a real X11 window and hands back what the server returns for it. The window
 * has to be made, shown and exposed before the pixels are copied into its surface, presented and
 * read back. Each failure puts a reason in `errors` and returns false, and `out` is touched only
 * after the last check has passed.
 */
#include "framework/gui/driver/udriverx11.h"

#include "platform/ui/x11.h"

#include <cstring>

bool UDriverX11::capture(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
    std::vector<uint8_t>& out, std::string& errors)
{
    auto backend = platform::ui::createX11Backend(nullptr);
    if (!backend) {
        errors = "no X display to capture on";
        return false;
    }
    platform::ui::WindowSpec desc;
    desc.kind = platform::ui::WindowKind::document;
    // Transparent, so the scene's alpha survives where the server allows it.
    desc.flags = platform::ui::kTransparent | platform::ui::kNoFrame;
    desc.frame = { 0, 0, width, height };
    desc.title = "guidriver";
    uint64_t window = backend->createWindow(desc);
    if (!window) {
        errors = "cannot make the capture window";
        return false;
    }
    backend->showWindow(window, true);
    // Pixels put before the window is on screen are lost: wait until it is.
    bool exposed = false;
    uint32_t start = backend->getTicks();
    platform::ui::Event event;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 0x20.
    while (!exposed && backend->getTicks() - start < 5000) {
        if (backend->nextEvent(event, 100) && event.type == platform::ui::EventType::expose && event.window == window)
            exposed = true;
    }
    platform::ui::Surface surface = backend->getSurface(window);
    // The copy below takes its row count and row length from width and height, so a surface of
    // another size must be refused first.
    if (!exposed || surface.width != width || surface.height != height) {
        errors = "the capture window did not show at the size asked";
        return false;
    }
    // Row by row, as the two strides may differ; widening before the multiplication keeps large
    // offsets from overflowing int32_t.
    for (int32_t y = 0; y < height; y++)
        std::memcpy(surface.pixels + size_t(y) * size_t(surface.stride), pixels + size_t(y) * size_t(stride),
            size_t(width) * 4);
    backend->present(window, { 0, 0, width, height });
    std::vector<uint32_t> words;
    int32_t readWidth = 0, readHeight = 0;
    if (!backend->readWindowPixels(window, words, readWidth, readHeight) || readWidth != width
        || readHeight != height) {
        errors = "cannot read the capture window back";
        return false;
    }
    out.resize(words.size() * 4);
    std::memcpy(out.data(), words.data(), out.size());
    return true;
}
