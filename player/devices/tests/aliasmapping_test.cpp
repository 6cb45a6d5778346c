/*
 * Checks how ports that are absent are represented by aliases and how their connections are moved
 * to present ports. The fixture makes aliases through gPortRegistry and groups TestPorts into
 * devices, and its teardown undoes both. The tests wrap aliases in PPortMapping objects, directly
 * or through PAliasPortController, and drive them with messages, the informer's tree calls, a
 * scripted menu or the dialog. The registry and the messenger are shared by all tests, and posted
 * messages take effect only when deliverPosted runs, so some checks need that call first.
 */
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "player/devices/paliasmapping.h"
#include "player/devices/paliasport.h"
#include "player/devices/pdevice.h"
#include "player/devices/tests/devices_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds one reference to each device and alias made by its helpers, so the raw pointers stay
// usable until TearDown.
class AliasMappings : public ::testing::Test
{
protected:
    // The registry outlives a single test, so a port setup remembered earlier would otherwise
    // change how ids resolve in this one.
    void SetUp() override { gPortRegistry->forgetPortSetup(); }
    void TearDown() override
    {
        // The runner is static and may hold a lambda that captured a test's locals by reference,
        // so it has to go before another test opens a menu.
        UMenuWindow::setStepRunner(nullptr);
        for (PAliasPort* alias : aliases) {
            // Connections go first, because the registry removes an alias only when it is unused.
            // The test's own reference is given up last, which keeps the pointer valid through
            // both calls.
            alias->disconnectAll();
            gPortRegistry->removeAliasIfUnused(alias);
            alias->release();
        }
        for (PDevice* d : devices)
            d->release();
        gPortRegistry->forgetPortSetup();
        // Teardown itself may post messages. Delivering them now keeps them out of the next test.
        gMessenger->deliverPosted();
    }
    // Makes each port belong to the new device and files it by its direction, so a test only has
    // to choose the input flag of its TestPort.
    PDevice* deviceWith(const char* name, std::initializer_list<TestPort*> ports)
    {
        auto* device = new PDevice(name);
        for (TestPort* p : ports) {
            p->setOwner(device);
            if (p->isOutput())
                device->addOutput(p, true);
            else
                device->addInput(p, true);
        }
        // The vector keeps the reference from new; TearDown releases it.
        devices.push_back(device);
        return device;
    }
    PAliasPort* alias(const char* id, const char* type, const char* userName = nullptr)
    {
        auto* d = new PPortDescriptor;
        d->id = id;
        d->type = type;
        // Without a user name the alias shows the last part of its id, as the first test checks.
        if (userName)
            d->userName = userName;
        PAliasPort* a = gPortRegistry->createAliasPort(d);
        // This drops the test's own reference to the descriptor; from then on the test works only
        // with the alias.
        d->release();
        // The registry drops an unused alias once it checks it; the test keeps its own.
        a->addRef();
        aliases.push_back(a);
        return a;
    }
    std::vector<PDevice*> devices;
    std::vector<PAliasPort*> aliases;
};

} // namespace

TEST_F(AliasMappings, AnAliasIsNamedFromItsDescriptorAndKeepsConnections)
{
    // The id alone settles the name and direction: "I|Dev|Port" gives an output called "Port".
    PAliasPort* missing = alias("I|Dev|Port", "midi");
    EXPECT_TRUE(missing->isOutput());
    EXPECT_STREQ(missing->getName(), "Port");
    FTypes::String text;
    missing->getDisplayName(text);
    EXPECT_STREQ(text.text(), "Missing: Port");
    // A user name replaces the port name in the display text, so "Other" does not appear.
    PAliasPort* named = alias("I|Dev|Other", "midi", "Keys");
    named->getDisplayName(text);
    EXPECT_STREQ(text.text(), "Missing: Keys");

    auto* in = new TestPort(nullptr, "In", true, "midi");
    deviceWith("Synth", { in });
    EXPECT_TRUE(missing->connect(in));
    // Posted work runs now, and the connected alias must come through it with its connection
    // intact.
    gMessenger->deliverPosted();
    EXPECT_EQ(missing->getConnectionCount(), 1);
}

