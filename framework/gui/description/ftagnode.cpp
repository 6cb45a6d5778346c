/*
 * Builds, searches and stores the tree of tag nodes behind a description, and holds the parsers
 * and writers for the values in its attributes. A tag's position in tagTable is its type number,
 * which findTag looks up and createTagNode turns into a node. A parent owns its children, and the
 * parent pointers lead from a node up to the root's description. Sorted insertion and binary
 * search depend on the same compareNames order and on the indexing bit of gDescriptionOptions, so
 * that bit must be set while a list is filled if it is set when the list is searched.
 */
#include "framework/gui/description/ftagnode.h"

#include "framework/core/utranslator.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Digits and underscores are not letters here, so they end a word for tagWordCounts just as '|' or
// a space does.
bool tagIsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool tagIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The terminating zero also gives -1, so a loop over digits stops at the end of the string.
int tagHexValue(char c)
{
    if (tagIsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the first occurrence of the word stands alone in the text, or -1.
bool tagWordCounts(const char* text, const char* word)
{
    // Only the first occurrence is looked at: in "topmost top" the word "top" is found at the
    // start, is followed by a letter, and does not count.
    const char* at = std::strstr(text, word);
    if (!at || !*word)
        return false;
    // The comparison with the start keeps at[-1] from reading in front of the text.
    if (at > text && tagIsLetter(at[-1]))
        return false;
    return !tagIsLetter(at[std::strlen(word)]);
}

// A text longer than this is refused by the node record reader.
constexpr int32_t kMaxNodeText = 50000;

// A null factory marks a tag that has a name and a number but cannot be created.
struct TagEntry
{
    const char* tag;
    FTagNode* (*factory)();
};

// Gives each node class a plain function of one signature for the table. The caller owns the new
// node.
template <class T>
FTagNode* makeTagNode()
{
    return new T;
}

// The order is fixed by the type numbers the node classes declare, for example 2 for "skin" and 28
// for "script", so an entry cannot be moved or inserted on its own. With fewer entries than
// kTagCount the rest would have null tags, which findTag would pass to strcmp.
const TagEntry tagTable[FTagNode::kTagCount] = {
    { "unknown", makeTagNode<FTagNode> },
    { "comment", makeTagNode<FCommentNode> },
    { "skin", makeTagNode<FSkinNode> },
    { "header", makeTagNode<FHeaderNode> },
    { "info", makeTagNode<FInfoNode> },
    { "include", makeTagNode<FIncludeNode> },
    { "resources", makeTagNode<FResourcesNode> },
    { "res", makeTagNode<FResNode> },
    { "bitmap", makeTagNode<FBitmapNode> },
    { "filmstrip", makeTagNode<FFilmStripNode> },
    { "dbitmap", makeTagNode<FDynamicBitmapNode> },
    { "themebitmap", makeTagNode<FThemeBitmapNode> },
    { "collection", makeTagNode<FCollectionNode> },
    { "section", makeTagNode<FSectionNode> },
    { "cursor", makeTagNode<FCursorNode> },
    { "animation", makeTagNode<FAnimationNode> },
    { "fontresource", nullptr },
    { "bitmapfont", makeTagNode<FBitmapFontNode> },
    { "shape", makeTagNode<FShapeNode> },
    { "area", makeTagNode<FAreaNode> },
    { "preset", makeTagNode<FPresetNode> },
    { "scheme", makeTagNode<FSchemeNode> },
    { "color", makeTagNode<FColorNode> },
    { "size", makeTagNode<FSizeNode> },
    { "brush", nullptr },
    { "pen", nullptr },
    { "translations", makeTagNode<FTranslationsNode> },
    { "scripts", makeTagNode<FScriptsNode> },
    { "script", makeTagNode<FScriptNode> },
    { "definitions", makeTagNode<FDefinitionsNode> },
    { "define", makeTagNode<FDefinitionNode> },
    { "customsettings", makeTagNode<FCustomSettingsNode> },
    { "customitem", makeTagNode<FCustomItemNode> },
    { "customgroup", makeTagNode<FCustomGroupNode> },
    { "templates", makeTagNode<FTemplatesNode> },
    { "frame", makeTagNode<FFrameNode> },
    { "row", makeTagNode<FFrameRowNode> },
    { "col", makeTagNode<FFrameColNode> },
    { "font", makeTagNode<FFontNode> },
    { "variant", makeTagNode<FVariantNode> },
    { "controller", makeTagNode<FControllerNode> },
    { "separated", makeTagNode<FSeparatorViewNode> },
    { "property", makeTagNode<FPropertyNode> },
    { "for", makeTagNode<FForLoopNode> },
    { "set", makeTagNode<FConditionNode> },
    { "mutable", makeTagNode<FMutableNode> },
    { "view", makeTagNode<FViewNode> },
    { "template", makeTagNode<FTemplateNode> },
    { "control", makeTagNode<FControlNode> },
    { "align", makeTagNode<FAlignViewNode> },
    { "alternative", makeTagNode<FAlternateViewNode> },
    { "button", makeTagNode<FButtonNode> },
    { "helpbutton", makeTagNode<FHelpButtonNode> },
    { "switch", makeTagNode<FSwitchNode> },
    { "checkbox", makeTagNode<FCheckBoxNode> },
    { "radiobutton", makeTagNode<FRadioButtonNode> },
    { "radiogroup", makeTagNode<FRadioGroupNode> },
    { "scrollbar", makeTagNode<FScrollBarNode> },
    { "slider", makeTagNode<FSliderNode> },
    { "knob", makeTagNode<FKnobNode> },
    { "text", makeTagNode<FTextDisplayNode> },
    { "edit", makeTagNode<FEditNode> },
    { "valuebox", makeTagNode<FValueBoxNode> },
    { "rationalbox", makeTagNode<FRationalBoxNode> },
    { "updownbox", makeTagNode<FUpDownBoxNode> },
    { "optmenu", makeTagNode<FOptionMenuNode> },
    { "opttoggle", makeTagNode<FOptionToggleNode> },
    { "bitmaptext", makeTagNode<FBitmapTextDisplayNode> },
    { "image", makeTagNode<FImageNode> },
    { "label", makeTagNode<FLabelNode> },
    { "textview", makeTagNode<FTextViewNode> },
    { "expandable", makeTagNode<FExpandViewNode> },
    { "rowcol", makeTagNode<FRowColumnNode> },
    { "rack", makeTagNode<FRackViewNode> },
    { "bitmapscale", makeTagNode<FBitmapScaleNode> },
    { "bitmapdisplay", makeTagNode<FBitmapDisplayNode> },
    { "decor", makeTagNode<FFrameDecorNode> },
    { "multipane", makeTagNode<FMultiPaneNode> },
    { "listbox", makeTagNode<FListBoxNode> },
    { "progressbar", makeTagNode<FProgressBarNode> },
    { "bitmapradiobutton", makeTagNode<FBitmapRadioButtonNode> },
    { "graphics", makeTagNode<FGraphicsViewNode> },
    { "a", makeTagNode<FLinkViewNode> },
    { "customview", makeTagNode<FCustomViewNode> },
    { "scrolldisplay", makeTagNode<FScrollDisplayNode> },
    { "texteditor", makeTagNode<FTextEditorNode> },
    { "pathselector", makeTagNode<FPathSelectorNode> },
    { "matrix", makeTagNode<FMatrixViewNode> },
    { "columns", makeTagNode<FColumnListNode> },
    { "column", makeTagNode<FColumnNode> },
    { "extensible", makeTagNode<FExtensibleViewNode> },
    { "hoverpad", makeTagNode<FHoverPadNode> },
    { "sizehandle", makeTagNode<FSizeHandleNode> },
};

// A variant's condition, for the global builder without a controller; with
// no builder only "MAC" holds.
bool tagVariantHolds(const FTagNode* variant)
{
    if (UIWizard* wizard = UIWizard::peekInstance())
        return wizard->evaluateCondition(variant->getName(), nullptr);
    UIWizard scratch;
    return scratch.evaluateCondition(variant->getName(), nullptr);
}

} // namespace

// Tests each word of the table against the whole text, so neither the order nor the separator
// matters: with the attach words, "left|bottom" and "bottom left" both give 0x100 | 0x800 = 0x900.
// Null text gives 0, and unknown words are ignored.
int32_t parseWordFlags(const char* text, const UIWord* table, int32_t count)
{
    int64_t flags = 0;
    for (int32_t i = 0; text && i < count; ++i)
        if (tagWordCounts(text, table[i].word))
            flags |= table[i].value;
    // Keeps the low 32 bits as they are, so a flag in bit 31 becomes the sign bit of the result.
    return int32_t(uint32_t(uint64_t(flags) & 0xFFFFFFFFu));
}

// If the text holds several words, the one that comes first in the table wins, not the one that
// comes first in the text.
int32_t parseWordChoice(const char* text, const UIWord* table, int32_t count, int32_t defaultValue)
{
    for (int32_t i = 0; text && i < count; ++i)
        if (tagWordCounts(text, table[i].word))
            return int32_t(table[i].value);
    return defaultValue;
}

// Writes the words in table order, joined by '|', so 0x900 with the attach words becomes
// "left|bottom". A word is written as soon as one of its bits is set, and bits without a word are
// lost.
void writeWordFlags(FTypes::String& out, int32_t flags, const UIWord* table, int32_t count)
{
    out = "";
    // The step through uint32_t stops sign extension; otherwise a negative number would also set
    // the upper 32 bits and could match words there.
    for (int32_t i = 0; i < count; ++i)
        if ((int64_t(uint32_t(flags)) & table[i].value) != 0) {
            if (!out.isEmpty())
                out.append('|');
            out.append(table[i].word);
        }
}

// The result points into the table or at a literal, so the caller must not free it.
const char* writeWordChoice(int32_t value, const UIWord* table, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (table[i].value == value)
            return table[i].word;
    return "";
}

// Reads a number at the start of the text and moves the pointer past it, which lets parseFour go
// on from there. On failure neither the pointer nor the result changes.
bool UISyntax::parseDecimal(const char*& text, int32_t& out)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (!tagIsDigit(*p))
        return false;
    int64_t value = 0;
    // Once the value has passed 2147483648 it stops growing, but the digits are still consumed.
    // "99999999999" stops at 9999999999, well within 64 bits, and is then limited to 2147483647.
    while (tagIsDigit(*p)) {
        if (value <= int64_t(INT32_MAX) + 1)
            value = value * 10 + (*p - '0');
        ++p;
    }
    // The sign is applied before the limits, so that -2147483648 comes through exactly.
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    out = int32_t(value);
    text = p;
    return true;
}

