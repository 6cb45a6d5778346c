/*
 * Exercises the port registry as a whole: finding ports by ID, standing in for missing ones with
 * alias ports, and keeping port state across runs. A port is registered when its device adds it,
 * and its ID is built from a direction letter, the device name and the port name. An alias holds
 * the connections of a port that is not there until a real port takes them over; the alias itself
 * then goes when posted messages are delivered. The tests share the one gPortRegistry, so the
 * order of forgetting, registering and delivering matters in each of them.
 */
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstringresult.h"
#include "framework/xml/fattributes.h"
#include "player/devices/paliasport.h"
#include "player/devices/pdevice.h"
#include "player/devices/tests/devices_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Keeps the tests apart although they share one registry. Unlike a device list held by the
// fixture, devices here belong to the test that made them, which must release them itself, often
// at a chosen moment because a port's departure is part of what is tested.
class PortRegistry : public ::testing::Test
{
protected:
    void SetUp() override { gPortRegistry->forgetPortSetup(); }
    void TearDown() override
    {
        gPortRegistry->clearDescriptors();
        gPortRegistry->forgetPortSetup();
        // The removal of a replaced alias is only posted, so whatever is still queued has to run
        // before the next test starts.
        gMessenger->deliverPosted();
    }

    // A device whose ports the registry knows.
    PDevice* deviceWith(const char* name, std::initializer_list<TestPort*> ports)
    {
        auto* device = new PDevice(name);
        for (TestPort* p : ports) {
            // The owner is set before the port is added, as the ID under which it is registered
            // contains the device's name.
            p->setOwner(device);
            if (p->isOutput())
                device->addOutput(p, true);
            else
                device->addInput(p, true);
        }
        return device;
    }
};

// Reads in binary, so the text matches the bytes on disk and a position found in it can be used to
// cut the file. A file that can't be opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(PortRegistry, ARegisteredPortTakesOverTheConnectionsOfItsAlias)
{
    PDevice* other = deviceWith("Host", { new TestPort(nullptr, "A", false, "midi", nullptr, true),
                                          new TestPort(nullptr, "B", false, "midi", nullptr, true) });
    auto* d = new PPortDescriptor;
    // The letter names the opposite of the port's own direction: "O" belongs to an input port and
    // "I" to an output port. So "O|Keyboard|In" yields an alias that is not an output.
    d->id = "O|Keyboard|In";
    d->type = "midi";
    PAliasPort* alias = gPortRegistry->createAliasPort(d);
    d->release();
    ASSERT_NE(alias, nullptr);
    EXPECT_FALSE(alias->isOutput());
    EXPECT_STREQ(alias->getName(), "In");
    EXPECT_STREQ(alias->getDisplayNameText(), "Missing: In");
    alias->connect(other->getOutput(0));
    alias->connect(other->getOutput(1));

    // The log starts only now, so the creation of the alias and its two connections are not in it.
    RegistryLog log;
    // Registering a port with the alias's ID moves both connections to it at once, without any
    // call from the test.
    PDevice* keyboard = deviceWith("Keyboard", { new TestPort(nullptr, "In", true, "midi", nullptr, true) });
    PPort* real = keyboard->getInput(0);
    EXPECT_EQ(real->getConnectionCount(), 2);
    EXPECT_EQ(alias->getConnectionCount(), 0);
    EXPECT_TRUE(other->getOutput(0)->isConnectedTo(real));
    EXPECT_EQ(gPortRegistry->findAliasPort("O|Keyboard|In"), alias) << "removed later, by message";

    gMessenger->deliverPosted();
    EXPECT_EQ(gPortRegistry->findAliasPort("O|Keyboard|In"), nullptr);
    // The size is asserted first because the next lines index the log. The first entry names the
    // port that arrived.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], std::make_pair(real, int32_t(PPortRegistry::kPortsChanged)));
    EXPECT_EQ(log.calls[1].second, PPortRegistry::kPortsChanged);
    EXPECT_EQ(gPortRegistry->findPort("O|Keyboard|In", false), real);
    keyboard->release();
    other->release();
}

