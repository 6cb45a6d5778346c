/*
 * Plays mouse gestures and commands against the editor tools without a real mouse: a test scripts
 * the moves in ToolsMouse, presses at a point of a ToolsViewer and compares what was selected or
 * logged. The press returns only once the script has run out, because the tracking loop polls the
 * installed window services, so the script has to be set first. Edits come back to the viewer as
 * "Interpret" messages and are recorded there, not performed. EditorTools owns the application and
 * the views; two fixtures derived from it add an edit controller, one with a unit full of tools,
 * the other with a menu bar. Window services, key modifiers, the skin and the modifier pool are
 * global, so what a test changes there can reach the next one unless it is put back.
 */
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/geditmodifiers.h"
#include "framework/editor/gdragfeedback.h"
#include "framework/editor/gdragmodifiercallback.h"
#include "framework/editor/gdrawtool.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/glinetool.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gselecttool.h"
#include "framework/editor/gsizetool.h"
#include "framework/editor/gtool.h"
#include "framework/editor/gtoolbutton.h"
#include "framework/editor/gtoolpopup.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The mouse of a gesture: pressed where the test says, then one scripted
// position (with the keys held) per tracking step; the button goes up after
// the last one.
class ToolsMouse : public UWindowServices
{
public:
    // A step written with only a point has modifiers 0, so it lets go of keys held at the press.
    struct Step
    {
        FTypes::Point at;
        int32_t modifiers = 0;
    };
    // The button counts as down while steps are left. With two steps it turns to 0 after the
    // second trackIdle, when the last position is already in place, so the release is seen there.
    // An empty script is a click released at once.
    int32_t getMouseButtons() override { return next < steps.size() ? 1 : 0; }
    void getMousePosition(FTypes::Point& global) override { global = at; }
    // Position and keys change together, so a tool that polls between two steps sees no mixed
    // state. The result stays true after the last step; the end of the gesture shows in
    // getMouseButtons alone.
    bool trackIdle() override
    {
        if (next < steps.size()) {
            at = steps[next].at;
            UInputState::setKeyModifiers(steps[next].modifiers);
            ++next;
        }
        return true;
    }
    bool isDoubleClick() override { return doubleClick; }
    // Refuses drag and drop, so a press on a selected object can end as a plain click.
    bool checkDragStart() override { return false; }

    // Rewinds the mouse for a new gesture. The modifiers given here hold for the press only, until
    // the first step replaces them, so a key held throughout has to be named in the steps as well.
    // doubleClick is not reset.
    void script(const FTypes::Point& press, std::vector<Step> moves, int32_t modifiers = 0)
    {
        at = press;
        steps = std::move(moves);
        next = 0;
        UInputState::setKeyModifiers(modifiers);
    }

    FTypes::Point at;
    std::vector<Step> steps;
    // Index of the first step not yet played; equal to steps.size() once the button is up.
    size_t next = 0;
    bool doubleClick = false;
};

// An object of the test viewer: a name and a rectangle.
class ToolsObject : public CmObject
{
public:
    ToolsObject(const char* name, const FTypes::Rect& r)
        : name(name)
        , rect(r)
    {
    }
    // The text by which log entries and selected() show the object.
    std::string name;
    FTypes::Rect rect;
};

// A viewer over program-made objects that logs the actions it is sent.
class ToolsViewer : public GViewer
{
public:
    using GViewer::GViewer;
    // The viewer holds the creation reference of its objects and gives it back here. Pointers
    // returned by addObject are borrowed and end with the viewer.
    ~ToolsViewer() override
    {
        for (ToolsObject* o : objects)
            o->release();
    }
    // The order of adding is also the order of hit testing and of the names in selected().
    ToolsObject* addObject(const char* name, const FTypes::Rect& r)
    {
        objects.push_back(new ToolsObject(name, r));
        return objects.back();
    }
    // Where rectangles overlap the object added first wins. Empty space gives null, which the
    // tools take as a press beside the objects.
    CmObject* findObjectAt(const UPoint& p) override
    {
        for (ToolsObject* o : objects)
            if (o->rect.pointInside(p))
                return o;
        return nullptr;
    }
    // Compares pointers without a cast, so it can be asked about an object of another kind. The
    // rectangle is left untouched when the answer is false.
    bool getObjectRect(CmObject* object, FTypes::Rect& out) override
    {
        for (ToolsObject* o : objects)
            if (o == object) {
                out = o->rect;
                return true;
            }
        return false;
    }
    // Appends to the list without clearing it. The result tells whether the list holds something
    // afterwards, entries it came with included.
    bool collectObjectsInRect(const FTypes::Rect& r, CmContainer& list) override
    {
        for (ToolsObject* o : objects)
            if (r.rectInside(o->rect))
                list.add(o);
        return list.getCount() > 0;
    }
    // Joins the rectangles of the selected objects: (20,10,40,30) and (45,10,60,20) give
    // (20,10,60,30). A null or empty selection gives false and leaves the rectangle as it was.
    bool getSelectionBounds(GSelection* s, FTypes::Rect& out) override
    {
        bool any = false;
        for (ToolsObject* o : objects)
            if (s && s->contains(o)) {
                // The first rectangle is copied, since joining it with whatever the caller passed
                // in would stretch the result.
                if (!any)
                    out = o->rect;
                else
                    out.join(o->rect);
                any = true;
            }
        return any;
    }
    // Reads the bands at the end phase only, so bandRights holds their final right edges in band
    // order. Other manipulators, and a size manipulator without bands, leave the earlier values
    // standing.
    void manipulationFeedback(GManipulator* m, const UPoint&) override
    {
        auto* size = cmCast<GSizeManipulator>(m);
        if (!size || m->getPhase() != GManipulator::kPhaseEnd || !size->getBands())
            return;
        bandRights.clear();
        for (int32_t i = 0; i < size->getBands()->getCount(); ++i) {
            FTypes::Rect r;
            // The cast is unchecked and relies on the container holding nothing but URubberBand
            // objects.
            static_cast<URubberBand*>(size->getBands()->at(i))->getRect(r);
            bandRights.push_back(r.right);
        }
    }
    // Takes the place of a document: an "Interpret" message is written down and answered with the
    // value a test has chosen, and "ToolConfigure" is used up here. Other messages go on to
    // GViewer.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("ToolConfigure")) {
            configured.push_back(int32_t(message->getInt("OptionTag")));
            return 1;
        }
        if (!message->isName("Interpret"))
            return GViewer::receiveMessage(message);
        auto* action = cmCast<GAction>(message->getObject("Action"));
        std::string entry = std::string(action->getCategory()) + "/" + action->getName();
        if (auto* o = cmCast<ToolsObject>(action->getObject("Object")))
            entry += " Object=" + o->name;
        log.push_back(entry);
        // An argument the action lacks leaves the member as an earlier action set it. Clearing the
        // log does not clear these members either, so they mean something only after an entry that
        // carries them.
        auto copyRect = [&](const char* name, FTypes::Rect& out) {
            if (auto* r = cmCast<URect>(action->getObject(name)))
                out = *r;
        };
        copyRect("NewSize", newSize);
        copyRect("OldSize", oldSize);
        if (auto* p = cmCast<UPoint>(action->getObject("Start")))
            start = *p;
        if (auto* p = cmCast<UPoint>(action->getObject("End")))
            end = *p;
        return answer;
    }
    // Lists names in the order of adding, not of selecting, so the expected strings do not depend
    // on how the selection came about.
    std::string selected()
    {
        std::string out;
        for (ToolsObject* o : objects)
            if (getSelection()->contains(o))
                out += (out.empty() ? "" : " ") + o->name;
        return out;
    }
    // Sets the starting selection through the selection object itself, past the tool under test.
    void select(std::initializer_list<ToolsObject*> list)
    {
        getSelection()->removeAll();
        for (ToolsObject* o : list)
            getSelection()->add(o);
    }

    std::vector<ToolsObject*> objects;
    // One "Category/Name" entry per interpreted action, with " Object=name" behind it when the
    // action carries a ToolsObject.
    std::vector<std::string> log;
    std::vector<int32_t> bandRights;
    std::vector<int32_t> configured;
    FTypes::Rect newSize;
    FTypes::Rect oldSize;
    FTypes::Point start;
    FTypes::Point end;
    // The result of an "Interpret" message. Set to 0, it shows how a tool reports an action that
    // was not performed.
    int32_t answer = 1;
};

