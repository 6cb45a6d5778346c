/*
 * Tests of commands that work on whole programs and on the plug-in's setup: splitting zones,
 * clearing programs, changing the output configuration, and the about box. Questions the code asks
 * are answered by a script, so an answer has to be queued before the call that asks, and the
 * alerts shown can be read back later. Results are checked in the sampler's programs and channels
 * and in the stored settings, which the output test puts back at its end.
 */
#include "controllers_full_support.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/editor/controllers/vstaboutdialog.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

// The full editor with the first program bound and in focus, which makes it the one that "Clear
// Current Program" means.
class ProgramOps : public FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        p = sampler->getProgramSlot(0);
        sampler->setFocusPatch(p);
    }

    // A program's zones as sorted texts like "48..59/1..127", keys before velocities, so that
    // comparisons don't depend on the order of the zones. The sorting is by text, not by number.
    static std::vector<std::string> keys(VstSamplerPatch* patch)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < patch->getSampleCount(); ++i)
            out.push_back(std::to_string(patch->getSample(i)->keyLow) + ".." + std::to_string(patch->getSample(i)->keyHigh)
                          + "/" + std::to_string(patch->getSample(i)->velocityLow) + ".."
                          + std::to_string(patch->getSample(i)->velocityHigh));
        std::sort(out.begin(), out.end());
        return out;
    }

    // The messages of the alerts asked since the script was last reset, in order; other kinds of
    // dialogs are left out.
    std::vector<std::string> alerts()
    {
        std::vector<std::string> out;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                out.push_back(asked.alert.message);
        return out;
    }

    VstSamplerPatch* p = nullptr;
};

} // namespace

TEST_F(ProgramOps, SplittingAtAKeyCutsOnlyTheZonesThatCrossIt)
{
    addZone(64, 48, 72);
    addZone(64, 60, 72); // starts on the key: stays whole
    VstSamplerPatch* hidden = p->newFolder();
    addZone(64, 40, 80, hidden);
    hidden->setHidden(true, false);
    // The split key goes to the upper part: 48..72 becomes 48..59 and 60..72. The result counts
    // the zones cut, not the zones made.
    EXPECT_EQ(full()->splitZones(60, 0, 0), 1);
    EXPECT_EQ(keys(p), (std::vector<std::string> { "48..59/1..127", "60..72/1..127", "60..72/1..127" }));
    // This zone crosses the key as well, but its folder is hidden, so it stays in one piece.
    EXPECT_EQ(keys(hidden), (std::vector<std::string> { "40..80/1..127" }));
    // The copy plays the same file.
    ASSERT_EQ(p->getSampleCount(), 3);
    // The upper part was added at the end, as the third zone, behind the two that were there
    // before.
    EXPECT_STREQ(p->getSample(2)->getSamplePath()->getCString(), p->getSample(0)->getSamplePath()->getCString());

    // A key of 0 leaves the keys alone. The three zones span 1..127, so each is cut at 64 into
    // 1..63 and 64..127, making six.
    EXPECT_EQ(full()->splitZones(0, 64, 2), 3);
    EXPECT_EQ(keys(p).front(), "48..59/1..63");
    EXPECT_EQ(p->getSampleCount(), 6);
    // No zone crosses key 60 or velocity 64 any more, so nothing is cut.
    EXPECT_EQ(full()->splitZones(60, 64, 1), 0);
}

TEST_F(ProgramOps, ClearCommandsEmptyProgramsAfterTheQuestion)
{
    addZone(64, 48, 72);
    VstSamplerPatch* other = sampler->getProgramSlot(3) ? sampler->getProgramSlot(3) : sampler->insertProgramSlot(3);
    addZone(64, 10, 20, other);
    platform::dialogs::script::answerButton(1); // "Cancel"
    full()->interpretCommand("Global", "Clear Current Program");
    EXPECT_EQ(p->getSampleCount(), 1);
    platform::dialogs::script::answerButton(0);
    full()->interpretCommand("Global", "Clear Current Program");
    EXPECT_EQ(p->getSampleCount(), 0);
    EXPECT_EQ(other->getSampleCount(), 1);

    // Focus and channel 2 are moved off their defaults first, so that the reset by "Clear All" can
    // be seen.
    sampler->setFocusChannel(5);
    sampler->setChannelProgram(2, 7, true, false);
    platform::dialogs::script::answerButton(0);
    full()->interpretCommand("Global", "Clear All");
    EXPECT_EQ(other->getSampleCount(), 0);
    EXPECT_EQ(sampler->getFocusChannel(), 0);
    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(sampler->getChannelProgram(channel), channel);
}

