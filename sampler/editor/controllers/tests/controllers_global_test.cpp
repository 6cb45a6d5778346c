/*
 * Tests the global page with its sixteen channel rows, following edits from the page's values to
 * the sampler's slots, the rendered sound, the bank chunk and the state saved by the host. Rows
 * count from 1 and slots from 0, so "MidiChannel1" belongs to slot 0; MIDI channels are likewise
 * shown one higher than they are stored. Some buttons act only while Command is held, which the
 * tests imitate through the modifiers on gController and undo afterwards.
 */
#include "controllers_test_support.h"

#include "framework/base/cmarray.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/editor/controllers/vstopeditor.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

class GlobalPage : public EditorFixture
{
protected:
    VsGlobalEditorController* page()
    {
        return static_cast<VsGlobalEditorController*>(editor()->findControllerObject("global", "VsGlobalEditorController"));
    }
    // Gives the channel as the engine stores it, from 0; the page shows it one higher.
    int32_t slotChannel(int32_t slot) { return sampler->getVoices()->getSlot(slot)->getMidiChannel(); }

    // The energy of the first block of a note on MIDI channel 1, through the
    // host; the note is over when this returns.
    double noteEnergy()
    {
        EXPECT_EQ(host.sendMidi(0x90, 60, 100, 0), 0);
        EXPECT_EQ(host.render(kBlock), 0);
        double sum = 0;
        // Sums the squared samples, so the ratio of two results is a power ratio and becomes
        // decibels with 10 * log10.
        for (int32_t f = 0; f < kBlock; ++f)
            sum += double(host.output(0, 0)[size_t(f)]) * host.output(0, 0)[size_t(f)];
        EXPECT_EQ(host.sendMidi(0x80, 60, 0, 0), 0);
        // Renders until the released voice has ended, but for 64 blocks at most so that a voice
        // that never ends fails the test and does not hang it. A leftover tail would be added to
        // the next measurement.
        for (int32_t b = 0; b < 64 && voices->getActiveCount() > 0; ++b)
            EXPECT_EQ(host.render(kBlock), 0);
        EXPECT_EQ(voices->getActiveCount(), 0);
        return sum;
    }

    // Channel c's volume as the bank chunk stores it in the globals.
    float storedChannelVolume(int32_t c)
    {
        void* data = nullptr;
        const int32_t size = sampler->getChunk(&data, false);
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Looks for the tag of the globals and uses the first match. The volumes start 16 bytes
        // after the start of the tag with 4 bytes each, so channel 1 is at bytes 20 to 23. The
        // bound of 20 + 4 * c keeps the whole float inside the chunk.
        for (int32_t at = 0; bytes && at + 20 + 4 * c <= size; ++at) {
            if (std::memcmp(bytes + at, "BrGl", 4) != 0)
                continue;
            const unsigned char* v = bytes + at + 16 + 4 * c;
            // The float is stored with its highest byte first. It is put together by shifts, which
            // works on any host byte order, and then copied bit for bit into a float.
            const uint32_t bits = uint32_t(v[0]) << 24 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 8 | v[3];
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        ADD_FAILURE() << "no globals in the bank chunk";
        return -1;
    }

    // Returns the text of the field, not its number, so that sign and format are checked too. The
    // row counts from 1.
    std::string shownVolume(int32_t row)
    {
        FTypes::String text;
        static_cast<UValue*>(page()->findValue(("ChannelVolume" + std::to_string(row)).c_str()))->toString(text);
        return text.text();
    }
};

} // namespace

TEST_F(GlobalPage, AMidiChannelEditReachesTheEngineAndLightsItsLamp)
{
    ASSERT_NE(page(), nullptr);
    // The lamps follow the channel of the current row, so row 1 is made current before it is
    // edited.
    sampler->setFocusChannel(0);
    page()->setValueNotifyOf("MidiChannel1", 7);
    EXPECT_EQ(slotChannel(0), 6);
    UValueContainer& lamps = editor()->getEditorValues();
    // All sixteen lamps are checked, since the lamp of the old channel must also go out. They are
    // among the editor's values, not the page's.
    for (int32_t n = 1; n <= 16; ++n)
        EXPECT_EQ(lamps.getValueOf(("midiSelected" + std::to_string(n)).c_str()), n == 7 ? 1 : 0) << n;
}

