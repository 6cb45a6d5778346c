/*
 * Tests the port setup table, the port reset, the per-device MIDI setup view and the preset
 * browser popup. The fixture fills the global studio with a two-source box and a merged input. Its
 * tests change ports through views or the setup device, then check connections and stored
 * settings. TearDown clears the studio, the defaults and the port registry, which would otherwise
 * carry one test's choices into the next. The popup tests use no fixture and bring their own bank
 * and node.
 */
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/uview.h"
#include "platform/dialogs/dialogs.h"
#include "player/app/pmidiinterface.h"
#include "player/app/pmidisetupview.h"
#include "player/app/tests/midi_test_support.h"
#include "player/devices/pportvalue.h"
#include "player/devices/pstudio.h"

#include <gtest/gtest.h>

namespace {

// A studio with "All MIDI Inputs" and an interface with two sources and one
// destination.
class MidiSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::dialogs::script::reset();
        // Everything below goes through gStudio, so this relies on the PStudio constructor setting
        // that global. ownStudio only records that the fixture made the studio and has to drop it.
        if (!gStudio) {
            ownStudio = new PStudio;
        }
        box = new PMidiInterface("Box");
        first = new PMidiInSocket(box, "1");
        // A MIDI source is an output of its device, because data leaves the device there. A
        // destination is therefore added with addInput.
        box->addOutput(first, true);
        second = new PMidiInSocket(box, "2");
        box->addOutput(second, true);
        destination = new PMidiOutSocket(box, "Out");
        box->addInput(destination, true);
        ASSERT_TRUE(gStudio->addDevice(box, 0x80));
        merged = new PMergedMidiInput;
        ASSERT_TRUE(gStudio->addDevice(merged, 0x82));
        // Activated last, when both sources are already in the studio for it to connect to.
        merged->activatePorts();
    }
    void TearDown() override
    {
        // The merged input lets go of its connections while the box and its sockets still exist;
        // only then are the devices removed.
        merged->deactivatePorts();
        gStudio->removeAllDevices();
        if (ownStudio)
            ownStudio->decRef();
        // Handles notices and messages left over from the removal now, so that they do not surface
        // in the next test.
        runMainLoopStep();
        if (gDefaultPool) {
            // The exclusion list and the "Synth" choices live in the default pool, which outlasts
            // the fixture.
            gDefaultPool->removeDefaults(PMergedMidiInput::kName, 0);
            gDefaultPool->removeDefaults("Synth", 0);
        }
        gPortRegistry->forgetPortSetup();
        platform::dialogs::script::reset();
    }
    // Finds a port's row by pointer, so the tests do not depend on the table's sort order. Gives
    // -1 when the port has no row.
    int32_t rowOf(PPortSetupDef& def, PPort* port)
    {
        for (int32_t r = 0; r < def.countRows(); r++)
            if (def.getRowPort(r) == port)
                return r;
        return -1;
    }

    PlayerHome home;
    PStudio* ownStudio = nullptr;
    PMidiInterface* box = nullptr;
    PMidiInSocket* first = nullptr;
    PMidiInSocket* second = nullptr;
    PMidiOutSocket* destination = nullptr;
    PMergedMidiInput* merged = nullptr;
};

std::string setting(const char* group, const char* key)
{
    // A null cast result gives the fallback text, so a caller cannot tell a missing entry from one
    // of another type.
    auto* text = cmCast<CmString>(gStudio->getSettingObject(group, key));
    return text ? text->text() : "";
}

} // namespace

