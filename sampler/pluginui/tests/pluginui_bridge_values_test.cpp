// A component's controller and values behind views built from a template.
#include "pluginui_test_component.h"
#include "pluginui_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/uguidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/iattributes.h"
#include "sampler/pluginui/uplugincontroller.h"
#include "sampler/pluginui/uplugview.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plugtest;
using pluginuitest::pluginUIHeadless;

// Counts the change notices a toolkit value sends, as a bound control hears them.
class NoticeCounter : public CmObject
{
public:
    // Other messages are ignored, so a count of 1 means exactly one kChanged arrived since the
    // counter was added as a dependent.
    void update(CmObject*, int32_t message) override
    {
        if (message == kChanged)
            ++changes;
    }
    int32_t changes = 0;
};

// Searches depth first, the root included, and compares the value by identity. The kind check
// comes before the cast, since getValue exists only on controls. Null means no control in the tree
// holds this value.
UView* findControlOf(UView* root, CmObject* value)
{
    if (!root)
        return nullptr;
    if (root->isKindOf("UControl") && static_cast<UControl*>(root)->getValue() == value)
        return root;
    if (const auto* list = root->getSubviews())
        for (UView* v : *list)
            if (UView* found = findControlOf(v, value))
                return found;
    return nullptr;
}

// Depth first as above, but by class name. The root itself can be the match, and a view without a
// list of subviews ends its branch.
UView* findKind(UView* root, const char* kind)
{
    if (!root)
        return nullptr;
    if (root->isKindOf(kind))
        return root;
    if (const auto* list = root->getSubviews())
        for (UView* v : *list)
            if (UView* found = findKind(v, kind))
                return found;
    return nullptr;
}

class PluginBridgeValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pluginUIHeadless();
        controller = new TestController;
        // Starts at 10 in a range of 0 to 100. The numbers expected in the tests, such as 11 after
        // one wheel step, follow from this.
        volume = controller->add("volume", new TestValue(10, 0, 100));
    }
    // Undoes things in the reverse order of their making: the view, the service that built it,
    // then the controller. Tests that never build a template leave the first two null.
    void TearDown() override
    {
        if (view)
            view->release();
        if (service)
            service->release();
        controller->release();
    }

    // The component's template built through the description service it creates by id.
    UView* buildThroughService(const char* text, const char* templateName)
    {
        // The interface id doubles as the class id here; the newer face is then asked for on the
        // object made.
        FUnknown* made = FHostClasses::createInstance(IGuiDescription::iid);
        void* face = nullptr;
        if (!made || made->queryInterface(IGuiDescription2::iid, &face) != kResultOk)
            return nullptr;
        // The query added its own reference, which service now carries, so the first one can go.
        made->release();
        // Kept in the fixture because the lent view test uses it again after the build; TearDown
        // releases it.
        service = static_cast<IGuiDescription2*>(face);
        EXPECT_EQ(service->loadDescriptionText(text), 0);
        FUnknown* built = nullptr;
        // The service answers 0 for success, and any other number ends in a null view that the
        // caller's ASSERT catches.
        if (service->createView(templateName, static_cast<IPlugController*>(controller), &built) != 0)
            return nullptr;
        // The reference from createView passes to the caller, which stores it in view for TearDown
        // to release.
        return cmCast<UView>(built);
    }

    TestController* controller = nullptr;
    // Not released by the fixture: add() has handed it to the controller, and this pointer is only
    // for looking at what arrived.
    TestValue* volume = nullptr;
    IGuiDescription2* service = nullptr;
    UView* view = nullptr;
};

// The node's name is what ties the slider to the component's "volume" value. The template's 200 by
// 40 is the size that the lent view must report later.
const char kSliderTemplate[] = "<skin><template name=\"panel\" size=\"0,0,200,40\">"
                               "<slider name=\"volume\" size=\"10,10,180,16\" style=\"horizontal\"/>"
                               "</template></skin>";

