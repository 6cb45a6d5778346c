/*
 * Checks how events carry time, length and shared data, how the plain queue orders them, and how
 * the locked queue hands out ramps. Events are counted by reference, so the tests track who holds
 * one, and flags serve as labels that turn an order into a list of numbers. For the locked queue,
 * a ramp with a hook calls back into the queue from inside readRamp, which produces the busy state
 * on a single thread. Requests made in that state are refused or left pending, and a later post or
 * read carries the pending ones out.
 */
#include "player/devices/pevent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The caller gets the one reference the new event starts with and has to release it, or pass the
// event to insert, which does so.
PEvent* eventAt(double time, uint16_t flags = 0)
{
    auto* e = new PEvent;
    e->setTime(time);
    e->setFlags(flags);
    return e;
}

std::vector<uint16_t> flagsInOrder(const PEventQueue& queue)
{
    std::vector<uint16_t> out;
    PEventQueueIterator it(queue);
    while (CmObject* o = it.next())
        out.push_back(static_cast<PEvent*>(o)->getFlags());
    return out;
}

// Inserts and lets go of the creator's reference: the queue keeps its own.
void insert(PEventQueue& queue, PEvent* e)
{
    EXPECT_TRUE(queue.insertInTimeOrder(e));
    e->release();
}

// A ramp that runs a hook when its time is read, that is while readRamp
// holds the queue busy.
class HookedRamp : public PRampEvent
{
public:
    using PRampEvent::PRampEvent;
    double getTime() const override
    {
        if (hook) {
            // The hook is moved out and cleared before it runs, so a getTime call made by the hook
            // itself does not start it a second time.
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
        return PRampEvent::getTime();
    }
    mutable std::function<void()> hook;
};

} // namespace

TEST(Events, ANewEventIsUnscheduledAndTrimsMoveItsEnds)
{
    PEvent e;
    // A time of -1 marks an event that has not been scheduled. The end is time plus length, hence
    // also -1 here.
    EXPECT_EQ(e.getTime(), -1.0);
    EXPECT_EQ(e.getLength(), 0.0);
    EXPECT_EQ(e.getOffset(), 0.0);
    EXPECT_EQ(e.getEndTime(), -1.0);

    e.setTime(1.0);
    e.setLength(2.0);
    // Trimming the start moves time and offset forward by 0.5 and shortens the length by the same
    // amount, so the end stays at 1.5 + 1.5 = 3.0.
    e.trimStart(0.5);
    EXPECT_EQ(e.getTime(), 1.5);
    EXPECT_EQ(e.getLength(), 1.5);
    EXPECT_EQ(e.getOffset(), 0.5);
    EXPECT_EQ(e.getEndTime(), 3.0);

    // trimStart does not stop at zero: 1.5 - 2.0 leaves -0.5. trimEnd and setEndTime do stop
    // there, as the checks below show.
    e.trimStart(2.0);
    EXPECT_EQ(e.getLength(), -0.5);
    e.setLength(1.0);
    e.trimEnd(5.0);
    EXPECT_EQ(e.getLength(), 0.0);
    e.setEndTime(e.getTime() - 1.0);
    EXPECT_EQ(e.getLength(), 0.0);
    e.setEndTime(e.getTime() + 2.0);
    EXPECT_EQ(e.getLength(), 2.0);
}

TEST(Events, ACopySharesTheDataObject)
{
    auto* data = new CmObject;
    auto* e = new PEvent;
    e->setData(data);
    e->setTime(4.0);
    // One reference is the test's own, the other was taken by setData. The clone adds a third, and
    // releasing both events brings the count back to one.
    EXPECT_EQ(data->getRefCount(), 2);
    PEvent* copy = e->clone();
    EXPECT_EQ(data->getRefCount(), 3);
    EXPECT_EQ(copy->getTime(), 4.0);
    EXPECT_EQ(copy->getData(), data);
    copy->release();
    e->release();
    EXPECT_EQ(data->getRefCount(), 1);
    data->release();
}

