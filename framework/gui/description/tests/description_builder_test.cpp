// Templates built into views: binding, control flow, the controller's say,
// the view every node kind makes, and the kinds' words and stored forms.
#include "description_builder_support.h"
#include "description_fixture_skin.h"
#include "framework/gui/views/uscaledimage.h"

#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ucolumnscontroller.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/uintvalue.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace {

using DescriptionBuilder = DescriptionTest;

// A view made by a registered class, named by the class it stands for.
UView* builderStandIn(FViewNode* node, IController*)
{
    // The "made " prefix marks a view as coming from this maker: a node named "ctl" gives a view
    // named "made ctl", the name EveryViewKindMakesItsClass looks up.
    return new UView(node->getRect(), (std::string("made ") + node->getName()).c_str());
}

void builderRegisterStandIns()
{
    // A function static, so the registration runs once per process however many fixtures are
    // built.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Only for a class no layer has: a stand-in stays registered for the
    // rest of the process and would shadow the real class in later tests.
    UIWizard::registerControlClass("TestControl", &builderStandIn);
}

// Searches depth first, the root itself before its subviews, so of several views with one name the
// first in tree order wins. A null root gives null, which lets callers pass a failed build; the
// name must not be null, since it goes straight to strcmp. The result is borrowed from the tree.
UView* findNamed(UView* root, const char* name)
{
    if (!root)
        return nullptr;
    // Views without a name are passed over here, but their subviews are still searched.
    if (root->getName() && std::strcmp(root->getName(), name) == 0)
        return root;
    if (const auto* list = root->getSubviews())
        for (UView* v : *list)
            if (UView* found = findNamed(v, name))
                return found;
    return nullptr;
}

// The first view made for a node of that name: its value's name decides.
UView* findBound(UView* root, const char* valueName, BuilderController& controller)
{
    auto it = controller.values.find(valueName);
    // A name the test never added to the controller ends the search before any view is looked at.
    if (it == controller.values.end() || !root)
        return nullptr;
    // Compares the value objects by address, not by content: the fixture's integer values all have
    // the range 0 to 10, so nothing else tells them apart. The kind check comes first because the
    // cast to UControl is valid only after it.
    if (root->isKindOf("UControl") && static_cast<UControl*>(root)->getValue() == it->second)
        return root;
    if (const auto* list = root->getSubviews())
        for (UView* v : *list)
            if (UView* found = findBound(v, valueName, controller))
                return found;
    return nullptr;
}

class BuiltFixture
{
public:
    explicit BuiltFixture(const char* templateName)
    {
        builderRegisterStandIns();
        wizard = builderLoad(kFixtureSkin);
        // Must come before the build, because a film strip knob without a size takes its size from
        // the bitmap: in this 8 x 32 strip one frame is 8 x 16, half its height.
        builderGivePixels(wizard, "pix", 8, 32);
        // Each name gets a value object of its own, which is what findBound relies on. The
        // controller takes the references and releases them in its destructor.
        for (const char* name : { "tx", "ed", "vb", "sl", "kn", "knstrip", "sw", "swbits", "swtext", "xt", "bs", "bd" })
            controller.addValue(name, new UIntValue(0, 10));
        matrix = new UMatrixValue;
        controller.addValue("mx", matrix);
        controller.subs["cv"] = &customController;
        UIDescription::setScriptCompiler(&builderCompileScript);
        // With no target view passed, the new view's reference belongs to the fixture.
        view = wizard->createView(templateName, &controller, nullptr);
    }
    ~BuiltFixture()
    {
        UIDescription::setScriptCompiler(nullptr);
        settings->release();
        // The build may have failed and left null. Done in the destructor body, so the view is let
        // go before the members are destroyed and the controller releases the values bound to it.
        if (view)
            view->release();
    }
    UIWizard* wizard;
    BuilderController controller;
    // Must stay declared above customController: members are initialised in declaration order, and
    // the next initialiser reads this pointer.
    BuilderCustomSettings* settings = new BuilderCustomSettings;
    BuilderObjectController customController { settings };
    // Borrowed: the controller's "mx" entry holds the reference, so the fixture does not release
    // it.
    UMatrixValue* matrix = nullptr;
    UView* view = nullptr;
};

