// The attributes and stored records of the view node kinds: their word
// tables, how each reads its attributes, writes them back and keeps its
// fields in the binary form.
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/fviewnode.h"

#include "framework/files/fstream.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uwindowshape.h"

#include <cstring>
#include <initializer_list>

// ---- word tables

const UIWord kTemplateButtonWords[] = { { "ok", 0x1 }, { "cancel", 0x2 } };
const UIWord kWindowPresetWords[] = {
    { "windowstyle", 0xff }, { "panelstyle", 0xd2 }, { "dialogstyle", 0x400f2 }, { "skinstyle", 0x10008200 },
};
const UIWord kWindowWords[] = {
    { "noframe", 0x10000000 }, { "noerase", 0x200 },     { "nooffscreen", 0x10000 },   { "title", 0x40 },
    { "menu", 0x20 },          { "sizable", 0x1 },       { "remembersize", 0x1000 },   { "rememberpos", 0x2000 },
    { "rememberviews", 0x4000 }, { "sizegrip", 0x800 },  { "transparent", 0x40000000 }, { "clientmovable", 0x8000 },
    { "minimize", 0x8 },       { "maximize", 0x4 },
};
const UIWord kImageStyleWords[] = {
    { "scale", 0x1 },        { "hrepeat", 0x2 },      { "vrepeat", 0x4 },      { "animate", 0x8 },
    { "custom", 0x10 },      { "tiledmargin", 0x20 }, { "tiledborder", 0x40 }, { "keepaspect", 0x100 },
};
const UIWord kAlignStyleWords[] = {
    { "hcenter", 0x1 }, { "vcenter", 0x2 }, { "right", 0x4 }, { "bottom", 0x8 }, { "hadjust", 0x10 }, { "vadjust", 0x20 },
};
const UIWord kAlternateStyleWords[] = {
    { "resizeToChild", 0x1 }, { "resizeParents", 0x2 }, { "alwaysActive", 0x4 }, { "limitLast", 0x8 },
};
const UIWord kRowColumnStyleWords[] = {
    { "vertical", 0x2 }, { "horizontal", 0x1 }, { "noautosize", 0x8 }, { "wordwrap", 0x10 },
    { "clip", 0x20 },    { "clipfirst", 0x40 }, { "equalsize", 0x100 }, { "table", 0x400 },
};
const UIWord kMultiPaneStyleWords[] = {
    { "tabsTop", 0x1 },    { "tabsBottom", 0x2 }, { "hideTabs", 0x4 },
    { "hideFrame", 0x8 },  { "skipResize", 0x10 }, { "respectValue", 0x20 },
};
const UIWord kExpandStyleWords[] = {
    { "exchange", 0x2 }, { "title", 0x1 }, { "static-expand", 0x8 }, { "title-expand", 0x10 }, { "start-expand", 0x4 },
};
const UIWord kDecorStyleWords[] = {
    { "workarea", 0 },        { "dialogframe", 2 },     { "groupframe", 3 }, { "solidrect", -1 },
    { "solidroundrect", -2 }, { "framerect", -3 },      { "invisible", -4 }, { "mousedowntrue", -5 },
    { "wheelmovetrue", -6 },  { "separator", 17 },      { "toptab-inactive", 14 },
};
const UIWord kDecorModeWords[] = { { "refresh-color", 1 } };
const UIWord kSeparatorStyleWords[] = {
    { "horizontal", 0 },     { "vertical", 0x1 }, { "tl-max", 0x2 },    { "br-max", 0x4 },
    { "keep-tl", 0x8 },      { "keep-br", 0x10 }, { "attach-tl", 0x20 }, { "update", 0x40 },
    { "simple", 0x100 },     { "multiple", 0x80 }, { "no-touch", 0x400 }, { "reset-dclick", 0x800 },
};
const UIWord kHoverPadStyleWords[] = { { "hesitate", 0x1 }, { "modified", 0x2 } };
const UIWord kExtensiblePositionWords[] = { { "left", 0x20 }, { "right", 0x40 }, { "top", 0x8 }, { "bottom", 0x10 } };
const UIWord kExtensibleFlagWords[] = {
    { "separator", 0x1 }, { "inv", 0x2 }, { "resize", 0x4 }, { "full-sep", 0x80 }, { "reset-sep", 0x100 },
    { "remember-ext", 0x200 },
};
const UIWord kListStyleWords[] = {
    { "hscroll", 0x1 },     { "vscroll", 0x2 },      { "title", 0x8 },         { "border", 0x10 },
    { "transparent", 0x80 }, { "noscreencopy", 0x800 }, { "vlines", 0x20000 },  { "hlines", 0x40000 },
    { "select", 0x80000 },  { "exclusive", 0x100000 }, { "selectAlways", 0x200000 }, { "close", 0x4000000 },
    { "extLastCol", int64_t(1) << 32 },
};
const UIWord kJustifyWords[] = { { "left", 0x1 }, { "right", 0x2 }, { "top", 0x10 }, { "bottom", 0x20 }, { "wordwrap", 0x40 } };
const UIWord kTextEditorStyleWords[] = { { "border", 0x1 }, { "wordwrap", 0x2 }, { "sync-on-detach", 0x4 }, { "sync-on-focus", 0x8 } };
const UIWord kPathSelectorStyleWords[] = {
    { "lable-top", 0x1 },        { "allow-open-packages", 0x8 }, { "hide-inactive", 0x2 },
    { "path-must-exists", 0x4 }, { "files-only", 0x10 },        { "dirs-only", 0x20 },
};
const UIWord kProgressStyleWords[] = { { "border", 0x1 }, { "nodigits", 0x2 }, { "animated", 0x4 } };
const UIWord kSwitchModeWords[] = {
    { "push", 0 }, { "onoff", 1 },       { "on", 2 },     { "off", 3 },      { "multiple", 8 },
    { "menu", 5 }, { "commandmenu", 6 }, { "repeat", 7 }, { "button", 4 },   { "notify", 9 },
};
const UIWord kSwitchFlagWords[] = {
    { "immediate", 0x100 },     { "rollover", 0x400 },      { "nodraw", 0x800 }, { "modifiedclick", 0x1000 },
    { "clickthrough", 0x2000 }, { "shaped", 0x4000 },       { "scheme", 0x8000 }, { "action", 0x10000 },
    { "toggle", 0x20000 },      { "edit", 0x2000 },
};
const UIWord kCheckBoxModeWords[] = { { "cross", 1 } };
const UIWord kCheckBoxFlagWords[] = { { "radio", 2 }, { "usefont", 4 }, { "push", 8 } };
const UIWord kRadioAlignWords[] = { { "vert", 1 }, { "horiz", 2 } };
const UIWord kRadioStyleWords[] = { { "respectValue", 1 } };
const UIWord kScrollBarStyleWords[] = { { "horizontal", 0 }, { "vertical", 1 } };
const UIWord kSliderStyleWords[] = {
    { "horizontal", 8 },        { "vertical", 1 }, { "vertical-small", 2 }, { "horizontal-small", 16 },
    { "vertical-small-reversed", 4 }, { "horizontal-small-reversed", 32 },
};
const UIWord kSliderFlagWords[] = {
    { "no-reverse", 0x40 },         { "jump", 0x80 },              { "touch", 0x100 },
    { "ramp", 0x200 },              { "border", 0x400 },           { "popup", 0x800 },
    { "volume", 0x1000 },           { "mousetransparent", 0x2000 }, { "verticalsmallreverse", 4 },
    { "horizontalsmallreverse", 0x20 }, { "lightstriplinear", 0x8000 }, { "lightstriplinearmax", 0x10000 },
    { "lightstripbilinear", 0x20000 }, { "scale", 0x40000 },        { "tiled", 0x80000 },
    { "segments", 0x100000 },       { "showvalue", 0x200000 },     { "split", 0x400000 },
    { "split-centered", 0x800000 }, { "split-reversed", 0x1000000 },
};
const UIWord kKnobModeWords[] = { { "circular", 0 }, { "relativ-circular", 1 }, { "linear", 2 } };
const UIWord kKnobStyleWords[] = { { "popup-slider", 0x200 }, { "rotate-handle", 0x1000 }, { "alphaDial", 0x400 }, { "showvalue", 0x2000 } };
const UIWord kTextStyleWords[] = {
    { "border", 1 },        { "no-title", 2 },   { "title-right", 4 },    { "hide-inactive", 8 },
    { "led", 0x20 },        { "ledmixmap", 0x40 }, { "fit-string", 0x80 }, { "size-display", 0x10 },
    { "transparent", 0x200 }, { "showdefault", 0x400 }, { "double-click", 0x800 }, { "no-navigation", 0x100 },
    { "nodraw", 0x2000 },   { "autotooltip", 0x1000 },
};
const UIWord kEditStyleWords[] = { { "immediate", 0x8000 }, { "always-notify", 0x10000 } };
const UIWord kValueBoxStyleWords[] = {
    { "no-updown", 0x8000 },     { "popup-slider", 0x10000 }, { "popup-verti-slider", 0x20000 },
    { "horiz-valuebar", 0x80000 }, { "bilinear", 0x100000 },  { "no-slider", 0x40000 },
    { "close-on-return-escape", 0x200000 }, { "close-after-change", 0x400000 },
};
const UIWord kOptionMenuStyleWords[] = {
    { "transparent", 0x200 },  { "nodropdown", 0x8000 }, { "commandmenu", 0x20000 }, { "popdown", 0x10000 },
    { "menubreak", 0x80000 }, { "popupselect", 0x100000 }, { "rollover", 0x200000 }, { "invisible", 0x400000 },
    { "hidefirst", 0x800000 },
};
const UIWord kBitmapTextRotationWords[] = {
    { "rotate-90", 0x8000 }, { "rotate-180", 0x10000 }, { "rotate-270", 0x20000 }, { "rotate-360", 0x40000 },
};
const UIWord kUpDownStyleWords[] = {
    { "updown", 1 },    { "leftright", 2 },     { "up", 4 },     { "down", 8 },
    { "left", 0x10 },   { "right", 0x20 },      { "transparent", 0x40 }, { "repeat", 0x80 },
};
const UIWord kLabelStyleWords[] = { { "autowidth", 1 } };
const UIWord kBitmapScaleStyleWords[] = { { "horizontal", 0 }, { "vertical", 1 }, { "manipulate", 2 } };
const UIWord kBitmapDisplayStyleWords[] = { { "inactive-dimmed", 1 }, { "inactive-nodraw", 2 } };
const UIWord kAnimationModeWords[] = {
    { "once", 0 },          { "repeat", 1 },    { "forward", 0x10 }, { "backward", 0x20 }, { "interrupt", 0x40 },
    { "done-draw-nothing", 0x200 }, { "done-draw-disable", 0x100 },
};
const UIWord kColumnListWords[] = { { "move", 1 }, { "size", 2 }, { "translate", 4 }, { "sort", 8 }, { "hideable", 0x10 } };
const UIWord kColumnKindWords[] = { { "text", 1 }, { "counter", 2 }, { "checkbox", 4 }, { "checkmark", 8 }, { "bitmap", 0x10 } };
const UIWord kColumnFlagWords[] = { { "edit", 0x10000 }, { "doubleclick", 0x20000 } };
const UIWord kCustomSettingsWords[] = {
    { "grouping", 1 },   { "reorder", 2 },    { "sizewindow", 4 }, { "extended", 8 },     { "nomenu", 0x10 },
    { "vertical", 0x20 }, { "commands", 0x80 }, { "default", 0x100 }, { "separators", 0x200 },
};
const UIWord kCustomItemWords[] = { { "fixed", 1 }, { "hidden", 2 }, { "variant", 8 }, { "sizable", 0x10 }, { "floating", 0x20 } };
const UIWord kCustomGroupWords[] = { { "vertical", 1 } };

