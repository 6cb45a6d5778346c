/*
 * Checks how an edit controller stands between a window and its units: it builds the window's
 * content, keeps one unit active, passes messages on and performs actions through an undo
 * processor. The test unit answers messages with a preset number and logs their names, so a test
 * can tell who was asked from what was answered. Most tests send a message through the fixture's
 * helper and compare the controller's own answer, where 1 is handled, 0 is not handled and -1 is a
 * refusal.
 */
#include "framework/editor/geditcontroller.h"
#include "framework/editor/geditframe.h"
#include "framework/editor/tests/editor_application_support.h"

#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/views/uwindow.h"

namespace {

// A unit that answers messages as told and logs them.
class EditTestUnit : public GEditUnitController
{
public:
    // Logs before answering, so the log shows that the unit was asked even if its answer had no
    // effect.
    int32_t receiveMessage(FMessage* message) override
    {
        log.push_back(message->getName());
        return answer;
    }
    bool canClose() override { return closable; }
    UView* createMainView(const FTypes::Rect& rect) override { return new GEditFrame(rect, this); }
    // The bar has no height of its own, which leaves the height to the controller.
    UView* createToolbar() override { return withToolbar ? new UView(FTypes::Rect(0, 0, 10, 0)) : nullptr; }
    bool getWindowName(FString& text) override
    {
        // The text is assigned in either case; the result says whether the unit has a name to
        // show.
        text.assign(name.c_str());
        return !name.empty();
    }
    int32_t answer = 0;
    bool closable = true;
    bool withToolbar = false;
    std::string name;
    std::vector<std::string> log;
};

// A step that counts how often it ran.
class EditCountingExecutor : public GExecutor
{
public:
    void execute() override { ++*count; }
    void undo() override { --*count; }
    EditCountingExecutor* clone() const override { return new EditCountingExecutor(*this); }
    int32_t* count = nullptr;
};

class EditController : public EditorAppFixture
{
protected:
    void SetUp() override
    {
        startApp(1);
        controller = new GEditController;
    }
    // The controller goes while the application still exists, since it can hand its processor back
    // to the application.
    void TearDown() override
    {
        controller->release();
        EditorAppFixture::TearDown();
    }
    // The returned pointer carries no reference for the test: a unit that is to be used after its
    // removal needs an incRef first.
    EditTestUnit* addUnit()
    {
        auto* unit = new EditTestUnit;
        EXPECT_TRUE(controller->addUnit(unit));
        return unit;
    }
    // Without an action the message goes out bare, which is how the window messages below are
    // sent.
    int32_t send(const char* name, GAction* action = nullptr)
    {
        FMessage message(name);
        if (action)
            message.setObject("Action", action, 0);
        return controller->receiveMessage(&message);
    }

    GEditController* controller = nullptr;
};

TEST_F(EditController, TheWindowGetsTheContentInsideTheDocumentBordersAndTheDefaultLimits)
{
    EditTestUnit* unit = addUnit();
    unit->name = "Bank Editor";
    UDocWindow* window = controller->createWindow(FTypes::Rect(100, 100, 600, 500), 0);
    ASSERT_NE(window, nullptr);
    // The given rectangle includes the document's borders: 2 at the left, 25 at the top and 4 at
    // the right and bottom. From 100, 100, 600, 500 this leaves 102, 125, 596, 496, so the content
    // is 494 wide and 371 high.
    EXPECT_EQ(window->getFrame(), FTypes::Rect(102, 125, 596, 496));
    UView* content = window->getFirstSubview();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getFrame().getWidth(), 494);
    EXPECT_EQ(content->getFrame().getHeight(), 371);
    FTypes::Rect limits;
    window->getSizeLimits(limits);
    EXPECT_EQ(limits.left, 300);
    // The upper limit is counted from the bottom edge of the frame: 496 - 150 = 346.
    EXPECT_EQ(limits.top, 496 - 150);
    EXPECT_STREQ(window->getName(), "Bank Editor");
    EXPECT_STREQ(window->getDefaultsName(), "GEditUnitController") << "the unit's class name";
    EXPECT_EQ(window->getController(), static_cast<IController*>(controller));
    ASSERT_NE(unit->getMainView(), nullptr);
    EXPECT_TRUE(unit->getMainView()->isKindOf("GEditFrame"));
    EXPECT_EQ(unit->getWindow(), window);
    EXPECT_EQ(controller->findWindow(), window);
    window->close();
}