// A headless application with schemes; the mouse of the gestures is ours.
class EditorTools : public ::testing::Test
{
protected:
    // The environment has to exist before the application and outlives it in TearDown. The views
    // are made last, under an application with its schemes prepared.
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        UController::setNextIdleTime(0);
        app = new UApplication(1, "EditorToolsTest");
        app->prepareSchemes();
        UInputState::setKeyModifiers(0);
        // Remembered before a test can install the scripted mouse, so that TearDown has something
        // to put back.
        shell = &UWindowServices::get();
        root = new UView(FTypes::Rect(0, 0, 200, 100));
        viewer = new ToolsViewer(FTypes::Rect(0, 0, 200, 100));
        root->addView(viewer);
    }
    // The services go back first: the mouse is a member of the fixture, and the global pointer to
    // it must not outlast it. The viewer needs no release of its own because it goes with root.
    // The wizard is destroyed so that a skin set by one test is not found by the next.
    void TearDown() override
    {
        UWindowServices::set(shell);
        UInputState::setKeyModifiers(0);
        root->release();
        UIWizard::destroyInstance();
        // The cursors asked for stay cached until the cache is released.
        UCursor::releaseCache();
        app->release();
        environment.reset();
    }
    // Called before the first press of a test that plays a gesture; otherwise the tracking would
    // poll the application's own services.
    void useMouse() { UWindowServices::set(&mouse); }
    // Adds a tool to the viewer, taking over the creation reference.
    template <class T>
    T* attach(T* tool)
    {
        // setTool comes before decRef, so the viewer's reference keeps the tool alive. The pointer
        // handed back is borrowed and ends when another tool takes its place.
        viewer->setTool(tool);
        tool->decRef();
        return tool;
    }
    // A skin whose bitmaps are plain pictures of the given sizes.
    void skinWithBitmaps(std::initializer_list<std::pair<const char*, UPoint>> bitmaps)
    {
        // The path only fills the attribute. Each node gets a bitmap of the wanted size below, so
        // the layout sums of the tests depend on no picture file.
        std::string text = "<skin><resources>";
        for (const auto& b : bitmaps)
            text += std::string("<bitmap name=\"") + b.first + "\" path=\"missing.png\"/>";
        text += "</resources></skin>";
        UIWizard* wizard = UIWizard::getInstance();
        UIDescription* d = wizard->parseText(text.c_str(), int32_t(text.size()), true);
        // A failure here leaves only this helper; the calling test runs on without a skin.
        ASSERT_NE(d, nullptr);
        for (const auto& b : bitmaps)
            if (FBitmapNode* node = d->findBitmapNode(b.first))
                node->setBitmap(new UDIBitmap(b.second, 32));
            else
                ADD_FAILURE() << b.first;
        // The wizard is given the description before this function drops its own reference to it.
        wizard->setDescription(d);
        d->release();
    }

    std::unique_ptr<AppTestEnvironment> environment;
    UApplication* app = nullptr;
    UWindowServices* shell = nullptr;
    ToolsMouse mouse;
    UView* root = nullptr;
    ToolsViewer* viewer = nullptr;
};

// ---- The select tool ----

TEST_F(EditorTools, AClickOnEmptySpaceEmptiesTheSelectionAndABandDraggedUpAndLeftSelectsWhatItHolds)
{
    ToolsObject* a = viewer->addObject("a", FTypes::Rect(10, 10, 20, 20));
    viewer->addObject("b", FTypes::Rect(30, 30, 40, 40));
    ToolsObject* c = viewer->addObject("c", FTypes::Rect(60, 60, 70, 70));
    attach(new GSelectTool(viewer));
    viewer->select({ c });
    useMouse();
    // The release lies above and to the left of the press, so the corners have to be put in order,
    // to (5,5,45,45), before objects can be compared with the band.
    mouse.script(FTypes::Point(45, 45), { { { 25, 25 } }, { { 5, 5 } } });
    ASSERT_TRUE(viewer->onMouseDown(FTypes::Point(45, 45)));
    EXPECT_EQ(viewer->selected(), "a b") << "c went at the press; the band from (45,45) to (5,5) holds a and b";

    // A band that holds nothing leaves the emptied selection empty.
    viewer->select({ a });
    // The band (100,10,110,20) touches none of the three objects, so what is seen is the effect of
    // the press alone.
    mouse.script(FTypes::Point(100, 10), { { { 110, 20 } } });
    viewer->onMouseDown(FTypes::Point(100, 10));
    EXPECT_EQ(viewer->selected(), "");
}

// Modifiers count at both ends of a gesture: at the press they decide whether the selection is
// kept, at the release how the objects in the band are merged into it.
TEST_F(EditorTools, CommandAtTheReleaseTogglesAndShiftOrCommandOnEmptySpaceKeepTheSelection)
{
    ToolsObject* a = viewer->addObject("a", FTypes::Rect(10, 10, 20, 20));
    viewer->addObject("b", FTypes::Rect(30, 30, 40, 40));
    ToolsObject* c = viewer->addObject("c", FTypes::Rect(60, 60, 70, 70));
    attach(new GSelectTool(viewer));
    useMouse();
    viewer->select({ a, c });
    const int32_t command = UInputState::kCommand;
    // Command is given for the press and again for the step. Without it at the press the selection
    // would be emptied first, and toggling a and b would then give "a b" in place of "b c".
    mouse.script(FTypes::Point(5, 5), { { { 50, 50 }, command } }, command);
    viewer->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(viewer->selected(), "b c") << "a turned off, b on, c outside the band";

    viewer->select({ c });
    mouse.script(FTypes::Point(5, 5), { { { 50, 50 }, UInputState::kShift } }, UInputState::kShift);
    viewer->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(viewer->selected(), "a b c") << "Shift adds the band's objects to the kept selection";
}

