/*
 * Checks how skin nodes become views and how the toolkit's classes are known by name at run time.
 * The factory tests parse a small template, look a factory up by class name and call it with one
 * node and a controller that supplies values by name, then inspect the view. The other tests need
 * no skin: they compare interface ids with fixed numbers, look up registered classes and their
 * parents, and create and clone objects to see which names they answer to. Objects are counted by
 * reference, so a test releases what it creates or is handed.
 */
#include "description_test_support.h"
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fstartup.h"
#include "framework/gui/controls/uexpandview.h"
#include "framework/gui/controls/uexpansionbox.h"
#include "framework/gui/controls/uoffsetview.h"
#include "framework/gui/controls/ustretchview.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/ucontrolclasses.h"
#include "framework/gui/app/ulinkview.h"
#include "framework/gui/values/ustringvalue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Finds its values by name.
class ControlClassController : public IController
{
public:
    // An unknown name answers null, which leaves a control without a value. The map holds plain
    // pointers without adding a reference, so the test must keep each value alive while it is in
    // use.
    CmObject* findValue(const char* name) override
    {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second;
    }
    std::map<std::string, CmObject*> values;
};

// Returns the child at the given position of template "t", or null if there is no such template.
// The cast is unchecked, so the child must be a view node, as the control and link elements here
// are.
FViewNode* controlNode(DescriptionRead& r, int32_t index)
{
    FTagNode* t = r.description->findTemplate("t");
    return t ? static_cast<FViewNode*>(t->getChild(index)) : nullptr;
}

TEST(DescriptionControlClasses, TheBuilderFindsTheClassesOfTheLayersBelowAndTheyReadTheirNodes)
{
    // Must come before the lookups, as the control classes are expected to be known once the
    // initializers have run.
    runInitializers();
    DescriptionRead r("<template name=\"t\">"
                      "<control name=\"o\" class=\"uoffsetview\" size=\"5,6,100,50\" xvalue=\"x\""
                      " style=\"invert-xvalue\"/>"
                      "<control name=\"box\" class=\"ExpansionBox\" size=\"0,0,15,15\""
                      " boxStyle=\"transparent plus\" penCol=\"#FF0000\"/>"
                      "</template>");
    ASSERT_TRUE(r.ok);
    ControlClassController controller;
    auto* x = new UIntValue(0, 2);
    auto* box = new UIntValue(0, 1);
    controller.values["x"] = x;
    controller.values["box"] = box;

    UIControlClassFactory offset = UIWizard::findControlClass("uoffsetview");
    ASSERT_NE(offset, nullptr);
    UView* made = offset(controlNode(r, 0), &controller);
    auto* view = dynamic_cast<UOffsetView*>(made);
    ASSERT_NE(view, nullptr);
    // The node's size is left, top, width and height, while the frame holds edges: 5 + 100 = 105
    // and 6 + 50 = 56.
    EXPECT_TRUE(viewsRectIs(view->getFrame(), 5, 6, 105, 56));
    // The xvalue attribute names "x", so the view must hold that very object. The node has no
    // yvalue, and the missing attribute must give null rather than some default value.
    EXPECT_EQ(view->getXValue(), x);
    EXPECT_EQ(view->getYValue(), nullptr);
    made->release();

    UIControlClassFactory expansion = UIWizard::findControlClass("ExpansionBox");
    ASSERT_NE(expansion, nullptr);
    made = expansion(controlNode(r, 1), &controller);
    auto* e = dynamic_cast<UExpansionBox*>(made);
    ASSERT_NE(e, nullptr);
    // The words of the boxStyle attribute are combined as flags.
    EXPECT_EQ(e->getBoxStyle(), UExpansionBox::kTransparent | UExpansionBox::kPlus);
    // Here no attribute names the value; it is found under the control's own name, "box".
    EXPECT_EQ(e->getValue(), box);
    // The node says nothing of a mode, so this is what the class sets by itself.
    EXPECT_EQ(e->getMode(), USwitchBase::kPush | USwitchBase::kImmediate);
    UColor red;
    ASSERT_TRUE(UISyntax::parseColor("#FF0000", red));
    EXPECT_TRUE(e->getPenColor().isEqual(red));
    // A second comparison that must fail shows that isEqual does tell colours apart, so the check
    // before it means something.
    EXPECT_FALSE(e->getPenColor().isEqual(UColor(0)));
    made->release();

    EXPECT_NE(UIWizard::findControlClass("ustretchview"), nullptr);
    EXPECT_EQ(UIWizard::findControlClass("unknown"), nullptr);
    // The values are released last, after the views that use them are gone.
    x->release();
    box->release();
}

} // namespace