TEST_F(GlobalPage, ResetMidiChannelsActsOnlyWithCommandHeld)
{
    // Every slot starts on the same channel, so a reset that skips a slot shows up, except for
    // slot 3, whose own channel this is.
    for (int32_t slot = 0; slot < 16; ++slot)
        sampler->getVoices()->setSlotMidiChannel(slot, 3);
    page()->setValueNotifyOf("resetMidiChannel", 1);
    for (int32_t slot = 0; slot < 16; ++slot)
        ASSERT_EQ(slotChannel(slot), 3) << "nothing without Command";
    gController->setKeyModifiers(UKeyCode::kCommand);
    // Writing 0 first makes the 1 a fresh press, whatever the earlier click left in the value.
    page()->setValueNotifyOf("resetMidiChannel", 0);
    page()->setValueNotifyOf("resetMidiChannel", 1);
    for (int32_t slot = 0; slot < 16; ++slot) {
        EXPECT_EQ(slotChannel(slot), slot);
        EXPECT_EQ(page()->getValueOf(("MidiChannel" + std::to_string(slot + 1)).c_str()), slot + 1);
    }
}

TEST_F(GlobalPage, TheProgramMenuNumbersItsSlotsAndMarksEmptyOnes)
{
    sampler->setPatchName(sampler->getProgramSlot(0), "Piano");
    // Slots 98 and 99 are either side of the step from two to three digits: they are shown as 99
    // and 100.
    sampler->setPatchName(sampler->getProgramSlot(98), "Bells");
    sampler->setPatchName(sampler->getProgramSlot(99), "Organ");
    page()->fillProgramMenu();
    UMenu* menu = page()->getProgramMenu();
    ASSERT_EQ(menu->countItems(), 128);
    EXPECT_STREQ(menu->getItem(0)->getTitle(), "01. Piano");
    EXPECT_STREQ(menu->getItem(98)->getTitle(), "99. Bells");
    EXPECT_STREQ(menu->getItem(99)->getTitle(), "100. Organ");
    for (int32_t n = 0; n < 128; ++n) {
        const std::string title = menu->getItem(n)->getTitle();
        // An empty slot has the bare title "?". The others start with a number padded to two
        // digits, so slot 8 gives "09. " with 4 characters and slot 99 gives "100. " with 5.
        if (!sampler->getProgramSlot(n))
            EXPECT_EQ(title, "?") << n;
        else
            EXPECT_EQ(title.substr(0, n + 1 < 100 ? 4 : 5), std::string(n + 1 < 10 ? "0" : "") + std::to_string(n + 1) + ". ") << n;
    }
}

TEST_F(GlobalPage, ALowRangeAboveTheHighEndSnapsToIt)
{
    page()->setValueNotifyOf("ChannelHiRange3", 70);
    // The end being edited gives way, not the other one: 90 is above the high end of 70 and
    // becomes 70. Further down, a high end of 10 is below the low end and also becomes 70.
    page()->setValueNotifyOf("ChannelLoRange3", 90);
    EXPECT_EQ(page()->getValueOf("ChannelLoRange3"), 70);
    VstSamplerChannel* slot = sampler->getVoices()->getSlot(2);
    EXPECT_EQ(slot->keyRangeLow.load(), 70);
    EXPECT_EQ(slot->keyRangeHigh.load(), 70);
    page()->setValueNotifyOf("ChannelHiRange3", 10);
    EXPECT_EQ(page()->getValueOf("ChannelHiRange3"), 70);
}

TEST_F(GlobalPage, TheCurrentRowCannotBeDeselected)
{
    page()->setValueNotifyOf("PatchSelect4", 1);
    EXPECT_EQ(sampler->getFocusChannel(), 3);
    // Switching off the current row is refused, as one row has to stay current; the value returns
    // to 1.
    page()->setValueNotifyOf("PatchSelect4", 0);
    EXPECT_EQ(page()->getValueOf("PatchSelect4"), 1);
    EXPECT_EQ(page()->getValueOf("PatchSelect1"), 0);
}

