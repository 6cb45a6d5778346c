/*
 * Implements the player's MIDI events and the block pool behind their operator new and delete.
 * Memory for an event comes from a stack of free blocks, then from a newly made pool block, then
 * from the heap, and a header in front of the object tells give() which way it goes back. The
 * payload pointer in the base event is managed by the subclasses: copies of a system-exclusive
 * event share one counted chunk, while a copied string event clones its list. The file meta event
 * stands apart from the pool and owns a plain copy of its bytes.
 */
#include "player/app/pmidievent.h"

#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(PMidiEvent, PEvent)
CM_IMPLEMENT_CLASS_ABSTRACT(PMidiStringBase, PMidiEvent)
CM_IMPLEMENT_CLASS(PMidiString, PMidiStringBase)
CM_IMPLEMENT_CLASS(PSysexEvent, PMidiEvent)
CM_IMPLEMENT_CLASS(PSysexChunk, CmObject)
CM_IMPLEMENT_CLASS(PSmfEvent, PEvent)
CM_IMPLEMENT_CLASS(PCrescendo, PMidiEvent)

namespace {

constexpr size_t roundUp16(size_t n)
{
    // Adding 15 and clearing the low four bits rounds up to a multiple of 16: 17 gives 32, while
    // 16 stays 16.
    return (n + 15) & ~size_t(15);
}

// Before each block's object: its index in the pool, or kHeapIndex.
constexpr size_t kBlockHeader = 16;
// Cannot collide with a pool index, since those stay below kMaxKept.
constexpr uint32_t kHeapIndex = 0xFFFFFFFFu;
// The largest pooled class decides.
constexpr size_t kBlockPayload
    = roundUp16(std::max({ sizeof(PMidiEvent), sizeof(PSysexEvent), sizeof(PMidiString), sizeof(PCrescendo) }));

// Trivially destructible, so events released during the program's exit
// still find it; its blocks stay reachable until the process ends.
struct MidiEventPoolState
{
    // Tag (changed by every push and pop, against ABA) << 32 | index + 1.
    std::atomic<uint64_t> head { 0 };
    // Slots claimed so far. It only grows, and it goes up before the slot's pointer is stored.
    std::atomic<int32_t> made { 0 };
    // Changed after the stack itself, so a reading taken while other threads work is approximate.
    std::atomic<int32_t> freeCount { 0 };
    std::atomic<int32_t> heapCount { 0 };
    std::atomic<uint8_t*> blocks[PMidiEventPool::kMaxKept] {};
    // Holds index + 1 of the block below in the stack, so 0 ends the chain.
    std::atomic<uint32_t> next[PMidiEventPool::kMaxKept] {};
};

MidiEventPoolState& midiPool()
{
    static MidiEventPoolState state;
    return state;
}

uint8_t* newBlock(uint32_t index)
{
    auto* block = static_cast<uint8_t*>(malloc(kBlockHeader + kBlockPayload));
    if (!block)
        abort();
    memcpy(block, &index, sizeof index);
    return block;
}

const uint8_t kEmptySysex[2] = { 0xF0, 0xF7 };

} // namespace

void* PMidiEventPool::take(size_t size)
{
    MidiEventPoolState& pool = midiPool();
    if (size <= kBlockPayload) {
        uint64_t h = pool.head.load();
        // The low word is index + 1: 8 means block 7 is on top, and 0 means the stack is empty and
        // the pool has to grow.
        while (uint32_t(h)) {
            uint32_t index = uint32_t(h) - 1;
            // Another thread may take this block and relink it before the exchange below. The link
            // read here would then be stale, but the tag has moved on, so the exchange fails,
            // reloads h and the loop starts over.
            uint64_t n = ((h >> 32) + 1) << 32 | pool.next[index].load();
            if (pool.head.compare_exchange_weak(h, n)) {
                pool.freeCount.fetch_sub(1);
                // An index reaches the stack only through give(), after its block was handed out
                // once, so the pointer is already stored here.
                return pool.blocks[index].load() + kBlockHeader;
            }
        }
        int32_t made = pool.made.load();
        // The slot is claimed before the block is allocated, so two threads cannot fill the same
        // one and the count stops at kMaxKept. With 1999 made, one thread gets the last slot and
        // the others go on to the heap.
        while (made < kMaxKept) {
            if (pool.made.compare_exchange_weak(made, made + 1)) {
                uint8_t* block = newBlock(uint32_t(made));
                pool.blocks[made].store(block);
                return block + kBlockHeader;
            }
        }
    }
    pool.heapCount.fetch_add(1);
    uint8_t* block = static_cast<uint8_t*>(malloc(kBlockHeader + std::max(size, kBlockPayload)));
    if (!block)
        abort();
    memcpy(block, &kHeapIndex, sizeof kHeapIndex);
    return block + kBlockHeader;
}

