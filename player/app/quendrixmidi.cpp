/*
 * Turns live MIDI from a studio port into VST event records, one batch per audio buffer.
 * onMidiEvent copies an accepted event and pushes it into the ring. The drain calls all end in
 * drainDue, which empties the ring into the sorted array, writes what is due and closes the gap.
 * The two sides meet in the ring and the dropped counter; the array, its count and the note table
 * have no lock and belong to the draining side. connectConfiguredInput and disconnect read and
 * write the port's name in the settings.
 */
#include "player/app/quendrixmidi.h"

#include "framework/base/cmarray.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "platform/vst2/vst2.h"
#include "player/app/pmidievent.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pstudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

QuendrixMidiBlock::QuendrixMidiBlock(int32_t capacity)
    : capacity(capacity < 0 ? 0 : capacity)
{
    // The header and its pointer table come from one calloc, so the destructor gives them back
    // with free; the records come from new[] and need delete[].
    block = new (calloc(1, vstEventsSize(this->capacity))) VstEvents;
    records = new VstMidiEvent[size_t(this->capacity)];
    VstEvent** list = vstEventRecords(block);
    // The table is wired to the records once. Later drains write through these pointers and leave
    // the pointers themselves alone.
    for (int32_t i = 0; i < this->capacity; ++i)
        list[i] = reinterpret_cast<VstEvent*>(&records[i]);
}

QuendrixMidiBlock::~QuendrixMidiBlock()
{
    delete[] records;
    free(block);
}

int32_t QuendrixMidiBlock::count() const
{
    return block->numEvents;
}

const VstMidiEvent& QuendrixMidiBlock::at(int32_t index) const
{
    // The index is not checked: the caller keeps it from 0 up to, but not including, count().
    return *reinterpret_cast<const VstMidiEvent*>(vstEventRecords(block)[index]);
}

QuendrixMidi::QuendrixMidi()
    : ring(new std::atomic<PMidiEvent*>[kCapacity])
    , ordered(new PMidiEvent*[kCapacity])
{
    input = new PMidiInput(nullptr, kInputName, nullptr, this, 0);
    setQuendrixMidiDrain(this);
}

QuendrixMidi::~QuendrixMidi()
{
    // Another drain may have been registered since the constructor ran; it must stay in place.
    if (getQuendrixMidiDrain() == this)
        setQuendrixMidiDrain(nullptr);
    if (input) {
        input->disconnectAll();
        input->decRef();
    }
    // The input is disconnected before this, so what the ring still holds can be collected and
    // released together with the array. Events that no longer fit are released by insertInOrder.
    takeFromRing();
    for (int32_t i = 0; i < orderedCount; ++i)
        ordered[i]->decRef();
}

void QuendrixMidi::onMidiEvent(int32_t, PMidiEvent* event)
{
    if (!event || event->getStatus() == 0xF0 || event->getRawStatus() < 0x80)
        return;
    // The queue keeps the event after this call returns, so it stores its own copy. That reference
    // is given up in drainDue, or just below when the ring is full.
    auto* copy = new PMidiEvent(event->getRawStatus(), event->getData1(), event->getData2());
    copy->setTime(event->getTime());
    copy->setLength(event->getLength());
    copy->setFlags(event->getFlags());
    if (!push(copy)) {
        dropped.fetch_add(1);
        copy->decRef();
    }
}

bool QuendrixMidi::push(PMidiEvent* event)
{
    std::lock_guard<std::mutex> hold(producers);
    uint32_t t = tail.load(std::memory_order_relaxed);
    // Both counters run on freely and wrap as unsigned numbers, so the difference is the fill
    // level even across the wrap: tail 3 and head 4294967294 give 5. The slot index stays
    // continuous too, because 8192 divides the 32-bit range.
    if (t - head.load(std::memory_order_acquire) >= uint32_t(kCapacity))
        return false;
    ring[t % kCapacity].store(event, std::memory_order_relaxed);
    // Release order makes the slot's pointer visible before the new tail. Advancing tail first
    // would let the render side read a stale slot.
    tail.store(t + 1, std::memory_order_release);
    return true;
}