// The cases share one press on a and differ in what was selected before and in the viewer's
// answer.
TEST_F(EditorTools, ADoubleClickOpensTheObjectOnlyWhenItIsTheOnlyOneSelected)
{
    ToolsObject* a = viewer->addObject("a", FTypes::Rect(10, 10, 20, 20));
    ToolsObject* b = viewer->addObject("b", FTypes::Rect(30, 30, 40, 40));
    attach(new GSelectTool(viewer));
    useMouse();
    mouse.doubleClick = true;
    struct Case
    {
        std::vector<ToolsObject*> selected;
        int32_t answer;
        const char* logged;
        bool result;
    };
    // In the second row nothing is selected, but the press selects a before the action is built,
    // so the object is still named. In the third both stay selected and the action goes out
    // without an object. The last row sends the same action as the first, yet the answer 0 becomes
    // the result of the press.
    const Case cases[] = {
        { { a }, 1, "Edit/Open Object=a", true },
        { {}, 1, "Edit/Open Object=a", true },
        { { a, b }, 1, "Edit/Open", true },
        { { a }, 0, "Edit/Open Object=a", false },
    };
    for (const Case& c : cases) {
        viewer->getSelection()->removeAll();
        for (ToolsObject* o : c.selected)
            viewer->getSelection()->add(o);
        viewer->log.clear();
        viewer->answer = c.answer;
        // Without steps the button is already up at the first poll, so the double click cannot
        // turn into a drag.
        mouse.script(FTypes::Point(15, 15), {});
        EXPECT_EQ(viewer->onMouseDown(FTypes::Point(15, 15)), c.result) << c.logged;
        EXPECT_EQ(viewer->log, std::vector<std::string> { c.logged });
    }
}

// The clicks build on each other: {a, b} becomes {b} by the plain click on b, {a, b} again by
// Shift on a, and {a} by Shift on b. Reordering them changes the expected strings.
TEST_F(EditorTools, APlainClickOnAMemberOfASelectionLeavesItAloneAndShiftTogglesIt)
{
    ToolsObject* a = viewer->addObject("a", FTypes::Rect(10, 10, 20, 20));
    ToolsObject* b = viewer->addObject("b", FTypes::Rect(30, 30, 40, 40));
    attach(new GSelectTool(viewer));
    useMouse();
    viewer->select({ a, b });
    mouse.script(FTypes::Point(35, 35), {});
    EXPECT_TRUE(viewer->onMouseDown(FTypes::Point(35, 35)));
    EXPECT_EQ(viewer->selected(), "b");
    mouse.script(FTypes::Point(15, 15), {}, UInputState::kShift);
    viewer->onMouseDown(FTypes::Point(15, 15));
    EXPECT_EQ(viewer->selected(), "a b");
    mouse.script(FTypes::Point(35, 35), {}, UInputState::kShift);
    viewer->onMouseDown(FTypes::Point(35, 35));
    EXPECT_EQ(viewer->selected(), "a");
}

TEST_F(EditorTools, DragModifiersFallBackWithoutTheirSetAndTheCallbackReadsThem)
{
    // The pool is global and may already hold this set, in which case the fallback values cannot
    // be observed and are not checked.
    if (!gEditModifierPool.findModifiers("Drag & Drop")) {
        EXPECT_EQ(GSelectTool::getCopyModifiers(), 2);
        EXPECT_EQ(GSelectTool::getSharedCopyModifiers(), 3);
        EXPECT_EQ(GSelectTool::getConstraintModifiers(), 4);
    }
    // Copy modifiers are compared as whole values: 2 and 3 match, while 6 does not although it
    // contains the bit 2. The constraint is a mask of 4 and 1: 5 | 8 contains both bits and
    // passes, 4 alone lacks one.
    GDragModifierCallback rules(2, 3, 4 | 1);
    EXPECT_TRUE(rules.isCopy(2));
    EXPECT_TRUE(rules.isCopy(3));
    EXPECT_FALSE(rules.isCopy(6));
    EXPECT_TRUE(rules.isConstrained(5 | 8));
    EXPECT_FALSE(rules.isConstrained(4));
    // A zero means that no modifier is assigned. Compared literally, 0 would turn a drag without
    // keys into a copy, and an empty mask would be contained in 15.
    GDragModifierCallback none(0, 0, 0);
    EXPECT_FALSE(none.isCopy(0));
    EXPECT_FALSE(none.isConstrained(15));
}

// ---- Options, cursors and ToolConfigure ----

TEST_F(EditorTools, TheFirstOptionSetsTheTagSilentlyAndTheViewerHearsItWhenAttached)
{
    // The tool has no viewer yet, so the tag 5 taken from the first option is announced to nobody.
    // Attaching then sends the current tag once.
    auto* tool = new GLineTool(nullptr);
    tool->addOption("thin", 5, nullptr, nullptr);
    tool->addOption("thick", 7, nullptr, nullptr);
    EXPECT_EQ(tool->getOptionTag(), 5);
    EXPECT_TRUE(tool->hasOption("thick", 7));
    EXPECT_FALSE(tool->hasOption("thick", 5));
    attach(tool);
    EXPECT_EQ(viewer->configured, std::vector<int32_t> { 5 });
    // selectOption takes an index: 1 is the option with tag 7, and 9 does not exist. setOptionTag
    // takes a tag, and -1 leaves the tool with no current option, which is why the index reads -1
    // at the end.
    tool->selectOption(1);
    tool->selectOption(9);
    tool->setOptionTag(-1);
    EXPECT_EQ(viewer->configured, (std::vector<int32_t> { 5, 7 })) << "-1 and a missing option send nothing";
    EXPECT_EQ(tool->getOptionIndex(), -1);
}

// Both UCursor::get and getCursor give a reference that has to be returned with decRef.
TEST_F(EditorTools, AnOptionFoundByTagWithoutACursorGivesTheArrow)
{
    GTool tool;
    UCursor* own = UCursor::get(5);
    tool.addOption("a", 1, nullptr, nullptr);
    tool.addOption("b", 2, nullptr, own);
    // Cursors are cached, so comparing pointers is enough to tell which one was chosen.
    UCursor* arrow = UCursor::get(0);
    UCursor* got = tool.getCursor(UPoint());
    EXPECT_EQ(got, arrow) << "the first option has no cursor; the next one's is not taken";
    got->decRef();
    tool.setOptionTag(2);
    got = tool.getCursor(UPoint());
    EXPECT_EQ(got, own);
    got->decRef();
    arrow->decRef();
    own->decRef();
}

