/*
 * Drives the quick controls page of an open editor by setting its named values, then checks what
 * reaches the zone, the program's VsUserParamSet and the effects page. The assignment menu comes
 * from a parameter file that the fixture writes into the bundle before the instrument is made.
 * Tests call open() first, which makes the zone and opens the editor, and then work through
 * page(). Value names count from 1 while the set, getParamValue and wasChanged count from 0, so
 * "select3" belongs to control 2.
 */
#include "controllers_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/lists/umenu.h"
#include "platform/bundle/image.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

// The host's automation record of our unit: "id value".
class QuickAutomationLog
{
public:
    explicit QuickAutomationLog(aukit::MusicDevice* unit)
        : unit(unit)
    {
        // The listener is registered under this object's address and removed with the same pair in
        // the destructor, so the log has to stay where it was built while it listens.
        aukit::addParameterListener(&QuickAutomationLog::hear, this);
    }
    ~QuickAutomationLog() { aukit::removeParameterListener(&QuickAutomationLog::hear, this); }
    // A copy would have an address of its own that was never registered, so it would hear nothing.
    QuickAutomationLog(const QuickAutomationLog&) = delete;
    QuickAutomationLog& operator=(const QuickAutomationLog&) = delete;

    // Static because the listener is a plain function; self is the pointer handed over at
    // registration.
    static void hear(void* self, const aukit::ParameterEvent& e)
    {
        auto* log = static_cast<QuickAutomationLog*>(self);
        // Registration names no unit, so events of other units have to be dropped here, as are
        // events that are no value change.
        if (e.unit == log->unit && e.kind == aukit::kParameterEventValueChange)
            log->ids.push_back(int32_t(e.id));
    }

    aukit::MusicDevice* unit;
    // Only the ids are kept, one entry for each value change in the order heard; the values are
    // not recorded.
    std::vector<int32_t> ids;
};

// The ids double as the choices of the select values: 0 assigns Volume and 1 assigns Pan. Since 0
// is a real parameter, an unassigned control is told by kNotAssigned and not by 0.
const char* const kQuickUserParams = "<VSTParametersStructure><Group name=\"Zone\">"
                                     "<Param name=\"Volume\" id=\"0\"/><Param name=\"Pan\" id=\"1\"/></Group>"
                                     "</VSTParametersStructure>";

class QuickControls : public EditorFixture
{
protected:
    // The override belongs to the platform layer and would outlast the fixture. The destructor
    // runs after TearDown, so the folder set in writeUserParams stays in force for the whole test.
    ~QuickControls() override { platform::bundle::setContentsFolderOverride(""); }

    // The editor and its pages are made with the instrument: the file must
    // be in place before.
    void SetUp() override
    {
        // The virtual call is made from SetUp and not from a constructor, where a derived
        // fixture's userParams() would not be reached yet.
        writeUserParams(userParams());
        EditorFixture::SetUp();
    }
    // Derived fixtures swap the file by overriding this. It is asked once per test, before the
    // instrument exists, so a later change of its result has no effect.
    virtual std::string userParams() const { return kQuickUserParams; }

    // Points the platform at the test bundle and writes the file there. The Resources folder must
    // exist already: the stream makes no folders, and a failed open is not reported. The stream
    // closes on return, so the file is complete before the instrument is made.
    void writeUserParams(const std::string& content)
    {
        platform::bundle::setContentsFolderOverride(bundle.bundle + "/Contents");
        std::ofstream out(bundle.bundle + "/Contents/Resources/userparams.vstxml", std::ios::binary);
        out << content;
    }
    // The zone is made current before the editor opens, and the notification then tells the open
    // editor about it. Tests that read or write zone rely on this having run.
    void open()
    {
        bind(0, 0);
        zone = addZone(1000);
        sampler->changeCurrentSample(zone);
        openEditor();
        editor()->notify(IVsEditor::kNotifySampleChanged);
    }
    // The page is looked up anew on each call. The cast does not check the type, and a failed
    // lookup comes back as null, which is why the tests assert on it before using it.
    VsQuickControlsEditor* page()
    {
        return static_cast<VsQuickControlsEditor*>(
            editor()->findControllerObject("quickControls", "VsQuickControlsEditor"));
    }
    // Null until open() has run.
    VstSample* zone = nullptr;
};

