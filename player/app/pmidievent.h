#pragma once
#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/core/ftypesstring.h"
#include "player/devices/pevent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The blocks every MIDI event lives in. Up to kMaxKept blocks are made and
// kept for reuse, last given back first taken; beyond them events come from
// the heap and go back to it. Taking and giving back take no lock (a tagged
// index stack), so the render thread may release events; only the threads
// that make events (the MIDI threads, the main thread) grow the pool.
class PMidiEventPool
{
public:
    static constexpr int32_t kMaxKept = 2000;

    // Any thread; grows by one block when none is free.
    static void* take(size_t size);
    // Any thread.
    static void give(void* block);
    // Blocks waiting to be taken again.
    static int32_t getFreeCount();
    // Blocks made for the pool so far; never more than kMaxKept.
    static int32_t getBlockCount();
    // Blocks of the heap not yet given back (beyond the pool).
    static int32_t getHeapCount();
    static size_t getBlockSize();
};

// A MIDI message of up to three bytes as a timed event: status, two data
// bytes, the velocity of the note-off an out socket generates for it, an
// optional payload (the chunk of a system-exclusive event, the list of a
// string event) and a value a sounding note-on may carry. Made in the MIDI
// event pool. Filled by the thread that makes it, then only read.
class PMidiEvent : public PEvent
{
    CM_DECLARE_CLASS(PMidiEvent, PEvent)
public:
    enum : uint16_t {
        kMidiEventFlag = 0x4,
        kResetFlag = 0x10,
        kNoteOnValueFlag = 0x20,
        kParsedFlag = 0x80,
        kResetDoneFlag = 0x100,
        kNoGeneratedOffFlag = 0x200,
    };

    PMidiEvent();
    PMidiEvent(int32_t status, int32_t data1 = 0, int32_t data2 = 0);
    PMidiEvent(const PMidiEvent& other);

    static void* operator new(size_t size) { return PMidiEventPool::take(size); }
    static void operator delete(void* block) { PMidiEventPool::give(block); }

    // The command without the channel for channel messages, else the whole status.
    int32_t getStatus() const { return status >= 0xF0 ? status : status & 0xF0; }
    void setStatus(int32_t s);
    int32_t getChannel() const { return status & 0x0F; }
    // Leaves a system status alone.
    void setChannel(int32_t c);
    // The stored byte as it came.
    uint8_t getRawStatus() const { return status; }
    int32_t getData1() const { return data1; }
    void setData1(int32_t v) { data1 = uint8_t(v); }
    int32_t getData2() const { return data2; }
    void setData2(int32_t v) { data2 = uint8_t(v); }
    int32_t getOffVelocity() const { return offVelocity; }
    void setOffVelocity(int32_t v) { offVelocity = uint8_t(v); }
    int32_t get14BitValue() const { return data1 + data2 * 128; }
    void set14BitValue(int32_t v);
    bool isNoteOff() const { return getStatus() == 0x80 || (getStatus() == 0x90 && data2 == 0); }
    // Only on a note-on with velocity and a value other than 0.
    void setNoteOnValue(int32_t v);
    int32_t getNoteOnValue() const;
    void toHexText(FTypes::String& text) const;
    CmObject* getPayload() const { return payload; }

protected:
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t offVelocity = 0;
    int32_t noteOnValue = 0;
    CmObject* payload = nullptr;
};

// The bytes of one system-exclusive message as sent on the wire, F0 to F7
// once complete. Shared by the copies of its event. On the heap.
class PSysexChunk : public CmObject
{
    CM_DECLARE_CLASS(PSysexChunk, CmObject)
public:
    PSysexChunk();
    PSysexChunk(const PSysexChunk& other);

    bool appendByte(uint8_t byte);
    bool appendBytes(const void* bytes, int32_t length);
    // 0 outside the held bytes.
    uint8_t getByte(int32_t index) const;
    int32_t getSize() const { return int32_t(buffer.getFillSize()); }
    const uint8_t* getData() const { return buffer.getData(); }
    bool isComplete() const { return getSize() > 0 && getData()[getSize() - 1] == 0xF7; }

