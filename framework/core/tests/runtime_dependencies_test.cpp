/*
 * Exercises the two notification registries, gDependencies for CmObject dependents and
 * getPlugDependencies() for IDependent listeners, both with immediate and with deferred notices.
 * Watched and Listener record what they receive, so a test registers them, triggers or defers a
 * notice, flushes if needed and compares the records. The registries are shared by the whole
 * process, so queue lengths are mostly measured against a count taken beforehand, and
 * registrations have to be undone before their stack objects disappear.
 */
#include "framework/base/cmobject.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fstartup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Leaves the global registry as it found it.
class Watched : public CmObject
{
public:
    ~Watched() override
    {
        // The object may be registered as a subject, as a dependent or as both, so both directions
        // are cleared, and then its queued notices. A null argument acts as a wildcard for the
        // other side.
        if (gDependencies) {
            gDependencies->removeDependent(this, nullptr);
            gDependencies->removeDependent(nullptr, this);
            gDependencies->cancelDeferred(this);
        }
    }
    void onChanged(int32_t message) override { changes.push_back(message); }
    void update(CmObject* sender, int32_t message) override
    {
        // Recorded before the callback runs, so a callback that removes or defers something cannot
        // hide that this call took place.
        updates.push_back({ sender, message });
        if (onUpdate)
            onUpdate(sender, message);
    }

    std::vector<int32_t> changes;
    std::vector<std::pair<CmObject*, int32_t>> updates;
    std::function<void(CmObject*, int32_t)> onUpdate;
};

// Records the order in which dependents are told.
std::vector<CmObject*> gOrder;

class Recorder : public Watched
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        gOrder.push_back(this);
        Watched::update(sender, message);
    }
};

class PlainUnknown : public FUnknownImplementation<FUnknown>
{
};

class Listener : public FUnknownImplementation<IDependent>
{
public:
    void update(FUnknown* changed, int32_t message) override { updates.push_back({ changed, message }); }
    std::vector<std::pair<FUnknown*, int32_t>> updates;
};

} // namespace

// Before the other tests: the hooks of this unit are still in their lists.
TEST(Dependencies, PlugRegistryIsPublishedAsHostClassByItsInitializer)
{
    ASSERT_TRUE(runInitializers());
    FUnknown* handler = FHostClasses::createInstance(IUpdateHandler::iid);
    EXPECT_EQ(handler, static_cast<FUnknown*>(getPlugDependencies()));
    void* p = nullptr;
    EXPECT_EQ(getPlugDependencies()->queryInterface(IUpdateHandler::iid, &p), kResultOk);
    EXPECT_EQ(p, static_cast<IUpdateHandler*>(getPlugDependencies()));
    // Both calls return 1: the registry is not counted by its users, so the handler obtained above
    // needs no release.
    EXPECT_EQ(getPlugDependencies()->addRef(), 1);
    EXPECT_EQ(getPlugDependencies()->release(), 1);
}

TEST(Dependencies, GlobalRegistryExistsFromLoad)
{
    ASSERT_NE(gDependencies, nullptr);
    EXPECT_STREQ(gDependencies->getClassName(), "FDependencies");
    EXPECT_NE(FClassRegistry::findClass("FDependencies"), nullptr);
}

TEST(Dependencies, DependentsAreToldInTheOrderTheyWereAdded)
{
    Watched subject;
    Recorder d1, d2, d3;
    gOrder.clear();
    // The result says whether anybody was told, so a subject without dependents gives false.
    EXPECT_FALSE(gDependencies->changed(&subject, kChanged));
    ASSERT_TRUE(subject.addDependent(&d1));
    ASSERT_TRUE(subject.addDependent(&d2));
    ASSERT_TRUE(subject.addDependent(&d3));
    EXPECT_FALSE(subject.addDependent(nullptr));
    EXPECT_FALSE(gDependencies->addDependent(nullptr, &d1));
    EXPECT_TRUE(gDependencies->changed(&subject, 7));
    EXPECT_EQ(gOrder, (std::vector<CmObject*> { &d1, &d2, &d3 }));
    EXPECT_EQ(d2.updates, (std::vector<std::pair<CmObject*, int32_t>> { { &subject, 7 } }));
    // CmObject::changed tells the dependents, then the object itself.
    subject.changed(kChanged);
    // One entry only: the direct gDependencies->changed with message 7 told the dependents but did
    // not call onChanged on the subject. The dependents heard both messages, hence two updates for
    // d3.
    EXPECT_EQ(subject.changes, std::vector<int32_t> { kChanged });
    EXPECT_EQ(d3.updates.size(), 2u);
}