void PMidiEventPool::give(void* object)
{
    if (!object)
        return;
    uint8_t* block = static_cast<uint8_t*>(object) - kBlockHeader;
    uint32_t index;
    // The index lies ahead of the object, so it outlasts the objects built and destroyed in the
    // block.
    memcpy(&index, block, sizeof index);
    MidiEventPoolState& pool = midiPool();
    if (index == kHeapIndex) {
        pool.heapCount.fetch_sub(1);
        free(block);
        return;
    }
    uint64_t h = pool.head.load();
    uint64_t n;
    do {
        // The link must be in place before the exchange publishes the block. A retry writes it
        // again, because the top has changed; the cast drops the tag and keeps index + 1 of the
        // old top.
        pool.next[index].store(uint32_t(h));
        n = ((h >> 32) + 1) << 32 | (index + 1);
    } while (!pool.head.compare_exchange_weak(h, n));
    pool.freeCount.fetch_add(1);
}

int32_t PMidiEventPool::getFreeCount()
{
    return midiPool().freeCount.load();
}

int32_t PMidiEventPool::getBlockCount()
{
    return midiPool().made.load();
}

int32_t PMidiEventPool::getHeapCount()
{
    return midiPool().heapCount.load();
}

size_t PMidiEventPool::getBlockSize()
{
    return kBlockPayload;
}

PMidiEvent::PMidiEvent()
{
    // PMidiOutSocket::receiveEvent() tests this flag before it casts, so an event without it is
    // refused there.
    setFlags(getFlags() | kMidiEventFlag);
}

PMidiEvent::PMidiEvent(int32_t status, int32_t data1, int32_t data2)
    : status(uint8_t(status))
    , data1(uint8_t(data1))
    , data2(uint8_t(data2))
{
    setFlags(getFlags() | kMidiEventFlag);
}

// Copies the payload pointer without taking a reference. A subclass that builds on this copy has
// to add its own, as PSysexEvent does.
PMidiEvent::PMidiEvent(const PMidiEvent& other)
    : PEvent(other)
    , status(other.status)
    , data1(other.data1)
    , data2(other.data2)
    , offVelocity(other.offVelocity)
    , noteOnValue(other.noteOnValue)
    , payload(other.payload)
{
    setFlags(getFlags() | kMidiEventFlag);
}

void PMidiEvent::setStatus(int32_t s)
{
    // A system status replaces the whole byte, while a channel command keeps the old channel: 0x93
    // with s = 0x80 becomes 0x83. The low four bits of s must be 0, because they are ORed into the
    // channel.
    if (s > 0xEF)
        status = uint8_t(s);
    else
        status = uint8_t((status & 0x0F) | s);
}

void PMidiEvent::setChannel(int32_t c)
{
    if (status <= 0xEF)
        status = uint8_t((status & 0xF0) | (c & 0x0F));
}

void PMidiEvent::set14BitValue(int32_t v)
{
    // The low seven bits go first: 8192 gives data1 = 0 and data2 = 64, which get14BitValue()
    // turns back into 64 * 128. Bits above the fourteenth are dropped.
    data1 = uint8_t(v & 0x7F);
    data2 = uint8_t((v >> 7) & 0x7F);
}

void PMidiEvent::setNoteOnValue(int32_t v)
{
    // Status and velocity have to be set before the value. A refused call leaves an earlier value
    // in place, so passing 0 does not clear it.
    if (v == 0 || getStatus() != 0x90 || data2 == 0)
        return;
    noteOnValue = v & 0xFF;
    setFlags(getFlags() | kNoteOnValueFlag);
}

int32_t PMidiEvent::getNoteOnValue() const
{
    // Tested again on reading, since the status or velocity may have changed after the value was
    // set, as when a clone is turned into a note-off.
    return (getFlags() & kNoteOnValueFlag) && getStatus() == 0x90 && data2 > 0 ? noteOnValue : 0;
}