// "#1F" gives 31 and "#FFFFFFFF" gives -1. With more than eight hexadecimal digits only the last
// eight count. Text after the number is ignored, so "12px" gives 12, and the result is untouched
// on failure.
bool UISyntax::parseInteger(const char* text, int32_t& out)
{
    if (!text)
        return false;
    if (*text == '#') {
        uint32_t value = 0;
        const char* p = text + 1;
        if (tagHexValue(*p) < 0)
            return false;
        for (; tagHexValue(*p) >= 0; ++p)
            value = value * 16 + uint32_t(tagHexValue(*p));
        out = int32_t(value);
        return true;
    }
    const char* p = text;
    return parseDecimal(p, out);
}

// Reads four numbers separated by commas, with "*" standing for the largest value: "0,0,*,20"
// gives 0, 0, 2147483647 and 20. Blanks may follow a comma but not precede it. After a failure the
// numbers already parsed remain in the array, so callers should use it only when the result is
// true.
bool UISyntax::parseFour(const char* text, int32_t values[4])
{
    FTypes::String copy(text ? text : "");
    copy.replaceText("*", "2147483647", true);
    const char* p = copy.text();
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != ',')
                return false;
            ++p;
        }
        if (!parseDecimal(p, values[i]))
            return false;
    }
    return true;
}

