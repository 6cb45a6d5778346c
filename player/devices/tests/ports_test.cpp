/*
 * Checks ports and the devices that own them: IDs, connections, settings, notifications, lookup,
 * channels, registration and the binary form. A connection is entered in both ports, so the tests
 * look at both ends after a change. A device holds its ports and channels, and the small holder
 * struct releases the device at the end of a test. Ports on the stack are disconnected before they
 * go out of scope where a test has connected them. Notifications are counted through a log that
 * listens to the registry.
 */
#include "framework/core/fstringresult.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"
#include "framework/xml/fattributes.h"
#include "player/devices/pdevice.h"
#include "player/devices/tests/devices_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A device with ports of the test's making, unregistered unless asked.
struct DeviceWithPorts
{
    explicit DeviceWithPorts(const char* name)
        : device(new PDevice(name))
    {
    }
    // Releases the only reference the holder has, so pointers returned by input and output must
    // not be used after the holder is gone.
    ~DeviceWithPorts() { device->release(); }

    TestPort* input(const char* name, const char* type = "midi", bool multi = false)
    {
        auto* p = new TestPort(device, name, true, type, nullptr, multi);
        // The false keeps the port out of the global registry, so these tests do not affect each
        // other through it.
        device->addInput(p, false);
        return p;
    }
    TestPort* output(const char* name, const char* type = "midi", bool multi = false)
    {
        auto* p = new TestPort(device, name, false, type, nullptr, multi);
        device->addOutput(p, false);
        return p;
    }

    PDevice* device;
};

} // namespace

TEST(Ports, IdsNameTheDirectionTheDeviceAndThePort)
{
    DeviceWithPorts interface("Interface 1");
    FTypes::String id;
    EXPECT_TRUE(interface.output("Port 2")->getID(id));
    EXPECT_STREQ(id, "I|Interface 1|Port 2");
    EXPECT_TRUE(interface.input("Port 2")->getID(id));
    EXPECT_STREQ(id, "O|Interface 1|Port 2");

    TestPort lone(nullptr, "Port 2", false);
    id = "stale";
    // A port without a device has no ID. The text is cleared as well, so the earlier content
    // cannot pass for a result.
    EXPECT_FALSE(lone.getID(id));
    EXPECT_STREQ(id, "");
    EXPECT_EQ(lone.getDeviceNameText(), nullptr);

    auto* result = new FTypes::StringResult;
    // The same ID through the overload that fills a string result object.
    EXPECT_TRUE(interface.device->getInput(0)->getID(result));
    EXPECT_STREQ(result->getString(), "O|Interface 1|Port 2");
    result->release();
}

TEST(Ports, ConnectionsAreListedOnBothSides)
{
    DeviceWithPorts a("A"), b("B");
    TestPort* out = a.output("Out");
    TestPort* in1 = b.input("In 1");
    TestPort* in2 = b.input("In 2");

    ASSERT_TRUE(out->connect(in1));
    EXPECT_TRUE(in1->isConnectedTo(out));
    // The refusal does not disturb the existing connection.
    EXPECT_FALSE(out->connect(in1)) << "a second connection to the same peer";
    // A single port drops its old peer, on both sides, for a new one.
    ASSERT_TRUE(out->connect(in2));
    EXPECT_EQ(out->getConnectionCount(), 1);
    EXPECT_EQ(out->getConnection(0), in2);
    // The old peer's list is emptied too. If only the near side were updated, In 1 would go on
    // listing a port that no longer knows it.
    EXPECT_EQ(in1->getConnectionCount(), 0);

    // These two are no longer connected, so the call returns false and the connection to In 2
    // stays.
    EXPECT_FALSE(out->disconnect(in1));
    EXPECT_EQ(in2->getConnectionCount(), 1);
    EXPECT_TRUE(out->disconnect(in2));
    EXPECT_FALSE(in2->isConnected());
    EXPECT_EQ(out->getConnection(0), nullptr);
}