TEST_F(AliasMappings, ApplyingMovesTheConnectionsAndRemembersOnlyMapAlways)
{
    // Created with the multi flag because two aliases connect to this one input.
    auto* in = new TestPort(nullptr, "In", true, "midi", nullptr, true);
    auto* real = new TestPort(nullptr, "Real", false, "midi", nullptr, true);
    auto* other = new TestPort(nullptr, "Other", false, "midi", nullptr, true);
    deviceWith("Synth", { in });
    deviceWith("Interface", { real, other });
    PAliasPort* missing = alias("I|Gone|Keys", "midi");
    PAliasPort* forgotten = alias("I|Gone|Pads", "midi");
    missing->connect(in);
    forgotten->connect(in);

    CmArray ports(0, 10);
    ports.add(missing);
    ports.add(forgotten);
    // A present port among the aliases gets no mapping: three ports go in, two mappings come out.
    ports.add(real);
    PAliasPortController controller(ports);
    ASSERT_EQ(controller.countMappings(), 2);
    // The order of the mappings is not assumed, so each one is found through its alias.
    PPortMapping* keys = controller.getMapping(0)->getAlias() == missing ? controller.getMapping(0)
                                                                          : controller.getMapping(1);
    PPortMapping* pads = keys == controller.getMapping(0) ? controller.getMapping(1) : controller.getMapping(0);

    // "Map Always" waits for a target.
    EXPECT_FALSE(PAliasPortInformer::toggleMapAlways(keys));
    keys->setTarget(real);
    EXPECT_TRUE(PAliasPortInformer::toggleMapAlways(keys));
    // Pads gets a target but no "Map Always", which makes it the mapping that is applied once and
    // not remembered.
    pads->setTarget(other);

    // Sending the message straight to the controller applies the mappings without running a
    // dialog.
    FMessage apply("modal apply");
    EXPECT_EQ(controller.receiveMessage(&apply), 1);
    EXPECT_EQ(missing->getConnectionCount(), 0);
    EXPECT_TRUE(real->isConnected());
    EXPECT_TRUE(other->isConnected());
    // Both connections moved, but just the Keys mapping is stored.
    EXPECT_EQ(gPortRegistry->getMappingCount(), 1);
    gMessenger->deliverPosted();
    // The remembered mapping makes the old id resolve to the real port. The id of Pads must not
    // lead to its former target.
    EXPECT_EQ(gPortRegistry->findPort("I|Gone|Keys", true), real);
    EXPECT_NE(gPortRegistry->findPort("I|Gone|Pads", true), other);
    // These connections are not on the aliases any more, so TearDown's loop over the aliases would
    // not undo them.
    real->disconnectAll();
    other->disconnectAll();
}

TEST_F(AliasMappings, TheTreeTitlesColumnsAndChildrenFollowTheAliases)
{
    auto* in = new TestPort(nullptr, "In", true, "midi");
    deviceWith("Synth", { in });
    PAliasPort* midi = alias("I|Dev|Port", "midi");
    PAliasPort* audio = alias("I|Dev|Port 2", "audio");
    midi->connect(in);
    CmArray ports(0, 10);
    ports.add(midi);
    ports.add(audio);
    auto* controller = new PAliasPortController(ports);
    auto* tree = new GTree("Missing Ports", controller, 0);
    PAliasPortInformer informer(tree, 3);
    FString name;
    PPortMapping* midiMapping = nullptr;
    PPortMapping* audioMapping = nullptr;
    // The conditional yields a variable, not a value, so each mapping is assigned to the pointer
    // that fits its alias.
    for (int32_t i = 0; i < controller->countMappings(); ++i)
        (controller->getMapping(i)->getAlias() == midi ? midiMapping : audioMapping) = controller->getMapping(i);
    // The midi alias shows its port name alone, while the audio alias has the device name in
    // front. The controller takes the title of the tree.
    ASSERT_TRUE(informer.getObjectName(midiMapping, name));
    EXPECT_STREQ(name.text(), "Port");
    ASSERT_TRUE(informer.getObjectName(audioMapping, name));
    EXPECT_STREQ(name.text(), "Dev - Port 2");
    ASSERT_TRUE(informer.getObjectName(controller, name));
    EXPECT_STREQ(name.text(), "Missing Ports");
    // A mapping's children are the ports its alias is connected to, so the unconnected audio alias
    // has none.
    EXPECT_EQ(informer.hasChildren(midiMapping, false), 1);
    EXPECT_EQ(informer.hasChildren(audioMapping, false), 0);
    CmArray children(0, 10);
    int32_t flags = 0;
    ASSERT_TRUE(informer.getChildObjects(midiMapping, children, flags));
    ASSERT_EQ(children.getCount(), 1);
    EXPECT_EQ(children.at(0), in);

    UColumnList columns;
    ASSERT_TRUE(informer.describeColumns(nullptr, columns, false));
    ASSERT_EQ(columns.getCount(), 4);
    UColumn* io = columns.getColumnAt(1);
    EXPECT_EQ(io->width, 35);
    EXPECT_EQ(io->minWidth, 30);
    tree->release();
    controller->release();
}