TEST_F(EditController, WithOneUnitItsToolbarSitsAtTheTopAndReplacesAnOldOne)
{
    EditTestUnit* unit = addUnit();
    unit->withToolbar = true;
    UBaseView* content = controller->createContentView(FTypes::Rect(0, 0, 300, 200));
    UView* toolbar = GEditController::findToolbar(content);
    ASSERT_NE(toolbar, nullptr);
    // A bar without a height gets 30, and the main view starts right below it at 30.
    EXPECT_EQ(toolbar->getFrame(), FTypes::Rect(0, 0, 299, 30));
    ASSERT_NE(unit->getMainView(), nullptr);
    EXPECT_EQ(unit->getMainView()->getFrame().top, 30);

    // A bar that brings a height keeps it: 20 stays 20.
    auto* second = new UView(FTypes::Rect(0, 0, 10, 20));
    controller->installToolbar(second, content);
    EXPECT_EQ(GEditController::findToolbar(content), second);
    EXPECT_EQ(second->getFrame().getHeight(), 20);
    int32_t bars = 0;
    // Counts the views that carry the tool bar's name, to show that the old bar was taken out and
    // not just covered. A view without a name counts as an empty string, as a std::string must not
    // be made from null.
    for (UView* v : *content->getSubviews())
        bars += std::string(v->getName() ? v->getName() : "") == "__Toolbar__";
    EXPECT_EQ(bars, 1);
    content->release();

    // Two units: no tool bar and no main view from the controller.
    addUnit();
    // With a second unit the controller cannot tell whose view to show, so the content stays
    // empty.
    UBaseView* plain = controller->createContentView(FTypes::Rect(0, 0, 300, 200));
    EXPECT_EQ(GEditController::findToolbar(plain), nullptr);
    EXPECT_TRUE(!plain->getSubviews() || plain->getSubviews()->empty());
    plain->release();
}

// The first unit added becomes active by itself. Adding a unit twice, activating the active one
// and removing one that is gone are all answered with false.
TEST_F(EditController, UnitsActivateInTurnAndRemovingTheActiveOneActivatesTheFirstLeft)
{
    EditTestUnit* a = addUnit();
    EditTestUnit* b = addUnit();
    EditTestUnit* c = addUnit();
    EXPECT_EQ(controller->getActiveUnit(), a);
    EXPECT_FALSE(controller->addUnit(a));
    EXPECT_TRUE(c->activate());
    EXPECT_TRUE(c->isActive());
    EXPECT_FALSE(controller->setActiveUnit(c));
    // Keeps c alive over its removal, so that the second removeUnit gets a valid pointer.
    c->incRef();
    EXPECT_TRUE(controller->removeUnit(c));
    EXPECT_EQ(controller->getActiveUnit(), a);
    EXPECT_FALSE(controller->removeUnit(c)) << "not there";
    c->decRef();
    EXPECT_TRUE(controller->removeUnit(a));
    EXPECT_EQ(controller->getActiveUnit(), b);
    EXPECT_TRUE(controller->removeUnit(b));
    EXPECT_EQ(controller->getActiveUnit(), nullptr);
}