namespace {

const char* kindText(const UIAttributes& list, const char* name)
{
    const char* text = list.findAttribute(name);
    return text ? text : "";
}

// Reads a text attribute into the field when present.
void kindReadText(const UIAttributes& list, const char* name, FString& field)
{
    if (const char* text = list.findAttribute(name))
        field = text;
}

void kindWriteFlags(UIAttributes& list, const char* name, int32_t flags, const UIWord* table, int32_t count)
{
    FTypes::String text;
    writeWordFlags(text, flags, table, count);
    list.setAttribute(name, text.text());
}

void kindWriteInt(UIAttributes& list, const char* name, int32_t value)
{
    FTypes::String text;
    text.printf("%d", value);
    list.setAttribute(name, text.text());
}

void kindWritePoint(UIAttributes& list, const char* name, const UPoint& p)
{
    FTypes::String text;
    text.printf("%d,%d", p.x, p.y);
    list.setAttribute(name, text.text());
}

void kindWriteColor(UIAttributes& list, const char* name, const UColor* color)
{
    FTypes::String text;
    if (color)
        UColor::toString(*color, text);
    list.setAttribute(name, text.text());
}

// A choice word, then the flag words of the rest, joined by "|".
void kindWriteChoiceAndFlags(FTypes::String& out, int32_t choice, const UIWord* choices, int32_t choiceCount,
                             int32_t flags, const UIWord* flagTable, int32_t flagCount)
{
    out = writeWordChoice(choice, choices, choiceCount);
    FTypes::String rest;
    writeWordFlags(rest, flags, flagTable, flagCount);
    if (!out.isEmpty() && !rest.isEmpty())
        out.append('|');
    out.append(rest.text());
}

// The "just" words: exactly "center" is 0; otherwise the bits of the words,
// the default when none counts.
int32_t kindJustify(const char* text, int32_t defaultValue)
{
    if (std::strcmp(text, "center") == 0)
        return 0;
    int32_t bits = parseWordFlags(text, kJustifyWords, uiWordCount(kJustifyWords));
    return bits ? bits : defaultValue;
}

void kindWriteJustify(FTypes::String& out, int32_t just, int32_t defaultValue)
{
    if (just == defaultValue)
        out = "";
    else if (just == 0)
        out = "center";
    else
        writeWordFlags(out, just, kJustifyWords, uiWordCount(kJustifyWords));
}

// "size"'s syntax: four numbers, else kept as an expression.
void kindReadSpacing(const UIAttributes& list, UPoint& position, UPoint& size, FString& expression)
{
    const char* text = list.findAttribute("spacing");
    if (!text)
        return;
    int32_t v[4];
    if (UISyntax::parseFour(text, v)) {
        position = UPoint(v[0], v[1]);
        size = UPoint(v[2], v[3]);
        expression = "";
    } else {
        expression = text;
    }
}

void kindResolveSpacing(FViewNode* node, UPoint& position, UPoint& size, FString& expression)
{
    if (expression.isEmpty())
        return;
    URect r;
    FString text = expression;
    if (node->evaluateRect(text.text(), 0, r)) {
        position = UPoint(r.left, r.top);
        size = UPoint(UISyntax::clampSub(r.right, r.left), UISyntax::clampSub(r.bottom, r.top));
    }
    expression = "";
}

bool kindReadBrush(FStream& stream, UBrush*& brush)
{
    int32_t has = 0;
    if (!stream.readInt32(has))
        return false;
    delete brush;
    brush = nullptr;
    if (has == 1) {
        UColor color;
        if (!UINodeStream::readColor(stream, color))
            return false;
        brush = new UBrush(color);
    }
    return true;
}

bool kindWriteBrush(FStream& stream, const UBrush* brush)
{
    if (!stream.writeInt32(brush ? 1 : 0))
        return false;
    return !brush || UINodeStream::writeColor(stream, brush->color);
}

bool kindReadColor(FStream& stream, UColor*& color)
{
    int32_t has = 0;
    if (!stream.readInt32(has))
        return false;
    delete color;
    color = nullptr;
    if (has == 1) {
        color = new UColor;
        if (!UINodeStream::readColor(stream, *color))
            return false;
    }
    return true;
}

bool kindWriteColor(FStream& stream, const UColor* color)
{
    return stream.writeInt32(color ? 1 : 0) && (!color || UINodeStream::writeColor(stream, *color));
}

void kindReadBrushAttribute(const UIAttributes& list, UBrush*& brush)
{
    delete brush;
    brush = nullptr;
    UColor color;
    if (list.getColorAttribute("bgcolor", color))
        brush = new UBrush(color);
}

void kindReadColorAttribute(const UIAttributes& list, UColor*& out)
{
    UColor color;
    if (list.getColorAttribute("bgcolor", color)) {
        delete out;
        out = new UColor(color);
    }
}

bool kindReadInts(FStream& stream, std::initializer_list<int32_t*> fields)
{
    for (int32_t* f : fields)
        if (!stream.readInt32(*f))
            return false;
    return true;
}

bool kindWriteInts(FStream& stream, std::initializer_list<int32_t> fields)
{
    for (int32_t f : fields)
        if (!stream.writeInt32(f))
            return false;
    return true;
}

bool kindReadTexts(FStream& stream, std::initializer_list<FString*> fields)
{
    for (FString* f : fields)
        if (!UINodeStream::readText(stream, *f))
            return false;
    return true;
}

bool kindWriteTexts(FStream& stream, std::initializer_list<const FString*> fields)
{
    for (const FString* f : fields)
        if (!UINodeStream::writeText(stream, f->text()))
            return false;
    return true;
}

} // namespace

