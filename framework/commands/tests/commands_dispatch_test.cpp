/*
 * Checks who is asked when a command runs or is tested, in what order, and what each answer does
 * to the search. A command goes to the modal dialog alone if there is one, otherwise to the panel,
 * the document, the added handlers and the application, until one gives an answer other than 0.
 * The fixture's responders write to a shared log, so the tests can compare the exact path. Runs
 * from the idle pass or from another thread are posted instead, and happen only when the test
 * delivers the messenger's posts.
 */
#include "commands_test_support.h"

#include "framework/core/fmessenger.h"

#include <thread>

namespace {

class CommandDispatch : public CommandsTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below already use its services and
        // manager.
        CommandsTest::SetUp();
        services.modal = &modal;
        services.panel = &panel;
        services.document = &document;
        services.application = &application;
        manager->addHandler(&handler);
        ASSERT_NE(gMessenger, nullptr);
    }
    void TearDown() override
    {
        // The handler is a member of the fixture, so it must leave the manager's list before it is
        // destroyed.
        manager->removeHandler(&handler);
        // Drops posts a test left undelivered, so they cannot reach a later test. The cast picks
        // the CmObject side of the manager, which also has an IActionManager side.
        gMessenger->cancelPosted(static_cast<CmObject*>(manager));
        CommandsTest::TearDown();
    }

    // Each responder writes its name into the log lines; the log belongs to the base class and so
    // exists before these members.
    CommandsTestResponder modal { "modal", log };
    CommandsTestResponder panel { "panel", log };
    CommandsTestResponder document { "document", log };
    CommandsTestResponder handler { "handler", log };
    CommandsTestResponder application { "application", log };
};

TEST_F(CommandDispatch, AModalDialogHidesTheCommandFromEveryoneElse)
{
    manager->addCommandKey("Edit", "Copy", key("Command+C"));
    // The application is ready to take the command, so its absence from the log shows that it was
    // never asked. The other tests clear services.modal to get past the dialog.
    application.interpretAnswer = 1;
    EXPECT_FALSE(manager->handleKey(key("Command+C"))) << "the dialog answered 0";
    EXPECT_EQ(log, std::vector<std::string>({ "modal interprets Edit/Copy" }));
}

TEST_F(CommandDispatch, RespondersAreAskedInOrderUntilOneAnswers)
{
    services.modal = nullptr;
    GCommand* copy = manager->findOrCreateCommand("Edit", "Copy");
    application.interpretAnswer = 1;
    EXPECT_EQ(copy->execute(0), 1);
    EXPECT_EQ(log, std::vector<std::string>({ "panel interprets Edit/Copy", "document interprets Edit/Copy",
                                              "handler interprets Edit/Copy", "application interprets Edit/Copy" }));
    log.clear();
    // Any answer but 0 ends the search: with -1 from the document, neither the handler nor the
    // application is asked, and execute passes the -1 on.
    document.interpretAnswer = -1;
    EXPECT_EQ(copy->execute(0), -1) << "a refusal stops the chain";
    EXPECT_EQ(log.back(), "document interprets Edit/Copy");

    log.clear();
    // The document still refuses to interpret, yet it may answer that it can: the two questions
    // are answered separately.
    document.canAnswer = 1;
    EXPECT_TRUE(copy->canExecute(nullptr));
    EXPECT_EQ(log, std::vector<std::string>({ "panel can Edit/Copy", "document can Edit/Copy" }));
}

TEST_F(CommandDispatch, TheActionCarriesTheKeyAsPressed)
{
    services.modal = nullptr;
    int64_t packed = -1;
    std::string title;
    // The hook writes to locals of this test by reference, so nothing may be dispatched to the
    // panel once the test body has ended.
    panel.onInterpret = [&](GAction* action) {
        packed = action->getInt64("KeyCommand");
        title = action->getTitle();
    };
    manager->createCommand("Edit", "Copy", nullptr, "Copy Things");
    manager->addKeyCommand("Edit", "Copy", key("Command+C"));
    // An upper-case character still finds the binding, but the action must carry the code as it
    // came in, not the form used for the lookup.
    UKeyCode pressed('C', 0, UKeyCode::kCommand);
    manager->handleKey(pressed);
    EXPECT_EQ(packed, int64_t(pressed.pack())) << "not normalised";
    EXPECT_EQ(title, "Copy Things");
}

