// The resource files the build writes into the plug-in's Resources folder,
// as the editor meets them: the quick controls' assignment menu read from
// "userparams.vstxml" and the factory presets of "Brisel Presets.xml" in the
// pages' preset menus.
#include "editorpages_support.h"

#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/parameditcontroller.h"
#include "sampler/editor/controllers/vseffectparamcontroller.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/vseffectregistry.h"
#include "sampler/voicedata/vsuserparamset.h"

#include <cstring>
#include <map>
#include <set>

namespace editorpagestest {

namespace {

// The path leads into the build tree, so the plug-in's bundle must have been built before these
// tests run.
std::string builtResource(const char* name)
{
    return std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents/Resources/" + name;
}

// The tags of every item below a menu, sub-menus included.
void collectTags(UMenu* menu, std::set<int32_t>& tags, int32_t& subMenus)
{
    // Adds to what the caller passes in, so both the set and the count must be set up beforehand.
    // A tag that occurs twice is kept once.
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item->isSeparator())
            continue;
        // An item that opens a sub-menu is counted and descended into, but its own tag is not
        // collected, as it stands for a group and not for a parameter.
        if (UMenu* sub = item->getSubMenu()) {
            ++subMenus;
            collectTags(sub, tags, subMenus);
        } else {
            tags.insert(item->getTag());
        }
    }
}

// The built bundle's resource files in the test's bundle, before the
// instrument opens (the factory presets are read at its first open).
class EditorResources : public EditorPages
{
protected:
    void SetUp() override
    {
        const std::string resources = bundle.bundle + "/Contents/Resources";
        std::filesystem::create_directories(resources);
        for (const char* name : { "userparams.vstxml", "Brisel Presets.xml" }) {
            std::error_code ec;
            // The overload with an error code is used so that a missing file becomes a test
            // failure with its name and not an exception. Overwriting replaces a copy that is
            // already there.
            std::filesystem::copy_file(builtResource(name), resources + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            // A failure here returns before the base class has opened the editor, and the
            // framework then skips the test's body.
            ASSERT_FALSE(ec) << name << ": " << ec.message();
        }
        EditorPages::SetUp();
    }

    // Null when the page has no controller, or when its "presets" is missing or of another type.
    CPresetController* presetsOf(const char* page)
    {
        auto* controller = dynamic_cast<IController*>(full()->findControllerObject(page));
        return controller ? dynamic_cast<CPresetController*>(controller->getController("presets")) : nullptr;
    }
};

} // namespace

TEST_F(EditorResources, TheQuickControlAssignmentMenuOffersEveryAssignableParameterInGroups)
{
    auto* quick = pageOf<VsQuickControlsEditor>("quickControls");
    ASSERT_NE(quick, nullptr);
    auto* select = dynamic_cast<UMenuValue*>(quick->findValue("select1"));
    ASSERT_NE(select, nullptr);
    UMenu* menu = select->getMenuObject();
    ASSERT_NE(menu, nullptr);
    // More than three items means the first entry, the separator and at least two groups, so the
    // fixed positions read next exist.
    ASSERT_GT(menu->countItems(), 3) << "the menu is read from the shipped file";
    EXPECT_STREQ(menu->getItem(0)->getTitle(), "Not assigned");
    EXPECT_EQ(menu->getItem(0)->getTag(), 10000);
    EXPECT_TRUE(menu->getItem(1)->isSeparator());
    for (int32_t i = 2; i < menu->countItems(); ++i)
        EXPECT_NE(menu->getItem(i)->getSubMenu(), nullptr) << "item " << i << " is a group";

    // Collected from item 2 on, so the 10000 of "Not assigned" does not enter the set and needs no
    // range of its own below.
    std::set<int32_t> tags;
    int32_t subMenus = 0;
    for (int32_t i = 2; i < menu->countItems(); ++i)
        if (UMenu* sub = menu->getItem(i)->getSubMenu()) {
            // The groups at the top are counted here, because the helper counts only the sub-menus
            // below the menu it is given.
            ++subMenus;
            collectTags(sub, tags, subMenus);
        }
    EXPECT_GE(subMenus, 10);
    // Every zone or program parameter and every further zone parameter that
    // has a name; the insert slots' parameters, send levels and states; the
    // four assignable MIDI controllers.
    struct Range
    {
        int32_t first, last;
        // When set, a parameter called "not Used" must be absent from the menu. When not, each
        // number of the range must be present whatever it is called.
        bool named;
    };
    // The gaps matter as much as the ranges: 237, 257 to 354, 403 and 412 belong to none, so the
    // last loop rejects them if the menu offers them.
    const Range ranges[] = { { 0, 236, true }, { 238, 256, true }, { 355, 402, false },
                             { 404, 407, false }, { 408, 411, false }, { 413, 416, false } };
    for (const Range& r : ranges)
        for (int32_t id = r.first; id <= r.last; ++id) {
            char name[80] = {};
            VstSample::parameterName(id, name);
            if (r.named && std::strcmp(name, "not Used") == 0) {
                EXPECT_EQ(tags.count(id), 0u) << id << " has no name and is left out";
                continue;
            }
            EXPECT_EQ(tags.count(id), 1u) << "parameter " << id << " (" << name << ") is in the menu";
        }
    // Parameter 0 sits in the first group, whose own row answers tag 0 too.
    select->setValueNotify(0);
    settle();
    FTypes::String shown;
    select->toString(shown);
    EXPECT_STREQ(shown.text(), "Volume");
    // The loop above finds parameters that the menu lacks, this one entries that it has too many.
    // Together they fix the menu's set of tags.
    for (int32_t tag : tags)
        EXPECT_TRUE(std::any_of(std::begin(ranges), std::end(ranges),
                                [tag](const Range& r) { return tag >= r.first && tag <= r.last; }))
            << tag << " is no assignable parameter";
}