TEST(Events, EqualTimesKeepTheirInsertionOrder)
{
    PEventQueue queue;
    insert(queue, eventAt(2.0, 1));
    insert(queue, eventAt(1.0, 2));
    insert(queue, eventAt(2.0, 3));
    // The events labelled 1 and 3 share the time 2.0. The later one goes behind the earlier one,
    // so the order is 2, 1, 3.
    EXPECT_EQ(flagsInOrder(queue), (std::vector<uint16_t> { 2, 1, 3 }));
    insert(queue, eventAt(0.5, 4));
    insert(queue, eventAt(9.0, 5));
    EXPECT_EQ(flagsInOrder(queue), (std::vector<uint16_t> { 4, 2, 1, 3, 5 }));
    EXPECT_EQ(queue.getCount(), 5);
}

TEST(Events, TheGenericContainerOperationsAreRefused)
{
    PEventQueue queue;
    auto* e = eventAt(1.0);
    insert(queue, eventAt(0.0));
    auto* stranger = eventAt(3.0);
    EXPECT_FALSE(queue.add(stranger));
    // Even an event that is in the queue cannot be taken out this way, nor found by lookup or
    // contains.
    EXPECT_FALSE(queue.remove(queue.getHead()));
    EXPECT_EQ(queue.lookup(queue.getHead()), nullptr);
    EXPECT_FALSE(queue.contains(queue.getHead()));
    EXPECT_EQ(queue.getCount(), 1);
    // Still one reference: the refused add took none, so the event can be inserted into another
    // queue further down.
    EXPECT_EQ(stranger->getRefCount(), 1);

    // A copy of a queue starts empty; an assignment empties the target.
    insert(queue, e);
    PEventQueue copy(queue);
    EXPECT_EQ(copy.getCount(), 0);
    EXPECT_EQ(copy.ownership, CmContainer::kRetains);
    PEventQueue target;
    insert(target, stranger);
    target = queue;
    EXPECT_EQ(target.getCount(), 0);
    EXPECT_EQ(queue.getCount(), 2);
}

TEST(Events, NextAnswersOnlyWhenAskedWithAnEvent)
{
    PEventQueue queue;
    auto* first = eventAt(1.0);
    auto* second = eventAt(2.0);
    // Inserted directly and not through the helper, because the test keeps its own references and
    // releases them at the end.
    queue.insertInTimeOrder(first);
    queue.insertInTimeOrder(second);
    EXPECT_EQ(first->getNext(first), second->getPlaybackFace());
    EXPECT_EQ(second->getNext(second), nullptr);
    CmObject other;
    // An argument that is not an event, or is null, gets null even though a following event
    // exists.
    EXPECT_EQ(first->getNext(&other), nullptr);
    EXPECT_EQ(first->getNext(nullptr), nullptr);

    void* face = nullptr;
    ASSERT_EQ(first->queryInterface(IPlaybackObject::iid, &face), kResultOk);
    auto* playback = static_cast<IPlaybackObject*>(face);
    EXPECT_EQ(playback->getTime(), 1.0);
    EXPECT_EQ(playback->getSourceObject(), nullptr);
    // queryInterface handed out a reference of its own, which has to go back before the event is
    // released.
    playback->release();
    first->release();
    second->release();
}

