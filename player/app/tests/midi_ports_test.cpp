/*
 * Follows MIDI events through the player's ports: inputs that pass events to a receiver, a queued
 * input that delivers on idle, system sockets at the edge to the hardware, the interface device
 * that holds them, and the input that merges all sources. Events go in through receiveEvent,
 * sendEvent or collectSysex and are compared as short texts, taken from a log behind an input or
 * from an out socket that records its output. The sender keeps its own reference and releases it
 * after the call, so a port that queues an event has to hold one too. The merged input stores its
 * exclusions in the global defaults, which the fixture cleans up.
 */
#include "midi_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/xml/fattributes.h"
#include "player/app/pmidiinterface.h"
#include "player/devices/pportregistry.h"

#include <gtest/gtest.h>

namespace {

// An out socket that records what it transmits, as "S D1 D2@time".
class RecordingOutSocket : public PMidiOutSocket
{
public:
    RecordingOutSocket(FNode* owner, const char* name)
        : PMidiOutSocket(owner, name)
    {
    }
    // The socket calls this when an event is due, so the list shows the order of sending rather
    // than of arrival. The status is raw, with the channel, and the time is the one the event
    // carries at that moment.
    void transmit(PMidiEvent* e) override
    {
        char text[48];
        snprintf(text, sizeof text, "%02X %02X %02X@%g", e->getRawStatus(), e->getData1(), e->getData2(),
                 e->getTime());
        sent.push_back(text);
    }
    std::vector<std::string> sent;
};

// The caller owns the returned reference. A time of -1 asks for immediate sending, and a length
// above 0 on a note-on asks the socket for a matching note-off.
PMidiEvent* timedEvent(int32_t status, int32_t d1, int32_t d2, double time, double length = 0.0)
{
    auto* e = new PMidiEvent(status, d1, d2);
    e->setTime(time);
    e->setLength(length);
    return e;
}

void deliverTo(PPort& port, PMidiEvent* e)
{
    port.receiveEvent(e);
    // Drops the creator's reference, so an event waiting in a queue lives on the port's reference
    // alone.
    e->decRef();
}

} // namespace

TEST(MidiReset, FullResetIs112EventsInChannelOrder)
{
    MidiLog log;
    PMidiInput input(nullptr, "In", nullptr, &log, 9);
    FMessage message("Reset MIDI");
    EXPECT_EQ(input.receiveMessage(&message), 1);
    // Seven events on each of 16 channels. Index 6 is the last event of the first channel, the
    // centred pitch bend, and index 7 starts the next channel.
    ASSERT_EQ(log.events.size(), 112u);
    std::vector<std::string> texts = log.texts();
    EXPECT_EQ(texts.front(), "B0 01 00@-1");
    EXPECT_EQ(texts[6], "E0 00 40@-1");
    EXPECT_EQ(texts[7], "B1 01 00@-1");
    EXPECT_EQ(texts.back(), "EF 00 40@-1");
    EXPECT_EQ(log.tags.front(), 9);
    // Compared as a whole, so an extra flag fails as well as a missing one.
    const uint16_t flags = PMidiEvent::kMidiEventFlag | PMidiEvent::kResetFlag | PMidiEvent::kResetDoneFlag;
    for (PMidiEvent* e : log.events)
        EXPECT_EQ(e->getFlags(), flags);
}

TEST(MidiReset, ReducedOnOneChannel)
{
    struct Case
    {
        int64_t channel;
        int64_t reduced;
        std::vector<std::string> expected;
        size_t count;
    };
    // The message counts channels from 1, so 3 gives status B2, and 0 means all of them: 16 * 2 =
    // 32 events. For 20 the low four bits are 4, which gives B3. A reduced reset is controllers
    // 121 and 123 alone.
    const Case cases[] = {
        { 3, 1, { "B2 79 00@-1", "B2 7B 00@-1" }, 2 },
        { 0, 1, {}, 32 },
        // Only the low four bits of the channel count.
        { 20, 1, { "B3 79 00@-1", "B3 7B 00@-1" }, 2 },
    };
    for (const Case& c : cases) {
        MidiLog log;
        PMidiInput input(nullptr, "In", nullptr, &log, 0);
        FMessage message("Reset MIDI");
        message.setInt("Channel", c.channel);
        message.setInt("Reduced", c.reduced);
        input.receiveMessage(&message);
        EXPECT_EQ(log.events.size(), c.count) << c.channel;
        // The row for all channels lists no texts, so just its count is compared.
        if (!c.expected.empty()) {
            EXPECT_EQ(log.texts(), c.expected);
        }
    }
}