TEST_F(PortRegistry, TheInterfaceReportsWhatItWasGiven)
{
    IPortRegistry* face = gPortRegistry->getInterface();
    TestPort loose(nullptr, "Loose", true);
    // A real port that isn't registered gives kResultFalse, while an object that is no port at all
    // is an invalid argument.
    EXPECT_EQ(face->unregisterPort(loose.getPortFace()), kResultFalse);
    CmObject notAPort;
    EXPECT_EQ(face->unregisterPort(&notAPort), kInvalidArgument);
    RegistryLog log;
    EXPECT_FALSE(gPortRegistry->unregisterPort(&loose));
    // A failed unregistration sends no notice.
    EXPECT_TRUE(log.calls.empty());

    auto* result = new FTypes::StringResult;
    // Without a port name there is no ID: the call still succeeds but hands back an empty string.
    EXPECT_EQ(face->makePortID(result, "Dev", "", true), kResultOk);
    EXPECT_STREQ(result->getString(), "");
    EXPECT_EQ(face->makePortID(result, "Dev", "P", true), kResultOk);
    EXPECT_STREQ(result->getString(), "I|Dev|P");
    EXPECT_EQ(face->makePortID(nullptr, "Dev", "P", true), kInvalidArgument);
    result->release();

    PDevice* device = deviceWith("Face", { new TestPort(nullptr, "P", false) });
    // The count is taken after "P" was registered, so the newest port sits at index before - 1.
    int32_t before = face->getPortCount();
    IPort* found = face->findPort("I|Face|P");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->isOutput());
    EXPECT_EQ(face->getPort(before - 1), found);
    PPort* port = device->getOutput(0);
    EXPECT_EQ(gPortRegistry->findPortByRuntimeID(port->getRuntimeID()), port);
    EXPECT_EQ(face->unregisterPort(found), kResultOk);
    EXPECT_EQ(face->getPortCount(), before - 1);
    device->release();
}

// A stored descriptor whose port is gone is matched to a port that is there, by name or by user
// name. Among several matches the one with fewer connections wins, so the answer changes as the
// test wires them: 0 against 0 gives the earlier port, 1 against 0 the second, 1 against 2 the
// first again.
TEST_F(PortRegistry, OfTwoMatchingPortsTheLessConnectedOneIsFound)
{
    PDevice* a = deviceWith("A", { new TestPort(nullptr, "Keys", true, "midi", nullptr, true),
                                   new TestPort(nullptr, "Keys 2", true, "midi", nullptr, true) });
    PDevice* b = deviceWith("B", { new TestPort(nullptr, "X", false), new TestPort(nullptr, "Y", false) });
    PPort* byName = a->getInput(0);
    PPort* byUserName = a->getInput(1);
    byUserName->setUserName("Keys");
    auto* state = new FAttributes;
    auto* stored = new FAttributes;
    stored->setString("ID", "O|Gone|Keys", true);
    stored->setString("Type", "midi", true);
    stored->setString("UserName", "Keys", true);
    state->appendSubAttributes("PortDescriptors", stored);
    // An element without ID ends the reading.
    state->appendSubAttributes("PortDescriptors", new FAttributes);
    ASSERT_TRUE(gPortRegistry->loadDescriptors(*state));
    state->release();

    // With false the ID must match exactly; neither descriptors nor aliases come into play.
    EXPECT_EQ(gPortRegistry->findPort("O|Gone|Keys", false), nullptr);
    EXPECT_EQ(gPortRegistry->findAliasPort("O|Gone|Keys"), nullptr) << "no resolving, no alias";
    EXPECT_EQ(gPortRegistry->findPort("O|Gone|Keys", true), byName) << "a tie goes to the earlier one";
    byName->connect(b->getOutput(0));
    EXPECT_EQ(gPortRegistry->findPort("O|Gone|Keys", true), byUserName);
    byUserName->connect(b->getOutput(0));
    byUserName->connect(b->getOutput(1));
    EXPECT_EQ(gPortRegistry->findPort("O|Gone|Keys", true), byName);

    // A mapping to a registered port wins over the descriptors.
    gPortRegistry->addMapping("O|Gone|Keys", "O|A|Keys 2");
    // Adding the same mapping twice keeps one entry.
    gPortRegistry->addMapping("O|Gone|Keys", "O|A|Keys 2");
    EXPECT_EQ(gPortRegistry->getMappingCount(), 1);
    // By connections the first port would win with 1 against 2, so this result can come only from
    // the mapping.
    EXPECT_EQ(gPortRegistry->findPort("O|Gone|Keys", true), byUserName);
    a->release();
    b->release();
}