// ---- shared readers of custom control classes

int32_t parseSwitchStyle(const char* text)
{
    if (!text)
        return 0;
    return parseWordChoice(text, kSwitchModeWords, uiWordCount(kSwitchModeWords), 0)
           | parseWordFlags(text, kSwitchFlagWords, uiWordCount(kSwitchFlagWords));
}

int32_t parseTextStyle(const char* text, bool withEditWords)
{
    int32_t style = parseWordFlags(text, kTextStyleWords, uiWordCount(kTextStyleWords));
    if (withEditWords)
        style |= parseWordFlags(text, kEditStyleWords, uiWordCount(kEditStyleWords));
    return style;
}

int32_t parseValueBoxStyle(const char* text)
{
    return parseTextStyle(text, false) | parseWordFlags(text, kValueBoxStyleWords, uiWordCount(kValueBoxStyleWords));
}

int32_t parseAnimationModeWords(const char* text)
{
    return parseWordFlags(text, kAnimationModeWords, uiWordCount(kAnimationModeWords));
}

bool parseJustifyAttribute(const UIAttributes& list, int32_t& bits)
{
    const char* text = list.findAttribute("just");
    if (!text || !*text)
        return false;
    bits = std::strcmp(text, "center") == 0 ? 0 : parseWordFlags(text, kJustifyWords, uiWordCount(kJustifyWords));
    return true;
}

// ---- template, control, custom view, graphics, link

FTemplateNode::~FTemplateNode()
{
    setWindowShape(nullptr);
}

void FTemplateNode::setWindowShape(IWindowShape* shape)
{
    if (shape == windowShape)
        return;
    if (shape)
        shape->addRef();
    if (windowShape)
        windowShape->release();
    windowShape = shape;
}

void FTemplateNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    kindReadText(list, "background", background);
    kindReadText(list, "shape", shape);
    kindReadText(list, "scheme", scheme);
    if (const char* text = list.findAttribute("buttons"))
        buttons = parseWordFlags(text, kTemplateButtonWords, uiWordCount(kTemplateButtonWords));
    if (const char* text = list.findAttribute("style")) {
        windowKind = parseWordChoice(text, kWindowPresetWords, uiWordCount(kWindowPresetWords), 0);
        style = windowKind | parseWordFlags(text, kWindowWords, uiWordCount(kWindowWords));
    }
    if (const char* text = list.findAttribute("background-style"))
        backgroundStyle = parseWordFlags(text, kImageStyleWords, uiWordCount(kImageStyleWords));
    int32_t v[4];
    if (const char* text = list.findAttribute("sizelimit"); text && UISyntax::parseFour(text, v))
        sizeLimit = URect(v[0], v[1], v[2], v[3]);
    kindReadText(list, "help", help);
}

void FTemplateNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("background", background.text());
    list.setAttribute("shape", shape.text());
    list.setAttribute("scheme", scheme.text());
    kindWriteFlags(list, "buttons", buttons, kTemplateButtonWords, uiWordCount(kTemplateButtonWords));
    FTypes::String text;
    kindWriteChoiceAndFlags(text, windowKind ? windowKind : -1, kWindowPresetWords, uiWordCount(kWindowPresetWords),
                            style, kWindowWords, uiWordCount(kWindowWords));
    list.setAttribute("style", text.text());
    kindWriteFlags(list, "background-style", backgroundStyle, kImageStyleWords, uiWordCount(kImageStyleWords));
    text = "";
    if (sizeLimit.left || sizeLimit.top || sizeLimit.right || sizeLimit.bottom)
        text.printf("%d,%d,%d,%d", sizeLimit.left, sizeLimit.top, sizeLimit.right, sizeLimit.bottom);
    list.setAttribute("sizelimit", text.text());
    list.setAttribute("help", help.text());
}

bool FTemplateNode::read(FStream& stream)
{
    int8_t bits = 0;
    if (!FViewNode::read(stream) || !kindReadTexts(stream, { &background, &shape, &scheme }) || !stream.readInt8(bits))
        return false;
    buttons = uint8_t(bits);
    return stream.readInt32(style) && UINodeStream::readText(stream, help);
}

