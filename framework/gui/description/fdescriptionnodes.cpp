#include "framework/gui/description/fdescriptionnodes.h"

#include "framework/files/fstream.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/app/ucursor.h"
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

namespace {

constexpr int32_t kBitmapMarker = 0x504D4252;

const UIWord frameAlignWords[] = { { "vertical", 0 }, { "horizontal", 1 } };
const UIWord dynamicStyleWords[] = { { "hrepeat", 0x1 }, { "vrepeat", 0x2 } };
const UIWord animationModeWords[] = {
    { "once", 0x0 },       { "repeat", 0x1 },     { "forward", 0x10 },          { "backward", 0x20 },
    { "interrupt", 0x40 }, { "done-draw-disable", 0x100 }, { "done-draw-nothing", 0x200 },
};
const UIWord presetFlagWords[] = { { "temporary", 1 } };
const UIWord fontStyleWords[] = {
    { "bold", 0x1 },     { "italic", 0x2 },  { "underline", 0x4 }, { "condense", 0x10 },
    { "extend", 0x20 }, { "shadow", 0x40 }, { "outline", 0x80 },
};
const UIWord frameStyleWords[] = {
    { "horizontal", 0x1 }, { "vertical", 0x2 }, { "noautosize", 0x8 }, { "wordwrap", 0x10 },
    { "clip", 0x20 },      { "clipfirst", 0x40 }, { "equalsize", 0x100 }, { "table", 0x400 },
};
const UIWord forStyleWords[] = { { "failskip", 0x1 }, { "failspace", 0x2 } };

template <size_t N>
constexpr int32_t wordCount(const UIWord (&)[N])
{
    return int32_t(N);
}

FString nodeText(const char* text)
{
    return FString(text ? text : "");
}

void setIntText(UIAttributes& list, const char* name, int32_t value)
{
    list.setIntAttribute(name, value);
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
    UScheme* scheme = UScheme::getApplicationScheme();
    return (scheme ? scheme : UScheme::getCurrent())->getMetric(index);
}

} // namespace

// ---- comments, header entries, includes

void FCommentNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("comment"));
    setData(nullptr);
}

void FCommentNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("comment", name.text());
}

void FInfoNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    value = nodeText(list.findAttribute("value"));
}

void FInfoNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("value", value.text());
}

bool FInfoNode::read(FStream& stream)
{
    return FTagNode::read(stream) && UINodeStream::readText(stream, value);
}

bool FInfoNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && UINodeStream::writeText(stream, value.text());
}

void FIncludeNode::readAttributes(const UIAttributes& list)
{
    UISyntax::readPath(name, list.findAttribute("file"));
    setData(nullptr);
    condition = nodeText(list.findAttribute("condition"));
}

void FIncludeNode::writeAttributes(UIAttributes& list) const
{
    FTypes::String file;
    UISyntax::writePath(file, name.text());
    list.setAttribute("file", file.text());
    list.setAttribute("condition", condition.text());
}

// ---- resources

void FResNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    UISyntax::readPath(path, list.findAttribute("path"));
}

void FResNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    FTypes::String text;
    UISyntax::writePath(text, path.text());
    list.setAttribute("path", text.text());
}

bool FResNode::read(FStream& stream)
{
    return FTagNode::read(stream) && UINodeStream::readText(stream, path);
}

bool FResNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && UINodeStream::writeText(stream, path.text());
}

bool FResNode::isReference() const
{
    return data.find("reference") >= 0;
}

bool FResNode::isTemporary() const
{
    return data.find("temporary") >= 0;
}

FBitmapNode::~FBitmapNode()
{
    setBitmap(nullptr);
    delete mask;
}

void FBitmapNode::setBitmap(UBitmap* b)
{
    if (bitmap)
        bitmap->release();
    bitmap = b;
}

void FBitmapNode::readBitmapAttributes(const UIAttributes& list)
{
    FResNode::readAttributes(list);
    setBitmap(nullptr);
    delete mask;
    mask = nullptr;
    UColor color;
    if (list.getColorAttribute("mask", color))
        mask = new UColor(color);
    alpha = int16_t(list.getIntAttribute("alpha", -1));
}

void FBitmapNode::writeBitmapAttributes(UIAttributes& list) const
{
    FResNode::writeAttributes(list);
    if (mask)
        setColorText(list, "mask", *mask);
    if (alpha != -1) {
        FTypes::String text;
        text.printf("#%02X", unsigned(uint16_t(alpha)));
        list.setAttribute("alpha", text.text());
    }
}

