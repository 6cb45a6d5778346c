/*
 * Converts skin description nodes between attribute text, typed fields and a binary stream, and
 * turns font nodes into usable fonts. Simple nodes map their fields to attributes in a
 * UI_NODE_FIELD_TABLE; others have hand-written readAttributes and writeAttributes. Bitmap and
 * animation nodes also have their own read and write, which must agree on the order of the data.
 * Some nodes hold a resource, either as a counted reference released in the destructor or as an
 * owned object deleted there. Font lookup runs through FFontNode::getFont, which tries the font
 * table, the fixed font ids and the scheme in turn.
 */
#include "framework/gui/description/fdescriptionnodes.h"

#include "framework/files/fstream.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/description/fnodefields.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/ubitmaprecord.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowshape.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Stands in the stream before an embedded bitmap record. FBitmapNode::read takes any other value
// as "no bitmap", so changing it would hide the bitmaps in streams written earlier.
constexpr int32_t kBitmapMarker = 0x504D4252;

// Alternative values for a choice field, not bits to combine as in the flag tables below.
const UIWord frameAlignWords[] = { { "vertical", 0 }, { "horizontal", 1 } };
const UIWord dynamicStyleWords[] = { { "hrepeat", 0x1 }, { "vrepeat", 0x2 } };
// The low four bits are the play mode that getPlayMode extracts, so "once" is what remains when
// "repeat" is not given. The other words are separate bits above them: repeat with backward gives
// 0x21, whose play mode is 1.
const UIWord animationModeWords[] = {
    { "once", 0x0 },       { "repeat", 0x1 },     { "forward", 0x10 },          { "backward", 0x20 },
    { "interrupt", 0x40 }, { "done-draw-disable", 0x100 }, { "done-draw-nothing", 0x200 },
};
const UIWord presetFlagWords[] = { { "temporary", 1 } };
const UIWord fontStyleWords[] = {
    { "bold", 0x1 },     { "italic", 0x2 },  { "underline", 0x4 }, { "condense", 0x10 },
    { "extend", 0x20 }, { "shadow", 0x40 }, { "outline", 0x80 },
};
// The first two words use the two lowest bits, which FFrameNode masks off both when reading and
// when writing.
const UIWord frameStyleWords[] = {
    { "horizontal", 0x1 }, { "vertical", 0x2 }, { "noautosize", 0x8 }, { "wordwrap", 0x10 },
    { "clip", 0x20 },      { "clipfirst", 0x40 }, { "equalsize", 0x100 }, { "table", 0x400 },
};
const UIWord forStyleWords[] = { { "failskip", 0x1 }, { "failspace", 0x2 } };

// Turns a null lookup result into an empty text, so the field is cleared instead of keeping its
// earlier value.
FString nodeText(const char* text)
{
    return FString(text ? text : "");
}

void setWords(UIAttributes& list, const char* name, int32_t flags, const UIWord* table, int32_t count)
{
    FTypes::String text;
    writeWordFlags(text, flags, table, count);
    list.setAttribute(name, text.text());
}

void setColorText(UIAttributes& list, const char* name, const UColor& color)
{
    FTypes::String text;
    UColor::toString(color, text);
    list.setAttribute(name, text.text());
}

// The application scheme's metric, else the current scheme's.
int32_t schemeMetric(int32_t index)
{
    // Only the application scheme is tested for null; without one, a current scheme must exist.
    UScheme* scheme = UScheme::getApplicationScheme();
    return (scheme ? scheme : UScheme::getCurrent())->getMetric(index);
}

// A decimal; the scheme's first metric when missing.
template <auto F> void readMetric(FTagNode& tagNode, const UIAttributes& list, const char* name)
{
    // The cast is unchecked. It holds because only FFrameNode's field table uses this template.
    auto& node = static_cast<FFrameNode&>(tagNode);
    // The scheme is consulted only when the attribute gives no integer.
    if (!list.readIntAttribute(name, node.*F)) node.*F = schemeMetric(0);
}