TEST(Ports, APortConnectedToItselfEndsWithNoConnection)
{
    TestPort single(nullptr, "S", true);
    // Both ends would be the same port, so the call fails and must leave no half entry behind.
    // Single and multiple ports behave alike here.
    EXPECT_FALSE(single.connect(&single));
    EXPECT_EQ(single.getConnectionCount(), 0);
    TestPort multi(nullptr, "M", true, "midi", nullptr, true);
    EXPECT_FALSE(multi.connect(&multi));
    EXPECT_EQ(multi.getConnectionCount(), 0);
}

TEST(Ports, NamesAndVisibilityNotifyOnlyWhenTheyChange)
{
    RegistryLog log;
    TestPort port(nullptr, "Port", true);
    // The port already has no user name and is visible, so neither call changes anything and
    // nothing is logged.
    port.setUserName("");
    port.setVisible(true);
    EXPECT_TRUE(log.calls.empty());
    port.setUserName("Keys");
    port.setUserName("Keys");
    port.setVisible(false);
    port.setVisible(false);
    // Two calls with the same value count once, because the second finds the value already set.
    EXPECT_EQ(log.count(PPortRegistry::kPortNameChanged), 1);
    EXPECT_EQ(log.count(PPortRegistry::kPortVisibilityChanged), 1);
    EXPECT_STREQ(port.getDisplayNameText(), "Keys");
    // A null user name clears it, and the display name falls back to the port's own name.
    port.setUserName(nullptr);
    EXPECT_STREQ(port.getDisplayNameText(), "Port");
}

TEST(Ports, SettingsKeepTheUserNameAndTheHiddenFlag)
{
    // Only a value above zero hides the port: 5 does, while 0, -1 and a missing entry make it
    // visible.
    struct Case
    {
        const char* hidden; // null: no entry
        bool visible;
    } cases[] = { { nullptr, true }, { "0", true }, { "5", false }, { "-1", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden ? c.hidden : "none");
        TestPort port(nullptr, "Port", true);
        // The port starts in the opposite state, so loading has to change it, even when the entry
        // is missing.
        port.setVisible(!c.visible);
        auto* list = new FAttributes;
        if (c.hidden)
            list->setIntAttribute("Hidden", atoi(c.hidden));
        port.loadSettings(*list);
        EXPECT_EQ(port.isVisible(), c.visible);
        EXPECT_STREQ(port.getUserName(), "");
        list->release();
    }

    TestPort port(nullptr, "Port", true);
    auto* list = new FAttributes;
    port.storeSettings(*list);
    EXPECT_EQ(list->getMemberCount(), 0) << "a visible port without user name writes nothing";
    // A user name equal to the port's name carries no information and is not written.
    port.setUserName("Port");
    port.storeSettings(*list);
    EXPECT_FALSE(list->contains("UserName"));
    port.setUserName("Keys");
    port.setVisible(false);
    port.storeSettings(*list);
    EXPECT_STREQ(list->getString("UserName"), "Keys");
    EXPECT_EQ(list->getInt64("Hidden"), 1);
    list->release();
}

TEST(Ports, RuntimeIdsAreKeptOnceGivenAndShareByCopies)
{
    TestPort a(nullptr, "A", true), b(nullptr, "B", true);
    // -1 means that no ID has been given yet. Assigned IDs are positive and grow with each port.
    EXPECT_EQ(a.getRuntimeID(), -1);
    a.assignRuntimeID();
    b.assignRuntimeID();
    int32_t first = a.getRuntimeID();
    EXPECT_GT(first, 0);
    EXPECT_GT(b.getRuntimeID(), first);
    // Asking again keeps the first ID, so whoever has noted it can go on using it.
    a.assignRuntimeID();
    EXPECT_EQ(a.getRuntimeID(), first);
    PInput original(nullptr, "I");
    original.assignRuntimeID();
    PInput* copy = original.clone();
    // A clone takes the ID along, so the number alone does not tell the copy from its original.
    EXPECT_EQ(copy->getRuntimeID(), original.getRuntimeID());
    EXPECT_FALSE(copy->isOutput());
    copy->release();
}