void FBitmapNode::readAttributes(const UIAttributes& list)
{
    readBitmapAttributes(list);
}

void FBitmapNode::writeAttributes(UIAttributes& list) const
{
    writeBitmapAttributes(list);
}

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
    if (marker != kBitmapMarker)
        return true;
    UDIBitmap* loaded = readBitmapRecord(&stream);
    if (!loaded)
        return false;
    if (alpha != -1)
        loaded->setAlpha(alpha);
    if (mask)
        loaded->setTransparentColor(*mask);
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
    auto* loaded = cmCast<UDIBitmap>(static_cast<CmObject*>(bitmap));
    if (!loaded)
        return stream.writeInt32(0);
    return stream.writeInt32(kBitmapMarker) && writeBitmapRecord(&stream, loaded, 0);
}

void FFilmStripNode::readAttributes(const UIAttributes& list)
{
    readBitmapAttributes(list);
    framecount = list.getIntAttribute("framecount", 0);
    defaultframe = list.getIntAttribute("defaultframe", 0);
    framealign = parseWordChoice(list.findAttribute("framealign"), frameAlignWords, wordCount(frameAlignWords), 0);
    interval = list.getIntAttribute("interval", 100);
    if (interval <= 0)
        interval = 100;
}

void FFilmStripNode::writeAttributes(UIAttributes& list) const
{
    writeBitmapAttributes(list);
    setIntText(list, "framecount", framecount);
    setIntText(list, "defaultframe", defaultframe);
    list.setAttribute("framealign", writeWordChoice(framealign, frameAlignWords, wordCount(frameAlignWords)));
    setIntText(list, "interval", interval);
}

bool FFilmStripNode::read(FStream& stream)
{
    return FBitmapNode::read(stream) && stream.readInt32(framecount) && stream.readInt32(defaultframe)
           && stream.readInt32(framealign) && stream.readInt32(interval);
}

bool FFilmStripNode::write(FStream& stream) const
{
    return FBitmapNode::write(stream) && stream.writeInt32(framecount) && stream.writeInt32(defaultframe)
           && stream.writeInt32(framealign) && stream.writeInt32(interval);
}

void FDynamicBitmapNode::readAttributes(const UIAttributes& list)
{
    readBitmapAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, dynamicStyleWords, wordCount(dynamicStyleWords));
    UPoint origin;
    int32_t w = 0;
    int32_t h = 0;
    if (list.getOriginSizeAttribute("center", origin, w, h))
        center = URect(origin.x, origin.y, UISyntax::clampAdd(origin.x, w), UISyntax::clampAdd(origin.y, h));
}

void FDynamicBitmapNode::writeAttributes(UIAttributes& list) const
{
    writeBitmapAttributes(list);
    setWords(list, "style", style, dynamicStyleWords, wordCount(dynamicStyleWords));
    FTypes::String text;
    text.printf("%d,%d,%d,%d", center.left, center.top, UISyntax::clampSub(center.right, center.left),
                UISyntax::clampSub(center.bottom, center.top));
    list.setAttribute("center", text.text());
}

bool FDynamicBitmapNode::read(FStream& stream)
{
    return FBitmapNode::read(stream) && stream.readInt32(style) && UINodeStream::readRect(stream, center);
}

bool FDynamicBitmapNode::write(FStream& stream) const
{
    return FBitmapNode::write(stream) && stream.writeInt32(style) && UINodeStream::writeRect(stream, center);
}

void FThemeBitmapNode::readAttributes(const UIAttributes& list)
{
    readBitmapAttributes(list);
    group = nodeText(list.findAttribute("group"));
}

void FThemeBitmapNode::writeAttributes(UIAttributes& list) const
{
    writeBitmapAttributes(list);
    list.setAttribute("group", group.text());
}

bool FThemeBitmapNode::read(FStream& stream)
{
    return FBitmapNode::read(stream) && UINodeStream::readText(stream, group);
}

bool FThemeBitmapNode::write(FStream& stream) const
{
    return FBitmapNode::write(stream) && UINodeStream::writeText(stream, group.text());
}

FCollectionNode::~FCollectionNode()
{
    if (collection)
        collection->release();
}