// Counterpart of readMetric. A value taken from the scheme is written as a plain number, so once
// written and read back it no longer follows the scheme.
template <auto F> void writeInteger(const FTagNode& tagNode, UIAttributes& list, const char* name)
{
    const auto& node = static_cast<const FFrameNode&>(tagNode);
    list.setIntAttribute(name, node.*F);
}

// "x,y,width,height" as a rectangle; kept when missing or malformed.
void readOriginSize(const UIAttributes& list, const char* name, URect& out)
{
    // The attribute holds a size but URect holds edges: "2,3,10,20" becomes left 2, top 3, right
    // 12, bottom 23. Both operands come from the text, so a plain addition could overflow.
    UPoint origin;
    int32_t w = 0;
    int32_t h = 0;
    if (list.getOriginSizeAttribute(name, origin, w, h))
        out = URect(origin.x, origin.y, UISyntax::clampAdd(origin.x, w), UISyntax::clampAdd(origin.y, h));
}

// The condition is kept in the name field.
void readConditionName(FTagNode& node, const UIAttributes& list)
{
    node.setName(list.findAttribute("condition"));
    // A node can be read more than once; data from an earlier reading must not stay behind.
    node.setData(nullptr);
}

} // namespace

// The comment text lives in the name field, the same place the constructor taking a text fills.
void FCommentNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("comment"));
    setData(nullptr);
}

void FCommentNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("comment", name.text());
}

UI_NODE_FIELD_TABLE(FInfoNode, FTagNode, text(&FInfoNode::value, "value", 0))

void FIncludeNode::readAttributes(const UIAttributes& list)
{
    UISyntax::readPath(name, list.findAttribute("file"));
    setData(nullptr);
    condition = nodeText(list.findAttribute("condition"));
}

// The path is converted into a temporary text, so the name field keeps the form that readPath gave
// it.
void FIncludeNode::writeAttributes(UIAttributes& list) const
{
    FTypes::String file;
    UISyntax::writePath(file, name.text());
    list.setAttribute("file", file.text());
    list.setAttribute("condition", condition.text());
}

// The path passes through readPath and writePath instead of being a plain text field, so the
// stored path and the attribute text may differ in form.
UI_NODE_FIELD_TABLE(FResNode, FTagNode,
    custom(
        &FResNode::path, "path",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FResNode&>(tagNode);
            UISyntax::readPath(n.path, l.findAttribute(a));
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FResNode&>(tagNode);
            FTypes::String text;
            UISyntax::writePath(text, n.path.text());
            l.setAttribute(a, text.text());
        },
        0))

bool FResNode::isReference() const
{
    // A substring search, as the data text may hold several words. The result is a position, so 0
    // is a match too.
    return data.find("reference") >= 0;
}

bool FResNode::isTemporary() const
{
    return data.find("temporary") >= 0;
}

FBitmapNode::~FBitmapNode()
{
    // Gives up the counted reference. After detachBitmap the pointer is null and nothing is
    // released here.
    setBitmap(nullptr);
    delete mask;
}

// Adds no reference of its own. Passing the bitmap already held is correct only if the caller
// brings a further reference, because the held one is released first.
void FBitmapNode::setBitmap(UBitmap* b)
{
    if (bitmap)
        bitmap->release();
    bitmap = b;
}

void FBitmapNode::readAttributes(const UIAttributes& list)
{
    FResNode::readAttributes(list);
    // The new attributes may change path, mask or alpha, so a bitmap prepared under the old ones
    // is dropped.
    setBitmap(nullptr);
    delete mask;
    mask = nullptr;
    UColor color;
    if (list.getColorAttribute("mask", color))
        mask = new UColor(color);
    // -1 means no alpha was given: writeAttributes then omits the attribute and read leaves the
    // loaded bitmap's alpha alone.
    alpha = int16_t(list.getIntAttribute("alpha", -1));
}