class QuickControlsTruncated : public QuickControls
{
protected:
    // The first 40 characters end after "Zon" in the name of the first group, so the file breaks
    // off inside a tag: no parameter has been listed and nothing is closed.
    std::string userParams() const override { return std::string(kQuickUserParams).substr(0, 40); }
};

} // namespace

// Follows one assignment through its life: choosing Pan enables the target field and names it,
// turning the knob writes zone parameter 1 and is heard by the host, and taking the assignment
// away disables the target and edit fields again.
TEST_F(QuickControls, AnAssignedZoneParameterDrivesTheInstrument)
{
    open();
    ASSERT_NE(page(), nullptr);
    ASSERT_GT(page()->getMenu()->countItems(), 2);
    EXPECT_STREQ(page()->getMenu()->getItem(0)->getTitle(), "Not assigned");

    page()->setValueNotifyOf("select3", 1); // Pan
    // "select3" is control 2, so its fields are found at the tag bases plus 2.
    EXPECT_TRUE(page()->findValueByTag(VsQuickControlsEditor::kTagTarget + 2)->isEnabled());
    FTypes::String name;
    page()->toStringOf("target3", name);
    EXPECT_STREQ(name.text(), "Pan");
    auto* knob = static_cast<UValue*>(page()->findValue("param3"));
    ASSERT_NE(knob, nullptr);
    // The log starts after the assignment, so whatever it holds was reported because of the knob.
    QuickAutomationLog log(sampler);
    knob->setNormalizedNotify(0.25f, true);
    EXPECT_NEAR(zone->getParameter(1), 0.25f, 1e-3);
    EXPECT_FALSE(log.ids.empty());

    page()->setValueNotifyOf("select3", VsQuickControlsEditor::kNotAssigned);
    EXPECT_FALSE(page()->findValueByTag(VsQuickControlsEditor::kTagTarget + 2)->isEnabled());
    EXPECT_FALSE(page()->findValueByTag(VsQuickControlsEditor::kTagEdit + 2)->isEnabled());
}

// The group's row and the Volume item both answer to tag 0. The lookup has to return the item
// without a submenu, or choosing Volume would show the group's title and stepping would start from
// the wrong row.
TEST_F(QuickControls, ParameterZeroIsVolumeNotTheGroupWhoseRowAnswersTagZero)
{
    open();
    ASSERT_NE(page(), nullptr);
    auto* select = dynamic_cast<VsQuickMenuValue*>(static_cast<UValue*>(page()->findValue("select2")));
    ASSERT_NE(select, nullptr);
    select->setValueNotify(0);
    FTypes::String shown;
    select->toString(shown);
    EXPECT_STREQ(shown.text(), "Volume");
    ASSERT_NE(select->findTaggedItem(0), nullptr);
    EXPECT_EQ(select->findTaggedItem(0)->getSubMenu(), nullptr);
    // Stepping walks the choices from Volume, not from the group's row.
    select->increment();
    EXPECT_EQ(select->getValue(), 1);
    select->decrement();
    select->decrement();
    // From 1 the two steps down pass Volume at 0 and end at kNotAssigned, so the unassigned choice
    // directly precedes parameter 0.
    EXPECT_EQ(select->getValue(), VsQuickControlsEditor::kNotAssigned);
}

TEST_F(QuickControls, TwoPagesReadTheFileOnce)
{
    open();
    ASSERT_NE(page(), nullptr);
    // The count is shared by all pages and may not start at zero here, so the test compares before
    // and after instead of expecting a fixed number.
    const int32_t reads = VsParamInformer::getReadCount();
    auto* second = new VsQuickControlsEditor(editor());
    EXPECT_EQ(VsParamInformer::getReadCount(), reads);
    // The same menu object serves both pages, so a change to its items shows on each of them.
    EXPECT_EQ(second->getMenu(), page()->getMenu());
    // Gives up the reference that new returned; nothing else here releases the second page.
    second->decRef();
}