TEST_F(CommandDispatch, FileCommandsLeaveTheLastCommandAlone)
{
    services.modal = nullptr;
    // No responder takes Copy here, and it is recorded as the last command all the same.
    manager->findOrCreateCommand("Edit", "Copy")->execute(0);
    EXPECT_STREQ(gLastCommand.getName(), "Copy");
    manager->findOrCreateCommand("File", "Save")->execute(0);
    // Shows that Key Commands is left out by its name, since its category here is Tools and not
    // File.
    manager->findOrCreateCommand("Tools", "Key Commands")->execute(0);
    EXPECT_STREQ(gLastCommand.getCategory(), "Edit");
    EXPECT_STREQ(gLastCommand.getName(), "Copy");
    manager->findOrCreateCommand("Edit", "Paste")->execute(0);
    const char* category = nullptr;
    const char* name = nullptr;
    EXPECT_EQ(manager->getLastCommand(&category, &name), 0);
    EXPECT_STREQ(name, "Paste");
}

TEST_F(CommandDispatch, ACommandRunFromTheIdlePassIsPerformedOnALaterDelivery)
{
    services.modal = nullptr;
    application.interpretAnswer = 1;
    GCommand* copy = manager->findOrCreateCommand("Edit", "Copy");
    services.inIdle = true;
    // The 1 only says that the command was accepted: the log is still empty, as nobody has been
    // asked yet.
    EXPECT_EQ(copy->execute(0), 1);
    services.inIdle = false;
    EXPECT_TRUE(log.empty());
    // Two deliveries are needed: the first passes the command over and the second performs it.
    gMessenger->deliverPosted();
    EXPECT_TRUE(log.empty()) << "the next delivery is skipped";
    gMessenger->deliverPosted();
    EXPECT_EQ(log.back(), "application interprets Edit/Copy");
}

TEST_F(CommandDispatch, PlugInsRunCommandsThroughTheManager)
{
    services.modal = nullptr;
    EXPECT_EQ(manager->executeCommand("Plug", "Unknown"), 1) << "nobody took it";
    EXPECT_EQ(log.size(), 4u) << "an unregistered command still reaches the responders";
    EXPECT_EQ(manager->findCommand("Plug", "Unknown"), nullptr);
    application.interpretAnswer = 1;
    EXPECT_EQ(manager->executeCommand("Plug", "Unknown"), 0);
    GCommand* off = manager->findOrCreateCommand("Plug", "Off");
    off->setExecutable(false);
    EXPECT_EQ(manager->executeCommand("Plug", "Off"), 4);
    application.canAnswer = 1;
    // Asking goes by the responders alone: Off is switched off and refused with 4 when run, yet it
    // counts as able to run once the application says so.
    EXPECT_EQ(manager->canExecuteCommand("Plug", "Off"), 0);
    application.canAnswer = -1;
    EXPECT_EQ(manager->canExecuteCommand("Plug", "Off"), 1);

    log.clear();
    int32_t answer = -1;
    std::thread other([&] { answer = manager->executeCommand("Plug", "Elsewhere"); });
    // The join comes before answer is read, so the two threads never touch it at once.
    other.join();
    // Off the main thread, 0 means posted and not performed. One delivery is enough here, unlike
    // for a command run from the idle pass.
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(log.empty()) << "posted to the main thread";
    gMessenger->deliverPosted();
    EXPECT_EQ(log.back(), "application interprets Plug/Elsewhere");
}

TEST_F(CommandDispatch, NothingRunsWhileTheMessengerIsSuspended)
{
    services.modal = nullptr;
    application.interpretAnswer = 1;
    // setSuspended hands back the former state, which is restored before the last check. The
    // application would answer 1, so the empty log shows that the command was stopped before the
    // search.
    bool was = gMessenger->setSuspended(true);
    EXPECT_EQ(manager->findOrCreateCommand("Edit", "Copy")->execute(0), -1);
    gMessenger->setSuspended(was);
    EXPECT_TRUE(log.empty());
}