TEST_F(EditorResources, EachPresetMenuListsTheFactoryPresetsAndOneAppliedChangesThePage)
{
    struct Menu
    {
        const char* page;
        int32_t category;
        std::vector<std::string> factory;
    };
    // The names stand in the order of the menu, since they are compared by position.
    const Menu menus[] = {
        { "sound", CPresetStore::kEnvelopes, { "Organ", "Pluck", "Piano", "Pad", "Swell" } },
        { "modulation", CPresetStore::kModulation,
          { "Vibrato", "Velocity to Cutoff", "Mod Wheel to Cutoff", "Tremolo", "Auto Pan", "Aftertouch Brightness" } },
        { "plexor", CPresetStore::kPlexor,
          { "Release Trigger", "Mod Wheel Low Half", "Mod Wheel High Half", "Key Switch C1", "Sustain Pedal Down" } },
        { "options", CPresetStore::kMidiController, { "Standard", "Sound Controllers", "Quick Controls 20-27" } },
        { "quickControls", CPresetStore::kQuickControls, { "Filter and Amplifier", "Performance", "Effect Sends" } },
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.page);
        CPresetController* presets = presetsOf(m.page);
        ASSERT_NE(presets, nullptr);
        auto* list = dynamic_cast<UStringListValue*>(presets->findValue("presetList"));
        ASSERT_NE(list, nullptr);
        // The list may be longer than the factory names, but not shorter, or the reads by index
        // would run past its end. Further presets can therefore follow the factory ones.
        ASSERT_GE(list->getCount(), int32_t(m.factory.size()));
        for (size_t i = 0; i < m.factory.size(); ++i) {
            EXPECT_STREQ(list->getString(int32_t(i)), m.factory[i].c_str());
            // The store is asked with the same index as the list, so both must keep the same
            // order.
            CPresetItem* item = CPresetStore::instance().getItem(m.category, int32_t(i));
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isFactory()) << m.factory[i];
        }
    }
    // An effect's menu lists the presets of that effect; the quick-control
    // edit dialog's menu the curves.
    auto listOf = [](CPresetController* presets) {
        // A null controller gives an empty list, which fails the comparison with the expected
        // names instead of crashing.
        std::vector<std::string> names;
        auto* list = presets ? dynamic_cast<UStringListValue*>(presets->findValue("presetList")) : nullptr;
        for (int32_t i = 0; list && i < list->getCount(); ++i)
            names.push_back(list->getString(i));
        return names;
    };
    VsEffect* reverb = VsEffectRegistry::global().createEffectByName("Hall Reverb");
    ASSERT_NE(reverb, nullptr);
    auto* effectPage = new VsEffectParamController(reverb, nullptr, false);
    EXPECT_EQ(listOf(effectPage->getPresets()), (std::vector<std::string> { "Small Hall", "Large Hall" }));
    // The controller is let go before the effect it was made for.
    effectPage->decRef();
    reverb->release();
    // The controller below is given this object's address, so it is released before the set goes
    // out of scope.
    VsUserParamSet set;
    auto* curves = new ParamEditController(&set, 0, sampler->getProgramSlot(0));
    EXPECT_EQ(listOf(dynamic_cast<CPresetController*>(curves->getController("presets"))),
              (std::vector<std::string> { "Linear", "Inverted", "Slow Start", "Fast Start", "Upper Half", "Lower Half" }));
    curves->decRef();
    // The sound page's menu on its step envelope.
    showPage(BriselEditor::kPageSound);
    run("click 45 119\nclick 249 143");
    // The same page's menu listed "Organ" and the other envelopes above. It follows the view in
    // front, so the step view has to be brought up first.
    EXPECT_EQ(listOf(presetsOf("sound")), (std::vector<std::string> { "Gate Eighths", "Ramp Up", "Accents" }));

    // "Velocity to Cutoff" chosen on the modulation matrix: a row takes
    // velocity as the source and the cutoff as the destination.
    showPage(BriselEditor::kPageSound);
    run("click 139 119\nclick 45 143");
    auto velocityToCutoffRows = [&] {
        int32_t rows = 0;
        for (int32_t r = 1; r <= 12; ++r) {
            UValue* source = valueOf("modulation", ("Source" + std::to_string(r)).c_str());
            UValue* destination = valueOf("modulation", ("Destination" + std::to_string(r)).c_str());
            // A fatal assertion cannot be used in a lambda that returns a number, so a missing
            // value is reported here and the condition below keeps it from being read.
            EXPECT_TRUE(source && destination) << r;
            if (source && destination && source->getValue() == 3 && destination->getValue() == 1)
                ++rows;
        }
        return rows;
    };
    // No row may hold this pair yet, or the count of one at the end would not show that the preset
    // put it there.
    EXPECT_EQ(velocityToCutoffRows(), 0);
    auto* list = dynamic_cast<UStringListValue*>(presetsOf("modulation")->findValue("presetList"));
    ASSERT_NE(list, nullptr);
    // Index 1 is "Velocity to Cutoff", the second name of the modulation page's list above. The
    // notifying setter is used because the choice has to reach the controller, which applies the
    // preset.
    list->setValueNotify(1);
    settle();
    EXPECT_EQ(velocityToCutoffRows(), 1);
}

} // namespace editorpagestest
