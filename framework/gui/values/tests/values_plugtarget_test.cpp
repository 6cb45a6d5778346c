/*
 * Drives a value bound to a plug-in controller and a value bound to a named command, and checks
 * what arrives at the far end. The stub controller writes its calls into a list of strings, so a
 * test compares the order of begin, change and end as well as their number. For commands, a
 * services object on the stack supplies an application that counts what it is asked to interpret.
 * The values hold no reference to the controller, so it has to outlive them or be detached first.
 */
#include "values_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gcommandservices.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/gcommandvalue.h"
#include "framework/gui/values/uplugtarget.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plug-in controller that logs its calls; the edit interface on request.
class ValuesPlugController : public IPlugController, public IValueEditHandler
{
public:
    explicit ValuesPlugController(bool editing)
        : editing(editing)
    {
    }
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        // A request for FUnknown gets the IPlugController face, so the object shows one identity
        // although it has two interface bases.
        if (iid == IPlugController::iid || iid == FUnknown::iid) {
            *obj = static_cast<IPlugController*>(this);
        } else if (iid == IValueEditHandler::iid && editing) {
            *obj = static_cast<IValueEditHandler*>(this);
        } else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    int32_t addRef() override { return ++count; }
    // Reaching 0 deletes nothing, because the tests keep the controller on the stack.
    int32_t release() override { return --count; }
    int32_t getValue(const char*, IValue** value) override
    {
        *value = nullptr;
        return 1;
    }
    int32_t valueChanged(IValue* value, int32_t tag) override
    {
        calls.push_back("changed " + std::to_string(value->getValue()) + " tag " + std::to_string(tag));
        return 0;
    }
    int32_t beginEdit(IValue*) override
    {
        calls.push_back("begin");
        return 0;
    }
    int32_t endEdit(IValue*) override
    {
        calls.push_back("end");
        return 0;
    }

    bool editing;
    int32_t count = 1;
    std::vector<std::string> calls;
};

TEST(PlugTargets, AnEditGestureReachesTheControllerOnce)
{
    ValuesPlugController controller(true);
    auto* value = new UValue;
    value->setEditBracket(true);
    ASSERT_EQ(value->setPlugTarget(static_cast<IPlugController*>(&controller), 7), kResultOk);
    // setPlugTarget sets the flag because this controller answers the IValueEditHandler query; the
    // controller in the next test refuses it and the flag stays off.
    EXPECT_TRUE(value->getFlags() & UValue::kEditMessages);
    ASSERT_NE(value->getTarget(), nullptr);
    EXPECT_TRUE(value->getTarget()->isKindOf("UPlugTarget"));
    EXPECT_EQ(controller.count, 1) << "no reference held";

    value->beginEdit();
    // The edit bracket is on, yet a plug target hears just the begin message here and no extra
    // change.
    EXPECT_EQ(controller.calls, std::vector<std::string>({ "begin" }));
    value->setValueNotify(1);
    value->endEdit();
    EXPECT_EQ(controller.calls, std::vector<std::string>({ "begin", "changed 1 tag 7", "end" }));

    value->setPlugTarget(nullptr, 0);
    EXPECT_EQ(value->getTarget(), nullptr);
    EXPECT_TRUE(value->getFlags() & UValue::kEditMessages) << "the flag stays";
    value->release();
}

TEST(PlugTargets, AControllerWithoutEditsHearsOnlyChanges)
{
    ValuesPlugController controller(false);
    auto* value = new UValue;
    value->setPlugTarget(static_cast<IPlugController*>(&controller), 3);
    EXPECT_FALSE(value->getFlags() & UValue::kEditMessages);
    // Neither this call nor endEdit reaches the controller: the flag is off and no edit bracket
    // was asked for.
    value->beginEdit();
    value->setValueNotify(1);
    value->endEdit();
    EXPECT_EQ(controller.calls, std::vector<std::string>({ "changed 1 tag 3" }));

    UPlugTarget target(&controller);
    CmObject stranger;
    // The sender is not a UValue, so the update is dropped and the call count below stays at 1.
    target.update(&stranger, kChanged);
    FMessage begin("BeginEdit");
    begin.setObject("Value", &stranger, 0);
    EXPECT_EQ(target.receiveMessage(&begin), 1) << "handled, though nothing was called";
    FMessage other("Other");
    EXPECT_EQ(target.receiveMessage(&other), 0);
    EXPECT_EQ(controller.calls.size(), 1u);
    value->release();
}

// Counts the commands the application is asked to interpret.
class ValuesCommandServices : public GCommandServices
{
public:
    class Application : public CmObject
    {
    public:
        int32_t receiveMessage(FMessage* message) override
        {
            if (!message->isName("Interpret"))
                return 0;
            runs++;
            return 1;
        }
        int32_t runs = 0;
    };
    // Installs itself as the services for its own lifetime; once it is gone, no services are set.
    ValuesCommandServices() { GCommandServices::set(this); }
    ~ValuesCommandServices() override { GCommandServices::set(nullptr); }
    CmObject* getApplication() override { return &application; }
    Application application;
};

TEST(CommandValues, ACommandValueRunsItsCommandOnEveryNotifyingSetToOn)
{
    ValuesCommandServices services;
    // The command has to be registered: a value for an unregistered name finds nullptr, as the
    // second half shows, and does not create the command.
    GCommand* command = gCommandManager->findOrCreateCommand("ValuesTestTools", "Run");
    auto* value = new GCommandValue("ValuesTestTools", "Run");
    EXPECT_EQ(value->getCommand(), command);
    EXPECT_EQ(value->getTag(), 0);
    value->setValueNotify(1);
    EXPECT_EQ(services.application.runs, 1);
    value->setValueNotify(1);
    EXPECT_EQ(services.application.runs, 2) << "set to 1 again runs it again";
    value->setValueNotify(0);
    value->setValue(1);
    EXPECT_EQ(services.application.runs, 2) << "0 and the silent setter run nothing";
    value->release();

    auto* missing = new GCommandValue("ValuesTestTools", "Missing");
    EXPECT_EQ(missing->getCommand(), nullptr);
    missing->setValueNotify(1);
    EXPECT_EQ(services.application.runs, 2);
    missing->release();
    // The command manager is global, so the command is taken out again for later tests.
    gCommandManager->removeCommand("ValuesTestTools", "Run");
}

} // namespace
