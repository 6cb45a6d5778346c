// Expression trees stay shallow whatever the shape of the text, and reading
// a text takes time in proportion to its length.
#include "framework/base/cmvariant.h"
#include "framework/core/fexpressionparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using DepthNode = FExpressionNode<CmVariant>;
using DepthParser = FExpressionParser<CmVariant>;

// Levels of a tree, walked without recursion.
int32_t treeDepthOf(const DepthNode* root)
{
    int32_t deepest = 0;
    std::vector<std::pair<const DepthNode*, int32_t>> todo;
    if (root)
        todo.push_back({ root, 1 });
    while (!todo.empty()) {
        auto [node, level] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, level);
        if (node->getLeft())
            todo.push_back({ node->getLeft(), level + 1 });
        if (node->getRight())
            todo.push_back({ node->getRight(), level + 1 });
    }
    return deepest;
}

std::string repeated(const std::string& piece, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

struct ShapeCase
{
    const char* name;
    std::string text;
};

// Shapes that each once built a tree as deep as the text has operators.
std::vector<ShapeCase> deepShapes()
{
    const int n = 5000;
    const int groups = DepthParser::kMaxGroupDepth;
    return {
        { "FlatChain", std::string("1") + repeated(" + 1", n) },
        { "ChainWithoutBlanks", std::string("1") + repeated("+1", n) },
        { "ChainOfGroups", std::string("(1+1)") + repeated(" + (1+1)", n / 2) },
        { "ChainAfterNestedGroups", repeated("(", groups) + "1" + repeated(")", groups) + repeated("+1", n) },
        { "ChainInsideNestedGroups", repeated("(", groups) + "1" + repeated("+1", n) + repeated(")", groups) },
        { "GroupsNestedOnTheRight", repeated("1 + (", groups) + "1" + repeated("+1", n) + repeated(")", groups) },
        { "ChainsAtEveryGroupLevel", repeated("1+1+1 + (", groups) + "1" + repeated(")+1+1", groups) },
    };
}

class ExpressionTreeDepth : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ExpressionTreeDepth, TreeStaysWithinTheDepthBoundAndEvaluates)
{
    DepthParser parser;
    const char* cursor = GetParam().text.c_str();
    std::unique_ptr<DepthNode> tree(parser.parse(&cursor));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(*cursor, 0); // the rest of the text is passed over
    const int32_t depth = treeDepthOf(tree.get());
    EXPECT_LE(depth, DepthParser::kMaxTreeDepth);
    // Evaluating, copying and destroying recurse once per level.
    const double sum = tree->evaluate(nullptr).toDouble();
    EXPECT_GT(sum, 0.0);
    std::unique_ptr<DepthNode> copy(tree->clone());
    EXPECT_EQ(treeDepthOf(copy.get()), depth);
    EXPECT_EQ(copy->evaluate(nullptr).toDouble(), sum);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ExpressionTreeDepth, ::testing::ValuesIn(deepShapes()),
                         [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name); });

// A long operand, quoted or not, and a long run of operator characters are
// read in one pass: each once took time in the square of its length (a
// million characters ran for minutes).
TEST(ExpressionParserLength, LongOperandsAndOperatorRunsAreReadWhole)
{
    const size_t n = 1000000;
    const std::string word(n, 'x');
    for (const std::string& text : { word, "\"" + word + "\"", word + " " + std::string(n, '!') + " y" }) {
        DepthParser parser;
        const char* cursor = text.c_str();
        std::unique_ptr<DepthNode> tree(parser.parse(&cursor));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(*cursor, 0);
        const DepthNode* leaf = tree.get();
        while (leaf->getLeft())
            leaf = leaf->getLeft();
        FTypes::String out;
        leaf->toString(out);
        EXPECT_EQ(out.length(), int32_t(n));
    }
}

} // namespace
