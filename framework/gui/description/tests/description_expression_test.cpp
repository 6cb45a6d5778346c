// Size expressions of view nodes, resolved once the description is read.
#include "description_test_support.h"

#include "framework/gui/views/uscheme.h"

namespace {

using DescriptionExpressions = DescriptionTest;

// The geometry of a view node of the template "t" after reading.
URect nodeRect(DescriptionRead& r, const char* name)
{
    // A missing node gives -1 on all sides, so it can't be mistaken for a node whose size resolved
    // to zeros. The template is not checked: each description must contain "t".
    FViewNode* node = r.description->findTemplate("t")->findViewNode(name, false);
    return node ? node->getRect() : URect(-1, -1, -1, -1);
}

TEST_F(DescriptionExpressions, SizeTextsAndArithmetic)
{
    // A size is left, top, width, height, while the rectangle holds edges: "10,20,30,40" ends at
    // 40 and 60. Operators apply from left to right, so 2+3*4 is 20. Division by zero leaves 7 as
    // it was, and a minus right after an operator is ignored: 10+-5 is 15. An empty item is
    // skipped, so in "10,,20" the 20 becomes the top. "#10" is hexadecimal, 16, and an unknown
    // definition counts as 0.
    struct Case
    {
        const char* size;
        URect rect;
    } cases[] = {
        { "10,20,30,40", URect(10, 20, 40, 60) },
        { "10,20,*,40", URect(10, 20, 2147483647, 60) },
        { "10,20,30", URect(10, 20, 40, 20) },
        { "10,,20", URect(10, 20, 10, 20) },
        { "-5+3,0,10,10", URect(-5, 0, 5, 10) },
        { "2+3*4,0,0,0", URect(20, 0, 20, 0) },
        { "7/0,0,0,0", URect(7, 0, 7, 0) },
        { "10+-5,0,0,0", URect(15, 0, 15, 0) },
        { "4*-2,0,12px,0", URect(8, 0, 20, 0) },
        { "def.row,def.none,0,0", URect(16, 0, 16, 0) },
    };
    for (const Case& c : cases) {
        std::string text = std::string("<definitions><define name=\"row\" value=\"#10\"/></definitions>"
                                       "<template name=\"t\"><view name=\"v\" size=\"")
                           + c.size + "\"/></template>";
        DescriptionRead r(text);
        ASSERT_TRUE(r.ok) << c.size;
        EXPECT_TRUE(nodeRect(r, "v") == c.rect) << c.size;
    }
}

TEST_F(DescriptionExpressions, RectAttributeAndUnreadableSize)
{
    // Unlike size, rect gives the edges directly, so 11 is the right edge and not a width. An
    // unreadable rect leaves zeros.
    DescriptionRead r("<template name=\"t\"><view name=\"a\" rect=\"1,2,11,22\"/>"
                      "<view name=\"b\" size=\"\" rect=\"bad\"/></template>");
    EXPECT_TRUE(nodeRect(r, "a") == URect(1, 2, 11, 22));
    EXPECT_TRUE(nodeRect(r, "b") == URect(0, 0, 0, 0));
}

TEST_F(DescriptionExpressions, ReferencesToOtherNodesAndTheScheme)
{
    auto* scheme = new UScheme;
    scheme->setMetric(0, 6);
    scheme->setMetric(2, 80);
    UScheme::setApplicationScheme(scheme);
    // The application scheme keeps its own reference, so the test can drop its one here.
    scheme->release();
    // "label" refers to "knob", which comes later in the text, so sizes can only be resolved once
    // the tree is complete. The knob ends at 10 + 20 = 30, which puts the label at 34; its height
    // is 6 * 2 + 100 = 112.
    DescriptionRead r("<template name=\"t\">"
                      "<view name=\"label\" size=\"knob.right+4,knob.top,60,scheme.margin*2+100\"/>"
                      "<knob name=\"knob\" size=\"10,5,20,20\"/>"
                      "<view name=\"button\" size=\"0,0,scheme.buttonwidth,scheme.nothing\"/>"
                      "<view name=\"self\" size=\"self.width+3,0,1,1\"/>"
                      "</template>");
    // The sizes are already fixed by now, so taking the scheme away does not alter the checks
    // below.
    UScheme::setApplicationScheme(nullptr);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(nodeRect(r, "label") == URect(34, 5, 94, 5 + 112));
    EXPECT_TRUE(nodeRect(r, "button") == URect(0, 0, 80, 0));
    // A node that asks for its own width while being resolved gets 0, so left is 0 + 3.
    EXPECT_TRUE(nodeRect(r, "self") == URect(3, 0, 4, 1));
}

TEST_F(DescriptionExpressions, MutualReferencesEndWithAGeometry)
{
    DescriptionRead r("<template name=\"t\">"
                      "<view name=\"a\" size=\"b.right+1,0,5,5\"/>"
                      "<view name=\"b\" size=\"a.right+1,0,5,5\"/>"
                      "</template>");
    ASSERT_TRUE(r.ok);
    FViewNode* a = r.description->findTemplate("t")->findViewNode("a", false);
    FViewNode* b = r.description->findTemplate("t")->findViewNode("b", false);
    // An empty expression marks a node as resolved. Where the circle is cut decides the exact
    // positions, so they are only required to be above 0.
    EXPECT_TRUE(a->sizeExpression.isEmpty());
    EXPECT_TRUE(b->sizeExpression.isEmpty());
    EXPECT_EQ(a->width, 5);
    EXPECT_EQ(b->width, 5);
    EXPECT_GT(a->position.x, 0);
    EXPECT_GT(b->position.x, 0);
}

TEST_F(DescriptionExpressions, ReferencesLookIntoVariantsThatHold)
{
    const char* text = "<template name=\"t\"><variant condition=\"Big\"><view name=\"x\" size=\"0,0,50,5\"/></variant>"
                       "<view name=\"y\" size=\"x.width,0,1,1\"/></template>";
    {
        // "Big" is not defined yet, so the variant does not hold, "x" is not found and its width
        // counts as 0.
        DescriptionRead r(text);
        EXPECT_TRUE(nodeRect(r, "y") == URect(0, 0, 1, 1));
    }
    // The define must come before the second reading, because the condition is judged while sizes
    // are resolved. Then y starts at 50 and ends at 51.
    UIWizard::getInstance()->define("Big");
    DescriptionRead r(text);
    EXPECT_TRUE(nodeRect(r, "y") == URect(50, 0, 51, 1));
}

TEST_F(DescriptionExpressions, BaseAttributesOfViewNodes)
{
    DescriptionRead r("<template name=\"t\"><view name=\"v\" attach=\"left|bottom\" title=\"T\" tip=\"Tip\" "
                      "cursor=\"hand\" focus=\"nope\"/><view name=\"w\" focus=\"yes\"/></template>");
    FViewNode* v = r.description->findTemplate("t")->findViewNode("v", false);
    EXPECT_EQ(v->attachment, 0x900);
    EXPECT_STREQ(v->title.text(), "T");
    EXPECT_STREQ(v->tip.text(), "Tip");
    EXPECT_STREQ(v->cursor.text(), "hand");
    // "nope" is enough to switch focus off; the value need not be exactly "no".
    EXPECT_TRUE(v->noFocus);
    EXPECT_FALSE(r.description->findTemplate("t")->findViewNode("w", false)->noFocus);
    EXPECT_EQ(v->getTemplateNode(), r.description->findTemplate("t"));
    UIAttributes list;
    r.description->findTemplate("t")->findViewNode("w", false)->writeAttributes(list);
    // The node was given no size, yet the attribute is written, as an empty text.
    EXPECT_STREQ(list.findAttribute("size"), "");
}

} // namespace
