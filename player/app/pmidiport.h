#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmtdlinkedlist.h"
#include "framework/core/flock.h"
#include "player/devices/pdevice.h"
#include "player/devices/pport.h"
#include "player/devices/pportid.h"

#include <cstdint>

class PMidiEvent;

// Where a MIDI input hands its events, with the tag the receiver chose. It
// keeps an event only by adding a reference.
class IMidiEventReceiver
{
public:
    virtual void onMidiEvent(int32_t tag, PMidiEvent* event) = 0;

protected:
    ~IMidiEventReceiver() = default;
};

// A MIDI output port: a device sends its events to every connected port.
class PMidiOutput : public PMultiOutput
{
    CM_DECLARE_CLASS(PMidiOutput, PMultiOutput)
public:
    PMidiOutput();
    // The subtype is a constant text, not copied.
    PMidiOutput(FNode* owner, const char* name, const char* subtype);
    PMidiOutput(const PMidiOutput& other);

    // The owner answers.
    int32_t receiveMessage(FMessage* message) override;
    const char* getType() const override { return "midi"; }
    const char* getSubtype() const override { return subtype; }

private:
    const char* subtype = nullptr;
};

// A MIDI input port that calls its receiver at once, on the delivering
// thread, without a lock. Answers "Reset MIDI" with controller resets.
class PMidiInput : public PMultiInput
{
    CM_DECLARE_CLASS(PMidiInput, PMultiInput)
public:
    PMidiInput();
    PMidiInput(FNode* owner, const char* name, const char* subtype, IMidiEventReceiver* receiver, int32_t tag);
    PMidiInput(const PMidiInput& other);

    // "Reset MIDI" with "Channel" (0: all, else 1 to 16) and "Reduced".
    int32_t receiveMessage(FMessage* message) override;
    const char* getType() const override { return "midi"; }
    const char* getSubtype() const override { return subtype; }
    // True also without a receiver, which drops the event.
    bool receiveEvent(PEvent* event) override;

    void setReceiver(IMidiEventReceiver* r) { receiver = r; }
    IMidiEventReceiver* getReceiver() const { return receiver; }
    int32_t getTag() const { return tag; }

    // The events of a reset, handed to this port's receiveEvent.
    void resetMidi(int32_t channel, bool reduced);

protected:
    IMidiEventReceiver* receiver = nullptr;
    int32_t tag = 0;
    const char* subtype = nullptr;
};

// An input that queues events on the delivering thread and hands them to
// its receiver on the main thread's idle pass ("Idle"). Subtype "proxy".
class PDecoupledMidiInput : public PMidiInput
{
    CM_DECLARE_CLASS_UNREGISTERED(PDecoupledMidiInput, PMidiInput)
public:
    // Registers for idle passes when the controller exists.
    PDecoupledMidiInput(FNode* owner, const char* name, IMidiEventReceiver* receiver, int32_t tag);
    // An empty queue and no idle registration.
    PDecoupledMidiInput(const PDecoupledMidiInput& other);
    ~PDecoupledMidiInput() override;

    int32_t receiveMessage(FMessage* message) override;
    // Any thread: appends under the queue's lock.
    bool receiveEvent(PEvent* event) override;
    // Main thread: delivers what was queued before it started.
    void deliverQueued();
    int32_t countQueued() const;

private:
    mutable FLock lock;
    CmTDLinkedList<PMidiEvent*> queue;
    bool idleHandler = false;
};

// The device "All MIDI Inputs": its input is connected to every MIDI source
// of the interfaces the user did not exclude, its output re-sends every
// event. It follows the port registry and keeps the exclusions in the
// settings group of its node name, key "Excluded". Main thread, but
// onMidiEvent runs on the delivering thread.
class PMergedMidiInput : public PDevice, public IMidiEventReceiver
{
    CM_DECLARE_CLASS(PMergedMidiInput, PDevice)
public:
    static constexpr const char* kName = "All MIDI Inputs";
    static constexpr const char* kExcludedKey = "Excluded";

    PMergedMidiInput();
    PMergedMidiInput(const PMergedMidiInput& other);
    ~PMergedMidiInput() override;

    void update(CmObject* sender, int32_t message) override;
    bool activatePorts() override;
    bool deactivatePorts() override;
    bool resetPorts() override;
    void saveSettings() override;
    const char* getTypeName() const override { return "MIDI"; }
    void onMidiEvent(int32_t tag, PMidiEvent* event) override;

    bool isExcluded(const PPort* port) const;
    void setExcluded(PPort* port, bool exclude);
    PMidiInput* getInputPort() const;
    PMidiOutput* getOutputPort() const;
    const PPortQuery& getQuery() const { return query; }
    int32_t countExcluded() const { return excluded.getCount(); }

private:
    void loadExclusions();
    void followRegistry();

    CmLinkedList excluded;
    PPortQuery query;
    bool following = false;
};
