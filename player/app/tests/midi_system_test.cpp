/*
 * Tests the "MIDI System" device against a virtual MIDI system in place of the real one. Incoming
 * packets go from the virtual source through the device's socket to a consumer port, which writes
 * to a log; outgoing events end up in the virtual destination, which captures them. Sockets appear
 * only once the device's ports are activated, so each test activates first, directly or through
 * listen(). Endpoint changes made later take effect after a main loop step.
 */
#include "midi_test_support.h"

#include "platform/dialogs/dialogs.h"
#include "platform/midi/virtualmidi.h"
#include "player/app/posxmidi.h"
#include "player/devices/pportregistry.h"

#include <gtest/gtest.h>

#include <memory>

using platform::midi::EndpointRef;
using platform::midi::PacketList;
using platform::midi::VirtualDestination;
using platform::midi::VirtualMidiSystem;
using platform::midi::VirtualSource;

namespace {

// "MIDI System" over a virtual system with one source, one destination and
// a consumer connected to the source's socket.
class MidiSystemDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::dialogs::script::reset();
        // The virtual system has to be current before the device is created and activated, or the
        // device would see the machine's real endpoints.
        previous = platform::midi::setCurrentMidiSystem(&system);
        keys = std::make_shared<VirtualSource>("Keys", 1001);
        keysRef = system.addSource(keys);
        synth = std::make_shared<VirtualDestination>("Synth", 2001);
        synthRef = system.addDestination(synth);
        device = new POSXMidi;
    }
    // Takes things down from the consumer towards the system: connections, ports, device, then
    // leftover messages. The previous system returns only after that, so the device never meets a
    // system it was not opened on.
    void TearDown() override
    {
        consumer.disconnectAll();
        device->deactivatePorts();
        device->decRef();
        runMainLoopStep();
        platform::midi::setCurrentMidiSystem(previous);
        platform::dialogs::script::reset();
    }
    // Sources are the device's outputs and destinations its inputs. Both helpers depend on the
    // current socket list, so call them again after an endpoint comes or goes.
    POSXMidiInSocket* source(int32_t index = 0) { return cmCast<POSXMidiInSocket>(device->getOutput(index)); }
    POSXMidiOutSocket* destination(int32_t index = 0) { return cmCast<POSXMidiOutSocket>(device->getInput(index)); }
    // A failed ASSERT in here ends only this helper, not the calling test. Connecting the consumer
    // is what opens the source's socket.
    void listen()
    {
        ASSERT_TRUE(device->activatePorts());
        ASSERT_NE(source(), nullptr);
        ASSERT_TRUE(consumer.connect(source()));
        ASSERT_TRUE(source()->isOpen());
    }
    // Times are in nanoseconds, while events carry seconds: the default start of 1000000000
    // arrives as 1. Later packets are 1 ns apart, too little to show in the log, where %g prints
    // 1.000000001 as 1.
    void inject(const std::vector<std::vector<uint8_t>>& packets, int64_t firstTime = 1000000000)
    {
        PacketList list;
        int64_t t = firstTime;
        for (const auto& p : packets)
            list.add(t++, p.data(), uint32_t(p.size()));
        keys->inject(list);
    }
    // Copies the bytes out of the packet list, which is gone when this returns.
    std::vector<std::vector<uint8_t>> sentPackets() const
    {
        std::vector<std::vector<uint8_t>> out;
        PacketList got = synth->getCaptured();
        for (int32_t i = 0; i < got.count(); ++i)
            out.emplace_back(got.at(i).data, got.at(i).data + got.at(i).length);
        return out;
    }

    PlayerHome home;
    VirtualMidiSystem system;
    platform::midi::MidiSystem* previous = nullptr;
    std::shared_ptr<VirtualSource> keys;
    std::shared_ptr<VirtualDestination> synth;
    EndpointRef keysRef = 0, synthRef = 0;
    POSXMidi* device = nullptr;
    // Declared before consumer, which holds its address; members are destroyed in reverse order,
    // so the log outlives its user.
    MidiLog log;
    PMidiInput consumer { nullptr, "Consumer", nullptr, &log, 0 };
};

} // namespace

