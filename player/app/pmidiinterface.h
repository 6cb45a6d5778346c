#pragma once
#include "framework/core/flock.h"
#include "framework/gui/values/uintvalue.h"
#include "player/app/pmidiport.h"
#include "player/devices/pdevice.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/pevent.h"

#include <cstdint>

class PSysexEvent;
class PMidiEvent;
class PMidiOutSocket;

// A device node of the MIDI interfaces whose name and title are one text.
class PMidiParameterNode : public PDeviceNode
{
    CM_DECLARE_CLASS_ABSTRACT(PMidiParameterNode, PDeviceNode)
public:
    explicit PMidiParameterNode(const char* name = nullptr);
    PMidiParameterNode(const PMidiParameterNode& other) = default;
    PMidiParameterNode* clone() const override = 0;

    // The parent's device.
    PDevice* getDevice() override;
    virtual bool isInputPort() const = 0;
};

// The node of one socket, with a channel node for each of the 16 channels.
// Holds no reference on its port.
class PMidiPortNode : public PMidiParameterNode
{
    CM_DECLARE_CLASS(PMidiPortNode, PMidiParameterNode)
public:
    // Without port: no name and no children.
    PMidiPortNode() = default;
    explicit PMidiPortNode(PPort* port);
    PMidiPortNode(const PMidiPortNode& other) = default;

    // True for an input port of its device (an out socket).
    bool isInputPort() const override;
    void onChanged(int32_t message) override;
    PPort* getPort() const { return port; }

private:
    PPort* port = nullptr;
};

// One channel of a port node, named "Channel 1" to "Channel 16".
class PMidiChannelNode : public PMidiParameterNode
{
    CM_DECLARE_CLASS(PMidiChannelNode, PMidiParameterNode)
public:
    PMidiChannelNode() = default;
    explicit PMidiChannelNode(int32_t channel);
    PMidiChannelNode(const PMidiChannelNode& other) = default;

    bool isInputPort() const override;
    int32_t getMidiChannel() const { return channel; }

    // The table of the 16 names, built on first need; the shut-down frees it.
    static const char* channelName(int32_t channel);
    static void freeChannelNames();

private:
    int32_t channel = -1;
};

// The device side of one MIDI source: an output port of its interface that
// hands on what the source delivers. Talks to its source (open) exactly while
// it is active and connected. The delivering thread takes no lock.
class PMidiInSocket : public PMidiOutput
{
    CM_DECLARE_CLASS(PMidiInSocket, PMidiOutput)
public:
    PMidiInSocket();
    PMidiInSocket(FNode* owner, const char* name);
    // Without a pending message.
    PMidiInSocket(const PMidiInSocket& other);
    ~PMidiInSocket() override;

    bool activate() override;
    bool deactivate() override;
    bool addConnection(PPort* peer) override;
    bool removeConnection(PPort* peer) override;

    virtual bool open();
    // Drops a pending system-exclusive message.
    virtual bool close();
    // Thru is not carried out here.
    virtual bool connectThru(PMidiOutSocket*, int32_t, int32_t) { return false; }
    virtual bool disconnectThru(PMidiOutSocket*, int32_t, int32_t) { return false; }

    // Collects system-exclusive bytes and sends each complete message.
    void collectSysex(double time, const uint8_t* bytes, int32_t count);
    bool isOpen() const { return openState; }
    bool isActive() const { return active; }

protected:
    void dropPendingSysex();

    bool openState = false;
    bool active = false;
    PSysexEvent* pendingSysex = nullptr;
};

// The device side of one MIDI destination: an input port of its interface.
// An event that reaches it goes out at once when it has no time, else waits
// in a time-ordered queue for processQueue. The lock serialises the queue's
// users; transmit runs under it.
class PMidiOutSocket : public PMidiInput
{
    CM_DECLARE_CLASS(PMidiOutSocket, PMidiInput)
public:
    // The answer of processQueue when nothing waits: thirty days.
    static constexpr double kNothingPending = 2592000.0;

    PMidiOutSocket();
    PMidiOutSocket(FNode* owner, const char* name);
    // Its own lock and an empty queue.
    PMidiOutSocket(const PMidiOutSocket& other);
    ~PMidiOutSocket() override;

    bool activate() override;
    bool deactivate() override;
    bool addConnection(PPort* peer) override;
    bool removeConnection(PPort* peer) override;
    // Refuses events without the MIDI-event flag.
    bool receiveEvent(PEvent* event) override;
    // Sends the pending note-offs of the source (all sources for null),
    // drops its other pending events.
    void cancelEvents(FUnknown* source) override;

    virtual bool open();
    virtual bool close();
    virtual void schedule(PMidiEvent* event);
    virtual void transmit(PMidiEvent*) {}
    virtual void endTransmit() {}
    // Sends what is due before now; answers the time of the last event sent
    // while more wait, else kNothingPending.
    virtual double processQueue(double now);
    // A pending note-off whose note-on is still pending is dropped with it;
    // the other pending note-offs go out, every other pending event is dropped.
    virtual void allNotesOff();

    bool isOpen() const { return openState; }
    bool isActive() const { return active; }
    int32_t countPending() const;
    double getLastSent() const { return lastSent; }

protected:
    void sendNoteOff(PMidiEvent* event);

    bool openState = false;
    bool active = false;
    mutable FLock lock;
    PEventQueue pending;
    double lastSent = 0.0;
};

// A MIDI interface: a device whose ports are sockets, each with a port node
// in the device tree. Answers the thru messages "ConnectMidiThru" and
// "DisconnectMidiThru", and on activation takes over port names and
// visibility from the older settings form. Main thread.
class PMidiInterface : public PDevice
{
    CM_DECLARE_CLASS(PMidiInterface, PDevice)
public:
    explicit PMidiInterface(const char* name = nullptr);
    PMidiInterface(const PMidiInterface& other);

    int32_t receiveMessage(FMessage* message) override;
    UValue* findValue(const char* name) override;
    CmObject* createView(int32_t) override { return nullptr; }
    bool activatePorts() override;
    bool deactivatePorts() override;
    const char* getTypeName() const override { return "MIDI"; }
    bool addInput(PPort* port, bool registerPort) override;
    bool removeInput(PPort* port) override;
    bool addOutput(PPort* port, bool registerPort) override;
    bool removeOutput(PPort* port) override;

    // With channel above 15 (or -1) the port's node, else its channel node.
    PMidiParameterNode* findPortNode(const PPort* port, int32_t channel) const;
    PMidiChannelNode* getChannelNode(const PMidiPortNode* node, int32_t channel) const;

private:
    void applyOlderPortSettings();
    bool addPortNode(PPort* port);
    bool removePortNode(PPort* port);

    UIntValue useSystemTimestamp { 0, 1 };
};
