// Condition symbols, the condition grammar and variable substitution of the
// skin builder, and the description's own lookups and merging.
#include "description_test_support.h"

#include "framework/core/fcontroller.h"

#include <cstring>

namespace {

using DescriptionConditions = DescriptionTest;

// Finds no values and agrees to the single condition "HasValue", so a term that holds through the
// controller can be told from one that holds through a symbol.
class ConditionController : public IController
{
public:
    CmObject* findValue(const char*) override { return nullptr; }
    bool checkCondition(const char* condition) override { return std::strcmp(condition, "HasValue") == 0; }
};

// Terms are taken strictly from left to right, starting from false. "A OR X AND X" is (true OR
// false) AND false, so false, where the usual precedence of AND would give true. The same start
// explains why "AND A" fails and "OR A" holds. An operator with no term after it changes nothing:
// "A AND" stays true. MAC holds without being defined, and case counts.
TEST_F(DescriptionConditions, GrammarWithoutPrecedence)
{
    UIWizard w;
    w.define("A");
    struct Case
    {
        const char* condition;
        bool holds;
    } cases[] = {
        { "MAC", true },       { "mac", false },       { "A", true },          { "X", false },
        { "NOT X", true },     { "X OR NOT X", true }, { "X AND", false },     { "A AND", true },
        { "NOT NOT A", true }, { "AND A", false },     { "OR A", true },       { "", false },
        { "AND OR NOT", false }, { "A OR X AND X", false }, { "X AND A OR A", true }, { "  A\t AND\nMAC ", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.evaluateCondition(c.condition, nullptr), c.holds) << c.condition;
    ConditionController controller;
    EXPECT_TRUE(w.evaluateCondition("HasValue AND A", &controller));
    // The same term fails without a controller, since no symbol of that name is defined.
    EXPECT_FALSE(w.evaluateCondition("HasValue", nullptr));
}

TEST_F(DescriptionConditions, SymbolsAreKeptOnce)
{
    UIWizard w;
    // MAC is built in: defining it adds nothing to the count, and undefining it below does not
    // remove it. The two definitions of S count as one.
    w.define("MAC");
    w.define("S");
    w.define("S");
    EXPECT_EQ(w.getSymbolCount(), 1);
    w.undefine("MAC");
    EXPECT_TRUE(w.isDefined("MAC"));
    w.undefine("S");
    EXPECT_FALSE(w.isDefined("S"));
    w.define("T");
    w.clearSymbols();
    EXPECT_EQ(w.getSymbolCount(), 0);
}

TEST_F(DescriptionConditions, ASetSymbolReturnsToItsEarlierState)
{
    UIWizard w;
    // The call defines the symbol and answers whether it was defined before. That answer must be
    // handed back at the end of the scope, where it decides between removing the symbol and
    // keeping it.
    bool was = w.beginSymbolScope("S");
    EXPECT_TRUE(w.isDefined("S"));
    w.endSymbolScope("S", was);
    EXPECT_FALSE(w.isDefined("S"));
    w.define("S");
    was = w.beginSymbolScope("S");
    w.endSymbolScope("S", was);
    EXPECT_TRUE(w.isDefined("S"));
}

// Variables form a stack and are applied from the newest to the oldest, so a value put in by a
// newer one can be replaced again by an older one.
TEST_F(DescriptionConditions, SubstitutionFromTheNewestVariable)
{
    UIWizard w;
    EXPECT_STREQ(w.substitute("plain $i"), "plain $i");
    w.pushVariable(new UIWizardVariable("A", CmVariant("X")));
    w.pushVariable(new UIWizardVariable("B", CmVariant("A")));
    // B becomes A, which the older variable then turns into X.
    EXPECT_STREQ(w.substitute("B"), "X");
    // A popped variable belongs to the caller, who releases it. The stack must be empty here, or A
    // and B would take part in the substitutions below.
    w.popVariable()->release();
    w.popVariable()->release();

    CmVariant number;
    number.setInt64(7);
    w.pushVariable(new UIWizardVariable("$i", number));
    // Each occurrence is replaced, also inside a word, and the number enters as its decimal text.
    EXPECT_STREQ(w.substitute("knob$i and $i"), "knob7 and 7");
    // A loop's variable inside a condition term is tested with its value.
    w.define("Row7");
    EXPECT_TRUE(w.evaluateCondition("Row$i", nullptr));
    // A value holding its own name cannot loop.
    w.pushVariable(new UIWizardVariable("x", CmVariant("xx")));
    // The text put in is not searched again for the same variable: the x in "axb" becomes "xx"
    // once, giving "axxb".
    EXPECT_STREQ(w.substitute("axb"), "axxb");
    w.popVariable()->release();
    w.popVariable()->release();
    EXPECT_EQ(w.popVariable(), nullptr);
}

TEST_F(DescriptionConditions, LookupsAndMerge)
{
    DescriptionRead main("<header><info name=\"Skin-Name\" value=\"Main\"/></header>"
                         "<template name=\"b\"/><templates><template name=\"d\"/></templates>"
                         "<scripts><script name=\"s1\">a</script></scripts>",
                         nullptr, false);
    {
        DescriptionRead part("<header><info name=\"Extra\" value=\"1\"/></header><template name=\"a\"/>"
                             "<template name=\"c\"/><resources><bitmap name=\"bm\" path=\"x.png\"/></resources>"
                             "<scheme><color name=\"c\" value=\"#010101\"/></scheme>"
                             "<definitions><define name=\"d\" value=\"3\"/></definitions>"
                             "<scripts><script name=\"s2\">b</script></scripts>",
                             nullptr, false);
        main.description->merge(part.description);
        // The merge has taken the part's description over, so the helper must let go of it before
        // its scope ends.
        part.description = nullptr;
    }
    UIDescription* d = main.description;
    FTagNode* t = d->getRoot()->getTemplates();
    std::string order;
    for (FTagNode* c : t->children)
        order += c->getName();
    // The two descriptions held b, d and a, c. The merged section is in name order, and templates
    // written directly under the root share it with those inside a templates element.
    EXPECT_EQ(order, "abcd");
    FTypes::String value;
    EXPECT_TRUE(d->getHeaderInfo("Extra", value));
    EXPECT_NE(d->findBitmapNode("bm"), nullptr);
    int32_t n = 0;
    EXPECT_TRUE(d->getDefine("d", n));
    EXPECT_EQ(n, 3);
    EXPECT_NE(d->findScriptNode("s1"), nullptr);
    // The part's script does not come along in the merge, while the main description keeps its
    // own.
    EXPECT_EQ(d->findScriptNode("s2"), nullptr);
    UColor c;
    EXPECT_TRUE(d->getColor("c", c));
    d->setColor("new", UColor(1, 2, 3));
    EXPECT_TRUE(d->getColor("new", c));
    // With false as the last argument an existing entry is changed, but a missing one is not added
    // and the call answers false.
    EXPECT_TRUE(d->setHeaderInfo("Skin-Name", "Renamed", false));
    EXPECT_FALSE(d->setHeaderInfo("Absent", "x", false));
    EXPECT_TRUE(d->getHeaderInfo("Skin-Name", value));
    EXPECT_STREQ(value.text(), "Renamed");
}

TEST_F(DescriptionConditions, TheHeaderIsNotMadeByLookups)
{
    auto* d = new UIDescription;
    FTypes::String value;
    EXPECT_FALSE(d->getHeaderInfo("Skin-Name", value));
    EXPECT_EQ(d->getRoot()->peekHeader(), nullptr);
    EXPECT_EQ(d->getPreviewBitmap(), nullptr);
    // peekHeader only looks, while getHeader makes the header on first use and then returns the
    // same one. The two lookups above must therefore leave it unmade.
    EXPECT_NE(d->getRoot()->getHeader(), nullptr);
    EXPECT_EQ(d->getRoot()->getHeader(), d->getRoot()->getHeader());
    // A non-template child of the templates section is no template.
    auto* view = new FViewNode;
    view->setName("lonely");
    d->getRoot()->getTemplates()->addChild(view);
    EXPECT_EQ(d->findTemplate("lonely"), nullptr);
    d->release();
}

TEST_F(DescriptionConditions, TemplatesFromTextJoinTheDescriptionInForce)
{
    UIWizard* w = UIWizard::getInstance();
    w->loadDescriptionText("<template name=\"one\"/>");
    ASSERT_NE(w->peekDescription(), nullptr);
    FTagNode* two = w->loadTemplateText("<template name=\"two\"/>");
    ASSERT_NE(two, nullptr);
    // The returned node is the one inside the description, not a copy, so the description owns it
    // and the test does not release it.
    EXPECT_EQ(w->peekDescription()->findTemplate("two"), two);
    EXPECT_EQ(w->loadTemplateText("<resources/>"), nullptr);
    EXPECT_TRUE(w->removeTemplate(two));
    // Once removed, the node is no longer in the description, so a second removal answers false.
    EXPECT_FALSE(w->removeTemplate(two));
    EXPECT_NE(w->peekDescription()->findTemplate("one"), nullptr);
    // Text that cannot be parsed leaves the description in force as it was.
    w->loadDescriptionText("<broken");
    EXPECT_NE(w->peekDescription()->findTemplate("one"), nullptr);
}

} // namespace
