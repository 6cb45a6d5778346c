// The view kinds whose views live below the builder: the classes they are
// registered under make them from their nodes, or from a "control" node
// that names the class, and templates build into them when they ask.
#include "description_builder_support.h"

#include "framework/gui/controls/ualternateview.h"
#include "framework/gui/controls/uexpandview.h"
#include "framework/gui/controls/uhoverpad.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umultipane.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uextensibleview.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/utabview.h"

#include <cstring>

namespace {

using DescriptionKinds = DescriptionTest;

// Tells its dependents at once, not at the next idle pass.
UIntValue* kindsValue(int32_t maximum)
{
    // The value runs from 0 to the given maximum. The tests call setValueNotify and look at the
    // views on the next line, with no idle pass between, so without the immediate notice those
    // checks would see the old state.
    auto* value = new UIntValue(0, maximum);
    value->setImmediateNotify(true);
    return value;
}

// Searches depth first, testing the root before its subviews, and returns the first match in
// subview order. The comparison is with the exact text of getClassName, so a view that reports a
// derived class's name is passed over. A null root or no match gives null, which the callers'
// dynamic_cast passes on to their ASSERT_NE.
UView* kindsFind(UView* root, const char* className)
{
    if (!root)
        return nullptr;
    if (std::strcmp(root->getClassName(), className) == 0)
        return root;
    if (const auto* list = root->getSubviews())
        for (UView* v : *list)
            if (UView* found = kindsFind(v, className))
                return found;
    return nullptr;
}

// Builds the template "t" of the skin text for the controller.
class KindsBuild
{
public:
    // The controller is kept by address while the view is built, and its values must already be
    // added, because the nodes look them up by name at that moment. Tests declare the controller
    // before the KindsBuild, so the view is released first when the test ends.
    KindsBuild(const std::string& skin, BuilderController& controller)
    {
        builderLoad(skin);
        // The result can be null, so tests that go on to use the view assert on it before reaching
        // into its subviews.
        view = UIWizard::getInstance()->createView("t", &controller, nullptr);
    }
    ~KindsBuild()
    {
        // Gives back the reference that createView returned. The views found inside the tree are
        // borrowed from it and must not be used after this point.
        if (view)
            view->release();
    }
    // A copy would hold the same pointer and release the view a second time.
    KindsBuild(const KindsBuild&) = delete;
    KindsBuild& operator=(const KindsBuild&) = delete;
    UView* view = nullptr;
};

TEST_F(DescriptionKinds, EachKindMakesItsViewWithItsWordsAndValue)
{
    BuilderController controller;
    // The names match the name attributes of the four nodes below, which is how a node finds its
    // value.
    for (const char* name : { "alt", "hp", "mp", "tabs" })
        controller.addValue(name, new UIntValue(0, 5));
    // The two multipane nodes differ in style: the one with "tabsTop" is expected to become a
    // UMultiPane, the one with "hideFrame" a UTabView. Both are bound to the value named by their
    // node.
    KindsBuild built("<skin><template name=\"t\" size=\"0,0,300,200\">"
                     "<alternative name=\"alt\" size=\"0,0,50,50\" style=\"resizeToChild|limitLast\"/>"
                     "<hoverpad name=\"hp\" size=\"60,0,90,30\" style=\"modified\"/>"
                     "<multipane name=\"mp\" size=\"0,60,100,100\" style=\"tabsTop\" tabwidth=\"40\" title=\"Panes\"/>"
                     "<multipane name=\"tabs\" size=\"0,110,100,150\" style=\"hideFrame\"/>"
                     "</template></skin>",
                     controller);
    ASSERT_NE(built.view, nullptr);
    std::string dump = builderDump(built.view);
    auto* alt = dynamic_cast<UAlternateView*>(kindsFind(built.view, "UAlternateView"));
    ASSERT_NE(alt, nullptr) << dump;
    // Two style words set two separate bits, 0x1 and 0x8, which together make 0x9.
    EXPECT_EQ(alt->getStyle(), 0x9);
    EXPECT_EQ(alt->getValue(), controller.values["alt"]);
    auto* pad = dynamic_cast<UHoverPad*>(kindsFind(built.view, "UHoverPad"));
    ASSERT_NE(pad, nullptr) << dump;
    // "modified" alone gives 0x2. The next test adds "hesitate" and gets 0x3, so that word
    // contributes 0x1.
    EXPECT_EQ(pad->getPadFlags(), 0x2);
    EXPECT_EQ(pad->getValue(), controller.values["hp"]);
    auto* panes = dynamic_cast<UMultiPane*>(kindsFind(built.view, "UMultiPane"));
    ASSERT_NE(panes, nullptr) << dump;
    // The view's own name comes from the title attribute. The node's name "mp" serves to find the
    // value, as the next check shows.
    EXPECT_STREQ(panes->getName(), "Panes");
    EXPECT_EQ(panes->getValue(), controller.values["mp"]);
    auto* tabs = dynamic_cast<UTabView*>(kindsFind(built.view, "UTabView"));
    ASSERT_NE(tabs, nullptr) << dump;
    EXPECT_EQ(tabs->getValue(), controller.values["tabs"]);
}

// The style words "hesitate" and "modified" belong to the hoverpad kind. A general control node
// must still read them, and bind the value, once its class attribute names UHoverPad.
TEST_F(DescriptionKinds, AControlNodeNamingAKindsClassReadsTheKindsWords)
{
    BuilderController controller;
    controller.addValue("hp", new UIntValue(0, 1));
    KindsBuild built("<skin><template name=\"t\" size=\"0,0,100,100\">"
                     "<control name=\"hp\" class=\"UHoverPad\" size=\"0,0,30,30\" style=\"hesitate|modified\"/>"
                     "</template></skin>",
                     controller);
    auto* pad = dynamic_cast<UHoverPad*>(kindsFind(built.view, "UHoverPad"));
    ASSERT_NE(pad, nullptr) << builderDump(built.view);
    EXPECT_EQ(pad->getPadFlags(), 0x3);
    EXPECT_EQ(pad->getValue(), controller.values["hp"]);
    // A size attribute lists left, top, right and bottom edges, not a width and height:
    // "60,0,90,30" in the test above describes a pad 30 wide.
    EXPECT_EQ(pad->getFrame(), URect(0, 0, 30, 30));
}

// The two nodes cover the two ways to expand. "open" has a value in the controller and starts
// closed, while "now" has no value and expands through its style alone. Both share the template
// "content", which is 40 high.
const char kKindsExpandSkin[] = "<skin>"
                                "<template name=\"content\" size=\"0,0,80,40\"><view name=\"in\" title=\"in\" size=\"0,0,10,10\"/></template>"
                                "<template name=\"t\" size=\"0,0,100,200\">"
                                "<expandable name=\"open\" size=\"0,0,100,20\" style=\"title\" title=\"More\" "
                                "expandtemplate=\"content\" id=\"section\"/>"
                                "<expandable name=\"now\" size=\"0,100,100,120\" style=\"start-expand\" expandtemplate=\"content\"/>"
                                "</template></skin>";

TEST_F(DescriptionKinds, AnExpandViewBuildsItsTemplateOnExpanding)
{
    BuilderController controller;
    controller.addValue("open", kindsValue(1));
    KindsBuild built(kKindsExpandSkin, controller);
    ASSERT_NE(built.view, nullptr);
    // Collected in subview order, which follows the order of the nodes, so index 0 is "open" and
    // index 1 is "now".
    std::vector<UExpandView*> views;
    for (UView* v : *built.view->getSubviews())
        if (auto* e = dynamic_cast<UExpandView*>(v))
            views.push_back(e);
    ASSERT_EQ(views.size(), 2u) << builderDump(built.view);
    UExpandView* open = views[0];
    EXPECT_STREQ(open->getId(), "section");
    // No content exists before the first expansion; the template is built on demand.
    EXPECT_EQ(open->getContentView(), nullptr);
    EXPECT_EQ(open->getFrame().getHeight(), 20);

    // Setting the value to 1 is what expands the view. The notice arrives inside this call because
    // kindsValue made it immediate.
    controller.values["open"]->setValueNotify(1);
    ASSERT_NE(open->getContentView(), nullptr);
    EXPECT_TRUE(open->isExpanded());
    // The title part of 20 plus the content's 40 gives 60. The content therefore lies from 20 to
    // 60, and its width grows from the template's 80 to the view's 100.
    EXPECT_EQ(open->getFrame().getHeight(), 60);
    EXPECT_EQ(open->getContentView()->getFrame(), URect(0, 20, 100, 60));
    EXPECT_NE(builderDump(open).find("'in'"), std::string::npos);
    // Going back to 0 collapses the view to the 20 of its title part. Whether the content view is
    // kept is not checked here.
    controller.values["open"]->setValueNotify(0);
    EXPECT_FALSE(open->isExpanded());
    EXPECT_EQ(open->getFrame().getHeight(), 20);

    // "start-expand" builds its content while the template is built.
    EXPECT_TRUE(views[1]->isExpanded());
    EXPECT_NE(views[1]->getContentView(), nullptr);
}

// Of the four extensible nodes two can be built. "novalue" finds no value in the controller, and
// the last one reuses the value "more" but names a base template that does not exist. The "ext"
// template holds a separator of its own, so that a position inside the extension can be remembered
// as well as its width.
const char kKindsExtensibleSkin[] = "<skin>"
                                    "<template name=\"base\" size=\"0,0,60,40\"/>"
                                    "<template name=\"ext\" size=\"0,0,50,40\">"
                                    " <separated style=\"vertical\" min-topleft=\"5\" min-bottomright=\"5\">"
                                    "  <view name=\"upper\" title=\"upper\" size=\"0,0,50,18\" attach=\"left|right|top\"/>"
                                    "  <view name=\"lower\" title=\"lower\" size=\"0,22,50,40\" attach=\"all\"/>"
                                    " </separated>"
                                    "</template>"
                                    "<template name=\"wide\" size=\"0,0,500,40\"/>"
                                    "<template name=\"t\" size=\"0,0,300,100\">"
                                    "<extensible name=\"more\" size=\"0,0,200,100\" style=\"right|separator|remember-ext\" "
                                    "base=\"base\" extension=\"ext\"/>"
                                    "<extensible name=\"wide\" size=\"0,0,200,100\" style=\"left\" base=\"base\" extension=\"wide\"/>"
                                    "<extensible name=\"novalue\" size=\"0,0,200,100\" style=\"left\" base=\"base\" extension=\"ext\"/>"
                                    "<extensible name=\"more\" size=\"0,0,200,100\" style=\"left\" base=\"nobase\" extension=\"ext\"/>"
                                    "</template></skin>";

TEST_F(DescriptionKinds, AnExtensibleViewRemembersItsExtensionsSizeAndState)
{
    BuilderController controller;
    controller.addValue("more", kindsValue(1));
    controller.addValue("wide", kindsValue(1));
    KindsBuild built(kKindsExtensibleSkin, controller);
    ASSERT_NE(built.view, nullptr);
    std::vector<UExtensibleView*> views;
    for (UView* v : *built.view->getSubviews())
        if (auto* e = dynamic_cast<UExtensibleView*>(v))
            views.push_back(e);
    // Without a value, or without its base template, no view.
    ASSERT_EQ(views.size(), 2u) << builderDump(built.view);
    UExtensibleView* more = views[0];
    ASSERT_NE(more->getBaseView(), nullptr);
    // The base is built with the view, while the extension waits for its value to leave 0.
    EXPECT_EQ(more->getExtension(), nullptr);

    UValue* value = controller.values["more"];
    value->setValueNotify(1);
    UView* extension = more->getExtension();
    ASSERT_NE(extension, nullptr);
    // At the right, behind a separator.
    EXPECT_EQ(extension->getFrame().right, 200);
    int32_t width = extension->getFrame().getWidth();
    EXPECT_LE(width, 50);
    auto* outer = dynamic_cast<USeparatorView*>(more->getSeparator());
    ASSERT_NE(outer, nullptr);
    // The user widens the extension and moves the separator inside it.
    outer->moveBy(-20, false);
    ASSERT_EQ(extension->getFrame().getWidth(), width + 20);
    auto* inner = dynamic_cast<USeparatorView*>(kindsFind(extension, "USeparatorView"));
    ASSERT_NE(inner, nullptr) << builderDump(extension);
    // The position is read before and after the move. If the move were refused, the comparison at
    // the end would hold even with nothing remembered, so the test stops unless the two differ.
    int32_t innerBefore = inner->getPosition();
    inner->moveBy(12, false);
    int32_t innerMoved = inner->getPosition();
    ASSERT_NE(innerMoved, innerBefore);

    // Closing drops the extension, so the pointers to it and to its inner separator must not be
    // used again. Both are fetched anew after reopening.
    value->setValueNotify(0);
    EXPECT_EQ(more->getExtension(), nullptr);
    value->setValueNotify(1);
    extension = more->getExtension();
    ASSERT_NE(extension, nullptr);
    // The style word "remember-ext" is what this and the inner separator's check rely on: the
    // rebuilt extension takes the widened size, not the one from its template.
    EXPECT_EQ(extension->getFrame().getWidth(), width + 20);
    inner = dynamic_cast<USeparatorView*>(kindsFind(extension, "USeparatorView"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getPosition(), innerMoved);

    // Without "resize" an extension wider than the view leaves the base 10 pixels.
    controller.values["wide"]->setValueNotify(1);
    UExtensibleView* wide = views[1];
    ASSERT_NE(wide->getExtension(), nullptr);
    // The "wide" template is 500 across and the view 200. The base shrinks from its own 60 to 10,
    // and the view itself keeps its 200.
    EXPECT_EQ(wide->getBaseView()->getFrame().getWidth(), 10);
    EXPECT_EQ(wide->getFrame().getWidth(), 200);
}

TEST_F(DescriptionKinds, AMatrixNeedsAMatrixValueAndTakesItsColumnsFromTheFirstColumnsNode)
{
    BuilderController controller;
    // The pointers are kept because the test reaches the tables through the definitions of these
    // values, not by searching the view tree.
    auto* withColumns = new UMatrixValue;
    auto* without = new UMatrixValue;
    controller.addValue("table", withColumns);
    controller.addValue("bare", without);
    controller.addValue("plain", new UIntValue(0, 3));
    // Three cases in one skin: "table" has two columns nodes, "bare" has none, and "plain" is
    // bound to an integer value.
    KindsBuild built("<skin><template name=\"t\" size=\"0,0,300,300\">"
                     "<matrix name=\"table\" size=\"0,0,200,100\" style=\"title|vscroll\">"
                     " <columns style=\"move|size\">"
                     "  <column name=\"file\" title=\"File\" width=\"80\" minwidth=\"20\" style=\"text|edit\"/>"
                     "  <column name=\"on\" title=\"On\" width=\"30\" style=\"checkbox\" just=\"center\" disable=\"hideable\"/>"
                     " </columns>"
                     " <columns><column name=\"ignored\" title=\"Ignored\" width=\"10\"/></columns>"
                     "</matrix>"
                     "<matrix name=\"bare\" size=\"0,110,200,200\"/>"
                     "<matrix name=\"plain\" size=\"0,210,200,300\"/>"
                     "</template></skin>",
                     controller);
    ASSERT_NE(built.view, nullptr);
    // Over a value that is no matrix value, no table.
    EXPECT_EQ(built.view->getSubviewCount(), 2) << builderDump(built.view);
    UPlugMatrixDef* def = withColumns->getDefinition();
    // The definition belongs to the value and knows the view that shows it, and the view points
    // back to the same definition. Both directions are checked.
    UMatrixView* table = def->getView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getDefinition(), def);
    UColumnList* columns = table->getColumnList();
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->getCount(), 2);
    // The style "move|size" of the first columns node gives two bits, 1 and 2, together 3. The
    // second node has no style and does not change this.
    EXPECT_EQ(columns->getFlags(), 3);
    EXPECT_NE(table->getHeader(), nullptr);
    ASSERT_EQ(def->getColumnCount(), 2);
    EXPECT_STREQ(def->getColumn(0)->getName(), "file");
    // "text" and "edit" each add a bit, one in the low half and one in the high half of the
    // number.
    EXPECT_EQ(def->getColumn(0)->getStyle(), 0x10001);
    // "center" is stored as 0, so a zero here is a real setting and not a sign of a missing one.
    EXPECT_EQ(def->getColumn(1)->getJustification(), 0);
    // The search returns -1 for an unknown name. The column of the second columns node was
    // therefore not merged in.
    EXPECT_EQ(def->findColumn("ignored"), -1);
    // Rows the value sets reach the table.
    withColumns->setRowCount(4);
    EXPECT_EQ(table->getRowCount(), 4);