void FBitmapNode::writeAttributes(UIAttributes& list) const
{
    FResNode::writeAttributes(list);
    if (mask)
        setColorText(list, "mask", *mask);
    if (alpha != -1) {
        FTypes::String text;
        // The step through uint16_t prevents sign extension: 128 gives "#80", and -2 gives "#FFFE"
        // rather than "#FFFFFFFE".
        text.printf("#%02X", unsigned(uint16_t(alpha)));
        list.setAttribute("alpha", text.text());
    }
}

// Reads in the order write uses: the base fields, a mask flag, the colour if flagged, alpha, the
// marker and the bitmap record. A false result can leave the node partly filled, but it still owns
// whatever it took over.
bool FBitmapNode::read(FStream& stream)
{
    if (!FResNode::read(stream))
        return false;
    int32_t hasMask = 0;
    if (!stream.readInt32(hasMask))
        return false;
    delete mask;
    mask = nullptr;
    if (hasMask) {
        mask = new UColor;
        if (!UINodeStream::readColor(stream, *mask))
            return false;
    }
    int32_t marker = 0;
    if (!stream.readInt16(alpha) || !stream.readInt32(marker))
        return false;
    setBitmap(nullptr);
    // A stream without a bitmap is complete, so this counts as success and the node holds none.
    if (marker != kBitmapMarker)
        return true;
    UDIBitmap* loaded = readBitmapRecord(&stream);
    if (!loaded)
        return false;
    // Alpha and mask are stored beside the record, so they are applied to the loaded bitmap here.
    if (alpha != -1)
        loaded->setAlpha(alpha);
    if (mask)
        loaded->setTransparentColor(*mask);
    // The reference from readBitmapRecord passes to the node and must not be released here.
    setBitmap(loaded);
    return true;
}

bool FBitmapNode::write(FStream& stream) const
{
    if (!FResNode::write(stream) || !stream.writeInt32(mask ? 1 : 0))
        return false;
    if (mask && !UINodeStream::writeColor(stream, *mask))
        return false;
    if (!stream.writeInt16(alpha))
        return false;
    // Only a UDIBitmap can be stored as a record. Otherwise a zero marker goes out, which read
    // accepts as "no bitmap".
    auto* loaded = cmCast<UDIBitmap>(static_cast<CmObject*>(bitmap));
    if (!loaded)
        return stream.writeInt32(0);
    return stream.writeInt32(kBitmapMarker) && writeBitmapRecord(&stream, loaded, 0);
}

UI_NODE_FIELD_TABLE(FFilmStripNode, FBitmapNode,
    integer(&FFilmStripNode::framecount, 0, "framecount", 0),
    integer(&FFilmStripNode::defaultframe, 0, "defaultframe", 1),
    choice(&FFilmStripNode::framealign, frameAlignWords, "framealign", 2),
    custom(
        &FFilmStripNode::interval, "interval",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FFilmStripNode&>(tagNode);
            // A missing interval takes the default of 100, and zero or a negative number is
            // replaced by it as well, so the result is positive.
            n.interval = l.getIntAttribute(a, 100);
            if (n.interval <= 0) n.interval = 100;
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FFilmStripNode&>(tagNode);
            l.setIntAttribute(a, n.interval);
        },
        3))

UI_NODE_FIELD_TABLE(FDynamicBitmapNode, FBitmapNode,
    givenFlags(&FDynamicBitmapNode::style, dynamicStyleWords, "style", 0),
    custom(
        &FDynamicBitmapNode::center, "center",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FDynamicBitmapNode&>(tagNode);
            readOriginSize(l, a, n.center);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FDynamicBitmapNode&>(tagNode);
            FTypes::String text;
            // Turns the edges back into origin and size, the inverse of readOriginSize: edges 2,
            // 3, 12, 23 give "2,3,10,20".
            text.printf("%d,%d,%d,%d", n.center.left, n.center.top, UISyntax::clampSub(n.center.right, n.center.left),
                UISyntax::clampSub(n.center.bottom, n.center.top));
            l.setAttribute(a, text.text());
        },
        1))

UI_NODE_FIELD_TABLE(FThemeBitmapNode, FBitmapNode, text(&FThemeBitmapNode::group, "group", 0))