TEST_F(QuickControlsTruncated, GiveAnEmptyMenuAndThePageStillOpens)
{
    open();
    ASSERT_NE(page(), nullptr);
    // Not even the "Not assigned" row is there, yet the page still has its select values.
    EXPECT_EQ(page()->getMenu()->countItems(), 0);
    EXPECT_NE(page()->findValue("select1"), nullptr);
}

namespace {

// The dialog runner is a plain function pointer with no context argument, so what it saw is handed
// to the test through these globals. The pointer is only compared with null after the dialog has
// run.
ParamEditController* gQuickShownDialog = nullptr;
std::vector<std::string> gQuickDialogFolders;

// The edit dialog as the tests run it: a look at the controller, then a
// folder, the relative mode and the switch type chosen.
bool quickTestDialog(ParamEditController* dialog)
{
    gQuickShownDialog = dialog;
    // A copy of the addresses, so the test can compare them after the dialog is done.
    gQuickDialogFolders = dialog->getFolderUrls();
    // Entry 0 is the program itself, so more than one entry means that there is a folder;
    // kFolderBase + 1 picks the first. Without folders the choice is left alone.
    if (dialog->getFolderUrls().size() > 1)
        dialog->setValueNotifyOf("patchSelect", ParamEditController::kFolderBase + 1);
    // Mode 1 is stored as 2 in the second byte of the control's kind, and type 1 as 2 in its
    // lowest byte.
    dialog->setValueNotifyOf("paramMode", 1);
    if (auto* type = dynamic_cast<UValue*>(dialog->findValue("paramType")))
        type->setValueNotify(1);
    return true;
}

} // namespace

TEST_F(QuickControls, ACurveShapesTheKnobBothWaysAndASwitchSnaps)
{
    open();
    ASSERT_NE(page(), nullptr);
    page()->setValueNotifyOf("select1", 1); // Pan
    VsUserParamSet* set = program->getQuickControls(false);
    ASSERT_NE(set, nullptr);
    VsParamCurve* curve = set->getCurve(0, true);
    curve->setCurves(0.8f, 0.8f);
    const float shaped = curve->value(0.5f);
    // With a straight curve the checks below would pass even if the knob ignored it, so the test
    // stops unless 0.5 is moved noticeably.
    ASSERT_GT(std::fabs(shaped - 0.5f), 0.02f) << "the test's curve bends";
    auto* knob = dynamic_cast<VsUserParamValue*>(page()->getParamValue(0));
    ASSERT_NE(knob, nullptr);
    // Assigning a parameter does not count as a change; the knob edit below does.
    EXPECT_FALSE(page()->wasChanged(0));
    knob->setNormalizedNotify(0.5f, true);
    EXPECT_NEAR(zone->getParameter(1), shaped, 2e-3) << "written through the curve";
    // Reading back runs the curve the other way: the zone holds the shaped value while the knob
    // still shows about 0.5. The tolerance is ten times wider than for the written value.
    EXPECT_NEAR(knob->getNormalized(), 0.5f, 2e-2) << "read back through it";
    EXPECT_TRUE(page()->wasChanged(0));

    page()->setValueNotifyOf("paramType1", 1);
    // The lowest byte holds the type, one above the value of "paramType1": choosing 1 stores 2.
    EXPECT_EQ(set->getControl(0).kind & 0xFF, 2);
    // Values in between no longer reach the zone: 0.3 lands on 0 and 0.9 on 1.
    knob->setNormalizedNotify(0.3f, true);
    EXPECT_FLOAT_EQ(zone->getParameter(1), 0.0f) << "a switch snaps";
    knob->setNormalizedNotify(0.9f, true);
    EXPECT_FLOAT_EQ(zone->getParameter(1), 1.0f);
}