TEST(MidiInput, WithoutReceiverDropsAndAnswersTrue)
{
    PMidiInput input;
    auto* e = new PMidiEvent(0x90, 60, 1);
    // True does not mean that anyone received the event; the caller still releases its reference
    // as usual.
    EXPECT_TRUE(input.receiveEvent(e));
    e->decRef();
    EXPECT_STREQ(input.getType(), "midi");
    EXPECT_GT(input.getRuntimeID(), 0);
}

TEST(MidiInput, DecoupledDeliversOnIdleInArrivalOrder)
{
    MidiLog log;
    auto* input = new PDecoupledMidiInput(nullptr, "Proxy", &log, 4);
    EXPECT_STREQ(input->getSubtype(), "proxy");
    FMessage idle("Idle");
    input->receiveMessage(&idle);
    EXPECT_TRUE(log.events.empty());
    // Receiving just queues: the log stays empty until the next Idle message, which empties the
    // queue in one pass.
    for (int key : { 60, 62, 64 })
        deliverTo(*input, timedEvent(0x90, key, 100, 1.0));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(input->countQueued(), 3);
    input->receiveMessage(&idle);
    EXPECT_EQ(log.texts(), (std::vector<std::string> { "90 3C 64@1", "90 3E 64@1", "90 40 64@1" }));
    EXPECT_EQ(log.tags, (std::vector<int32_t> { 4, 4, 4 }));
    // A reset queues its events for the next pass.
    FMessage reset("Reset MIDI");
    reset.setInt("Channel", 1);
    reset.setInt("Reduced", 1);
    input->receiveMessage(&reset);
    EXPECT_EQ(log.events.size(), 3u);
    input->receiveMessage(&idle);
    // Three notes and the two events of the reduced reset.
    EXPECT_EQ(log.events.size(), 5u);
    // Events still queued go with the input.
    deliverTo(*input, timedEvent(0x90, 1, 1, 1.0));
    input->decRef();
}

TEST(MidiOutSocket, ImmediateEventsGoAtOnceTimedOnesWait)
{
    RecordingOutSocket socket(nullptr, "1234");
    deliverTo(socket, timedEvent(0x90, 60, 100, -1.0));
    EXPECT_EQ(socket.sent, (std::vector<std::string> { "90 3C 64@-1" }));
    EXPECT_EQ(socket.countPending(), 0);

    deliverTo(socket, timedEvent(0x91, 62, 100, 5.0));
    EXPECT_EQ(socket.countPending(), 1);
    // An event goes out once the given time is past its own, so at exactly 5.0 it stays. The 0.0
    // returned is the time left until it is due.
    EXPECT_EQ(socket.processQueue(5.0), 0.0);
    EXPECT_EQ(socket.sent.size(), 1u);
    EXPECT_EQ(socket.processQueue(5.1), PMidiOutSocket::kNothingPending);
    // The event's own time, not the 5.1 at which the queue was processed.
    EXPECT_EQ(socket.getLastSent(), 5.0);
    EXPECT_EQ(socket.sent.back(), "91 3E 64@5");
    EXPECT_EQ(socket.processQueue(6.0), PMidiOutSocket::kNothingPending);

    // Without the MIDI-event flag an event is refused.
    auto* plain = new PMidiEvent(0x90, 1, 1);
    plain->setFlags(0);
    EXPECT_FALSE(socket.receiveEvent(plain));
    plain->decRef();
}

TEST(MidiOutSocket, NoteWithLengthGetsItsNoteOff)
{
    RecordingOutSocket socket(nullptr, "1");
    // The note-off is due at 2.0 + 0.5 = 2.5, on the same channel, with velocity 33, which is hex
    // 21.
    auto* note = timedEvent(0x92, 60, 100, 2.0, 0.5);
    note->setOffVelocity(33);
    deliverTo(socket, note);
    // Length 0 and the guard flag get none.
    deliverTo(socket, timedEvent(0x92, 61, 100, 2.0));
    auto* guarded = timedEvent(0x92, 62, 100, 2.0, 1.0);
    guarded->setFlags(guarded->getFlags() | PMidiEvent::kNoGeneratedOffFlag);
    deliverTo(socket, guarded);
    // Three note-ons and the one generated note-off.
    EXPECT_EQ(socket.countPending(), 4);
    socket.processQueue(10.0);
    EXPECT_EQ(socket.sent, (std::vector<std::string> { "92 3C 64@2", "92 3D 64@2", "92 3E 64@2", "82 3C 21@2.5" }));
    // An immediate note-on's note-off is due at its length.
    deliverTo(socket, timedEvent(0x90, 64, 100, -1.0, 0.25));
    // The note-on has already gone out, so what waits is its note-off.
    EXPECT_EQ(socket.countPending(), 1);
}

