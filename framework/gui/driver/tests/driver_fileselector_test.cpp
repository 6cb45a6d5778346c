/*
 * Drives the file selector through scripts, by its commands and by plain clicks and keys, and
 * checks which folder it shows, what it answers and which files it hands back. One fixture fills a
 * small tree and makes it the root, so paths are logged relative to it; the other points HOME at a
 * folder of its own and expects full paths. Both filter the log through selectorLines and compare
 * the lines in order. The click tests first run a script that logs the dialog's view frames, then
 * work out their click points from those.
 */
#include "driver_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::vector<std::string> selectorLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    // No prefix here is the start of another, so a line is kept at most once and the log's order
    // stays. Alert and modal lines are kept too, so an unexpected one breaks a comparison.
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
        // The base set-up comes first because the paths below are built on folder.
        DriverConfigRun::SetUp();
        files = folder + "/files";
        std::filesystem::create_directories(files + "/Drums");
        // Each file holds a single x, so the tests rest on names and extensions, not on sound
        // data. The temporary stream closes at the end of its statement, so the file is complete
        // before a script looks for it.
        for (const char* file : { "Drums/Kick.wav", "Drums/Snare.wav", "Drums/Hat.aif", "Pad.aif", "Song.wav" })
            std::ofstream(files + "/" + file) << "x";
    }
    std::vector<std::string> run(const std::string& script)
    {
        int32_t result = 0;
        auto lines = runScriptLines("window doc 0 0 300 200\nfsroot " + files + "\n" + script, result);
        // An EXPECT and not an ASSERT, as the latter returns without a value and works only in
        // void functions.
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
    // The list opens with the first type, so Pad.aif is missing until popup entry 0 shows both
    // types. Folders come first and end in a slash. The two chosen files follow the order of the
    // list, not the order in which they were selected.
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
    // The second dialog names no folder, only "-", yet lists Drums, where Kick.wav was chosen.
    // Hat.aif lies there too but is hidden by the WAVE type. Escape answers 0 and gives no chosen
    // line.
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
    // The answer is given before the dialog opens, because the alert comes up while Return is
    // being handled. "Song" gets the type's extension and meets the existing Song.wav; with answer
    // 1 no file is handed back. Kick.wav exists only inside Drums, so saving that name one level
    // up raises no alert.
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
    // Matches the start of a line only, since the view lines go on after the class name.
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
    // A loose bound out of 165600 pixels: it shows that something was drawn without tying the test
    // to exact shapes.
    EXPECT_GT(inked, 1000);
}

} // namespace

