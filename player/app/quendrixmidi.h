#pragma once
#include "framework/base/cmobject.h"
#include "player/app/pmidiport.h"
#include "player/app/quendrixaudio.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

struct VstEvent;
struct VstEvents;
struct VstMidiEvent;
class PMidiEvent;

// A VST events block with preallocated MIDI records, as the audio side hands
// it to drainEvents. Made and freed outside the render thread.
class QuendrixMidiBlock
{
public:
    explicit QuendrixMidiBlock(int32_t capacity);
    ~QuendrixMidiBlock();
    QuendrixMidiBlock(const QuendrixMidiBlock&) = delete;
    QuendrixMidiBlock& operator=(const QuendrixMidiBlock&) = delete;

    VstEvents* events() { return block; }
    int32_t getCapacity() const { return capacity; }
    int32_t count() const;
    const VstMidiEvent& at(int32_t index) const;

private:
    int32_t capacity;
    VstEvents* block;
    VstMidiEvent* records;
};

// The end of the player's MIDI input: its port "QuendrixMidiIn" hands every
// event to this queue on the delivering thread; the render thread drains
// them once per buffer into the plug-in's VST events. The delivering threads
// copy each event into the MIDI event pool and push it into a bounded ring
// (they serialise among themselves); the render thread takes no lock and
// allocates nothing: it moves the ring's events into its own array kept in
// time order (equal times in arrival order), writes the due ones and gives
// them back to the pool. It remembers the connected port under
// "QuendrixMidi"/"MIDI Port".
class QuendrixMidi : public CmObject, public IMidiEventReceiver, public IQuendrixMidiDrain
{
    CM_DECLARE_IDENTITY(QuendrixMidi, CmObject)
public:
    static constexpr const char* kSettingsGroup = "QuendrixMidi";
    static constexpr const char* kPortKey = "MIDI Port";
    static constexpr const char* kInputName = "QuendrixMidiIn";
    // Events the ring and the render side's array hold; more are dropped.
    static constexpr int32_t kCapacity = 8192;
    // Events one buffer takes at most.
    static constexpr int32_t kMaxPerBuffer = 4096;

    QuendrixMidi();
    QuendrixMidi(const QuendrixMidi&) = delete;
    QuendrixMidi& operator=(const QuendrixMidi&) = delete;
    ~QuendrixMidi() override;

    // The delivering thread. System-exclusive and string events are not
    // passed to the plug-in and are not queued.
    void onMidiEvent(int32_t tag, PMidiEvent* event) override;
    // Render thread: writes the events due by the time (seconds on the MIDI
    // clock; every event without a bound) into the block, at most maximum,
    // and drops the other due ones; later events wait for a later buffer.
    // Answers the count, which the block also holds.
    int32_t drainEvents(VstEvents* block, int32_t maximum,
                        double dueUntil = std::numeric_limits<double>::infinity());
    // The same into the audio side's preallocated records (VST MIDI events).
    int32_t drainEvents(VstEvent* const* records, int32_t maximum, double dueUntil);
    // The audio side's drain: every queued event is due.
    int32_t drainEvents(VstEvent* const* records, int32_t maximum) override
    {
        return drainEvents(records, maximum, std::numeric_limits<double>::infinity());
    }
    // The events due in the buffer, each at its own frame inside it.
    int32_t drainEventsAt(VstEvent* const* records, int32_t maximum, const QuendrixBufferFrames& buffer) override;
    // Every event but those stamped inside [start, start + span), which wait;
    // those of the span before at their frames of the buffer.
    int32_t drainEventsBefore(VstEvent* const* records, int32_t maximum, double start, double span,
                              int32_t frames) override;
    int32_t drainEventsAt(VstEvents* block, int32_t maximum, const QuendrixBufferFrames& buffer);
    // While the audio is stopped.
    void clearNoteTable() override;
    // Main thread, at start-up: activates the studio's devices and connects
    // the input to the stored port.
    bool connectConfiguredInput();
    // Main thread, at quit: stores the connected port, disconnects and
    // releases the input, deactivates the devices.
    void disconnect();
    // Sends "Reset MIDI" to the input.
    void resetMidi();

    PMidiInput* getInput() const { return input; }
    // Events waiting for the render side, in the ring and in its array; not
    // while rendering.
    int32_t countWaiting() const;
    int32_t countDropped() const { return dropped.load(); }
    bool isSounding(int32_t channel, int32_t key) const { return notes[channel & 15][key & 127] > 0; }

private:
    // Due: stamped before buffer's end (with a buffer), else not after
    // dueUntil and not inside [heldFrom, heldFrom + heldSpan). Those held
    // back from the span before are placed at their frames of heldFrames.
    int32_t drainDue(VstEvent* const* records, int32_t maximum, double dueUntil, const QuendrixBufferFrames* buffer,
                     double heldFrom = 0, double heldSpan = 0, int32_t heldFrames = 0);
    bool push(PMidiEvent* event);
    void takeFromRing();
    void insertInOrder(PMidiEvent* event);

    PMidiInput* input = nullptr;
    // The ring: producers write at tail under the producers' lock, the
    // render thread reads from head.
    std::unique_ptr<std::atomic<PMidiEvent*>[]> ring;
    std::atomic<uint32_t> head { 0 };
    std::atomic<uint32_t> tail { 0 };
    std::mutex producers;
    // The render thread's own array, in time order.
    std::unique_ptr<PMidiEvent*[]> ordered;
    int32_t orderedCount = 0;
    std::atomic<int32_t> dropped { 0 };
    int32_t notes[16][128] = {};
};