TEST(Ports, TheClassesFixDirectionAndMultipleConnections)
{
    PInput in;
    POutput out;
    PMultiInput multiIn;
    PMultiOutput multiOut;
    EXPECT_FALSE(in.isOutput());
    EXPECT_TRUE(out.isOutput());
    EXPECT_FALSE(multiIn.isOutput());
    EXPECT_TRUE(multiOut.isOutput());
    ASSERT_TRUE(multiIn.connect(&out));
    // The multiple input keeps its first peer when a second one is added, unlike the single ports
    // above.
    ASSERT_TRUE(multiIn.connect(&multiOut));
    EXPECT_EQ(multiIn.getConnectionCount(), 2);
    multiIn.disconnectAll();
    EXPECT_TRUE(multiIn.isKindOf("PInput"));
    EXPECT_TRUE(multiOut.isKindOf("PPort"));
    void* face = nullptr;
    ASSERT_EQ(in.queryInterface(IPort::iid, &face), kResultOk);
    EXPECT_FALSE(static_cast<IPort*>(face)->isOutput());
    // The cast leads from the interface pointer back to the object that implements it.
    EXPECT_EQ(cmCast<PInput>(static_cast<IPort*>(face)), &in);
    static_cast<IPort*>(face)->release();
}

TEST(Ports, EnablingTellsThePeers)
{
    struct Watcher : TestPort
    {
        using TestPort::TestPort;
        // Notes who reported the change, so the check can tell that the peer passed itself as the
        // argument.
        void onPeerEnabledChanged(PPort* peer) override { seen = peer; }
        PPort* seen = nullptr;
    };
    Watcher watcher(nullptr, "W", true);
    TestPort port(nullptr, "P", false);
    port.connect(&watcher);
    port.setEnabled(false);
    EXPECT_EQ(watcher.seen, &port);
    CmArray list(0, 10);
    list.add(&port);
    // The list holds just this port, so the answer follows its state: false while it is disabled,
    // true again afterwards.
    EXPECT_FALSE(PPort::anyEnabled(list));
    port.setEnabled(true);
    EXPECT_TRUE(PPort::anyEnabled(list));
    port.disconnectAll();
}

TEST(Ports, CancelRequestsPassThroughDevicesAndStopAtSockets)
{
    DeviceWithPorts source("Source"), middle("Middle"), sink("Sink");
    TestPort* sourceOut = source.output("Out");
    TestPort* middleIn = middle.input("In");
    TestPort* middleOut = middle.output("Out");
    TestPort* sinkIn = sink.input("In");
    // The flag marks the port at which a request ends. Without it the request would go on to the
    // sink's output.
    sinkIn->setFlag(PPort::kSocket, true);
    TestPort* sinkOut = sink.output("Out");
    sourceOut->connect(middleIn);
    middleOut->connect(sinkIn);

    // The request goes to the connected input, from there to the outputs of the same device and on
    // to their peers: Out, In of Middle, Out of Middle, In of Sink.
    sourceOut->cancelEventsOfConnections(nullptr);
    EXPECT_EQ(middleIn->cancels, 1);
    EXPECT_EQ(sinkIn->cancels, 1) << "reached through the middle device";
    EXPECT_EQ(sinkOut->cancels, 0) << "a socket stops the request";

    TestPort ownerless(nullptr, "X", true);
    // With no device there is nowhere to pass the request on, but the port itself still handles
    // it.
    ownerless.cancelEvents(nullptr);
    EXPECT_EQ(ownerless.cancels, 1);
}