TEST_F(PluginBridgeValues, ATemplateBuiltThroughTheServiceMirrorsTheComponentsValueBothWays)
{
    ensureHostClasses(IGuiDescription::iid);
    view = buildThroughService(kSliderTemplate, "panel");
    ASSERT_NE(view, nullptr);
    auto* base = cmCast<UBaseView>(view);
    ASSERT_NE(base, nullptr);
    // Goes through the controller of the built view, so the object found is the bridge's own value
    // and not the component's.
    CmObject* bound = base->getController() ? base->getController()->findValue("volume") : nullptr;
    auto* value = cmCast<UPluginValue>(bound);
    ASSERT_NE(value, nullptr);
    auto* slider = cmCast<UControl>(findControlOf(view, value));
    ASSERT_NE(slider, nullptr) << "a control bound to the component's value";
    EXPECT_EQ(slider->getIntValue(), 10);

    // A control edit reaches the component once.
    FMessage wheel("Wheel");
    // One step of the wheel takes the value from 10 to 11.
    wheel.setInt("Distance", 1);
    EXPECT_EQ(slider->receiveMessage(&wheel), 1);
    ASSERT_EQ(volume->sets.size(), 1u);
    // The flag beside the number is true for an edit made by the user through a control; the plain
    // setValue calls below arrive with false.
    EXPECT_EQ(volume->sets[0], std::make_pair(11, true));
    EXPECT_EQ(volume->plainSets, 0);
    // The edit is bracketed: editing is switched on before the new number and off after it.
    EXPECT_EQ(volume->edits, (std::vector<bool> { true, false }));

    // The same number again sends nothing; beyond the range it is bounded first.
    value->setValue(11);
    EXPECT_EQ(volume->sets.size(), 1u);
    // 250 is cut to the maximum of 100 before it is sent, and -5 below becomes 0.
    value->setValue(250);
    ASSERT_EQ(volume->sets.size(), 2u);
    EXPECT_EQ(volume->sets[1], std::make_pair(100, false));
    value->setValue(-5);
    EXPECT_EQ(volume->sets.back(), std::make_pair(0, false));

    // The component's own change reaches the control at once.
    NoticeCounter counter;
    // The counter stands beside the slider as a second dependent, so it hears what the slider
    // hears.
    value->addDependent(&counter);
    volume->change(42);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(slider->getIntValue(), 42);
    // The counter is a local while the value lives on until TearDown, so it must be taken off the
    // list before the test ends.
    value->removeDependent(&counter);
}