TEST_F(PortRegistry, AnUnknownIdWithADescriptorGetsAnAliasPort)
{
    auto* state = new FAttributes;
    auto* stored = new FAttributes;
    stored->setString("ID", "I|Missing|Out", true);
    stored->setString("Type", "midi", true);
    state->appendSubAttributes("PortDescriptors", stored);
    gPortRegistry->loadDescriptors(*state);
    state->release();
    RegistryLog log;
    // No registered port answers the descriptor, so resolving creates an alias and reports the
    // change once. Being unconnected, it can be removed again, which makes the second notice.
    PPort* alias = gPortRegistry->findPort("I|Missing|Out", true);
    ASSERT_NE(alias, nullptr);
    EXPECT_TRUE(alias->isSubtype("alias"));
    EXPECT_TRUE(alias->isOutput());
    EXPECT_EQ(log.count(PPortRegistry::kPortsChanged), 1);
    EXPECT_TRUE(gPortRegistry->removeAliasIfUnused(alias));
    EXPECT_EQ(log.count(PPortRegistry::kPortsChanged), 2);
}

// Only ports of subtype "system" have their state written to the file; the name given to the
// "virtual" port is lost on purpose of the rule checked here. State is kept by the registry, not
// by the port, and is applied when a port with the same ID registers again.
TEST_F(PortRegistry, AHiddenSystemPortKeepsItsStateAcrossARestart)
{
    PlayerHome home;
    PDevice* first = deviceWith("MIDI System", { new TestPort(nullptr, "Port A", false, "midi", "system"),
                                                 new TestPort(nullptr, "Port B", false, "midi", "virtual") });
    first->getOutput(0)->setVisible(false);
    first->getOutput(0)->setUserName("Keyboard");
    first->getOutput(1)->setVisible(false);
    first->getOutput(1)->setUserName("Pads");
    // The device is gone before the setup is stored, so the registry must have kept the state of
    // its ports.
    first->release();
    ASSERT_TRUE(gPortRegistry->storePortSetup());
    const std::string text = fileText(home.setupFile());
    EXPECT_NE(text.find("<PortSetup>"), std::string::npos);
    EXPECT_NE(text.find("Keyboard"), std::string::npos);
    EXPECT_EQ(text.find("Pads"), std::string::npos);

    // The next run starts with nothing in memory.
    gPortRegistry->forgetPortSetup();
    // Loading comes before the device is made, because the stored state is given to ports as they
    // register.
    ASSERT_TRUE(gPortRegistry->loadPortSetup());
    PDevice* again = deviceWith("MIDI System", { new TestPort(nullptr, "Port A", false, "midi", "system"),
                                                 new TestPort(nullptr, "Port B", false, "midi", "virtual") });
    EXPECT_FALSE(again->getOutput(0)->isVisible());
    EXPECT_STREQ(again->getOutput(0)->getUserName(), "Keyboard");
    EXPECT_TRUE(again->getOutput(1)->isVisible());
    EXPECT_STREQ(again->getOutput(1)->getUserName(), "");

    // Shown again and unnamed, nothing is left to keep: the file goes.
    again->getOutput(0)->setVisible(true);
    again->getOutput(0)->setUserName("");
    again->release();
    // Storing succeeds with nothing to store as well; it then removes the file rather than leaving
    // an empty one.
    ASSERT_TRUE(gPortRegistry->storePortSetup());
    EXPECT_FALSE(std::filesystem::exists(home.setupFile()));
}

// The file is cut in the middle of the second port's entry. Loading must then apply nothing at
// all, not even the parts that come before the cut, so that a damaged file never leaves a
// half-restored setup.
TEST_F(PortRegistry, APortSetupCutShortIsIgnoredAsAWhole)
{
    PlayerHome home;
    PDevice* first = deviceWith("MIDI System", { new TestPort(nullptr, "Port A", false, "midi", "system"),
                                                 new TestPort(nullptr, "Port B", false, "midi", "system") });
    first->getOutput(0)->setVisible(false);
    first->getOutput(1)->setUserName("Pads");
    first->release();
    gPortRegistry->addMapping("O|Old|X", "O|New|X");
    ASSERT_TRUE(gPortRegistry->storePortSetup());
    std::string text = fileText(home.setupFile());
    size_t cut = text.find("Pads");
    // Without a match, substr would keep the whole text and the file would not be cut at all.
    ASSERT_NE(cut, std::string::npos);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is loaded below.
    std::ofstream(home.setupFile(), std::ios::binary | std::ios::trunc) << text.substr(0, cut);

    gPortRegistry->forgetPortSetup();
    EXPECT_FALSE(gPortRegistry->loadPortSetup());
    EXPECT_EQ(gPortRegistry->getMappingCount(), 0);
    PDevice* again = deviceWith("MIDI System", { new TestPort(nullptr, "Port A", false, "midi", "system"),
                                                 new TestPort(nullptr, "Port B", false, "midi", "system") });
    EXPECT_TRUE(again->getOutput(0)->isVisible());
    EXPECT_STREQ(again->getOutput(1)->getUserName(), "");
    // With no user name the display name falls back to the port's own name.
    EXPECT_STREQ(again->getOutput(1)->getDisplayNameText(), "Port B");
    again->release();
}

