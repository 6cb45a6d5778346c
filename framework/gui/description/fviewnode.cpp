/*
 * Turns the "size" or "rect" text of a view node into position, width and height, and back into
 * text. Text that is not four numbers stays in sizeExpression until resolve() has resolveRect()
 * run it through evaluateRect(). A term there may name another view of the same template, which is
 * resolved first, one depth level further down, so the order of views in the tree does not matter.
 * An empty sizeExpression means the numbers are final. The destructors at the end free what some
 * node kinds own.
 */
#include "framework/gui/description/fviewnode.h"

#include "framework/files/fstream.h"
#include "framework/gui/description/fnodefields.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A piece's leading signed decimal; 0 when there is none.
int32_t viewLeadingNumber(const char* text)
{
    int32_t n = 0;
    return UISyntax::parseDecimal(text, n) ? n : 0;
}

bool viewIsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool viewIsOperator(char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/';
}

} // namespace

UI_NODE_FIELD_TABLE(FViewNode, FTagNode,
    // Four numbers or a rectangle; anything else is an expression resolved later.
    custom(
        "size",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FViewNode&>(tagNode);
            const char* size = l.findAttribute(a);
            int32_t v[4];
            // Four plain numbers in "size" win over "rect", and "rect" wins over an expression in
            // "size". "10,20,100,50" gives position 10,20, width 100 and height 50, while a "rect"
            // with edges 10,20,110,70 gives the same geometry by subtraction.
            if (size && UISyntax::parseFour(size, v)) {
                n.position = UPoint(v[0], v[1]);
                n.width = v[2];
                n.height = v[3];
                // Without this an expression left from an earlier read would overwrite the numbers
                // on the next resolve.
                n.sizeExpression = "";
            } else if (URect r; l.getRectAttribute("rect", r)) {
                n.position = UPoint(r.left, r.top);
                n.width = UISyntax::clampSub(r.right, r.left);
                n.height = UISyntax::clampSub(r.bottom, r.top);
                n.sizeExpression = "";
            } else {
                n.sizeExpression = size ? size : "";
            }
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FViewNode&>(tagNode);
            FTypes::String text;
            if (n.position.x || n.position.y || n.width || n.height)
                text.printf("%d,%d,%d,%d", n.position.x, n.position.y, n.width, n.height);
            l.setAttribute(a, text.text());
        }),
    stored(&FViewNode::position, 0),
    stored(&FViewNode::width, 1),
    stored(&FViewNode::height, 2),
    attach(&FViewNode::attachment, "attach", 3),
    givenTranslated(&FViewNode::title, "title", 4),
    givenTranslated(&FViewNode::tip, "tip", 5),
    givenText(&FViewNode::cursor, "cursor", 6),
    custom(
        "focus",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FViewNode&>(tagNode);
            // Any text that holds the letters "no" sets the mark, other text clears it, and a
            // missing attribute leaves it as it was.
            if (const char* text = l.findAttribute(a)) n.noFocus = std::strstr(text, "no") != nullptr;
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FViewNode&>(tagNode);
            l.setAttribute(a, n.noFocus ? "no" : "");
        }))

bool FViewNode::resolve()
{
    // The result can be ignored, since at depth 0 resolveRect() cannot pass its limit.
    resolveRect(0);
    return FTagNode::resolve();
}

// Null outside a template. The cast holds because FTemplateNode derives from FViewNode.
FViewNode* FViewNode::getTemplateNode() const
{
    return static_cast<FViewNode*>(findAncestorOfType(FTemplateNode::kType));
}

bool FViewNode::resolveRect(int32_t depth)
{
    if (sizeExpression.isEmpty())
        return true;
    // Ends reference cycles: two views that size themselves by each other climb one level per step
    // until depth 11 fails here.
    if (depth > kMaxDepth)
        return false;
    URect r;
    // Works on a copy because a cycle can come back to this node and clear sizeExpression while
    // the outer evaluation still runs.
    FString expression = sizeExpression;
    // When evaluation fails, the expression and the old numbers stay and the answer is still true,
    // so a view that refers to this one goes on with those numbers.
    if (evaluateRect(expression.text(), depth, r)) {
        position = UPoint(r.left, r.top);
        width = UISyntax::clampSub(r.right, r.left);
        height = UISyntax::clampSub(r.bottom, r.top);
        sizeExpression = "";
    }
    return true;
}

// Reads the numbers as they stand and evaluates nothing, so a caller that wants another view's
// final values must call its resolveRect() first. With x 10 and width 100, "right" is 110.
int32_t FViewNode::getReferenceValue(const char* word) const
{
    if (!word)
        return 0;
    if (std::strcmp(word, "left") == 0)
        return position.x;
    if (std::strcmp(word, "top") == 0)
        return position.y;
    if (std::strcmp(word, "right") == 0)
        return UISyntax::clampAdd(position.x, width);
    if (std::strcmp(word, "bottom") == 0)
        return UISyntax::clampAdd(position.y, height);
    if (std::strcmp(word, "width") == 0)
        return width;
    if (std::strcmp(word, "height") == 0)
        return height;
    return 0;
}

namespace {

// Stops at the first view on each branch and looks through nodes of other kinds, so views nested
// in a found view are not listed. Appends to the vector without clearing it.
void viewCollectNearest(const FTagNode* node, std::vector<FViewNode*>& out)
{
    for (FTagNode* child : node->children) {
        if (child->isKindOf(FViewNode::kType))
            out.push_back(static_cast<FViewNode*>(child));
        else
            viewCollectNearest(child, out);
    }
}

} // namespace