TEST_F(CommandDispatch, TheManagerAnswersTheAlternateKeySetToggle)
{
    services.modal = nullptr;
    // The manager recognises this command by its name; the category can be anything.
    GCommand* toggle = manager->findOrCreateCommand("Anything", "Toggle Alternate Key Commands");
    EXPECT_TRUE(toggle->canExecute(nullptr));
    EXPECT_EQ(toggle->execute(0), -1) << "no set to load";
    GCommandManager::setAlternateSetLoader([] { return true; });
    EXPECT_EQ(toggle->execute(0), 1);
    // The loader is set through a static function and would outlive this manager, so it is taken
    // out again for later tests.
    GCommandManager::setAlternateSetLoader(nullptr);
}

TEST_F(CommandDispatch, MenusAskAndRunCommandsByMessage)
{
    services.modal = nullptr;
    GCommand* copy = manager->findOrCreateCommand("Edit", "Copy");
    CmObject item;
    panel.canAnswer = 1;
    FMessage ask("MenuCanSelect");
    ask.setObject("MenuItem", &item, 0);
    EXPECT_EQ(copy->receiveMessage(&ask), 1);
    panel.canAnswer = 0;
    // A plain no becomes -1, because 0 is the answer to a message the command does not know, as
    // the last check shows.
    EXPECT_EQ(copy->receiveMessage(&ask), -1);
    FMessage choose("MenuSelect");
    EXPECT_EQ(copy->receiveMessage(&choose), 1) << "whatever the responders answered";
    FMessage other("Other");
    EXPECT_EQ(copy->receiveMessage(&other), 0);
}

// A plug-in's handler answering as told, counted.
class CommandsPlugHandler : public IActionHandler
{
public:
    // Hands out a counted reference for the two interfaces it has. Asking for IEditorActionHandler
    // fails, which the wrapper test below relies on.
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == IActionHandler::iid || iid == FUnknown::iid) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32_t addRef() override { return ++count; }
    // Only counts and never deletes, since the tests keep these objects on the stack.
    int32_t release() override { return --count; }
    int32_t interpret(const char* category, const char* name, bool checkOnly) override
    {
        calls.push_back(std::string(checkOnly ? "check " : "run ") + category + "/" + name);
        return answer;
    }
    int32_t count = 1;
    int32_t answer = 0;
    std::vector<std::string> calls;
};

TEST_F(CommandDispatch, APlugInHandlerJoinsTheChain)
{
    services.modal = nullptr;
    // Takes the fixture's handler out, leaving the plug-in as the only one between document and
    // application; it is put back at the end so that TearDown finds it.
    manager->removeHandler(&handler);
    CommandsPlugHandler plug;
    EXPECT_EQ(manager->addPlugHandler(&plug), 0);
    EXPECT_EQ(plug.count, 2) << "the wrapper holds a reference";
    GCommand* copy = manager->findOrCreateCommand("Edit", "Copy");

    plug.answer = 4;
    EXPECT_EQ(copy->execute(0), -1) << "a refusal stops the search";
    EXPECT_EQ(log.size(), 2u) << "the application was not asked";
    // A plug-in's 1 means not handled, the opposite of a responder's 1, so the application gets
    // its turn.
    plug.answer = 1;
    application.interpretAnswer = 1;
    EXPECT_EQ(copy->execute(0), 1);
    EXPECT_EQ(log.back(), "application interprets Edit/Copy") << "not handled: the search goes on";
    plug.answer = 0;
    EXPECT_TRUE(copy->canExecute(nullptr));
    EXPECT_EQ(plug.calls.back(), "check Edit/Copy");

    auto* action = new GAction("Edit", "Copy");
    FMessage editor("EditorCanInterpret");
    editor.setObject("Action", action, 1);
    // Takes a reference of its own, making three with the listed wrapper and the starting one;
    // removing the handler brings the count to 2. Being declared after plug, it is destroyed first
    // and releases a live object.
    GPlugCommandHandler wrapper(&plug);
    EXPECT_EQ(wrapper.receiveMessage(&editor), 0) << "no editor interface";
    FMessage message("Interpret");
    message.setObject("Action", action, 2);
    EXPECT_FALSE(interpretForEditor(nullptr, &message));

    CommandsPlugHandler stranger;
    // Handlers are found by identity: this one behaves the same but was never added.
    EXPECT_EQ(manager->removePlugHandler(&stranger), 1);
    EXPECT_EQ(manager->removePlugHandler(&plug), 0);
    EXPECT_EQ(plug.count, 2) << "only the stack wrapper is left";
    manager->addHandler(&handler);
}

} // namespace
