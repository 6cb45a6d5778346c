#include "controllers_test_support.h"

#include "platform/fonts/tests/testfonts.h"
#include "platform/image/png.h"

#include <cstdlib>

namespace controllerstest {

namespace {

using EditorPicture = EditorFixture;

bool pictureNear(uint32_t a, uint32_t b, int32_t tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST_F(EditorPicture, TheMacroPageMatchesItsGoldenPicture)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    sampler->setPatchName(sampler->getFocusPatch(), "Golden");
    editor()->notify(IVsEditor::kNotifyProgramChanged);
    openEditor();
    UWindow* window = editor()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    pluginUIPump();
    window->redrawWindow(true);
    UWindow::presentAllImmediateDrawing();
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(pluginUIHeadless().readWindowPixels(window->getPlatformWindow(), pixels, width, height));
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 400);
    platform::image::Pixels got;
    got.width = width;
    got.height = height;
    got.stride = width * 4;
    got.bytes.assign(size_t(got.stride * got.height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            got.set(x, y, pixels[size_t(y * width + x)] | 0xFF000000u);
    const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/sampler/editor/controllers/tests/golden/macro.png";
    std::string error;
    if (std::getenv("BRISEL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(platform::image::writePngFile(golden, got.bytes.data(), got.width, got.height, got.stride, error))
            << error;
    }
    platform::image::Pixels want;
    ASSERT_TRUE(platform::image::readPngFile(golden, want, error)) << error;
    ASSERT_EQ(want.width, width);
    ASSERT_EQ(want.height, height);
    // Shapes match exactly; glyph edges may move by a shade between library versions.
    int32_t off = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (!pictureNear(got.at(x, y), want.at(x, y), 24))
                ++off;
    EXPECT_LE(off, 400) << off << " pixels differ";
}

} // namespace controllerstest