TEST(Dependencies, ObjectsInOneBucketKeepTheirOwnDependents)
{
    // Neighbours in memory land in the same bucket (address >> 12).
    std::vector<Watched> subjects(8);
    Watched d;
    for (auto& s : subjects)
        s.addDependent(&d);
    Watched other;
    subjects[3].addDependent(&other);
    // A shift by 12 groups addresses in ranges of 4096 bytes, so a lookup by bucket alone would
    // mix these subjects up. d watches all eight and hears both notices, while other must hear
    // only the one from subjects[3].
    gDependencies->changed(&subjects[3], 1);
    gDependencies->changed(&subjects[5], 2);
    EXPECT_EQ(d.updates.size(), 2u);
    ASSERT_EQ(other.updates.size(), 1u);
    EXPECT_EQ(other.updates[0].first, &subjects[3]);
}

TEST(Dependencies, DependentRemovedDuringANoticeIsNotCalledAfterwards)
{
    Watched subject;
    Watched first, removed, self;
    subject.addDependent(&first);
    subject.addDependent(&self);
    subject.addDependent(&removed);
    subject.addDependent(&self); // told twice, unless it leaves on the first call
    // The registration order is first, self, removed, self. The first call takes out "removed"
    // before its turn, and the first call to self takes out both of its entries, so the counts are
    // 1, 0 and 1.
    first.onUpdate = [&](CmObject* s, int32_t) { s->removeDependent(&removed); };
    self.onUpdate = [&](CmObject* s, int32_t) { s->removeDependent(&self); };
    EXPECT_TRUE(gDependencies->changed(&subject, 1));
    EXPECT_EQ(first.updates.size(), 1u);
    EXPECT_TRUE(removed.updates.empty());
    EXPECT_EQ(self.updates.size(), 1u);
}

TEST(Dependencies, EveryDependentIsToldHoweverMany)
{
    Watched subject;
    std::vector<Watched> dependents(6000);
    for (auto& d : dependents)
        subject.addDependent(&d);
    EXPECT_TRUE(gDependencies->changed(&subject, 3));
    int told = 0;
    for (auto& d : dependents)
        told += int(d.updates.size());
    EXPECT_EQ(told, 6000);
    // Dependents are told in the order they were added, so a notice that stopped short would miss
    // the last one first.
    EXPECT_EQ(dependents.back().updates.size(), 1u);
}

TEST(Dependencies, DeferredNoticesQueueOncePerObjectAndMessage)
{
    Watched subject, dependent;
    subject.addDependent(&dependent);
    // Other notices may already be queued in the shared registry, so only the difference from this
    // count is checked.
    int32_t before = gDependencies->countDeferred();
    subject.deferChanged(kChanged);
    subject.deferChanged(kChanged);
    subject.deferChanged(kChanged);
    EXPECT_EQ(gDependencies->countDeferred(), before + 1);
    // A different message is its own entry: "destroyed" after "changed" gets through.
    subject.deferChanged(kDestroyed);
    EXPECT_EQ(gDependencies->countDeferred(), before + 2);
    EXPECT_TRUE(dependent.updates.empty());
    // Deferred notices are delivered by a main loop step, in the order in which they were queued.
    processMainLoopStep();
    EXPECT_EQ(dependent.updates,
              (std::vector<std::pair<CmObject*, int32_t>> { { &subject, kChanged }, { &subject, kDestroyed } }));
    // Told somebody, so the object hears it too.
    EXPECT_EQ(subject.changes, (std::vector<int32_t> { kChanged, kDestroyed }));
}

TEST(Dependencies, DeferredNoticeWithoutDependentsReachesTheObjectAtOnce)
{
    Watched subject;
    int32_t before = gDependencies->countDeferred();
    // With nobody to tell, there is nothing to gain from queueing: onChanged runs inside this call
    // and the queue length stays the same.
    subject.deferChanged(5);
    EXPECT_EQ(subject.changes, std::vector<int32_t> { 5 });
    EXPECT_EQ(gDependencies->countDeferred(), before);
    gDependencies->deferChanged(nullptr, 1);
    EXPECT_FALSE(gDependencies->changed(nullptr, 1));
}

TEST(Dependencies, NoticeDeferredDuringItsObjectsNotificationWaitsForTheNextFlush)
{
    Watched subject, dependent;
    subject.addDependent(&dependent);
    dependent.onUpdate = [&](CmObject* s, int32_t message) {
        // Only message 1 defers a new notice. Without this check the delivery of message 2 would
        // defer message 2 again.
        if (message == 1) {
            s->deferChanged(2);
            // The object is being notified: its notice is set aside, not lost.
            gDependencies->flushDeferred(nullptr);
        }
    };
    gDependencies->changed(&subject, 1);
    // Still one update: the flush inside the callback skipped the subject because its notification
    // was running. The flush after changed has returned delivers message 2.
    ASSERT_EQ(dependent.updates.size(), 1u);
    gDependencies->flushDeferred(&subject);
    ASSERT_EQ(dependent.updates.size(), 2u);
    EXPECT_EQ(dependent.updates[1].second, 2);
}

