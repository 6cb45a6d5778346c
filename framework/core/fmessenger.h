#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/flock.h"
#include "framework/core/fnotifiyinthread.h"
#include "framework/core/fpostedmessage.h"
#include "framework/core/freceiver.h"
#include "framework/core/funknown.h"
#include "framework/core/imessenger.h"

#include <atomic>
#include <cstdint>

class FMessage;
template <class T>
class CmTLinkedList;
template <class T>
class CmTArray;

// The IMessenger face of the messenger: add-reference and release count nothing.
class FMessengerInterface : public IMessenger
{
public:
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

protected:
    ~FMessengerInterface() = default;
};

// The global queue of posted messages, delivered in posting order on the main
// loop step; also named receivers and numbered receiver groups. It holds no
// reference on targets: an object that may be a target cancels its messages
// in its destructor. Everything may be called from any thread except
// deliverPosted (main thread). Lock order: delivery before post; names before
// post.
class FMessenger : public CmObject, public FMessengerInterface
{
    CM_DECLARE_CLASS(FMessenger, CmObject)
public:
    FMessenger();
    // The program's one queue, which gMessenger points at while the program runs.
    static FMessenger* getMain();
    // A copy starts empty.
    FMessenger(const FMessenger&);
    // Releases every queued message, the names and the groups.
    ~FMessenger() override;

    using CmObject::addRef;
    using CmObject::release;
    // IMessenger's id answers the uncounted IMessenger face.
    int32_t queryInterface(const FUID& iid, void** obj) override;

    // Hands the caller's reference to the queue. Unique: when a message of the
    // same name already waits for the same target, the new one is released.
    virtual void post(FUnknown* target, FMessage* message, bool unique = false);
    void post(CmObject* target, FMessage* message, bool unique = false)
    {
        post(static_cast<FUnknown*>(target), message, unique);
    }
    // Calls the target's receiveMessage now, on the caller's thread; the
    // caller keeps its reference.
    virtual int32_t send(CmObject* target, FMessage* message);
    // Main thread only: delivers what was posted before the call, in order.
    virtual void deliverPosted();
    // Removes and releases the target's queued messages, or only those named
    // as the message is.
    virtual void cancelPosted(FUnknown* target, FMessage* message = nullptr);
    // With null: whether anything waits in the posted queue.
    bool hasPosted(FUnknown* target) override;
    // The next delivery does nothing.
    void skipNextDelivery();
    // Answers the previous state.
    bool setSuspended(bool suspended);
    bool isSuspended() const { return suspended.load(); }

    // False when the name is taken (the first registration stays).
    bool registerName(const char* name, CmObject* receiver);
    // Also cancels the receiver's queued messages.
    bool unregisterName(const char* name);
    // The receiver's answer, 0 when the name is not registered. With remote,
    // the network messenger also sends a copy to that name in every program
    // it knows (when one runs).
    int32_t sendToName(const char* name, FMessage* message, bool remote = false);
    // Takes the caller's reference; released when the name is not registered.
    void postToName(const char* name, FMessage* message, bool remote = false);
    // What the remote flag calls; installed by the network messenger. It
    // copies what it needs before it returns. Null: nothing is sent remotely.
    using RemoteSender = void (*)(const char* name, FMessage* message);
    static void setRemoteSender(RemoteSender sender);
    CmObject* findName(const char* name);

    // Ids are 1-based positions: removing a group renumbers those after it.
    int32_t newGroup();
    bool removeGroup(int32_t id);
    bool addToGroup(int32_t id, CmObject* receiver);
    bool removeFromGroup(int32_t id, CmObject* receiver);
    // A clone to each member, then the given message is released.
    void postToGroup(int32_t id, FMessage* message);
    // False when no group was ever made.
    bool sendToGroup(int32_t id, FMessage* message);

    // IMessenger.
    int32_t post(FUnknown* target, IMessage* message) override;
    int32_t cancel(FUnknown* target, IMessage* message) override;

    struct NameEntry;

private:
    static void deliver(FPostedMessage* entry);
    static bool matches(FPostedMessage* entry, FUnknown* target, FMessage* message);

    FLock postLock;
    FLock deliveryLock;
    FLock namesLock;
    CmTLinkedList<FPostedMessage*>* posted;
    CmTLinkedList<FPostedMessage*>* delivering;
    CmTArray<NameEntry>* names;
    CmTArray<CmTArray<CmObject*>*>* groups = nullptr;
    std::atomic<bool> skip { false };
    std::atomic<bool> suspended { false };
};

// Null after the application's shut-down; every user tests it.
extern FMessenger* gMessenger;