// Tries the text as a colour value, then as a name with a fixed index, and last as a name in the
// application's scheme. The first that succeeds decides, so a scheme's own name cannot replace one
// of the earlier forms.
bool UISyntax::parseColor(const char* text, UColor& out)
{
    if (!text)
        return false;
    if (UColor::fromString(text, out))
        return true;
    UScheme* scheme = UScheme::getApplicationScheme();
    int32_t index = UScheme::findColorIndex(text);
    if (index >= 0) {
        // An indexed colour can fall back on the current scheme, while the lookup by name below
        // needs an application scheme and fails without one.
        out = scheme ? scheme->getColor(index) : UScheme::getCurrent()->getColor(index);
        return true;
    }
    return scheme && scheme->findColor(text, out);
}

// Paths are kept with forward slashes in memory; writePath turns them into backslashes for output.
void UISyntax::readPath(FString& field, const char* text)
{
    field = text ? text : "";
    field.replaceChar('\\', '/');
}

void UISyntax::writePath(FTypes::String& out, const char* path)
{
    out = path ? path : "";
    out.replaceChar('/', '\\');
}

// Null and "" count as the same empty name, which sorts after the others: comparing "" with "a"
// gives 1. Sorted children rely on this, so unnamed nodes gather at the end of the list.
int32_t UISyntax::compareNames(const char* a, const char* b)
{
    bool aEmpty = !a || !*a;
    bool bEmpty = !b || !*b;
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty ? 0 : aEmpty ? 1 : -1;
    return FTypes::String(a).compare(b, 0);
}

