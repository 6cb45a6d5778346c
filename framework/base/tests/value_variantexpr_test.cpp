#include "framework/base/cmvariantexpr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Node = FExpressionNode<CmVariant>;

std::unique_ptr<Node> parse(const char* text)
{
    CmVariantExprParser parser;
    const char* cursor = text;
    return std::unique_ptr<Node>(parser.parse(&cursor));
}

CmVariant evaluate(const char* text)
{
    auto tree = parse(text);
    return tree ? tree->evaluate(nullptr) : CmVariant();
}

std::string textOf(const CmVariant& v)
{
    FTypes::String s;
    return v.toString(s) ? std::string(s.text()) : std::string("<none>");
}

TEST(ValueVariantExpr, StrictlyLeftToRight)
{
    const CmVariant sum = evaluate("1 + 2");
    EXPECT_EQ(sum.getKind(), CmVariant::kDouble);
    EXPECT_EQ(sum.toDouble(), 3.0);
    EXPECT_EQ(evaluate("1 + 2 * 3").toDouble(), 9.0);
    EXPECT_EQ(evaluate("1 + (2 * 3)").toDouble(), 7.0);
}

TEST(ValueVariantExpr, Table)
{
    struct Case
    {
        const char* text;
        const char* result; // the value's text, "<none>" for the empty variant
    };
    const Case cases[] = {
        { "2 == 2.0", "0" },                   // two texts that differ byte by byte
        { "2 + 0 == 2", "1" },                 // a double against a text read as a number
        { "-5", "<none>" },                    // minus is an operand, 5 an operator of code 0
        { "a b", "<none>" },                   // two operands in a row
        { "abc =~ \"A*\"", "1" },              // not case-sensitive
        { "abc =~ A*", "0" },                  // the star runs into the end: the pattern is A
        { "1 + 2 =~ \"3\"", "0" },             // a computed number is the empty text
        { "1 + 2 =~ \"*\"", "1" },             // left to right: (1 + 2) =~ "*", the empty text matches
        { "12 =~ \"1?\"", "1" },               // a literal number is a text
        { "a . b", "ab" },
        { "1 . 2", "12" },
        { "a.b", "a.b" },                      // one literal
        { "1 + ", "<none>" },                  // the plus is placed and lacks its operand
        { "1 +", "1" },                        // the plus is never placed
        { "1+", "1" },
        { "\"a + b\" == \"a + b\"", "1" },     // quoted operands keep blanks and operators
        { "\"a + b\" == \"a +  b\"", "0" },
        { "x . \"y z\" . w", "xy zw" },
        { "3 > 2 && 1", "1" },
        { "3 < 2 || 0", "0" },
        { "10 / 0", "0.00" },
        { "", "<none>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(evaluate(c.text)), c.result) << c.text;
}

TEST(ValueVariantExpr, OperatorCodes)
{
    CmVariantExprParser parser;
    EXPECT_EQ(parser.operatorIndex("=~"), kExprMatch);
    EXPECT_EQ(parser.operatorIndex("."), kExprConcat);
    EXPECT_EQ(parser.operatorIndex("||"), kExprOr);
    EXPECT_EQ(parser.operatorIndex("+"), kExprPlus);
    EXPECT_EQ(parser.operatorIndex("+-"), kExprNoOperator);
    std::unique_ptr<FOperationNode<CmVariant>> node(parser.createOperationNode(kExprMatch));
    EXPECT_NE(dynamic_cast<CmVariantOperation*>(node.get()), nullptr);
}

TEST(ValueVariantExpr, ConcatenationOwnsItsText)
{
    const CmVariant v = evaluate("left . right");
    EXPECT_EQ(v.getType(), CmVariant::kText | CmVariant::kOwned);
    EXPECT_STREQ(v.getText(), "leftright");
}

TEST(ValueVariantExpr, ClonedTreesKeepTheirOperators)
{
    for (const char* text : { "abc =~ \"a?c\"", "x . y . z", "1 + 2 * 3" }) {
        auto tree = parse(text);
        ASSERT_NE(tree, nullptr);
        std::unique_ptr<Node> copy(tree->clone());
        EXPECT_EQ(textOf(copy->evaluate(nullptr)), textOf(tree->evaluate(nullptr))) << text;
    }
}

TEST(ValueVariantExpr, OperationOfTwoValues)
{
    CmVariantOperation join(CmVariant("a"), kExprConcat, CmVariant(5));
    EXPECT_EQ(textOf(join.evaluate(nullptr)), "a5");
    CmVariantOperation unknown(CmVariant(1), 42, CmVariant(2));
    EXPECT_TRUE(unknown.evaluate(nullptr).isEmpty());
}

TEST(ValueVariantExpr, ContextReachesEveryNode)
{
    // A data node that reads a variable from the context, as the host's
    // parameter-structure parser does.
    struct Variables
    {
        const char* level;
    };
    class VariableNode : public FDataNode<CmVariant>
    {
    public:
        using FDataNode<CmVariant>::FDataNode;
        CmVariant evaluate(void* context) override { return CmVariant(static_cast<Variables*>(context)->level); }
    };
    class Parser : public CmVariantExprParser
    {
    public:
        FExpressionNode<CmVariant>* createDataNode(const char* token) override
        {
            if (isalpha(static_cast<unsigned char>(token[0])))
                return new VariableNode(CmVariant(token));
            return CmVariantExprParser::createDataNode(token);
        }
    };
    Parser parser;
    const char* text = "level . 0 =~ \"3?\"";
    std::unique_ptr<Node> tree(parser.parse(&text));
    Variables v { "3" };
    EXPECT_EQ(textOf(tree->evaluate(&v)), "1");
    v.level = "4";
    EXPECT_EQ(textOf(tree->evaluate(&v)), "0");
}

} // namespace

namespace {

TEST(ValueVariantExpr, LongTextsStopAtTheOperatorLimit)
{
    std::string chain = "x";
    for (int i = 0; i < 50000; ++i)
        chain += " . y";
    const CmVariant v = evaluate(chain.c_str());
    ASSERT_TRUE(v.isText());
    EXPECT_EQ(strlen(v.getText()), size_t(CmVariantExprParser::kMaxTreeDepth));
}

} // namespace