TEST_F(QuickControls, NamesSetDefaultAndNotAssigned)
{
    open();
    ASSERT_NE(page(), nullptr);
    VsUserParamSet* set = program->getQuickControls(false);
    page()->setValueNotifyOf("select2", 0);
    FTypes::String name;
    page()->toStringOf("target2", name);
    // The parameter's own name is kept from the page and not written out here, so the later checks
    // compare with whatever the page calls it.
    const std::string own = name.text();
    EXPECT_FALSE(own.empty());
    EXPECT_STREQ(set->getControl(1).name, own.c_str()) << "a new assignment takes the parameter's name";
    // Control 1 is the second one, so its name field is at kTagTarget + 1.
    auto* text = static_cast<UStringValue*>(page()->findValueByTag(VsQuickControlsEditor::kTagTarget + 1));
    text->setTextNotify("Level");
    EXPECT_STREQ(set->getControl(1).name, "Level");
    text->setTextNotify("");
    page()->toStringOf("target2", name);
    EXPECT_EQ(std::string(name.text()), own) << "an emptied name gives the parameter's own back";

    // Gives the control a path first, so that the check for an empty one below shows that
    // unassigning cleared it.
    set->setPath(1, "x");
    page()->setValueNotifyOf("select2", VsQuickControlsEditor::kNotAssigned);
    EXPECT_EQ(set->getControl(1).target, -1);
    // 257 is 1 + 1 * 256: both the type byte and the mode byte are back at 1, the step below the 2
    // that a switch or a relative control stores.
    EXPECT_EQ(set->getControl(1).kind, 257);
    EXPECT_STREQ(set->getControl(1).name, "");
    EXPECT_STREQ(set->getControl(1).path, "");
    EXPECT_EQ(page()->getParamValue(1), nullptr);

    // Empties all controls first, so the targets checked below can only come from "setDefault".
    set->resetAll();
    page()->setValueNotifyOf("setDefault", 1);
    // Listed by control index: control 0 gets parameter 7 and control 7 gets parameter 2.
    const int32_t expected[8] = { 7, 8, 9, 154, 155, 239, 240, 2 };
    for (int32_t q = 0; q < 8; ++q) {
        EXPECT_EQ(set->getControl(q).target, expected[q]) << q;
        EXPECT_NE(dynamic_cast<VsUserParamValue*>(page()->getParamValue(q)), nullptr) << q;
    }
}

TEST_F(QuickControls, AnEffectParameterIsEditedThroughTheEffectsPage)
{
    open();
    ASSERT_NE(page(), nullptr);
    auto* fx = static_cast<VsEffectsController*>(editor()->findControllerObject("programFx", "VsEffectsController"));
    ASSERT_NE(fx, nullptr);
    const VsEffectRegistry& registry = VsEffectRegistry::global();
    // "fxMenu1" takes an index into the registry, so the effect is looked up by name and the test
    // does not depend on the registry's order.
    int32_t chorus = -1;
    for (int32_t e = 0; e < registry.getCount(); ++e)
        if (!std::strcmp(registry.getEffectName(e), "Chorus"))
            chorus = e;
    ASSERT_GE(chorus, 0);
    fx->setValueNotifyOf("fxMenu1", chorus);
    VsEffect* effect = fx->getSlots()->getEffect(0);
    ASSERT_NE(effect, nullptr);

    // Id 355 counts from 1 in both slot and parameter, while the slots and the effect count from
    // 0: it ends at parameter 0 of the effect in slot 0.
    page()->setValueNotifyOf("select4", 355); // slot 1, parameter 1
    // An effect parameter gets a proxy in place of the VsUserParamValue that a zone parameter
    // gets.
    auto* knob = dynamic_cast<VsCurveParamProxy*>(page()->getParamValue(3));
    ASSERT_NE(knob, nullptr);
    knob->setNormalizedNotify(0.3f, true);
    EXPECT_NEAR(effect->getParameter(0), 0.3f, 1e-3);
    EXPECT_TRUE(page()->wasChanged(3));
    EXPECT_NEAR(knob->getNormalized(), 0.3f, 1e-3);

    // The slot's on state and a send level map to the page's own values.
    EXPECT_EQ(page()->effectValueFor(408), fx->findValueByTag(VsEffectsController::kTagActive));
    EXPECT_EQ(page()->effectValueFor(404), fx->findValueByTag(VsEffectsController::kTagSendLevel));
    // An id that belongs to no effect value gives null, so callers have to check the result.
    EXPECT_EQ(page()->effectValueFor(300), nullptr);
    fx->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
}

