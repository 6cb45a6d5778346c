/*
 * Checks windows and dialogs built from templates, by picture and by log. One test draws a scene,
 * lists its view tree with templateViews and uses the logged rectangles to choose which pixels to
 * look at; the other plays a script of button presses and reads the answers from the log.
 */
#include "driver_test_support.h"

#include <algorithm>

namespace {

struct TemplateLine
{
    std::string className;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// "view CLASS 'NAME' L T R B" lines of the scene's tree, in order.
std::vector<TemplateLine> templateViews(const std::vector<std::string>& lines)
{
    std::vector<TemplateLine> out;
    for (const std::string& l : lines) {
        size_t at = l.find_first_not_of(' ');
        if (at == std::string::npos || l.compare(at, 5, "view ") != 0)
            continue;
        std::istringstream in(l.substr(at + 5));
        TemplateLine t;
        in >> t.className;
        // The frame follows the name's closing quote, so the last quote on the line is the one to
        // look for; spaces or quotes inside a name then do not shift the four numbers.
        size_t close = l.rfind('\'');
        std::istringstream frame(l.substr(close + 1));
        frame >> t.left >> t.top >> t.right >> t.bottom;
        out.push_back(t);
    }
    return out;
}

TEST_F(DriverRun, ATemplateBuildsAWindowWhoseControlsDrawAtTheirRectangles)
{
    auto px = draw("templates", 320, 220);
    std::vector<TemplateLine> views = templateViews(logLines);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.front().className, "UBaseView");
    std::vector<std::string> classes;
    for (const TemplateLine& v : views)
        classes.push_back(v.className);
    for (const char* expected : { "UFrame", "UTextButton", "UTransparentButton", "USwitch", "UCheckBox", "USlider",
                                  "UKnob", "UAnimatedKnob", "UTextDisplay", "UTextEdit", "UValueBox", "UOptionMenu",
                                  "ULabel", "UProgressBar", "UImage", "USizeHandle" })
        EXPECT_NE(std::find(classes.begin(), classes.end(), expected), classes.end()) << expected;
    // The image shows the skin's bitmap at its rectangle: blue above, orange below.
    auto image = std::find_if(views.begin(), views.end(), [](const TemplateLine& v) { return v.className == "UImage"; });
    // Stops the test when there is no UImage line, because the iterator is read through just
    // below.
    ASSERT_NE(image, views.end());
    EXPECT_TRUE(pixelsNear(px.at(image->left + 4, image->top + 4), 0xFF3060C0u, 8));
    // The bottom edge is just past the last row, so 4 less is still inside the image.
    EXPECT_TRUE(pixelsNear(px.at(image->left + 4, image->bottom - 4), 0xFFC06030u, 8));
    // The decor's light ground fills the panel; the button draws something else there.
    auto button =
        std::find_if(views.begin(), views.end(), [](const TemplateLine& v) { return v.className == "UTextButton"; });
    ASSERT_NE(button, views.end());
    // This point is taken as bare panel and gives the ground colour; a single pixel of another
    // colour in the button's rectangle is enough, and both loops end there.
    uint32_t ground = px.at(295, 100);
    bool differs = false;
    for (int32_t y = button->top; y < button->bottom && !differs; ++y)
        for (int32_t x = button->left; x < button->right && !differs; ++x)
            differs = px.at(x, y) != ground;
    EXPECT_TRUE(differs);
    // Outside the template nothing is drawn.
    EXPECT_EQ(px.at(310, 210), 0u);
}

TEST_F(DriverRun, TemplateDialogsAnswerByTheirButtons)
{
    int32_t result = -1;
    // A press goes to the dialog opened before it, so the order of the commands matters. The last
    // dialog is never pressed and adds one line, not two: two template answers, two lines for the
    // first dialog and one for the second make the five lines expected below.
    std::vector<std::string> lines = runScriptLines("app 1\n"
                                                    "template askOk\n"
                                                    "press 1\n"
                                                    "template askOk\n"
                                                    "press -1\n"
                                                    "dialogtemplate askOk\n"
                                                    "press 1\n"
                                                    "dialogtemplate askCancel\n",
                                                    result);
    EXPECT_EQ(result, UDriver::kOk) << errors;
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (l.rfind("template ", 0) == 0 || l.rfind("dialog ", 0) == 0)
            kept.push_back(l);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[0], "template askOk answers 1");
    // Button -1 gives the answer 0, so an answer is not simply the button's number.
    EXPECT_EQ(kept[1], "template askOk answers 0");
    EXPECT_EQ(kept[2], "dialog height 90 ok yes cancel yes");
    EXPECT_EQ(kept[3], "dialog closes with 1");
    // Only "cancel": no standard buttons, yet the same room for one row of them.
    EXPECT_EQ(kept[4], "dialog height 90 ok no cancel no");
}

} // namespace
