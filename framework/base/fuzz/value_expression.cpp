// Parses the input as a variant expression, then evaluates the tree and a
// clone of it.
#include "framework/base/cmvariantexpr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmVariantExprParser parser;
    const char* cursor = text.c_str();
    std::unique_ptr<FExpressionNode<CmVariant>> tree(parser.parse(&cursor));
    if (tree) {
        tree->evaluate(nullptr);
        std::unique_ptr<FExpressionNode<CmVariant>> copy(tree->clone());
        copy->evaluate(nullptr);
    }
    return 0;
}