TEST_F(MidiSetup, PortTableHidesTheDeviceColumnAndTogglesAllInputs)
{
    PMidiPortSetupDevice device;
    auto* container = cmCast<UView>(device.createView(100));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getHeight(), 350);
    auto* matrix = cmCast<UMatrixView>(container->getFirstSubview());
    ASSERT_NE(matrix, nullptr);
    auto* def = cmCast<PMidiPortMatrixDef>(matrix->getDefinition());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->getMergedInput(), merged);
    // The count includes hidden column 0: hiding a column does not take it out of the list.
    EXPECT_EQ(matrix->getColumnList()->getCount(), 7);
    EXPECT_FALSE(matrix->getColumnList()->findColumn(0)->isVisible());
    // One row for each of the box's three ports; the merged input adds none.
    EXPECT_EQ(def->countRows(), 3);

    // A source: unticked, disconnected from "All MIDI Inputs" and stored.
    int32_t row = rowOf(*def, first);
    ASSERT_GE(row, 0);
    // The last argument tells a key action from a click; false is a click. One click must do three
    // things: set the exclusion, cut the live connection and write the default.
    EXPECT_TRUE(def->onCellClick(FTypes::Rect(), PMidiPortMatrixDef::kAllInputsColumn, row, false));
    EXPECT_TRUE(merged->isExcluded(first));
    EXPECT_FALSE(merged->getInputPort()->isConnectedTo(first));
    EXPECT_NE(gDefaultPool->getObject(PMergedMidiInput::kName, PMergedMidiInput::kExcludedKey, "FAttributes", 0),
              nullptr);
    // The same click again reverses the exclusion and reconnects at once, without a new
    // activation.
    def->onCellClick(FTypes::Rect(), PMidiPortMatrixDef::kAllInputsColumn, row, false);
    EXPECT_FALSE(merged->isExcluded(first));
    EXPECT_TRUE(merged->getInputPort()->isConnectedTo(first));
    // A destination's cell does not react; a key action is refused.
    def->onCellClick(FTypes::Rect(), PMidiPortMatrixDef::kAllInputsColumn, rowOf(*def, destination), false);
    EXPECT_FALSE(merged->isExcluded(destination));
    EXPECT_FALSE(def->onCellClick(FTypes::Rect(), PMidiPortMatrixDef::kAllInputsColumn, row, true));
    // matrix and def were reached through container and are not released separately, so nothing
    // may use them from here on.
    container->release();
}

TEST_F(MidiSetup, ConfirmedResetShowsHiddenPortsAndClearsNames)
{
    first->setVisible(false);
    second->setUserName("Keys");
    PMidiPortSetupDevice device;
    // The answer is queued before the call because resetPorts asks its question while it runs. It
    // returns true for Cancel as well, so only the state of the ports shows which way it went.
    platform::dialogs::script::answerButton(1); // Cancel
    EXPECT_TRUE(device.resetPorts());
    EXPECT_FALSE(first->isVisible());
    EXPECT_STREQ(second->getUserName().text(), "Keys");
    platform::dialogs::script::answerButton(0); // Reset
    EXPECT_TRUE(device.resetPorts());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(second->getUserName().length(), 0);
}

TEST_F(MidiSetup, MidiDeviceConnectsOnlyOnApplyAndStoresItsChoice)
{
    auto* device = new PMidiDevice("Synth", "Synth");
    auto* input = new PMidiInput(device, "In", nullptr, nullptr, 0);
    device->addInput(input, true);
    ASSERT_TRUE(gStudio->addDevice(device, 0x80));
    device->activatePorts();
    EXPECT_EQ(input->getConnectionCount(), 0); // nothing stored yet

    auto* view = new PMidiSetupView(device);
    ASSERT_NE(view->getInputValue(), nullptr);
    EXPECT_EQ(view->getOutputValue(), nullptr); // no output port: no menu
    EXPECT_EQ(view->getSubviewCount(), 1);
    // The menu value is the runtime ID of the chosen port. The test calls update itself instead of
    // waiting for a main loop step to report the change.
    view->getInputValue()->setValue(second->getRuntimeID());
    view->update(view->getInputValue(), kChanged);
    // Until Apply the choice exists only on the view's fake input; the device's real input stays
    // unconnected.
    EXPECT_TRUE(view->getFakeInput()->isConnectedTo(second));
    EXPECT_EQ(input->getConnectionCount(), 0);

    FMessage apply("Apply");
    EXPECT_TRUE(view->receiveMessage(&apply));
    // Port and device are stored by name: second is port "2" of "Box". The output entry is written
    // too, as not connected, although the view has no menu for it.
    EXPECT_EQ(setting("Synth", "InputPort"), "2");
    EXPECT_EQ(setting("Synth", "InputDevice"), "Box");
    EXPECT_EQ(setting("Synth", "OutputPort"), PMidiDevice::kNotConnected);
    EXPECT_TRUE(input->isConnectedTo(second));
    view->release();

    // Choosing nothing stores "Not Connected" and the next activation leaves it unconnected.
    auto* again = new PMidiSetupView(device);
    // Value 0 stands for no port. Applying it must also undo the connection made by the first
    // Apply.
    again->getInputValue()->setValue(0);
    again->update(again->getInputValue(), kChanged);
    again->receiveMessage(&apply);
    EXPECT_EQ(setting("Synth", "InputPort"), PMidiDevice::kNotConnected);
    EXPECT_EQ(input->getConnectionCount(), 0);
    again->release();
    FMessage other("Other");
    PMidiSetupView empty;
    // A view built without a device does not handle Apply.
    EXPECT_FALSE(empty.receiveMessage(&apply));
    device->deactivatePorts();
}

