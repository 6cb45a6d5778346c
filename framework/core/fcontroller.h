#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"

#include <cstdint>

class FAttributes;
class FMessage;
class UView;
class FViewNode;

// Keeps what a controller adds to its window's stored state: the window's
// store and load hand it the same list after their own keys.
class IStateHandler
{
public:
    virtual ~IStateHandler() = default;
    virtual bool storeState(FAttributes& list) = 0;
    virtual bool loadState(FAttributes& list) = 0;
};

// The interface through which views built from a skin description reach the
// object that owns their values. Every operation but findValue has a default.
// The toolkit's classes extend it.
class IController
{
public:
    virtual ~IController() = default;

    // A holder takes and lets go of the controller.
    virtual void attach() {}
    virtual void detach() {}
    // The object behind the controller, or null.
    virtual CmObject* getObject() { return nullptr; }
    // A view's or window's message: 1 taken, -1 refuses a close, 0 not taken.
    virtual int32_t notify(FMessage* /*message*/) { return 0; }
    // The value of that name (a UValue), or null.
    virtual CmObject* findValue(const char* name) = 0;
    virtual bool checkCondition(const char* /*condition*/) { return false; }
    // The sub-controller of that name; null keeps the asking controller.
    virtual IController* getController(const char* /*name*/) { return nullptr; }
    // A custom view for the node, asked before the builder's own classes.
    virtual UView* createControl(FViewNode* /*node*/, CmObject* /*description*/) { return nullptr; }
    // The view to use for one the builder made (null drops it); the view itself by default.
    virtual UView* viewCreated(UView* view, FViewNode* /*node*/) { return view; }
    // A whole template view is built, sized and has its controller.
    virtual void templateBuilt(UView* /*view*/, FViewNode* /*templateNode*/) {}
    // What keeps the controller's part of its window's stored state; none by default.
    virtual IStateHandler* getStateHandler() { return nullptr; }
};

// Passes every question on to another controller, which it does not own and
// which may be missing; without one it answers the defaults.
class UDelegatingController : public IController
{
public:
    explicit UDelegatingController(IController* delegate = nullptr)
        : delegate(delegate)
    {
    }

    // The old delegate is not released.
    void setDelegate(IController* controller) { delegate = controller; }
    IController* getDelegate() const { return delegate; }

    void attach() override;
    void detach() override;
    CmObject* getObject() override;
    int32_t notify(FMessage* message) override;
    CmObject* findValue(const char* name) override;
    bool checkCondition(const char* condition) override;
    IController* getController(const char* name) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    UView* viewCreated(UView* view, FViewNode* node) override;
    void templateBuilt(UView* view, FViewNode* templateNode) override;
    IStateHandler* getStateHandler() override { return delegate ? delegate->getStateHandler() : nullptr; }

protected:
    IController* delegate;
};

// Through which a host or component fetches a controller's value by name.
class IHostController : public FUnknown
{
public:
    // The value's public interface with a reference for the caller, or null.
    virtual FUnknown* getValue(const char* name) = 0;

    static constexpr FUID iid { 0xB08C9B01, 0xB808459F, 0x8916F3C8, 0x44E358B1 };

protected:
    ~IHostController() = default;
};

// The base of the controllers that views and component hosts talk to: one
// reference count behind all three faces. Subclasses supply findValue and
// clone. Main thread, like the views it serves.
class FController : public IController, public CmObject, public IHostController
{
    CM_DECLARE_IDENTITY(FController, CmObject)
public:
    FController() = default;
    FController(const FController& other);
    ~FController() override = default;

    // A holder's reference.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    // Handed to the controller's own receiveMessage.
    int32_t notify(FMessage* message) override { return receiveMessage(message); }

    // findValue, then the value's public interface (getValueInterface of the
    // value model), with a reference for the caller; null when there is no
    // such value or it has no value interface.
    virtual FUnknown* getValueInterface(const char* name);
    FUnknown* getValue(const char* name) override { return getValueInterface(name); }

    FController* clone() const override = 0;
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
};