void QuendrixMidi::insertInOrder(PMidiEvent* event)
{
    if (orderedCount == kCapacity) {
        dropped.fetch_add(1);
        event->decRef();
        return;
    }
    // After every event not later than it, so equal times keep their order.
    double t = event->getTime();
    int32_t at = orderedCount;
    // Searches from the back, so an event that arrives in time order costs one comparison.
    // Inserting 3 into 1, 3, 5 moves the 5 up and puts the new 3 behind the old one.
    while (at > 0 && ordered[at - 1]->getTime() > t) {
        ordered[at] = ordered[at - 1];
        --at;
    }
    ordered[at] = event;
    ++orderedCount;
}

void QuendrixMidi::takeFromRing()
{
    uint32_t h = head.load(std::memory_order_relaxed);
    uint32_t t = tail.load(std::memory_order_acquire);
    while (h != t) {
        insertInOrder(ring[h % kCapacity].load(std::memory_order_relaxed));
        ++h;
    }
    // Published after the slots were read: a producer that sees the new head may overwrite them.
    head.store(h, std::memory_order_release);
}

int32_t QuendrixMidi::drainEvents(VstEvents* block, int32_t maximum, double dueUntil)
{
    block->numEvents = drainEvents(vstEventRecords(block), maximum, dueUntil);
    return block->numEvents;
}

int32_t QuendrixMidi::drainEvents(VstEvent* const* records, int32_t maximum, double dueUntil)
{
    return drainDue(records, maximum, dueUntil, nullptr);
}

int32_t QuendrixMidi::drainEventsAt(VstEvent* const* records, int32_t maximum, const QuendrixBufferFrames& buffer)
{
    // With a buffer given, drainDue asks it what is due and ignores the time bound, so the 0 has
    // no effect.
    return drainDue(records, maximum, 0, &buffer);
}

int32_t QuendrixMidi::drainEventsBefore(VstEvent* const* records, int32_t maximum, double start, double span,
                                        int32_t frames)
{
    return drainDue(records, maximum, std::numeric_limits<double>::infinity(), nullptr, start, span, frames);
}

int32_t QuendrixMidi::drainEventsAt(VstEvents* block, int32_t maximum, const QuendrixBufferFrames& buffer)
{
    block->numEvents = drainEventsAt(vstEventRecords(block), maximum, buffer);
    return block->numEvents;
}