TEST_F(MidiSystemDevice, EndpointsBecomeSocketsNamedByTheirUniqueIDs)
{
    auto base = std::make_shared<VirtualSource>("Time Base", 1002);
    system.addSource(base);
    system.addSource(std::make_shared<VirtualSource>("Time Base 2", 1003));
    ASSERT_TRUE(device->activatePorts());
    EXPECT_TRUE(device->isOpened());
    ASSERT_EQ(device->countOutputs(), 3);
    ASSERT_EQ(device->countInputs(), 1);
    EXPECT_STREQ(source(0)->getName().text(), "1001");
    EXPECT_STREQ(source(0)->getSystemName().text(), "Keys");
    EXPECT_STREQ(destination()->getName().text(), "2001");
    // Only the exact name "Time Base" stays out of the registry.
    EXPECT_TRUE(source(0)->isRegistered());
    EXPECT_FALSE(source(1)->isRegistered());
    EXPECT_TRUE(source(2)->isRegistered());
    FUID uid;
    ASSERT_TRUE(source(0)->getUID(uid));
    FUID expected;
    // The decimal digits of the unique ID stand unchanged at the end of the text: 1001 is not
    // converted to hexadecimal 3E9.
    expected.fromString("00000000000000000000000000001001");
    EXPECT_EQ(uid, expected);
    // The last argument selects the side: true searches the sources, false the destinations, where
    // this endpoint must not turn up.
    EXPECT_EQ(device->findSocket(keysRef, 1001, true), source(0));
    EXPECT_EQ(device->findSocket(keysRef, 1001, false), nullptr);
}

TEST_F(MidiSystemDevice, PacketParsingTable)
{
    listen();
    struct Case
    {
        const char* what;
        std::vector<std::vector<uint8_t>> packets;
        std::vector<std::string> expected;
    };
    // In the first case 3C 00 has no status byte of its own and is dropped rather than read as a
    // second note. A clock byte is passed on before the sysex around it ends and is left out of
    // its data. A second F0 discards what was collected, so the 01 is lost.
    const Case cases[] = {
        { "one note-on, no running status", { { 0x90, 0x3C, 0x64, 0x3C, 0x00 } }, { "90 3C 64@1" } },
        { "cut note gets velocity 0", { { 0x90, 0x3C } }, { "90 3C 00@1" } },
        { "sysex over two packets, first time", { { 0xF0, 0x01 }, { 0x02, 0xF7 } }, { "F0 01 02 F7@1" } },
        { "clock inside sysex at once", { { 0xF0, 0x01, 0xF8, 0x02, 0xF7 } }, { "F8 00 00@1", "F0 01 02 F7@1" } },
        { "F0 01 F0 02 F7", { { 0xF0, 0x01, 0xF0, 0x02, 0xF7 } }, { "F0 02 F7@1" } },
        { "nothing from F7, F6, FF", { { 0xF7, 0xF6, 0xFF } }, {} },
    };
    for (const Case& c : cases) {
        // The log keeps growing over the cases, so each one compares only what was added after
        // this mark. The parser carries over too; a case that left a sysex open would affect the
        // next.
        size_t before = log.events.size();
        inject(c.packets);
        std::vector<std::string> texts = log.texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + long(before), texts.end()), c.expected) << c.what;
    }
    for (PMidiEvent* e : log.events)
        EXPECT_TRUE(e->getFlags() & PMidiEvent::kParsedFlag);
}