TEST_F(PortRegistry, DescriptorsAreStoredForConnectedPortsOnly)
{
    PDevice* a = deviceWith("A", { new TestPort(nullptr, "In", true, "midi", "system"),
                                   new TestPort(nullptr, "Merged", true, "midi", "merged") });
    PDevice* b = deviceWith("B", { new TestPort(nullptr, "Out", false, "midi", nullptr, true) });
    a->getInput(0)->connect(b->getOutput(0));
    a->getInput(1)->connect(b->getOutput(0));
    auto* state = new FAttributes;
    gPortRegistry->storeDescriptors(*state);
    // "In" and "Out"; the merged port is left out.
    EXPECT_EQ(state->getListCount("PortDescriptors"), 2);
    gPortRegistry->loadDescriptors(*state);
    state->release();

    PPortQuery connected(PPortQuery::kAnyDirection, "midi");
    connected.connection = PPortQuery::kConnected;
    CmArray found(0, 10);
    EXPECT_TRUE(gPortRegistry->findPorts(connected, found));
    // The query counts "In", "Merged" and "Out": the merged port is left out of the stored
    // descriptors but not out of a search, and "Out" appears once despite its two connections.
    EXPECT_EQ(found.getCount(), 3);
    a->release();
    b->release();
}

TEST_F(PortRegistry, AnAddressConnectsToThePortItNamesOrToAnAlias)
{
    PDevice* a = deviceWith("A", { new TestPort(nullptr, "In", true) });
    PDevice* b = deviceWith("B", { new TestPort(nullptr, "Out", false) });
    PPortAddress address;
    gPortRegistry->portAddressOf(a->getInput(0), address);
    // An unconnected port reports the empty address.
    EXPECT_EQ(address.kind, PPortAddress::kEmpty);
    ASSERT_TRUE(gPortRegistry->connectToAddress(a->getInput(0), PPortAddress("B", "Out"), false));
    EXPECT_TRUE(a->getInput(0)->isConnectedTo(b->getOutput(0)));
    gPortRegistry->portAddressOf(a->getInput(0), address);
    EXPECT_TRUE(address == PPortAddress("B", "Out"));

    // Connecting to the empty address is a valid request and succeeds. A named port that isn't
    // there fails unless the last argument allows an alias.
    EXPECT_TRUE(gPortRegistry->connectToAddress(a->getInput(0), PPortAddress(), false));
    EXPECT_FALSE(gPortRegistry->connectToAddress(a->getInput(0), PPortAddress("C", "Out"), false));
    ASSERT_TRUE(gPortRegistry->connectToAddress(a->getInput(0), PPortAddress("C", "Out"), true));
    // The input asks for an output as its peer, so the alias is found under the letter "I".
    PAliasPort* alias = gPortRegistry->findAliasPort("I|C|Out");
    ASSERT_NE(alias, nullptr);
    EXPECT_TRUE(a->getInput(0)->isConnectedTo(alias));
    EXPECT_FALSE(a->getInput(0)->isConnectedTo(b->getOutput(0)));

    // The alias of a device goes with the device's aliases.
    auto* c = new PDevice("C");
    // This device was made after the alias and has no ports, so its name alone ties the two
    // together.
    gPortRegistry->removeDeviceAliases(c);
    EXPECT_EQ(gPortRegistry->findAliasPort("I|C|Out"), nullptr);
    c->release();
    a->release();
    b->release();
}