TEST(MidiOutSocket, AllNotesOffSendsPendingNoteOffsAndDropsTheRest)
{
    RecordingOutSocket socket(nullptr, "1");
    // The note-on is still waiting, so the note has never sounded. Its note-off is dropped with it
    // and nothing is sent.
    deliverTo(socket, timedEvent(0x90, 60, 100, 10.0));
    deliverTo(socket, timedEvent(0x80, 60, 0, 10.5));
    socket.allNotesOff();
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(socket.countPending(), 0);

    // Here no note-on is pending, so the note may be sounding and its note-off has to go out,
    // moved from 10.5 to 0.1. The volume controller is dropped.
    deliverTo(socket, timedEvent(0x80, 60, 0, 10.5));
    deliverTo(socket, timedEvent(0xB0, 7, 100, 11.0));
    // An immediate controller 123 flushes first, then goes out itself.
    deliverTo(socket, timedEvent(0xB2, 123, 0, -1.0));
    EXPECT_EQ(socket.sent, (std::vector<std::string> { "80 3C 00@0.1", "B2 7B 00@-1" }));
    EXPECT_EQ(socket.countPending(), 0);
}

TEST(MidiOutSocket, CancelEventsSendsTheSourcesNoteOffs)
{
    RecordingOutSocket socket(nullptr, "1");
    PMidiOutput other(nullptr, "Other", nullptr);
    auto* off = timedEvent(0x80, 60, 0, 3.0);
    // Cancelling goes by source. Neither event has the other port as its source, so the first call
    // leaves both waiting.
    off->setSource(&socket);
    deliverTo(socket, off);
    deliverTo(socket, timedEvent(0x90, 61, 1, 3.0));
    socket.cancelEvents(&other);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(socket.countPending(), 2);
    // A null source means every event: the note-off is sent early, the note-on is dropped.
    socket.cancelEvents(nullptr);
    EXPECT_EQ(socket.sent, (std::vector<std::string> { "80 3C 00@0.1" }));
    EXPECT_EQ(socket.countPending(), 0);
}

TEST(MidiInSocket, CollectsSysexOverCallsAndOpensWithConnections)
{
    auto* device = new PMidiInterface("Box");
    auto* socket = new PMidiInSocket(device, "77");
    ASSERT_TRUE(device->addOutput(socket, false));
    MidiLog log;
    PMidiInput consumer(nullptr, "Consumer", nullptr, &log, 0);

    EXPECT_FALSE(socket->isOpen());
    device->activatePorts();
    // Opening takes both activated ports and a connection. Here the connection is still missing;
    // further down, deactivating closes the socket although the consumer is connected.
    EXPECT_FALSE(socket->isOpen());
    ASSERT_TRUE(consumer.connect(socket));
    EXPECT_TRUE(socket->isOpen());

    const uint8_t first[] = { 0xF0, 0x01 }, second[] = { 0x02, 0xF7 };
    // The bytes are held until the closing F7 arrives. The event then carries the time of the
    // first call, 3, not that of the call that completed it.
    socket->collectSysex(3.0, first, 2);
    socket->collectSysex(4.0, second, 2);
    EXPECT_EQ(log.texts(), (std::vector<std::string> { "F0 01 02 F7@3" }));

    consumer.disconnect(socket);
    EXPECT_FALSE(socket->isOpen());
    consumer.connect(socket);
    device->deactivatePorts();
    EXPECT_FALSE(socket->isOpen());
    EXPECT_EQ(socket->getFlags() & PPort::kSocket, uint32_t(PPort::kSocket));
    EXPECT_STREQ(socket->getSubtype(), "system");
    // The consumer is a local that outlives the device, so its connection is undone before the
    // device and its socket go.
    consumer.disconnectAll();
    device->decRef();
}