TEST_F(DescriptionBuilder, EveryViewKindMakesItsClass)
{
    BuiltFixture built("allviews");
    ASSERT_NE(built.view, nullptr);
    EXPECT_STREQ(built.view->getClassName(), "UBaseView");
    EXPECT_EQ(built.view->getFrame(), URect(0, 0, 640, 480));
    // Each line holds the class, a space and the quoted name. The searches below put a space after
    // the class so that a longer class name cannot match: "UTextEdit " is not found in
    // "UTextEditorView 'x'".
    std::string dump = builderDump(built.view);
    // Views that bind no value are found by their names and titles.
    struct Named
    {
        const char* name;
        // Compared as the exact class name, so a view of a derived class would fail.
        const char* className;
    } named[] = {
        { "Plain", "UView" },          { "made ctl", "UView" },
        { "Frame", "UFrame" },
        { "Some text", "UTextView" },
    };
    for (const Named& n : named) {
        UView* v = findNamed(built.view, n.name);
        ASSERT_NE(v, nullptr) << n.name << "\n" << dump;
        EXPECT_STREQ(v->getClassName(), n.className) << n.name;
    }
    // A link node is a real link: its label shows the address ("%url").
    UView* label = findNamed(built.view, "mailto:me@example.org");
    ASSERT_NE(label->getParent(), nullptr);
    // The name found belongs to the label inside the link, so the link itself is one step up.
    EXPECT_STREQ(label->getParent()->getClassName(), "ULinkView");
    struct Bound
    {
        const char* value;
        const char* className;
    } bound[] = {
        { "tx", "UTextDisplay" }, { "ed", "UTextEdit" },        { "vb", "UValueBox" },
        { "sl", "USlider" },      { "kn", "UKnob" },            { "knstrip", "UAnimatedKnob" },
        { "sw", "UTransparentButton" }, { "swbits", "USwitch" }, { "swtext", "UTextSwitch" },
        { "bs", "UBitmapScale" }, { "bd", "UBitmapDisplay" },
    };
    for (const Bound& b : bound) {
        // These controls are looked up by the value they hold, so a hit also proves that the name
        // in the skin was bound through the controller.
        UView* v = findBound(built.view, b.value, built.controller);
        ASSERT_NE(v, nullptr) << b.value << "\n" << dump;
        EXPECT_STREQ(v->getClassName(), b.className) << b.value;
    }
    // The other kinds, by class in the tree.
    for (const char* className : { "USeparatorView", "UAlignView", "UTextButton", "UHelpButton", "UCheckBox",
                                   "URadioButton", "URadioGroup", "UScrollBar", "URationalValueBox", "UUpDownBox",
                                   "UOptionMenu", "UOptionToggle", "UScaledImage", "ULabel", "URowColumn",
                                   "URackView", "UListBox", "UProgressBar", "UScrollDisplay", "USizeHandle",
                                   "UAlternateView", "UExpandView", "UTabView", "UExtensibleView", "UHoverPad",
                                   "UPathSelectorView", "UGraphicsView", "UCustomView" })
        EXPECT_NE(dump.find(std::string(className) + " "), std::string::npos) << className << "\n" << dump;
    // Links and text editors come from their own layers' classes.
    for (const char* className : { "ULinkView", "UTextEditorView" })
        EXPECT_NE(dump.find(std::string(className) + " "), std::string::npos) << className << "\n" << dump;
    // The table over the matrix value, with the column of its "columns" node.
    UMatrixView* table = built.matrix->getDefinition()->getView();
    // The table is reached through the matrix value's definition, so this also shows that the view
    // was attached to the value and not merely put in the tree.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getFrame(), URect(190, 260, 270, 300));
    ASSERT_NE(table->getColumnList(), nullptr);
    EXPECT_EQ(table->getColumnList()->getCount(), 1);
    ASSERT_EQ(built.matrix->getDefinition()->getColumnCount(), 1);
    // The same bits that "bitmap|edit" gives for a column in
    // StyleWordsCountWholeAndWriteBackAsRead.
    EXPECT_EQ(built.matrix->getDefinition()->getColumn(0)->getStyle(), 0x10010);
    EXPECT_NE(built.matrix->getDefinition()->getColumn(0)->getBitmap(), nullptr);
    // A knob with a film strip and no size takes one frame's size at 0, 0.
    EXPECT_EQ(findBound(built.view, "knstrip", built.controller)->getFrame(), URect(0, 0, 8, 16));
    // The radio group stacks its buttons: tops 0 and 24.
    UView* one = findNamed(built.view, "One");
    UView* two = findNamed(built.view, "Two");
    if (one && two) {
        EXPECT_EQ(one->getFrame().top, 0);
        EXPECT_EQ(two->getFrame().top, 24);
    }
    // The template, the expand view's content and the extensible view's base.
    EXPECT_EQ(built.controller.templatesBuilt, 3);
}