TEST_F(PortRegistry, MissingPortsAreResolvedAutomatically)
{
    PDevice* a = deviceWith("A", { new TestPort(nullptr, "In", true) });
    // The alias is made while the real port still exists and stays behind when its device is
    // released.
    PAliasPort* alias = gPortRegistry->aliasFor(a->getInput(0), false);
    ASSERT_NE(alias, nullptr);
    a->release();
    PDevice* b = deviceWith("B", { new TestPort(nullptr, "Out", false, "midi", nullptr, true) });
    alias->connect(b->getOutput(0));
    // The port of another device with the same name answers the descriptor.
    PDevice* c = deviceWith("Replacement", { new TestPort(nullptr, "In", true, "midi", nullptr, true) });
    // The new port's ID contains "Replacement" instead of "A", so registering it doesn't take over
    // the connection by itself. That needs resolveMissingPorts, which matches by the descriptor.
    EXPECT_EQ(alias->getConnectionCount(), 1);
    gPortRegistry->resolveMissingPorts(false, "midi");
    EXPECT_TRUE(c->getInput(0)->isConnectedTo(b->getOutput(0)));
    EXPECT_EQ(alias->getConnectionCount(), 0);
    gMessenger->deliverPosted();
    EXPECT_EQ(gPortRegistry->findAliasPort("O|A|In"), nullptr);
    b->release();
    c->release();
}

TEST_F(PortRegistry, ComponentsReachTheRegistryByIdAlone)
{
    // The registry can be created by interface ID only after the startup registrations have run.
    runStartupRegistrations();
    FUnknown* found = FHostClasses::createInstance(IPortRegistry::iid);
    // Creating an instance returns the one existing registry, not a new one.
    EXPECT_EQ(found, static_cast<FUnknown*>(gPortRegistry->getInterface()));
    void* face = nullptr;
    ASSERT_EQ(gPortRegistry->queryInterface(IPortRegistry::iid, &face), kResultOk);
    EXPECT_EQ(face, gPortRegistry->getInterface());
    // The count reads 1 even after the interface was handed out twice above, so it doesn't track
    // its holders and the test releases none of them.
    EXPECT_EQ(gPortRegistry->getInterface()->addRef(), 1);
}

TEST_F(PortRegistry, APortListIsKeptInTheDefaultsByPortId)
{
    ASSERT_NE(gDefaultPool, nullptr);
    PDevice* device = deviceWith("Listed", { new TestPort(nullptr, "One", true), new TestPort(nullptr, "Two", true),
                                             new TestPort(nullptr, "Hidden", true) });
    CmArray chosen(0, 10);
    chosen.add(device->getInput(1));
    chosen.add(device->getInput(2));
    chosen.add(device->getInput(0));
    // The order is 1, 2, 0 and not that of the device, to show that the list comes back as it was
    // stored. Port 2 is hidden only after storing, so it is the loading that leaves it out.
    gPortRegistry->storePortList(chosen, "QuendrixTest", "Inputs");
    device->getInput(2)->setVisible(false);
    CmArray back(0, 10);
    EXPECT_TRUE(gPortRegistry->loadPortList(back, "QuendrixTest", "Inputs"));
    ASSERT_EQ(back.getCount(), 2) << "hidden ports are left out";
    EXPECT_EQ(back.at(0), device->getInput(1));
    EXPECT_EQ(back.at(1), device->getInput(0));

    // The older form: pairs of device and port names.
    auto* pairs = new CmArray(0, 10);
    // The array takes over the strings added to it, so nobody else deletes them.
    pairs->ownership = CmContainer::kTakesOver;
    pairs->add(new CmString("Listed"));
    pairs->add(new CmString("Two"));
    gDefaultPool->setObject("QuendrixTest", "Old", pairs, 0);
    CmArray old(0, 10);
    EXPECT_TRUE(gPortRegistry->loadPortList(old, "QuendrixTest", "Old"));
    ASSERT_EQ(old.getCount(), 1);
    EXPECT_EQ(old.at(0), device->getInput(1));
    // The default pool is shared beyond this test, so its entries are taken out again.
    gDefaultPool->removeDefaults("QuendrixTest", 0);
    device->release();
}

TEST_F(PortRegistry, SavingTheDefaultsWritesThePortSetup)
{
    PlayerHome home;
    ASSERT_NE(gDefaultPool, nullptr);
    PDevice* device = deviceWith("MIDI System", { new TestPort(nullptr, "Port A", false, "midi", "system") });
    device->getOutput(0)->setUserName("Drums");
    // The setup is written by an auto saver that runs within save, so the savers have to be in
    // place first. The test itself never calls storePortSetup.
    gDefaultPool->restoreAutoSavers();
    ASSERT_TRUE(gDefaultPool->save(true));
    EXPECT_NE(fileText(home.setupFile()).find("Drums"), std::string::npos);
    device->release();
}