// Checks the choice of the edge on its own first, then the cursor the tool derives from it.
TEST_F(EditorTools, TheSizeToolsCursorFollowsTheEdgeUnderThePoint)
{
    struct Case
    {
        int32_t edges;
        int32_t x;
        int32_t y;
        int32_t edge;
    };
    const FTypes::Rect r(0, 0, 100, 40);
    // With 1 and 4 both allowed the half of the width decides: of 100, x = 49 gives 1 and x = 50
    // gives 4. With 2 and 8 it is the half of the height: of 40, y = 19 gives 2 and y = 30 gives
    // 8. An edge without its opposite is taken wherever the point is, as (90,30) with 1 | 2 shows.
    const Case cases[] = {
        { 1 | 4, 49, 10, 1 }, { 1 | 4, 50, 10, 4 }, { 4, 3, 10, 4 },
        { 1 | 2, 90, 30, 1 | 2 }, { 1 | 4 | 2 | 8, 10, 30, 1 | 8 }, { 2 | 8, 5, 19, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GSizeTool::edgeAt(c.edges, r, UPoint(c.x, c.y)), c.edge) << c.edges << " at " << c.x;

    viewer->addObject("a", r);
    auto* corner = attach(new GSizeTool(viewer, 1 | 2));
    UCursor* arrow = UCursor::get(0);
    UCursor* got = corner->getCursor(UPoint(10, 10));
    EXPECT_EQ(got, arrow) << "a corner set never gives the edge cursor";
    got->decRef();
    // This replaces the first tool in the viewer, so corner must not be used from here on.
    auto* sides = attach(new GSizeTool(viewer, 1 | 4));
    UCursor* edge = UCursor::get(7);
    got = sides->getCursor(UPoint(50, 10));
    EXPECT_EQ(got, edge);
    got->decRef();
    edge->decRef();
    arrow->decRef();
}

// Hears the changes a tool button passes on.
class ToolsButtonTarget : public CmObject
{
public:
    void update(CmObject* sender, int32_t) override { told.push_back(sender); }
    std::vector<CmObject*> told;
};

// Follows one button through its states, so the steps depend on their order: the first press
// switches it on, and only a press on the switched-on button opens the menu.
TEST_F(EditorTools, TheSelectedButtonOfAToolWithOptionsOffersThemInAMenu)
{
    auto* iconB = new UDIBitmap(UPoint(4, 4), 32);
    auto* tool = new GLineTool(nullptr);
    tool->addOption("a", 10, nullptr, nullptr);
    tool->addOption("b", 20, iconB, nullptr);
    tool->addOption("c", 30, nullptr, nullptr);
    // The button takes over the creation reference. This second one belongs to the test, which
    // still reads the tool, and is given back after the button is released.
    tool->incRef();
    auto* button = new GToolButton(FTypes::Rect(0, 0, 30, 30), nullptr, tool, 0, nullptr);
    ToolsButtonTarget target;
    button->getValue()->setTarget(&target, 0);
    std::string choice;
    int32_t menus = 0;
    // An open menu waits for the user, and the runner is called during that wait to make the pick
    // in his place. It reads the choice by reference, so a test only has to set the string before
    // the press.
    UMenuWindow::setStepRunner([&] {
        if (UMenuWindow* open = UMenuWindow::getOpen()) {
            ++menus;
            open->pick(choice.c_str());
        }
        return true;
    });
    EXPECT_TRUE(button->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(menus, 0) << "an unselected button is an ordinary switch";
    EXPECT_EQ(button->getValue()->getValue(), button->getValue()->getMax());
    target.told.clear();

    choice = "b";
    EXPECT_TRUE(button->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(tool->getOptionTag(), 20);
    // The change is passed on with the tool as its sender, not the button or its value.
    EXPECT_EQ(target.told, std::vector<CmObject*> { tool });
    EXPECT_EQ(button->getIcon(), iconB) << "the button shows the option's icon";

    target.told.clear();
    EXPECT_TRUE(button->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(tool->getOptionTag(), 20) << "the marked option again changes nothing";
    EXPECT_TRUE(target.told.empty());

    // The tag is changed on the tool directly, past the button, and the icon follows all the same.
    tool->setOptionTag(30);
    EXPECT_EQ(button->getIcon(), tool->getIcon()) << "an option without an icon shows the tool's own";
    // The runner refers to local variables of this test, so it is taken out while they still
    // exist.
    UMenuWindow::setStepRunner(nullptr);
    button->release();
    tool->decRef();
    iconB->release();
}

// ---- Size and line manipulators ----

TEST_F(EditorTools, SizingTheSelectionMovesEachBandByItsOffsetOrAllToTheCommonPosition)
{
    // The right edges differ, 100, 120 and 150, so that a move by a common offset can be told from
    // a move to a common position.
    ToolsObject* a = viewer->addObject("a", FTypes::Rect(0, 10, 100, 20));
    ToolsObject* b = viewer->addObject("b", FTypes::Rect(0, 30, 120, 40));
    ToolsObject* c = viewer->addObject("c", FTypes::Rect(0, 50, 150, 60));
    viewer->select({ a, b, c });
    // The pool outlives the test, so the set is added only if it is not there yet. It then stays
    // with the pool and is not released here.
    if (!gEditModifierPool.findModifiers("Size Objects")) {
        auto* set = new GEditModifiers("Size Objects");
        set->setModifiers("Common Position", UInputState::kOption);
        gEditModifierPool.addModifiers(set);
    }
    useMouse();
    struct Case
    {
        int32_t held;
        std::vector<int32_t> rights;
    };
    // The mouse goes from the right edge of a, 100, to 110. By offset each edge gains 10: 110,
    // 130, 160. With Option held all three take the position 110.
    const Case cases[] = { { 0, { 110, 130, 160 } }, { UInputState::kOption, { 110, 110, 110 } } };
    for (const Case& c : cases) {
        GSizeManipulator m(viewer, UPoint(100, 15), GSizeManipulator::kRight | GSizeManipulator::kSizeSelection,
                           a->rect, FTypes::Rect(0, 0, 200, 100), a);
        mouse.script(FTypes::Point(100, 15), { { { 105, 15 }, c.held }, { { 110, 15 }, c.held } });
        viewer->bandRights.clear();
        ASSERT_TRUE(m.track());
        EXPECT_EQ(viewer->bandRights, c.rights) << c.held;
    }
}

TEST_F(EditorTools, TheSizeToolSendsNewAndOldSizeAndNothingWithoutMovement)
{
    viewer->addObject("a", FTypes::Rect(20, 10, 100, 20));
    attach(new GSizeTool(viewer, 4));
    useMouse();
    // The press is one short of the edge at 100, yet the release at 110 puts the edge at 110 and
    // not at 111: the edge goes to the mouse, and the distance at the grab is not carried along.
    mouse.script(FTypes::Point(99, 15), { { { 104, 40 } }, { { 110, 60 } } });
    ASSERT_TRUE(viewer->onMouseDown(FTypes::Point(99, 15)));
    EXPECT_EQ(viewer->log, std::vector<std::string> { "Edit/Size Object=a" });
    EXPECT_EQ(viewer->newSize, FTypes::Rect(20, 10, 110, 20)) << "only the right edge moves; y stays";
    EXPECT_EQ(viewer->oldSize, FTypes::Rect(20, 10, 100, 20));
    EXPECT_EQ(viewer->selected(), "a") << "the pressed object became the selection";

    viewer->log.clear();
    // The press is again one short of the edge. Since the edge goes to the mouse, a click that
    // merely selects the object would shrink it by 1 if a mouse that has not moved were not
    // treated as no edit.
    mouse.script(FTypes::Point(99, 15), { { { 99, 15 } } });
    viewer->onMouseDown(FTypes::Point(99, 15));
    EXPECT_TRUE(viewer->log.empty()) << "released where it was pressed";
    mouse.script(FTypes::Point(150, 15), { { { 160, 15 } } });
    EXPECT_FALSE(viewer->onMouseDown(FTypes::Point(150, 15))) << "no object: no manipulator";
}

TEST_F(EditorTools, ALineDraggedToTheLeftStartsAtItsEndPoint)
{
    attach(new GLineTool(viewer));
    useMouse();
    // The horizontal order decides, not the order of drawing: the release at x = 10 lies left of
    // the press at x = 50, so it becomes the start and the press the end.
    mouse.script(FTypes::Point(50, 20), { { { 30, 25 } }, { { 10, 30 } } });
    ASSERT_TRUE(viewer->onMouseDown(FTypes::Point(50, 20)));
    EXPECT_EQ(viewer->log, std::vector<std::string> { "Edit/LineManipulation" });
    EXPECT_EQ(viewer->start, FTypes::Point(10, 30));
    EXPECT_EQ(viewer->end, FTypes::Point(50, 20));

    viewer->log.clear();
    mouse.script(FTypes::Point(50, 20), {});
    viewer->onMouseDown(FTypes::Point(50, 20));
    EXPECT_TRUE(viewer->log.empty()) << "a line of no length commits nothing";
}

TEST_F(EditorTools, DirectManipulationLocksTheAxisWhileCommandIsHeld)
{
    // Steps: Command pressed during the drag locks x; releasing frees both; again decides anew.
    class Recorder : public ToolsViewer
    {
    public:
        using ToolsViewer::ToolsViewer;
        void directManipulate(GManipulator*, const UPoint& p) override { points.emplace_back(p.x, p.y); }
        std::vector<FTypes::Point> points;
    };
    // The second viewer goes with root in TearDown, so the test does not release it.
    auto* recorder = new Recorder(FTypes::Rect(0, 0, 200, 100));
    root->addView(recorder);
    useMouse();
    const int32_t cmd = UInputState::kCommand;
    GDirectManipulator m(recorder, UPoint(50, 50), GDirectManipulator::kAxisLock, 0);
    mouse.script(FTypes::Point(50, 50),
                 { { { 60, 53 }, cmd }, { { 70, 80 }, cmd }, { { 70, 80 }, 0 }, { { 71, 80 }, 0 }, { { 75, 90 }, cmd } });
    ASSERT_TRUE(m.track());
    // At (60,53) x has gone 10 and y only 3, so y is held at 50, and it stays held at (70,80).
    // Without the key both axes are free. When the key returns at (75,90) the axis is chosen
    // again: y has gone 40 from the press and x 25, so x goes back to 50. The first entry is the
    // press itself.
    const std::vector<FTypes::Point> expected = { { 50, 50 }, { 60, 50 }, { 70, 50 }, { 70, 80 },
                                                  { 71, 80 }, { 50, 90 }, { 50, 90 } };
    EXPECT_EQ(recorder->points, expected) << "the repeated point is not announced; the end repeats the last";
}

// ---- The tools of an edit controller ----

// An edit controller that logs the "Select Tool" messages it gets.
class ToolsController : public GEditController
{
public:
    // Notes the index and still passes the message on, so the tool is really changed.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("Select Tool"))
            selects.push_back(int32_t(message->getInt("Index")));
        return GEditController::receiveMessage(message);
    }
    std::vector<int32_t> selects;
};

// A tool class with an identity of its own. Controllers keep one tool per class, so it can stand
// beside the select and line tools without being taken for one of them. The clone is needed
// because a viewer works with a copy of the controller's tool.
class ToolsPlainTool : public GTool
{
    CM_DECLARE_IDENTITY(ToolsPlainTool, GTool)
public:
    ToolsPlainTool() = default;
    ToolsPlainTool(const ToolsPlainTool&) = default;
    ToolsPlainTool* clone() const override { return new ToolsPlainTool(*this); }
};

class EditorToolSet : public EditorTools
{
protected:
    // The controller goes before the base fixture releases the viewer its unit was given. It is
    // null if a test never called build.
    void TearDown() override
    {
        if (controller)
            controller->release();
        EditorTools::TearDown();
    }
    // One unit with the tools (ownership passes) and the viewer taking its tool.
    GEditUnitController* build(std::initializer_list<GTool*> tools)
    {
        controller = new ToolsController;
        auto* unit = new GEditUnitController;
        for (GTool* t : tools)
            unit->addTool(t);
        // Set before the unit joins the controller, so the viewer is ready for the first tool,
        // which the tests find in it right after build.
        viewer->setViewerFlags(GViewer::kTakesUnitTool, true);
        unit->addViewer(viewer);
        controller->addUnit(unit);
        return unit;
    }
    // Asks with "CanInterpret" and performs with "Interpret"; both carry the same kind of action,
    // so a test can compare the two answers.
    int32_t send(const char* what, const char* name, const char* category = "Tool")
    {
        auto* action = new GAction(category, name);
        FMessage message(what);
        // The 1 hands the new action over to the message, which is why nothing is released here.
        // Objects that stay with their owner are set with 0 in the other tests.
        message.setObject("Action", action, 1);
        return controller->receiveMessage(&message);
    }
    // A position in the controller's whole list of tools, hidden ones included.
    int32_t current() { return controller->getToolValue()->getValue(); }

    ToolsController* controller = nullptr;
};

TEST_F(EditorToolSet, NextPreviousAndNumberedCommandsWrapAndStayInRange)
{
    build({ new GSelectTool, new GLineTool });
    EXPECT_EQ(current(), 0);
    EXPECT_TRUE(viewer->getTool()->isTypeOf("GSelectTool")) << "the first tool is given to the viewer";
    struct Case
    {
        int32_t from;
        const char* command;
        int32_t to;
    };
    // With two tools, next from 1 wraps to 0 and previous from 0 wraps to 1. Numbers in commands
    // count from 1 and positions from 0, so "Tool 1" means 0; "Tool 7" is beyond the end and is
    // cut to the last tool. "Curve Tool" reaches the line tool by name.
    const Case cases[] = {
        { 1, "Next Tool", 0 }, { 0, "Previous Tool", 1 }, { 0, "Tool 7", 1 }, { 1, "Tool 1", 0 }, { 0, "Curve Tool", 1 },
    };
    for (const Case& c : cases) {
        controller->selectTool(c.from);
        EXPECT_EQ(send("CanInterpret", c.command), 1) << c.command;
        EXPECT_EQ(current(), c.from) << "asking changes nothing";
        EXPECT_EQ(send("Interpret", c.command), 1) << c.command;
        EXPECT_EQ(current(), c.to) << c.command;
    }
    // The last case left position 1 current, hence the line tool.
    EXPECT_TRUE(viewer->getTool()->isTypeOf("GLineTool"));
    EXPECT_NE(viewer->getTool(), controller->getCurrentTool()) << "the viewer holds a copy";
    EXPECT_EQ(send("CanInterpret", "Nothing Such"), 0);
}

TEST_F(EditorToolSet, RepeatingTheCurrentToolsCommandCyclesItsOptionsAndTheViewersFollow)
{
    // The unit takes over the reference, but line stays readable while the controller lives. The
    // viewer holds a copy, so the test reads both to see that an option reaches each of them.
    auto* line = new GLineTool;
    line->addOption("a", 10, nullptr, nullptr);
    line->addOption("b", 20, nullptr, nullptr);
    line->addOption("c", 30, nullptr, nullptr);
    build({ new GSelectTool, line });
    // The first "Tool 2" changes the tool. Sent again, it steps the option instead: from index 1
    // to 2, with tag 30, and then round to 0, with tag 10.
    send("Interpret", "Tool 2");
    ASSERT_TRUE(viewer->getTool()->isTypeOf("GLineTool"));
    controller->setToolOption(1);
    EXPECT_EQ(viewer->getTool()->getOptionTag(), 20);
    send("Interpret", "Tool 2");
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(line->getOptionIndex(), 2);
    EXPECT_EQ(viewer->getTool()->getOptionTag(), 30);
    send("Interpret", "Tool 2");
    EXPECT_EQ(viewer->getTool()->getOptionTag(), 10) << "past the last option comes the first";
    EXPECT_EQ(controller->getToolOption(), 0);
}

TEST_F(EditorToolSet, OneToolPerClassAndHiddenToolsCountInPositions)
{
    auto* hidden = new ToolsPlainTool;
    hidden->toolFlags |= GTool::kHidden;
    build({ hidden, new GSelectTool, new GLineTool });
    auto* second = new GEditUnitController;
    second->addTool(new GSelectTool);
    second->addTool(new GSizeTool);
    controller->addUnit(second);
    // The positions are hidden tool 0, select tool 1, line tool 2 and size tool 3, which makes
    // four out of the five tools added.
    CmLinkedList all;
    ASSERT_TRUE(controller->collectTools(all, true));
    EXPECT_EQ(all.getCount(), 4) << "the second unit's select tool is the first unit's";
    EXPECT_EQ(all.at(1), controller->getUnit(0)->getTools().at(1));
    CmLinkedList shown;
    controller->collectTools(shown, false);
    EXPECT_EQ(shown.getCount(), 3);
    FMessage select("Select Tool");
    // Index 1 means the select tool only because the hidden tool still occupies 0. Counted among
    // the shown tools it would be the line tool.
    select.setInt("Index", 1);
    EXPECT_EQ(controller->receiveMessage(&select), 1);
    EXPECT_TRUE(controller->getCurrentTool()->isTypeOf("GSelectTool"));
    select.setInt("Index", 9);
    controller->receiveMessage(&select);
    EXPECT_EQ(current(), 3) << "past the end: the last tool";
}

TEST_F(EditorToolSet, TheToolStateStoresOptionsAndRestoresOnlyValidPositions)
{
    auto* line = new GLineTool;
    line->addOption("a", 10, nullptr, nullptr);
    line->addOption("b", 20, nullptr, nullptr);
    auto* hidden = new ToolsPlainTool;
    hidden->toolFlags |= GTool::kHidden;
    build({ new GSelectTool, line, hidden });
    send("Interpret", "Tool 2");
    controller->setToolOption(1);
    FAttributes stored;
    ASSERT_TRUE(controller->storeToolState(stored));
    // The state keeps positions: that of the current tool, and under each tool's name the index of
    // its option. For the line tool this is 1, not the tag 20.
    EXPECT_EQ(stored.getInt64("SelectedToolIndex"), 1);
    EXPECT_EQ(stored.getInt64("Curve Tool"), 1);
    EXPECT_EQ(stored.getInt64("Select Tool"), -1) << "a tool without options stores -1";

    // Both values are moved away first, so a load that did nothing would be noticed.
    controller->selectTool(0);
    controller->setToolOption(0);
    EXPECT_TRUE(controller->loadToolState(stored));
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(line->getOptionIndex(), 1);
    // 5 lies past the end, -1 before the start, and 2 is the hidden tool. All fall back to the
    // first tool while the load still answers true. Tool 1 is selected ahead of each load so that
    // the fallback can be seen.
    for (int64_t bad : { int64_t(5), int64_t(-1), int64_t(2) }) {
        FAttributes list;
        list.setIntAttribute("SelectedToolIndex", bad);
        controller->selectTool(1);
        EXPECT_TRUE(controller->loadToolState(list));
        EXPECT_EQ(current(), 0) << bad;
    }
    FAttributes empty;
    EXPECT_FALSE(controller->loadToolState(empty));
}

TEST_F(EditorToolSet, AToolPopupOverFiveToolsLaysOutRowsOfFourAndOne)
{
    skinWithBitmaps({ { "bmOnOffButtonToolBox", UPoint(31, 121) } });
    build({ new GSelectTool, new GSizeTool, new GDrawTool, new GLineTool, new ToolsPlainTool });
    GToolPopup* popup = GToolPopup::open(controller, true);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getSubviewCount(), 5);
    std::vector<FTypes::Point> places;
    for (UView* v : *popup->getSubviews())
        places.emplace_back(v->getFrame().left, v->getFrame().top);
    // The strip of 31 by 121 gives steps of 31 - 1 = 30 across and (121 - 1) / 4 = 30 down. Four
    // buttons fill the first row, up to x = 120, and the fifth begins the second row at y = 30.
    const std::vector<FTypes::Point> expected = { { 0, 0 }, { 30, 0 }, { 60, 0 }, { 90, 0 }, { 0, 30 } };
    EXPECT_EQ(places, expected) << "steps of the strip's width - 1 and (height - 1) / 4";
    EXPECT_EQ(GToolPopup::buttonsPerRow(10), 5);
    EXPECT_EQ(GToolPopup::buttonsPerRow(11), 6);

    // The release over the third button clicks it: "Select Tool" reaches the controller later.
    popup->onMouseUp(FTypes::Point(75, 15));
    EXPECT_TRUE(controller->selects.empty()) << "posted, not sent";
    // No event loop runs here, so the queue is emptied by hand. The point (75,15) lies in the
    // button from x = 60 to 90, whose position is 2.
    gMessenger->deliverPosted();
    EXPECT_EQ(controller->selects, std::vector<int32_t> { 2 });
    EXPECT_EQ(current(), 2);
}

TEST_F(EditorToolSet, APopupSkipsHiddenToolsButNumbersThemAndStaysEmptyWithoutItsBitmap)
{
    auto* hidden = new ToolsPlainTool;
    hidden->toolFlags |= GTool::kHidden;
    build({ hidden, new GSelectTool, new GLineTool });
    // Tried before the skin is set, since the button size comes from the bitmap. The result is
    // null and not a pop-up without buttons, so callers have to check it.
    EXPECT_EQ(GToolPopup::open(controller, false), nullptr) << "no skin bitmap: nothing to show";
    skinWithBitmaps({ { "bmOnOffButtonToolBox", UPoint(31, 121) } });
    GToolPopup* popup = GToolPopup::open(controller, false);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getSubviewCount(), 2);
    auto* first = static_cast<GToolButton*>(popup->getSubviews()->at(0));
    // The tag is the position with the hidden tool counted, 1 and not 0, so it names the same tool
    // as the controller's own numbering.
    EXPECT_EQ(first->getValue()->getTag(), 1);
    EXPECT_TRUE(first->getTool()->isTypeOf("GSelectTool"));
    popup->close();
}

TEST_F(EditorToolSet, TheToolBoxHasAButtonPerToolAndTheHiddenOnesTakeNoSpace)
{
    skinWithBitmaps({ { "bmToolButton", UPoint(24, 96) }, { "bmOptionToolButton", UPoint(36, 96) } });
    auto* hidden = new ToolsPlainTool;
    hidden->toolFlags |= GTool::kHidden;
    auto* line = new GLineTool;
    line->addOption("a", 1, nullptr, nullptr);
    build({ hidden, new GSelectTool, line });
    URadioGroup* group = controller->createToolGroup(FTypes::Rect(5, 5, 200, 40));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getSubviewCount(), 3);
    std::vector<FTypes::Rect> frames;
    for (UView* v : *group->getSubviews())
        frames.push_back(v->getFrame());
    // The hidden tool keeps its place as the first subview but has an empty frame, so subview
    // indexes still match tool positions. The strips are 96 high, which gives buttons of 96 / 4 =
    // 24; the tool with an option takes the wider bitmap and is 36 wide. The frames are relative
    // to the group, so its origin (5,5) does not appear.
    const std::vector<FTypes::Rect> expected = { { 0, 0, 0, 0 }, { 0, 0, 24, 24 }, { 36, 0, 72, 24 } };
    EXPECT_EQ(frames, expected);
    // The group was never added to a parent view, so it is released here.
    group->release();
}