FCollectionNode::~FCollectionNode()
{
    if (collection)
        collection->release();
}

UI_NODE_FIELD_TABLE(FSectionNode, FBitmapNode,
    custom(
        &FSectionNode::rect, "rect",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FSectionNode&>(tagNode);
            // The area may come as edges in "rect" or, failing that, as origin and size in "size".
            // Writing uses only the first form: size "10,20,30,40" comes back as rect
            // "10,20,40,60".
            if (!l.getRectAttribute(a, n.rect)) readOriginSize(l, "size", n.rect);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FSectionNode&>(tagNode);
            FTypes::String text;
            text.printf("%d,%d,%d,%d", n.rect.left, n.rect.top, n.rect.right, n.rect.bottom);
            l.setAttribute(a, text.text());
        },
        0))

FCursorNode::~FCursorNode()
{
    if (cursor)
        cursor->release();
}

void FCursorNode::readAttributes(const UIAttributes& list)
{
    // Copied before the base class overwrites the path, so the comparison below can tell whether
    // the held cursor still fits.
    FString before = path;
    FResNode::readAttributes(list);
    if (cursor && before.compare(path.text()) != 0) {
        cursor->release();
        // Without this the destructor would release the cursor a second time.
        cursor = nullptr;
    }
}

FAnimationNode::~FAnimationNode()
{
    delete attributes;
}

void FAnimationNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    mode = int16_t(parseWordFlags(list.findAttribute("mode"), animationModeWords, uiWordCount(animationModeWords)));
    // The list passed in must not be the node's own, which is deleted before the copying starts.
    delete attributes;
    attributes = new UIAttributes;
    // Name and data are left out of the copy. The mode word stays in it, and writeAttributes puts
    // it out from there, not from the mode field.
    for (const UIAttributes::Pair& p : list.pairs)
        if (!UISyntax::namesEqual(p.name.text(), "name") && !UISyntax::namesEqual(p.name.text(), "data"))
            attributes->setAttribute(p.name.text(), p.value.text());
}

void FAnimationNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    if (attributes)
        list.copyAttributes(*attributes);
}

const char* FAnimationNode::getBitmapName() const
{
    return attributes ? attributes->findAttribute("bitmap") : nullptr;
}

const char* FAnimationNode::getClassName() const
{
    if (!attributes)
        return "filmstrip";
    return attributes->findAttribute("class");
}

// The chain stops at the first failure and fixes the order: base fields, 16-bit mode, attribute
// list. A change here needs the same change in write.
bool FAnimationNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt16(mode) && UINodeStream::readAttributes(stream, attributes, true);
}

bool FAnimationNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt16(mode) && UINodeStream::writeAttributes(stream, attributes);
}

// The bitmap font is counted and may have other holders, hence release; the fallback font belongs
// to this node alone, hence delete.
FBitmapFontNode::~FBitmapFontNode()
{
    if (font)
        font->release();
    delete fallbackFont;
}

UI_NODE_FIELD_TABLE(FBitmapFontNode, FTagNode,
    text(&FBitmapFontNode::bitmapName, "bitmap", 0),
    text(&FBitmapFontNode::chars, "chars", 1),
    text(&FBitmapFontNode::charwidth, "charwidth", 4),
    integer(&FBitmapFontNode::columns, 1, "columns", 2),
    integer(&FBitmapFontNode::givenwidth, 0, "givenwidth", 3),
    text(&FBitmapFontNode::fallback, "fallback", 5))

