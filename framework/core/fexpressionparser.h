#pragma once
#include "framework/core/ftypesstring.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

// Infix expressions over a value type T: two-operand operators applied
// strictly from left to right, without precedence, with brackets for
// grouping. T supplies the operators + - * / > < == != && || (each giving a
// new T), construction from an int32_t and from a text, and, for toString,
// isText() and getText(). Trees belong to the caller; one thread at a time.

template <class T>
class FExpressionNode;
template <class T>
class FDataNode;
template <class T>
class FOperationNode;

// Operator codes of the basic table; 0 is "not an operator".
enum : int32_t {
    kExprNoOperator = 0,
    kExprPlus = 1,
    kExprMinus,
    kExprTimes,
    kExprDivide,
    kExprGreater,
    kExprLess,
    kExprEqual,
    kExprNotEqual,
    kExprAnd,
    kExprOr,
    kExprLastBasicOperator = kExprOr,
};

// The texts of codes 1 to 10; null for any other code.
inline const char* expressionOperatorText(int32_t code)
{
    static const char* const texts[] = { "+", "-", "*", "/", ">", "<", "==", "!=", "&&", "||" };
    return code >= 1 && code <= kExprLastBasicOperator ? texts[code - 1] : nullptr;
}

template <class T>
class FExpressionVisitor
{
public:
    virtual ~FExpressionVisitor() = default;
    virtual void visitOperation(FOperationNode<T>* node) = 0;
    virtual void visitData(FDataNode<T>* node) = 0;
};

template <class T>
class FExpressionNode
{
public:
    FExpressionNode() = default;
    FExpressionNode(const FExpressionNode&) = delete;
    FExpressionNode& operator=(const FExpressionNode&) = delete;
    virtual ~FExpressionNode() = default;

    // The context is handed unchanged to every node below; derived data nodes
    // look variables up in it.
    virtual T evaluate(void* context) = 0;
    virtual void toString(FTypes::String& out) const = 0;
    // A deep copy, owned by the caller.
    virtual FExpressionNode* clone() const = 0;
    virtual void accept(FExpressionVisitor<T>& visitor) = 0;
    virtual FExpressionNode* getLeft() const { return nullptr; }
    virtual FExpressionNode* getRight() const { return nullptr; }
};

template <class T>
class FDataNode : public FExpressionNode<T>
{
public:
    explicit FDataNode(const T& value)
        : value(value)
    {
    }

    T evaluate(void* /*context*/) override { return value; }
    // The value when it is a text, else the empty text.
    void toString(FTypes::String& out) const override
    {
        if (value.isText())
            out.assign(value.getText());
        else
            out.assign("");
    }
    FExpressionNode<T>* clone() const override { return new FDataNode(value); }
    void accept(FExpressionVisitor<T>& visitor) override { visitor.visitData(this); }

    const T& getValue() const { return value; }

protected:
    T value;
};

template <class T>
class FOperationNode : public FExpressionNode<T>
{
public:
    explicit FOperationNode(int32_t code = kExprNoOperator, FExpressionNode<T>* left = nullptr,
                            FExpressionNode<T>* right = nullptr)
        : code(code)
        , left(left)
        , right(right)
    {
    }
    // Two data nodes holding copies of the values.
    FOperationNode(const T& leftValue, int32_t code, const T& rightValue)
        : code(code)
        , left(new FDataNode<T>(leftValue))
        , right(new FDataNode<T>(rightValue))
    {
    }
    ~FOperationNode() override
    {
        delete left;
        delete right;
    }

    // Integer 0 for code 0, codes above the basic table and missing operands.
    // Both operands are always evaluated, the right one first.
    T evaluate(void* context) override
    {
        if (code < 1 || code > kExprLastBasicOperator || !left || !right)
            return T(int32_t(0));
        T r = right->evaluate(context);
        T l = left->evaluate(context);
        switch (code) {
        case kExprPlus:
            return l + r;
        case kExprMinus:
            return l - r;
        case kExprTimes:
            return l * r;
        case kExprDivide:
            return l / r;
        case kExprGreater:
            return l > r;
        case kExprLess:
            return l < r;
        case kExprEqual:
            return l == r;
        case kExprNotEqual:
            return l != r;
        case kExprAnd:
            return l && r;
        default:
            return l || r;
        }
    }
    // The operator's text; empty for codes outside the basic table.
    void toString(FTypes::String& out) const override
    {
        const char* text = expressionOperatorText(code);
        out.assign(text ? text : "");
    }
    FExpressionNode<T>* clone() const override
    {
        return new FOperationNode(code, left ? left->clone() : nullptr, right ? right->clone() : nullptr);
    }
    void accept(FExpressionVisitor<T>& visitor) override { visitor.visitOperation(this); }
    FExpressionNode<T>* getLeft() const override { return left; }
    FExpressionNode<T>* getRight() const override { return right; }

    int32_t getCode() const { return code; }
    // Each setter destroys the operand it replaces.
    void setLeft(FExpressionNode<T>* node)
    {
        if (node != left)
            delete left;
        left = node;
    }
    void setRight(FExpressionNode<T>* node)
    {
        if (node != right)
            delete right;
        right = node;
    }

protected:
    int32_t code;
    FExpressionNode<T>* left;
    FExpressionNode<T>* right;
};

template <class T>
class FExpressionParser
{
public:
    FExpressionParser() = default;
    virtual ~FExpressionParser() = default;

