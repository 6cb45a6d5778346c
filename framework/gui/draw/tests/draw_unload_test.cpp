// A module with its own copy of the drawing layer: what the first decoded
// image sets up (the handler registry, its file types and handlers) goes
// with the module when it is unloaded.
#include "platform/image/jpeg.h"
#include "platform/image/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <ostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int32_t kUnloadIconSide = 16;

// A 16 x 16 opaque picture, 32 bits a pixel.
std::vector<uint8_t> unloadIconPixels()
{
    std::vector<uint8_t> px(size_t(kUnloadIconSide) * kUnloadIconSide * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        const uint32_t word = 0xFFE6BE5Au;
        std::memcpy(px.data() + i, &word, 4);
    }
    return px;
}

std::vector<uint8_t> unloadPngFile()
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(platform::image::writePng(unloadIconPixels().data(), kUnloadIconSide, kUnloadIconSide, kUnloadIconSide * 4, out, error)) << error;
    return out;
}

std::vector<uint8_t> unloadJpegFile()
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(platform::image::writeJpeg(unloadIconPixels().data(), kUnloadIconSide, kUnloadIconSide, kUnloadIconSide * 4, 90, out, error)) << error;
    return out;
}

// A bottom-up 24-bit BMP with a 40-byte info header.
std::vector<uint8_t> unloadBmpFile()
{
    const uint32_t rowBytes = kUnloadIconSide * 3;
    const uint32_t imageBytes = rowBytes * kUnloadIconSide;
    std::vector<uint8_t> out(54 + imageBytes, 0x80);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, kUnloadIconSide);
    put32(22, kUnloadIconSide);
    put16(26, 1);
    put16(28, 24);
    put32(30, 0);
    put32(34, imageBytes);
    put32(38, 2835);
    put32(42, 2835);
    put32(46, 0);
    put32(50, 0);
    return out;
}

void unloadLeakCheckPause(bool pause)
{
#if defined(__SANITIZE_ADDRESS__)
    if (pause)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)pause;
#endif
}

struct UnloadCase
{
    const char* name;
    std::vector<uint8_t> (*file)();
    friend void PrintTo(const UnloadCase& c, std::ostream* out) { *out << c.name; }
};

class DrawModuleUnload : public ::testing::TestWithParam<UnloadCase>
{
};

TEST_P(DrawModuleUnload, DecodingInAModuleLeavesNothingOnceItIsUnloaded)
{
    const std::vector<uint8_t> file = GetParam().file();
    ASSERT_FALSE(file.empty());
    const char* path = brisel_test_module("DrawModule");
    // Twice: a module loaded again starts afresh and lets go again.
    for (int round = 0; round < 2; ++round) {
        // What the module's copy of the lower layers makes as it loads is
        // freed by the application's tear-down, which this module has not;
        // only what the decoding makes is followed.
        unloadLeakCheckPause(true);
        void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        unloadLeakCheckPause(false);
        ASSERT_NE(module, nullptr) << dlerror();
        using Decode = int32_t (*)(const uint8_t*, int32_t);
        auto decode = reinterpret_cast<Decode>(dlsym(module, "drawModuleDecode"));
        ASSERT_NE(decode, nullptr);
        EXPECT_EQ(decode(file.data(), int32_t(file.size())), kUnloadIconSide);
        ASSERT_EQ(dlclose(module), 0);
        void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the module stayed loaded";
        if (still)
            dlclose(still);
#if defined(__SANITIZE_ADDRESS__)
        // What only the module's statics held is unreachable now.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawModuleUnload,
                         ::testing::Values(UnloadCase { "Png", &unloadPngFile }, UnloadCase { "Jpeg", &unloadJpegFile },
                                           UnloadCase { "Bmp", &unloadBmpFile }),
                         [](const ::testing::TestParamInfo<UnloadCase>& info) { return info.param.name; });

} // namespace