void FBitmapFontNode::parseCharWidths(UBitmapFont* target) const
{
    if (!target)
        return;
    // State 0 takes the character the width is for, state 1 waits for '=', and state 2 collects a
    // number until a comma or semicolon ends the pair. State 0 accepts any character, so even ','
    // can be a key, as in ",=5;", and spaces count there.
    int32_t state = 0;
    uint8_t key = 0;
    FTypes::String number;
    for (const char* p = charwidth.text(); *p; ++p) {
        char c = *p;
        if (state == 0) {
            key = uint8_t(c);
            state = 1;
        } else if (state == 1) {
            if (c == '=')
                state = 2;
        } else if ((c >= '0' && c <= '9') || c == '.') {
            number.append(c);
        } else if (c == ',' || c == ';') {
            char* end = nullptr;
            double value = std::strtod(number.text(), &end);
            // strtod leaves end at the start when it finds no number; such a pair is skipped.
            if (end != number.text()) {
                // A number with a point and at most 1 is a share of the cell width, anything else
                // a width as it stands. With a cell width of 20, "0.5" gives 10 and "1.0" gives
                // 20, while "1" gives 1.
                if (number.indexOf('.') >= 0 && value <= 1.0)
                    target->setCharWidth(key, int32_t(value * target->getCellWidth()));
                else
                    target->setCharWidth(key, int32_t(value));
            }
            number = "";
            state = 0;
        }
    }
}

// The text is a list of attributes such as "face:Times|size:9". Each piece is split at its first
// colon, and pieces without a colon are ignored. The caller owns the font returned.
UFont* FBitmapFontNode::makeFallbackFont() const
{
    if (fallback.isEmpty())
        return nullptr;
    UIAttributes list;
    const char* p = fallback.text();
    while (*p) {
        const char* bar = std::strchr(p, '|');
        FTypes::String piece(p, bar ? int32_t(bar - p) : -1);
        piece.trim();
        int32_t colon = piece.indexOf(':');
        if (!piece.isEmpty() && colon >= 0) {
            FTypes::String key(piece.text(), colon);
            list.setAttribute(key.text(), piece.text() + colon + 1);
        }
        if (!bar)
            break;
        p = bar + 1;
    }
    // A temporary node lets the fallback use the same attribute parsing and font lookup as a real
    // font node.
    FFontNode temporary;
    temporary.readAttributes(list);
    auto* result = new UFont;
    // Same argument order as in findFontById: kind 0, size 12, no style, mode 0. A non-empty
    // fallback text therefore yields a font even when the lookup fails.
    if (!temporary.getFont(*result))
        *result = UFont(0, 12, 0, 0);
    return result;
}

FShapeNode::~FShapeNode()
{
    if (shape)
        shape->release();
}

UI_NODE_FIELD_TABLE(FAreaNode, FTagNode,
    text(&FAreaNode::bitmapName, "bitmap", 1),
    point(&FAreaNode::offset, "offset", 2),
    attach(&FAreaNode::attach, "attach", 0))

UI_NODE_FIELD_TABLE(FPresetNode, FResNode, flags(&FPresetNode::flags, presetFlagWords, "flags", 0))

UI_NODE_FIELD_TABLE(FColorNode, FTagNode, color(&FColorNode::color, "value", 0))

UI_NODE_FIELD_TABLE(FSizeNode, FTagNode,
    custom(
        &FSizeNode::value, "value",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FSizeNode&>(tagNode);
            // An explicit integer wins. Otherwise the node's name may select a metric of the
            // application scheme, so the name must be set before this runs; with no such metric or
            // scheme the value stays as it was.
            if (l.readIntAttribute(a, n.value)) return;
            int32_t metric = UScheme::findMetricIndex(n.name.text());
            if (metric >= 0 && UScheme::getApplicationScheme())
                n.value = UScheme::getApplicationScheme()->getMetric(metric);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FSizeNode&>(tagNode);
            l.setIntAttribute(a, n.value);
        },
        0))