TEST_F(MidiSystemDevice, ASysexSplitOverTwoDeliveriesAndClosingDropsIt)
{
    listen();
    // The two halves arrive a second apart, and the finished event takes the time of the first: 2,
    // not 3. The unfinished sysex therefore has to survive between deliveries.
    inject({ { 0xF0, 0x01 } }, 2000000000);
    inject({ { 0x02, 0xF7 } }, 3000000000);
    EXPECT_EQ(log.texts(), (std::vector<std::string> { "F0 01 02 F7@2" }));

    // Leaves a sysex open, then closes the socket by dropping its only connection. After
    // reconnecting, 06 F7 must not complete the old data, so the log stays at one event.
    inject({ { 0xF0, 0x05 } });
    consumer.disconnect(source());
    EXPECT_FALSE(source()->isOpen());
    EXPECT_EQ(keys->countConnections(), 0);
    consumer.connect(source());
    inject({ { 0x06, 0xF7 } });
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(MidiSystemDevice, SendingRules)
{
    ASSERT_TRUE(device->activatePorts());
    POSXMidiOutSocket* out = destination();
    ASSERT_NE(out, nullptr);
    // The sizes lie around the packet limit of 230 bytes: 0 sends nothing, 230 fits one packet,
    // and 231 is split into 230 and 1.
    for (int32_t size : { 0, 230, 231 }) {
        synth->clearCaptured();
        std::vector<uint8_t> bytes(size_t(size), 0x11);
        auto* sysex = new PSysexEvent;
        sysex->appendBytes(bytes.data(), size);
        out->transmit(sysex);
        sysex->decRef();
        std::vector<size_t> lengths;
        for (const auto& p : sentPackets())
            lengths.push_back(p.size());
        std::vector<size_t> expected = size == 0 ? std::vector<size_t> {}
                                       : size == 230 ? std::vector<size_t> { 230 }
                                                     : std::vector<size_t> { 230, 1 };
        EXPECT_EQ(lengths, expected) << size;
    }

    synth->clearCaptured();
    auto* later = new PMidiEvent(0x93, 60, 100);
    // Seconds become nanoseconds: 1.5 gives 1500000000. A negative time is sent as 0 and not as a
    // time in the past.
    later->setTime(1.5);
    out->transmit(later);
    // The event can be reused because transmit has already put its time and bytes into a packet;
    // the first packet still shows 1.5 seconds below.
    later->setTime(-1.0);
    out->transmit(later);
    later->decRef();
    // These status bytes are not sent, so the packet count below stays at 2.
    for (int status : { 0xF7, 0xF6, 0xFF }) {
        auto* odd = new PMidiEvent(status);
        out->transmit(odd);
        odd->decRef();
    }
    PacketList got = synth->getCaptured();
    ASSERT_EQ(got.count(), 2);
    EXPECT_EQ(got.at(0).time, 1500000000);
    EXPECT_EQ(got.at(1).time, 0);
    EXPECT_EQ(sentPackets()[0], (std::vector<uint8_t> { 0x93, 60, 100 }));

    // Through the port: an immediate controller goes out at once.
    synth->clearCaptured();
    auto* cc = new PMidiEvent(0xB1, 123, 0);
    out->receiveEvent(cc);
    cc->decRef();
    EXPECT_EQ(sentPackets(), (std::vector<std::vector<uint8_t>> { { 0xB1, 123, 0 } }));
}

TEST_F(MidiSystemDevice, UnplugRemovesSocketsAndReplugBringsThemBackToAllMidiInputs)
{
    auto* merged = new PMergedMidiInput;
    ASSERT_TRUE(device->activatePorts());
    merged->activatePorts();
    // The consumer listens to the merged input here, not to the socket, so a logged event has
    // passed through both devices.
    ASSERT_TRUE(consumer.connect(merged->getOutputPort()));
    ASSERT_EQ(merged->getInputPort()->getConnectionCount(), 1);
    inject({ { 0x90, 0x40, 0x10 } });
    EXPECT_EQ(log.events.size(), 1u);

    system.removeEndpoint(keysRef);
    // The device takes note of the removal in the main loop, so its socket goes away only with
    // this step.
    runMainLoopStep();
    EXPECT_EQ(device->countOutputs(), 0);
    EXPECT_EQ(merged->getInputPort()->getConnectionCount(), 0);

    // A new source object with the same unique ID gets the same socket name. The merged input must
    // pick it up by itself; the test makes no new connection.
    keys = std::make_shared<VirtualSource>("Keys", 1001);
    keysRef = system.addSource(keys);
    runMainLoopStep();
    ASSERT_EQ(device->countOutputs(), 1);
    EXPECT_STREQ(source()->getName().text(), "1001");
    EXPECT_TRUE(merged->getInputPort()->isConnectedTo(source()));
    inject({ { 0x90, 0x41, 0x10 } });
    EXPECT_EQ(log.events.size(), 2u);

    // A rename reaches the socket's system name.
    system.renameEndpoint(keysRef, "Keys II");
    runMainLoopStep();
    EXPECT_STREQ(source()->getSystemName().text(), "Keys II");

    // Has to come before merged is released, because TearDown would otherwise disconnect the
    // consumer from a port that may be gone.
    consumer.disconnectAll();
    merged->deactivatePorts();
    merged->decRef();
}

TEST_F(MidiSystemDevice, ASystemThatRefusesClientsIsReported)
{
    system.setRefuseClients(true);
    EXPECT_FALSE(device->activatePorts());
    EXPECT_FALSE(device->isOpened());
    EXPECT_EQ(device->countOutputs(), 0);
    auto asked = platform::dialogs::script::asked();
    // SetUp cleared the dialog script, so a count of 1 means that the failed activation raised
    // exactly one alert.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "Could not connect to CoreMIDI. You should restart your System.");
}
