#include "driver_test_support.h"

namespace {

class DriverTextEditor : public DriverRun
{
protected:
    // The log's lines of the editor commands after a window "doc" with an editor "ed".
    std::vector<std::string> run(const std::string& script)
    {
        std::vector<std::string> lines;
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
    auto lines = run("editortext ed ab\n"
                     "down 13 13 1\nup 13 13 1\n"
                     "key Right\nkey Tab\nkey Left\nkey Right\nkey x\nkey Return\n"
                     "editorstate ed\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverEditorLines { "texteditor ed at 10,10", "editor ed text a\\tx\\nb selection 4 4 focus 1" }));
}

TEST_F(DriverTextEditor, FindSelectsAndTheOtherMenuTagsChangeNothing)
{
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