TEST_F(PluginBridgeValues, ATemplateAskedForAsAPlugViewComesAsALentViewThatUnwrapsToItself)
{
    ensureHostClasses(IGuiDescription::iid);
    // Building the view also fills service, which the calls below need.
    view = buildThroughService(kSliderTemplate, "panel");
    ASSERT_NE(view, nullptr);
    FUnknown* plug = nullptr;
    ASSERT_EQ(service->createPlugView("panel", static_cast<IPlugController*>(controller), &plug), 0);
    void* face = nullptr;
    ASSERT_EQ(plug->queryInterface(IPlugView2::iid, &face), kResultOk);
    // The query has added a reference for plugView, so this one is no longer needed.
    plug->release();
    auto* plugView = static_cast<IPlugView2*>(face);
    ViewRect size;
    EXPECT_EQ(plugView->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 200);
    EXPECT_EQ(size.bottom, 40);
    // Wrapping a lent view gives back the toolkit view inside it, not a wrapper around a wrapper,
    // hence the cast to UBaseView succeeds.
    UView* back = wrapPlugView(plugView);
    ASSERT_NE(cmCast<UBaseView>(back), nullptr);
    EXPECT_EQ(back->getFrame(), URect(0, 0, 200, 40));
    // The only release for the lent view: plugView gets none of its own.
    back->release();
    // A marker that is not null and is never followed. It shows that a failed call clears the
    // result itself instead of leaving it untouched.
    FUnknown* none = reinterpret_cast<FUnknown*>(1);
    EXPECT_EQ(service->createPlugView("missing", static_cast<IPlugController*>(controller), &none), 1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(PluginBridgeValues, ValuesWithoutALinkHearTheComponentThroughTheDependentsRegistry)
{
    TestValue* plain = controller->add("plain", new TestValue(3, 0, 7));
    // Both switches are set before findValue makes the bridge's value, so that it meets the
    // component's value without a link and without the extended face.
    plain->linkable = false;
    plain->extended = false;
    auto* pc = new UPluginController(static_cast<IPlugController*>(controller));
    auto* value = cmCast<UPluginValue>(pc->findValue("plain"));
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->hasExtendedValue());
    // No controller has linked itself to the value, so the change below can only arrive through
    // the dependents registry.
    EXPECT_TRUE(plain->controllers.empty());
    NoticeCounter counter;
    value->addDependent(&counter);
    plain->change(5);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(value->getValue(), 5);
    // Without the extended face the plain setter is used, for edits too.
    value->setValueNotify(6);
    // The value is already 6, so nothing is sent and the count of plain sets stays at 1.
    value->setValue(6);
    EXPECT_EQ(plain->plainSets, 1);
    EXPECT_TRUE(plain->sets.empty());
    FTypes::String text;
    value->toString(text);
    EXPECT_STREQ(text.text(), "6 units");
    value->removeDependent(&counter);
    // Comes before the two checks below, which look at what the bridge leaves behind once it is
    // gone.
    pc->release();
    // The controller let go of the value: no dependents are left behind.
    EXPECT_FALSE(getPlugDependencies()->hasDependents(static_cast<IValue*>(plain)));
    // The one reference left belongs to the test controller.
    EXPECT_EQ(plain->refs, 1);
}

TEST_F(PluginBridgeValues, RangeNormalizedNotifyAndEditingGoThroughTheExtendedFaceWhenThereIsOne)
{
    TestValue* plain = controller->add("plain", new TestValue(2, 0, 10));
    // Now the two values differ in the extended face alone, so each pair of checks below shows
    // what that face changes.
    plain->extended = false;
    auto* pc = new UPluginController(static_cast<IPlugController*>(controller));
    auto* full = cmCast<UPluginValue>(pc->findValue("volume"));
    auto* bare = cmCast<UPluginValue>(pc->findValue("plain"));
    ASSERT_NE(full, nullptr);
    ASSERT_NE(bare, nullptr);

    full->setNormalized(0.5f);
    // Half of the range 0 to 100 is 50, and the false says it is no user edit.
    EXPECT_EQ(volume->sets.back(), std::make_pair(50, false));
    EXPECT_FLOAT_EQ(full->getNormalized(), 0.5f);
    // With the extended face the new limits are kept, giving a range of 10 to 200.
    full->setMax(200);
    full->setMin(10);
    EXPECT_EQ(full->getMax(), 200);
    EXPECT_EQ(full->getMin(), 10);
    bare->setMax(200);
    EXPECT_EQ(bare->getMax(), 10) << "without the extended face the range is the component's";
    bare->setNormalized(0.5f);
    // Half of the component's range 0 to 10, which the refused maximum of 200 did not alter.
    EXPECT_EQ(plain->value, 5);
    EXPECT_FLOAT_EQ(bare->getNormalized(), 0.5f);

    full->enableNotify(false);
    EXPECT_FALSE(volume->notifying);
    EXPECT_EQ(volume->flagCalls, (std::vector<std::pair<int32_t, bool>> { { 1, false } }));
    // Switching notices reaches the component with or without the extended face, unlike the range
    // and the editing state.
    bare->enableNotify(true);
    EXPECT_EQ(plain->flagCalls, (std::vector<std::pair<int32_t, bool>> { { 1, true } }));

    full->setEditing(true);
    EXPECT_TRUE(volume->editing);
    EXPECT_TRUE(full->isEditing());
    full->setEditing(false);
    EXPECT_FALSE(full->isEditing());
    // No edit is recorded by the component here; the state lives only in the bridge's value.
    bare->setEditing(true);
    EXPECT_TRUE(bare->isEditing()) << "the value's own flag";
    EXPECT_TRUE(plain->edits.empty());
    pc->release();
}

TEST_F(PluginBridgeValues, TheSameNameGivesTheSameValueAndAToolkitValueComesBackAsItIs)
{
    // The test keeps the reference from new until its last line, because the controller below
    // holds only a bare pointer.
    auto* toolkitValue = new UIntValue(0, 5);
    struct Handing : TestController
    {
        UIntValue* own = nullptr;
        int32_t getValue(const char* name, IValue** value) override
        {
            if (name && std::strcmp(name, "own") == 0) {
                *value = static_cast<IValue2*>(own);
                return kResultOk;
            }
            return TestController::getValue(name, value);
        }
    };
    auto* handing = new Handing;
    handing->own = toolkitValue;
    handing->add("volume", new TestValue(1, 0, 9));
    auto* pc = new UPluginController(static_cast<IPlugController*>(handing));
    CmObject* first = pc->findValue("volume");
    // A second lookup returns the object made by the first, so everything bound to one name shares
    // one value.
    EXPECT_EQ(pc->findValue("volume"), first);
    EXPECT_EQ(pc->countValues(), 1);
    // The toolkit's own value is recognised and returned unwrapped. It is not added to the
    // bridge's values either, so the count stays at 1.
    EXPECT_EQ(pc->findValue("own"), toolkitValue);
    EXPECT_EQ(pc->findValue("own"), toolkitValue);
    EXPECT_EQ(pc->countValues(), 1);
    // A name the component does not know is asked again next time.
    const int32_t before = handing->lookups;
    EXPECT_EQ(pc->findValue("nothing"), nullptr);
    EXPECT_EQ(pc->findValue("nothing"), nullptr);
    // One lookup for each miss: a failed search is not remembered, so a value added later under
    // that name can still be found.
    EXPECT_EQ(handing->lookups, before + 2);
    // The bridge goes first, then the component's controller, and last the value it pointed to.
    pc->release();
    handing->release();
    toolkitValue->release();
}

TEST_F(PluginBridgeValues, CommandsMapTheComponentsAnswersAndOtherAnswersGoToTheParent)
{
    struct Parent : UDelegatingController
    {
        int32_t notify(FMessage*) override
        {
            ++asked;
            // The bridge itself answers 1 or -1 in these cases, so a 7 can only have come from the
            // parent.
            return 7;
        }
        CmObject* findValue(const char*) override { return nullptr; }
        int32_t asked = 0;
    } parent;
    auto* pc = new UPluginController(static_cast<IPlugController*>(controller));
    pc->setParentController(&parent);
    // The component's answer decides: kResultOk becomes 1, kResultFailed becomes -1, and the other
    // answers pass the message on. For example, kResultFalse for "CanInterpret" gives the parent's
    // 7 after one question.
    struct Case
    {
        const char* message;
        int32_t componentAnswer;
        int32_t expected;
        int32_t parentAsks;
    } cases[] = {
        { "CanInterpret", kResultOk, 1, 0 },
        { "CanInterpret", kResultFailed, -1, 0 },
        { "CanInterpret", kResultFalse, 7, 1 },
        { "Interpret", kResultOk, 1, 0 },
        { "Interpret", kResultFailed, -1, 0 },
        { "Interpret", 2, 7, 1 },
    };
    for (const Case& c : cases) {
        controller->commandAnswer = c.componentAnswer;
        // The count is compared for each case on its own, so it starts again from 0.
        parent.asked = 0;
        FMessage message(c.message);
        auto* action = new GAction("Edit", "Copy");
        message.setObject("Action", action, 1);
        EXPECT_EQ(pc->notify(&message), c.expected) << c.message << " " << c.componentAnswer;
        EXPECT_EQ(parent.asked, c.parentAsks) << c.message << " " << c.componentAnswer;
    }
    // The test controller notes a question with a question mark and a carried out command without
    // one. The first case was a question and the last a command.
    EXPECT_EQ(controller->asked.front(), "Edit/Copy?");
    EXPECT_EQ(controller->asked.back(), "Edit/Copy");
    // Without an action the question goes to the parent, the component is not asked.
    const size_t askedBefore = controller->asked.size();
    FMessage bare("CanInterpret");
    EXPECT_EQ(pc->notify(&bare), 7);
    EXPECT_EQ(controller->asked.size(), askedBefore);
    // The parent is a local object, so the bridge is cut loose from it before being released.
    pc->setParentController(nullptr);
    pc->release();
}

TEST_F(PluginBridgeValues, ApplyAndSelectionMessagesReachTheComponentWhenItListens)
{
    struct Listening : TestController, IApplyHandler, IMessageReceiver
    {
        // The extra faces show only while listens is set. Everything else, and both faces when it
        // is off, falls through to the base.
        int32_t queryInterface(const FUID& iid, void** obj) override
        {
            void* face = nullptr;
            if (listens && iid == IApplyHandler::iid)
                face = static_cast<IApplyHandler*>(this);
            else if (listens && iid == IMessageReceiver::iid)
                face = static_cast<IMessageReceiver*>(this);
            if (!face)
                return TestController::queryInterface(iid, obj);
            // A face handed out carries a reference for the caller, who must release it.
            addRef();
            *obj = face;
            return kResultOk;
        }
        // The struct inherits these methods from several interfaces. Sending them all to the base
        // keeps one count for the object, whichever face is used to release it.
        int32_t addRef() override { return TestController::addRef(); }
        int32_t release() override { return TestController::release(); }
        int32_t apply() override
        {
            ++applies;
            return applyAnswer;
        }
        int32_t receiveMessage(IMessage* message) override
        {
            // Only a message with this exact name counts, and a null message does not.
            received += message && message->isName("Selection Changed") ? 1 : 0;
            return kResultOk;
        }
        bool listens = true;
        int32_t applyAnswer = kResultOk;
        int32_t applies = 0;
        int32_t received = 0;
    };
    struct Parent : UDelegatingController
    {
        // 9 is an answer the bridge does not give by itself in these cases, so it marks a message
        // that went on to the parent.
        int32_t notify(FMessage*) override { return 9; }
        CmObject* findValue(const char*) override { return nullptr; }
    } parent;
    auto* listening = new Listening;
    auto* pc = new UPluginController(static_cast<IPlugController*>(listening));
    pc->setParentController(&parent);
    struct Case
    {
        const char* message;
        bool listens;
        int32_t applyAnswer;
        int32_t expected;
    } cases[] = {
        { "Apply", true, kResultOk, 1 },         { "Apply", true, kResultFalse, 1 },
        { "modal apply", true, kResultFailed, -1 }, { "Apply", false, kResultOk, 9 },
        { "Selection Changed", true, kResultOk, 1 }, { "Selection Changed", false, kResultOk, 9 },
        { "Something Else", true, kResultOk, 9 },
    };
    for (const Case& c : cases) {
        // Switched on the same object while the bridge lives, so the bridge has to look for the
        // face at each message and cannot rely on an earlier answer.
        listening->listens = c.listens;
        listening->applyAnswer = c.applyAnswer;
        FMessage message(c.message);
        // Only kResultFailed turns "Apply" into -1; kResultFalse still counts as handled and gives
        // 1. A component without the face leaves the message to the parent.
        EXPECT_EQ(pc->notify(&message), c.expected) << c.message << " " << c.listens;
    }
    // Two "Apply" cases and the "modal apply" case reached the handler; the case with listens off
    // did not.
    EXPECT_EQ(listening->applies, 3);
    EXPECT_EQ(listening->received, 1);
    pc->setParentController(nullptr);
    pc->release();
    // Each face the bridge asked for has been given back, leaving the reference from new.
    EXPECT_EQ(listening->refs, 1);
    listening->release();
}

TEST_F(PluginBridgeValues, ConditionsAreTheComponentsAloneAndSubControllersAreKept)
{
    struct Knowing : UDelegatingController
    {
        // Says yes to everything, so a false from the bridge proves that the parent was not
        // consulted.
        bool checkCondition(const char*) override { return true; }
        CmObject* findValue(const char*) override { return nullptr; }
    } parent;
    // The test holds its own reference to the inner controller and releases it at the end, apart
    // from the outer one.
    auto* inner = new TestController;
    controller->inner = inner;
    auto* pc = new UPluginController(static_cast<IPlugController*>(controller));
    pc->setParentController(&parent);
    EXPECT_TRUE(pc->checkCondition("hasFilter"));
    EXPECT_FALSE(pc->checkCondition("other"));
    controller->conditions = false;
    EXPECT_FALSE(pc->checkCondition("hasFilter")) << "the parent is not asked";
    IController* sub = pc->getController("inner");
    ASSERT_NE(sub, nullptr);
    // The wrapper around the inner controller is made once and handed out again on the next
    // request.
    EXPECT_EQ(pc->getController("inner"), sub);
    EXPECT_EQ(pc->getController("missing"), nullptr);
    // Without persistence no preset controller, and it is asked again next time.
    EXPECT_EQ(pc->getController("Preset"), nullptr);
    pc->setParentController(nullptr);
    pc->release();
    // Releasing the bridge also lets go of the kept sub controller and its hold on the component's
    // inner one.
    EXPECT_EQ(inner->refs, 1);
    inner->release();
}

TEST_F(PluginBridgeValues, TheNodeLentToTheViewFactoryReadsItsAttributes)
{
    auto* pc = new UPluginController(static_cast<IPlugController*>(controller));
    // The number is the attribute read as an integer: "#1F" is hexadecimal, 1 * 16 + 15 = 31,
    // while "12" is decimal. A text that is no number and a missing attribute both give the
    // fallback of -7.
    struct Case
    {
        const char* attribute;
        const char* text;
        int32_t number;
    } cases[] = {
        { " colour=\"#1F\"", "#1F", 31 },
        { " colour=\"12\"", "12", 12 },
        { " colour=\"none\"", "none", -7 },
        { "", "", -7 },
    };
    for (const Case& c : cases) {
        // The attribute is spliced into the node, so the last case, an empty text, leaves it out
        // altogether.
        std::string skin = std::string("<skin><template name=\"t\" size=\"0,0,100,100\">"
                                       "<control class=\"scope\" name=\"scope\" title=\"Scope\" size=\"5,6,40,30\"")
                         + c.attribute + "/></template></skin>";
        auto* wizard = new UIWizard;
        wizard->loadDescriptionText(skin.c_str());
        UView* built = wizard->createView("t", pc, nullptr);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(controller->nodeColour, c.text) << c.attribute;
        EXPECT_EQ(controller->nodeNumber, c.number) << c.attribute;
        EXPECT_EQ(controller->nodeTitle, "Scope");
        auto* plug = cmCast<UPlugView>(findKind(built, "UPlugView"));
        ASSERT_NE(plug, nullptr);
        // The size in the template is left, top, width and height, while the frame holds edges: 5
        // + 40 = 45 and 6 + 30 = 36.
        EXPECT_EQ(plug->getFrame(), URect(5, 6, 45, 36));
        // The view is named after the node's title, "Scope", and not after its name, "scope".
        EXPECT_STREQ(plug->getName(), "Scope");
        EXPECT_EQ(plug->getPlugView(), static_cast<IPlugView*>(controller->made));
        // The view and its wizard are made anew for each case, while the bridge is shared by all
        // of them and released after the loop.
        built->release();
        wizard->release();
    }
    pc->release();
}

TEST_F(PluginBridgeValues, TheFirstViewFactoryMakesPlugViewsAndItsConditionsCountWithoutAConditionHandler)
{
    struct FirstFactory : TestController, IPlugViewFactory
    {
        int32_t queryInterface(const FUID& iid, void** obj) override
        {
            // Only this face is added; the rest of the questions go to the base.
            if (iid == IPlugViewFactory::iid) {
                addRef();
                *obj = static_cast<IPlugViewFactory*>(this);
                return kResultOk;
            }
            return TestController::queryInterface(iid, obj);
        }
        int32_t addRef() override { return TestController::addRef(); }
        int32_t release() override { return TestController::release(); }
        int32_t createPlugView(const char* name, const ViewRect* rect, IPlugView** view) override
        {
            // Declining with a null view and kResultFalse leaves the node to the builder, which is
            // how "plain" becomes an ordinary view.
            if (!name || std::strcmp(name, "meter") != 0) {
                *view = nullptr;
                return kResultFalse;
            }
            // The new view starts at 0,0 and takes only the width and height of the rectangle
            // asked for, here 20 by 80.
            made = new TestPlugView(ViewRect { 0, 0, rect->right - rect->left, rect->bottom - rect->top });
            *view = made;
            return kResultOk;
        }
        using TestController::createPlugView;
        // Follows the result codes, not a truth value: 0 means the condition holds. A null term
        // gives 1.
        int32_t testCondition(const char* term) override { return term && std::strcmp(term, "wide") == 0 ? 0 : 1; }
        TestPlugView* made = nullptr;
    };
    auto* factory = new FirstFactory;
    factory->views = false;
    // With the base's condition answers off, the two checks below are decided by testCondition.
    factory->conditions = false;
    auto* pc = new UPluginController(static_cast<IPlugController*>(factory));
    EXPECT_TRUE(pc->checkCondition("wide"));
    EXPECT_FALSE(pc->checkCondition("narrow"));
    auto* wizard = new UIWizard;
    wizard->loadDescriptionText("<skin><template name=\"t\" size=\"0,0,100,100\">"
                                "<view name=\"meter\" title=\"Level\" size=\"0,0,20,80\"/>"
                                "<view name=\"plain\" size=\"30,0,20,20\"/>"
                                "</template></skin>");
    UView* built = wizard->createView("t", pc, nullptr);
    ASSERT_NE(built, nullptr);
    auto* plug = cmCast<UPlugView>(findKind(built, "UPlugView"));
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->getPlugView(), static_cast<IPlugView*>(factory->made));
    EXPECT_EQ(plug->getFrame(), URect(0, 0, 20, 80));
    // The meter from the component and the builder's view for "plain".
    EXPECT_EQ(built->getSubviewCount(), 2) << "the other node is the builder's own view";
    built->release();
    wizard->release();
    pc->release();
    // Checked after the bridge and the views are gone, when only the test's own reference may
    // remain.
    EXPECT_EQ(factory->refs, 1);
    factory->release();
}