bool FTemplateNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteTexts(stream, { &background, &shape, &scheme })
           && stream.writeInt8(int8_t(buttons)) && stream.writeInt32(style)
           && UINodeStream::writeText(stream, help.text());
}

void FControlNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    delete attributes;
    attributes = new UIAttributes(list);
}

void FControlNode::writeAttributes(UIAttributes& list) const
{
    if (attributes)
        list.copyAttributes(*attributes);
    FViewNode::writeAttributes(list);
    if (!list.findAttribute("class"))
        list.setAttribute("class", "");
}

bool FControlNode::read(FStream& stream)
{
    int32_t count = 0;
    if (!FViewNode::read(stream) || !stream.readInt32(count) || count < 0)
        return false;
    delete attributes;
    attributes = new UIAttributes;
    for (int32_t i = 0; i < count; ++i) {
        FString name;
        FString value;
        if (!UINodeStream::readText(stream, name) || !UINodeStream::readText(stream, value))
            return false;
        attributes->setAttribute(name.text(), value.text());
    }
    return true;
}

bool FControlNode::write(FStream& stream) const
{
    if (!FViewNode::write(stream) || !stream.writeInt32(attributes ? attributes->getCount() : 0))
        return false;
    for (int32_t i = 0; attributes && i < attributes->getCount(); ++i)
        if (!UINodeStream::writeText(stream, attributes->at(i).name.text())
            || !UINodeStream::writeText(stream, attributes->at(i).value.text()))
            return false;
    return true;
}

bool FControlNode::getAttribute(const char* attributeName, FString& out) const
{
    const char* text = attributes ? attributes->findAttribute(attributeName) : nullptr;
    out = text ? text : "";
    return !out.isEmpty();
}

const char* FControlNode::getAttributeText(const char* attributeName) const
{
    const char* text = attributes ? attributes->findAttribute(attributeName) : nullptr;
    return text ? text : "";
}

bool FViewNode::parseJustify(const UIAttributes& list, int32_t& bits)
{
    return parseJustifyAttribute(list, bits);
}

void FCustomViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    kindReadSpacing(list, spacingPosition, spacingSize, spacingExpression);
}

void FCustomViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
}

bool FCustomViewNode::read(FStream& stream)
{
    return FViewNode::read(stream);
}

bool FCustomViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream);
}

bool FCustomViewNode::resolve()
{
    kindResolveSpacing(this, spacingPosition, spacingSize, spacingExpression);
    return FViewNode::resolve();
}

void FGraphicsViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    script = kindText(list, "script");
}

void FGraphicsViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("script", script.text());
}

bool FGraphicsViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && UINodeStream::readText(stream, script);
}

bool FGraphicsViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && UINodeStream::writeText(stream, script.text());
}

void FLinkViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    link = UISyntax::translateText(kindText(list, "href"));
}

void FLinkViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("href", link.text());
}

bool FLinkViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && UINodeStream::readText(stream, link);
}

bool FLinkViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && UINodeStream::writeText(stream, link.text());
}

// ---- layout containers

void FAlignViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    int32_t bits = parseWordFlags(list.findAttribute("style"), kAlignStyleWords, uiWordCount(kAlignStyleWords));
    style = bits ? bits : 3;
}

void FAlignViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kAlignStyleWords, uiWordCount(kAlignStyleWords));
}

bool FAlignViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style);
}

bool FAlignViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style);
}

void FAlternateViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kAlternateStyleWords, uiWordCount(kAlternateStyleWords));
}

void FAlternateViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kAlternateStyleWords, uiWordCount(kAlternateStyleWords));
}

bool FAlternateViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style);
}

bool FAlternateViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style);
}

void FHoverPadNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kHoverPadStyleWords, uiWordCount(kHoverPadStyleWords));
}

void FHoverPadNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kHoverPadStyleWords, uiWordCount(kHoverPadStyleWords));
}

bool FHoverPadNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style);
}

bool FHoverPadNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style);
}

void FRowColumnNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kRowColumnStyleWords, uiWordCount(kRowColumnStyleWords));
    kindReadSpacing(list, spacingPosition, spacingSize, spacingExpression);
    list.readIntAttribute((style & 0x2) ? "rowheight" : "colwidth", cellSize);
}

void FRowColumnNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kRowColumnStyleWords, uiWordCount(kRowColumnStyleWords));
    FTypes::String text;
    text.printf("%d,%d,%d,%d", spacingPosition.x, spacingPosition.y, spacingSize.x, spacingSize.y);
    list.setAttribute("spacing", text.text());
    kindWriteInt(list, (style & 0x2) ? "rowheight" : "colwidth", cellSize);
}

bool FRowColumnNode::read(FStream& stream)
{
    int32_t reserved = 0;
    return FViewNode::read(stream)
           && kindReadInts(stream, { &reserved, &style, &spacingPosition.x, &spacingPosition.y, &spacingSize.x,
                                     &spacingSize.y, &cellSize });
}

bool FRowColumnNode::write(FStream& stream) const
{
    return FViewNode::write(stream)
           && kindWriteInts(stream, { 0, style, spacingPosition.x, spacingPosition.y, spacingSize.x, spacingSize.y,
                                      cellSize });
}

bool FRowColumnNode::resolve()
{
    kindResolveSpacing(this, spacingPosition, spacingSize, spacingExpression);
    return FViewNode::resolve();
}

void FMultiPaneNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    style = parseWordFlags(list.findAttribute("style"), kMultiPaneStyleWords, uiWordCount(kMultiPaneStyleWords));
    list.readIntAttribute("tabwidth", tabWidth);
}

void FMultiPaneNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("style", writeWordChoice(style, kMultiPaneStyleWords, uiWordCount(kMultiPaneStyleWords)));
    kindWriteInt(list, "tabwidth", tabWidth);
}

bool FMultiPaneNode::read(FStream& stream)
{
    return FViewNode::read(stream) && kindReadInts(stream, { &style, &tabWidth });
}

bool FMultiPaneNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteInts(stream, { style, tabWidth });
}

void FExpandViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kExpandStyleWords, uiWordCount(kExpandStyleWords));
    kindReadText(list, "expandtemplate", expandTemplate);
    kindReadText(list, "id", id);
}

void FExpandViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kExpandStyleWords, uiWordCount(kExpandStyleWords));
    list.setAttribute("expandtemplate", expandTemplate.text());
    list.setAttribute("id", id.text());
}

bool FExpandViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && kindReadTexts(stream, { &expandTemplate, &id });
}

bool FExpandViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && kindWriteTexts(stream, { &expandTemplate, &id });
}

void FFrameDecorNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordChoice(text, kDecorStyleWords, uiWordCount(kDecorStyleWords), 0);
    if (const char* text = list.findAttribute("mode"))
        mode = parseWordChoice(text, kDecorModeWords, uiWordCount(kDecorModeWords), 0);
    if (const char* text = list.findAttribute("bgcolor")) {
        bgcolor = text;
        UColor color;
        if (UISyntax::parseColor(text, color)) {
            delete background;
            background = new UBrush(color);
        }
    }
}

void FFrameDecorNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("style", writeWordChoice(style, kDecorStyleWords, uiWordCount(kDecorStyleWords)));
    kindWriteColor(list, "bgcolor", background ? &background->color : nullptr);
}

bool FFrameDecorNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && kindReadBrush(stream, background)
           && stream.readInt32(mode);
}

bool FFrameDecorNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && kindWriteBrush(stream, background)
           && stream.writeInt32(mode);
}

void FSeparatorViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kSeparatorStyleWords, uiWordCount(kSeparatorStyleWords));
    kindReadText(list, "bitmap", bitmap);
    list.readIntAttribute("min-topleft", minTopLeft);
    list.readIntAttribute("min-bottomright", minBottomRight);
}

void FSeparatorViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kSeparatorStyleWords, uiWordCount(kSeparatorStyleWords));
    list.setAttribute("bitmap", bitmap.text());
    kindWriteInt(list, "min-topleft", minTopLeft);
    kindWriteInt(list, "min-bottomright", minBottomRight);
}

bool FSeparatorViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && kindReadInts(stream, { &style, &minTopLeft, &minBottomRight })
           && UINodeStream::readText(stream, bitmap);
}

bool FSeparatorViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteInts(stream, { style, minTopLeft, minBottomRight })
           && UINodeStream::writeText(stream, bitmap.text());
}

void FExtensibleViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordChoice(text, kExtensiblePositionWords, uiWordCount(kExtensiblePositionWords), 0)
                | parseWordFlags(text, kExtensibleFlagWords, uiWordCount(kExtensibleFlagWords));
    kindReadText(list, "base", base);
    kindReadText(list, "extension", extension);
}

void FExtensibleViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    FTypes::String text;
    kindWriteChoiceAndFlags(text, style & 0x78, kExtensiblePositionWords, uiWordCount(kExtensiblePositionWords),
                            style & ~0x78, kExtensibleFlagWords, uiWordCount(kExtensibleFlagWords));
    list.setAttribute("style", text.text());
    list.setAttribute("base", base.text());
    list.setAttribute("extension", extension.text());
}

bool FExtensibleViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && kindReadTexts(stream, { &base, &extension });
}

bool FExtensibleViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && kindWriteTexts(stream, { &base, &extension });
}

void FScrollDisplayNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    kindReadText(list, "bitmapfont", bitmapFont);
    step = list.getIntAttribute("step", 1);
    distance = list.getIntAttribute("distance", 0);
    rate = list.getIntAttribute("rate", 0);
    kindReadText(list, "modeval", modeValue);
}

void FScrollDisplayNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("bitmapfont", bitmapFont.text());
    kindWriteInt(list, "step", step);
    kindWriteInt(list, "distance", distance);
    list.setAttribute("modeval", modeValue.text());
    kindWriteInt(list, "rate", rate);
}

bool FScrollDisplayNode::read(FStream& stream)
{
    return FViewNode::read(stream) && kindReadInts(stream, { &step, &distance, &rate })
           && UINodeStream::readText(stream, modeValue);
}

bool FScrollDisplayNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteInts(stream, { step, distance, rate })
           && UINodeStream::writeText(stream, modeValue.text());
}

// ---- lists, text views, path selectors, progress bars

void FListBoxNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    style |= parseWordFlags(list.findAttribute("style"), kListStyleWords, uiWordCount(kListStyleWords));
}

void FListBoxNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kListStyleWords, uiWordCount(kListStyleWords));
}

bool FListBoxNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style);
}

bool FListBoxNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style);
}

void FTextViewNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    just = kindJustify(kindText(list, "just"), 1);
}

void FTextViewNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    FTypes::String text;
    kindWriteJustify(text, just, 1);
    list.setAttribute("just", text.text());
}

bool FTextViewNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(just);
}

bool FTextViewNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(just);
}

void FTextEditorNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kTextEditorStyleWords, uiWordCount(kTextEditorStyleWords));
    kindReadColorAttribute(list, background);
}

void FTextEditorNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kTextEditorStyleWords, uiWordCount(kTextEditorStyleWords));
    kindWriteColor(list, "bgcolor", background);
}

bool FTextEditorNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && kindReadColor(stream, background);
}

bool FTextEditorNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && kindWriteColor(stream, background);
}

void FPathSelectorNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kPathSelectorStyleWords, uiWordCount(kPathSelectorStyleWords));
    kindReadColorAttribute(list, background);
}

void FPathSelectorNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kPathSelectorStyleWords, uiWordCount(kPathSelectorStyleWords));
    kindWriteColor(list, "bgcolor", background);
}

bool FPathSelectorNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && kindReadColor(stream, background);
}

bool FPathSelectorNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && kindWriteColor(stream, background);
}

void FProgressBarNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kProgressStyleWords, uiWordCount(kProgressStyleWords));
}

void FProgressBarNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kProgressStyleWords, uiWordCount(kProgressStyleWords));
}

bool FProgressBarNode::read(FStream& stream)
{
    return FViewNode::read(stream);
}

bool FProgressBarNode::write(FStream& stream) const
{
    return FViewNode::write(stream);
}

// ---- buttons, switches, check boxes, radio groups

void FHelpButtonNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    kindReadText(list, "locator", locator);
}

void FHelpButtonNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("locator", locator.text());
}

bool FHelpButtonNode::read(FStream& stream)
{
    return FViewNode::read(stream) && UINodeStream::readText(stream, locator);
}

bool FHelpButtonNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && UINodeStream::writeText(stream, locator.text());
}

namespace {

const char* const kSwitchEventNames[6] = { "onMouseover", "onMouseout", "onMousedown",
                                           "onMouseup",   "onSwitchon", "onSwitchoff" };

} // namespace

FString* FSwitchNode::getEventScript(int32_t index)
{
    FString* scripts[6] = { &onMouseover, &onMouseout, &onMousedown, &onMouseup, &onSwitchon, &onSwitchoff };
    return index >= 0 && index < 6 ? scripts[index] : nullptr;
}

bool FSwitchNode::hasEventScripts() const
{
    for (int32_t i = 0; i < 6; ++i)
        if (!const_cast<FSwitchNode*>(this)->getEventScript(i)->isEmpty())
            return true;
    return false;
}

void FSwitchNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseSwitchStyle(text);
    if (const char* text = list.findAttribute("just"))
        just = kindJustify(text, 0);
    kindReadText(list, "bitmap", bitmap);
    kindReadText(list, "icon", icon);
    kindReadText(list, "blink", blink);
    list.getPointAttribute("offset", offset);
    for (int32_t i = 0; i < 6; ++i)
        kindReadText(list, kSwitchEventNames[i], *getEventScript(i));
}

void FSwitchNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    FTypes::String text;
    kindWriteChoiceAndFlags(text, style & 0xFF, kSwitchModeWords, uiWordCount(kSwitchModeWords), style & ~0xFF,
                            kSwitchFlagWords, uiWordCount(kSwitchFlagWords));
    list.setAttribute("style", text.text());
    writeWordFlags(text, just, kJustifyWords, uiWordCount(kJustifyWords));
    list.setAttribute("just", text.text());
    list.setAttribute("bitmap", bitmap.text());
    list.setAttribute("icon", icon.text());
    list.setAttribute("blink", blink.text());
    for (int32_t i = 0; i < 6; ++i)
        list.setAttribute(kSwitchEventNames[i], const_cast<FSwitchNode*>(this)->getEventScript(i)->text());
    kindWritePoint(list, "offset", offset);
}

bool FSwitchNode::read(FStream& stream)
{
    int32_t scripts = 0;
    if (!FViewNode::read(stream) || !kindReadInts(stream, { &style, &just })
        || !kindReadTexts(stream, { &bitmap, &icon, &blink }) || !stream.readInt32(scripts))
        return false;
    offset = UPoint(0, 0);
    for (int32_t i = 0; scripts == 1 && i < 6; ++i)
        if (!UINodeStream::readText(stream, *getEventScript(i)))
            return false;
    return true;
}

bool FSwitchNode::write(FStream& stream) const
{
    bool scripts = hasEventScripts();
    if (!FViewNode::write(stream) || !kindWriteInts(stream, { style, just })
        || !kindWriteTexts(stream, { &bitmap, &icon, &blink }) || !stream.writeInt32(scripts ? 1 : 0))
        return false;
    for (int32_t i = 0; scripts && i < 6; ++i)
        if (!UINodeStream::writeText(stream, const_cast<FSwitchNode*>(this)->getEventScript(i)->text()))
            return false;
    return true;
}

void FCheckBoxNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordChoice(text, kCheckBoxModeWords, uiWordCount(kCheckBoxModeWords), 0)
                | parseWordFlags(text, kCheckBoxFlagWords, uiWordCount(kCheckBoxFlagWords));
    kindReadText(list, "bitmap", bitmap);
}

void FCheckBoxNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    FTypes::String text;
    kindWriteChoiceAndFlags(text, style & 1, kCheckBoxModeWords, uiWordCount(kCheckBoxModeWords), style & ~1,
                            kCheckBoxFlagWords, uiWordCount(kCheckBoxFlagWords));
    list.setAttribute("style", text.text());
    list.setAttribute("bitmap", bitmap.text());
}

bool FCheckBoxNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && UINodeStream::readText(stream, bitmap);
}

bool FCheckBoxNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && UINodeStream::writeText(stream, bitmap.text());
}

void FRadioGroupNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("align"))
        align = parseWordChoice(text, kRadioAlignWords, uiWordCount(kRadioAlignWords), 0);
    if (const char* text = list.findAttribute("style"))
        style = parseWordFlags(text, kRadioStyleWords, uiWordCount(kRadioStyleWords));
    kindReadText(list, "bitmaps", bitmaps);
    list.readIntAttribute("spacing", spacing);
}

void FRadioGroupNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("align", writeWordChoice(align, kRadioAlignWords, uiWordCount(kRadioAlignWords)));
    kindWriteFlags(list, "style", style, kRadioStyleWords, uiWordCount(kRadioStyleWords));
    list.setAttribute("bitmaps", bitmaps.text());
    kindWriteInt(list, "spacing", spacing);
}

bool FRadioGroupNode::read(FStream& stream)
{
    return FViewNode::read(stream) && kindReadInts(stream, { &align, &spacing, &style })
           && UINodeStream::readText(stream, bitmaps);
}

bool FRadioGroupNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteInts(stream, { align, spacing, style })
           && UINodeStream::writeText(stream, bitmaps.text());
}

// ---- scroll bars, sliders, knobs

void FScrollBarNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("style"))
        style = parseWordChoice(text, kScrollBarStyleWords, uiWordCount(kScrollBarStyleWords), 0);
    kindReadText(list, "bitmaps", bitmaps);
}

void FScrollBarNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("style", writeWordChoice(style, kScrollBarStyleWords, uiWordCount(kScrollBarStyleWords)));
    list.setAttribute("bitmaps", bitmaps.text());
}

bool FScrollBarNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && UINodeStream::readText(stream, bitmaps);
}

bool FScrollBarNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && UINodeStream::writeText(stream, bitmaps.text());
}

void FSliderNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    const char* text = list.findAttribute("style");
    style = parseWordFlags(text, kSliderStyleWords, uiWordCount(kSliderStyleWords))
            | parseWordFlags(text, kSliderFlagWords, uiWordCount(kSliderFlagWords));
    kindReadText(list, "bitmap", bitmap);
    kindReadText(list, "handle", handle);
    kindReadText(list, "background", background);
    list.getPointAttribute("offset", offset);
    list.getColorAttribute("stripcolor", stripColor);
}

void FSliderNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    FTypes::String text;
    FTypes::String rest;
    writeWordFlags(text, style, kSliderStyleWords, uiWordCount(kSliderStyleWords));
    writeWordFlags(rest, style, kSliderFlagWords, uiWordCount(kSliderFlagWords));
    if (!text.isEmpty() && !rest.isEmpty())
        text.append('|');
    text.append(rest.text());
    list.setAttribute("style", text.text());
    list.setAttribute("handle", handle.text());
    list.setAttribute("background", background.text());
    list.setAttribute("bitmap", bitmap.text());
    kindWritePoint(list, "offset", offset);
    kindWriteColor(list, "stripcolor", &stripColor);
}

bool FSliderNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && kindReadTexts(stream, { &handle, &background })
           && kindReadInts(stream, { &offset.x, &offset.y }) && UINodeStream::readColor(stream, stripColor);
}

bool FSliderNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && kindWriteTexts(stream, { &handle, &background })
           && kindWriteInts(stream, { offset.x, offset.y }) && UINodeStream::writeColor(stream, stripColor);
}

void FKnobNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    if (const char* text = list.findAttribute("knobmode"))
        gKnobMode = int16_t(parseWordChoice(text, kKnobModeWords, uiWordCount(kKnobModeWords), 0));
    kindReadText(list, "bitmap", bitmap);
    if (bitmap.isEmpty()) {
        kindReadText(list, "handle", handle);
        kindReadText(list, "background", background);
        list.getPointAttribute("offset", offset);
    }
    style = parseWordFlags(list.findAttribute("style"), kKnobStyleWords, uiWordCount(kKnobStyleWords));
}

void FKnobNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("bitmap", bitmap.text());
    list.setAttribute("handle", handle.text());
    list.setAttribute("background", background.text());
    kindWritePoint(list, "offset", offset);
    kindWriteFlags(list, "style", style, kKnobStyleWords, uiWordCount(kKnobStyleWords));
}

bool FKnobNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style)
           && kindReadTexts(stream, { &handle, &background, &bitmap }) && kindReadInts(stream, { &offset.x, &offset.y });
}

bool FKnobNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style)
           && kindWriteTexts(stream, { &handle, &background, &bitmap })
           && kindWriteInts(stream, { offset.x, offset.y });
}

// ---- text displays and edits

void FTextDisplayNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    style = parseTextStyle(list.findAttribute("style"), false);
    just = getDefaultJustification();
    if (const char* text = list.findAttribute("just")) {
        int32_t bits = kindJustify(text, -1);
        if (bits >= 0)
            just = bits;
    }
    kindReadBrushAttribute(list, background);
    list.readIntAttribute("displaywidth", displayWidth);
    kindReadText(list, "units", units);
}

void FTextDisplayNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    writeStyle(list, nullptr, 0);
    FTypes::String text;
    kindWriteJustify(text, just, getDefaultJustification());
    list.setAttribute("just", text.text());
    kindWriteColor(list, "bgcolor", background ? &background->color : nullptr);
    kindWriteInt(list, "displaywidth", displayWidth);
    list.setAttribute("units", units.text());
}

void FTextDisplayNode::writeStyle(UIAttributes& list, const UIWord* extra, int32_t extraCount) const
{
    FTypes::String text;
    FTypes::String rest;
    writeWordFlags(text, style, kTextStyleWords, uiWordCount(kTextStyleWords));
    if (extra)
        writeWordFlags(rest, style, extra, extraCount);
    if (!text.isEmpty() && !rest.isEmpty())
        text.append('|');
    text.append(rest.text());
    list.setAttribute("style", text.text());
}

bool FTextDisplayNode::read(FStream& stream)
{
    return FViewNode::read(stream) && kindReadInts(stream, { &style, &just }) && kindReadBrush(stream, background)
           && stream.readInt32(displayWidth) && UINodeStream::readText(stream, units);
}

bool FTextDisplayNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteInts(stream, { style, just }) && kindWriteBrush(stream, background)
           && stream.writeInt32(displayWidth) && UINodeStream::writeText(stream, units.text());
}

void FEditNode::readAttributes(const UIAttributes& list)
{
    FTextDisplayNode::readAttributes(list);
    style |= parseWordFlags(list.findAttribute("style"), kEditStyleWords, uiWordCount(kEditStyleWords));
}

void FEditNode::writeAttributes(UIAttributes& list) const
{
    FTextDisplayNode::writeAttributes(list);
    writeStyle(list, kEditStyleWords, uiWordCount(kEditStyleWords));
}

bool FEditNode::read(FStream& stream)
{
    return FTextDisplayNode::read(stream);
}

bool FEditNode::write(FStream& stream) const
{
    return FTextDisplayNode::write(stream);
}

void FValueBoxNode::readAttributes(const UIAttributes& list)
{
    FTextDisplayNode::readAttributes(list);
    style |= parseWordFlags(list.findAttribute("style"), kValueBoxStyleWords, uiWordCount(kValueBoxStyleWords));
}

void FValueBoxNode::writeAttributes(UIAttributes& list) const
{
    FTextDisplayNode::writeAttributes(list);
    writeStyle(list, kValueBoxStyleWords, uiWordCount(kValueBoxStyleWords));
}

bool FValueBoxNode::read(FStream& stream)
{
    return FTextDisplayNode::read(stream);
}

bool FValueBoxNode::write(FStream& stream) const
{
    return FTextDisplayNode::write(stream);
}

void FOptionMenuNode::readAttributes(const UIAttributes& list)
{
    FTextDisplayNode::readAttributes(list);
    const char* text = list.findAttribute("style");
    style |= parseWordFlags(text, kOptionMenuStyleWords, uiWordCount(kOptionMenuStyleWords));
    // Pop-down unless the style holds the letters of the word anywhere.
    if (!text || !std::strstr(text, "popdown"))
        style |= 0x10000;
    UPoint origin;
    int32_t w = 0;
    int32_t h = 0;
    if (list.getOriginSizeAttribute("popup-size", origin, w, h))
        popupRect = URect(origin.x, origin.y, UISyntax::clampAdd(origin.x, w), UISyntax::clampAdd(origin.y, h));
    else
        popupRect = URect();
}

void FOptionMenuNode::writeAttributes(UIAttributes& list) const
{
    FTextDisplayNode::writeAttributes(list);
    writeStyle(list, kOptionMenuStyleWords, uiWordCount(kOptionMenuStyleWords));
    FTypes::String text;
    text.printf("%d,%d,%d,%d", popupRect.left, popupRect.top, popupRect.getWidth(), popupRect.getHeight());
    list.setAttribute("popup-size", text.text());
}

bool FOptionMenuNode::read(FStream& stream)
{
    return FTextDisplayNode::read(stream);
}

bool FOptionMenuNode::write(FStream& stream) const
{
    return FTextDisplayNode::write(stream);
}

void FBitmapTextDisplayNode::readAttributes(const UIAttributes& list)
{
    FTextDisplayNode::readAttributes(list);
    style |= parseWordChoice(list.findAttribute("style"), kBitmapTextRotationWords,
                             uiWordCount(kBitmapTextRotationWords), 0);
    kindReadText(list, "bitmapfont", bitmapFont);
}

void FBitmapTextDisplayNode::writeAttributes(UIAttributes& list) const
{
    FTextDisplayNode::writeAttributes(list);
    FTypes::String text;
    writeWordFlags(text, style, kTextStyleWords, uiWordCount(kTextStyleWords));
    const char* rotation = writeWordChoice(style & 0x78000, kBitmapTextRotationWords, uiWordCount(kBitmapTextRotationWords));
    if (!text.isEmpty() && *rotation)
        text.append('|');
    text.append(rotation);
    list.setAttribute("style", text.text());
    list.setAttribute("bitmapfont", bitmapFont.text());
}

bool FBitmapTextDisplayNode::read(FStream& stream)
{
    return FTextDisplayNode::read(stream) && UINodeStream::readText(stream, bitmapFont);
}

bool FBitmapTextDisplayNode::write(FStream& stream) const
{
    return FTextDisplayNode::write(stream) && UINodeStream::writeText(stream, bitmapFont.text());
}

void FUpDownBoxNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    style = parseWordFlags(list.findAttribute("style"), kUpDownStyleWords, uiWordCount(kUpDownStyleWords));
}

void FUpDownBoxNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kUpDownStyleWords, uiWordCount(kUpDownStyleWords));
}

bool FUpDownBoxNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style);
}

bool FUpDownBoxNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style);
}

void FLabelNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    just = kindJustify(kindText(list, "just"), 1);
    style = parseWordFlags(list.findAttribute("style"), kLabelStyleWords, uiWordCount(kLabelStyleWords));
}

void FLabelNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    FTypes::String text;
    kindWriteJustify(text, just, 1);
    list.setAttribute("just", text.text());
    kindWriteFlags(list, "style", style, kLabelStyleWords, uiWordCount(kLabelStyleWords));
}

bool FLabelNode::read(FStream& stream)
{
    return FViewNode::read(stream) && kindReadInts(stream, { &style, &just });
}

bool FLabelNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteInts(stream, { style, just });
}

// ---- images and bitmap displays

void FImageNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    bitmap = kindText(list, "bitmap");
    style = parseWordFlags(list.findAttribute("style"), kImageStyleWords, uiWordCount(kImageStyleWords));
}

void FImageNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("bitmap", bitmap.text());
    kindWriteFlags(list, "style", style, kImageStyleWords, uiWordCount(kImageStyleWords));
}

bool FImageNode::read(FStream& stream)
{
    return FViewNode::read(stream) && stream.readInt32(style) && UINodeStream::readText(stream, bitmap);
}