#include "framework/core/fclassregistry.h"
#include "framework/core/fdependencies.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/iwindow.h"
#include "framework/gui/views/uwindowshape.h"

namespace {

// Each id is compared as a whole with its four 32-bit words. Code that asks for an interface does
// so by id, so a changed word would make such a query miss even though everything still compiles.
TEST(ToolkitLoadTime, InterfaceIdsAreTheToolkitsOwn)
{
    struct Case
    {
        const char* name;
        FUID id;
        FUID expected;
    } cases[] = {
        { "IValueClickListener", IValueClickListener::iid, FUID(0x4D675C54, 0x8A934D4C, 0xA071DF05, 0x84A61872) },
        { "IWindow", IWindow::iid, FUID(0x3E11547F, 0x8AA4404F, 0xBBCAF854, 0xD6E2D081) },
        { "IWindowShape", IWindowShape::iid, FUID(0x526C5A2B, 0x7B754B24, 0x9095C654, 0x7CA89757) },
        { "IUpdateHandler", IUpdateHandler::iid, FUID(0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37) },
        { "IDependent", IDependent::iid, FUID(0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E) },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.id == c.expected) << c.name;
}

// Looks classes up by name and checks the direct parent only, not the whole chain. The test runs
// no initializer itself.
TEST(ToolkitLoadTime, ClassesAreRegisteredUnderTheirParents)
{
    struct Case
    {
        const char* name;
        const char* parent;
    } cases[] = {
        { "UFontDesc", "UFont" },         { "UValueProxy", "UValue" }, { "UAliasValue", "UValueProxy" },
        { "UHoverPad", "CmObject" },      { "FDependencies", "CmObject" },
        { "UExpandView", "UView" },       { "UExpansionBox", "USwitchBase" },
        { "UTabView", "UView" },          { "UExtensibleView", "UView" },
        { "UOffsetView", "UControl" },    { "UStretchView", "UControl" },
        { "UAlternateView", "UControl" }, { "UMultiPane", "UView" },
    };
    for (const Case& c : cases) {
        const FClassRegistry::FClassWrapper* found = FClassRegistry::findClass(c.name);
        // These checks are fatal because the lines after them follow the pointers. One missing
        // class therefore ends the test, and the later cases are not looked at.
        ASSERT_NE(found, nullptr) << c.name;
        ASSERT_NE(found->getParent(), nullptr) << c.name;
        EXPECT_STREQ(found->getParent()->getName(), c.parent) << c.name;
    }
    // The invisible view has no registration of its own.
    EXPECT_EQ(FClassRegistry::findClass("UInvisibleView"), nullptr);
}

} // namespace

#include "framework/gui/controls/ucrosshaircursor.h"
#include "framework/gui/views/uimagepreview.h"