TEST_F(EditorToolSet, ARightClickOpensThePopupOnlyByThePreferenceAndTheModifiers)
{
    skinWithBitmaps({ { "bmOnOffButtonToolBox", UPoint(31, 121) } });
    build({ new GSelectTool, new GLineTool });
    struct Case
    {
        bool preference;
        int32_t modifiers;
        bool opens;
    };
    // The pop-up opens by the preference without a key, or by Control without the preference.
    // Command suppresses it even though the preference is on.
    const Case cases[] = { { false, 0, false }, { true, UInputState::kCommand, false }, { true, 0, true },
                           { false, UInputState::kControl, true } };
    for (const Case& c : cases) {
        gPopupToolboxOnRightClick = c.preference;
        UInputState::setKeyModifiers(c.modifiers);
        FMessage click("RightMouseClick");
        click.setObject("MouseView", viewer, 0);
        const int32_t answer = controller->receiveMessage(&click);
        // The message does not hand back the pop-up, so it is looked for among the windows of the
        // desktop. It is closed at once so that the next case does not count it again.
        bool opened = false;
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                if (w->isVisible() && w->isKindOf("GToolPopup")) {
                    opened = true;
                    w->close();
                }
        EXPECT_EQ(opened, c.opens) << c.preference << " " << c.modifiers;
        EXPECT_EQ(answer == 1, c.opens) << "without the pop-up the click goes on to the units";
    }
    // The preference is a global and has to be off again for the tests that follow.
    gPopupToolboxOnRightClick = false;
}