TEST_F(ProgramOps, OutputConfigurationIsCheckedAskedAndStored)
{
    const int32_t mono = sampler->getOutputCount(1);
    const int32_t stereo = sampler->getOutputCount(2);
    const int32_t surround = sampler->getOutputCount(6);
    VstSettingsGroup* group = sampler->getSettingsGroup();
    ASSERT_NE(group, nullptr);
    int32_t storedStereo = -1;
    group->getInt("numStereoOutputs", storedStereo);

    // The configuration in use: nothing asked.
    EXPECT_TRUE(full()->setOutputConfiguration(mono, stereo, surround));
    EXPECT_TRUE(alerts().empty());

    // A configuration without outputs is turned down with an alert before anything is stored.
    EXPECT_FALSE(full()->setOutputConfiguration(0, 0, 0));
    EXPECT_EQ(alerts(), (std::vector<std::string> { "At least one output is required." }));
    int32_t value = -1;
    group->getInt("numStereoOutputs", value);
    EXPECT_EQ(value, storedStereo);

    // Cancelled: nothing stored.
    platform::dialogs::script::answerButton(1);
    EXPECT_FALSE(full()->setOutputConfiguration(2, 3, 0));
    group->getInt("numStereoOutputs", value);
    EXPECT_EQ(value, storedStereo);

    // "Don't load, apply on reload", then "Cancel": nothing stored, the bank stays out.
    platform::dialogs::script::answerButton(1);
    platform::dialogs::script::answerButton(1);
    // Two questions use up the two answers, the bank's first and the configuration's second. The
    // result 1 means the bank is not to be loaded, 2 below that it is.
    EXPECT_EQ(full()->confirmOutputConfiguration(2, 3, 0), 1);
    group->getInt("numStereoOutputs", value);
    EXPECT_EQ(value, storedStereo);

    // Drops the alerts gathered so far, so that the count and the positions checked below start at
    // this call.
    platform::dialogs::script::reset();
    platform::dialogs::script::answerButton(0); // "Load, apply on reload"
    platform::dialogs::script::answerButton(0); // "Apply"
    platform::dialogs::script::answerButton(0); // "OK"
    EXPECT_EQ(full()->confirmOutputConfiguration(2, 3, 0), 2);
    int32_t m = -1, s = -1, f = -1, user = 0;
    group->getInt("numMonoOutputs", m);
    group->getInt("numStereoOutputs", s);
    group->getInt("num51Outputs", f);
    VstSettingsGroup("configuration").getInt("OutputsUserChange", user);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(user, 1);
    // Has to hold before the alerts are read by index.
    ASSERT_EQ(alerts().size(), 3u);
    EXPECT_EQ(alerts()[2], "Please reload Brisel to apply the changes.");
    EXPECT_NE(alerts()[0].find("\t=> 3  Stereo\n"), std::string::npos);
    // Outputs change only on reload.
    EXPECT_EQ(sampler->getOutputCount(2), stereo);
    // Settings outlast the test, so the old numbers and the user's flag are written back.
    group->setInt("numMonoOutputs", mono);
    group->setInt("numStereoOutputs", stereo);
    group->setInt("num51Outputs", surround);
    VstSettingsGroup("configuration").setInt("OutputsUserChange", 0);
}

} // namespace controllerstest

namespace controllerstest {

TEST_F(ProgramOps, TheAboutBoxTakesTheSizeOfTheSkinsTemplate)
{
    auto* dialog = new VstAboutDialog("3.5", " - thanks", nullptr);
    EXPECT_TRUE(dialog->builtFromTemplate());
    EXPECT_EQ(dialog->getFrame().getWidth(), 400);
    EXPECT_EQ(dialog->getFrame().getHeight(), 200);
    FTypes::String text;
    // Takes dialog by reference, so the same helper reads the second box after the pointer has
    // been set anew.
    auto textOf = [&](const char* name) {
        auto* value = static_cast<UValue*>(dialog->findValue(name));
        if (!value)
            return std::string("<none>");
        value->toString(text);
        return std::string(text.text());
    };
    EXPECT_EQ(textOf("version"), "3.5");
    // With a thanks text the line starts with 30 blanks, then the version, then the text itself.
    EXPECT_EQ(textOf("thanks"), std::string(30, ' ') + "3.5 - thanks");
    // The template shows both texts.
    EXPECT_NE(controlShowing(dialog, dialog->findValue("version")), nullptr);
    EXPECT_NE(controlShowing(dialog, dialog->findValue("thanks")), nullptr);
    dialog->release();

    dialog = new VstAboutDialog("3.5", "", nullptr);
    EXPECT_EQ(textOf("thanks"), "3.5");
    dialog->release();
}

} // namespace controllerstest
