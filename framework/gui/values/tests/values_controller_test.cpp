/*
 * Checks reference counting, interface queries and forwarding for FController and
 * UDelegatingController. One helper is a concrete controller that counts its destructions and
 * serves two member objects by name, one with a value interface and one without. The other
 * implements the bare controller interface and records what reaches it, so a forwarded call can be
 * told from a default answer. The first two tests create their controller on the heap and check
 * the count step by step, so each reference taken there has to be given back in order.
 */
#include "framework/core/fcontroller.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Shared by every TestController, clones and stack objects included, so a test that reads it has
// to reset it first.
int gDestroyed = 0;

class TestController : public FController
{
public:
    TestController() = default;
    TestController(const TestController& other) = default;
    ~TestController() override { ++gDestroyed; }
    TestController* clone() const override { return new TestController(*this); }

    // Hands out the address of a member without adding a reference, so the result lives no longer
    // than the controller. The null test comes before strcmp, which must not be given a null
    // pointer.
    CmObject* findValue(const char* name) override
    {
        if (name && strcmp(name, "gain") == 0)
            return &gain;
        return name && strcmp(name, "label") == 0 ? &label : nullptr;
    }
    int32_t receiveMessage(FMessage* message) override
    {
        last = message;
        return 1;
    }

    UValue gain;
    CmObject label; // no value: it has no value interface
    // Borrowed from the sender and only compared by address; it says nothing about whether the
    // message still exists.
    FMessage* last = nullptr;
};

} // namespace

TEST(Controller, AttachingViewsHoldTheControllerAlive)
{
    gDestroyed = 0;
    auto* controller = new TestController();
    IController* face = controller;
    face->attach();
    face->attach();
    face->detach();
    // One reference from creation plus two attaches, less one detach, leaves 2.
    EXPECT_EQ(controller->getRefCount(), 2);
    EXPECT_EQ(gDestroyed, 0);
    // The creator lets go first, so the remaining attach alone keeps the object alive. The last
    // detach then deletes it, after which only the global counter may be read.
    controller->release();
    EXPECT_EQ(gDestroyed, 0);
    face->detach();
    EXPECT_EQ(gDestroyed, 1);
}

TEST(Controller, HostControllerQueryAndValues)
{
    auto* controller = new TestController();
    CmObject* object = controller;
    void* p = nullptr;
    ASSERT_EQ(object->queryInterface(IHostController::iid, &p), kResultOk);
    auto* host = static_cast<IHostController*>(p);
    // The void pointer has to hold exactly this base's address, because the cast above does no
    // adjustment from another base.
    EXPECT_EQ(host, static_cast<IHostController*>(controller));
    EXPECT_EQ(controller->getRefCount(), 2);
    EXPECT_EQ(host->getValue("nothing"), nullptr);
    FUnknown* value = host->getValue("gain");
    ASSERT_NE(value, nullptr);
    // The value's own IValue2 face, with a reference for the caller.
    EXPECT_EQ(value, static_cast<FUnknown*>(static_cast<IValue2*>(&controller->gain)));
    // As a member, gain starts with a count of 1, and getValue adds one for the caller. That one
    // has to go back before the controller is deleted.
    EXPECT_EQ(controller->gain.getRefCount(), 2);
    value->release();
    EXPECT_EQ(controller->gain.getRefCount(), 1);
    // findValue does return label, but it offers no value interface, so the host gets null and the
    // count must stay at 1.
    EXPECT_EQ(host->getValue("label"), nullptr);
    EXPECT_EQ(controller->label.getRefCount(), 1);
    // Add and release from the interface face reach the one count.
    host->release();
    EXPECT_EQ(controller->getRefCount(), 1);
    void* unknown = nullptr;
    EXPECT_EQ(host->queryInterface(FUnknown::iid, &unknown), kResultOk);
    // The FUnknown query has to lead to the CmObject base, since the next line casts the void
    // pointer to that type to release it.
    EXPECT_EQ(unknown, static_cast<CmObject*>(controller));
    static_cast<CmObject*>(unknown)->release();
    controller->release();
}

TEST(Controller, ControllerForwardsNotificationsAndAnswersItsFace)
{
    TestController controller;
    FMessage message("Ping");
    EXPECT_EQ(controller.notify(&message), 1);
    EXPECT_EQ(controller.last, &message);
    EXPECT_EQ(controller.getObject(), &controller);
    EXPECT_STREQ(controller.getClassName(), "FController");
    EXPECT_TRUE(controller.isKindOf("FController"));
    EXPECT_TRUE(controller.isKindOf("CmObject"));
    EXPECT_FALSE(controller.checkCondition("x"));
    EXPECT_EQ(controller.createControl(nullptr, nullptr), nullptr);
    EXPECT_EQ(controller.getController("x"), nullptr);
}

namespace {

// Holds no real references: attach and detach just move a tally, so it can live on the stack. Its
// answers differ from the defaults used without a delegate, such as -1 instead of 0 from notify.
class RuntimeDelegateTarget : public IController
{
public:
    CmObject* findValue(const char* name) override
    {
        asked = name;
        return &value;
    }
    int32_t notify(FMessage*) override { return -1; }
    UView* viewCreated(UView*, FViewNode*) override { return nullptr; }
    IController* getController(const char*) override { return this; }
    void attach() override { ++holders; }
    void detach() override { --holders; }
    void templateBuilt(UView*, FViewNode*) override { ++templates; }

    CmObject value;
    std::string asked;
    int32_t holders = 0;
    int32_t templates = 0;
};

} // namespace

TEST(Controller, DelegatingControllerAnswersDefaultsWithoutADelegate)
{
    UDelegatingController controller;
    // Not a real view, just a distinct address to compare, so nothing on this path may dereference
    // it.
    UView* view = reinterpret_cast<UView*>(&controller);
    EXPECT_EQ(controller.viewCreated(view, nullptr), view) << "building goes on with the view it made";
    EXPECT_EQ(controller.findValue("x"), nullptr);
    EXPECT_EQ(controller.getController("x"), nullptr);
    EXPECT_EQ(controller.getObject(), nullptr);
    EXPECT_EQ(controller.notify(nullptr), 0);
    EXPECT_FALSE(controller.checkCondition("x"));
    controller.attach();
    controller.detach();
    controller.templateBuilt(nullptr, nullptr);
}

TEST(Controller, DelegatingControllerForwardsEveryQuestion)
{
    RuntimeDelegateTarget target;
    UDelegatingController controller(&target);
    EXPECT_EQ(controller.findValue("gain"), &target.value);
    EXPECT_EQ(target.asked, "gain");
    EXPECT_EQ(controller.notify(nullptr), -1);
    // Without a delegate the view passed in would come back, so null shows that the target
    // answered.
    EXPECT_EQ(controller.viewCreated(reinterpret_cast<UView*>(&target), nullptr), nullptr);
    EXPECT_EQ(controller.getController("sub"), &target);
    controller.attach();
    EXPECT_EQ(target.holders, 1);
    controller.detach();
    EXPECT_EQ(target.holders, 0);
    controller.templateBuilt(nullptr, nullptr);
    EXPECT_EQ(target.templates, 1);
    controller.setDelegate(nullptr);
    EXPECT_EQ(controller.findValue("gain"), nullptr);
}