// ---- Context menus ----

// A unit that can perform the commands named.
class ToolsCommandUnit : public GEditUnitController
{
public:
    // Judges a command by its name alone, whatever its category. A "ContextMenu" message gets -1
    // as a refusal or 0 for no opinion; other messages are answered with 0 and do not reach the
    // base class.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("ContextMenu"))
            return refuse ? -1 : 0;
        if (!message->isName("CanInterpret"))
            return 0;
        auto* action = cmCast<GAction>(message->getObject("Action"));
        return action && names.count(action->getName()) ? 1 : 0;
    }
    std::set<std::string> names;
    bool refuse = false;
};

class EditorContextMenu : public EditorTools
{
protected:
    // The controller finds the commands through the window passed in the message, so the bar has
    // to be set on that window.
    void SetUp() override
    {
        EditorTools::SetUp();
        controller = new GEditController;
        unit = new ToolsCommandUnit;
        controller->addUnit(unit);
        window = new AppShownWindow(FTypes::Rect(0, 0, 300, 200), "doc", 0);
        bar = new UMenuBar;
        window->setMenuBar(bar);
    }
    // The bar is taken off the window before it is released. The commands go after it, since the
    // items of its menus refer to them.
    void TearDown() override
    {
        window->setMenuBar(nullptr);
        bar->release();
        window->release();
        controller->release();
        for (GCommand* c : commands)
            c->release();
        EditorTools::TearDown();
    }
    // Each pair is a category and a name, and the name serves as the title too. The item's number
    // is the count of commands so far in the whole test, so it does not repeat from one menu to
    // the next.
    UMenu* menu(const char* title, std::initializer_list<std::pair<const char*, const char*>> items)
    {
        auto* m = new UMenu(title);
        for (const auto& item : items) {
            commands.push_back(new GCommand(item.first, item.second));
            m->addItem(item.second, int32_t(commands.size()), commands.back());
        }
        return m;
    }
    // Sends the context menu through the controller and turns the result into text. A sub-menu
    // becomes "Title [a, b]", one level deep, so a menu nested further would show by its title
    // only. The controller's result is kept in answer until the next call.
    std::vector<std::string> fill(UContextMenu& context)
    {
        FMessage message("ContextMenu");
        // The context menu lives on the caller's stack and the window belongs to the fixture, so
        // neither is handed over to the message.
        message.setObject("ContextMenu", &context, 0);
        message.setObject("Window", window, 0);
        answer = controller->receiveMessage(&message);
        std::vector<std::string> titles;
        UMenu* m = context.getMenu();
        for (int32_t i = 0; i < m->countItems(); ++i) {
            UMenuItem* item = m->getItem(i);
            std::string title = item->getTitle();
            if (UMenu* sub = item->getSubMenu()) {
                title += " [";
                for (int32_t j = 0; j < sub->countItems(); ++j)
                    title += std::string(j ? ", " : "") + sub->getItem(j)->getTitle();
                title += "]";
            }
            titles.push_back(title);
        }
        return titles;
    }