TEST_F(PluginBridgeValues, APersistentComponentGetsOnePresetControllerAndStoresItsStateThroughIt)
{
    struct Persistent : TestController, IPlugPersistent
    {
        int32_t queryInterface(const FUID& iid, void** obj) override
        {
            // Being persistent is shown by this face alone; with it the bridge offers a "Preset"
            // controller.
            if (iid == IPlugPersistent::iid) {
                addRef();
                *obj = static_cast<IPlugPersistent*>(this);
                return kResultOk;
            }
            return TestController::queryInterface(iid, obj);
        }
        int32_t addRef() override { return TestController::addRef(); }
        int32_t release() override { return TestController::release(); }
        int32_t getClassId(FUID* id) override
        {
            *id = FUID(0x0BAD0BAD, 1, 2, 3);
            return kResultOk;
        }
        int32_t storeAttributes(IAttributes* list) override
        {
            if (refuse)
                return kResultFailed;
            // Stores the bytes of gain under a name that loadAttributes must repeat, with the same
            // size. Any answer other than kResultOk is reported as kResultFailed.
            return list->setBinary("Gain", &gain, sizeof gain, true) == kResultOk ? kResultOk : kResultFailed;
        }
        int32_t loadAttributes(IAttributes* list) override
        {
            return list->getBinary("Gain", &gain, sizeof gain) == kResultOk ? kResultOk : kResultFailed;
        }
        int32_t gain = 7;
        bool refuse = false;
    };
    auto* persistent = new Persistent;
    auto* pc = new UPluginController(static_cast<IPlugController*>(persistent));
    IController* presets = pc->getController("Preset");
    ASSERT_NE(presets, nullptr);
    // The preset controller is made once and then reused.
    EXPECT_EQ(pc->getController("Preset"), presets);
    // The list now holds a gain of 7, and the caller owns it until the release below.
    FAttributes* stored = pc->storePreset();
    ASSERT_NE(stored, nullptr);
    // Moved away from the stored number, so that the 7 seen afterwards can only come from the
    // restore.
    persistent->gain = 1;
    EXPECT_TRUE(pc->restorePreset(stored));
    EXPECT_EQ(persistent->gain, 7);
    // An object that is not an attribute list is turned down with false.
    EXPECT_FALSE(pc->restorePreset(static_cast<CmObject*>(pc)));
    stored->release();
    persistent->refuse = true;
    EXPECT_EQ(pc->storePreset(), nullptr) << "a refused store keeps nothing";
    pc->release();
    // The preset controller goes with the bridge and keeps no reference to the component.
    EXPECT_EQ(persistent->refs, 1);
    persistent->release();
}

} // namespace