// A size of "*" stays 2147483647 as read; a view fitted around it, or
// placed after it, ends at the edge of the coordinate range instead of
// wrapping (UBSan stops at the first wrap).
TEST_F(DescriptionBuilder, AnUnboundedSizeFitsAndPlacesToTheEdgeOfTheCoordinateRange)
{
    // The largest int32_t. Adding any positive position to it overflows, so each sum of an origin
    // and such a size has to be clamped. In the second case 40 + 2147483647 must give the edge,
    // while 30 + 20 gives the ordinary bottom of 50.
    constexpr int32_t kEdge = 2147483647;
    const struct
    {
        const char* skin;
        bool lastView; // the last view built, else the template's own
        int32_t top, right, bottom; // a right of 0: the view's own width
    } cases[] = {
        // Fitted around an extended extensible view at 40.
        { "<template name=\"base\" size=\"0,0,60,40\"/><template name=\"ext\" size=\"0,0,50,40\"/>"
          "<template name=\"main\" size=\"40,40,0,0\"><extensible name=\"ctrl:int:0:1:1\" size=\"40,0,*,*\" "
          "style=\"right|separator|resize\" base=\"base\" extension=\"ext\"/></template>",
          false, 40, kEdge, kEdge },
        { "<template name=\"main\"><view name=\"wide\" size=\"40,30,*,20\"/></template>", false, 0, kEdge, 50 },
        // Stacked after a button of unbounded height.
        { "<template name=\"main\" size=\"0,0,100,100\"><radiogroup name=\"ctrl:int:0:2:0\" size=\"0,0,100,100\" "
          "align=\"vert\" spacing=\"10\"><radiobutton name=\"a\" size=\"0,0,20,*\"/>"
          "<radiobutton name=\"b\" size=\"0,5,20,10\"/></radiogroup></template>",
          true, kEdge, 0, kEdge },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        // Every case loads its own skin, which replaces the description the previous case left in
        // the global wizard.
        builderLoad(std::string("<skin>") + c.skin + "</skin>");
        BuilderController controller;
        UView* view = UIWizard::getInstance()->createView("main", &controller, nullptr);
        ASSERT_NE(view, nullptr);
        const UView* shown = view;
        // Goes down through the last subview of each level until a view has none. In the third
        // case that leads from the template to the radio group to button "b", whose top would be
        // 2147483647 plus the spacing of 10 and is held at the edge.
        while (c.lastView && shown->getSubviews() && !shown->getSubviews()->empty())
            shown = shown->getSubviews()->back();
        const FTypes::Rect f = shown->getFrame();
        EXPECT_EQ(f.top, c.top);
        EXPECT_EQ(f.bottom, c.bottom);
        // Zero stands for "not compared", so a case cannot expect a right edge of exactly 0.
        if (c.right != 0) {
            EXPECT_EQ(f.right, c.right);
        }
        view->release();
    }
}

