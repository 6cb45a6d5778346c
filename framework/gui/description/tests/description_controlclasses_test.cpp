#include "description_test_support.h"
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fstartup.h"
#include "framework/gui/controls/uexpandview.h"
#include "framework/gui/controls/uoffsetview.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/ucontrolclasses.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Finds its values by name.
class ControlClassController : public IController
{
public:
    CmObject* findValue(const char* name) override
    {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second;
    }
    std::map<std::string, CmObject*> values;
};

FViewNode* controlNode(DescriptionRead& r, int32_t index)
{
    FTagNode* t = r.description->findTemplate("t");
    return t ? static_cast<FViewNode*>(t->getChild(index)) : nullptr;
}

TEST(DescriptionControlClasses, TheBuilderFindsTheClassesOfTheLayersBelowAndTheyReadTheirNodes)
{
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
    EXPECT_TRUE(viewsRectIs(view->getFrame(), 5, 6, 105, 56));
    EXPECT_EQ(view->getXValue(), x);
    EXPECT_EQ(view->getYValue(), nullptr);
    made->release();

    UIControlClassFactory expansion = UIWizard::findControlClass("ExpansionBox");
    ASSERT_NE(expansion, nullptr);
    made = expansion(controlNode(r, 1), &controller);
    auto* e = dynamic_cast<UExpansionBox*>(made);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getBoxStyle(), UExpansionBox::kTransparent | UExpansionBox::kPlus);
    EXPECT_EQ(e->getValue(), box);
    EXPECT_EQ(e->getMode(), USwitchBase::kPush | USwitchBase::kImmediate);
    UColor red;
    ASSERT_TRUE(UISyntax::parseColor("#FF0000", red));
    EXPECT_TRUE(e->getPenColor().isEqual(red));
    EXPECT_FALSE(e->getPenColor().isEqual(UColor(0)));
    made->release();

    EXPECT_NE(UIWizard::findControlClass("ustretchview"), nullptr);
    EXPECT_EQ(UIWizard::findControlClass("unknown"), nullptr);
    x->release();
    box->release();
}

} // namespace