bool UISyntax::namesEqual(const char* a, const char* b)
{
    return compareNames(a, b) == 0;
}

namespace {

// The four values add up to 0xF00, the number parseAttach and writeAttach exchange for "all". A
// change here has to be made there too.
const UIWord attachWords[] = {
    { "left", 0x100 },
    { "top", 0x200 },
    { "right", 0x400 },
    { "bottom", 0x800 },
};

} // namespace

namespace {

int32_t tagClamp(int64_t v)
{
    return FTypes::clampCoordinate(v);
}

} // namespace

// The sum is formed in 64 bits, so it cannot overflow before it is limited.
int32_t UISyntax::clampAdd(int32_t a, int32_t b)
{
    return tagClamp(int64_t(a) + b);
}

int32_t UISyntax::clampSub(int32_t a, int32_t b)
{
    return tagClamp(int64_t(a) - b);
}

// "all" must be the entire text. In "all|left" it is not a word of the table, and the result is
// 0x100.
int32_t UISyntax::parseAttach(const char* text)
{
    if (text && std::strcmp(text, "all") == 0)
        return 0xF00;
    return parseWordFlags(text, attachWords, 4);
}

// Only exactly 0xF00 becomes "all"; 0xF01 is written as the four separate words, without its
// lowest bit.
void UISyntax::writeAttach(FTypes::String& out, int32_t attach)
{
    if (attach == 0xF00)
        out = "all";
    else
        writeWordFlags(out, attach, attachWords, 4);
}

// Null and empty text come back unchanged, so callers still have to deal with null.
const char* UISyntax::translateText(const char* text)
{
    if (!text || !*text || !(gDescriptionOptions & kDescriptionTranslate))
        return text;
    return translateLiteral(text);
}

