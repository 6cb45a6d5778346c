/*
 * Exercises the global messenger (posting from several threads, unique posts, suspension,
 * cancelling, names, groups, remote hand-off, component interfaces) and the id sets, receivers and
 * notifying threads beside it. A test posts to a Target, which logs what it receives, then calls
 * deliverPosted or processMainLoopStep to have the queue delivered on its own thread. A post takes
 * over the caller's reference to the message, whereas a send leaves it with the caller. The
 * messenger is shared by the whole process, so what a test registers or installs there has to be
 * undone before it ends.
 */
#include "framework/base/cmobject.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fidset.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A target that, as every target must, cancels its messages when it goes.
class Target : public CmObject
{
public:
    ~Target() override
    {
        // Queued messages hold no reference to their target, so an entry left behind would point
        // at a destroyed object.
        if (gMessenger)
            gMessenger->cancelPosted(this);
        ++destroyed;
    }
    // Logs the name, with a number appended when the message carries one: "M" with thread 2
    // becomes "M:2", and "threadEntry" with id 42 becomes "threadEntry:42". The id attribute is
    // looked up first, thread only if that fails.
    int32_t receiveMessage(FMessage* message) override
    {
        std::string name = message->getName();
        int64_t id = 0;
        if (message->getInt("id", id) == kResultOk || message->getInt("thread", id) == kResultOk) {
            name += ':';
            name += std::to_string(id);
        }
        {
            std::lock_guard<std::mutex> hold(mutex);
            received.push_back(name);
            threads.push_back(std::this_thread::get_id());
        }
        // Called after the lock is gone, since a callback that used got() would otherwise lock the
        // same non-recursive mutex twice.
        if (onReceive)
            onReceive(message);
        return 1;
    }
    std::vector<std::string> got()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return received;
    }

    std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
    std::function<void(FMessage*)> onReceive;
    // Counts destructions over the whole process and is not reset; tests compare it with a value
    // taken beforehand.
    static std::atomic<int> destroyed;
};

std::atomic<int> Target::destroyed { 0 };

// Makes a message with a single reference, which the post it is handed to takes over. A negative
// thread leaves the attribute out, so that the log shows the bare name; 0 is a real thread number.
FMessage* message(const char* name, int64_t thread = -1)
{
    auto* m = new FMessage(name);
    if (thread >= 0)
        m->setInt("thread", thread);
    return m;
}

using Names = std::vector<std::string>;

// Every test begins and ends with an empty queue.
class Messenger : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(gMessenger, nullptr);
        gMessenger->setSuspended(false);
        gMessenger->deliverPosted();
        ASSERT_FALSE(gMessenger->hasPosted(nullptr));
    }
    // Runs after the test body's local targets are destroyed and have cancelled their messages, so
    // whatever still waits here was really left behind.
    void TearDown() override { EXPECT_FALSE(gMessenger->hasPosted(nullptr)); }
};

} // namespace