TEST_F(QuickControls, AMidiControllerQuickControlFollowsTheController)
{
    open();
    ASSERT_NE(page(), nullptr);
    // The zone's first MIDI controller entry is set to number 20, the controller that the message
    // below changes.
    zone->controllers[0] = 20;
    page()->setValueNotifyOf("select5", 413);
    auto* knob = dynamic_cast<VsModControllerValue*>(page()->getParamValue(4));
    ASSERT_NE(knob, nullptr);
    FTypes::String name;
    page()->toStringOf("target5", name);
    EXPECT_STREQ(name.text(), "Midi Contr. 1");

    // The order matters: the message is sent inside a block, render() plays that block, and only
    // then can follow() pick up the new position.
    voices->beginBlock();
    voices->controlChange(0, 20, 64, 0);
    render();
    knob->follow();
    FTypes::String text;
    knob->toString(text);
    EXPECT_STREQ(text.text(), "64");
    // The value runs from 0 to 32767 while the text shows 0 to 127: 64 / 127 * 32767 is about
    // 16512.5.
    EXPECT_NEAR(knob->getFloatValue(), 64.0f / 127.0f * 32767.0f, 1.0f);
    EXPECT_FALSE(page()->wasChanged(4)) << "following the controller is no edit";
    // Typed text counts as an edit, unlike the same value arriving through follow().
    knob->fromString("100");
    EXPECT_TRUE(page()->wasChanged(4));
}

TEST_F(QuickControls, TheEditDialogChoosesTheFolderAndTheMode)
{
    open();
    ASSERT_NE(page(), nullptr);
    VstSamplerPatch* folder = program->newFolder();
    ASSERT_NE(folder, nullptr);
    folder->setName("Layer");
    page()->setValueNotifyOf("select1", 1);
    // The runner is static and shared by all pages, so it is put back right after the one click
    // that needs it.
    VsQuickControlsEditor::setDialogRunner(&quickTestDialog);
    // Cleared so that the check below proves that this click ran the dialog.
    gQuickShownDialog = nullptr;
    page()->setValueNotifyOf("edit1", 1);
    VsQuickControlsEditor::setDialogRunner(nullptr);
    ASSERT_NE(gQuickShownDialog, nullptr);
    // Must hold before entry 1 is read below.
    ASSERT_EQ(gQuickDialogFolders.size(), size_t(program->getChildCount()) + 1) << "the program and its folders";

    const VsUserParamSet::Control& entry = program->getQuickControls(false)->getControl(0);
    EXPECT_STREQ(entry.path, gQuickDialogFolders[1].c_str());
    EXPECT_EQ(entry.program, folder) << "the folder is resolved";
    EXPECT_EQ((entry.kind >> 8) & 0xFF, 2) << "relative";
    EXPECT_EQ(entry.kind & 0xFF, 2) << "switch, through the page's own type value";
    // The edit switch falls back to 0 once the dialog is done, ready for the next click.
    EXPECT_EQ(page()->getValueOf("edit1"), 0);
}