// Looks up the key that belongs to a translated text, and returns the text itself when there is
// none.
const char* UISyntax::untranslateText(const char* text)
{
    if (!text || !*text || !(gDescriptionOptions & kDescriptionTranslate) || !gTranslator)
        return text;
    const char* key = gTranslator->findKey(text);
    return key ? key : text;
}

// Reads a 32-bit length and then that many bytes, stored without a need for a terminator. A
// negative length, one above 50000 or a short read fails and leaves the result untouched.
bool UINodeStream::readText(FStream& stream, FString& out)
{
    int32_t length = 0;
    if (!stream.readInt32(length) || length < 0)
        return false;
    if (length == 0) {
        out = "";
        return true;
    }
    if (length > kMaxNodeText) {
        stream.seek(length, 1);
        return false;
    }
    // The extra byte holds the terminating zero. The text is assigned from a plain pointer, so a
    // zero byte within the data would end it early.
    std::vector<char> bytes(size_t(length) + 1, 0);
    if (stream.readRaw(bytes.data(), length) != length)
        return false;
    bytes[size_t(length)] = 0;
    out = bytes.data();
    return true;
}

// Null and "" are passed on alike, so the record does not tell them apart.
bool UINodeStream::writeText(FStream& stream, const char* text)
{
    return stream.writeString(text && *text ? text : nullptr);
}

// The parts go into local variables first, so the colour changes only when all three have been
// read.
bool UINodeStream::readColor(FStream& stream, UColor& out)
{
    uint16_t r = 0;
    uint16_t g = 0;
    uint16_t b = 0;
    if (!stream.readInt16u(r) || !stream.readInt16u(g) || !stream.readInt16u(b))
        return false;
    out.set(r, g, b);
    return true;
}

bool UINodeStream::writeColor(FStream& stream, const UColor& color)
{
    UColor::RGBColor c;
    color.getRGBColor(c);
    return stream.writeInt16u(c.red) && stream.writeInt16u(c.green) && stream.writeInt16u(c.blue);
}

bool UINodeStream::readRect(FStream& stream, URect& out)
{
    int32_t v[4];
    if (!stream.readInt32Array(v, 4))
        return false;
    out = URect(v[0], v[1], v[2], v[3]);
    return true;
}

bool UINodeStream::writeRect(FStream& stream, const URect& r)
{
    // This order must match the argument order in which readRect builds the rectangle.
    const int32_t v[4] = { r.left, r.top, r.right, r.bottom };
    return stream.writeInt32Array(v, 4);
}

bool UINodeStream::readPoint(FStream& stream, UPoint& out)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!stream.readInt32(x) || !stream.readInt32(y))
        return false;
    out = UPoint(x, y);
    return true;
}

bool UINodeStream::writePoint(FStream& stream, const UPoint& p)
{
    return stream.writeInt32(p.x) && stream.writeInt32(p.y);
}

// Replaces the caller's list, which must be null or allocated with new, as it is deleted here. A
// bad count leaves the old list in place; a failure later on leaves a new list with the pairs read
// so far.
bool UINodeStream::readAttributes(FStream& stream, UIAttributes*& list, bool keepRepeats)
{
    int32_t count = 0;
    if (!stream.readInt32(count) || count < 0)
        return false;
    delete list;
    list = new UIAttributes;
    for (int32_t i = 0; i < count; ++i) {
        FString name;
        FString value;
        if (!readText(stream, name) || !readText(stream, value))
            return false;
        // Adding to the pairs directly lets a name appear more than once, in stored order.
        if (keepRepeats)
            list->pairs.push_back({ name, value });
        else
            list->setAttribute(name.text(), value.text());
    }
    return true;
}

// A null list is stored as a count of 0 and therefore comes back as an empty list, not as null.
bool UINodeStream::writeAttributes(FStream& stream, const UIAttributes* list)
{
    if (!stream.writeInt32(list ? list->getCount() : 0))
        return false;
    for (int32_t i = 0; list && i < list->getCount(); ++i)
        if (!writeText(stream, list->at(i).name.text()) || !writeText(stream, list->at(i).value.text()))
            return false;
    return true;
}

