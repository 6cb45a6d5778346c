#pragma once
#include "framework/base/cmvariant.h"
#include "framework/core/fexpressionparser.h"

#include <cstdint>

// Codes beyond the basic operator table.
enum : int32_t {
    kExprMatch = 11,  // "=~": the left text matches the right text as a wildcard pattern
    kExprConcat = 12, // ".": the left and right as texts, joined
};

// The operator node of variant expressions: evaluates "=~" and "." itself
// and leaves the basic codes to FOperationNode. Any other code, and a missing
// operand, evaluate to the empty variant.
class CmVariantOperation : public FOperationNode<CmVariant>
{
public:
    explicit CmVariantOperation(int32_t code = kExprNoOperator)
        : FOperationNode<CmVariant>(code)
    {
    }
    CmVariantOperation(const CmVariant& left, int32_t code, const CmVariant& right)
        : FOperationNode<CmVariant>(left, code, right)
    {
    }

    CmVariant evaluate(void* context) override;
    // Keeps the node's kind, so a cloned tree evaluates as the original.
    FExpressionNode<CmVariant>* clone() const override;
};

// Parses one-line expressions into trees of CmVariant nodes; every literal,
// number or name, is a text value. Adds "=~" and "." to the basic operators.
class CmVariantExprParser : public FExpressionParser<CmVariant>
{
public:
    CmVariantExprParser() = default;

    int32_t operatorIndex(const char* token) override;
    FOperationNode<CmVariant>* createOperationNode(int32_t code) override;
};