int32_t QuendrixMidi::drainDue(VstEvent* const* records, int32_t maximum, double dueUntil,
                               const QuendrixBufferFrames* buffer, double heldFrom, double heldSpan, int32_t heldFrames)
{
    takeFromRing();
    int32_t i = 0;
    int32_t due = 0;
    int32_t offset = 0;
    // The records are reused from buffer to buffer: every field the queue
    // sets is written each time.
    auto write = [&](int32_t status, int32_t data1, int32_t data2) {
        auto* record = reinterpret_cast<VstMidiEvent*>(records[i++]);
        record->deltaFrames = offset;
        record->midiData[0] = char(status);
        record->midiData[1] = char(data1);
        record->midiData[2] = char(data2);
    };
    // The default span of 0 turns holding back off. The end is exclusive, so an event exactly at
    // heldFrom + heldSpan is not held.
    auto held = [&](double t) { return heldSpan > 0 && t >= heldFrom && t < heldFrom + heldSpan; };
    if (buffer) {
        while (due < orderedCount && buffer->isDue(ordered[due]->getTime()))
            ++due;
    } else {
        while (due < orderedCount && !(ordered[due]->getTime() > dueUntil) && !held(ordered[due]->getTime()))
            ++due;
    }
    // In time order the held ones come next; what follows them is stamped
    // on another clock and is due as well.
    int32_t foreign = due;
    while (foreign < orderedCount && held(ordered[foreign]->getTime()))
        ++foreign;
    // With nothing held, whatever follows the due events simply waits. With start 10 and span 1,
    // times 9.5, 10.2 and 5000 give due 1 and foreign 2: the first and last go out, the middle one
    // stays.
    if (foreign == due)
        foreign = orderedCount;
    // Live MIDI keeps its place in the cycle it came in: one buffer later,
    // at the same frame. Older events go at the start, and an event never
    // goes before the one written ahead of it.
    const double cycleStart = heldFrom - heldSpan;
    auto liveOffset = [&](double t) {
        if (heldSpan <= 0 || heldFrames <= 0 || t < cycleStart || t >= heldFrom)
            return 0;
        // Rounds to the nearest frame. With heldFrom 2, a span of 1 and 100 frames, time 1.25
        // lands on frame 25; 1.999 rounds to 100 and is cut to 99, the last frame of the buffer.
        const double frame = std::floor((t - cycleStart) / heldSpan * heldFrames + 0.5);
        return int32_t(std::min<double>(frame, heldFrames - 1));
    };
    // Whether the event itself was written.
    auto pass = [&](PMidiEvent* e) {
        offset = std::max(offset, buffer ? buffer->offsetOf(e->getTime()) : liveOffset(e->getTime()));
        int32_t s = e->getStatus();
        int32_t c = e->getChannel();
        int32_t key = e->getData1() & 127;
        if (s == 0x90) {
            int32_t& count = notes[c][key];
            if (count <= 0) {
                ++count;
            } else if (e->getData2() != 0) {
                // A key that sounds ends before it starts again.
                write(0x80 | c, key, 0);
                // The note-off took the last record, so the note-on is not written and counts as
                // dropped.
                if (i == maximum)
                    return false;
            } else {
                count = 0;
            }
        } else if (s == 0x80) {
            notes[c][key] = 0;
        }
        // Channel messages carry the channel in the low four bits, 0x90 on channel 3 becoming
        // 0x93; system messages have none.
        write(s >= 0xF0 ? s : s | c, e->getData1(), e->getData2());
        return true;
    };
    // Counts events, while i counts records: a repeated note-on is one event but takes two
    // records. The drop count needs the former, the return value the latter.
    int32_t sent = 0;
    for (int32_t k = 0; k < due && i < maximum; ++k)
        sent += pass(ordered[k]) ? 1 : 0;
    for (int32_t k = foreign; k < orderedCount && i < maximum; ++k)
        sent += pass(ordered[k]) ? 1 : 0;
    // Due events that did not fit are dropped with the written ones, and
    // counted as every other event the queue could not pass on.
    if (const int32_t taken = due + orderedCount - foreign; taken > sent)
        dropped.fetch_add(taken - sent);
    for (int32_t k = 0; k < due; ++k)
        ordered[k]->decRef();
    for (int32_t k = foreign; k < orderedCount; ++k)
        ordered[k]->decRef();
    // Moves the held events to the front in their order. With due 2 and foreign 5, entries 2 to 4
    // go to 0 to 2; copying upwards is right because the target lies at or before the source.
    for (int32_t k = due; k < foreign; ++k)
        ordered[k - due] = ordered[k];
    orderedCount = foreign - due;
    return i;
}

void QuendrixMidi::clearNoteTable()
{
    // Sends no note-offs; it just makes the next note-on of each key go out without one ahead of
    // it.
    for (auto& channel : notes)
        for (int32_t& count : channel)
            count = 0;
}

int32_t QuendrixMidi::countWaiting() const
{
    return int32_t(tail.load() - head.load()) + orderedCount;
}

bool QuendrixMidi::connectConfiguredInput()
{
    // Activation comes before the port lookup and happens even if no port is stored, so a false
    // result does not mean the devices are inactive.
    if (gStudio)
        gStudio->activateDevices();
    const char* stored = gDefaultPool ? gDefaultPool->getString(kSettingsGroup, kPortKey) : nullptr;
    if (!stored || !*stored || !input || !gPortRegistry)
        return false;
    PPortQuery query(PPortQuery::kOutputs, "midi");
    CmArray ports;
    gPortRegistry->findPorts(query, ports);
    for (int32_t i = 0; i < ports.getCount(); ++i) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (port->getName().compare(stored) == 0)
            return input->connect(port);
    }
    return false;
}

void QuendrixMidi::disconnect()
{
    if (input) {
        FString name;
        // With several connections the last name wins. It has to be read before disconnectAll,
        // while the connections still exist.
        for (int32_t i = 0; i < input->getConnectionCount(); ++i)
            if (PPort* p = input->getConnection(i))
                name = p->getName();
        if (gDefaultPool)
            gDefaultPool->setString(kSettingsGroup, kPortKey, name.text());
        input->disconnectAll();
        input->decRef();
        // The destructor, resetMidi and connectConfiguredInput test for this null; after
        // disconnect the input cannot be connected again.
        input = nullptr;
    }
    if (gStudio)
        gStudio->deactivateDevices();
}

void QuendrixMidi::resetMidi()
{
    if (!input)
        return;
    FMessage message("Reset MIDI");
    input->receiveMessage(&message);
}