bool FImageNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && stream.writeInt32(style) && UINodeStream::writeText(stream, bitmap.text());
}

void FBitmapScaleNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    kindReadText(list, "maximum", maximum);
    style = parseWordFlags(list.findAttribute("style"), kBitmapScaleStyleWords, uiWordCount(kBitmapScaleStyleWords));
    bitmap = kindText(list, "bitmap");
    list.readIntAttribute("segmentsize", segmentSize);
    background = kindText(list, "background");
    list.getPointAttribute("offset", offset);
}

void FBitmapScaleNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("maximum", maximum.text());
    kindWriteFlags(list, "style", style, kBitmapScaleStyleWords, uiWordCount(kBitmapScaleStyleWords));
    list.setAttribute("bitmap", bitmap.text());
    kindWriteInt(list, "segmentsize", segmentSize);
    list.setAttribute("background", background.text());
    kindWritePoint(list, "offset", offset);
}

bool FBitmapScaleNode::read(FStream& stream)
{
    return FViewNode::read(stream) && kindReadInts(stream, { &style, &segmentSize })
           && kindReadTexts(stream, { &maximum, &bitmap, &background }) && UINodeStream::readPoint(stream, offset);
}

bool FBitmapScaleNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && kindWriteInts(stream, { style, segmentSize })
           && kindWriteTexts(stream, { &maximum, &bitmap, &background }) && UINodeStream::writePoint(stream, offset);
}

void FBitmapDisplayNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    bitmap = kindText(list, "bitmap");
    style = parseWordFlags(list.findAttribute("style"), kBitmapDisplayStyleWords, uiWordCount(kBitmapDisplayStyleWords));
}

void FBitmapDisplayNode::writeAttributes(UIAttributes& list) const
{
    FViewNode::writeAttributes(list);
    list.setAttribute("bitmap", bitmap.text());
    kindWriteFlags(list, "style", style, kBitmapDisplayStyleWords, uiWordCount(kBitmapDisplayStyleWords));
}

bool FBitmapDisplayNode::read(FStream& stream)
{
    return FViewNode::read(stream) && UINodeStream::readText(stream, bitmap) && stream.readInt32(style);
}

bool FBitmapDisplayNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && UINodeStream::writeText(stream, bitmap.text()) && stream.writeInt32(style);
}

// ---- columns and customisation

void FColumnListNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    style = parseWordFlags(list.findAttribute("style"), kColumnListWords, uiWordCount(kColumnListWords));
    kindReadText(list, "autosave", autosave);
}

void FColumnListNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    kindWriteFlags(list, "style", style, kColumnListWords, uiWordCount(kColumnListWords));
    if (!autosave.isEmpty())
        list.setAttribute("autosave", autosave.text());
}

void FColumnNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    if (const char* text = list.findAttribute("title"))
        title = UISyntax::translateText(text);
    just = kindJustify(kindText(list, "just"), 1);
    list.readIntAttribute("width", width);
    list.readIntAttribute("minwidth", minwidth);
    if (const char* text = list.findAttribute("tip"))
        tip = UISyntax::translateText(text);
    if (const char* text = list.findAttribute("style"))
        style = parseWordChoice(text, kColumnKindWords, uiWordCount(kColumnKindWords), 0)
                | parseWordFlags(text, kColumnFlagWords, uiWordCount(kColumnFlagWords));
    if (const char* text = list.findAttribute("disable"))
        disable = parseWordFlags(text, kColumnListWords, uiWordCount(kColumnListWords));
    if ((style & 0xFFFF) == 0x10)
        setData(list.findAttribute("bitmap"));
}

void FColumnNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("title", title.text());
    FTypes::String text;
    kindWriteJustify(text, just, 1);
    list.setAttribute("just", text.text());
    kindWriteInt(list, "width", width);
    kindWriteInt(list, "minwidth", minwidth);
    list.setAttribute("tip", tip.text());
    kindWriteChoiceAndFlags(text, style & 0xFFFF, kColumnKindWords, uiWordCount(kColumnKindWords), style & ~0xFFFF,
                            kColumnFlagWords, uiWordCount(kColumnFlagWords));
    list.setAttribute("style", text.text());
    if ((style & 0xFFFF) == 0x10)
        list.setAttribute("bitmap", data.text());
    kindWriteFlags(list, "disable", disable, kColumnListWords, uiWordCount(kColumnListWords));
}

void FCustomSettingsNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    kindReadText(list, "title", title);
    style = parseWordFlags(list.findAttribute("style"), kCustomSettingsWords, uiWordCount(kCustomSettingsWords));
    kindReadText(list, "category", category);
}

void FCustomSettingsNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("title", title.text());
    kindWriteFlags(list, "style", style, kCustomSettingsWords, uiWordCount(kCustomSettingsWords));
    list.setAttribute("category", category.text());
}

bool FCustomSettingsNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt32(style) && kindReadTexts(stream, { &title, &category });
}

bool FCustomSettingsNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt32(style) && kindWriteTexts(stream, { &title, &category });
}

void FCustomItemNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    if (const char* text = list.findAttribute("title"))
        title = UISyntax::translateText(text);
    style = parseWordFlags(list.findAttribute("style"), kCustomItemWords, uiWordCount(kCustomItemWords));
    kindReadText(list, "group", group);
    kindReadText(list, "condition", condition);
    kindReadText(list, "command", command);
    kindReadText(list, "alternative", alternative);
    if (const char* text = list.findAttribute("shortcut")) {
        UKeyCode key;
        key.parse(text, false);
        FTypes::String keyText;
        key.toString(keyText, false);
        shortcut = keyText.text();
    }
}

void FCustomItemNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("title", title.text());
    kindWriteFlags(list, "style", style, kCustomItemWords, uiWordCount(kCustomItemWords));
    list.setAttribute("group", group.text());
    list.setAttribute("condition", condition.text());
    list.setAttribute("command", command.text());
    list.setAttribute("alternative", alternative.text());
    list.setAttribute("shortcut", shortcut.text());
}

bool FCustomItemNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt32(style) && kindReadTexts(stream, { &title, &group, &condition });
}

bool FCustomItemNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt32(style) && kindWriteTexts(stream, { &title, &group, &condition });
}

void FCustomGroupNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    kindReadText(list, "parent", parentName);
    style = parseWordFlags(list.findAttribute("style"), kCustomGroupWords, uiWordCount(kCustomGroupWords));
    if (const char* text = list.findAttribute("attach"))
        attach = UISyntax::parseAttach(text);
}

void FCustomGroupNode::writeAttributes(UIAttributes& list) const
{
    FTagNode::writeAttributes(list);
    list.setAttribute("parent", parentName.text());
    kindWriteFlags(list, "style", style, kCustomGroupWords, uiWordCount(kCustomGroupWords));
    FTypes::String text;
    UISyntax::writeAttach(text, attach);
    list.setAttribute("attach", text.text());
}

bool FCustomGroupNode::read(FStream& stream)
{
    return FTagNode::read(stream) && stream.readInt32(style) && UINodeStream::readText(stream, parentName);
}

bool FCustomGroupNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && stream.writeInt32(style) && UINodeStream::writeText(stream, parentName.text());
}