TEST(Devices, ConnectPortTakesTheFirstPortOfTheOtherDirection)
{
    DeviceWithPorts device("Device"), other("Other");
    TestPort* firstOut = device.output("Out 1");
    device.output("Out 2");
    TestPort* firstIn = device.input("In 1");
    TestPort* oldPeer = other.input("Old");
    TestPort* input = other.input("Input", "midi", true);
    firstOut->connect(oldPeer);

    IConnector* connector = device.device->getConnectorFace();
    // The device offers its first output even though that one is taken and Out 2 is free. The
    // single port then drops its old peer for the new one.
    EXPECT_EQ(connector->connectPort(input), kResultOk);
    EXPECT_EQ(firstOut->getConnectionCount(), 1);
    EXPECT_EQ(firstOut->getConnection(0), input);
    EXPECT_FALSE(oldPeer->isConnected());
    EXPECT_TRUE(connector->isConnectedTo(input));

    TestPort* output = other.output("Output");
    // Given an output, the device looks among its inputs instead.
    EXPECT_EQ(connector->connectPort(output), kResultOk);
    EXPECT_TRUE(firstIn->isConnectedTo(output));

    TestPort* audio = other.output("Audio", "audio");
    // A port of another type and an object that is no port are both refused as arguments, whereas
    // a device with no port to offer reports a failure.
    EXPECT_EQ(connector->connectPort(audio), kInvalidArgument);
    CmObject notAPort;
    EXPECT_EQ(connector->connectPort(&notAPort), kInvalidArgument);
    DeviceWithPorts empty("Empty");
    EXPECT_EQ(empty.device->connectPort(output), kResultFailed);

    // Null stands for no port and disconnects the device's ports on both sides.
    EXPECT_EQ(connector->connectPort(nullptr), kResultOk);
    EXPECT_FALSE(firstOut->isConnected());
    EXPECT_FALSE(firstIn->isConnected());
}

TEST(Devices, PortsAreFoundByIndexTypeAndName)
{
    DeviceWithPorts d("D");
    TestPort* midi1 = d.input("M1");
    TestPort* audio = d.input("A", "audio");
    TestPort* midi2 = d.input("M2");
    // With a type, the index counts only ports of that type: M2 is number 1 among the midi ports
    // but stands third in the full list.
    EXPECT_EQ(d.device->getInput(1, "midi"), midi2);
    EXPECT_EQ(d.device->getInput(1), audio);
    EXPECT_EQ(d.device->getInput(0, "MIDI"), midi1);
    EXPECT_EQ(d.device->countInputs("midi"), 2);
    EXPECT_EQ(d.device->countInputs(), 3);
    EXPECT_EQ(d.device->getInput(3), nullptr);
    EXPECT_EQ(d.device->findPort("D", "A", true), audio);
    // A null device name leaves the device unchecked, while a different name, as below, finds
    // nothing.
    EXPECT_EQ(d.device->findPort(nullptr, "M2", true), midi2);
    EXPECT_EQ(d.device->findPort("E", "A", true), nullptr);
    EXPECT_EQ(d.device->findPort("D", "A", false), nullptr);
    EXPECT_EQ(d.device->findInputByName("M1"), midi1);
}

TEST(Devices, ChannelsLiveInTheirOwnNode)
{
    auto* device = new PDevice("Synth");
    EXPECT_EQ(device->countChannels(), 0);
    auto* ch1 = new PDeviceNode("Ch", nullptr, nullptr);
    auto* ch2 = new PDeviceNode("Ch", nullptr, nullptr);
    ASSERT_TRUE(device->addChannel(ch1));
    ASSERT_TRUE(device->insertChannel(ch2, 0));
    EXPECT_EQ(device->countChannels(), 2);
    EXPECT_EQ(device->getChannel(0), ch2);
    // ch2 stands first but was added second. Its name is made unique on insertion, when Ch was
    // already taken, so the number does not follow the position.
    EXPECT_STREQ(ch2->getName(), "Ch 2");
    EXPECT_EQ(device->indexOfChannel(ch1), 1);
    EXPECT_EQ(device->findChannelByName("Ch 2"), ch2);
    FNode* channels = device->findChild("Channels");
    ASSERT_NE(channels, nullptr);

    // Taking the channels node away makes the next channel make a new one.
    ASSERT_TRUE(device->removeChild(channels));
    EXPECT_EQ(device->countChannels(), 0);
    // The removed node came back with its reference, and the two channels are released together
    // with it.
    channels->release();
    auto* ch3 = new PDeviceNode("Ch", nullptr, nullptr);
    ASSERT_TRUE(device->addChannel(ch3));
    EXPECT_EQ(device->countChannels(), 1);
    EXPECT_TRUE(device->removeChannelAt(0));
    // Removing the channel leaves its reference to the caller.
    ch3->release();
    EXPECT_FALSE(device->removeChannelAt(0));
    device->release();
}