TEST_F(DescriptionBuilder, ValuesBindThroughTheControllerAndSharedNamesComeFirst)
{
    // One slider for each source of a value: a name the controller knows, a "ctrl:" name that
    // describes its own value, and a name nobody answers. In "ctrl:int:0:10:3" the last two
    // numbers come back below as maximum 10 and value 3.
    builderLoad("<skin><template name=\"t\" size=\"0,0,100,100\">"
                "<slider name=\"level\" size=\"0,0,50,10\"/>"
                "<slider name=\"ctrl:int:0:10:3\" size=\"0,20,50,30\"/>"
                "<slider name=\"nothing\" size=\"0,40,50,50\"/>"
                "</template></skin>");
    // This controller notes every name passed to findValue in asked, so the test can check
    // afterwards that no name starting with "ctrl:" got there.
    BuilderController controller;
    controller.addValue("level", new UIntValue(0, 20));
    UView* view = UIWizard::getInstance()->createView("t", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    // A reference into the view, usable only until the release at the end.
    const auto& list = *view->getSubviews();
    ASSERT_EQ(list.size(), 3u);
    // The unchecked cast holds because the template contains nothing but sliders. The index
    // follows the order of the nodes in the skin.
    auto valueOf = [&](size_t i) { return static_cast<UControl*>(list[i])->getValue(); };
    // Equal addresses: the slider uses the controller's own object, not a copy with the same
    // range.
    EXPECT_EQ(valueOf(0), controller.values["level"]);
    ASSERT_NE(valueOf(1), nullptr);
    EXPECT_EQ(valueOf(1)->getMax(), 10);
    EXPECT_EQ(valueOf(1)->getValue(), 3);
    // The shared value was not asked of the controller.
    for (const std::string& name : controller.asked)
        EXPECT_EQ(name.rfind("ctrl:", 0), std::string::npos);
    // An unbound control keeps a private value of 0..100.
    ASSERT_NE(valueOf(2), nullptr);
    EXPECT_EQ(valueOf(2)->getMin(), 0);
    EXPECT_EQ(valueOf(2)->getMax(), 100);
    view->release();
}

// A scroll display takes its node's step, distance and rate, the node's
// defaults where the skin names none; no mode value leaves it looping.
TEST_F(DescriptionBuilder, AScrollDisplayTakesItsNodesStepDistanceAndRate)
{
    builderLoad("<skin><template name=\"t\" size=\"0,0,200,60\">"
                "<scrolldisplay name=\"named\" size=\"0,0,200,20\" step=\"2\" distance=\"40\" rate=\"#1E\"/>"
                "<scrolldisplay name=\"bare\" size=\"0,30,200,50\"/>"
                "</template></skin>");
    BuilderController controller;
    UView* view = UIWizard::getInstance()->createView("t", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    const auto& list = *view->getSubviews();
    ASSERT_EQ(list.size(), 2u);
    // A checked cast, so a node that made another class gives null and stops at the assertion
    // below instead of being read as a scroll display.
    auto* named = dynamic_cast<UScrollDisplay*>(list[0]);
    auto* bare = dynamic_cast<UScrollDisplay*>(list[1]);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(named->getStep(), 2);
    EXPECT_EQ(named->getGap(), 40);
    // The "#" marks a hexadecimal number: #1E is 1 * 16 + 14 = 30.
    EXPECT_EQ(named->getTickInterval(), 30);
    EXPECT_EQ(named->getCurrentInterval(), 30u);
    EXPECT_EQ(named->getMode(), 0);
    EXPECT_TRUE(named->isRunning());
    // From here on the values the node has when the skin gives no attribute: step 1, no gap and
    // interval 0.
    EXPECT_EQ(bare->getStep(), 1);
    EXPECT_EQ(bare->getGap(), 0);
    EXPECT_EQ(bare->getTickInterval(), 0);
    view->release();
}

TEST_F(DescriptionBuilder, ControlFlowSubControllersAndTemplatesInViews)
{
    builderLoad(kFixtureSkin);
    BuilderController controller;
    BuilderController sub;
    sub.addValue("subvalue", new UIntValue(0, 1));
    // The controller does not own its sub-controllers: its destructor releases values only, so one
    // on the stack is fine here.
    controller.subs["sub"] = &sub;
    // A condition holds when its name is in the map, whatever number is stored. "ok1" is left out,
    // which makes the second iteration of the loops fail.
    controller.conditions = { { "ok0", 1 }, { "ok2", 1 }, { "ok3", 1 } };
    UView* view = UIWizard::getInstance()->createView("flow", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    std::string dump = builderDump(view);
    // An unknown sub-controller builds nothing of its subtree; a known one binds its values.
    EXPECT_EQ(dump.find("lost"), std::string::npos);
    bool subBound = false;
    // Looks at the template's direct subviews only, and compares by address with the value held by
    // the sub-controller, not by the outer one.
    for (UView* v : *view->getSubviews())
        subBound = subBound || (v->isKindOf("UControl") && static_cast<UControl*>(v)->getValue() == sub.values["subvalue"]);
    EXPECT_TRUE(subBound);
    // A view naming a 200 x 100 template at a position, with no size.
    UView* box = findNamed(view, "Box");
    ASSERT_NE(box, nullptr) << dump;
    // The position comes from the view and the size from the template it names: 30 + 200 = 230 and
    // 40 + 100 = 140.
    EXPECT_EQ(box->getFrame(), URect(30, 40, 230, 140));
    ASSERT_NE(findNamed(box, "inside"), nullptr);
    // Loops over 0..3 with the second iteration failing.
    struct Row
    {
        const char* name;
        int32_t top; // -1: not built
    } rows[] = {
        { "row0", 0 },  { "row1", -1 }, { "row2", 40 }, { "row3", 60 },  { "col0", 0 },   { "col1", -1 },
        { "col2", 20 }, { "col3", 40 }, { "stop0", 0 }, { "stop1", -1 }, { "stop2", -1 }, { "stop3", -1 },
    };
    // The three loops treat the failed iteration 1 differently. The "row" loop leaves its place
    // empty, so row2 stays at 2 * 20 = 40. The "col" loop closes the gap, so col2 moves up to 20
    // and col3 to 40. The "stop" loop ends there, so stop2 and stop3 are missing although their
    // conditions hold.
    for (const Row& r : rows) {
        UView* v = findNamed(view, r.name);
        if (r.top < 0) {
            EXPECT_EQ(v, nullptr) << r.name;
        } else {
            ASSERT_NE(v, nullptr) << r.name << "\n" << dump;
            EXPECT_EQ(v->getFrame().top, r.top) << r.name;
        }
    }
    // The wizard's variable stack is balanced after the build.
    EXPECT_EQ(UIWizard::getInstance()->popVariable(), nullptr);
    view->release();
}

TEST_F(DescriptionBuilder, ATemplateThatNamesItselfStopsAtItself)
{
    builderLoad(kFixtureSkin);
    BuilderController controller;
    UView* view = UIWizard::getInstance()->createView("self", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    // The inner use of the name adds no view at all, not even an empty one; without that stop the
    // build would go on nesting for ever.
    EXPECT_EQ(view->getSubviewCount(), 0);
    view->release();
}

TEST_F(DescriptionBuilder, TheControllerReplacesAndDropsViews)
{
    builderLoad("<skin><template name=\"t\" size=\"0,0,100,100\">"
                "<view name=\"custom\" size=\"0,0,10,10\"/>"
                "<button name=\"dropme\" size=\"0,20,10,30\"/>"
                "<button name=\"keep\" size=\"0,40,10,50\" title=\"Keep\"/>"
                "<listbox name=\"list\" size=\"0,60,10,70\"/>"
                "</template></skin>");
    BuilderController controller;
    // The maker is asked by node name. Returning null leaves the node to the normal build, as
    // happens with "keep"; "list" shows that a list box node can be replaced as well as a plain
    // view.
    controller.makeControl = [](FViewNode* node) -> UView* {
        std::string name = node->getName();
        if (name == "custom" || name == "list")
            return new UView(URect(1, 2, 3, 4), ("mine " + name).c_str());
        return nullptr;
    };
    // Sees every finished view, the template's included, and what it returns takes the view's
    // place in the build. Null means the view is left out.
    controller.onView = [](UView* view, FViewNode* node) -> UView* {
        return std::strcmp(node->getName(), "dropme") == 0 ? nullptr : view;
    };
    UView* view = UIWizard::getInstance()->createView("t", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    std::string dump = builderDump(view);
    EXPECT_NE(findNamed(view, "mine custom"), nullptr) << dump;
    EXPECT_NE(findNamed(view, "mine list"), nullptr) << dump;
    // Four nodes less the dropped button. The two custom views count like built ones.
    EXPECT_EQ(view->getSubviewCount(), 3) << dump;
    view->release();
}

TEST_F(DescriptionBuilder, ATargetViewLosesItsEarlierSubviews)
{
    builderLoad(kFixtureSkin);
    BuilderController controller;
    // Starts with another size and a subview of its own, so the test can tell what the build
    // replaces.
    auto* target = new UView(URect(0, 0, 10, 10));
    target->addView(new UView(URect(0, 0, 1, 1), "old"));
    UView* view = UIWizard::getInstance()->createView("box", &controller, target);
    // The build hands back the target itself, so both names stand for one object and it is
    // released once, at the end.
    EXPECT_EQ(view, target);
    EXPECT_EQ(findNamed(target, "old"), nullptr);
    EXPECT_NE(findNamed(target, "inside"), nullptr);
    // The target also gives up its own 10 x 10 frame for the template's size.
    EXPECT_EQ(target->getFrame(), URect(0, 0, 200, 100));
    target->release();
}

// ---- words

struct WordCase
{
    const char* element;
    // Reads the field under test from the node; null makes the loop skip the row.
    int32_t (*field)(FTagNode*);
    int32_t expected;
};

// Reads the style field of whichever node class declares one. Each case compares the exact type,
// which is what makes its cast valid; a new node kind with its own style field needs a case here.
int32_t styleOf(FTagNode* n)
{
    switch (n->getType()) {
    case FSwitchNode::kType:
        return static_cast<FSwitchNode*>(n)->style;
    case FSliderNode::kType:
        return static_cast<FSliderNode*>(n)->style;
    case FTemplateNode::kType:
        return static_cast<FTemplateNode*>(n)->style;
    case FColumnNode::kType:
        return static_cast<FColumnNode*>(n)->style;
    case FListBoxNode::kType:
        return static_cast<FListBoxNode*>(n)->style;
    case FAlignViewNode::kType:
        return static_cast<FAlignViewNode*>(n)->style;
    case FScrollBarNode::kType:
        return static_cast<FScrollBarNode*>(n)->style;
    case FUpDownBoxNode::kType:
        return static_cast<FUpDownBoxNode*>(n)->style;
    case FImageNode::kType:
        return static_cast<FImageNode*>(n)->style;
    case FFrameDecorNode::kType:
        return static_cast<FFrameDecorNode*>(n)->style;
    case FMultiPaneNode::kType:
        return static_cast<FMultiPaneNode*>(n)->style;
    default:
        // Kinds derived from the text display, such as the option menu and the edit field, share
        // its field and are caught here. Any other node gives -999, which no case expects, so a
        // wrong node fails the comparison.
        return n->isKindOf(FTextDisplayNode::kType) ? static_cast<FTextDisplayNode*>(n)->style : -999;
    }
}

// The counterpart of styleOf for the justification. It checks the three kinds with a field of
// their own first, then falls back to the text display family, with the same -999 for the rest.
int32_t justOf(FTagNode* n)
{
    if (n->getType() == FColumnNode::kType)
        return static_cast<FColumnNode*>(n)->just;
    if (n->getType() == FTextViewNode::kType)
        return static_cast<FTextViewNode*>(n)->just;
    if (n->getType() == FLabelNode::kType)
        return static_cast<FLabelNode*>(n)->just;
    return n->isKindOf(FTextDisplayNode::kType) ? static_cast<FTextDisplayNode*>(n)->just : -999;
}

// The node under test: the first child of the first template, or the template itself when it is
// empty. The skin must contain at least one template, since front() on an empty list is undefined.
// The node stays the description's.
FTagNode* firstNode(UIDescription* d)
{
    FTagNode* t = d->getRoot()->getTemplates()->children.front();
    return t->children.empty() ? t : t->children.front();
}

TEST_F(DescriptionBuilder, StyleWordsCountWholeAndWriteBackAsRead)
{
    // A missing attribute and an empty one differ: a plain switch has style 1, but style="" gives
    // 0. The option menu keeps its default bit beside other words, 0x10000 with "border" making
    // 0x10001, until "nopopdown" clears it. For justification "center" means 0 only when it stands
    // alone; joined with "wordwrap" it adds nothing and 0x40 remains.
    const WordCase cases[] = {
        { "<switch/>", styleOf, 1 },
        { "<switch style=\"\"/>", styleOf, 0 },
        { "<switch style=\"toggle\"/>", styleOf, 0x20000 },
        { "<switch style=\"commandmenu\"/>", styleOf, 6 },
        { "<switch style=\"button|push\"/>", styleOf, 0 },
        { "<switch style=\"clickthrough\"/>", styleOf, 0x2000 },
        { "<slider/>", styleOf, 0 },
        { "<slider style=\"horizontal-small\"/>", styleOf, 24 },
        { "<slider style=\"split-centered\"/>", styleOf, 0xC00000 },
        { "<slider style=\"lightstriplinearmax\"/>", styleOf, 0x10000 },
        { "<scrollbar style=\"vertical|horizontal\"/>", styleOf, 0 },
        { "<optmenu/>", styleOf, 0x10000 },
        { "<optmenu style=\"border\"/>", styleOf, 0x10001 },
        { "<optmenu style=\"nopopdown\"/>", styleOf, 0 },
        { "<optmenu/>", justOf, 1 },
        { "<optmenu just=\"center\"/>", justOf, 0 },
        { "<text/>", justOf, 0 },
        { "<edit style=\"border|immediate\"/>", styleOf, 0x8001 },
        { "<bitmaptext style=\"border|rotate-180\"/>", styleOf, 0x10001 },
        { "<updownbox style=\"updown\"/>", styleOf, 1 },
        { "<listbox style=\"vscroll|hlines|select|extLastCol\"/>", styleOf, 0x2 | 0x40000 | 0x80000 },
        { "<align/>", styleOf, 3 },
        { "<align style=\"top\"/>", styleOf, 3 },
        { "<align style=\"right|bottom\"/>", styleOf, 0xC },
        { "<image bitmap=\"x\" style=\"scale|keepaspect\"/>", styleOf, 0x101 },
        { "<decor style=\"groupframe dialogframe\"/>", styleOf, 2 },
        { "<decor style=\"framerect\"/>", styleOf, -3 },
        { "<multipane style=\"tabsTop|hideTabs\"/>", styleOf, 5 },
        { "<textview/>", justOf, 1 },
        { "<textview just=\"center|wordwrap\"/>", justOf, 0x40 },
        { "<label/>", justOf, 1 },
        { "<matrix><columns><column/></columns></matrix>", nullptr, 0 },
    };
    for (const WordCase& c : cases) {
        if (!c.field)
            continue;
        // The element is the template's only child, which is where firstNode looks.
        std::string text = std::string("<skin><template name=\"t\">") + c.element + "</template></skin>";
        DescriptionRead r(text);
        ASSERT_TRUE(r.ok) << c.element;
        FTagNode* node = firstNode(r.description);
        EXPECT_EQ(c.field(node), c.expected) << c.element;
        // Written and read again, the field stays.
        UIAttributes list;
        node->writeAttributes(list);
        // A fresh node of the same class, so any value it shows after reading came from its
        // defaults or the written attributes, not from the first node. The test owns it and
        // deletes it below.
        FTagNode* again = node->newInstance();
        again->readAttributes(list);
        // These two are written differently from how they read.
        if (std::strcmp(c.element, "<optmenu style=\"nopopdown\"/>") != 0
            && std::strcmp(c.element, "<multipane style=\"tabsTop|hideTabs\"/>") != 0) {
            EXPECT_EQ(c.field(again), c.expected) << c.element;
        }
        delete again;
    }
    // Template and column words.
    DescriptionRead t("<skin><template name=\"t\" style=\"dialogstyle|noframe\"/>"
                      "<template name=\"u\" style=\"panelstyle windowstyle\"/></skin>");
    ASSERT_TRUE(t.ok);
    // The bits of both words are combined; 0x400f2 is also the style the progress dialog's
    // template reports at the end of these tests.
    EXPECT_EQ(t.description->findTemplate("t")->style, 0x400f2 | 0x10000000);
    EXPECT_EQ(t.description->findTemplate("u")->style, 0xff);
    DescriptionRead m("<skin><template name=\"t\"><matrix><columns autosave=\"\"><column name=\"a\"/>"
                      "<column name=\"b\" style=\"bitmap|edit\" bitmap=\"pic\" just=\"center\"/></columns>"
                      "</matrix></template></skin>");
    ASSERT_TRUE(m.ok);
    // The matrix node's first child is its "columns" node, whose children are the columns in the
    // order of the text.
    FTagNode* columns = firstNode(m.description)->children.front();
    auto* a = static_cast<FColumnNode*>(columns->children[0]);
    auto* b = static_cast<FColumnNode*>(columns->children[1]);
    // A column that names no justification gets 1, not 0.
    EXPECT_EQ(a->just, 1);
    EXPECT_EQ(b->style, 0x10010);
    EXPECT_STREQ(b->getData(), "pic");
    UIAttributes written;
    b->writeAttributes(written);
    // Since a missing "just" reads as 1, a value of 0 has to be written out as a word; leaving it
    // out would turn a centred column into one with 1 on the next read.
    EXPECT_STREQ(written.findAttribute("just"), "center");
    UIAttributes listWritten;
    columns->writeAttributes(listWritten);
    // An empty name is left out on writing instead of being stored as an empty attribute.
    EXPECT_EQ(listWritten.findAttribute("autosave"), nullptr);
}

// ---- stored forms

// The dump without the attributes the binary form does not keep.
std::string builderWithoutUnstored(const std::string& dump)
{
    // Keyed by element name, as the dump prints it at the start of a line. An attribute the binary
    // form starts to keep should leave this table, or its loss would go unnoticed.
    static const std::map<std::string, std::vector<std::string>> dropped = {
        { "template", { "style", "buttons", "background-style", "sizelimit" } },
        { "optmenu", { "popup-size" } },
        { "slider", { "bitmap" } },
        { "switch", { "offset" } },
        { "progressbar", { "style" } },
        { "columns", { "style", "autosave" } },
        { "column", { "title", "just", "width", "minwidth", "tip", "style", "bitmap", "disable" } },
        { "for", { "range", "offset", "condition" } },
        { "scrolldisplay", { "bitmapfont" } },
    };
    std::istringstream in(dump);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // The indentation shows the depth and is kept, so the comparison still covers the shape of
        // the tree. Each line is expected to hold an element name.
        size_t indent = line.find_first_not_of(' ');
        // For an element without attributes the second find gives npos; the length is then still
        // larger than the line, and substr takes all that is left.
        std::string tag = line.substr(indent, line.find(' ', indent) - indent);
        auto it = dropped.find(tag);
        std::string kept = line.substr(0, indent) + tag;
        std::istringstream words(line.substr(indent + tag.size()));
        // Words are split at blanks, so a dropped attribute must have a value without any: what
        // follows a blank would count as a word of its own and be kept.
        for (std::string word; words >> word;) {
            std::string name = word.substr(0, word.find('='));
            // "focus" is dropped for every element, the others only under the element that lists
            // them.
            bool drop = name == "focus" || (it != dropped.end() && std::find(it->second.begin(), it->second.end(), name) != it->second.end());
            if (!drop)
                kept += " " + word;
        }
        out += kept + "\n";
    }
    return out;
}

TEST_F(DescriptionBuilder, EveryViewNodeRoundTripsThroughBothForms)
{
    DescriptionRead r(kFixtureSkin);
    ASSERT_TRUE(r.ok) << r.error << " " << r.errorLine;
    std::string before = descriptionDump(r.description);
    std::set<int32_t> kinds;
    // An explicit stack instead of recursion. The order of the visit does not matter, because only
    // the set of types is used.
    std::vector<FTagNode*> pending { r.description->getRoot() };
    while (!pending.empty()) {
        FTagNode* n = pending.back();
        pending.pop_back();
        // The family check lets in each class derived from the view node, and getType then gives
        // the exact kind, so many nodes of one kind count once.
        if (n->isKindOf(FViewNode::kType))
            kinds.insert(n->getType());
        pending.insert(pending.end(), n->children.begin(), n->children.end());
    }
    // Every view kind (separated, view to matrix, extensible to sizehandle).
    EXPECT_EQ(kinds.size(), 46u);

    // The written text reads back to the same tree.
    FMemoryStream out;
    ASSERT_TRUE(r.description->writeXml(&out, nullptr));
    // An empty stream may give a null pointer, and building a string from null is undefined, hence
    // the fallback. The size is passed because the data need not end in a zero.
    std::string text(out.getData() ? out.getData() : "", size_t(out.getSize()));
    DescriptionRead again(text);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(descriptionDump(again.description), before);

    // Each template's record reads back with the same fields, except those
    // the binary form does not keep.
    for (FTagNode* t : r.description->getRoot()->getTemplates()->children) {
        // A new stream for each template, so every record is read from its own start and a bad one
        // cannot shift those after it.
        FMemoryStream stream;
        ASSERT_TRUE(UIDescription::writeNodeRecord(stream, t));
        // Writing leaves the position behind the record; reading has to start at the front.
        stream.rewind();
        FTagNode* copy = UIDescription::readNodeRecord(stream);
        ASSERT_NE(copy, nullptr) << t->getName();
        std::string was;
        std::string is;
        descriptionDump(t, was);
        descriptionDump(copy, is);
        // Both dumps go through the same filter, so an attribute that comes back with its default
        // value on one side does not count as a difference.
        EXPECT_EQ(builderWithoutUnstored(is), builderWithoutUnstored(was)) << t->getName();
        // The node read back belongs to no description, so the test has to delete it.
        delete copy;
    }
}

} // namespace

// ---- the toolkit's own templates

namespace {

using DescriptionToolkitTemplates = DescriptionTest;

// A null view counts as not visible. The masked flag becomes a plain bool here, which is why the
// result can be compared directly with withFlag.
bool templatesVisible(UView* view)
{
    return view && (view->getFlags() & UView::kVisible);
}

TEST_F(DescriptionToolkitTemplates, TheProgressDialogShowsItsAbortOnlyWithACancelFlag)
{
    builderLoad(kFixtureSkin);
    // Declared outside the loop so that it outlives every dialog that is given its address.
    bool flag = false;
    for (bool withFlag : { false, true }) {
        auto* dialog = new UProgressDialog("Work", withFlag ? &flag : nullptr, 0);
        // The control is there in both cases; without a flag it is hidden, not missing.
        ASSERT_NE(dialog->getAbortControl(), nullptr) << withFlag;
        EXPECT_EQ(templatesVisible(dialog->getAbortControl()), withFlag);
        ASSERT_NE(dialog->getMainBar(), nullptr);
        // The template's content, not the built-in lines.
        EXPECT_EQ(dialog->getSubviewCount(), 1);
        if (!withFlag) {
            // A flag supplied after construction has to bring the hidden control up, just as one
            // given to the constructor does.
            dialog->setCancelFlag(&flag);
            EXPECT_TRUE(templatesVisible(dialog->getAbortControl()));
        }
        dialog->release();
    }
    EXPECT_EQ(UProgressDialog::getTemplateStyle(), 0x400f2);
}

TEST_F(DescriptionToolkitTemplates, ThePopupSliderTakesItsTemplatesSizeAndSlider)
{
    builderLoad(kFixtureSkin);
    // One value serves both popups. The test keeps its own reference until after the loop, so
    // releasing the first popup cannot end the value's life.
    auto* value = new UIntValue(0, 100);
    for (int32_t style : { 0, int32_t(UPopupSlider::kVerticalStyle) }) {
        auto* popup = new UPopupSlider(value, style);
        URect f = popup->getFrame();
        // The two styles use templates with swapped sides: 150 x 24 for style 0 and 24 x 150 for
        // the vertical one.
        EXPECT_EQ(f.getWidth(), style ? 24 : 150);
        EXPECT_EQ(f.getHeight(), style ? 150 : 24);
        std::string dump = builderDump(popup);
        EXPECT_NE(dump.find("USlider"), std::string::npos) << dump;
        popup->release();
    }
    value->release();
}

} // namespace

namespace {

// Notes the list view the dialog's template asked for.
class ColumnsProbe : public UColumnsController
{
public:
    using UColumnsController::UColumnsController;
    UView* createControl(FViewNode* node, CmObject* description) override
    {
        // The base class does the real work and the probe only looks at the result, so the dialog
        // gets the same view as without the probe.
        UView* made = UColumnsController::createControl(node, description);
        // Null means the base class had nothing to make for this node; the notes then keep their
        // earlier contents.
        if (made) {
            // Read at once, while the view is certain to exist: the test looks at these numbers
            // after the dialog has run. The cast relies on the base class making nothing but the
            // matrix view here.
            rows = static_cast<UMatrixView*>(made)->getRowCount();
            frame = made->getFrame();
        }
        return made;
    }
    // Stays -1 if no list was ever made, which no real row count can be.
    int32_t rows = -1;
    URect frame;
};

TEST_F(DescriptionToolkitTemplates, TheColumnsDialogBuildsItsListFromItsOwnText)
{
    auto* list = new UColumnList(0x1F);
    list->addColumn(40, "A", -1, 0);
    list->addColumn(50, "B", -1, 0);
    auto* probe = new ColumnsProbe(list, true);
    // No skin is loaded in this test, so the dialog cannot lean on a fixture template. The call
    // leaves the caller's reference alone: the probe is read and released afterwards.
    UColumnsController::runDialog(probe);
    // One row for each of the two columns added above.
    EXPECT_EQ(probe->rows, 2);
    EXPECT_EQ(probe->frame.getWidth(), 200);
    EXPECT_EQ(probe->frame.getHeight(), 300);
    probe->release();
    list->release();
}

} // namespace

namespace {

TEST_F(DescriptionToolkitTemplates, TheFindDialogTemplateBuildsItsFieldAndButtons)
{
    // Sizes of scheme metrics are read when the skin loads: an application scheme first.
    ASSERT_NE(UScheme::getCurrent(), nullptr);
    builderLoad(kFixtureSkin);
    BuilderController controller;
    // The names must match those in the template, since findBound looks up the buttons below
    // through these same entries.
    controller.addValue("findText", new UIntValue(0, 1));
    controller.addValue("findNext", new UIntValue(0, 1));
    controller.addValue("close", new UIntValue(0, 1));
    UView* view = UIWizard::getInstance()->createView("FindTextDialog", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    std::string dump = builderDump(view);
    EXPECT_NE(dump.find("UComboBox"), std::string::npos) << dump;
    UView* findNext = findBound(view, "findNext", controller);
    UView* close = findBound(view, "close", controller);
    ASSERT_NE(findNext, nullptr);
    ASSERT_NE(close, nullptr);
    // "findNext.bottom+5" places Close below Find Next.
    EXPECT_EQ(close->getFrame().top, findNext->getFrame().bottom + 5);
    // A frame of 320 x 90 placed at 50, 50, so the right edge is 370 and the bottom 140.
    EXPECT_EQ(view->getFrame(), URect(50, 50, 370, 140));
    view->release();
}

} // namespace
