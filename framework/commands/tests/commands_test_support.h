#pragma once
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gcommandservices.h"
#include "framework/core/fmessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A responder that logs what it is asked and answers as told.
class CommandsTestResponder : public CmObject
{
public:
    CommandsTestResponder(const char* name, std::vector<std::string>& log)
        : name(name)
        , log(&log)
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action)
            return 0;
        bool interpret = message->isName("Interpret");
        if (!interpret && !message->isName("CanInterpret"))
            return 0;
        log->push_back(name + (interpret ? " interprets " : " can ") + action->getCategory() + "/" +
                       action->getName());
        if (interpret && onInterpret)
            onInterpret(action);
        return interpret ? interpretAnswer : canAnswer;
    }

    std::string name;
    std::vector<std::string>* log;
    int32_t interpretAnswer = 0;
    int32_t canAnswer = 0;
    std::function<void(GAction*)> onInterpret;
};

// Services of a test: responders, a clock that moves when told, the idle
// flag, the alerts shown and menu items as pairs of target and key.
class CommandsTestServices : public GCommandServices
{
public:
    CommandsTestServices() { GCommandServices::set(this); }
    ~CommandsTestServices() override { GCommandServices::set(nullptr); }

    CmObject* getFrontModalWindow() override { return modal; }
    CmObject* getFrontPanel() override { return panel; }
    CmObject* getFrontDocumentWindow() override { return document; }
    CmObject* getApplication() override { return application; }
    bool isInIdlePass() override { return inIdle; }
    void runIdlePass() override { idlePasses++; }
    uint32_t getMilliseconds() override { return now; }
    void showAlert(const char* text) override { alerts.push_back(text ? text : ""); }
    void visitMenuItems(const MenuItemVisitor& visitor) override
    {
        for (MenuItem& item : items)
            visitor(item.target, item.key);
    }

    struct MenuItem
    {
        CmObject* target;
        UKeyCode key;
    };

    CmObject* modal = nullptr;
    CmObject* panel = nullptr;
    CmObject* document = nullptr;
    CmObject* application = nullptr;
    bool inIdle = false;
    int32_t idlePasses = 0;
    uint32_t now = 100000;
    std::vector<std::string> alerts;
    std::vector<MenuItem> items;
};

// An executor that adds its amount to a number; unite takes a newer one of
// the same class when allowed.
class CommandsTestExecutor : public GExecutor
{
public:
    CommandsTestExecutor(int32_t* number = nullptr, int32_t amount = 1, bool merges = false)
        : number(number)
        , amount(amount)
        , merges(merges)
    {
    }
    void execute() override { *number += amount; }
    void undo() override { *number -= amount; }
    bool unite(GExecutor* newer) override
    {
        if (!merges)
            return false;
        amount += static_cast<CommandsTestExecutor*>(newer)->amount;
        return true;
    }
    CM_DECLARE_CLASS_UNREGISTERED(CommandsTestExecutor, GExecutor)

public:
    int32_t* number;
    int32_t amount;
    bool merges;
};

// The module's manager emptied before and after each test, with test services.
class CommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(gCommandManager, nullptr);
        manager = gCommandManager;
        manager->removeAllCommands();
        manager->setFlags(GCommandManager::kPersistent);
        gLastCommand.copyFrom(GCommand());
        gMaxUndo = -1;
    }
    void TearDown() override
    {
        manager->setFlags(GCommandManager::kPersistent);
        manager->removeAllCommands();
        gMaxUndo = -1;
    }

    // A key of the untranslated text form.
    static UKeyCode key(const char* text)
    {
        UKeyCode k;
        k.parse(text, false);
        return k;
    }

    GCommandManager* manager = nullptr;
    CommandsTestServices services;
    std::vector<std::string> log;
};