    // The view is still created without a columns node; what it lacks are column definitions and a
    // header.
    UMatrixView* plainTable = without->getDefinition()->getView();
    ASSERT_NE(plainTable, nullptr);
    // No column list given: the table's own single column, no definitions.
    EXPECT_EQ(without->getDefinition()->getColumnCount(), 0);
    EXPECT_EQ(plainTable->getHeader(), nullptr);
}

} // namespace

#include "framework/core/fmessage.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/ugraphicsview.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/views/udrawport.h"

namespace {

// The runner gets just the script and the view, with no place for a context, so calls are logged
// in a variable at file level. The pointers are borrowed and hold no reference, so they may be
// compared only while the view and description live.
std::vector<std::pair<CmObject*, UView*>> gKindsScriptRuns;

// Records the call in place of running the script, which lets the test count runs and see which
// view each was for.
void kindsRunScript(CmObject* script, UView* view)
{
    gKindsScriptRuns.emplace_back(script, view);
}

// "dial" is defined in the scripts section and "nosuch" is not, so the second node stays without a
// view even when scripts can be compiled.
const char kKindsGraphicsSkin[] = "<skin><scripts><script name=\"dial\">port.lineTo(5, 5);</script></scripts>"
                                  "<template name=\"t\" size=\"0,0,100,100\">"
                                  "<graphics name=\"g\" size=\"0,0,40,40\" title=\"Dial\" script=\"dial\">"
                                  " <view name=\"inside\" title=\"inside\" size=\"5,5,10,10\"/>"
                                  "</graphics>"
                                  "<graphics name=\"missing\" size=\"50,0,90,40\" script=\"nosuch\"/>"
                                  "</template></skin>";

TEST_F(DescriptionKinds, AGraphicsViewNeedsItsScriptAndRunsItAtEveryDraw)
{
    BuilderController controller;
    {
        // Without the script runtime the description compiles nothing: no view.
        KindsBuild built(kKindsGraphicsSkin, controller);
        ASSERT_NE(built.view, nullptr);
        EXPECT_EQ(built.view->getSubviewCount(), 0);
    }
    // Both hooks are static and outlive the test's objects. They are set after the first block,
    // which depends on their absence, and put back to null at the end so that they do not carry
    // over to other tests.
    UIDescription::setScriptCompiler(&builderCompileScript);
    UGraphicsView::setScriptRunner(&kindsRunScript);
    gKindsScriptRuns.clear();
    {
        // The skin is loaded a second time, now with the compiler in place, so that its script can
        // be compiled.
        KindsBuild built(kKindsGraphicsSkin, controller);
        ASSERT_EQ(built.view->getSubviewCount(), 1);
        auto* graphics = dynamic_cast<UGraphicsView*>(built.view->getSubviews()->front());
        ASSERT_NE(graphics, nullptr);
        EXPECT_STREQ(graphics->getName(), "Dial");
        // The node's children are built into it.
        EXPECT_EQ(graphics->getSubviewCount(), 1);
        CmObject* script = UIWizard::getInstance()->getDescription()->getScript("dial");
        EXPECT_EQ(graphics->getScript(), script);
        // Compiled once and kept.
        EXPECT_EQ(UIWizard::getInstance()->getDescription()->getScript("dial"), script);
        // Two draws must leave two entries in the log: the script is run again for each draw, not
        // once with its result kept.
        graphics->draw(graphics->getBounds());
        graphics->draw(graphics->getBounds());
        ASSERT_EQ(gKindsScriptRuns.size(), 2u);
        EXPECT_EQ(gKindsScriptRuns[0].first, script);
        EXPECT_EQ(gKindsScriptRuns[0].second, graphics);
    }
    UGraphicsView::setScriptRunner(nullptr);
    UIDescription::setScriptCompiler(nullptr);
}

TEST_F(DescriptionKinds, ACustomViewTakesItsSettingsFromTheControllerAndItsSpacingFromTheNode)
{
    // The test holds its own reference to the settings until the last line, so comparing the
    // pointer below is valid whatever the controllers and the view do with theirs.
    auto* settings = new BuilderCustomSettings;
    BuilderObjectController settingsController(settings);
    BuilderController controller;
    // The key is the name of the customview node. "nosettings" has no entry here, which is why a
    // single custom view is expected. The map holds the address of a local object, declared early
    // enough to outlive the view.
    controller.subs["tools"] = &settingsController;
    controller.addValue("open", kindsValue(1));
    KindsBuild built("<skin><template name=\"content\" size=\"0,0,40,30\"/>"
                     "<template name=\"t\" size=\"0,0,300,100\">"
                     "<customview name=\"tools\" size=\"0,0,200,60\" spacing=\"2,3,4,5\">"
                     " <expandable name=\"open\" size=\"0,0,50,20\" style=\"title\" expandtemplate=\"content\"/>"
                     " <expandable name=\"other\" size=\"0,0,50,20\" style=\"title\" expandtemplate=\"content\"/>"
                     "</customview>"
                     "<customview name=\"nosettings\" size=\"0,70,200,90\"/>"
                     "</template></skin>",
                     controller);
    ASSERT_NE(built.view, nullptr);
    ASSERT_EQ(built.view->getSubviewCount(), 1) << builderDump(built.view);
    auto* custom = dynamic_cast<UCustomView*>(built.view->getSubviews()->front());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->getSettings(), settings);
    // The custom view answers 1 to this message, which announces that it takes part in the
    // expanding of its children.
    FMessage aware("UExpandViewAware");
    EXPECT_EQ(custom->receiveMessage(&aware), 1);
    // Laid out in a row from the margins with the gap between.
    ASSERT_EQ(custom->getSubviewCount(), 2);
    UView* first = (*custom->getSubviews())[0];
    UView* second = (*custom->getSubviews())[1];
    // In spacing="2,3,4,5" the first two numbers are the left and top margins and the third is the
    // gap. A first child that is still 50 wide ends at 52, so the second begins at 56. The fourth
    // number is not checked.
    EXPECT_EQ(first->getFrame().left, 2);
    EXPECT_EQ(first->getFrame().top, 3);
    EXPECT_EQ(second->getFrame().left, first->getFrame().right + 4);
    // Expanding one makes the other collapse: the custom view groups them.
    auto* other = dynamic_cast<UExpandView*>(second);
    ASSERT_NE(other, nullptr);
    // "other" has no value in the controller, so it is expanded directly. It must be open first,
    // or its collapse below would prove nothing.
    other->setExpanded(true);
    ASSERT_TRUE(other->isExpanded());
    dynamic_cast<UExpandView*>(first)->toggle(0);
    EXPECT_TRUE(dynamic_cast<UExpandView*>(first)->isExpanded());
    EXPECT_FALSE(other->isExpanded());
    settings->release();
}

} // namespace