TEST(Dependencies, FlushOfOneObjectLeavesTheOthersQueuedInOrder)
{
    Watched a, b, dependent;
    a.addDependent(&dependent);
    b.addDependent(&dependent);
    a.deferChanged(1);
    b.deferChanged(2);
    a.deferChanged(3);
    // The queue holds a:1, b:2, a:3. Flushing a takes the first and the third entry and passes
    // over the one between them, which stays for the general flush.
    gDependencies->flushDeferred(&a);
    EXPECT_EQ(dependent.updates,
              (std::vector<std::pair<CmObject*, int32_t>> { { &a, 1 }, { &a, 3 } }));
    gDependencies->flushDeferred(nullptr);
    EXPECT_EQ(dependent.updates.back(), (std::pair<CmObject*, int32_t> { &b, 2 }));
}

TEST(Dependencies, RemovingDependentsAndCancellingDropsAnObjectsNotices)
{
    Watched a, b, d1, d2;
    a.addDependent(&d1);
    a.addDependent(&d2);
    b.addDependent(&d1);
    int32_t before = gDependencies->countDeferred();
    a.deferChanged(1);
    a.deferChanged(2);
    b.deferChanged(1);
    // d2 still watches a: its notices stay.
    a.removeDependent(&d1);
    EXPECT_EQ(gDependencies->countDeferred(), before + 3);
    // The last dependent gone: every notice of a goes, whatever its message.
    a.removeDependent(&d2);
    // Three notices were queued, and the two of a are gone, which leaves the one of b. Cancelling
    // that one brings the queue back to its starting length.
    EXPECT_EQ(gDependencies->countDeferred(), before + 1);
    gDependencies->cancelDeferred(&b);
    EXPECT_EQ(gDependencies->countDeferred(), before);

    // A null object removes the dependent from everything it watched.
    a.addDependent(&d1);
    b.addDependent(&d2);
    b.addDependent(&d1);
    EXPECT_TRUE(gDependencies->removeDependent(nullptr, &d1));
    // d1 was the only dependent of a, so nobody is left to tell. b still has d2, so the next call
    // returns true.
    EXPECT_FALSE(gDependencies->changed(&a, 1));
    EXPECT_TRUE(gDependencies->changed(&b, 1));
    EXPECT_TRUE(d1.updates.empty());
    EXPECT_FALSE(gDependencies->removeDependent(nullptr, nullptr));
    // A null dependent removes every dependent of the object.
    b.deferChanged(4);
    EXPECT_TRUE(gDependencies->removeDependent(&b, nullptr));
    EXPECT_FALSE(gDependencies->changed(&b, 1));
    // Removing all dependents of b also dropped its queued message 4, just as removing the last
    // one singly did for a.
    EXPECT_EQ(gDependencies->countDeferred(), before);
}

TEST(Dependencies, InterfaceDependentsHearOfCmObjectAndPlainObjects)
{
    FPlugDependencies* plug = getPlugDependencies();
    Watched subject, cmDependent;
    Listener listener;
    subject.addDependent(&cmDependent);
    // cmDependent is registered in gDependencies and listener in the interface registry, so one
    // trigger has to reach two separate lists.
    EXPECT_EQ(plug->addDependent(&subject, &listener), kResultOk);
    // A CmObject goes through its own changed: both registries hear it.
    EXPECT_EQ(plug->triggerUpdates(&subject, 9), kResultOk);
    EXPECT_EQ(cmDependent.updates.size(), 1u);
    ASSERT_EQ(listener.updates.size(), 1u);
    // The subject is converted to FUnknown before comparing, because a base class pointer need not
    // have the same address as the object.
    EXPECT_EQ(listener.updates[0].first, static_cast<FUnknown*>(&subject));
    EXPECT_EQ(subject.changes, std::vector<int32_t> { 9 });

    PlainUnknown plain;
    EXPECT_EQ(plug->addDependent(&plain, &listener), kResultOk);
    EXPECT_TRUE(plug->hasDependents(&plain));
    EXPECT_EQ(plug->triggerUpdates(&plain, 4), kResultOk);
    EXPECT_EQ(listener.updates.back(), (std::pair<FUnknown*, int32_t> { &plain, 4 }));

    // Listener and PlainUnknown do not unregister themselves on destruction as Watched does, so
    // the pairs must be removed before these stack objects end.
    EXPECT_EQ(plug->removeDependent(&plain, &listener), kResultOk);
    EXPECT_EQ(plug->removeDependent(&subject, &listener), kResultOk);
    EXPECT_FALSE(plug->hasDependents(&plain));
    EXPECT_EQ(plug->addDependent(nullptr, &listener), kResultFalse);
    EXPECT_EQ(plug->triggerUpdates(nullptr, 1), kResultFalse);
    EXPECT_EQ(plug->deferUpdates(nullptr, 1), kResultFalse);
}