    // The count twice, then the bytes.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    // "ChunkSize0" and "Chunk0" (the bytes by reference: write the list out
    // while the chunk lives unchanged).
    bool storeAttributes(FAttributes& list) const override;
    // "ChunkCounter" chunks "Chunk" + suffix of "ChunkSize" + suffix bytes each.
    bool loadAttributes(FAttributes& list) override;

private:
    CmBuffer buffer;
};

// A system-exclusive message: status 0xF0 and a shared chunk.
class PSysexEvent : public PMidiEvent
{
    CM_DECLARE_CLASS(PSysexEvent, PMidiEvent)
public:
    PSysexEvent();
    // Holds a reference on the chunk.
    explicit PSysexEvent(PSysexChunk* chunk);
    // A length below 1: up to and including the first 0xF7.
    PSysexEvent(const uint8_t* bytes, int32_t length);
    PSysexEvent(const PSysexEvent& other);
    ~PSysexEvent() override;

    bool appendByte(uint8_t byte);
    bool appendBytes(const void* bytes, int32_t length);
    int32_t getSize() const;
    // Without chunk the two bytes F0 F7, while the size stays 0.
    const uint8_t* getData() const;
    uint8_t getByte(int32_t index) const;
    bool isComplete() const;
    PSysexChunk* getChunk() const { return static_cast<PSysexChunk*>(payload); }

private:
    PSysexChunk* ensureChunk();
};

// An event that holds events.
class PMidiStringBase : public PMidiEvent
{
    CM_DECLARE_CLASS_ABSTRACT(PMidiStringBase, PMidiEvent)
public:
    PMidiStringBase() = default;
    PMidiStringBase(const PMidiStringBase& other) = default;
    PMidiStringBase* clone() const override = 0;

    virtual int32_t count() const = 0;
    virtual PMidiEvent* at(int32_t index) const = 0;
};

// Events in a list that holds one reference to each.
class PMidiString : public PMidiStringBase
{
    CM_DECLARE_CLASS(PMidiString, PMidiStringBase)
public:
    PMidiString();
    // A clone of every event; time and flags start fresh.
    PMidiString(const PMidiString& other);
    ~PMidiString() override;

    int32_t count() const override;
    PMidiEvent* at(int32_t index) const override;
    // Takes over the caller's reference.
    bool add(PMidiEvent* event);
    // The caller gets the list's reference; null when out of range.
    PMidiEvent* takeAt(int32_t index);
    PMidiEvent* removeFirst();

private:
    CmLinkedList* list() const { return static_cast<CmLinkedList*>(payload); }
};

// A velocity ramp over time, in percent.
class PCrescendo : public PMidiEvent
{
    CM_DECLARE_CLASS(PCrescendo, PMidiEvent)
public:
    PCrescendo();
    PCrescendo(int32_t startPercent, int32_t endPercent);
    PCrescendo(const PCrescendo& other) = default;

    int32_t getPercentAt(double t) const;
    int32_t scaleVelocity(double t, int32_t velocity) const;

    double startTime = -1.0;
    double duration = -1.0;
    int32_t startPercent = 100;
    int32_t endPercent = 100;
};

// A meta event of a Standard MIDI File with its own copy of the data. Not a
// MIDI event and not pooled; its length is always 0.
class PSmfEvent : public PEvent
{
    CM_DECLARE_CLASS(PSmfEvent, PEvent)
public:
    PSmfEvent() = default;
    PSmfEvent(uint8_t metaType, const uint8_t* bytes, int32_t dataLength, int32_t value);
    PSmfEvent(const PSmfEvent& other);
    ~PSmfEvent() override;
    PSmfEvent& operator=(const PSmfEvent&) = delete;

    double getLength() const override { return 0.0; }

    uint8_t metaType = 0x2F;
    int32_t dataLength = 0;
    int32_t value = 0;
    uint8_t* data = nullptr;
};
