/*
 * Parses short texts into expression trees and checks their values, shapes, copies and visits,
 * then feeds the parser unclosed, deeply nested and very long input. Most cases go through the two
 * helpers: parse hands over the tree and, if asked, where reading stopped; evaluate goes on to the
 * value. The kind of a result matters as much as its number: arithmetic gives a double, while
 * logic, comparison and failed operations give an integer.
 */
#include "framework/base/cmvariant.h"
#include "framework/core/fexpressionparser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Node = FExpressionNode<CmVariant>;
using Parser = FExpressionParser<CmVariant>;

// The caller owns the tree, which is null when the text holds no operand that can be kept. The
// parser is destroyed on return, so the tree has to stand without it.
std::unique_ptr<Node> parse(const char* text, const char** end = nullptr)
{
    Parser parser;
    const char* cursor = text;
    std::unique_ptr<Node> tree(parser.parse(&cursor));
    if (end)
        *end = cursor;
    return tree;
}

// A text without a tree gives a default variant, so cases that must tell the two apart call parse
// themselves.
CmVariant evaluate(const char* text)
{
    auto tree = parse(text);
    return tree ? tree->evaluate(nullptr) : CmVariant();
}

TEST(ValueExpressionParser, NoPrecedence)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Operators apply strictly from left to right: 2 + 3 * 4 is (2 + 3) * 4 = 20, and 8 - 2 - 1 is
    // 6 - 1 = 5. All three kinds of bracket group alike, and dividing by zero gives 0.
    for (const Case& c : { Case { "2 * 3 + 4", 10 }, Case { "2 + 3 * 4", 20 }, Case { "(2 + 3) * 4", 20 },
                           Case { "[1 + 1]", 2 }, Case { "{2} * (3)", 6 }, Case { "10 / 0", 0 },
                           Case { "8 - 2 - 1", 5 }, Case { "((1 + 1) * (2 + 2))", 8 } }) {
        const CmVariant v = evaluate(c.text);
        EXPECT_EQ(v.getKind(), CmVariant::kDouble) << c.text;
        EXPECT_EQ(v.toDouble(), c.value) << c.text;
    }
}

TEST(ValueExpressionParser, LogicAndComparison)
{
    struct Case
    {
        const char* text;
        int64_t value;
    };
    // 3 and 3.0 are not equal here, although the numbers are. A logical result is 0 or 1 and not
    // the operand, so 0 || 5 gives 1. The last row runs 1 < 2 = 1, then 1 && 2 = 1, then 1 < 3 =
    // 1.
    for (const Case& c : { Case { "1 && 0", 0 }, Case { "0 || 5", 1 }, Case { "3 == 3.0", 0 },
                           Case { "\"a b\" == \"a b\"", 1 }, Case { "b > a", 1 }, Case { "2 != 2", 0 },
                           Case { "1 < 2 && 2 < 3", 1 } /* ((1 < 2) && 2) < 3 */ }) {
        const CmVariant v = evaluate(c.text);
        EXPECT_EQ(v.getKind(), CmVariant::kInteger) << c.text;
        EXPECT_EQ(v.toInt64(), c.value) << c.text;
    }
}

TEST(ValueExpressionParser, UnknownOperatorsAndMissingOperandsGiveZero)
{
    // The blank after the last plus matters: "3 + " gives 0, while "5 +" in the next case loses
    // its operator and leaves the 5. The integer kind tells these zeros from the double that 10 /
    // 0 gives.
    for (const char* text : { "a +- b", "1 =~ 1", "3 + " }) {
        const CmVariant v = evaluate(text);
        EXPECT_EQ(v.getKind(), CmVariant::kInteger) << text;
        EXPECT_EQ(v.toInt64(), 0) << text;
    }
}

TEST(ValueExpressionParser, TrailingOperatorIsDropped)
{
    auto tree = parse("5 +");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getLeft(), nullptr);
    FTypes::String s;
    tree->toString(s);
    EXPECT_STREQ(s, "5");
    EXPECT_EQ(parse(""), nullptr);
    EXPECT_EQ(parse("   "), nullptr);
}

TEST(ValueExpressionParser, OperatorTextsAndTreeShape)
{
    auto tree = parse("x == y");
    ASSERT_NE(tree, nullptr);
    FTypes::String s;
    tree->toString(s);
    EXPECT_STREQ(s, "==");
    tree->getLeft()->toString(s);
    EXPECT_STREQ(s, "x");
    tree->getRight()->toString(s);
    EXPECT_STREQ(s, "y");
    FOperationNode<CmVariant> unknown(0);
    // s still holds "y", so the empty result also shows that toString overwrites what was there.
    // An operation code without an operator has no text.
    unknown.toString(s);
    EXPECT_STREQ(s, "");
    // Only text data has a text form: the 5 parsed in the case above prints as "5", but a node
    // built from a number prints nothing.
    FDataNode<CmVariant> number(CmVariant(5));
    number.toString(s);
    EXPECT_STREQ(s, "");
}

