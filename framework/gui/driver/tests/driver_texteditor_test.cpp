/*
 * Checks the text editor by script and by picture. The script tests load text with editortext,
 * send clicks, keys, finds or menu tags, and compare the logged text, selection and focus; the
 * last test draws a scene with a coloured keyword and counts pixels in the spans that the scene
 * logged.
 */
#include "driver_test_support.h"

namespace {

class DriverTextEditor : public DriverRun
{
protected:
    // The log's lines of the editor commands after a window "doc" with an editor "ed".
    std::vector<std::string> run(const std::string& script)
    {
        std::vector<std::string> lines;
        // The words end in a space, so "editor " does not take an "editorfind" line and a line is
        // kept once. The driver's result is left for the test to check.
        for (const std::string& line :
             runScriptLines("window doc 0 0 300 300\ntexteditor doc ed 10 10 210 110\n" + script, result))
            for (const char* word : { "editor ", "editorfind ", "editormenu ", "texteditor " })
                if (line.rfind(word, 0) == 0)
                    lines.push_back(line);
        return lines;
    }
    int32_t result = -1;
};

using DriverEditorLines = std::vector<std::string>;

TEST_F(DriverTextEditor, AClickFocusesTheEditorAndTabLeftAndRightReachTheText)
{
    // The click puts the caret before the a. Right moves it to 1, Tab goes in as a character and
    // makes it 2, Left and Right cancel out, x gives 3 and Return 4. The log writes the tab and
    // the line end as escapes.
    auto lines = run("editortext ed ab\n"
                     "down 13 13 1\nup 13 13 1\n"
                     "key Right\nkey Tab\nkey Left\nkey Right\nkey x\nkey Return\n"
                     "editorstate ed\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverEditorLines { "texteditor ed at 10,10", "editor ed text a\\tx\\nb selection 4 4 focus 1" }));
}

TEST_F(DriverTextEditor, FindSelectsAndTheOtherMenuTagsChangeNothing)
{
    // The second find of "one" gives 0 to 3 again, not the later match at 8, and a failed find
    // keeps the selection. Tag 20 is answered but changes nothing; tag 14 selects all 11
    // characters.
    auto lines = run("editortext ed one two one\n"
                     "editorfind ed one\neditorfind ed one\neditorfind ed three\n"
                     "editormenu ed 20\neditorstate ed\n"
                     "editormenu ed 14\neditorstate ed\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverEditorLines { "texteditor ed at 10,10", "editorfind ed found 1 selection 0 3",
                                          "editorfind ed found 1 selection 0 3",
                                          "editorfind ed found 0 selection 0 3", "editormenu ed 20 answered 1",
                                          "editor ed text one two one selection 0 3 focus 0",
                                          "editormenu ed 14 answered 1",
                                          "editor ed text one two one selection 0 11 focus 0" }));
}

} // namespace

namespace {

using DriverTextStream = DriverRun;

TEST_F(DriverTextStream, AKeywordIsDrawnInItsListsColour)
{
    platform::image::Pixels px = draw("texteditor-stream", 120, 40);
    // Without a "streamviewer" line these stay 0 and the first check on x1 fails.
    int32_t x0 = 0, x1 = 0, x2 = 0, h = 0;
    for (const std::string& line : logLines)
        if (line.rfind("streamviewer ", 0) == 0) {
            std::istringstream in(line);
            std::string word;
            int32_t ignored = 0;
            in >> word >> word >> x0 >> x1 >> word >> ignored >> x2 >> word >> h;
        }
    ASSERT_GT(x1, x0);
    ASSERT_GT(x2, x1);
    // Blue ink well above red and green; dark ink.
    auto count = [&](int32_t from, int32_t to, bool blue) {
        int32_t n = 0;
        for (int32_t y = 0; y < h + 2 && y < px.height; ++y)
            for (int32_t x = from; x < to; ++x) {
                const uint32_t p = px.at(x, y);
                const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                n += blue ? (b > r + 80 && b > g + 80) : (r < 80 && g < 80 && b < 80);
            }
        return n;
    };
    EXPECT_GT(count(x0, x1, true), 0) << "the keyword in blue";
    // The column at x1 is left out, as the keyword's smoothed edge may reach into it.
    EXPECT_EQ(count(x1 + 1, x2, true), 0) << "the rest of the line not in blue";
    EXPECT_GT(count(x1 + 1, x2, false), 0) << "the rest of the line in the font's colour";
}

} // namespace
