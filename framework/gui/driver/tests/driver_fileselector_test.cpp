#include "driver_test_support.h"

#include <filesystem>
#include <fstream>

namespace {

std::vector<std::string> selectorLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        for (const char* prefix : { "folder ", "selector ", "chosen ", "alert ", "modal " })
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
    return out;
}

class DriverSelector : public DriverConfigRun
{
protected:
    void SetUp() override
    {
        DriverConfigRun::SetUp();
        files = folder + "/files";
        std::filesystem::create_directories(files + "/Drums");
        for (const char* file : { "Drums/Kick.wav", "Drums/Snare.wav", "Drums/Hat.aif", "Pad.aif", "Song.wav" })
            std::ofstream(files + "/" + file) << "x";
    }
    std::vector<std::string> run(const std::string& script)
    {
        int32_t result = 0;
        auto lines = runScriptLines("window doc 0 0 300 200\nfsroot " + files + "\n" + script, result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        return selectorLines(lines);
    }
    std::string files;
};

TEST_F(DriverSelector, AScriptOpensTwoFilesThroughTheTypePopup)
{
    auto lines = run("fileselector 1 " + files + " WAVE_File:wav:WAVE AIFF_File:aif:AIFF\n"
                     "fslist\n"
                     "fspopup 0\n"
                     "fsopen Drums\n"
                     "fslist\n"
                     "fsselect Snare.wav\n"
                     "fsselect Hat.aif add\n"
                     "fsok\n");
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "folder .: Drums/ Song.wav",
                         "folder .: Drums/ Pad.aif Song.wav",
                         "folder Drums: Hat.aif Kick.wav Snare.wav",
                         "selector answers 2",
                         "chosen Drums/Hat.aif",
                         "chosen Drums/Snare.wav",
                     }));
}

TEST_F(DriverSelector, TheNextOpenDialogStartsWhereTheLastWaveFileCameFrom)
{
    auto lines = run("fileselector 0 - WAVE_File:wav:WAVE\n"
                     "fsfolder " + files + "/Drums\n"
                     "fsselect Kick.wav\n"
                     "fsok\n"
                     "fileselector 0 - WAVE_File:wav:WAVE\n"
                     "fslist\n"
                     "key Escape\n");
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "selector answers 1",
                         "chosen Drums/Kick.wav",
                         "folder Drums: Kick.wav Snare.wav",
                         "selector answers 0",
                     }));
}

TEST_F(DriverSelector, SavingOverAFileAsksAndReturnPressesOK)
{
    auto lines = run("answer 1\n"
                     "fileselector 2 " + files + " WAVE_File:wav:WAVE\n"
                     "fsname Song\n"
                     "key Return\n"
                     "fileselector 2 " + files + " WAVE_File:wav:WAVE\n"
                     "fsname Kick\n"
                     "key Return\n");
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "alert Do you want to replace Song.wav?",
                         "selector answers 0",
                         "selector answers 1",
                         "chosen Kick.wav",
                     }));
}

TEST_F(DriverSelector, TheSceneShowsTheListThePopupAndTheButtons)
{
    auto px = draw("dialogs-fileselector", 460, 360);
    auto has = [&](const std::string& prefix) {
        for (const std::string& l : logLines)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has("entries Drums/ Kick.wav Snare.wav"));

    EXPECT_TRUE(has("view UStringList "));
    EXPECT_TRUE(has("view UOptionMenu "));
    EXPECT_TRUE(has("view URowColumn "));
    int32_t inked = 0;
    for (int32_t y = 0; y < 360; y++)
        for (int32_t x = 0; x < 460; x++)
            inked += px.at(x, y) != 0 ? 1 : 0;
    EXPECT_GT(inked, 1000);
}

} // namespace