// Deletes the whole subtree, so a child that is to live on, or that is deleted elsewhere, must be
// taken out with removeChild first.
FTagNode::~FTagNode()
{
    for (FTagNode* child : children)
        delete child;
    children.clear();
}

void FTagNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("name"));
    setData(list.findAttribute("data"));
}

void FTagNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("name", name.text());
    list.setAttribute("data", data.text());
}

// The children's results are not passed on; this base form returns true regardless.
bool FTagNode::resolve()
{
    for (FTagNode* child : children)
        child->resolve();
    return true;
}

// Climbs until a class that overrides this answers, as the skin node at the root does. A detached
// subtree gives null.
UIDescription* FTagNode::getDescription() const
{
    return parent ? parent->getDescription() : nullptr;
}

// Name and data open the record of a node, in the same order as in write; derived classes add
// their fields after them.
bool FTagNode::read(FStream& stream)
{
    return UINodeStream::readText(stream, name) && UINodeStream::readText(stream, data);
}

bool FTagNode::write(FStream& stream) const
{
    return UINodeStream::writeText(stream, name.text()) && UINodeStream::writeText(stream, data.text());
}

// Returns null for a number outside the table and for a tag without a factory, such as "pen". The
// caller owns the node until it is added to a parent.
FTagNode* FTagNode::createTagNode(int32_t type)
{
    if (type < 0 || type >= kTagCount || !tagTable[type].factory)
        return nullptr;
    return tagTable[type].factory();
}

const char* FTagNode::getTagName(int32_t type)
{
    return type >= 0 && type < kTagCount ? tagTable[type].tag : nullptr;
}

// Also finds tags that cannot be created: "pen" gives 25, for which createTagNode returns null.
// The match is exact, including case.
int32_t FTagNode::findTag(const char* tag)
{
    for (int32_t i = 0; tag && i < kTagCount; ++i)
        if (std::strcmp(tagTable[i].tag, tag) == 0)
            return i;
    return -1;
}

// The parent takes ownership. Nothing detaches the child from an earlier parent, so the caller has
// to do that, or both would delete it.
bool FTagNode::addChild(FTagNode* child)
{
    if (!child)
        return false;
    child->parent = this;
    children.push_back(child);
    return true;
}

// Keeps the children in compareNames order, provided they are in that order already. Without the
// indexing option it simply appends.
bool FTagNode::addChildSorted(FTagNode* child)
{
    if (!child)
        return false;
    if (!(gDescriptionOptions & kDescriptionIndexing))
        return addChild(child);
    child->parent = this;
    const char* key = child->getName();
    int32_t count = getChildCount();
    if (count == 0) {
        children.push_back(child);
        return true;
    }
    // The two ends are checked first, so nodes that arrive already sorted are placed without a
    // search.
    if (UISyntax::compareNames(children.front()->getName(), key) > 0) {
        children.insert(children.begin(), child);
        return true;
    }
    if (UISyntax::compareNames(key, children.back()->getName()) >= 0) {
        children.push_back(child);
        return true;
    }
    int32_t lo = 0;
    int32_t hi = count - 1;
    int32_t mid = (lo + hi) / 2;
    // Ends at an equal name or beside the gap where the name belongs; the loops below then settle
    // the exact position.
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        int32_t c = UISyntax::compareNames(children[size_t(mid)]->getName(), key);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid - 1;
        else
            break;
    }
    // Equal names keep their order of arrival: go past every one not greater.
    while (mid > 0 && UISyntax::compareNames(children[size_t(mid - 1)]->getName(), key) > 0)
        --mid;
    // With the names a, b, b, d and a new b, the search stops at index 1, this loop moves to 3,
    // and the node goes in front of d.
    while (mid < count && UISyntax::compareNames(children[size_t(mid)]->getName(), key) <= 0)
        ++mid;
    children.insert(children.begin() + mid, child);
    return true;
}