#include "framework/gui/app/udesktop.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowshape.h"

namespace {

// Four templates cover the combinations: a named shape, a background with a mask colour, both
// together, and a background without a mask. With both, the named shape wins over the one cut from
// the background.
const char kKindsShapeSkin[] = "<skin><resources>"
                               " <bitmap name=\"keyed\" path=\"keyed.png\" mask=\"#FF00FF\"/>"
                               " <bitmap name=\"plain\" path=\"plain.png\"/>"
                               " <shape name=\"outline\"><area bitmap=\"keyed\" attach=\"left|top\"/></shape>"
                               "</resources>"
                               "<template name=\"named\" size=\"0,0,60,40\" shape=\"outline\"/>"
                               "<template name=\"cut\" background=\"keyed\"/>"
                               "<template name=\"both\" background=\"keyed\" shape=\"outline\"/>"
                               "<template name=\"square\" background=\"plain\"/>"
                               "</skin>";

TEST_F(DescriptionKinds, TemplatesGiveTheirWindowsTheirShape)
{
    UIWizard* wizard = builderLoad(kKindsShapeSkin);
    UIDescription* description = wizard->getDescription();
    // The test writes no image files, so the bitmaps get their pixels here, before any view is
    // created from a template that uses them.
    builderGivePixels(wizard, "keyed", 30, 20);
    builderGivePixels(wizard, "plain", 30, 20);
    BuilderController controller;
    struct Case
    {
        const char* name;
        bool named;
        bool cut;
    } cases[] = { { "named", true, false }, { "cut", false, true }, { "both", true, false }, { "square", false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UView* view = wizard->createView(c.name, &controller, nullptr);
        ASSERT_NE(view, nullptr);
        // Read after the view has been created. The three outcomes are the shared "outline"
        // object, a shape of the template's own, or null.
        IWindowShape* shape = description->findTemplate(c.name)->getWindowShape();
        if (c.named)
            EXPECT_EQ(shape, description->getWindowShape("outline"));
        else if (c.cut)
            EXPECT_NE(shape, nullptr);
        else
            EXPECT_EQ(shape, nullptr);
        // The view's own window takes the shape when the view becomes its content.
        auto* window = new UDocWindow(FTypes::Rect(0, 0, 100, 100), 0, "shaped");
        // The window takes the view over, so releasing the window is enough. The view named again
        // below never gets a parent and is released by itself.
        window->addView(view);
        window->show();
        // For "square" both sides are null: a template without a shape leaves the window without
        // one.
        EXPECT_EQ(window->getShape(), shape);
        window->release();
    }
    // Built again, a cut template keeps its shape.
    IWindowShape* first = description->findTemplate("cut")->getWindowShape();
    UView* again = wizard->createView("cut", &controller, nullptr);
    EXPECT_EQ(description->findTemplate("cut")->getWindowShape(), first);
    again->release();
}

} // namespace