void PMidiEvent::toHexText(FTypes::String& text) const
{
    // The channel is left out: the bytes 92 3C 64 print as 90 3C 64.
    text.printf("%02X %02X %02X", getStatus(), data1, data2);
}

PSysexChunk::PSysexChunk()
{
    buffer.setGrowth(32);
}

PSysexChunk::PSysexChunk(const PSysexChunk& other)
    : CmObject(other)
    , buffer(other.buffer)
{
}

bool PSysexChunk::appendByte(uint8_t byte)
{
    return buffer.putChar(byte);
}

bool PSysexChunk::appendBytes(const void* bytes, int32_t length)
{
    // Nothing to append counts as success, even with a null pointer; null with a positive length
    // fails.
    return length <= 0 || (bytes && buffer.put(bytes, uint32_t(length)));
}

uint8_t PSysexChunk::getByte(int32_t index) const
{
    return index >= 0 && index < getSize() ? getData()[index] : 0;
}

bool PSysexChunk::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    uint32_t n = uint32_t(getSize());
    bool ok = stream->writeInt32u(n) && stream->writeInt32u(n);
    return ok && (n == 0 || stream->writeRaw(getData(), n) == int64_t(n));
}

bool PSysexChunk::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    uint32_t n = 0, again = 0;
    // The second count is read only to move the stream past it; the first one decides.
    if (!stream || !stream->readInt32u(n) || !stream->readInt32u(again))
        return false;
    // Read in steps, so a damaged count costs no more than the stream holds.
    FTypes::Buffer read;
    read.setGrowth(32);
    uint8_t step[4096];
    uint32_t got = 0;
    while (got < n) {
        uint32_t want = std::min<uint32_t>(n - got, sizeof step);
        if (stream->readRaw(step, want) != int64_t(want))
            return false;
        read.put(step, want);
        got += want;
    }
    // The old bytes are dropped only now, so a stream that ends early leaves the chunk as it was.
    buffer.setFillSize(0);
    buffer.put(read.getData(), n);
    return true;
}

bool PSysexChunk::storeAttributes(FAttributes& list) const
{
    static const uint8_t none = 0;
    list.setIntAttribute("ChunkSize0", getSize());
    list.setBinary("Chunk0", getSize() ? getData() : &none, getSize(), false);
    return true;
}

bool PSysexChunk::loadAttributes(FAttributes& list)
{
    // storeAttributes() writes no counter, so what it wrote loads as a single chunk.
    int32_t counter = 1;
    list.getInt("ChunkCounter", counter);
    // A counter cannot name more chunks than the list holds members.
    counter = std::min(counter, list.getMemberCount());
    int32_t size = 0;
    for (int32_t i = 0; i < counter; ++i) {
        char suffix[2] = { char(48 + i), 0 };
        FTypes::String key;
        key.printf("ChunkSize%s", suffix);
        int32_t s = 0;
        // A chunk without a size entry of its own takes the size of the one before it.
        if (list.getInt(key.text(), s))
            size = s;
        key.printf("Chunk%s", suffix);
        // A size beyond the stored bytes would make the append read past their end, so that chunk
        // is skipped and the loop goes on.
        if (size > 0 && list.getBinarySize(key.text()) >= uint32_t(size)) {
            const void* bytes = list.getBinaryData(key.text());
            if (bytes)
                appendBytes(bytes, size);
        }
    }
    return true;
}

PSysexEvent::PSysexEvent()
    : PMidiEvent(0xF0)
{
}

PSysexEvent::PSysexEvent(PSysexChunk* chunk)
    : PMidiEvent(0xF0)
{
    if (chunk)
        chunk->incRef();
    payload = chunk;
}

PSysexEvent::PSysexEvent(const uint8_t* bytes, int32_t length)
    : PMidiEvent(0xF0)
{
    if (!bytes)
        return;
    // The bytes must contain 0xF7, which is what ends this scan. F0 7E F7 gives a length of 3,
    // because the increment also counts the terminator.
    if (length < 1) {
        length = 0;
        while (bytes[length++] != 0xF7) {
        }
    }
    ensureChunk()->appendBytes(bytes, length);
}

PSysexEvent::PSysexEvent(const PSysexEvent& other)
    : PMidiEvent(other)
{
    // Adds the reference that the destructor gives back. From here on, bytes appended through
    // either event show up in both.
    if (payload)
        payload->incRef();
}

PSysexEvent::~PSysexEvent()
{
    if (payload)
        payload->decRef();
}