// Order is kept per poster, not between posters, so the log is split by thread number before it is
// compared. Each thread posts A, B, C in turn, 200 messages, 600 in all.
TEST_F(Messenger, MessagesFromThreeThreadsArriveInPostingOrderPerThread)
{
    Target target;
    constexpr int kThreads = 3;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                gMessenger->post(&target, message(i % 3 == 0 ? "A" : i % 3 == 1 ? "B" : "C", t));
        });
    }
    // The loop step runs while the threads post.
    while (target.got().size() < size_t(kThreads * kEach)) {
        processMainLoopStep();
        std::this_thread::yield();
    }
    for (auto& t : threads)
        t.join();
    processMainLoopStep();
    std::vector<Names> perThread(kThreads);
    for (auto& r : target.got()) {
        // An entry such as "B:2" gives thread 2 from its last character, which works while thread
        // numbers have one digit.
        int t = r.back() - '0';
        perThread[size_t(t)].push_back(r.substr(0, 1));
    }
    for (auto& seq : perThread) {
        ASSERT_EQ(seq.size(), size_t(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(seq[size_t(i)], i % 3 == 0 ? "A" : i % 3 == 1 ? "B" : "C");
    }
    // Delivery belongs to the thread that runs the loop step, not to the posting ones. The posters
    // are joined by now, so the list is read without the lock.
    for (auto id : target.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Messenger, UniquePostKeepsTheWaitingMessageForTheSameTargetOnly)
{
    Target a, b;
    gMessenger->post(&a, message("X"));
    gMessenger->post(&a, message("Y"));
    gMessenger->post(&a, message("X"), true); // released: X already waits for a
    gMessenger->post(&b, message("X"), true); // another target
    gMessenger->post(&a, message("x"), true); // another name (exact case)
    gMessenger->deliverPosted();
    EXPECT_EQ(a.got(), (Names { "X", "Y", "x" }));
    EXPECT_EQ(b.got(), Names { "X" });
}

// A message being delivered no longer counts as waiting, so the unique X posted from inside its
// own delivery is not dropped. It goes into the queue for the next deliverPosted, which keeps a
// receiver that reposts from looping forever inside one call.
TEST_F(Messenger, UniquePostDuringTheDeliveryOfAnEqualMessageIsQueued)
{
    Target a;
    int calls = 0;
    a.onReceive = [&](FMessage* m) {
        // Posted by a receiver: waits for the next call.
        if (m->isName("X") && calls++ == 0) {
            gMessenger->post(&a, message("X"), true);
            EXPECT_FALSE(gMessenger->hasPosted(nullptr) == false);
        }
    };
    gMessenger->post(&a, message("X"));
    gMessenger->deliverPosted();
    EXPECT_EQ(a.got(), Names { "X" });
    gMessenger->deliverPosted();
    EXPECT_EQ(a.got(), (Names { "X", "X" }));
}

TEST_F(Messenger, HasPostedDuringADeliveryLooksAtWhatWaits)
{
    Target a, b;
    std::vector<bool> seen;
    // A null argument asks about the main queue and ignores what the running delivery has still to
    // hand out, whereas a given target is looked for there too. While message 1 is handled the
    // answers are false for null, true for b and false for a, whose message has already been taken
    // out.
    a.onReceive = [&](FMessage*) {
        seen.push_back(gMessenger->hasPosted(nullptr));
        seen.push_back(gMessenger->hasPosted(&b)); // b's message is in the delivery queue
        seen.push_back(gMessenger->hasPosted(&a));
    };
    gMessenger->post(&a, message("1"));
    gMessenger->post(&b, message("2"));
    gMessenger->deliverPosted();
    EXPECT_EQ(seen, (std::vector<bool> { false, true, false }));
}

TEST_F(Messenger, SkippingAndSuspendingHoldMessagesBack)
{
    Target a;
    gMessenger->post(&a, message("1"));
    // One skip is used up by the next deliverPosted, so the second call delivers as usual.
    gMessenger->skipNextDelivery();
    gMessenger->deliverPosted();
    EXPECT_TRUE(a.got().empty());
    gMessenger->deliverPosted();
    EXPECT_EQ(a.got(), Names { "1" });

    // setSuspended answers the state it replaces: false on the way in, true on the way out.
    EXPECT_FALSE(gMessenger->setSuspended(true));
    gMessenger->post(&a, message("2"));
    gMessenger->post(&a, message("3"));
    processMainLoopStep();
    EXPECT_EQ(a.got().size(), 1u);
    EXPECT_TRUE(gMessenger->setSuspended(false));
    processMainLoopStep();
    EXPECT_EQ(a.got(), (Names { "1", "2", "3" }));
}

TEST_F(Messenger, CancellingRemovesAllOfATargetOrOnlyOneName)
{
    Target a, b;
    gMessenger->post(&a, message("X"));
    gMessenger->post(&a, message("Y"));
    gMessenger->post(&a, message("X"));
    gMessenger->post(&b, message("X"));
    FMessage key("X");
    // The key is compared by name, so this removes both waiting X of a and leaves its Y as well as
    // b's own X.
    gMessenger->cancelPosted(&a, &key);
    EXPECT_TRUE(gMessenger->hasPosted(&a));
    gMessenger->cancelPosted(&b);
    EXPECT_FALSE(gMessenger->hasPosted(&b));
    gMessenger->deliverPosted();
    EXPECT_EQ(a.got(), Names { "Y" });
    EXPECT_TRUE(b.got().empty());
}

TEST_F(Messenger, ReceiverCancellingTheRestOfTheDelivery)
{
    Target a, b;
    // Cancelling reaches into the delivery in progress: 2 is dropped before its turn, while 3
    // behind it still arrives.
    a.onReceive = [&](FMessage*) { gMessenger->cancelPosted(&b); };
    gMessenger->post(&a, message("1"));
    gMessenger->post(&b, message("2"));
    gMessenger->post(&a, message("3"));
    gMessenger->deliverPosted();
    EXPECT_EQ(a.got(), (Names { "1", "3" }));
    EXPECT_TRUE(b.got().empty());
}

TEST_F(Messenger, TargetThatGoesBeforeTheLoopStepReceivesNothing)
{
    auto* doomed = new Target();
    Target witness;
    int before = Target::destroyed.load();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                gMessenger->post(doomed, message("M", t));
                gMessenger->post(&witness, message("W", t));
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(gMessenger->hasPosted(doomed));
    // The 150 messages waiting for it do not keep the target alive, so this release is the last
    // one.
    doomed->release(); // its destructor cancels its messages
    EXPECT_EQ(Target::destroyed.load(), before + 1);
    processMainLoopStep();
    EXPECT_EQ(witness.got().size(), 150u);
}

TEST_F(Messenger, NullTargetIsAcceptedAndItsMessageReleased)
{
    auto* m = message("nobody");
    // The extra reference keeps the message readable after the messenger has let go: 2 while it
    // waits, 1 after delivery.
    m->incRef();
    gMessenger->post(static_cast<FUnknown*>(nullptr), m);
    EXPECT_TRUE(gMessenger->hasPosted(nullptr));
    gMessenger->deliverPosted();
    EXPECT_EQ(m->getRefCount(), 1);
    m->release();
}

TEST_F(Messenger, NamedReceivers)
{
    Target first, second;
    EXPECT_TRUE(gMessenger->registerName("Console", &first));
    EXPECT_FALSE(gMessenger->registerName("Console", &second));
    EXPECT_EQ(gMessenger->findName("Console"), &first);
    FMessage direct("D");
    EXPECT_EQ(gMessenger->sendToName("Console", &direct), 1);
    EXPECT_EQ(gMessenger->sendToName("Nobody", &direct), 0);
    EXPECT_EQ(direct.getRefCount(), 1);
    gMessenger->postToName("Console", message("P1"));
    auto* lost = message("lost");
    lost->incRef();
    // With no such receiver the message is released at once, without waiting for a delivery.
    gMessenger->postToName("Nobody", lost);
    EXPECT_EQ(lost->getRefCount(), 1);
    lost->release();
    // Unregistering cancels what waits for the receiver.
    EXPECT_TRUE(gMessenger->unregisterName("Console"));
    EXPECT_FALSE(gMessenger->unregisterName("Console"));
    gMessenger->deliverPosted();
    EXPECT_EQ(first.got(), Names { "D" });
}

// What the network messenger is handed through the remote flag.
std::vector<std::string> remoteSent;

void recordRemote(const char* name, FMessage* message)
{
    // The message must still be whole: a post may deliver and release it later.
    remoteSent.push_back(std::string(name) + "/" + message->getName());
}

TEST_F(Messenger, RemoteFlagHandsTheMessageToTheNetworkMessengerFirst)
{
    Target local;
    ASSERT_TRUE(gMessenger->registerName("Remote", &local));
    remoteSent.clear();
    FMessage direct("D");
    gMessenger->sendToName("Remote", &direct, false);
    EXPECT_TRUE(remoteSent.empty()); // none installed yet counts as none
    FMessenger::setRemoteSender(&recordRemote);
    EXPECT_EQ(gMessenger->sendToName("Remote", &direct, true), 1);
    // The hand-off happens inside the post call, not at delivery: P is still recorded although the
    // sender is removed before deliverPosted runs.
    gMessenger->postToName("Remote", message("P"), true);
    gMessenger->postToName("Nobody", message("Q"), true); // no local receiver: still remote
    gMessenger->postToName("Remote", message("Local"), false);
    // Set for the class, not for one messenger, so it would stay in force for later tests if it
    // were not taken out.
    FMessenger::setRemoteSender(nullptr);
    gMessenger->postToName("Remote", message("After"), true);
    gMessenger->deliverPosted();
    EXPECT_EQ(remoteSent, (std::vector<std::string> { "Remote/D", "Remote/P", "Nobody/Q" }));
    EXPECT_EQ(local.got(), (Names { "D", "D", "P", "Local", "After" }));
    gMessenger->unregisterName("Remote");
}

TEST_F(Messenger, GroupsRenumberWhenOneIsRemoved)
{
    Target a, b, c;
    FMessage probe("G");
    int32_t g1 = gMessenger->newGroup();
    int32_t g2 = gMessenger->newGroup();
    EXPECT_EQ(g2, g1 + 1);
    EXPECT_TRUE(gMessenger->addToGroup(g1, &a));
    EXPECT_TRUE(gMessenger->addToGroup(g2, &b));
    EXPECT_TRUE(gMessenger->addToGroup(g2, &c));
    EXPECT_FALSE(gMessenger->addToGroup(g2 + 5, &a));
    // Removing a group shifts the later ones down by one, so g2 is stale from here on.
    EXPECT_TRUE(gMessenger->removeGroup(g1));
    // The former second group now answers to the first one's id.
    EXPECT_TRUE(gMessenger->sendToGroup(g1, &probe));
    EXPECT_EQ(b.got(), Names { "G" });
    EXPECT_EQ(c.got(), Names { "G" });
    EXPECT_TRUE(a.got().empty());

    auto* m = message("Clone");
    m->setInt("v", 5);
    gMessenger->postToGroup(g1, m); // a clone to each; the original released
    gMessenger->deliverPosted();
    EXPECT_EQ(b.got(), (Names { "G", "Clone" }));
    EXPECT_EQ(c.got(), (Names { "G", "Clone" }));
    EXPECT_TRUE(gMessenger->removeFromGroup(g1, &b));
    EXPECT_FALSE(gMessenger->removeFromGroup(g1, &b));
    gMessenger->postToGroup(99, message("none"));
    EXPECT_TRUE(gMessenger->removeGroup(g1));
    EXPECT_FALSE(gMessenger->removeGroup(g1));
}

TEST(MessengerGroups, SendToGroupBeforeAnyGroupIsFalse)
{
    auto* own = new FMessenger();
    FMessage m("x");
    EXPECT_FALSE(own->sendToGroup(1, &m));
    EXPECT_EQ(own->newGroup(), 1);
    EXPECT_TRUE(own->sendToGroup(1, &m));
    // A messenger that goes releases what still waits.
    Target t;
    auto* waiting = message("w");
    waiting->incRef();
    // The post adds no reference of its own: 2 is the creator's, now the messenger's, plus the
    // test's. The messenger has to go before t, whose destructor cancels in gMessenger and not
    // here.
    own->post(&t, waiting);
    EXPECT_EQ(waiting->getRefCount(), 2);
    own->release();
    EXPECT_EQ(waiting->getRefCount(), 1);
    waiting->release();
    EXPECT_NE(gMessenger, nullptr);
}

namespace {

class ComponentReceiver : public FUnknownImplementation<IMessageReceiver>
{
public:
    int32_t receiveMessage(IMessage* m) override
    {
        names.push_back(m->getName());
        return 0;
    }
    std::vector<std::string> names;
};

} // namespace

TEST_F(Messenger, ComponentsPostAndReceiveThroughInterfaces)
{
    runStartupRegistrations();
    FUnknown* u = FHostClasses::createInstance(IMessenger::iid);
    // The id yields the global messenger itself, not a new one. The cast goes through IMessenger
    // so that both sides point at the same base of the object.
    ASSERT_EQ(u, static_cast<FUnknown*>(static_cast<IMessenger*>(gMessenger)));
    auto* messenger = static_cast<IMessenger*>(u);
    int32_t count = gMessenger->getRefCount();
    // Interface clients get a constant 1 and the real count stays put, so an unbalanced release
    // from a component can't destroy the shared messenger.
    EXPECT_EQ(messenger->addRef(), 1);
    EXPECT_EQ(messenger->release(), 1);
    EXPECT_EQ(gMessenger->getRefCount(), count);
    void* p = nullptr;
    EXPECT_EQ(gMessenger->queryInterface(IMessenger::iid, &p), kResultOk);
    EXPECT_EQ(p, messenger);

    ComponentReceiver receiver;
    FMessage* m = message("viaInterface");
    messenger->post(&receiver, static_cast<IMessage*>(m));
    messenger->post(&receiver, static_cast<IMessage*>(message("second")));
    EXPECT_TRUE(messenger->hasPosted(&receiver));
    FMessage key("second");
    messenger->cancel(&receiver, &key);
    gMessenger->deliverPosted();
    EXPECT_EQ(receiver.names, std::vector<std::string> { "viaInterface" });
    messenger->post(&receiver, static_cast<IMessage*>(message("third")));
    messenger->cancel(&receiver, nullptr);
    EXPECT_FALSE(messenger->hasPosted(&receiver));
    EXPECT_NE(FClassRegistry::findClass("FMessenger"), nullptr);
}

TEST(IDSet, HandsOutTheLowestFreeIdAndGrowsByItsStep)
{
    FIDSet ids(1000, 4);
    EXPECT_EQ(ids.getSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ids.newID(), 1000 + i);
    // The four slots are used up, so the set grows by one step to 8 and continues with 1004.
    EXPECT_EQ(ids.newID(), 1004);
    EXPECT_EQ(ids.getSize(), 8);
    ids.freeID(1001);
    ids.freeID(5); // outside: nothing
    EXPECT_EQ(ids.newID(), 1001);
    EXPECT_EQ(ids.newID(), 1005);
    FIDSet zero(0, 2);
    EXPECT_EQ(zero.newID(), 0);
    EXPECT_TRUE(zero.isKindOf("CmBitSet"));
}

TEST(IdSet, GrowsByItsStepAndHandsOutTheLowestFreeIdFirst)
{
    FIDSet ids(1000, 128);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(ids.newID(), 1000 + i);
    EXPECT_EQ(ids.getSize(), 128);
    EXPECT_EQ(ids.newID(), 1128);
    EXPECT_EQ(ids.getSize(), 256);
    ids.freeID(1005);
    ids.freeID(999);
    ids.freeID(-5);
    EXPECT_EQ(ids.getSize(), 256);
    EXPECT_EQ(ids.newID(), 1005);
    EXPECT_EQ(ids.newID(), 1129);
}

TEST(IdSet, FreeingPastTheEndGrowsAndCloneKeepsBaseAndStep)
{
    FIDSet ids(10, 4);
    ids.freeID(10 + 40);
    // Id 50 lies at index 40, so 41 slots are needed to hold it; they are all free.
    EXPECT_EQ(ids.getSize(), 41);
    EXPECT_EQ(ids.countSet(), 0);
    for (int i = 0; i < 41; ++i)
        ids.newID();
    FIDSet* copy = ids.clone();
    EXPECT_EQ(copy->getBaseID(), 10);
    EXPECT_EQ(copy->getSize(), 41);
    // A full copy grows by the original's step.
    EXPECT_EQ(copy->newID(), 51);
    EXPECT_EQ(copy->getSize(), 45);
    EXPECT_TRUE(copy->isKindOf("FIDSet"));
    EXPECT_TRUE(copy->isKindOf("CmBitSet"));
    copy->release();
}

TEST(Receiver, IdsStartAtAThousandAndComeBackWhenTheLastHolderGoes)
{
    auto* a = new FReceiver(5);
    auto* b = new FReceiver();
    EXPECT_GE(a->getID(), 1000);
    EXPECT_NE(a->getID(), b->getID());
    EXPECT_EQ(a->getValue(), 5);
    FReceiver* copy = a->clone();
    EXPECT_TRUE(copy->isEqual(a));
    EXPECT_EQ(copy->compare(a), 0);
    EXPECT_EQ(copy->getValue(), 5);
    int32_t id = a->getID();
    a->release();
    // The copy still carries the id: it is not handed out again.
    auto* c = new FReceiver();
    EXPECT_NE(c->getID(), id);
    copy->release();
    auto* d = new FReceiver();
    // The first receiver drew the lowest id free at the time, so once its clone has gone that id
    // is the lowest again and is handed out before any higher one.
    EXPECT_EQ(d->getID(), id);
    b->release();
    c->release();
    d->release();
    CmObject* made = FClassRegistry::createInstance("FReceiver");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<FReceiver*>(made)->getValue(), 0);
    made->release();
}

TEST(Receiver, ThreadsDrawDistinctIds)
{
    std::mutex mutex;
    std::vector<FReceiver*> all;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            std::vector<FReceiver*> mine;
            for (int i = 0; i < 100; ++i) {
                // Held until the ids are compared: a released receiver gives its id back, and a
                // second one could then rightly carry it.
                mine.push_back(new FReceiver());
                // Some come and go while the others draw.
                if (i % 10 == 0)
                    (new FReceiver())->release();
            }
            std::lock_guard<std::mutex> hold(mutex);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads)
        t.join();
    std::set<int32_t> seen;
    for (auto* r : all) {
        EXPECT_TRUE(seen.insert(r->getID()).second);
        r->release();
    }
    EXPECT_EQ(seen.size(), 400u);
}