// "Clear Program" and "Clear All" ask their questions: Cancel leaves every
// program, the other answer clears; either way the button goes dark again.
TEST_F(GlobalPage, TheClearButtonsAskBeforeClearingAndGoDarkOnceAnswered)
{
    bind(0, 0);
    // The slot may be empty, in which case a program is put there first, so that there is a second
    // program to be cleared or spared.
    VstSamplerPatch* other = sampler->getProgramSlot(3) ? sampler->getProgramSlot(3) : sampler->insertProgramSlot(3);
    ASSERT_NE(other, nullptr);
    struct Case
    {
        const char* button;
        const char* question;
        // Whether the button also clears programs other than the current one.
        bool clearsOther;
    };
    for (const Case& c : { Case { "clearSelect", "Are you sure you want to clear the current program?", false },
                           Case { "clearAll", "Are you sure you want to clear all programs?", true } }) {
        SCOPED_TRACE(c.button);
        // Zones are added on each pass because the pass before cleared some. The counts are taken
        // afterwards, as the other program keeps its zone from the first pass and starts the
        // second with two.
        addZone(1000);
        addZone(1000, 10, 20, other);
        const int32_t own = program->getSampleCount(), others = other->getSampleCount();
        // Forgets the questions of the previous pass; otherwise the count of one below would
        // include them.
        platform::dialogs::script::reset();
        platform::dialogs::script::answerButton(1); // "Cancel"
        page()->setValueNotifyOf(c.button, 1);
        const auto asked = platform::dialogs::script::asked();
        ASSERT_EQ(asked.size(), 1u) << "no question";
        EXPECT_EQ(asked[0].alert.message, c.question);
        EXPECT_EQ(program->getSampleCount(), own);
        EXPECT_EQ(other->getSampleCount(), others);
        EXPECT_EQ(page()->getValueOf(c.button), 0) << "lit after Cancel";
        // Button 0 is the answer that confirms, so the second press clears.
        platform::dialogs::script::answerButton(0);
        page()->setValueNotifyOf(c.button, 1);
        EXPECT_EQ(program->getSampleCount(), 0);
        EXPECT_EQ(other->getSampleCount(), c.clearsOther ? 0 : others);
        EXPECT_EQ(page()->getValueOf(c.button), 0) << "lit after clearing";
    }
}

// The Reset buttons act only with Command held, and are buttons, not
// switches: a click leaves them dark whether or not it acted.
TEST_F(GlobalPage, TheResetButtonsGoDarkOnceHandled)
{
    for (const char* button : { "resetProgram", "resetMidiChannel", "resetPan", "resetTranspose", "resetCurve" })
        for (const int32_t modifiers : { 0, int32_t(UKeyCode::kCommand) }) {
            SCOPED_TRACE(std::string(button) + (modifiers ? " with Command" : ""));
            gController->setKeyModifiers(modifiers);
            page()->setValueNotifyOf(button, 1);
            EXPECT_EQ(page()->getValueOf(button), 0) << "lit after the click";
        }
    // The last pass of the loop leaves Command set.
    gController->setKeyModifiers(0);
    // Once dark, the next click acts again.
    page()->setValueNotifyOf("ChannelTranspose5", 12);
    gController->setKeyModifiers(UKeyCode::kCommand);
    page()->setValueNotifyOf("resetTranspose", 1);
    gController->setKeyModifiers(0);
    // The loop above has already pressed this button, so a reset from 12 to 0 proves that it can
    // be pressed again.
    EXPECT_EQ(page()->getValueOf("ChannelTranspose5"), 0);
    EXPECT_EQ(sampler->getVoices()->getSlot(4)->transpose.load(), 0);
}

TEST_F(GlobalPage, TheToolTipDescribesTheCurrentProgram)
{
    bind(0, 0);
    addZone(1000);
    addZone(1000);
    program->category = 3;
    program->subCategory = 1;
    // The categories were written straight into the program, which the editor cannot notice; the
    // notification makes it renew the tip text.
    editor()->notify(IVsEditor::kNotifyFocusChanged);
    auto* tips = static_cast<VsToolTipDisplay*>(editor()->findControllerObject("tipDisplay", "VsToolTipDisplay"));
    ASSERT_NE(tips, nullptr);
    const std::string text = tips->getText();
    const std::string category = std::string("Category: ") + VsPatchCategory::getCategoryName({ 3, 0 }, false) + " - "
                               + VsPatchCategory::getName({ 3, 1 }, false) + "\n";
    // Only the beginning is compared, which fixes the category as the first line; the sample count
    // may come anywhere after it.
    EXPECT_EQ(text.substr(0, category.size()), category);
    EXPECT_NE(text.find("Contains 2 Samples\n"), std::string::npos) << text;
}

