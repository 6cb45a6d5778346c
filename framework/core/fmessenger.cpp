/*
 * Queues messages for later delivery, sends others at once, and keeps names and numbered groups as
 * ways to address receivers. Posting appends to one list under the post lock; deliverPosted moves
 * that list into a second one and works it off under the delivery lock, so other threads can go on
 * posting while receivers run. Cancelling searches both lists. Names and groups share a third lock
 * and end in the same post or in a direct receiveMessage. Targets and receivers are plain
 * pointers, so their messages and names must be removed before they die.
 */
#include "framework/core/fmessenger.h"

#include "framework/base/cmstring.h"
#include "framework/base/cmtarray.h"
#include "framework/base/cmtlinkedlist.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"

#include <cstring>

namespace {

// Unlinks an entry before releasing it, so code that runs from the release finds a list without
// that entry.
void releaseAll(CmTLinkedList<FPostedMessage*>& entries)
{
    while (!entries.isEmpty())
        entries.removeFirst()->release();
}

} // namespace

struct FMessenger::NameEntry
{
    CmString* key = nullptr; // released by the messenger
    CmObject* receiver = nullptr;

    // Compares the key objects, not their text; the lookups by name below use strcmp instead.
    bool operator==(const NameEntry& o) const { return key == o.key; }
};

CM_IMPLEMENT_CLASS(FMessenger, CmObject)

FMessenger* gMessenger = nullptr;

namespace {

FMessenger gTheMessenger;
// Objects in one file are initialised in the order of their definitions, so the messenger is
// constructed before gMessenger points at it. Initialisers in other files may run earlier and
// still find null.
[[maybe_unused]] const bool gMessengerSet = (gMessenger = &gTheMessenger, true);

FUnknown* messageFactory()
{
    return static_cast<IMessage*>(new FMessage());
}

FUnknown* messengerFactory()
{
    // Hands out the one shared messenger, where messageFactory makes a new object per call. The
    // cast picks the IMessenger base, whose release counts nothing, so a client's release cannot
    // destroy the static object.
    return gMessenger ? static_cast<IMessenger*>(gMessenger) : nullptr;
}

void registerMessageHostClasses()
{
    FHostClasses::registerClass(IMessage::iid, &messageFactory);
    FHostClasses::registerClass(IMessenger::iid, &messengerFactory);
}

FStartupRegistration gMessageRegistration(&registerMessageHostClasses);

} // namespace

FMessenger::FMessenger()
    : posted(new CmTLinkedList<FPostedMessage*>())
    , delivering(new CmTLinkedList<FPostedMessage*>())
    , names(new CmTArray<NameEntry>())
{
}

// The groups and both flags take their defaults from the class, so a copy of a suspended messenger
// is not suspended.
FMessenger::FMessenger(const FMessenger& other)
    : CmObject(other)
    , FMessengerInterface()
    , posted(new CmTLinkedList<FPostedMessage*>())
    , delivering(new CmTLinkedList<FPostedMessage*>())
    , names(new CmTArray<NameEntry>())
{
}

FMessenger::~FMessenger()
{
    // Cleared first, so that whatever the releases below set off finds gMessenger null. A copy
    // that dies leaves the global pointer alone.
    if (gMessenger == this)
        gMessenger = nullptr;
    if (groups) {
        for (int32_t i = 0; i < groups->getCount(); ++i)
            delete groups->at(i);
        delete groups;
    }
    for (int32_t i = 0; i < names->getCount(); ++i)
        names->at(i).key->release();
    delete names;
    releaseAll(*posted);
    releaseAll(*delivering);
    delete posted;
    delete delivering;
}