    // Reads the text at *cursor and answers the root of its tree (null for an
    // empty text), owned by the caller. The cursor moves past every character
    // read; a nested expression leaves it just past its closing bracket, and
    // the end of the text leaves it on the terminating zero.
    virtual FExpressionNode<T>* parse(const char** cursor);
    // The code of the token in the basic table, 0 when it is none of them.
    virtual int32_t operatorIndex(const char* token)
    {
        for (int32_t code = 1; code <= kExprLastBasicOperator; code++)
            if (token && strcmp(token, expressionOperatorText(code)) == 0)
                return code;
        return kExprNoOperator;
    }
    // A data node holding the token as a text value.
    virtual FExpressionNode<T>* createDataNode(const char* token) { return new FDataNode<T>(T(token)); }
    // An operation node with the code and no operands.
    virtual FOperationNode<T>* createOperationNode(int32_t code) { return new FOperationNode<T>(code); }

    // Groups nested deeper than this are read over and yield no operand, so a
    // crafted text cannot exhaust the stack.
    static constexpr int32_t kMaxGroupDepth = 200;
    // A text is read up to its operator of this number; the rest is passed
    // over.
    static constexpr int32_t kMaxOperations = 10000;
    // Evaluating, copying and destroying a tree recurse once per level, and
    // a chain such as "1+1+1" grows one level per operator. A text is read up
    // to the operand or operator that would make the tree deeper than this,
    // whatever its shape; the rest is passed over.
    static constexpr int32_t kMaxTreeDepth = 256;

protected:
    enum CharClass : int32_t {
        kOperand = 0,
        kOperator = 1,
        kOpenGroup = 2,
        kCloseGroup = 3,
        kSeparator = 4,
    };

    static CharClass classOf(char c)
    {
        switch (c) {
        case 0:
        case '!':
        case '&':
        case '*':
        case '+':
        case '-':
        case '/':
        case '<':
        case '=':
        case '>':
        case '|':
        case '~':
            return kOperator;
        case '(':
        case '[':
        case '{':
            return kOpenGroup;
        case ')':
        case ']':
        case '}':
            return kCloseGroup;
        default:
            return isspace(static_cast<unsigned char>(c)) ? kSeparator : kOperand;
        }
    }

private:
    // treeDepth: the levels of the tree answered (0 for none), at most
    // maxDepth.
    FExpressionNode<T>* parseGroup(const char** cursor, int32_t depth, int32_t maxDepth, int32_t& treeDepth);

    int32_t operations = 0; // placed in the text being parsed
};

template <class T>
FExpressionNode<T>* FExpressionParser<T>::parse(const char** cursor)
{
    operations = 0;
    int32_t treeDepth = 0;
    return parseGroup(cursor, 0, kMaxTreeDepth, treeDepth);
}

template <class T>
FExpressionNode<T>* FExpressionParser<T>::parseGroup(const char** cursor, int32_t depth, int32_t maxDepth,
                                                     int32_t& treeDepth)
{
    treeDepth = 0;
    if (depth > kMaxGroupDepth || maxDepth < 1) {
        while (**cursor && classOf(**cursor) != kCloseGroup)
            (*cursor)++;
        if (**cursor)
            (*cursor)++;
        return nullptr;
    }
    // Collected in a growing buffer: appending to the text one character at a
    // time would measure it each time.
    std::string token;
    CharClass previousClass = kSeparator;
    char previous = 0;
    bool inQuotes = false;
    FExpressionNode<T>* tree = nullptr;
    FOperationNode<T>* pending = nullptr;
    int32_t pendingDepth = 0; // of the pending operation with its left operand

    // The end of the text ends the enclosing groups too.
    auto passOver = [&]() {
        while (**cursor)
            (*cursor)++;
    };
    // An operand goes to the empty tree or to the operation waiting for it;
    // where an operator is expected it is dropped. False when placing it
    // would make the tree too deep (the operand is dropped then).
    auto placeOperand = [&](FExpressionNode<T>* node, int32_t nodeDepth) {
        if (!tree) {
            tree = node;
            treeDepth = nodeDepth;
        } else if (pending) {
            if (nodeDepth + 1 > maxDepth) {
                delete node;
                return false;
            }
            pending->setRight(node);
            tree = pending;
            treeDepth = nodeDepth + 1 > pendingDepth ? nodeDepth + 1 : pendingDepth;
            pending = nullptr;
        } else {
            delete node;
        }
        return true;
    };

    while (true) {
        const char c = **cursor;
        // The terminator is never stepped over, so that enclosing expressions
        // see the end of the text too.
        if (c)
            (*cursor)++;
        // Inside quotes every character is an operand character, the
        // terminator too: an unclosed quote leaves its token unplaced.
        const CharClass cls = inQuotes ? kOperand : classOf(c);

        if (cls == kOpenGroup) {
            // A group that ends up as a right operand sits one level down.
            int32_t groupDepth = 0;
            FExpressionNode<T>* group = parseGroup(cursor, depth + 1, pending ? maxDepth - 1 : maxDepth, groupDepth);
            if (!placeOperand(group, groupDepth)) {
                passOver();
                break;
            }
            if (**cursor == 0)
                break;
            previousClass = kSeparator;
            previous = c;
            continue;
        }
        if (cls != previousClass && !token.empty()) {
            if (!tree || pending) {
                if (!placeOperand(createDataNode(token.c_str()), 1)) {
                    passOver();
                    break;
                }
            } else if (operations < kMaxOperations && treeDepth + 1 <= maxDepth) {
                ++operations;
                pending = createOperationNode(operatorIndex(token.c_str()));
                pending->setLeft(tree);
                pendingDepth = treeDepth + 1;
            } else {
                passOver();
                break;
            }
            token.clear();
        }
        if (c == 0 || cls == kCloseGroup)
            break;
        if (cls != kSeparator) {
            if (c == '"' && previous != '\\')
                inQuotes = !inQuotes;
            else
                token.push_back(c);
        }
        previousClass = cls;
        previous = c;
    }
    if (pending) {
        treeDepth = pendingDepth;
        return pending;
    }
    return tree;
}