// An answer of 2 asks the controller to perform the action itself. It does so through its own
// processor and answers 1, and the step can be undone from there.
TEST_F(EditController, AUnitAnswering2HasTheActionPerformedThroughTheUndoProcessor)
{
    auto* own = new GActionProcessor;
    controller->setActionProcessor(own);
    EditTestUnit* first = addUnit();
    EditTestUnit* second = addUnit();
    first->answer = 2;
    second->answer = 0;
    int32_t count = 0;
    auto* action = new GAction("Edit", "Transpose");
    auto* executor = new EditCountingExecutor;
    executor->count = &count;
    action->setExecutor(executor);
    // The action holds the executor from here on.
    executor->release();
    EXPECT_EQ(send("Interpret", action), 1);
    EXPECT_EQ(count, 1);
    // The processor keeps the very action that was sent, not a copy.
    EXPECT_EQ(own->peekUndo(), action);
    EXPECT_EQ(second->log, std::vector<std::string> { "Interpret" }) << "still asked, its answer ignored";

    // Undo: "CanInterpret" refuses even with something to undo; "Interpret" undoes.
    GAction undo("Edit", "Undo");
    EXPECT_EQ(send("CanInterpret", &undo), -1);
    EXPECT_EQ(send("Interpret", &undo), 1);
    EXPECT_EQ(count, 0);
    GAction history("Edit", "History");
    EXPECT_EQ(send("CanInterpret", &history), 1);
    // A suspended processor makes the controller refuse Undo instead of passing it on.
    own->suspend(true);
    EXPECT_EQ(send("Interpret", &undo), -1);
    own->suspend(false);
    action->release();

    // A refusal ends the walk.
    first->answer = -1;
    GAction other("Edit", "Cut");
    EXPECT_EQ(send("Interpret", &other), -1);
    // With this flag the controller no longer offers its processor: History, answered with 1
    // before, now gets 0.
    controller->setFlags(GEditController::kNoActionProcessor);
    EXPECT_EQ(send("Interpret", &undo), -1);
    EXPECT_EQ(send("CanInterpret", &history), 0);
}

// One unit that cannot close is enough to turn the answer to -1. The units answer 0 to the two
// messages after that, so the 1 comes from the controller; a name it does not know gets 0.
TEST_F(EditController, ACloseRequestIsRefusedByAUnitThatCannotClose)
{
    EditTestUnit* a = addUnit();
    EditTestUnit* b = addUnit();
    EXPECT_EQ(send("MsgCloseRequest"), 1);
    b->closable = false;
    EXPECT_EQ(send("MsgCloseRequest"), -1);
    EXPECT_EQ(send("MsgWindowSizeStart"), 1);
    EXPECT_EQ(send("Begin Manipulation"), 1);
    EXPECT_EQ(a->log.back(), "Begin Manipulation");
    EXPECT_EQ(send("Nobody"), 0);
}

TEST_F(EditController, ActivatingTheWindowMakesItsProcessorTheApplicationsCurrentOne)
{
    auto* own = new GActionProcessor;
    controller->setActionProcessor(own);
    // Remembered before the switch, to compare with what the application returns to.
    GActionProcessor* global = app->getActionProcessor();
    FMessage on("MsgWindowOnActivate");
    on.setInt("State", 1);
    EXPECT_EQ(controller->receiveMessage(&on), 1);
    EXPECT_EQ(app->getActionProcessor(), own);
    FMessage off("MsgWindowOnActivate");
    off.setInt("State", 0);
    controller->receiveMessage(&off);
    EXPECT_EQ(app->getActionProcessor(), global);

    // A controller that goes while its processor is current hands the Edit menu back.
    controller->receiveMessage(&on);
    EXPECT_EQ(app->getActionProcessor(), own);
    controller->release();
    // The old controller was released while its processor was current. A new one takes its place
    // because TearDown releases whatever the member points to.
    controller = new GEditController;
    EXPECT_EQ(app->getActionProcessor(), global);
}

// Needs no application, as the parser is static. The "Add " prefix keeps the key of the direction
// and sets extend.
TEST(EditControllerNavigation, CommandNamesMapToTheirKeys)
{
    struct Case
    {
        const char* name;
        int32_t key;
        bool extend;
    } cases[] = { { "Left", 11, false }, { "Bottom", 9, false }, { "Add Up", 12, true }, { "Top", 10, false } };
    for (const Case& c : cases) {
        // The start values are wrong for the rows on purpose, so a parser that left them alone
        // would fail.
        int32_t key = -1;
        bool extend = true;
        EXPECT_TRUE(GEditController::parseNavigationCommand(c.name, key, extend)) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(extend, c.extend) << c.name;
    }
    int32_t key = 7;
    bool extend = true;
    // An unknown name leaves the key at 7 but still clears extend, so a caller may not count on
    // its old value.
    EXPECT_FALSE(GEditController::parseNavigationCommand("Sideways", key, extend));
    EXPECT_EQ(key, 7);
    EXPECT_FALSE(extend);
}

} // namespace
