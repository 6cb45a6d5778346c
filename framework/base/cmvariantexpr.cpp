/*
 * Evaluates the operator nodes of variant expressions and builds them. The parser maps a token to
 * a code in operatorIndex and a code to a node in createOperationNode. The node's evaluate
 * computes the two text operators from its operands, passing the same context down, and leaves
 * basic codes to the base class.
 */
#include "framework/base/cmvariantexpr.h"

#include "framework/base/cmregularexpression.h"
#include "framework/base/fstring.h"

#include <cstring>

CmVariant CmVariantOperation::evaluate(void* context)
{
    // A missing operand ends here, before either side is evaluated.
    if (code == kExprNoOperator || !left || !right)
        return CmVariant();
    switch (code) {
    case kExprMatch: {
        // Only a text counts: a computed number on either side is the empty text.
        const CmVariant pattern = right->evaluate(context);
        const CmRegularExpression expression(pattern.isText() ? pattern.getText() : "", false);
        const CmVariant subject = left->evaluate(context);
        return CmVariant(expression.match(subject.isText() ? subject.getText() : "") ? 1 : 0);
    }
    case kExprConcat: {
        FString l;
        FString r;
        // An operand without a text form joins as nothing, so "a" joined with an empty variant
        // gives "a".
        if (!left->evaluate(context).toString(l))
            l.assign("");
        if (!right->evaluate(context).toString(r))
            r.assign("");
        l.append(r);
        CmVariant result;
        // The result must own a duplicate, because l is destroyed on return.
        result.setText(l.text(), true);
        return result;
    }
    default:
        if (code > kExprLastBasicOperator)
            return CmVariant();
        return FOperationNode<CmVariant>::evaluate(context);
    }
}

FExpressionNode<CmVariant>* CmVariantOperation::clone() const
{
    // Children are cloned as well; a missing one stays null, which evaluate tolerates.
    auto* node = new CmVariantOperation(code);
    node->setLeft(left ? left->clone() : nullptr);
    node->setRight(right ? right->clone() : nullptr);
    return node;
}

int32_t CmVariantExprParser::operatorIndex(const char* token)
{
    if (token && strcmp(token, "=~") == 0)
        return kExprMatch;
    if (token && strcmp(token, ".") == 0)
        return kExprConcat;
    return FExpressionParser<CmVariant>::operatorIndex(token);
}

FOperationNode<CmVariant>* CmVariantExprParser::createOperationNode(int32_t code)
{
    return new CmVariantOperation(code);
}