namespace {

// Waits for a count without sleeping.
struct Latch
{
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    void arrive()
    {
        std::lock_guard<std::mutex> hold(mutex);
        ++count;
        changed.notify_all();
    }
    void waitFor(int n)
    {
        std::unique_lock<std::mutex> hold(mutex);
        // The count is tested before sleeping, so an arrival that came before the wait is not
        // missed.
        changed.wait(hold, [&] { return count >= n; });
    }
};

} // namespace

TEST_F(Messenger, NotifyInThreadReportsEntryOnItsThreadAndTheEndOnTheMainLoop)
{
    Target target;
    Latch entered;
    std::thread::id entryThread;
    target.onReceive = [&](FMessage* m) {
        if (m->isName("threadEntry")) {
            entryThread = std::this_thread::get_id();
            entered.arrive();
        }
    };
    auto* job = new FNotifiyInThread(&target, "worker", 42, true);
    EXPECT_STREQ(job->getName(), "worker");
    job->incRef(); // kept so the test can join it
    job->start();
    job->join(-1);
    EXPECT_EQ(job->getRefCount(), 1);
    entered.waitFor(1);
    EXPECT_NE(entryThread, std::this_thread::get_id());
    // Entry is sent straight from the worker and needs no loop step, whereas the end is posted and
    // stays in the queue until the step below.
    EXPECT_EQ(target.got(), Names { "threadEntry:42" });
    processMainLoopStep();
    EXPECT_EQ(target.got(), (Names { "threadEntry:42", "threadFinished:42" }));
    EXPECT_EQ(target.getRefCount(), 1);
    job->release();
}