namespace {

// Each chain runs from the class itself up to CmObject, for instance UPanel, UWindow, UView,
// CmObject. isTypeOf is asked for the object's own class, isKindOf for each link of the chain.
TEST(ViewClassIdentity, RegisteredViewClassesWalkTheirChains)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> chain;
    } cases[] = {
        { "UView", { "UView", "CmObject" } },
        { "UPanel", { "UPanel", "UWindow", "UView", "CmObject" } },
        { "UPopupWindow", { "UPopupWindow", "UWindow", "UView", "CmObject" } },
        { "URowColumn", { "URowColumn", "UView", "CmObject" } },
        { "URackView", { "URackView", "URowColumn", "UView", "CmObject" } },
        { "UScrollValue", { "UScrollValue", "UIntValue", "UValue", "CmObject" } },
        { "UZoomValue", { "UZoomValue", "UIntValue", "UValue", "CmObject" } },
        { "USubView", { "USubView", "CmObject" } },
        { "UScale", { "UScale", "CmObject" } },
    };
    for (const Case& c : cases) {
        // Adds the class name to failures inside the loop, whose messages would otherwise not tell
        // which case they belong to.
        SCOPED_TRACE(c.name);
        CmObject* o = FClassRegistry::createInstance(c.name);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->getClassName(), c.name);
        EXPECT_TRUE(o->isTypeOf(c.name));
        for (const char* k : c.chain)
            EXPECT_TRUE(o->isKindOf(k)) << k;
        // A clone is a separate object with its own reference, and it must report the same class
        // as the original, not that of a parent.
        CmObject* copy = o->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getClassName(), c.name);
        copy->release();
        o->release();
    }
}

// These two view classes have no class name of their own, so they answer with the one they inherit
// from UView. Code that tells views apart by class name cannot recognise them, and their clones
// answer the same way.
TEST(ViewClassIdentity, ViewsWithoutIdentityAnswerAsPlainViews)
{
    auto* crossHair = new UCrossHairView(FTypes::Rect(0, 0, 10, 10));
    auto* preview = new UImagePreview(FTypes::Rect(0, 0, 10, 10));
    UView* views[] = { crossHair, preview };
    for (UView* v : views) {
        EXPECT_STREQ(v->getClassName(), "UView");
        EXPECT_TRUE(v->isTypeOf("UView"));
        EXPECT_FALSE(v->isTypeOf("UCrossHairView") || v->isTypeOf("UImagePreview"));
        UView* copy = v->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getClassName(), "UView");
        copy->release();
    }
    crossHair->release();
    preview->release();
}

} // namespace

namespace {

// The three nodes cover the sources of a link's address and of its visible text. The factory's
// result goes through dynamic_cast, so a view of another class shows up as null.
TEST(DescriptionControlClasses, ALinkNodeMakesATextLinkToItsAddressOrItsValuesText)
{
    DescriptionRead r("<template name=\"t\">"
                      "<a name=\"\" title=\"Our page\" href=\"http://example.com\" size=\"0,0,300,40\"/>"
                      "<a name=\"site\" title=\"%url\" href=\"http://unused\" size=\"0,0,300,40\"/>"
                      "<a name=\"\" href=\"mailto:help@example.com\" size=\"1,2,30,40\"/>"
                      "</template>");
    ASSERT_TRUE(r.ok);
    UIControlClassFactory factory = UIWizard::findControlClass("ULinkView");
    ASSERT_NE(factory, nullptr);
    ControlClassController controller;
    // The controller finds this value under "site", the name of the second node. The first and
    // third nodes have empty names and so no value.
    auto* site = new UStringValue("http://value.example");
    controller.values["site"] = site;

    auto* first = dynamic_cast<ULinkView*>(factory(controlNode(r, 0), &controller));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getAddress(), "http://example.com");
    ASSERT_NE(first->getContentView(), nullptr);
    // The title becomes the name of the content view, the part of the link that is shown.
    EXPECT_STREQ(first->getContentView()->getName(), "Our page");
    first->release();

    auto* second = dynamic_cast<ULinkView*>(factory(controlNode(r, 1), &controller));
    ASSERT_NE(second, nullptr);
    // A value's text wins over the href attribute, which the second node carries only to show that
    // it is passed over.
    EXPECT_STREQ(second->getAddress(), "http://value.example") << "the value's text";
    ASSERT_NE(second->getContentView(), nullptr);
    EXPECT_STREQ(second->getContentView()->getName(), "http://value.example") << "%url shows the address";
    second->release();

    auto* plain = dynamic_cast<ULinkView*>(factory(controlNode(r, 2), &controller));
    ASSERT_NE(plain, nullptr);
    // A node without a title gets no content view, but it still keeps its address.
    EXPECT_EQ(plain->getContentView(), nullptr);
    EXPECT_STREQ(plain->getAddress(), "mailto:help@example.com");
    plain->release();
    site->release();
}

} // namespace