    GEditController* controller = nullptr;
    ToolsCommandUnit* unit = nullptr;
    UWindow* window = nullptr;
    UMenuBar* bar = nullptr;
    std::vector<GCommand*> commands;
    int32_t answer = 0;
};

TEST_F(EditorContextMenu, OneCommandIsAnEntryThreeASubMenuAndFileNever)
{
    bar->addMenu(menu("File", { { "File", "Close" }, { "File", "Save" } }));
    bar->addMenu(menu("Edit", { { "Edit", "Cut" }, { "Edit", "Paste" } }));
    bar->addMenu(menu("Zone", { { "Zone", "Split" }, { "Zone", "Join" }, { "Zone", "Trim" }, { "Zone", "Fade" } }));
    // "Paste" is missing, so Edit is left with one command and shrinks to a single entry, while
    // Zone keeps three of its four. "Close" and "Save" can be performed, so File is absent by rule
    // and not for want of commands.
    unit->names = { "Close", "Save", "Cut", "Split", "Join", "Trim" };
    UContextMenu empty("Popup Menu", nullptr);
    EXPECT_EQ(fill(empty), (std::vector<std::string> { "Edit - Cut", "Zone [Split, Join, Trim]" }));
    EXPECT_EQ(answer, 1);

    UContextMenu held("Popup Menu", nullptr);
    held.addItem("Mine");
    EXPECT_EQ(fill(held), (std::vector<std::string> { "Mine", "~-~", "Edit - Cut", "Zone [Split, Join, Trim]" }))
        << "one separator ahead of the controller's first entry";

    unit->names = { "Close" };
    UContextMenu nothing("Popup Menu", nullptr);
    nothing.addItem("Mine");
    EXPECT_EQ(fill(nothing), std::vector<std::string> { "Mine" }) << "no entry, no separator";
}

