/*
 * Keeps timed events in time-ordered linked lists and hands linear ramps to a reader piece by
 * piece. Events enter through insertInTimeOrder, and readRamp consumes from the head, shortening a
 * ramp that is only partly covered. The locked queue's methods share one busy counter: leave must
 * follow enter even when enter refuses, because the refused call has counted too. Refused clears
 * and removals wait in pending flags until applyPending runs.
 */
#include "player/devices/pevent.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(PEvent, CmIDLink)
CM_IMPLEMENT_CLASS(PEventQueueLocked, CmIDLinkedList)

PEvent::PEvent(const PEvent& other)
    : CmIDLink()
    , flags(other.flags)
    , source(other.source)
    , data(other.data)
    , time(other.time)
    , length(other.length)
    , offset(other.offset)
{
    // The copy shares the data object, so it takes a reference of its own for the destructor to
    // give back; source is copied as a bare pointer.
    if (data)
        data->incRef();
}

PEvent::~PEvent()
{
    if (data)
        data->decRef();
}

int32_t PEvent::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IPlaybackObject::iid) {
        // The face forwards its counting to the event, so a reference on the event covers the
        // returned pointer.
        addRef();
        *obj = static_cast<IPlaybackObject*>(&face);
        return kResultOk;
    }
    return CmIDLink::queryInterface(iid, obj);
}

void PEvent::setData(CmObject* object)
{
    // Taking the new reference first keeps the object alive when the same one is set again.
    if (object)
        object->incRef();
    if (data)
        data->decRef();
    data = object;
}

void PEvent::setEndTime(double t)
{
    setLength(std::max(0.0, t - getTime()));
}

void PEvent::trimStart(double delta)
{
    // Time 10, length 4 and offset 0 with a delta of 1 become 11, 3 and 1, so the end stays at 14.
    setTime(getTime() + delta);
    setLength(getLength() - delta);
    setOffset(getOffset() + delta);
}

void PEvent::trimEnd(double delta)
{
    setLength(std::max(0.0, getLength() - delta));
}

FUnknown* PEvent::getSourceObject() const
{
    if (!source)
        return nullptr;
    void* obj = nullptr;
    if (source->queryInterface(IPlaybackSource::iid, &obj) != kResultOk || !obj)
        return nullptr;
    auto* face = static_cast<IPlaybackSource*>(obj);
    // Handed out without a reference, as the source outlives its events.
    face->release();
    return face;
}

IPlaybackObject* PEvent::getNext(FUnknown* object) const
{
    if (!cmCast<PEvent>(object))
        return nullptr;
    auto* next = static_cast<PEvent*>(CmIDLink::getNext());
    return next ? next->getPlaybackFace() : nullptr;
}

PEventQueue::PEventQueue()
{
    ownership = kRetains;
}

PEventQueue::PEventQueue(const PEventQueue& other)
    : CmIDLinkedList()
{
    ownership = other.ownership;
}

PEventQueue& PEventQueue::operator=(const PEventQueue& other)
{
    if (&other == this)
        return *this;
    CmIDLinkedList::removeAll();
    ownership = other.ownership;
    CmIDLinkedListIterator it(other);
    while (CmObject* e = it.next())
        add(e);
    return *this;
}

bool PEventQueue::insertInTimeOrder(PEvent* event)
{
    if (!event)
        return false;
    double t = event->getTime();
    CmIDLinkedListIterator it(*this);
    it.last();
    // The search runs from the tail: among times 1, 2 and 5, a new event at 2 goes behind the
    // existing 2. An event earlier than all others falls through to prepend.
    for (auto* e = static_cast<PEvent*>(it.current()); e; e = static_cast<PEvent*>(e->getPrevious())) {
        if (e->getTime() <= t)
            return insertAfter(e, event);
    }
    return prepend(event);
}

PEventQueueLocked::PEventQueueLocked(const PEventQueueLocked& other)
    : PEventQueue(other)
    , busy(other.busy.load())
    , pendingClear(other.pendingClear.load())
    , pendingRemove(other.pendingRemove.load())
    , pendingTag(other.pendingTag.load())
{
}

void PEventQueueLocked::removeAll()
{
    if (enter()) {
        PEventQueue::removeAll();
        pendingClear = false;
    } else {
        pendingClear = true;
    }
    leave();
}

void PEventQueueLocked::removeTagged(int32_t tag)
{
    CmIDLinkedListIterator it(*this);
    while (CmObject* o = it.next()) {
        auto* ramp = cmCast<PRampEvent>(o);
        if (ramp && ramp->tag == tag)
            removeLink(ramp);
    }
}

void PEventQueueLocked::removeByTag(int32_t tag)
{
    if (enter()) {
        removeTagged(tag);
        pendingRemove = false;
    } else {
        // The tag is written before the flag, so a thread that sees the flag also finds the tag.
        pendingTag = tag;
        pendingRemove = true;
    }
    leave();
}

void PEventQueueLocked::applyPending()
{
    // The exchange reads and resets the flag in one step, so a request recorded after it is kept
    // for the next call.
    if (pendingClear.exchange(false))
        PEventQueue::removeAll();
    if (pendingRemove.exchange(false))
        removeTagged(pendingTag.load());
}

bool PEventQueueLocked::post(PEvent* event)
{
    bool done = false;
    if (enter()) {
        // Older requests must run before the insertion, or they could remove the new event.
        applyPending();
        done = insertInTimeOrder(event);
    }
    leave();
    return done;
}

bool PEventQueueLocked::readRamp(double& from, double& to, float& startValue, float& endValue, int32_t& tag)
{
    bool done = false;
    if (enter()) {
        applyPending();
        for (;;) {
            PEvent* e = getHead();
            if (!e || !(to > e->getTime()))
                break;
            auto* ramp = cmCast<PRampEvent>(e);
            if (!ramp || from >= e->getEndTime()) {
                removeLink(e);
                continue;
            }
            tag = ramp->tag;
            double c = e->getTime();
            double d = e->getEndTime();
            float s = ramp->startValue;
            // A ramp without duration would divide by zero below; its start value serves for both
            // ends, and from and to stay unchanged.
            if (c >= d) {
                startValue = endValue = s;
                removeLink(e);
                done = true;
                break;
            }
            // A ramp from 0 to 1 over times 1 to 3, read with 0 to 2, gives l 1, h 2 and slope
            // 0.5, so the values are 0 and 0.5. The event keeps time 2, length 1 and start value
            // 0.5 for the next read.
            double l = std::max(from, c);
            double h = std::min(to, d);
            double slope = (double(ramp->endValue) - s) / (d - c);
            startValue = float(s + slope * (l - c));
            endValue = float(s + slope * (h - c));
            from = l;
            to = h;
            e->setTime(h);
            e->setLength(d - h);
            ramp->startValue = endValue;
            done = true;
            break;
        }
    }
    leave();
    return done;
}