TEST(Dependencies, DeferredInterfaceUpdatesHoldTheirObjectUntilDelivered)
{
    FPlugDependencies* plug = getPlugDependencies();
    // Created on the heap with one reference, so that the references held by the queue can be read
    // from getRefCount.
    auto* plain = new PlainUnknown();
    Listener listener;
    // Without dependents nothing is queued.
    EXPECT_EQ(plug->deferUpdates(plain, 1), kResultOk);
    EXPECT_EQ(plain->getRefCount(), 1);
    plug->addDependent(plain, &listener);
    EXPECT_EQ(plug->deferUpdates(plain, 1), kResultOk);
    EXPECT_EQ(plug->deferUpdates(plain, 1), kResultOk);
    // Two equal deferrals make one queue entry, and that entry holds one reference: 1 + 1 = 2.
    // Delivery gives it back.
    EXPECT_EQ(plain->getRefCount(), 2);
    processMainLoopStep();
    EXPECT_EQ(listener.updates.size(), 1u);
    EXPECT_EQ(plain->getRefCount(), 1);

    // Removing the last dependent drops the queued updates and their references.
    plug->deferUpdates(plain, 2);
    EXPECT_EQ(plain->getRefCount(), 2);
    plug->removeDependent(plain, &listener);
    EXPECT_EQ(plain->getRefCount(), 1);
    processMainLoopStep();
    EXPECT_EQ(listener.updates.size(), 1u);
    plain->release();

    // A CmObject's deferred update goes through the CmObject registry.
    Watched subject;
    plug->addDependent(&subject, &listener);
    int32_t before = gDependencies->countDeferred();
    plug->deferUpdates(&subject, 6);
    // The subject has no CmObject dependent here, yet its notice is queued rather than delivered
    // at once: a listener in the interface registry is enough to make it wait.
    EXPECT_EQ(gDependencies->countDeferred(), before + 1);
    processMainLoopStep();
    EXPECT_EQ(listener.updates.back().second, 6);
    plug->removeDependent(&subject, &listener);
}

TEST(Dependencies, InterfaceDependentRemovedDuringANoticeIsNotCalled)
{
    FPlugDependencies* plug = getPlugDependencies();
    PlainUnknown plain;
    struct Remover : Listener
    {
        IDependent* other = nullptr;
        void update(FUnknown* changed, int32_t message) override
        {
            // Records the call first, then removes the other listener while the registry is still
            // working through the notice.
            Listener::update(changed, message);
            getPlugDependencies()->removeDependent(changed, other);
        }
    } remover;
    Listener removed;
    remover.other = &removed;
    plug->addDependent(&plain, &remover);
    plug->addDependent(&plain, &removed);
    // True because remover was told, even though the second listener left before its turn.
    EXPECT_TRUE(plug->notify(&plain, 1));
    EXPECT_EQ(remover.updates.size(), 1u);
    EXPECT_TRUE(removed.updates.empty());
    plug->removeDependent(&plain, &remover);
}

// Concurrency: any thread adds, removes and defers while the main thread
// flushes and notifies.
TEST(Dependencies, ThreadsAddRemoveAndDeferWhileTheMainThreadFlushes)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    Watched subject;
    Watched anchor;
    // The anchor stays registered throughout. Without it a worker could remove the last dependent,
    // which would drop the notices queued so far.
    subject.addDependent(&anchor);
    std::atomic<int> running { kThreads };
    std::vector<std::thread> threads;
    // Each worker adds and removes only its own element. The vector has its full size before the
    // threads start, so the addresses they use do not change.
    std::vector<Watched> dependents(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                subject.addDependent(&dependents[size_t(t)]);
                // The messages cycle through 1, 2 and 3, so equal notices from several threads
                // often meet in the queue and have to be merged.
                subject.deferChanged(1 + (i % 3));
                subject.removeDependent(&dependents[size_t(t)]);
            }
            --running;
        });
    }
    // Notices are delivered from this loop, on the test's own thread, so the plain vectors in
    // Watched need no lock. The loop ends once every worker has counted itself out.
    while (running.load() > 0) {
        processMainLoopStep();
        gDependencies->changed(&subject, 9);
    }
    for (auto& t : threads)
        t.join();
    // A worker may have deferred a notice after the loop's last step. Once all threads are joined
    // nothing new can arrive, so one more step must leave the queue empty.
    processMainLoopStep();
    EXPECT_EQ(gDependencies->countDeferred(), 0);
    EXPECT_FALSE(anchor.updates.empty());
}