void FSectionNode::readAttributes(const UIAttributes& list)
{
    readBitmapAttributes(list);
    if (!list.getRectAttribute("rect", rect)) {
        UPoint origin;
        int32_t w = 0;
        int32_t h = 0;
        if (list.getOriginSizeAttribute("size", origin, w, h))
            rect = URect(origin.x, origin.y, UISyntax::clampAdd(origin.x, w), UISyntax::clampAdd(origin.y, h));
    }
}

void FSectionNode::writeAttributes(UIAttributes& list) const
{
    writeBitmapAttributes(list);
    FTypes::String text;
    text.printf("%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
    list.setAttribute("rect", text.text());
}

bool FSectionNode::read(FStream& stream)
{
    return FBitmapNode::read(stream) && UINodeStream::readRect(stream, rect);
}

bool FSectionNode::write(FStream& stream) const
{
    return FBitmapNode::write(stream) && UINodeStream::writeRect(stream, rect);
}

FCursorNode::~FCursorNode()
{
    if (cursor)
        cursor->release();
}

void FCursorNode::readAttributes(const UIAttributes& list)
{
    FString before = path;
    FResNode::readAttributes(list);
    if (cursor && before.compare(path.text()) != 0) {
        cursor->release();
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
    mode = int16_t(parseWordFlags(list.findAttribute("mode"), animationModeWords, wordCount(animationModeWords)));
    delete attributes;
    attributes = new UIAttributes;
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

bool FAnimationNode::read(FStream& stream)
{
    if (!FTagNode::read(stream) || !stream.readInt16(mode))
        return false;
    int32_t count = 0;
    if (!stream.readInt32(count) || count < 0)
        return false;
    delete attributes;
    attributes = new UIAttributes;
    for (int32_t i = 0; i < count; ++i) {
        FString n;
        FString v;
        if (!UINodeStream::readText(stream, n) || !UINodeStream::readText(stream, v))
            return false;
        attributes->pairs.push_back({ n, v });
    }
    return true;
}

bool FAnimationNode::write(FStream& stream) const
{
    if (!FTagNode::write(stream) || !stream.writeInt16(mode))
        return false;
    if (!attributes)
        return stream.writeInt32(0);
    if (!stream.writeInt32(attributes->getCount()))
        return false;
    for (const UIAttributes::Pair& p : attributes->pairs)
        if (!UINodeStream::writeText(stream, p.name.text()) || !UINodeStream::writeText(stream, p.value.text()))
            return false;
    return true;
}

FBitmapFontNode::~FBitmapFontNode()
{
    if (font)
        font->release();
    delete fallbackFont;
}

void FBitmapFontNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    bitmapName = nodeText(list.findAttribute("bitmap"));
    chars = nodeText(list.findAttribute("chars"));
    charwidth = nodeText(list.findAttribute("charwidth"));
    columns = int16_t(list.getIntAttribute("columns", 1));
    givenwidth = int16_t(list.getIntAttribute("givenwidth", 0));
    fallback = nodeText(list.findAttribute("fallback"));
}

void FBitmapFontNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("bitmap", bitmapName.text());
    list.setAttribute("chars", chars.text());
    list.setAttribute("charwidth", charwidth.text());
    setIntText(list, "columns", columns);
    setIntText(list, "givenwidth", givenwidth);
    list.setAttribute("fallback", fallback.text());
}

bool FBitmapFontNode::read(FStream& stream)
{
    return FTagNode::read(stream) && UINodeStream::readText(stream, bitmapName)
           && UINodeStream::readText(stream, chars) && stream.readInt16(columns) && stream.readInt16(givenwidth)
           && UINodeStream::readText(stream, charwidth) && UINodeStream::readText(stream, fallback);
}

bool FBitmapFontNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && UINodeStream::writeText(stream, bitmapName.text())
           && UINodeStream::writeText(stream, chars.text()) && stream.writeInt16(columns)
           && stream.writeInt16(givenwidth) && UINodeStream::writeText(stream, charwidth.text())
           && UINodeStream::writeText(stream, fallback.text());
}

void FBitmapFontNode::parseCharWidths(UBitmapFont* target) const
{
    if (!target)
        return;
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
            if (end != number.text()) {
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
    FFontNode temporary;
    temporary.readAttributes(list);
    auto* result = new UFont;
    if (!temporary.getFont(*result))
        *result = UFont(0, 12, 0, 0);
    return result;
}

FShapeNode::~FShapeNode()
{
    if (shape)
        shape->release();
}

void FAreaNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    bitmapName = nodeText(list.findAttribute("bitmap"));
    list.getPointAttribute("offset", offset);
    if (const char* text = list.findAttribute("attach"))
        attach = UISyntax::parseAttach(text);
}

void FAreaNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("bitmap", bitmapName.text());
    list.setPointAttribute("offset", offset);
    FTypes::String text;
    UISyntax::writeAttach(text, attach);
    list.setAttribute("attach", text.text());
}

bool FAreaNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt32(attach) && UINodeStream::readText(stream, bitmapName)
           && UINodeStream::readPoint(stream, offset);
}

bool FAreaNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt32(attach) && UINodeStream::writeText(stream, bitmapName.text())
           && UINodeStream::writePoint(stream, offset);
}

void FPresetNode::readAttributes(const UIAttributes& list)
{
    FResNode::readAttributes(list);
    flags = parseWordFlags(list.findAttribute("flags"), presetFlagWords, wordCount(presetFlagWords));
}

void FPresetNode::writeAttributes(UIAttributes& list) const
{
    FResNode::writeAttributes(list);
    setWords(list, "flags", flags, presetFlagWords, wordCount(presetFlagWords));
}

bool FPresetNode::read(FStream& stream)
{
    return FResNode::read(stream) && stream.readInt32(flags);
}

bool FPresetNode::write(FStream& stream) const
{
    return FResNode::write(stream) && stream.writeInt32(flags);
}

// ---- the scheme's entries

void FColorNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    list.getColorAttribute("value", color);
}

void FColorNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    setColorText(list, "value", color);
}

bool FColorNode::read(FStream& stream)
{
    return FTagNode::read(stream) && UINodeStream::readColor(stream, color);
}

bool FColorNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && UINodeStream::writeColor(stream, color);
}

void FSizeNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    if (list.readIntAttribute("value", value))
        return;
    int32_t metric = UScheme::findMetricIndex(name.text());
    if (metric >= 0 && UScheme::getApplicationScheme())
        value = UScheme::getApplicationScheme()->getMetric(metric);
}

void FSizeNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    setIntText(list, "value", value);
}

bool FSizeNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt32(value);
}

bool FSizeNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt32(value);
}

void FFontNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    face = nodeText(list.findAttribute("face"));
    list.readIntAttribute("size", size);
    style = int16_t(parseWordFlags(list.findAttribute("style"), fontStyleWords, wordCount(fontStyleWords)));
    const char* modeText = list.findAttribute("mode");
    if (modeText && std::strcmp(modeText, "opaque") == 0)
        mode = 1;
    list.getColorAttribute("color", color);
}

void FFontNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("face", face.text());
    setIntText(list, "size", size);
    setWords(list, "style", style, fontStyleWords, wordCount(fontStyleWords));
    list.setAttribute("mode", mode == 1 ? "opaque" : "");
    setColorText(list, "color", color);
}

bool FFontNode::read(FStream& stream)
{
    int16_t storedMode = 0;
    if (!FTagNode::read(stream) || !UINodeStream::readText(stream, face) || !stream.readInt32(size)
        || !stream.readInt16(style) || !stream.readInt16(storedMode) || !UINodeStream::readColor(stream, color))
        return false;
    mode = storedMode;
    return true;
}

bool FFontNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && UINodeStream::writeText(stream, face.text()) && stream.writeInt32(size)
           && stream.writeInt16(style) && stream.writeInt16(int16_t(mode)) && UINodeStream::writeColor(stream, color);
}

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
        if (!piece.isEmpty() && f(piece.text()))
            return true;
        if (!comma)
            return false;
        p = comma + 1;
    }
}

const char* const fontKindNames[] = { "System", "Geneva", "Helvetica", "Courier", "Times", "Symbol" };

} // namespace

bool FFontNode::findFontInTable(UFont& out) const
{
    UFontTable* table = UFontTable::peek();
    if (!table)
        return false;
    return fontEachFace(face, [&](const char* faceName) {
        UFontDesc* found = table->findFont(faceName);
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
                out = UFont(kind, size, style, int16_t(mode));
                out.setColor(color);
                return true;
            }
        return false;
    });
}

bool FFontNode::getSchemeFont(UFont& out) const
{
    if (name.isEmpty())
        return false;
    int32_t index = UScheme::findFontIndex(name.text());
    if (index < 0)
        return false;
    out = UFont(UScheme::getCurrent()->getFont(index));
    if (color != UColor(0))
        out.setColor(color);
    if (style != 0)
        out.setStyle(style);
    out.setVariant(int16_t(mode));
    return true;
}

