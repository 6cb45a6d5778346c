/*
 * Runs scripts over the preference editor and the organise dialog and checks both the logged state
 * and the files left behind. The fixture's run keeps the lines for pages, marks, lists and files
 * and drops the rest. Each test edits something, closes the dialog by a given button and then
 * compares the values in memory with what was written to disk.
 */
#include "driver_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Scripts over the preference editor and the organise dialog, with the
// preferences folder in the test's own folder.
class DriverPreferences : public DriverConfigRun
{
protected:
    std::vector<std::string> run(const std::string& script)
    {
        return runApp(script, { "editor", "prefs", "defaults", "page", "mark", "organize", "list", "files",
                                "modal" });
    }
};

TEST_F(DriverPreferences, CancelDropsApplyKeepsOpenAndOKWritesTheDefaults)
{
    // Button -1 cancels, 1000 applies and 1 confirms. The first Rate of 48 is dropped, so 44
    // remains. The second is applied before the cancel and survives it, while the Volume of 5
    // typed after the apply is lost. Just the last close, with Volume 7, writes the defaults file.
    auto lines = run("prefeditor\n"
                     "prefedit Rate 48\n"
                     "prefpress -1\n"
                     "prefeditor\n"
                     "prefedit Rate 48\n"
                     "prefpress 1000\n"
                     "prefpage 1\n"
                     "prefedit Volume 5\n"
                     "prefpress -1\n"
                     "prefeditor\n"
                     "prefedit Volume 7\n"
                     "prefpress 1\n");
    // Each close logs the preferences and whether the defaults file exists. The third opening is
    // on General because that page was showing when the editor last closed.
    std::vector<std::string> expected { "editor opens on Audio",       "prefs Show_Tips=0 Volume=10 Rate=44",
                                        "defaults file no",            "editor opens on Audio",
                                        "page General",                "prefs Show_Tips=0 Volume=10 Rate=48",
                                        "defaults file no",            "editor opens on General",
                                        "prefs Show_Tips=0 Volume=7 Rate=48", "defaults file yes" };
    EXPECT_EQ(lines, expected);
}

TEST_F(DriverPreferences, StoreColumnMarksChooseWhatAConfigurationHolds)
{
    // Button 1005 has to come before the marks, and 1002 stores what is marked under the given
    // name. General is marked twice, which turns it off again and leaves Audio alone.
    auto lines = run("prefeditor presets\n"
                     "prefpress 1005\n"
                     "prefmark Audio\n"
                     "prefmark General\n"
                     "prefmark General\n"
                     "prefname Audio_Only\n"
                     "prefpress 1002\n"
                     "prefpress -1\n");
    // The page it opens on is the one an earlier run left.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("editor opens on ", 0), 0u);
    lines.erase(lines.begin());
    std::vector<std::string> expected { "mark Audio on", "mark General on", "mark General off",
                                        "prefs Show_Tips=0 Volume=10 Rate=44", "defaults file no" };
    EXPECT_EQ(lines, expected);
    std::string text;
    // Searches the whole tree, so the test does not depend on the subfolder in which presets are
    // kept.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder + "/config"))
        if (e.path().filename() == "Audio Only.xml") {
            std::ifstream in(e.path());
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    // A missing file would also leave the text empty, and the check for an absent Volume would
    // then pass for nothing.
    ASSERT_FALSE(text.empty()) << "no stored preset";
    // Rate is on the marked Audio page and Volume on the unmarked General page, so the first must
    // be stored and the second must not.
    EXPECT_NE(text.find("DriverPreferencesRate"), std::string::npos);
    EXPECT_EQ(text.find("DriverPreferencesVolume"), std::string::npos);
}

TEST_F(DriverPreferences, OrganizingCancelsWithoutChangesAndOKAppliesBoth)
{
    // Both halves remove an entry with 96550 and rename one with 96549. The first closes with
    // 96548, which drops both changes, so list and files stay as they were. In the second,
    // removing entry 1 takes out Beta and moves Fixed to index 1, where the next removal has no
    // effect. Closing with 96547 then applies the rest, giving Renamed,Fixed.
    auto lines = run("organize folder\n"
                     "organizeselect 1\n"
                     "prefpress 96550\n"
                     "organizeselect 0\n"
                     "prefname Renamed\n"
                     "prefpress 96549\n"
                     "prefpress 96548\n"
                     "organize memory\n"
                     "organizeselect 1\n"
                     "prefpress 96550\n"
                     "organizeselect 1\n"
                     "prefpress 96550\n"
                     "organizeselect 0\n"
                     "prefname Renamed\n"
                     "prefpress 96549\n"
                     "prefpress 96547\n");
    std::vector<std::string> expected { "organize Alpha,Beta",       "list Alpha,Beta",
                                        "files Alpha.xml,Beta.xml",  "organize Alpha,Beta,Fixed",
                                        "list Renamed,Fixed" };
    EXPECT_EQ(lines, expected);
}

} // namespace