// The index is limited to the list: -1 inserts at the front and a number that is too large
// appends. Names are not compared, so in a list searched by findSortedChild the caller must pick
// an index that keeps the order.
bool FTagNode::insertChild(FTagNode* child, int32_t index)
{
    if (!child)
        return false;
    index = std::max(0, std::min(index, getChildCount()));
    child->parent = this;
    children.insert(children.begin() + index, child);
    return true;
}

// Only takes the node out of the list. It is not deleted and its parent pointer stays as it was;
// ownership goes to the caller.
bool FTagNode::removeChild(FTagNode* child)
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == child) {
            children.erase(children.begin() + long(i));
            return true;
        }
    return false;
}

int32_t FTagNode::removeChildrenOfType(int32_t type)
{
    int32_t removed = 0;
    // Going backwards, an erase shifts only nodes that were already visited, so none is skipped.
    for (size_t i = children.size(); i-- > 0;)
        if (children[i]->getType() == type) {
            children.erase(children.begin() + long(i));
            ++removed;
        }
    return removed;
}

// Starts at the parent, not at the node itself, and compares the exact type, so a derived kind
// does not match.
FTagNode* FTagNode::findAncestorOfType(int32_t type) const
{
    for (FTagNode* p = parent; p; p = p->parent)
        if (p->getType() == type)
            return p;
    return nullptr;
}

// A deep search finishes one child's subtree before it turns to the next child, so a match deep
// under the first child comes before a direct match in the second. A node with the right name but
// the wrong kind does not end the search.
FTagNode* FTagNode::findChild(const char* wanted, int32_t kind, bool deep) const
{
    if (!wanted || !*wanted)
        return nullptr;
    for (FTagNode* child : children) {
        if (UISyntax::namesEqual(child->getName(), wanted) && child->isKindOf(kind))
            return child;
        if (deep)
            if (FTagNode* found = child->findChild(wanted, kind, true))
                return found;
    }
    return nullptr;
}

// Needs children in compareNames order, as addChildSorted keeps them. Lists of fewer than three
// are searched one by one.
FTagNode* FTagNode::findSortedChild(const char* wanted, int32_t kind) const
{
    int32_t count = getChildCount();
    if (count == 0 || !wanted || !*wanted)
        return nullptr;
    if (count < 3)
        return findChild(wanted, kind, false);
    int32_t lo = 0;
    int32_t hi = count - 1;
    int32_t mid = hi / 2;
    while (lo <= hi) {
        FTagNode* at = children[size_t(mid)];
        int32_t c = UISyntax::compareNames(at->getName(), wanted);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid - 1;
        else {
            // Equal names lie side by side, so when this one is of the wrong kind its neighbours
            // are tried, first backwards and then forwards. Among several that fit, the result
            // need not be the first in the list, unlike with findChild.
            if (at->isKindOf(kind))
                return at;
            for (int32_t i = mid - 1; i >= 0 && UISyntax::namesEqual(children[size_t(i)]->getName(), wanted); --i)
                if (children[size_t(i)]->isKindOf(kind))
                    return children[size_t(i)];
            for (int32_t i = mid + 1; i < count && UISyntax::namesEqual(children[size_t(i)]->getName(), wanted);
                 ++i)
                if (children[size_t(i)]->isKindOf(kind))
                    return children[size_t(i)];
            return nullptr;
        }
        mid = (lo + hi) / 2;
    }
    return nullptr;
}

FTagNode* FTagNode::findChildIndexed(const char* wanted, int32_t kind) const
{
    if (gDescriptionOptions & kDescriptionIndexing)
        return findSortedChild(wanted, kind);
    return findChild(wanted, kind, false);
}

