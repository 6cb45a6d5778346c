/*
 * Draws the macro page in a headless window and compares the pixels with a stored picture,
 * allowing small differences in the glyphs. The test is skipped without the fonts the picture
 * needs.
 */
#include "controllers_test_support.h"

#include "platform/fonts/tests/testfonts.h"
#include "platform/image/tests/goldenpicture.h"

#include <cstdlib>

namespace controllerstest {

namespace {

using EditorPicture = EditorFixture;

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
    // Drawing has to be finished and presented before the pixels are read.
    window->redrawWindow(true);
    UWindow::presentAllImmediateDrawing();
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(pluginUIHeadless().readWindowPixels(window->getPlatformWindow(), pixels, width, height));
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 400);
    const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/sampler/editor/controllers/tests/golden/macro.png";
    std::string error;
    // Shapes match exactly; glyph edges may move by a shade between library versions.
    const int32_t off = countPixelsOffGolden(pixels, width, height, golden, 24, error);
    // A negative count means that no comparison took place; the reason is in the error text.
    ASSERT_GE(off, 0) << error;
    // 400 of the 800 * 400 = 320000 pixels is 0.125 percent.
    EXPECT_LE(off, 400) << off << " pixels differ";
}

} // namespace controllerstest