TEST_F(AliasMappings, TheTargetMenuLeavesOutAliasesAndTheFedDevicesOwnPorts)
{
    auto* in = new TestPort(nullptr, "Synth In", true, "midi");
    // Belongs to the same device as the input being fed, so offering it would let Synth feed
    // itself.
    auto* own = new TestPort(nullptr, "Synth Out", false, "midi", nullptr, true);
    auto* real = new TestPort(nullptr, "Real", false, "midi", nullptr, true);
    deviceWith("Synth", { in, own });
    deviceWith("Interface", { real });
    PAliasPort* missing = alias("I|Gone|Keys", "midi");
    // A second alias of the same type, present only to show that the menu leaves it out.
    alias("I|Gone|Other", "midi");
    missing->connect(in);
    PPortMapping mapping(missing);
    std::vector<std::string> shown;
    // Plays the user's part while the menu is open: it copies the row titles, then picks one. It
    // must be set before chooseTarget opens the menu.
    UMenuWindow::setStepRunner([&]() {
        UMenuWindow* window = UMenuWindow::getOpen();
        if (!window)
            return false;
        for (const auto& row : window->getRows())
            shown.push_back(row.item->getTitle());
        return window->pick("Real");
    });
    EXPECT_TRUE(PAliasPortInformer::chooseTarget(&mapping, FTypes::Point(10, 10)));
    EXPECT_EQ(mapping.getTarget(), real);
    // Neither "Synth Out" nor the other alias is listed.
    EXPECT_EQ(shown, (std::vector<std::string> { "Not Connected", "~-~", "Real" }));
}

namespace {

// Notes the view the dialog's template asked for.
class MappingsProbe : public PAliasPortController
{
public:
    using PAliasPortController::PAliasPortController;
    // The base class builds the view and the result is passed on unchanged, so the dialog behaves
    // as usual. The cast gives null for other kinds of view, which are ignored.
    UView* createControl(FViewNode* node, CmObject* description) override
    {
        UView* made = PAliasPortController::createControl(node, description);
        if (auto* view = cmCast<GTreeView>(made)) {
            tree = true;
            // A copy of the frame, which can still be read when the dialog has ended.
            frame = view->getFrame();
        }
        return made;
    }
    bool tree = false;
    URect frame;
};

} // namespace

TEST_F(AliasMappings, TheOwnDialogBuildsTheTreeOfMappings)
{
    PAliasPort* missing = alias("I|Gone|Keys", "midi");
    CmArray ports(0, 10);
    ports.add(missing);
    auto* probe = new MappingsProbe(ports);
    // The probe is read after the dialog returns, so the test keeps its reference until the last
    // check.
    EXPECT_TRUE(probe->runDialog());
    EXPECT_TRUE(probe->tree);
    EXPECT_EQ(probe->frame.getWidth(), 515);
    EXPECT_EQ(probe->frame.getHeight(), 200);
    probe->release();
}