TEST_F(QuickControls, AStoredSetIsLoadedBackAndAPresetWithoutOneChangesNothing)
{
    open();
    ASSERT_NE(page(), nullptr);
    VsUserParamSet* set = program->getQuickControls(false);
    set->resetAll();
    page()->setValueNotifyOf("select2", 1);
    page()->setValueNotifyOf("paramType2", 1);
    CPresetItem item("Mine", nullptr, 0);
    ASSERT_TRUE(page()->handlePreset(IPresetTarget::kStorePreset, &item, 0));

    // Undoes the assignment after it was stored, so that finding it again below proves that the
    // preset brought it back.
    page()->setValueNotifyOf("select2", VsQuickControlsEditor::kNotAssigned);
    // An item that nothing was stored into: applying it reports false and leaves the controls as
    // they are.
    CPresetItem empty("Empty", nullptr, 0);
    EXPECT_FALSE(page()->handlePreset(IPresetTarget::kApplyPreset, &empty, 0));
    EXPECT_EQ(set->getControl(1).target, -1) << "nothing loaded";

    ASSERT_TRUE(page()->handlePreset(IPresetTarget::kApplyPreset, &item, 0));
    EXPECT_EQ(set->getControl(1).target, 1);
    EXPECT_EQ(set->getControl(1).kind & 0xFF, 2);
    // Unassigning dropped the knob's value, so applying a preset has to make a new one, not only
    // fill the set.
    EXPECT_NE(dynamic_cast<VsUserParamValue*>(page()->getParamValue(1)), nullptr) << "the knob is bound again";
    EXPECT_EQ(page()->getValueOf("paramType2"), 1);
}

TEST_F(QuickControls, AnEnvelopeTimeKnobStartsAnEnvelopeEdit)
{
    open();
    ASSERT_NE(page(), nullptr);
    struct Case
    {
        int32_t parameter;
        bool envelope;
    };
    // 240 and 138 are envelope times and 1 is Pan. Pan comes last, so its check would also catch
    // an envelope edit left over from the cases before it.
    for (const Case& c : { Case { 240, true }, Case { 138, true }, Case { 1, false } }) {
        page()->setValueNotifyOf("select1", c.parameter);
        auto* knob = dynamic_cast<VsUserParamValue*>(page()->getParamValue(0));
        ASSERT_NE(knob, nullptr) << c.parameter;
        knob->beginEdit();
        EXPECT_EQ(sampler->isEnvelopeEdit(), c.envelope) << c.parameter;
        knob->endEdit();
        sampler->captureEditReference(1, nullptr); // leaves the envelope edit
    }
}

} // namespace controllerstest