int32_t FMessenger::queryInterface(const FUID& id, void** obj)
{
    if (id == IMessenger::iid) {
        *obj = static_cast<IMessenger*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

bool FMessenger::matches(FPostedMessage* entry, FUnknown* target, FMessage* message)
{
    // Without a message the target alone decides. Targets are compared by address, so an object
    // with several FUnknown bases must be cancelled through the same base it was posted to.
    return entry->target == target && (!message || entry->message->isName(message->getName()));
}

void FMessenger::post(FUnknown* target, FMessage* message, bool unique)
{
    if (!message)
        return;
    {
        FGuard hold(postLock);
        bool waiting = false;
        // Looks through the posted list only: a message already moved to the delivery list does
        // not count as waiting, so a unique post made during a delivery is queued again.
        if (unique) {
            CmTIterator<FPostedMessage*>* it = posted->newIterator();
            while (!it->isDone() && !waiting)
                waiting = matches(it->next(), target, message);
            delete it;
        }
        if (!waiting) {
            posted->append(new FPostedMessage(message, target));
            return;
        }
    }
    // Released outside the lock: its attributes may let go of objects.
    message->release();
}

int32_t FMessenger::send(CmObject* target, FMessage* message)
{
    return target ? target->receiveMessage(message) : 0;
}

void FMessenger::deliver(FPostedMessage* entry)
{
    // An entry without a target is dropped here, not when it is posted.
    FUnknown* target = entry->target;
    if (!target)
        return;
    void* p = nullptr;
    if (target->queryInterface(IMessageReceiver::iid, &p) == kResultOk && p) {
        auto* receiver = static_cast<IMessageReceiver*>(p);
        receiver->receiveMessage(static_cast<IMessage*>(entry->message));
        // Gives back the reference that queryInterface added for this call.
        receiver->release();
        return;
    }
    // Cleared so that a value left by the first query cannot pass the next test.
    p = nullptr;
    if (target->queryInterface(kCastQueryId, &p) == kResultOk && p) {
        auto* o = static_cast<CmObject*>(p);
        if (o->isKindOf("CmObject"))
            o->receiveMessage(entry->message);
    }
}

void FMessenger::deliverPosted()
{
    // Tested before the skip flag, so a call made while suspended does not use up a requested
    // skip.
    if (suspended.load())
        return;
    if (skip.exchange(false))
        return;
    {
        FGuard hold(postLock);
        // Returns before the delivery lock is taken, so an idle step does not wait for a thread
        // that holds it.
        if (posted->isEmpty())
            return;
    }
    FGuard delivery(deliveryLock);
    {
        FGuard hold(postLock);
        // Moving the whole list first bounds the work: what a receiver posts meanwhile lands in
        // the posted list and waits for a later call, so a receiver that posts to itself cannot
        // keep this loop running.
        while (!posted->isEmpty())
            delivering->append(posted->removeFirst());
    }
    // Other threads reach the delivery queue only under the delivery lock,
    // which this thread holds; a receiver may cancel from it (the lock is
    // recursive) but never touches the entry being delivered.
    while (!delivering->isEmpty()) {
        FPostedMessage* entry = delivering->removeFirst();
        deliver(entry);
        entry->release();
    }
}

void FMessenger::cancelPosted(FUnknown* target, FMessage* message)
{
    CmTLinkedList<FPostedMessage*> cancelled;
    {
        // Waits for a delivery running on another thread. Once this is held, no other thread is
        // inside a receiver called by deliverPosted, so a destructor that cancels its messages can
        // go on.
        FGuard delivery(deliveryLock);
        FGuard hold(postLock);
        for (CmTLinkedList<FPostedMessage*>* queue : { posted, delivering }) {
            // Runs from the back, so removing an entry does not shift those still to be visited:
            // with matches at 0 and 2 of three entries, 2 goes first and 0 keeps its index.
            for (int32_t i = queue->getCount() - 1; i >= 0; --i) {
                FPostedMessage* e = queue->at(i);
                if (matches(e, target, message)) {
                    queue->removeAt(i);
                    cancelled.append(e);
                }
            }
        }
    }
    // Released outside the locks: a message may hold objects whose
    // destructors cancel or post in turn.
    releaseAll(cancelled);
}

bool FMessenger::hasPosted(FUnknown* target)
{
    FGuard delivery(deliveryLock);
    FGuard hold(postLock);
    // The null case ignores the delivery list; for a real target both lists count, so a message
    // that is about to be delivered is still reported.
    if (!target)
        return !posted->isEmpty();
    for (CmTLinkedList<FPostedMessage*>* queue : { posted, delivering }) {
        CmTIterator<FPostedMessage*>* it = queue->newIterator();
        bool found = false;
        while (!it->isDone() && !found)
            found = it->next()->target == target;
        delete it;
        if (found)
            return true;
    }
    return false;
}

void FMessenger::skipNextDelivery()
{
    // A flag, not a count: two calls before the next delivery skip one delivery.
    skip.store(true);
}

bool FMessenger::setSuspended(bool state)
{
    // Posting goes on while suspended and the messages pile up in order. Callers can put back the
    // returned state, so nested suspensions do not end each other early.
    return suspended.exchange(state);
}

bool FMessenger::registerName(const char* name, CmObject* receiver)
{
    if (!name)
        return false;
    FGuard hold(namesLock);
    // Names are compared exactly, so "Mixer" and "mixer" are two names. One receiver may stand
    // under several.
    for (int32_t i = 0; i < names->getCount(); ++i)
        if (strcmp(names->at(i).key->text(), name) == 0)
            return false;
    return names->add(NameEntry { new CmString(name), receiver });
}

bool FMessenger::unregisterName(const char* name)
{
    if (!name)
        return false;
    CmObject* receiver = nullptr;
    {
        FGuard hold(namesLock);
        int32_t i = 0;
        while (i < names->getCount() && strcmp(names->at(i).key->text(), name) != 0)
            ++i;
        if (i == names->getCount())
            return false;
        // Copied out because the entry is gone by the time cancelPosted needs it. That call drops
        // the receiver's queued messages however they were addressed, also those posted through
        // another of its names.
        receiver = names->at(i).receiver;
        names->at(i).key->release();
        names->removeAt(i);
    }
    // After the names lock is let go: cancelling takes the delivery lock,
    // which a delivery holds while its receivers send to names.
    cancelPosted(receiver);
    return true;
}

CmObject* FMessenger::findName(const char* name)
{
    if (!name)
        return nullptr;
    // The lock ends with this call and the pointer adds no reference. Callers that go on to use
    // the receiver, such as sendToName, therefore hold the same recursive lock around both steps.
    FGuard hold(namesLock);
    for (int32_t i = 0; i < names->getCount(); ++i)
        if (strcmp(names->at(i).key->text(), name) == 0)
            return names->at(i).receiver;
    return nullptr;
}

namespace {

std::atomic<FMessenger::RemoteSender> fmessengerRemoteSender { nullptr };

void fmessengerSendRemote(const char* name, FMessage* message)
{
    // Loaded once into a local, so a sender that is replaced between the test and the call cannot
    // turn into null here.
    if (FMessenger::RemoteSender sender = fmessengerRemoteSender.load(); sender && message)
        sender(name, message);
}

} // namespace

void FMessenger::setRemoteSender(RemoteSender sender)
{
    fmessengerRemoteSender.store(sender);
}

int32_t FMessenger::sendToName(const char* name, FMessage* message, bool remote)
{
    if (remote)
        fmessengerSendRemote(name, message);
    // Held until the receiver returns, so another thread cannot unregister the name in the middle
    // of the call. The remote copy went out before, whether or not the name is known here.
    FGuard hold(namesLock);
    CmObject* receiver = findName(name);
    return receiver ? receiver->receiveMessage(message) : 0;
}

void FMessenger::postToName(const char* name, FMessage* message, bool remote)
{
    // Before the post: once queued, the message may be delivered and gone.
    if (remote)
        fmessengerSendRemote(name, message);
    {
        // Covers lookup and post together: an unregisterName on another thread comes either
        // before, and the name is not found, or after, and its cancel finds the message.
        FGuard hold(namesLock);
        if (CmObject* receiver = findName(name)) {
            post(receiver, message, false);
            return;
        }
    }
    if (message)
        message->release();
}

int32_t FMessenger::newGroup()
{
    FGuard hold(namesLock);
    if (!groups)
        groups = new CmTArray<CmTArray<CmObject*>*>();
    groups->add(new CmTArray<CmObject*>());
    // The new group is the last one, so the count is its id: with two groups present this answers
    // 3.
    return groups->getCount();
}

bool FMessenger::removeGroup(int32_t id)
{
    FGuard hold(namesLock);
    if (!groups || id < 1 || id > groups->getCount())
        return false;
    // The array holds plain pointers, so the group is deleted before its slot goes. Of the ids 1,
    // 2 and 3, removing 2 turns 3 into 2, and callers must adjust the ids they keep.
    delete groups->at(id - 1);
    return groups->removeAt(id - 1);
}

bool FMessenger::addToGroup(int32_t id, CmObject* receiver)
{
    FGuard hold(namesLock);
    if (!groups || id < 1 || id > groups->getCount())
        return false;
    return groups->at(id - 1)->add(receiver);
}

bool FMessenger::removeFromGroup(int32_t id, CmObject* receiver)
{
    FGuard hold(namesLock);
    if (!groups || id < 1 || id > groups->getCount())
        return false;
    return groups->at(id - 1)->remove(receiver);
}

void FMessenger::postToGroup(int32_t id, FMessage* message)
{
    {
        FGuard hold(namesLock);
        if (message && groups && id >= 1 && id <= groups->getCount()) {
            CmTArray<CmObject*>* group = groups->at(id - 1);
            // The queue takes over one reference per post, hence a clone per member. Three members
            // make three clones, and the original is released once below, also when the id is
            // unknown or the group is empty.
            for (int32_t i = 0; i < group->getCount(); ++i)
                post(group->at(i), message->clone(), false);
        }
    }
    if (message)
        message->release();
}

bool FMessenger::sendToGroup(int32_t id, FMessage* message)
{
    FGuard hold(namesLock);
    if (!groups)
        return false;
    if (id >= 1 && id <= groups->getCount()) {
        CmTArray<CmObject*>* group = groups->at(id - 1);
        for (int32_t i = 0; i < group->getCount(); ++i)
            group->at(i)->receiveMessage(message);
    }
    // Tells that groups exist, not that the id was valid: id 9 with two groups reaches nobody and
    // still answers true.
    return true;
}

int32_t FMessenger::post(FUnknown* target, IMessage* message)
{
    if (FMessage* m = cmCast<FMessage>(static_cast<FUnknown*>(message)))
        post(target, m, false);
    return kResultOk;
}

int32_t FMessenger::cancel(FUnknown* target, IMessage* message)
{
    // When the cast gives null, cancelPosted takes it as no name filter and removes whatever is
    // queued for the target.
    cancelPosted(target, cmCast<FMessage>(static_cast<FUnknown*>(message)));
    return kResultOk;
}

FMessenger* FMessenger::getMain()
{
    // Answers the static object itself, whatever gMessenger holds at the moment.
    return &gTheMessenger;
}