#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/lists/utextedit.h"
#include "player/app/presetbrowsertemplate.h"
#include "player/devices/ppresetbank.h"
#include "player/devicesui/ppresetchoice.h"
#include "player/devicesui/ppresetinformer.h"

namespace {

// Forty presets with alternating names: the odd indices 1 to 39 are "Pad" and the even ones
// "Lead", so a filter on either name leaves exactly 20.
class BrowserBank : public PPresetBank
{
public:
    BrowserBank()
        : PPresetBank("Bank")
    {
    }
    int32_t getStorageKind() const override { return 0; }
    int32_t countPresets() override { return 40; }
    const char* getPresetName(int32_t index) override { return index % 2 ? "Pad" : "Lead"; }
    int32_t getInitialPreset(PDeviceNode*) override { return 0; }
};

class BrowserNode : public PDeviceNode
{
public:
    explicit BrowserNode(PPresetBank* b)
        : PDeviceNode("Synth", "Synth")
        , bank(b)
    {
    }
    int32_t countPresetBanks() override { return 1; }
    PPresetBank* getPresetBank(int32_t index) override { return index == 0 ? bank : nullptr; }
    // A plain pointer: the node neither takes nor drops a reference here, and the test releases
    // the bank itself.
    PPresetBank* bank;
};

} // namespace

TEST(PresetBrowserPopup, OpensBelowOrAboveTheControl)
{
    // The second argument is the screen height. From y = 100 a frame of 500 ends at 600, within
    // 1000, so it opens downwards with its top at the point.
    FTypes::Rect below = PPresetChoice::browserFrame(FTypes::Point(10, 100), 1000);
    EXPECT_EQ(below.top, 100);
    EXPECT_EQ(below.getHeight(), 500);
    EXPECT_EQ(below.getWidth(), 230);
    // Near the bottom: half the screen high, above the point.
    FTypes::Rect above = PPresetChoice::browserFrame(FTypes::Point(10, 900), 1000);
    EXPECT_EQ(above.getHeight(), 500);
    EXPECT_EQ(above.top, 900 - 500 - 18);
}

TEST(PresetBrowserPopup, TheTemplateBuildsTheFilterFieldAndTheTree)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    if (!builder)
        GTEST_SKIP() << "no template builder in this program";
    // The description has to be loaded first, since buildTemplate looks the template up by name.
    builder->loadDescriptionText(kPresetBrowserTemplateText);
    auto* bank = new BrowserBank;
    BrowserNode node(bank);
    auto* choice = new PPresetChoice(FTypes::Rect(0, 0, 120, 20), 0, &node);
    // choice is passed in as the controller; the tree client and the informer it holds afterwards
    // show that the build reached it.
    UView* view = builder->buildTemplate(PPresetChoice::kBrowserTemplate, choice);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(choice->getTreeClient(), nullptr);
    ASSERT_NE(choice->getInformer(), nullptr);
    // Typing into the filter narrows the tree.
    CmArray edits;
    view->collectViewsOfKind("UTextEdit", &edits, true);
    // With exactly one text field, element 0 must be the filter.
    ASSERT_EQ(edits.getCount(), 1);
    auto* edit = static_cast<UTextEdit*>(edits.at(0));
    edits.removeAll();
    edit->getValue()->fromString("pad");
    EXPECT_STREQ(PPresetChoiceInformer::getFilter().text(), "pad");
    // Lower-case "pad" finds the "Pad" presets, so matching ignores case: 20 of 40 remain.
    EXPECT_EQ(choice->getInformer()->countVisiblePresets(bank), 20);
    // getFilter is called on the class, not on an informer, so the filter text is shared and would
    // outlast this popup.
    edit->getValue()->fromString("");
    view->release();
    choice->release();
    bank->release();
}
