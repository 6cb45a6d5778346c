#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The driver's X11 capture: a scene's pixels shown in a real window and read
// back from the server, so X11 and headless renderings of one scene compare
// directly. Needs a display (Xvfb in CI); main thread only.
class UDriverX11
{
public:
    // `pixels`: 0xAARRGGBB premultiplied words, rows `stride` bytes apart.
    // `out` gets the window's pixels, rows width * 4 bytes apart.
    static bool capture(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, std::vector<uint8_t>& out,
        std::string& errors);
};