TEST_F(GlobalPage, ThePageBuildsSixteenRowsBoundToTheirOwnValues)
{
    openEditor();
    pressPage(BriselEditor::kPageGlobal);
    EXPECT_EQ(page()->getRowNumber(), 0);
    UView* container = editor()->getPageContainer();
    ASSERT_NE(container, nullptr);
    CmArray columns;
    container->collectViewsOfKind("URowColumn", &columns, true);
    ASSERT_EQ(columns.getCount(), 1);
    auto* column = static_cast<UView*>(columns.at(0));
    EXPECT_EQ(column->getSubviewCount(), 16);
    // A row's controls show that row's values, its own program among them.
    CmArray controls;
    // The second subview is row 2. It is used because mixing it up with row 1 would show, whereas
    // row 1 could pass by accident.
    column->getNextSubview(column->getFirstSubview())->collectViewsOfKind("UControl", &controls, true);
    bool secondRowName = false;
    bool secondRowProgram = false;
    bool otherRow = false;
    for (int32_t i = 0; i < controls.getCount(); ++i) {
        UValue* v = static_cast<UControl*>(controls.at(i))->getValue();
        // Compares the value objects themselves, not what they contain, since two rows may well
        // show equal numbers. One matching control in the row is enough.
        secondRowName |= v == page()->findValue("PatchName2");
        secondRowProgram |= v == page()->findValue("PatchMenu2");
        // Catches a control bound to row 1 or to the editor's current program.
        otherRow |= v == page()->findValue("PatchMenu1") || v == editor()->findValue("currentProgramName");
    }
    EXPECT_TRUE(secondRowName);
    EXPECT_TRUE(secondRowProgram);
    EXPECT_FALSE(otherRow);
    // "editor:" names reach the editor's own values.
    EXPECT_EQ(page()->findValue("editor:currentProgramName"), editor()->findValue("currentProgramName"));
}

TEST_F(GlobalPage, AChannelVolumeEditSoundsIsSavedAndComesBack)
{
    addZone(4000);
    bind(0, 0);
    openEditor();
    pressPage(BriselEditor::kPageGlobal);
    // Measured before any edit, as the reference for the gain.
    const double before = noteEnergy();
    ASSERT_GT(before, 0.0);

    // Typed as the field shows it: +1.5 dB.
    static_cast<UValue*>(page()->findValue("ChannelVolume1"))->fromString("+1.5");
    // +1.5 dB is a factor of 10^(1.5 / 20), about 1.189.
    const double gain = std::pow(10.0, 1.5 / 20.0);
    EXPECT_EQ(shownVolume(1), "+1.5");
    EXPECT_NEAR(sampler->getChannelVolume(0), gain, 1e-5);
    EXPECT_FLOAT_EQ(sampler->getChannelVolume(1), 1.0f) << "the other channels keep theirs";
    EXPECT_NEAR(10.0 * std::log10(noteEnergy() / before), 1.5, 0.01) << "louder by what the field shows";

    // A note that sounds while the volume moves follows it.
    ASSERT_EQ(host.sendMidi(0x90, 60, 100, 0), 0);
    ASSERT_EQ(host.render(kBlock), 0);
    Voice* held = voices->getActiveHead();
    ASSERT_NE(held, nullptr);
    // Taken while the channel is at +1.5 dB, so the change to -6 dB is one of -7.5 dB and the
    // ratio expected below is about 0.422.
    const double heldBefore = held->volume;
    static_cast<UValue*>(page()->findValue("ChannelVolume1"))->fromString("-6");
    // The running voice takes over the new volume when the next block is rendered.
    ASSERT_EQ(host.render(kBlock), 0);
    EXPECT_NEAR(held->volume / heldBefore, std::pow(10.0, -6.0 / 20.0) / gain, 1e-4);
    ASSERT_EQ(host.sendMidi(0x80, 60, 0, 0), 0);
    // Back to +1.5 dB, the value that the chunk and the saved state are compared with from here
    // on.
    static_cast<UValue*>(page()->findValue("ChannelVolume1"))->fromString("+1.5");

    EXPECT_NEAR(storedChannelVolume(0), gain, 1e-5);
    EXPECT_FLOAT_EQ(storedChannelVolume(1), 1.0f);

    // Leaves the page and returns, so the field has to show what the sampler holds.
    pressPage(BriselEditor::kPageSound);
    pressPage(BriselEditor::kPageGlobal);
    EXPECT_EQ(shownVolume(1), "+1.5");

    // Saved with the host's song, then changed, then the song opened again.
    aukit::SavedState state;
    ASSERT_EQ(host.saveState(state), 0);
    // Changes the volume after saving, so that the restored +1.5 cannot simply be the value that
    // was still there.
    static_cast<UValue*>(page()->findValue("ChannelVolume1"))->fromString("0");
    ASSERT_EQ(shownVolume(1), "0");
    ASSERT_EQ(host.restoreState(state), 0);
    // Lets pending interface work run, so that the field can catch up with the restored state.
    pluginUIPump();
    EXPECT_EQ(shownVolume(1), "+1.5");
    EXPECT_NEAR(sampler->getChannelVolume(0), gain, 1e-5);
}

} // namespace controllerstest
