/*
 * Checks a controller subclass both through its own methods and through the IController and
 * IHostController faces, which share one reference count. TestController supplies a "gain" value
 * and a "label" object without a value interface, remembers the last message it was handed, and
 * counts destructions in gDestroyed. Tests that create one on the heap must give back exactly the
 * references they took, because the count alone decides when the object dies.
 */
#include "framework/core/fcontroller.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/gui/controls/uvalue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int gDestroyed = 0;

class TestController : public FController
{
public:
    TestController() = default;
    TestController(const TestController& other) = default;
    ~TestController() override { ++gDestroyed; }
    TestController* clone() const override { return new TestController(*this); }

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
    FMessage* last = nullptr;
};

} // namespace

TEST(Controller, AttachingViewsHoldTheControllerAlive)
{
    gDestroyed = 0;
    // A new object starts at one reference. Two attaches and one detach make it 1 + 2 - 1 = 2, so
    // release leaves 1 and only the last detach destroys it.
    auto* controller = new TestController();
    IController* face = controller;
    face->attach();
    face->attach();
    face->detach();
    EXPECT_EQ(controller->getRefCount(), 2);
    EXPECT_EQ(gDestroyed, 0);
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
    EXPECT_EQ(host, static_cast<IHostController*>(controller));
    EXPECT_EQ(controller->getRefCount(), 2);
    EXPECT_EQ(host->getValue("nothing"), nullptr);
    FUnknown* value = host->getValue("gain");
    ASSERT_NE(value, nullptr);
    // The value's own IValue2 face, with a reference for the caller.
    EXPECT_EQ(value, static_cast<FUnknown*>(static_cast<IValue2*>(&controller->gain)));
    EXPECT_EQ(controller->gain.getRefCount(), 2);
    value->release();
    EXPECT_EQ(controller->gain.getRefCount(), 1);
    // findValue does return the label, but getValue answers null for it and must leave no
    // reference behind.
    EXPECT_EQ(host->getValue("label"), nullptr);
    EXPECT_EQ(controller->label.getRefCount(), 1);
    // Add and release from the interface face reach the one count.
    host->release();
    EXPECT_EQ(controller->getRefCount(), 1);
    void* unknown = nullptr;
    // The host face is still usable after its release, because the creator's reference keeps the
    // controller alive.
    EXPECT_EQ(host->queryInterface(FUnknown::iid, &unknown), kResultOk);
    EXPECT_EQ(unknown, static_cast<CmObject*>(controller));
    // queryInterface added a reference, which has to go back before the final release can destroy
    // the controller.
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
    EXPECT_EQ(controller.createView("x"), nullptr);
    EXPECT_EQ(controller.findController("x"), nullptr);
}