TEST(MidiInterface, PortNodesChannelNodesAndThruMessages)
{
    auto* device = new PMidiInterface("Box");
    auto* in = new PMidiInSocket(device, "100");
    auto* out = new PMidiOutSocket(device, "200");
    // Directions are seen from the program: the in socket delivers events and is an output of the
    // device, while the out socket takes them and is an input.
    device->addOutput(in, false);
    device->addInput(out, false);
    ASSERT_EQ(device->countChildren(), 2);

    // Channel -1 asks for the node of the port itself. Other values give one of its 16 channel
    // nodes, counted from 0, so 9 is "Channel 10".
    auto* node = cmCast<PMidiPortNode>(device->findPortNode(out, -1));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isInputPort());
    EXPECT_EQ(node->countChildren(), 16);
    auto* channel = cmCast<PMidiChannelNode>(device->findPortNode(out, 9));
    ASSERT_NE(channel, nullptr);
    EXPECT_STREQ(channel->getName().text(), "Channel 10");
    EXPECT_TRUE(channel->isInputPort());
    EXPECT_EQ(channel->getDevice(), device);
    EXPECT_FALSE(cmCast<PMidiPortNode>(device->findPortNode(in, -1))->isInputPort());
    EXPECT_NE(device->findValue("useSystemTimestamp"), nullptr);

    FMessage thru("ConnectMidiThru");
    thru.setObject("Input", in, 0);
    thru.setObject("Output", out, 0);
    EXPECT_EQ(device->receiveMessage(&thru), 0);
    thru.setObject("Input", out, 0);
    thru.setObject("Output", in, 0);
    // The base sockets carry out no thru.
    EXPECT_EQ(device->receiveMessage(&thru), 0);

    EXPECT_TRUE(device->removeInput(out));
    // Removing a port takes its node out of the tree as well.
    EXPECT_EQ(device->countChildren(), 1);
    EXPECT_EQ(device->countInputs(), 0);
    PMidiOutSocket stranger(nullptr, "300");
    // A port that the interface does not hold is refused.
    EXPECT_FALSE(device->removeInput(&stranger));
    device->decRef();
}

TEST(MidiInterface, OlderPortSettingsAreTakenOverOnce)
{
    ASSERT_NE(gDefaultPool, nullptr);
    // The older settings have to exist before the device is activated. They are filed under "In"
    // although the port is an out socket, since it is an input of the device.
    FDefaults* group = gDefaultPool->getDefaults("Old Box", 0, true);
    group->setString("In 1234", "Keys");
    group->setInt("In Flags 1234", 1);
    auto* device = new PMidiInterface("Old Box");
    auto* out = new PMidiOutSocket(device, "1234");
    device->addInput(out, false);
    device->activatePorts();
    EXPECT_STREQ(out->getUserName().text(), "Keys");
    EXPECT_FALSE(out->isVisible());
    // The old entries are deleted once taken over; otherwise a later activation could put the old
    // name back over a newer one.
    EXPECT_EQ(group->getString("In 1234"), nullptr);
    EXPECT_FALSE(group->findValue("In Flags 1234"));
    device->deactivatePorts();
    device->decRef();
    // The defaults pool is global, so the group would otherwise be seen by other tests.
    gDefaultPool->removeDefaults("Old Box", 0);
}

namespace {

// Two sources of a MIDI interface and "All MIDI Inputs", with a consumer on
// its output.
class MergedInputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = new PMidiInterface("Box");
        first = addSource("1");
        second = addSource("2");
        merged = new PMergedMidiInput;
        // The consumer is connected before the ports are activated and stays so while sources come
        // and go.
        ASSERT_TRUE(consumer.connect(merged->getOutputPort()));
    }
    void TearDown() override
    {
        // The merged input goes before the box, whose sockets it is connected to. The main loop
        // step works off notices still waiting, and the stored exclusions are removed last, as the
        // next test's merged input would read them back.
        consumer.disconnectAll();
        merged->deactivatePorts();
        merged->decRef();
        box->decRef();
        runMainLoopStep();
        if (gDefaultPool)
            gDefaultPool->removeDefaults(PMergedMidiInput::kName, 0);
    }
    // Adding a source under a name used before plays a device that is plugged in again: the object
    // is new, the port ID the same.
    PMidiInSocket* addSource(const char* name)
    {
        auto* socket = new PMidiInSocket(box, name);
        box->addOutput(socket, true);
        return socket;
    }
    void play(PMidiInSocket* source, int key)
    {
        auto* e = new PMidiEvent(0x90, key, 100);
        source->sendEvent(e);
        e->decRef();
    }

    PlayerHome home;
    PMidiInterface* box = nullptr;
    PMidiInSocket* first = nullptr;
    PMidiInSocket* second = nullptr;
    PMergedMidiInput* merged = nullptr;
    MidiLog log;
    // Declared after the log it delivers to, so it is destroyed first.
    PMidiInput consumer { nullptr, "Consumer", nullptr, &log, 0 };
};

} // namespace