TEST(Devices, TheDefaultCategoryStandsForNone)
{
    PDevice* device = new PDevice("D");
    EXPECT_STREQ(device->getCategory(), "Device Class");
    device->setCategory("Device Class");
    EXPECT_STREQ(device->getCategory(), "Device Class");
    device->setCategory("MIDI");
    EXPECT_STREQ(device->getCategory(), "MIDI");
    // Setting the default name after another category has to replace it, so the device reads as it
    // did when new.
    device->setCategory("Device Class");
    EXPECT_STREQ(device->getCategory(), "Device Class");
    device->release();
}

TEST(Devices, RegisteredPortsLeaveTheRegistryWithTheirDevice)
{
    RegistryLog log;
    auto* device = new PDevice("Registered");
    auto* in = new TestPort(device, "In", true);
    device->addInput(in, true);
    EXPECT_TRUE(in->isRegistered());
    // An input is registered under an ID that begins with O.
    EXPECT_EQ(gPortRegistry->findPort("O|Registered|In", false), in);
    EXPECT_TRUE(gPortRegistry->hasPortsOfDevice("Registered"));
    device->removeInput(in);
    EXPECT_EQ(gPortRegistry->findPort("O|Registered|In", false), nullptr);
    auto* out = new TestPort(device, "Out", false);
    device->addOutput(out, true);
    device->release();
    // The output was never removed by hand, so the device itself takes it out of the registry when
    // it goes.
    EXPECT_FALSE(gPortRegistry->hasPortsOfDevice("Registered"));
    // One notification each for adding the input, removing it, adding the output and releasing the
    // device.
    EXPECT_EQ(log.count(PPortRegistry::kPortsChanged), 4);
}

TEST(Ports, TheArchiveFormKeepsTheNameAndCountsTheConnections)
{
    // Allows multiple connections, since a single port would keep only the second of the two made
    // below.
    TestPort port(nullptr, "Port", true, "midi", nullptr, true);
    TestPort a(nullptr, "A", false), b(nullptr, "B", false);
    port.connect(&a);
    port.connect(&b);
    auto* stream = new FMemoryStream;
    {
        FSimpleArchive archive(stream, true);
        ASSERT_TRUE(port.store(archive));
    }
    // The name with its terminator, 0, the count, then two empty texts per connection.
    const std::vector<uint8_t> expected = { 5, 0, 0, 0, 'P', 'o', 'r', 't', 0, 0, 0, 0, 0, 2, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // The parts add up to 33 bytes: 4 for the length, 5 for the name with its terminator, 4 for
    // the zero, 4 for the count and 2 times 8 for the empty texts. Numbers are stored low byte
    // first.
    ASSERT_EQ(stream->getSize(), int64_t(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(stream->getData(), stream->getData() + stream->getSize()), expected);

    stream->rewind();
    TestPort back(nullptr, nullptr, true);
    {
        FSimpleArchive archive(stream, false);
        ASSERT_TRUE(back.load(archive));
    }
    EXPECT_STREQ(back.getName(), "Port");
    // The stored connections are read past but not made again, because their texts are empty and
    // name no peer.
    EXPECT_EQ(back.getConnectionCount(), 0);
    // Cut short, it fails.
    stream->setSize(20);
    // The first 17 bytes, up to and including the count, are intact. The cut falls inside the
    // first text of the first connection, so the load has to notice it while reading the entries.
    stream->rewind();
    {
        FSimpleArchive archive(stream, false);
        EXPECT_FALSE(back.load(archive));
    }
    stream->release();
    port.disconnectAll();
}