UI_NODE_FIELD_TABLE(FFontNode, FTagNode,
    text(&FFontNode::face, "face", 0),
    givenInteger(&FFontNode::size, "size", 1),
    flags(&FFontNode::style, fontStyleWords, "style", 2),
    // Stored in 16 bits.
    storedAs(
        custom(
            "mode",
            [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
                auto& n = static_cast<FFontNode&>(tagNode);
                const char* text = l.findAttribute(a);
                if (text && std::strcmp(text, "opaque") == 0) n.mode = 1;
            },
            [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
                const auto& n = static_cast<const FFontNode&>(tagNode);
                l.setAttribute(a, n.mode == 1 ? "opaque" : "");
            }),
        3,
        [](FTagNode& tagNode, FStream& stream) {
            auto& n = static_cast<FFontNode&>(tagNode);
            // The field has 32 bits but the stream 16, so the value goes through a local, and a
            // failed read leaves the node's mode untouched.
            int16_t stored = 0;
            if (!stream.readInt16(stored)) return false;
            n.mode = stored;
            return true;
        },
        [](const FTagNode& tagNode, FStream& stream) {
            const auto& n = static_cast<const FFontNode&>(tagNode);
            return stream.writeInt16(int16_t(n.mode));
        }),
    color(&FFontNode::color, "color", 4))

namespace {

// Each name of a face list ("a, b"), trimmed, empty names skipped.
template <class F>
bool fontEachFace(const FString& face, F f)
{
    const char* p = face.text();
    while (true) {
        const char* comma = std::strchr(p, ',');
        FTypes::String piece(p, comma ? int32_t(comma - p) : -1);
        piece.trim();
        // The list is in order of preference: the search ends at the first name that f accepts.
        // "Foo, ,Times" offers Foo, then Times.
        if (!piece.isEmpty() && f(piece.text()))
            return true;
        if (!comma)
            return false;
        p = comma + 1;
    }
}

// The position of a name is the font kind passed to UFont, so the order matters, and the loop in
// findFontById must match the number of names.
const char* const fontKindNames[] = { "System", "Geneva", "Helvetica", "Courier", "Times", "Symbol" };

} // namespace

// The table supplies the font; size, style, variant and colour come from the node. The output is
// assigned only on a match.
bool FFontNode::findFontInTable(UFont& out) const
{
    return fontEachFace(face, [&](const char* faceName) {
        // The first face looked up builds the table when nothing else has.
        UFontDesc* found = UFontTable::get().findFont(faceName);
        if (!found)
            return false;
        out = UFont(*found);
        out.setSize(size);
        out.setStyle(style);
        out.setVariant(int16_t(mode));
        out.setColor(color);
        return true;
    });
}

bool FFontNode::findFontById(UFont& out) const
{
    return fontEachFace(face, [&](const char* faceName) {
        for (int32_t kind = 0; kind < 6; ++kind)
            if (FTypes::String(faceName).compare(fontKindNames[kind], 1) == 0) {
                // A face of "Times" arrives here with kind 4.
                out = UFont(kind, size, style, int16_t(mode));
                out.setColor(color);
                return true;
            }
        return false;
    });
}

// Uses the node's name, not its face, to pick a font of the current scheme. An empty or unknown
// name fails without touching the output.
bool FFontNode::getSchemeFont(UFont& out) const
{
    if (name.isEmpty())
        return false;
    int32_t index = UScheme::findFontIndex(name.text());
    if (index < 0)
        return false;
    out = UFont(UScheme::getCurrent()->getFont(index));
    // A zero colour or style counts as not given and keeps the scheme font's own. The mode has no
    // such test and replaces the variant each time; the node's size is not applied.
    if (color != UColor(0))
        out.setColor(color);
    if (style != 0)
        out.setStyle(style);
    out.setVariant(int16_t(mode));
    return true;
}

bool FFontNode::getFont(UFont& out) const
{
    // The order is the priority: a face known to the table wins over a fixed kind, and the scheme
    // is asked only when no face matched.
    return findFontInTable(out) || findFontById(out) || getSchemeFont(out);
}

bool FFontNode::findFontFor(const FTagNode* node, UFont& out)
{
    // If the nearest font ancestor yields no font, the ones further out are not tried.
    auto* font = node ? static_cast<FFontNode*>(node->findAncestorOfType(kType)) : nullptr;
    return font && font->getFont(out);
}

// The name is not set from the font; addFont sets the entry's name itself.
void FFontNode::setFromFont(const UFont& font)
{
    face = font.getName();
    style = font.getStyle();
    size = font.getSize();
    color = font.getColor();
    mode = font.getVariant();
}