namespace {

// A dialog's layout as fsviews logs it: the frame of the first view of a class.
struct SelectorLayout
{
    // Keyed by class name; the four numbers are left, top, right and bottom.
    std::map<std::string, std::vector<int32_t>> frames;
    // The middle of the frame, moved right by dx from its left edge when dx is not 0.
    std::string at(const std::string& kind, int32_t dx = 0, int32_t dy = -1) const
    {
        // Throws when the class was not logged, so the tests assert its count before they call
        // this.
        const std::vector<int32_t>& f = frames.at(kind);
        // A negative dx counts back from the right edge. For a frame of 10 20 110 60, dx 30 gives
        // x 40, dx -20 gives 90 and 0 gives 60. For y it is a negative dy that means the middle,
        // here 40, while dy 9 gives 29.
        const int32_t x = dx > 0 ? f[0] + dx : dx < 0 ? f[2] + dx : (f[0] + f[2]) / 2;
        const int32_t y = dy >= 0 ? f[1] + dy : (f[1] + f[3]) / 2;
        return std::to_string(x) + " " + std::to_string(y);
    }
};

class DriverSelectorHome : public DriverConfigRun
{
protected:
    void SetUp() override
    {
        DriverConfigRun::SetUp();
        const char* old = std::getenv("HOME");
        // Copied into a string because the setenv below may invalidate the pointer from getenv.
        savedHome = old ? old : "";
        home = folder + "/home";
        std::filesystem::create_directories(home + "/Samples");
        std::ofstream(home + "/Samples/Loop.wav") << "x";
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        // HOME belongs to the whole process, so it is put back for the tests that run after this
        // one.
        setenv("HOME", savedHome.c_str(), 1);
        DriverConfigRun::TearDown();
    }
    std::vector<std::string> run(const std::string& script)
    {
        int32_t result = 0;
        auto lines = runScriptLines("window doc 0 0 300 200\n" + script, result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        return selectorLines(lines);
    }
    SelectorLayout layout()
    {
        int32_t result = 0;
        SelectorLayout out;
        // Opens a dialog just to log its views and cancels it. The frames hold for later runs
        // because those open the same window size.
        for (const std::string& l : runScriptLines("window doc 0 0 300 200\nfileselector 0 -\nfsviews\nfscancel\n", result)) {
            std::istringstream in(l);
            std::string word, kind;
            in >> word >> kind;
            std::vector<int32_t> frame(4);
            // A line counts only if all four numbers can be read, and a class already seen keeps
            // its first frame.
            if (word == "fsview" && (in >> frame[0] >> frame[1] >> frame[2] >> frame[3]) && !out.frames.count(kind))
                out.frames[kind] = frame;
        }
        return out;
    }
    std::string home;
    std::string savedHome;
};

} // namespace

TEST_F(DriverSelectorHome, ClicksAloneTakeADialogFromItsStartDownAndUpToTmp)
{
    const SelectorLayout views = layout();
    ASSERT_EQ(views.frames.count("UTextButton"), 1u) << "the Up button";
    ASSERT_EQ(views.frames.count("UStringList"), 1u);
    ASSERT_EQ(views.frames.count("URowColumn"), 1u) << "Cancel and OK";
    const std::string up = "fsclick " + views.at("UTextButton") + "\n";
    // 30 in from the left and 9 down from the top falls in the first row, which is Samples/ at
    // first and Loop.wav after the double click.
    const std::string firstRow = views.at("UStringList", 30, 9);
    const std::string ok = "fsclick " + views.at("URowColumn", -20) + "\n";
    const std::string cancel = "fsclick " + views.at("URowColumn", 20) + "\n";
    // The three Ups lead from Samples to home, to folder and to its parent, so the test needs
    // folder to lie directly in /tmp.
    auto lines = run("fileselector 0 -\n"
                     "fslist\n"
                     "fsclick " + firstRow + " 2\n"
                     "fslist\n"
                     "fsclick " + firstRow + "\n" + ok +
                     "fileselector 0 -\n"
                     "fslist\n" + up + up + up +
                     "fslist\n"
                     "fspicture " + folder + "/tmp.png\n" + cancel);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "folder " + home + ": Samples/") << "a first dialog starts at home";
    EXPECT_EQ(lines[1], "folder " + home + "/Samples: Loop.wav") << "a double click goes down";
    EXPECT_EQ(lines[2], "selector answers 1");
    EXPECT_EQ(lines[3], "chosen " + home + "/Samples/Loop.wav");
    EXPECT_EQ(lines[4], "folder " + home + "/Samples: Loop.wav") << "the next starts where that one ended";
    // Only the start is compared, as the contents of /tmp differ between machines.
    EXPECT_EQ(lines[5].rfind("folder /tmp: ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6], "selector answers 0");
    platform::image::Pixels picture;
    std::string error;
    ASSERT_TRUE(platform::image::readPngFile(folder + "/tmp.png", picture, error)) << error;
}

TEST_F(DriverSelectorHome, APathTypedIntoTheFolderFieldIsGoneTo)
{
    const SelectorLayout views = layout();
    ASSERT_EQ(views.frames.count("UTextEdit"), 1u) << "the folder field";
    // Keys are sent one by one after a click on the field, and Return goes to the path. The second
    // path, /no, must not exist on the machine for the folder to stay at /tmp.
    auto lines = run("fileselector 0 -\n"
                     "fsclick " + views.at("UTextEdit") + "\n"
                     "key slash\nkey t\nkey m\nkey p\nkey Return\n"
                     "fslist\n"
                     "fsclick " + views.at("UTextEdit") + "\n"
                     "key slash\nkey n\nkey o\nkey Return\n"
                     "fslist\n"
                     "fscancel\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("folder /tmp: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("folder /tmp: ", 0), 0u) << "a path that is no folder leaves it where it was";
    EXPECT_EQ(lines[2], "selector answers 0");
}