bool FFontNode::getFont(UFont& out) const
{
    return findFontInTable(out) || findFontById(out) || getSchemeFont(out);
}

bool FFontNode::findFontFor(const FTagNode* node, UFont& out)
{
    auto* font = node ? static_cast<FFontNode*>(node->findAncestorOfType(kType)) : nullptr;
    return font && font->getFont(out);
}

void FFontNode::setFromFont(const UFont& font)
{
    face = font.getName();
    style = font.getStyle();
    size = font.getSize();
    color = font.getColor();
    mode = font.getVariant();
}

// ---- scripts and definitions

FScriptNode::~FScriptNode()
{
    releaseScript();
}

void FScriptNode::releaseScript()
{
    if (compiled)
        compiled->release();
    compiled = nullptr;
}

void FScriptNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    releaseScript();
}

void FScriptNode::setText(const char* text)
{
    script = text ? text : "";
    releaseScript();
}

void FScriptNode::appendText(const char* text, int32_t length)
{
    int32_t room = kMaxTextLength - script.length();
    if (text && length > 0 && room > 0)
        script.append(text, std::min(length, room));
    releaseScript();
}

bool FScriptNode::read(FStream& stream)
{
    releaseScript();
    return FTagNode::read(stream) && UINodeStream::readText(stream, script);
}

bool FScriptNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && UINodeStream::writeText(stream, script.text());
}

void FDefinitionNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    value = list.getIntAttribute("value", 0);
}

void FDefinitionNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    setIntText(list, "value", value);
}

bool FDefinitionNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt32(value);
}

bool FDefinitionNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt32(value);
}

// ---- frames

void FFrameNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    list.readIntAttribute("width", width);
    list.readIntAttribute("height", height);
    if (!list.readIntAttribute("margin", margin))
        margin = schemeMetric(0);
    if (!list.readIntAttribute("spacing", spacing))
        spacing = schemeMetric(0);
    if (const char* text = list.findAttribute("attach"))
        attach = UISyntax::parseAttach(text);
    style = parseWordFlags(list.findAttribute("style"), frameStyleWords, wordCount(frameStyleWords)) & ~3;
    title = nodeText(UISyntax::translateText(list.findAttribute("title")));
}

void FFrameNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    setIntText(list, "width", width);
    setIntText(list, "height", height);
    setIntText(list, "margin", margin);
    setIntText(list, "spacing", spacing);
    FTypes::String text;
    UISyntax::writeAttach(text, attach);
    list.setAttribute("attach", text.text());
    style &= ~3;
    setWords(list, "style", style, frameStyleWords, wordCount(frameStyleWords));
    list.setAttribute("title", title.text());
}

bool FFrameNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt32(width) && stream.readInt32(height) && stream.readInt32(margin)
           && stream.readInt32(spacing) && stream.readInt32(style);
}

bool FFrameNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt32(width) && stream.writeInt32(height)
           && stream.writeInt32(margin) && stream.writeInt32(spacing) && stream.writeInt32(style);
}

// ---- control flow

void FVariantNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("condition"));
    setData(nullptr);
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

void FPropertyNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("name", name.text());
    list.setAttribute("value", data.text());
}

void FForLoopNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("variable"));
    setData(nullptr);
    list.getPointAttribute("range", range);
    list.getPointAttribute("offset", offset);
    step = list.getIntAttribute("step", 1);
    condition = nodeText(list.findAttribute("condition"));
    style = parseWordFlags(list.findAttribute("style"), forStyleWords, wordCount(forStyleWords));
}

void FForLoopNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("variable", name.text());
    list.setPointAttribute("range", range);
    list.setPointAttribute("offset", offset);
    setIntText(list, "step", step);
    list.setAttribute("condition", condition.text());
}

void FConditionNode::readAttributes(const UIAttributes& list)
{
    setName(list.findAttribute("condition"));
    setData(nullptr);
}

void FConditionNode::writeAttributes(UIAttributes& list) const
{
    list.setAttribute("condition", name.text());
}

void FMutableNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    variable = nodeText(list.findAttribute("variable"));
    setting = nodeText(list.findAttribute("setting"));
}

void FMutableNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("variable", variable.text());
    list.setAttribute("setting", setting.text());
}