void FViewNode::collectViewNodes(std::vector<FViewNode*>& out) const
{
    viewCollectNearest(this, out);
}

URect FViewNode::getBoundingRect() const
{
    URect r = getRect();
    if (!r.isEmpty())
        return r;
    std::vector<FViewNode*> nodes;
    collectViewNodes(nodes);
    if (nodes.empty())
        return r;
    // A nested view without a size of its own answers with the bounds of its contents in turn.
    URect bounds = nodes.front()->getBoundingRect();
    for (size_t i = 1; i < nodes.size(); ++i)
        bounds.join(nodes[i]->getBoundingRect());
    return bounds;
}

// Takes left, top, width and height from the first four pieces, 0 for missing ones, and answers
// edges: "10,20,100,50" gives 10,20,110,70. Each piece is computed strictly from left to right
// without precedence, so "2+3*4" is 20.
bool FViewNode::evaluateRect(const char* text, int32_t depth, URect& out)
{
    if (!text || !*text || depth > kMaxDepth)
        return false;
    // The pieces between commas, trimmed, empty ones dropped.
    std::vector<FTypes::String> pieces;
    for (const char* p = text;;) {
        const char* comma = std::strchr(p, ',');
        FTypes::String piece(p, comma ? int32_t(comma - p) : -1);
        piece.trim();
        // Dropping an empty piece moves the later ones up: "10,,30" gives left 10 and top 30.
        if (!piece.isEmpty())
            pieces.push_back(piece);
        if (!comma)
            break;
        p = comma + 1;
    }
    int32_t values[4] = { 0, 0, 0, 0 };
    for (size_t i = 0; i < 4 && i < pieces.size(); ++i) {
        const char* piece = pieces[i].text();
        // A piece with a leading minus is one number and gets no arithmetic. The loop below would
        // take the sign for an operator after an empty term and lose it.
        if (*piece == '-') {
            values[i] = viewLeadingNumber(piece);
            continue;
        }
        // Held in 64 bits so that a product of two 32-bit numbers fits before it is clamped.
        int64_t running = 0;
        char pending = '+';
        const char* p = piece;
        while (*p) {
            const char* start = p;
            while (*p && !viewIsOperator(*p))
                ++p;
            FTypes::String term(start, int32_t(p - start));
            char ender = *p;
            // Only the first operator of a run counts, so "10+-3" is 13.
            while (*p && viewIsOperator(*p))
                ++p;
            term.trim();
            if (term.isEmpty())
                continue;
            int64_t value = 0;
            const char* t = term.text();
            if (viewIsLetter(*t)) {
                int32_t dot = term.indexOf('.');
                if (dot < 0) {
                    // A bare word means this view. Its numbers change only after the whole
                    // evaluation, so a piece does not see the results of earlier pieces.
                    value = getReferenceValue(t);
                } else {
                    FTypes::String prefix(t, dot);
                    const char* word = t + dot + 1;
                    if (UISyntax::namesEqual(prefix.text(), "scheme")) {
                        UScheme* scheme = UScheme::getApplicationScheme();
                        int32_t index = UScheme::findMetricIndex(word);
                        value = scheme && index >= 0 ? scheme->getMetric(index) : 0;
                    } else if (UISyntax::namesEqual(prefix.text(), "def")) {
                        auto* skin = static_cast<FSkinNode*>(findAncestorOfType(FSkinNode::kType));
                        int32_t defined = 0;
                        if (skin) {
                            FTagNode* definition = skin->getDefinitions()->findChild(word, FDefinitionNode::kType, false);
                            if (definition)
                                defined = static_cast<FDefinitionNode*>(definition)->value;
                        }
                        value = defined;
                    } else {
                        FViewNode* templateNode = getTemplateNode();
                        FViewNode* other = nullptr;
                        if (templateNode)
                            other = templateNode->findViewNodeThroughVariants(prefix.text());
                        if (other) {
                            // The other view must be final before its value is read. Past the
                            // depth limit the whole rectangle is given up.
                            if (other != this && !other->resolveRect(depth + 1))
                                return false;
                            value = other->getReferenceValue(word);
                        }
                    }
                }
            } else {
                value = viewLeadingNumber(t);
            }
            switch (pending) {
            case '+':
                running += value;
                break;
            case '-':
                running -= value;
                break;
            case '*':
                running *= value;
                break;
            // A zero divisor leaves the running value unchanged.
            case '/':
                if (value != 0)
                    running /= value;
                break;
            }
            // Keep the running value within 32 bits so hostile input cannot overflow.
            if (running > INT32_MAX)
                running = INT32_MAX;
            if (running < INT32_MIN)
                running = INT32_MIN;
            if (ender)
                pending = ender;
        }
        values[i] = int32_t(running);
    }
    out = URect(values[0], values[1], UISyntax::clampAdd(values[0], values[2]), UISyntax::clampAdd(values[1], values[3]));
    return true;
}

FControlNode::~FControlNode()
{
    delete attributes;
}

// Only the presence of "class" counts, so an empty value passes. A node that has read no
// attributes is not valid.
bool FControlNode::isValid() const
{
    return attributes && attributes->findAttribute("class") != nullptr;
}

FTextDisplayNode::~FTextDisplayNode()
{
    delete background;
}

FFrameDecorNode::~FFrameDecorNode()
{
    delete background;
}

FTextEditorNode::~FTextEditorNode()
{
    delete background;
}

FPathSelectorNode::~FPathSelectorNode()
{
    delete background;
}