TEST_F(EditorContextMenu, SubMenusLandAtTheTopAndCheckedItemsStayChecked)
{
    UMenu* edit = menu("Edit", { { "Edit", "Cut" } });
    edit->getItem(0)->setChecked(true);
    UMenu* more = menu("More", { { "Edit", "Copy" }, { "Edit", "Paste" } });
    // With a single command this menu becomes the entry "Deeper - Delete" inside its parent, by
    // the same rule as at the top level.
    more->appendMenuItem(menu("Deeper", { { "Edit", "Delete" } }));
    edit->appendMenuItem(more);
    // "Fade" cannot be performed. A sub-menu holding nothing else still appears, without items,
    // whereas the bar menu "Bare" with the same content is left out.
    edit->appendMenuItem(menu("Empty", { { "Edit", "Fade" } }));
    bar->addMenu(edit);
    bar->addMenu(menu("Bare", { { "Edit", "Fade" } }));
    unit->names = { "Cut", "Copy", "Paste", "Delete" };
    UContextMenu context("Popup Menu", nullptr);
    EXPECT_EQ(fill(context), (std::vector<std::string> { "Edit - Cut", "More [Copy, Paste, Deeper - Delete]", "Empty []" }))
        << "a sub-menu of a bar menu lands at the top, deeper ones inside their parent's; a bar menu without commands adds nothing";
    EXPECT_TRUE(context.getMenu()->getItem(0)->isChecked());
    EXPECT_FALSE(context.getMenu()->getItem(1)->getSubMenu()->getItem(0)->isChecked());
}

TEST_F(EditorContextMenu, TheUnitsRefusalWinsAndTheNoCommandsFlagAddsNothing)
{
    bar->addMenu(menu("Edit", { { "Edit", "Cut" } }));
    unit->names = { "Cut" };
    unit->refuse = true;
    UContextMenu refused("Popup Menu", nullptr);
    EXPECT_EQ(fill(refused), std::vector<std::string> { "Edit - Cut" }) << "the entries stay in the caller's menu";
    EXPECT_EQ(answer, -1);
    unit->refuse = false;
    // With this flag the answer is 1 although nothing was added, so the result alone does not tell
    // whether the menu has entries.
    controller->setFlags(GEditController::kNoContextCommands);
    UContextMenu flagged("Popup Menu", nullptr);
    EXPECT_TRUE(fill(flagged).empty());
    EXPECT_EQ(answer, 1);
}

// ---- Drag feedback ----

TEST_F(EditorTools, TheOutlineKeepsTheGrabOffsetToTheMouseAndLeavesNoPixelsBehind)
{
    // Comparing pixels needs a platform window, so the test builds its own window and viewer; the
    // local viewer hides the fixture's member of that name.
    auto* window = new AppShownWindow(FTypes::Rect(0, 0, 200, 100), "viewer", 0);
    window->createPlatformWindow();
    auto* viewer = new ToolsViewer(FTypes::Rect(0, 0, 200, 100));
    window->addView(viewer);
    window->show();
    // Painted once before anything is recorded, so the reference picture shows a finished viewer.
    window->drawEvent(FTypes::Rect(0, 0, 200, 100));
    ToolsObject* a = viewer->addObject("a", FTypes::Rect(20, 10, 40, 30));
    ToolsObject* b = viewer->addObject("b", FTypes::Rect(45, 10, 60, 20));
    viewer->select({ a, b });
    // 32 lies 12 to the right of the selection's left edge at 20. The feedback is given no point
    // when it is made, so the mouse position has to be set before that for the offset to be right.
    FTypes::Point grab(32, 15);
    viewer->localToGlobal(grab);
    gController->setMousePosition(grab);
    auto* pack = new UDragPack(viewer->getSelection(), viewer, 0);
    auto* feedback = new GDragFeedback(viewer, pack);
    EXPECT_EQ(pack->getDragRect(), FTypes::Rect(20, 10, 60, 30));
    EXPECT_EQ(feedback->getGrabOffset().x, 12);
    // Pending immediate drawing is presented first; otherwise paint that has not reached the
    // platform window would be missed by the comparison.
    auto platformPixels = [&] {
        window->presentImmediateDrawing();
        platform::ui::HeadlessBackend::WindowRecord r;
        environment->ui->getWindowRecord(window->getPlatformWindow(), r);
        return r.pixels;
    };
    const std::vector<uint32_t> before = platformPixels();
    feedback->show(pack, viewer);
    // The left edge stays 12 behind the mouse: 60 gives 48, 90 gives 78 and 150 gives 138. The
    // width remains that of the selection, 60 - 20 = 40.
    for (int32_t x : { 60, 90, 150 }) {
        FTypes::Point mouseAt(x, 40);
        viewer->localToGlobal(mouseAt);
        feedback->move(pack, viewer, mouseAt);
        FTypes::Rect outline;
        feedback->drawFrame(pack, outline, false);
        EXPECT_EQ(outline.left, x - 12) << x;
        EXPECT_EQ(outline.getWidth(), 40);
    }
    UTransparentWindow* overlay = feedback->getOverlayWindow();
    ASSERT_NE(overlay, nullptr) << "the outline is drawn on an overlay";
    EXPECT_EQ(platformPixels(), before) << "the viewer's own pixels are never painted";
    feedback->hide(pack, viewer);
    // The window's own pixels cannot show what is left on an overlay, so the overlays are laid
    // over a copy of them before the second comparison. A pixel takes four bytes, hence rows of
    // width * 4.
    std::vector<uint32_t> composed = platformPixels();
    const FTypes::Rect frame = window->getFrame();
    UTransparentWindow::compositeOverlays(window, reinterpret_cast<uint8_t*>(composed.data()), frame.getWidth(),
                                          frame.getHeight(), frame.getWidth() * 4);
    EXPECT_EQ(composed, before) << "after leaving, the window with its overlays looks as without the drag";
    // The feedback goes before the pack it was built on, and both before the window they were
    // shown in.
    delete feedback;
    pack->release();
    window->close();
}

TEST_F(EditorTools, AForeignDragUsesTheViewersRectangleAndAHeldAxisKeepsTheStart)
{
    class ForeignViewer : public ToolsViewer
    {
    public:
        using ToolsViewer::ToolsViewer;
        bool getObjectRect(CmObject* object, FTypes::Rect& out) override
        {
            // Asked about the pack itself, the viewer gives the size it would show for it, 25 by
            // 8. Its own objects are still looked up as usual.
            if (!cmCast<UDragPack>(object))
                return ToolsViewer::getObjectRect(object, out);
            out = FTypes::Rect(0, 0, 25, 8);
            return true;
        }
    };
    auto* foreign = new ForeignViewer(FTypes::Rect(0, 0, 200, 100));
    root->addView(foreign);
    gController->setMousePosition(FTypes::Point(5, 5));
    // A pack without a selection and without a source view, so there are no rectangles to take an
    // outline from.
    auto* pack = new UDragPack(nullptr, nullptr, 0);
    GDragFeedback feedback(foreign, pack);
    EXPECT_EQ(feedback.extent, UPoint(25, 8));
    UPoint at;
    feedback.computePosition(pack, FTypes::Point(70, 30), at);
    EXPECT_EQ(at, UPoint(70, 30));
    // With no grab offset to keep, the mouse position becomes the top left corner: (70,30) plus
    // the extent of 25 by 8 gives (70,30,95,38). The position is stored by hand because
    // computePosition only returns it.
    feedback.position = at;
    FTypes::Rect outline;
    feedback.drawFrame(pack, outline, false);
    EXPECT_EQ(outline, FTypes::Rect(70, 30, 95, 38));
    pack->release();
}

} // namespace