PSysexChunk* PSysexEvent::ensureChunk()
{
    if (!payload)
        payload = new PSysexChunk;
    return getChunk();
}

bool PSysexEvent::appendByte(uint8_t byte)
{
    return ensureChunk()->appendByte(byte);
}

bool PSysexEvent::appendBytes(const void* bytes, int32_t length)
{
    return ensureChunk()->appendBytes(bytes, length);
}

int32_t PSysexEvent::getSize() const
{
    return payload ? getChunk()->getSize() : 0;
}

const uint8_t* PSysexEvent::getData() const
{
    return payload && getChunk()->getData() ? getChunk()->getData() : kEmptySysex;
}

uint8_t PSysexEvent::getByte(int32_t index) const
{
    return payload ? getChunk()->getByte(index) : 0;
}

bool PSysexEvent::isComplete() const
{
    return payload && getChunk()->isComplete();
}

PMidiString::PMidiString()
{
    payload = new CmLinkedList;
}

PMidiString::PMidiString(const PMidiString& other)
    : PMidiStringBase()
{
    payload = new CmLinkedList;
    // The list takes over each clone's first reference, so no decRef() follows.
    for (int32_t i = 0; i < other.count(); ++i)
        if (PMidiEvent* e = other.at(i))
            list()->append(e->clone());
}

PMidiString::~PMidiString()
{
    CmLinkedList* events = list();
    // Must be set before removeAll(), so that emptying the list releases the events instead of
    // just unlinking them.
    events->ownership = CmContainer::kTakesOver;
    events->removeAll();
    events->decRef();
    payload = nullptr;
}

int32_t PMidiString::count() const
{
    return list()->getCount();
}

PMidiEvent* PMidiString::at(int32_t index) const
{
    return index >= 0 && index < count() ? static_cast<PMidiEvent*>(list()->at(index)) : nullptr;
}

bool PMidiString::add(PMidiEvent* event)
{
    return event && list()->append(event);
}

PMidiEvent* PMidiString::takeAt(int32_t index)
{
    PMidiEvent* e = at(index);
    if (e)
        list()->removeAt(index);
    return e;
}

PMidiEvent* PMidiString::removeFirst()
{
    return takeAt(0);
}

PCrescendo::PCrescendo() = default;

PCrescendo::PCrescendo(int32_t startPercent, int32_t endPercent)
    : PMidiEvent(0x60)
    , startPercent(startPercent)
    , endPercent(endPercent)
{
}

int32_t PCrescendo::getPercentAt(double t) const
{
    if (t < startTime)
        return 100;
    // From 50 to 100 percent over 4 seconds, one second in gives 12.5 + 50.499999, cut to 62, so
    // an exact half goes down. A zero or negative duration fails the time test, which avoids the
    // division and yields endPercent at once.
    if (endPercent != startPercent && t < startTime + duration)
        return int32_t(double(endPercent - startPercent) * ((t - startTime) / duration) + (startPercent + 0.499999));
    return endPercent;
}

int32_t PCrescendo::scaleVelocity(double t, int32_t velocity) const
{
    int32_t p = getPercentAt(t);
    if (t < startTime || p == 100)
        return velocity;
    float x = float(velocity) * float(p) / 100.0f;
    if (x > 127.0f)
        return 127;
    // The floor of 1 matters because a note-on with velocity 0 counts as a note-off. Velocity 1 at
    // 50 percent stays 1, and 100 at 150 percent is capped at 127.
    if (x < 1.0f)
        return 1;
    return int32_t(x);
}

PSmfEvent::PSmfEvent(uint8_t metaType, const uint8_t* bytes, int32_t dataLength, int32_t value)
    : metaType(metaType)
    , dataLength(dataLength)
    , value(value)
{
    // dataLength keeps its value even when no bytes are given, so readers have to test data as
    // well.
    if (bytes && dataLength > 0) {
        data = new uint8_t[size_t(dataLength)];
        memcpy(data, bytes, size_t(dataLength));
    }
}

PSmfEvent::PSmfEvent(const PSmfEvent& other)
    : PEvent(other)
    , metaType(other.metaType)
    , dataLength(other.dataLength)
    , value(other.value)
{
    if (other.data && other.dataLength > 0) {
        data = new uint8_t[size_t(dataLength)];
        memcpy(data, other.data, size_t(dataLength));
    }
}

PSmfEvent::~PSmfEvent()
{
    delete[] data;
}