TEST(ValueExpressionParser, ClonesEvaluateAlike)
{
    for (const char* text : { "2 * 3 + 4", "(1 + 2) * [3 - 1]", "a == a && 1" }) {
        auto tree = parse(text);
        ASSERT_NE(tree, nullptr);
        std::unique_ptr<Node> copy(tree->clone());
        EXPECT_NE(copy.get(), tree.get());
        EXPECT_TRUE(copy->evaluate(nullptr).equals(tree->evaluate(nullptr))) << text;
    }
}

TEST(ValueExpressionParser, VisitorSeesOperationsAndData)
{
    struct Recorder : FExpressionVisitor<CmVariant>
    {
        std::vector<std::string> seen;
        void visitOperation(FOperationNode<CmVariant>* node) override
        {
            FTypes::String s;
            node->toString(s);
            seen.push_back(std::string("op ") + s.text());
            // accept calls back for one node and does not go further down, so the visitor walks
            // the operands itself. Recording before descending puts the operator ahead of them.
            node->getLeft()->accept(*this);
            node->getRight()->accept(*this);
        }
        void visitData(FDataNode<CmVariant>* node) override
        {
            FTypes::String s;
            node->toString(s);
            seen.push_back(s.text());
        }
    } recorder;
    auto tree = parse("1 - 2");
    tree->accept(recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::string> { "op -", "1", "2" }));
}

TEST(ValueExpressionParser, CursorStopsAfterTheGroupOrOnTheEnd)
{
    const char* end = nullptr;
    const char* text = "(1 + 2)";
    parse(text, &end);
    EXPECT_EQ(end, text + strlen(text));
    const char* plain = "1 + 2";
    parse(plain, &end);
    EXPECT_EQ(end, plain + strlen(plain));
}

// Unclosed brackets and quotes end at the end of the text; nothing is read
// beyond it (the address sanitizer watches the copies below).
TEST(ValueExpressionParser, UnclosedGroupsAndQuotesStopAtTheEnd)
{
    struct Case
    {
        const char* text;
        const char* result; // "<none>": no tree
    };
    for (const Case& c : { Case { "(1 + 2", "3.00" }, Case { "1 + (2 * (3", "7.00" },
                           Case { "\"open", "<none>" }, Case { "a == \"open", "0" }, Case { "(", "<none>" },
                           Case { "1 + (", "0" }, Case { "[[[", "<none>" } }) {
        const size_t n = strlen(c.text) + 1;
        std::unique_ptr<char[]> exact(new char[n]);
        memcpy(exact.get(), c.text, n);
        auto tree = parse(exact.get());
        FTypes::String s;
        // The && keeps a null tree from being evaluated, and the condition is finished before
        // text() reads what toString wrote into s. Doubles print with two decimals and integers
        // with none, so "3.00" and "0" show the kind as well.
        const std::string result = tree && tree->evaluate(nullptr).toString(s) ? s.text() : "<none>";
        EXPECT_EQ(result, c.result) << c.text;
    }
}

TEST(ValueExpressionParser, DeepNestingIsBounded)
{
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    auto tree = parse(deep.c_str());
    // Too deep to keep: no operand survives, and the stack holds.
    EXPECT_EQ(tree, nullptr);
    // 50 levels are within the limit, so the same shape keeps its operands and gives 4 * 2 = 8.
    const std::string fine = std::string(50, '(') + "4 * 2" + std::string(50, ')');
    EXPECT_EQ(evaluate(fine.c_str()).toDouble(), 8.0);
}

TEST(ValueExpressionParser, OperationOfTwoValues)
{
    FOperationNode<CmVariant> node(CmVariant(6), kExprDivide, CmVariant(4));
    // Two integers still divide as doubles: 6 / 4 is 1.5, not 1.
    EXPECT_EQ(node.evaluate(nullptr).toDouble(), 1.5);
    EXPECT_EQ(node.getCode(), kExprDivide);
}

} // namespace

namespace {

TEST(ValueExpressionParser, LongChainsAreBounded)
{
    // A left-deep tree as long as the text would be evaluated, cloned and
    // destroyed by recursion as deep as it is long.
    std::string chain = "1";
    for (int i = 0; i < 300000; ++i)
        chain += " + 1";
    const char* end = nullptr;
    auto tree = parse(chain.c_str(), &end);
    ASSERT_NE(tree, nullptr);
    // The cursor reaches the end although operators were dropped, so it does not tell a caller
    // that the tree is incomplete.
    EXPECT_EQ(*end, 0); // the rest is read over
    // Read up to the last operator kept: a chain of n operators is n + 1
    // levels deep.
    const double sum = tree->evaluate(nullptr).toDouble();
    // A tree of D levels holds D - 1 additions and so D ones, which makes the sum equal to the
    // depth limit and not 300001. With a limit of 4, for example, 1 + 1 + 1 + 1 would be kept.
    EXPECT_EQ(sum, double(Parser::kMaxTreeDepth));
    std::unique_ptr<Node> copy(tree->clone());
    EXPECT_EQ(copy->evaluate(nullptr).toDouble(), sum);

    std::string fine = "1";
    // One operator fewer than the limit is the longest chain that is kept whole.
    for (int i = 0; i < Parser::kMaxTreeDepth - 1; ++i)
        fine += " + 1";
    EXPECT_EQ(evaluate(fine.c_str()).toDouble(), double(Parser::kMaxTreeDepth));
}

} // namespace
