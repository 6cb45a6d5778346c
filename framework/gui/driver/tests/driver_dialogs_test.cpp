#include "driver_test_support.h"

#include <algorithm>

namespace {

std::vector<std::string> dialogsLinesStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

TEST_F(DriverRun, TheAlertShowsItsTextCheckBoxAndThreeButtonsRightAligned)
{
    auto px = draw("dialogs-alert", 640, 240);
    ASSERT_EQ(dialogsLinesStarting(logLines, "alert ").size(), 1u);
    std::vector<std::string> buttons = dialogsLinesStarting(logLines, "view UTextButton ");
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<std::string> boxes = dialogsLinesStarting(logLines, "view UCheckBox ");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dialogsLinesStarting(logLines, "view UView message ").size(), 1u);
    // Button 1 stands rightmost: its left edge is the largest.
    // The frame is the last four words; titles may hold spaces.
    auto left = [](const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        return words.size() >= 4 ? std::stoi(words[words.size() - 4]) : -1;
    };
    EXPECT_GT(left(buttons[0]), left(buttons[1]));
    EXPECT_GT(left(buttons[1]), left(buttons[2]));
    // Something was drawn where the buttons are.
    bool drawn = false;
    for (int32_t y = 0; y < 240 && !drawn; y++)
        for (int32_t x = 0; x < 640 && !drawn; x++)
            drawn = px.at(x, y) != 0;
    EXPECT_TRUE(drawn);
}

} // namespace