TEST_F(Messenger, NotifyInThreadWhoseTargetIsReleasedDuringTheRunPostsNoEnd)
{
    auto* target = new Target();
    int before = Target::destroyed.load();
    target->onReceive = [&](FMessage* m) {
        // The owner lets go while the run is in progress: the run's own
        // reference keeps the target alive for this call.
        if (m->isName("threadEntry"))
            target->release();
    };
    auto* job = new FNotifiyInThread(target, "worker", 7, true);
    job->incRef();
    job->start();
    job->join(-1);
    job->release();
    // The run held the last reference, so the target dies with it, and nothing may stay queued for
    // it.
    EXPECT_EQ(Target::destroyed.load(), before + 1);
    EXPECT_FALSE(gMessenger->hasPosted(nullptr));
    processMainLoopStep();
}

TEST_F(Messenger, MainLoopStepFlushesNoticesCausedByTheMessages)
{
    struct Model : Target
    {
        void update(CmObject*, int32_t message) override { updates.push_back(message); }
        std::vector<int32_t> updates;
    };
    Target model;
    Model view;
    model.addDependent(&view);
    // Deferring from inside a message shows the order within a step: messages first, then the
    // notices, so this one reaches view in the same step instead of the next.
    model.onReceive = [&](FMessage*) { model.deferChanged(kChanged); };
    model.deferChanged(kDestroyed + 10);
    gMessenger->post(&model, message("edit"));
    processMainLoopStep();
    EXPECT_EQ(view.updates, (std::vector<int32_t> { kDestroyed + 10, kChanged }));
    // The view is destroyed before the model, being declared later, and must not remain in its
    // list of dependents.
    model.removeDependent(&view);
}