namespace controllerstest {

namespace {

// A menu with a group of program-effect parameters, titled as the file has them.
class QuickControlsWithEffects : public QuickControls
{
protected:
    std::string userParams() const override
    {
        // The effect parameters lie two groups deep under placeholder titles, which the tests
        // expect to be replaced by the names of the loaded effect.
        return "<VSTParametersStructure><Group name=\"Zone\"><Param name=\"Pan\" id=\"1\"/></Group>"
               "<Group name=\"Effects\"><Group name=\"Slot 1\"><Param name=\"FX 1 Param 1\" id=\"355\"/>"
               "<Param name=\"FX 1 Param 2\" id=\"356\"/></Group></Group></VSTParametersStructure>";
    }
    // The item of that tag anywhere in the menu.
    static UMenuItem* itemTagged(UMenu* menu, int32_t tag)
    {
        // Searches depth first and returns the first match, or null when there is none or no menu
        // was given.
        for (int32_t i = 0; menu && i < menu->countItems(); ++i) {
            UMenuItem* item = menu->getItem(i);
            // A row with a submenu is searched but never returned itself, since its tag may equal
            // a parameter's id. The comparison with menu keeps an item that points back to its own
            // menu from recursing without end.
            if (UMenu* sub = item->getSubMenu(); sub && sub != menu) {
                if (UMenuItem* found = itemTagged(sub, tag))
                    return found;
            } else if (item->getTag() == tag) {
                return item;
            }
        }
        return nullptr;
    }
    VsEffectsController* effectsPage()
    {
        return static_cast<VsEffectsController*>(editor()->findControllerObject("programFx", "VsEffectsController"));
    }
    void chooseEffect(const char* name)
    {
        // Puts the named effect into the first program slot. A name that the registry lacks
        // changes nothing and is not reported.
        const VsEffectRegistry& registry = VsEffectRegistry::global();
        for (int32_t e = 0; e < registry.getCount(); ++e)
            if (!std::strcmp(registry.getEffectName(e), name))
                effectsPage()->setValueNotifyOf("fxMenu1", e);
    }
};

} // namespace

TEST_F(QuickControlsWithEffects, TheAssignmentMenuTakesTheProgramsEffectParameterNames)
{
    open();
    ASSERT_NE(page(), nullptr);
    ASSERT_NE(effectsPage(), nullptr);
    UMenuItem* item = itemTagged(page()->getMenu(), 355);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->getTitle(), "FX 1 Param 1");
    chooseEffect("Chorus");
    char expected[160];
    page()->ownName(356, expected, int32_t(sizeof expected));
    ASSERT_STRNE(expected, "");
    // If the effect's name equalled the file's title, the checks below could not tell a renamed
    // item from an untouched one.
    ASSERT_STRNE(expected, "FX 1 Param 2");
    // Only when the menu is about to show.
    EXPECT_STREQ(itemTagged(page()->getMenu(), 356)->getTitle(), "FX 1 Param 2");
    auto* select = dynamic_cast<VsQuickMenuValue*>(static_cast<UValue*>(page()->findValue("select5")));
    ASSERT_NE(select, nullptr);
    // Stands for the menu being opened. The titles change in the menu that page() returns, not in
    // a copy owned by this value.
    select->updateMenu();
    EXPECT_STREQ(itemTagged(page()->getMenu(), 356)->getTitle(), expected);
    EXPECT_STREQ(itemTagged(page()->getMenu(), 1)->getTitle(), "Pan") << "zone parameters keep the file's titles";
    // Another effect in the slot: the next showing follows it.
    chooseEffect("Delay");
    char delay[160];
    page()->ownName(356, delay, int32_t(sizeof delay));
    select->updateMenu();
    // The title now comes from the second effect, so an item that was renamed once is renamed
    // again.
    EXPECT_STREQ(itemTagged(page()->getMenu(), 356)->getTitle(), delay);
    effectsPage()->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
}

TEST_F(QuickControlsWithEffects, TheEditorPassesEffectValuesAndZoneParameterChangesOn)
{
    open();
    ASSERT_NE(page(), nullptr);
    chooseEffect("Chorus");
    UValue* fxValue = page()->effectValueFor(355);
    ASSERT_NE(fxValue, nullptr);
    static_cast<IVsEditor*>(editor())->quickControlValueChanged(355, 0.6f);
    EXPECT_NEAR(fxValue->getNormalized(), 0.6f, 1e-3);
    // A value being edited keeps what the user is doing.
    fxValue->beginEdit();
    static_cast<IVsEditor*>(editor())->quickControlValueChanged(355, 0.2f);
    // The 0.2 that arrived during the edit is dropped, so the value stays at 0.6.
    EXPECT_NEAR(fxValue->getNormalized(), 0.6f, 1e-3);
    fxValue->endEdit();
    // Ids outside the effect range have no value and change nothing.
    static_cast<IVsEditor*>(editor())->quickControlValueChanged(12, 0.2f);

    // A zone parameter changed by the host marks the quick control on it.
    page()->setValueNotifyOf("select2", 1); // Pan
    page()->setValueNotifyOf("select3", 0); // Volume
    ASSERT_FALSE(page()->wasChanged(1));
    // The id is 128 plus the zone parameter's number, so 129 is Pan. Control 1 is on it and gets
    // marked; control 2 is on Volume and does not.
    editor()->parameterChanged(128 + 1, 0.3f);
    EXPECT_TRUE(page()->wasChanged(1));
    EXPECT_FALSE(page()->wasChanged(2)) << "only the quick controls on that parameter";
    effectsPage()->setValueNotifyOf("fxMenu1", VsEffectsController::kNoEffect);
}

} // namespace controllerstest