FViewNode* FTagNode::findViewNode(const char* wanted, bool throughVariants) const
{
    if (throughVariants)
        return findViewNodeThroughVariants(wanted);
    // The cast holds because findChild returns only nodes that are of the view kind.
    return static_cast<FViewNode*>(findChild(wanted, FViewNode::kType, true));
}

FViewNode* FTagNode::findViewNodeThroughVariants(const char* wanted) const
{
    for (FTagNode* child : children) {
        if (child->isKindOf(FViewNode::kType) && UISyntax::namesEqual(child->getName(), wanted))
            return static_cast<FViewNode*>(child);
        if (child->children.empty())
            continue;
        // A variant whose condition does not hold hides its whole subtree, so equal view names in
        // different variants lead to the one that applies now.
        if (child->getType() == FVariantNode::kType && !tagVariantHolds(child))
            continue;
        if (FViewNode* found = child->findViewNodeThroughVariants(wanted))
            return found;
    }
    return nullptr;
}

// Remembers the latest view passed on the way to this node, so the first view among the siblings
// gets null.
FTagNode* FTagNode::previousViewSibling() const
{
    if (!parent)
        return nullptr;
    FTagNode* previous = nullptr;
    for (FTagNode* sibling : parent->children) {
        if (sibling == this)
            return previous;
        // Type numbers are positions in tagTable, where "view" is 46 and the view kinds follow it;
        // lower numbers are not views. Reordering the table would change what this test means.
        if (sibling->getType() > 45)
            previous = sibling;
    }
    return nullptr;
}

// Text beyond kMaxTextLength is cut off.
void FTagNode::appendName(const char* text)
{
    int32_t room = kMaxTextLength - name.length();
    if (text && room > 0)
        name.append(text, int32_t(std::min<size_t>(std::strlen(text), size_t(room))));
}

int32_t FTagNode::getPropertyCount() const
{
    int32_t n = 0;
    for (FTagNode* child : children)
        n += child->getType() == FPropertyNode::kType ? 1 : 0;
    return n;
}

const char* FTagNode::getPropertyNameAt(int32_t index) const
{
    // The index goes down only at property nodes, because && skips the right side for others. With
    // a view, property A and property B as children, index 1 gives B. A negative index gives null.
    for (FTagNode* child : children)
        if (child->getType() == FPropertyNode::kType && index-- == 0)
            return child->getName();
    return nullptr;
}

// Counts just as getPropertyNameAt does, so the same index gives the name and value of one
// property.
const char* FTagNode::getPropertyValueAt(int32_t index) const
{
    for (FTagNode* child : children)
        if (child->getType() == FPropertyNode::kType && index-- == 0)
            return child->getData();
    return nullptr;
}

// The first property with the name wins, and null tells the caller that there is none.
const char* FTagNode::getProperty(const char* wanted) const
{
    for (FTagNode* child : children)
        if (child->getType() == FPropertyNode::kType && UISyntax::namesEqual(child->getName(), wanted))
            return child->getData();
    return nullptr;
}

// The default is used only when the property is missing. A value that is present but not a decimal
// number gives 0: "12" gives 12, while "abc" and "#1F" give 0.
int32_t FTagNode::getIntProperty(const char* wanted, int32_t defaultValue) const
{
    const char* value = getProperty(wanted);
    if (!value)
        return defaultValue;
    int32_t n = 0;
    return UISyntax::parseDecimal(value, n) ? n : 0;
}

// Looks for parts of the text, not the whole: "1", "10" and "YES" are true, while "0", "no" and an
// empty value are false. The default applies only when the property is missing.
bool FTagNode::getBoolProperty(const char* wanted, bool defaultValue) const
{
    const char* value = getProperty(wanted);
    if (!value)
        return defaultValue;
    FTypes::String lower(value);
    lower.toLower();
    return std::strchr(value, '1') || lower.find("yes") >= 0 || lower.find("true") >= 0;
}