TEST_F(MergedInputs, AnExcludedSourceStaysUnconnectedAcrossRuns)
{
    merged->activatePorts();
    EXPECT_TRUE(merged->getInputPort()->isConnectedTo(first));
    EXPECT_TRUE(merged->getInputPort()->isConnectedTo(second));
    EXPECT_EQ(merged->getInputPort()->getConnectionCount(), 2);

    merged->setExcluded(first, true);
    EXPECT_TRUE(merged->isExcluded(first));
    // The exclusion takes effect at once, without a main loop step, and just the second source's
    // note reaches the consumer.
    EXPECT_FALSE(merged->getInputPort()->isConnectedTo(first));
    play(first, 60);
    play(second, 62);
    EXPECT_EQ(log.texts(), (std::vector<std::string> { "90 3E 64@-1" }));

    // Exclusions are stored as port IDs made of direction, device and port name. Unlike pointers,
    // these still match in another run.
    auto* stored = cmCast<FAttributes>(gDefaultPool->getObject("All MIDI Inputs", "Excluded", "FAttributes", 0));
    ASSERT_NE(stored, nullptr);
    FTypes::String id;
    // Sets the list back to its start, so that getNextString gives the first entry.
    stored->resetList("PortIDs");
    ASSERT_TRUE(stored->getNextString("PortIDs", id));
    EXPECT_STREQ(id.text(), "I|Box|1");

    // The next run reads the exclusion back.
    merged->deactivatePorts();
    // A second object plays the next program run: it shares nothing with the first but the global
    // defaults.
    auto* again = new PMergedMidiInput;
    again->activatePorts();
    EXPECT_FALSE(again->getInputPort()->isConnectedTo(first));
    EXPECT_TRUE(again->getInputPort()->isConnectedTo(second));
    again->deactivatePorts();
    again->decRef();

    merged->activatePorts();
    // Including the port connects it straight away and takes it off the list.
    merged->setExcluded(first, false);
    EXPECT_TRUE(merged->getInputPort()->isConnectedTo(first));
    EXPECT_EQ(merged->countExcluded(), 0);
}

TEST_F(MergedInputs, UnpluggedSourcesGoAndReturn)
{
    merged->activatePorts();
    box->removeOutput(second);
    // The merged input learns of ports that come and go through the main loop, so the connections
    // are checked after a step.
    runMainLoopStep();
    EXPECT_EQ(merged->getInputPort()->getConnectionCount(), 1);
    second = addSource("2");
    runMainLoopStep();
    EXPECT_TRUE(merged->getInputPort()->isConnectedTo(second));
    play(second, 64);
    EXPECT_EQ(log.events.size(), 1u);

    // An excluded source that comes back stays out.
    merged->setExcluded(second, true);
    // Removal and return are handled in one step here. The new socket has the ID of the excluded
    // one, so it has to stay unconnected although the object is another.
    box->removeOutput(second);
    second = addSource("2");
    runMainLoopStep();
    EXPECT_FALSE(merged->getInputPort()->isConnectedTo(second));
}

TEST_F(MergedInputs, IncludingAPortTheQueryRefusesConnectsNothing)
{
    merged->activatePorts();
    // This port was never added to the box. It can still be put on the exclusion list, but taking
    // it off again must not connect it, since the merged input connects just the ports that its
    // query finds.
    PMidiOutput foreign(box, "Foreign", "merged");
    merged->setExcluded(&foreign, true);
    EXPECT_EQ(merged->countExcluded(), 1);
    merged->setExcluded(&foreign, false);
    EXPECT_EQ(merged->countExcluded(), 0);
    EXPECT_FALSE(merged->getInputPort()->isConnectedTo(&foreign));
}

TEST(MidiOutSocket, ResetMidiGoesOutAtOnce)
{
    RecordingOutSocket socket(nullptr, "1");
    deliverTo(socket, timedEvent(0x80, 60, 0, 4.0));
    FMessage reset("Reset MIDI");
    reset.setInt("Channel", 2);
    reset.setInt("Reduced", 1);
    EXPECT_EQ(socket.receiveMessage(&reset), 1);
    // All notes off sends the pending note-off first.
    EXPECT_EQ(socket.sent, (std::vector<std::string> { "B1 79 00@-1", "80 3C 00@0.1", "B1 7B 00@-1" }));
    EXPECT_EQ(socket.countPending(), 0);
}