TEST(LockedQueue, ReadRampGivesTheSegmentAndKeepsTheRest)
{
    PEventQueueLocked queue;
    auto* ramp = new PRampEvent(7, 0.0f, 1.0f);
    ramp->setTime(0.0);
    ramp->setLength(4.0);
    ASSERT_TRUE(queue.post(ramp));

    double from = 2.0, to = 3.0;
    float start = -1, end = -1;
    int32_t tag = 0;
    // The ramp climbs from 0 to 1 over 4 units, so the window from 2 to 3 gives 2/4 = 0.5 and 3/4
    // = 0.75. What remains in the queue starts at 3 with length 1 and value 0.75.
    ASSERT_TRUE(queue.readRamp(from, to, start, end, tag));
    EXPECT_EQ(tag, 7);
    EXPECT_FLOAT_EQ(start, 0.5f);
    EXPECT_FLOAT_EQ(end, 0.75f);
    EXPECT_EQ(from, 2.0);
    EXPECT_EQ(to, 3.0);
    EXPECT_EQ(ramp->getTime(), 3.0);
    EXPECT_EQ(ramp->getLength(), 1.0);
    EXPECT_FLOAT_EQ(ramp->startValue, 0.75f);

    // A window after the ramp's end drops it and moves on to the next.
    auto* next = new PRampEvent(8, 2.0f, 2.0f);
    next->setTime(5.0);
    queue.post(next);
    from = 4.5;
    to = 6.0;
    ASSERT_TRUE(queue.readRamp(from, to, start, end, tag));
    EXPECT_EQ(tag, 8);
    EXPECT_EQ(queue.getCount(), 0) << "a ramp without length is read once";
    // The queue has dropped its reference to the finished ramp, and only the test's own is left.
    EXPECT_EQ(ramp->getRefCount(), 1);
    ramp->release();
    next->release();

    from = 0;
    to = 10;
    EXPECT_FALSE(queue.readRamp(from, to, start, end, tag));
}

TEST(LockedQueue, AClearDuringARampReadWaitsForTheNextPost)
{
    PEventQueueLocked queue;
    auto* ramp = new HookedRamp(1, 0.0f, 1.0f);
    ramp->setTime(0.0);
    ramp->setLength(4.0);
    queue.post(ramp);
    auto* spare = new PEvent;
    bool posted = true;
    ramp->hook = [&]() {
        queue.removeAll();
        posted = queue.post(spare);
    };
    double from = 0, to = 1;
    float start, end;
    int32_t tag;
    EXPECT_TRUE(queue.readRamp(from, to, start, end, tag));
    // The flag starts out true, so finding it false also proves that the hook ran.
    EXPECT_FALSE(posted) << "a busy queue refuses a post";
    EXPECT_EQ(spare->getRefCount(), 1);
    EXPECT_TRUE(queue.isClearPending());
    // The ramp is still queued, since the clear was only noted. The next post first empties the
    // queue and then adds its event, so the count is 1 again with a different head.
    EXPECT_EQ(queue.getCount(), 1);

    spare->setTime(9.0);
    EXPECT_TRUE(queue.post(spare));
    EXPECT_FALSE(queue.isClearPending());
    EXPECT_EQ(queue.getCount(), 1);
    EXPECT_EQ(queue.getHead(), spare);
    ramp->release();
    spare->release();
}

TEST(LockedQueue, ARemovalByTagWhileBusyIsDoneByTheNextRead)
{
    PEventQueueLocked queue;
    auto* reader = new HookedRamp(1, 0.0f, 1.0f);
    reader->setTime(0.0);
    reader->setLength(1.0);
    auto* tagged = new PRampEvent(5, 0.0f, 1.0f);
    tagged->setTime(2.0);
    tagged->setLength(1.0);
    queue.post(reader);
    queue.post(tagged);
    reader->hook = [&]() { queue.removeByTag(5); };
    double from = 0, to = 0.5;
    float start, end;
    int32_t tag;
    ASSERT_TRUE(queue.readRamp(from, to, start, end, tag));
    EXPECT_TRUE(queue.isRemovePending());
    // Both events are still there, because the removal asked for by the hook is only pending.
    EXPECT_EQ(queue.getCount(), 2);
    from = 0.5;
    to = 0.6;
    // The rest of the first ramp, from 0.5 to 1, still covers this window, so the read succeeds
    // while the tagged event is removed.
    ASSERT_TRUE(queue.readRamp(from, to, start, end, tag));
    EXPECT_EQ(queue.getCount(), 1);
    EXPECT_EQ(tagged->getRefCount(), 1);
    // No read is in progress now, so this removal takes effect at once.
    queue.removeByTag(1);
    EXPECT_EQ(queue.getCount(), 0);
    reader->release();
    tagged->release();
}
