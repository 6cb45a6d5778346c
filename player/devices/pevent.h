#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/core/funknown.h"

#include <atomic>
#include <cstdint>

class PEvent;

// The public face of a timed event.
class IPlaybackObject : public FUnknown
{
public:
    virtual FUnknown* getSourceObject() = 0;
    virtual IPlaybackObject* getNext(FUnknown* object) = 0;
    virtual double getTime() = 0;
    virtual double getLength() = 0;
    virtual double getEndTime() = 0;
    virtual double getOffset() = 0;
    virtual FUnknown* getPlaybackExtension() = 0;

    static constexpr FUID iid { 0x5C0E2B71, 0x9D4A4F13, 0xA8E6310B, 0x47D2C95E };

protected:
    ~IPlaybackObject() = default;
};

// What an event's source may offer to playback; nothing offers it yet.
class IPlaybackSource : public FUnknown
{
public:
    static constexpr FUID iid { 0xE41A7C02, 0x3B5D4E8F, 0x91C6A2D4, 0x0F7B6E13 };

protected:
    ~IPlaybackSource() = default;
};

// A timed event: start time, length and content offset in seconds (-1.0: not
// scheduled, due at once), an optional shared data object and the source that
// made it. Its links live in the event, so it is in at most one queue. The
// reference count is atomic; everything else belongs to whoever holds the
// event or its queue.
class PEvent : public CmIDLink
{
    CM_DECLARE_CLASS(PEvent, CmIDLink)
public:
    PEvent() = default;
    // Shares the data object; the copy is unlinked.
    PEvent(const PEvent& other);
    ~PEvent() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;

    virtual void setTime(double t) { time = t; }
    virtual double getTime() const { return time; }
    virtual void setLength(double l) { length = l; }
    virtual double getLength() const { return length; }
    virtual void setEndTime(double t);
    virtual double getEndTime() const { return getTime() + getLength(); }
    virtual void setOffset(double o) { offset = o; }
    virtual double getOffset() const { return offset; }
    // Moves the start by delta and keeps the end; the length may go negative.
    virtual void trimStart(double delta);
    virtual void trimEnd(double delta);
    virtual FUnknown* getSourceObject() const;
    // The face of the following event, only when the argument is an event.
    virtual IPlaybackObject* getNext(FUnknown* object) const;
    using CmIDLink::getNext;

    void clearMark()
    {
        if (flags & kMark)
            flags &= uint16_t(~kMark);
    }

    uint16_t getFlags() const { return flags; }
    void setFlags(uint16_t f) { flags = f; }
    FUnknown* getSource() const { return source; }
    void setSource(FUnknown* s) { source = s; }
    CmObject* getData() const { return data; }
    // The event holds one reference on the data object.
    void setData(CmObject* object);

    IPlaybackObject* getPlaybackFace() { return &face; }

    static constexpr uint16_t kMark = 0x800;

private:
    // The interface getters read the stored values, not the overridable ones.
    class Face : public IPlaybackObject
    {
    public:
        explicit Face(PEvent& owner)
            : event(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return event.queryInterface(id, obj); }
        int32_t addRef() override { return event.addRef(); }
        int32_t release() override { return event.release(); }
        FUnknown* getSourceObject() override { return event.getSourceObject(); }
        IPlaybackObject* getNext(FUnknown* object) override { return event.getNext(object); }
        double getTime() override { return event.time; }
        double getLength() override { return event.length; }
        double getEndTime() override { return event.time + event.length; }
        double getOffset() override { return event.offset; }
        FUnknown* getPlaybackExtension() override { return nullptr; }

    private:
        PEvent& event;
    };

    Face face { *this };
    uint16_t flags = 0;
    FUnknown* source = nullptr;
    CmObject* data = nullptr;
    double time = -1.0;
    double length = 0.0;
    double offset = 0.0;
};

// An event whose value moves linearly from its start value at its time to
// its end value at its end time; the tag names what it moves.
class PRampEvent : public PEvent
{
    CM_DECLARE_CLASS_UNREGISTERED(PRampEvent, PEvent)
public:
    PRampEvent() = default;
    PRampEvent(int32_t tag, float startValue, float endValue)
        : tag(tag)
        , startValue(startValue)
        , endValue(endValue)
    {
    }
    PRampEvent(const PRampEvent& other) = default;

    int32_t tag = 0;
    float startValue = 0.0f;
    float endValue = 0.0f;
};

// An owning list of events in time order (ownership mode 2). Events enter only
// through insertInTimeOrder; the generic add, remove, lookup and contains are
// refused. No lock: the owner serialises access.
class PEventQueue : public CmIDLinkedList
{
    CM_DECLARE_CLASS_UNREGISTERED(PEventQueue, CmIDLinkedList)
public:
    PEventQueue();
    // Starts empty: an event can be linked into one queue only.
    PEventQueue(const PEventQueue& other);
    // Empties this queue and takes the other's mode; it stays empty.
    PEventQueue& operator=(const PEventQueue& other);

    bool add(CmObject*) override { return false; }
    bool remove(CmObject*) override { return false; }
    CmObject* lookup(const CmObject*) const override { return nullptr; }
    bool contains(const CmObject*) const override { return false; }

    // After every event not later than it, so equal times keep their order.
    bool insertInTimeOrder(PEvent* event);
    PEvent* getHead() const { return static_cast<PEvent*>(at(0)); }
};

// A queue that one real-time reader drains while other threads post, clear or
// cancel, with no lock: a busy counter lets one thread in at a time; a post or
// read that finds it busy is refused, a clear or removal is recorded and done
// by the next post or read that gets in. Any thread.
class PEventQueueLocked : public PEventQueue
{
    CM_DECLARE_CLASS(PEventQueueLocked, PEventQueue)
public:
    PEventQueueLocked() = default;
    // Starts empty with the other's busy count and pending requests.
    PEventQueueLocked(const PEventQueueLocked& other);

    void removeAll() override;
    // False, and no reference taken, when busy.
    bool post(PEvent* event);
    void removeByTag(int32_t tag);
    // The next segment of the head ramp within [from, to]: its values at the
    // segment's ends, its tag, and the segment itself in from and to.
    bool readRamp(double& from, double& to, float& startValue, float& endValue, int32_t& tag);

    bool isClearPending() const { return pendingClear.load(); }
    bool isRemovePending() const { return pendingRemove.load(); }

private:
    // Enters the busy protocol; true when this thread may work.
    bool enter() { return busy.fetch_add(1) == 0; }
    void leave() { busy.fetch_sub(1); }
    void applyPending();
    void removeTagged(int32_t tag);

    std::atomic<int32_t> busy { 0 };
    std::atomic<bool> pendingClear { false };
    std::atomic<bool> pendingRemove { false };
    std::atomic<int32_t> pendingTag { 0 };
};

// Walks a queue from head to tail.
class PEventQueueIterator : public CmIDLinkedListIterator
{
public:
    explicit PEventQueueIterator(const PEventQueue& queue)
        : CmIDLinkedListIterator(queue)
    {
    }
};