void FSchemeNode::removeEntries(Kind kind)
{
    const int32_t type = kind == Kind::color ? FColorNode::kType
                       : kind == Kind::size  ? FSizeNode::kType
                                             : FFontNode::kType;
    // Types are compared exactly, and the remaining children keep their order. Until the swap, the
    // child list still contains deleted pointers, so nothing may walk it before then.
    std::vector<FTagNode*> kept;
    for (FTagNode* child : children)
        if (child->getType() == type)
            delete child;
        else
            kept.push_back(child);
    children.swap(kept);
}

// Nothing here looks for an entry of the same name; removeEntries clears a kind beforehand. The
// new node is handed to the child list, from which removeEntries later deletes it.
void FSchemeNode::addColor(const char* name, const UColor& color)
{
    auto* node = new FColorNode;
    node->setName(name);
    node->color = color;
    addChild(node);
}

void FSchemeNode::addSize(const char* name, int32_t value)
{
    auto* node = new FSizeNode;
    node->setName(name);
    node->value = value;
    addChild(node);
}

void FSchemeNode::addFont(const char* name, const UFont& font)
{
    auto* node = new FFontNode;
    node->setName(name);
    node->setFromFont(font);
    addChild(node);
}

UI_NODE_FIELD_TABLE(FFrameNode, FTagNode,
    givenInteger(&FFrameNode::width, "width", 0),
    givenInteger(&FFrameNode::height, "height", 1),
    custom(
        &FFrameNode::margin, "margin", readMetric<&FFrameNode::margin>, writeInteger<&FFrameNode::margin>, 2),
    custom(
        &FFrameNode::spacing, "spacing", readMetric<&FFrameNode::spacing>, writeInteger<&FFrameNode::spacing>, 3),
    attach(&FFrameNode::attach, "attach"),
    // The two lowest bits are not the frame's own.
    custom(
        &FFrameNode::style, "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FFrameNode&>(tagNode);
            // The words horizontal and wordwrap parse to 0x11; the mask leaves 0x10.
            n.style = parseWordFlags(l.findAttribute(a), frameStyleWords, uiWordCount(frameStyleWords)) & ~3;
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FFrameNode&>(tagNode);
            // Possible in a const node because style is mutable; afterwards the field and the
            // written text agree.
            n.style &= ~3;
            setWords(l, a, n.style, frameStyleWords, uiWordCount(frameStyleWords));
        },
        4),
    translated(&FFrameNode::title, "title"))

void FVariantNode::readAttributes(const UIAttributes& list)
{
    readConditionName(*this, list);
}

void FVariantNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("condition", name.text());
}

void FPropertyNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("name"));
    setData(list.findAttribute("value"));
}

// The data field goes out as "value", the attribute readAttributes fills it from, so the two names
// must stay paired.
void FPropertyNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("name", name.text());
    list.setAttribute("value", data.text());
}

// The loop variable takes the place of a node name. A missing step counts as 1, and a missing
// condition becomes an empty text.
void FForLoopNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("variable"));
    setData(nullptr);
    list.getPointAttribute("range", range);
    list.getPointAttribute("offset", offset);
    step = list.getIntAttribute("step", 1);
    condition = nodeText(list.findAttribute("condition"));
    style = parseWordFlags(list.findAttribute("style"), forStyleWords, uiWordCount(forStyleWords));
}

void FForLoopNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("variable", name.text());
    list.setPointAttribute("range", range);
    list.setPointAttribute("offset", offset);
    list.setIntAttribute("step", step);
    list.setAttribute("condition", condition.text());
}

// Shares its reading with FVariantNode, so a change to readConditionName affects both kinds of
// node.
void FConditionNode::readAttributes(const UIAttributes& list)
{
    readConditionName(*this, list);
}

void FConditionNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("condition", name.text());
}

UI_NODE_FIELD_TABLE(FMutableNode, FTagNode,
    text(&FMutableNode::variable, "variable"),
    text(&FMutableNode::setting, "setting"))
