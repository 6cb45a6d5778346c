// The attributes and stored records of the view node kinds: their word
// tables, how each reads its attributes, writes them back and keeps its
// fields in the binary form.
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/fviewnode.h"

#include "framework/files/fstream.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/description/fnodefields.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uwindowshape.h"

#include <cstring>

const UIWord kTemplateButtonWords[] = { { "ok", 0x1 }, { "cancel", 0x2 } };
// A preset is a full set of window bits. "skinstyle", 0x10008200, equals "noframe",
// "clientmovable" and "noerase" from the next table taken together, so preset and flag words may
// overlap.
const UIWord kWindowPresetWords[] = {
    { "windowstyle", 0xff }, { "panelstyle", 0xd2 }, { "dialogstyle", 0x400f2 }, { "skinstyle", 0x10008200 },
};
const UIWord kWindowWords[] = {
    { "noframe", 0x10000000 }, { "noerase", 0x200 },     { "nooffscreen", 0x10000 },   { "title", 0x40 },
    { "menu", 0x20 },          { "sizable", 0x1 },       { "remembersize", 0x1000 },   { "rememberpos", 0x2000 },
    { "rememberviews", 0x4000 }, { "sizegrip", 0x800 },  { "transparent", 0x40000000 }, { "clientmovable", 0x8000 },
    { "minimize", 0x8 },       { "maximize", 0x4 },
};
// Shared by the "style" of an image and the "background-style" of a template, so a change here
// affects both.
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
// The bit of "vertical", 0x2, is also tested by the row and column node to choose between
// "rowheight" and "colwidth".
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
// These are plain numbers, not bits: several are negative and one is 0. They can only be read and
// written as a single choice, never combined.
const UIWord kDecorStyleWords[] = {
    { "workarea", 0 },        { "dialogframe", 2 },     { "groupframe", 3 }, { "solidrect", -1 },
    { "solidroundrect", -2 }, { "framerect", -3 },      { "invisible", -4 }, { "mousedowntrue", -5 },
    { "wheelmovetrue", -6 },  { "separator", 17 },      { "toptab-inactive", 14 },
};
const UIWord kDecorModeWords[] = { { "refresh-color", 1 } };
// "horizontal" has no bit of its own. It is the absence of "vertical", so it adds nothing when the
// words are read as flags.
const UIWord kSeparatorStyleWords[] = {
    { "horizontal", 0 },     { "vertical", 0x1 }, { "tl-max", 0x2 },    { "br-max", 0x4 },
    { "keep-tl", 0x8 },      { "keep-br", 0x10 }, { "attach-tl", 0x20 }, { "update", 0x40 },
    { "simple", 0x100 },     { "multiple", 0x80 }, { "no-touch", 0x400 }, { "reset-dclick", 0x800 },
};
const UIWord kHoverPadStyleWords[] = { { "hesitate", 0x1 }, { "modified", 0x2 } };
// These four bits together make 0x78, the mask the extensible view's field uses to split position
// from flags. A new position word needs its bit in that mask, and the flag words below must stay
// outside it.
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
// "center" is missing on purpose of the format: it has no bit, so the functions that read and
// write justification handle the word themselves.
const UIWord kJustifyWords[] = { { "left", 0x1 }, { "right", 0x2 }, { "top", 0x10 }, { "bottom", 0x20 }, { "wordwrap", 0x40 } };
const UIWord kTextEditorStyleWords[] = { { "border", 0x1 }, { "wordwrap", 0x2 }, { "sync-on-detach", 0x4 }, { "sync-on-focus", 0x8 } };
const UIWord kPathSelectorStyleWords[] = {
    { "lable-top", 0x1 },        { "allow-open-packages", 0x8 }, { "hide-inactive", 0x2 },
    { "path-must-exists", 0x4 }, { "files-only", 0x10 },        { "dirs-only", 0x20 },
};
const UIWord kProgressStyleWords[] = { { "border", 0x1 }, { "nodigits", 0x2 }, { "animated", 0x4 } };
// The modes are consecutive numbers in the low byte, not bits, so a switch has exactly one of
// them. The flags in the next table start at 0x100 and leave that byte free.
const UIWord kSwitchModeWords[] = {
    { "push", 0 }, { "onoff", 1 },       { "on", 2 },     { "off", 3 },      { "multiple", 8 },
    { "menu", 5 }, { "commandmenu", 6 }, { "repeat", 7 }, { "button", 4 },   { "notify", 9 },
};
// "clickthrough" and "edit" share the bit 0x2000, so once read the two words cannot be told apart.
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
// "verticalsmallreverse" and "horizontalsmallreverse" repeat bits 4 and 0x20, which the direction
// table spells "vertical-small-reversed" and "horizontal-small-reversed" (32). Either spelling
// reads to the same style.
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
// These words stay at or below 0x2000. The kinds built on the text display put their own words at
// 0x8000 and above, in the same style field.
const UIWord kTextStyleWords[] = {
    { "border", 1 },        { "no-title", 2 },   { "title-right", 4 },    { "hide-inactive", 8 },
    { "led", 0x20 },        { "ledmixmap", 0x40 }, { "fit-string", 0x80 }, { "size-display", 0x10 },
    { "transparent", 0x200 }, { "showdefault", 0x400 }, { "double-click", 0x800 }, { "no-navigation", 0x100 },
    { "nodraw", 0x2000 },   { "autotooltip", 0x1000 },
};
// From 0x8000 up a bit depends on the kind: 0x8000 is "immediate" here, "no-updown" in a value
// box, "nodropdown" in an option menu and "rotate-90" in a bitmap text. Such a style must only be
// read with the table of its own kind.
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
// The four bits make up 0x78000, the mask used when the rotation word is written. Changing a value
// here means changing that mask.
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
// Used twice by the column nodes: for the "style" of the list and for the "disable" of a single
// column.
const UIWord kColumnListWords[] = { { "move", 1 }, { "size", 2 }, { "translate", 4 }, { "sort", 8 }, { "hideable", 0x10 } };
// The kind lies in the low 16 bits and the flags of the next table start at 0x10000, which lets
// the column's field split them with the mask 0xFFFF.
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
    // Turns a missing attribute into "", so that the result can go straight to strcmp, which must
    // not be given null.
    const char* text = list.findAttribute(name);
    return text ? text : "";
}

// Reads a text attribute into the field when present.
void kindReadText(const UIAttributes& list, const char* name, FString& field)
{
    if (const char* text = list.findAttribute(name))
        field = text;
}

// No colour is written as an empty value.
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
    // For a switch with style 0x101 the caller passes the choice 1 and the flags 0x100, which
    // gives "onoff" and "immediate", joined as "onoff|immediate".
    out = writeWordChoice(choice, choices, choiceCount);
    FTypes::String rest;
    writeWordFlags(rest, flags, flagTable, flagCount);
    // The separator goes in only between two non-empty parts, so a lone choice or lone flags get
    // no stray "|".
    if (!out.isEmpty() && !rest.isEmpty())
        out.append('|');
    out.append(rest.text());
}

// The "just" words: exactly "center" is 0; otherwise the bits of the words,
// the default when none counts.
int32_t kindJustify(const char* text, int32_t defaultValue)
{
    // Must come before the table lookup: the table has no "center", so the word would yield no
    // bits and end as the default instead of 0.
    if (std::strcmp(text, "center") == 0)
        return 0;
    // With a default of 1, "left|top" gives 0x11, while an empty text or one without a known word
    // gives 1.
    int32_t bits = parseWordFlags(text, kJustifyWords, uiWordCount(kJustifyWords));
    return bits ? bits : defaultValue;
}

// The counterpart of kindJustify(). The default is tested first and becomes an empty text, which
// reads back as the default. With default 1, a value of 1 gives "", 0 gives "center" and 2 gives
// "right". Reader and writer must be given the same default.
void kindWriteJustify(FTypes::String& out, int32_t just, int32_t defaultValue)
{
    if (just == defaultValue)
        out = "";
    else if (just == 0)
        out = "center";
    else
        writeWordFlags(out, just, kJustifyWords, uiWordCount(kJustifyWords));
}

// "style": a word of the choices in the masked bits, then the flag words
// of the rest; kept when missing.
template <class Node, auto F, const auto& Choices, const auto& Flags, int32_t Mask>
constexpr typename UINodeFields<Node>::Field kindChoiceAndFlags(int32_t record = -1)
{
    // Mask must cover the values in Choices and none of the bits in Flags, or the writer splits
    // the style wrongly. With the extensible view's mask 0x78, "left|inv" reads as 0x20 | 0x2 =
    // 0x22. When written, 0x22 & 0x78 gives "left" and the remaining 0x2 gives "inv".
    return UINodeFields<Node>::custom(
        F, "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<Node&>(tagNode);
            if (const char* text = l.findAttribute(a))
                n.*F = parseWordChoice(text, Choices, uiWordCount(Choices), 0)
                    | parseWordFlags(text, Flags, uiWordCount(Flags));
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const Node&>(tagNode);
            FTypes::String text;
            kindWriteChoiceAndFlags(
                text, n.*F & Mask, Choices, uiWordCount(Choices), n.*F & ~Mask, Flags, uiWordCount(Flags));
            l.setAttribute(a, text.text());
        },
        record);
}

// One word of the table; kept when missing.
template <class Node, auto F, const auto& Words>
void kindReadGivenChoice(FTagNode& tagNode, const UIAttributes& list, const char* name)
{
    auto& node = static_cast<Node&>(tagNode);
    if (const char* text = list.findAttribute(name)) node.*F = parseWordChoice(text, Words, uiWordCount(Words), 0);
}

// The "just" words against the kind's default.
template <class Node, auto F, int32_t Default>
void kindReadJust(FTagNode& tagNode, const UIAttributes& list, const char* name)
{
    auto& node = static_cast<Node&>(tagNode);
    // Unlike the readers that keep the field, a missing attribute sets the default here, because
    // kindText() turns it into "".
    node.*F = kindJustify(kindText(list, name), Default);
}

template <class Node, auto F, int32_t Default>
void kindWriteJust(const FTagNode& tagNode, UIAttributes& list, const char* name)
{
    const auto& node = static_cast<const Node&>(tagNode);
    FTypes::String text;
    kindWriteJustify(text, node.*F, Default);
    list.setAttribute(name, text.text());
}

// "size"'s syntax: four numbers, else kept as an expression.
void kindReadSpacing(const UIAttributes& list, UPoint& position, UPoint& size, FString& expression)
{
    const char* text = list.findAttribute("spacing");
    // A missing attribute leaves the numbers and an expression still waiting to be resolved
    // untouched.
    if (!text)
        return;
    int32_t v[4];
    if (UISyntax::parseFour(text, v)) {
        position = UPoint(v[0], v[1]);
        size = UPoint(v[2], v[3]);
        // Cleared so that kindResolveSpacing() does not replace these numbers with the result of
        // an older expression.
        expression = "";
    } else {
        expression = text;
    }
}

// Evaluates the text in the node's own context, so that bare words mean that node and other names
// are looked up in its template. evaluateRect() answers edges, so the size comes back by
// subtraction.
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
    // Cleared after a failure too, unlike resolveRect(): the expression gets one attempt, and if
    // that fails the old position and size stay.
    expression = "";
}

// This overload and the next let the templates below serve nodes that own a brush as well as nodes
// that own a bare colour. Both answer null for no background, and neither passes on ownership.
const UColor* kindBackgroundColor(const UBrush* brush)
{
    return brush ? &brush->color : nullptr;
}

const UColor* kindBackgroundColor(const UColor* color)
{
    return color;
}

// A mark, then the colour when there is one.
template <class T> bool kindReadBackground(FStream& stream, T*& background)
{
    int32_t has = 0;
    if (!stream.readInt32(has))
        return false;
    // The old background goes only after the mark has been read, so a stream that fails at the
    // mark leaves the node as it was.
    delete background;
    // Must be null before the colour is read: if that read fails, the function returns early and
    // the node's destructor deletes this pointer again.
    background = nullptr;
    // Any mark other than 1 means no background, and no colour is expected after it.
    if (has != 1)
        return true;
    UColor color;
    if (!UINodeStream::readColor(stream, color))
        return false;
    background = new T(color);
    return true;
}

template <class T> bool kindWriteBackground(FStream& stream, const T* background)
{
    const UColor* color = kindBackgroundColor(background);
    // Mirrors kindReadBackground(): a 1 followed by the colour, or a 0 alone. If the mark cannot
    // be written, the colour is not tried.
    return stream.writeInt32(color ? 1 : 0) && (!color || UINodeStream::writeColor(stream, *color));
}

// Chosen for nodes that own a brush. The old brush always goes, so a missing or unreadable
// "bgcolor" leaves the node without one. The colour overload below behaves differently.
void kindReadBackgroundAttribute(const UIAttributes& list, UBrush*& brush)
{
    delete brush;
    brush = nullptr;
    UColor color;
    if (list.getColorAttribute("bgcolor", color))
        brush = new UBrush(color);
}

void kindReadBackgroundAttribute(const UIAttributes& list, UColor*& out)
{
    UColor color;
    // The old colour is replaced only when a new one was read. A missing or unreadable "bgcolor"
    // keeps it.
    if (list.getColorAttribute("bgcolor", color)) {
        delete out;
        out = new UColor(color);
    }
}

// "bgcolor" of the kinds that own an optional brush or colour, stored as a
// mark and the colour; read as the kind reads it, by default as a colour
// attribute.
template <class Node>
constexpr typename UINodeFields<Node>::Field kindBackground(
    int32_t record, UINodeFieldEntry::ReadText readText = nullptr)
{
    using Fields = UINodeFields<Node>;
    // A kind may bring its own reader, as the frame decor does. Otherwise the type of the node's
    // background member picks one of the two overloads above, together with their different
    // treatment of a missing colour.
    if (!readText)
        readText = [](FTagNode& tagNode, const UIAttributes& l, const char*) {
            kindReadBackgroundAttribute(l, static_cast<Node&>(tagNode).background);
        };
    return Fields::storedAs(
        Fields::custom("bgcolor", readText,
            [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
                kindWriteColor(l, a, kindBackgroundColor(static_cast<const Node&>(tagNode).background));
            }),
        record,
        [](FTagNode& tagNode, FStream& stream) {
            return kindReadBackground(stream, static_cast<Node&>(tagNode).background);
        },
        [](const FTagNode& tagNode, FStream& stream) {
            return kindWriteBackground(stream, static_cast<const Node&>(tagNode).background);
        });
}

} // namespace

int32_t parseSwitchStyle(const char* text)
{
    if (!text)
        return 0;
    // Uses the same tables as the "style" field of the switch node, so both give the same value
    // for one text: "multiple|immediate" is 8 | 0x100 = 0x108.
    return parseWordChoice(text, kSwitchModeWords, uiWordCount(kSwitchModeWords), 0)
           | parseWordFlags(text, kSwitchFlagWords, uiWordCount(kSwitchFlagWords));
}

int32_t parseTextStyle(const char* text, bool withEditWords)
{
    // "border|immediate" gives 1 without the edit words and 0x8001 with them. Callers for other
    // kinds must pass false, since the bits of the edit words mean something else there.
    int32_t style = parseWordFlags(text, kTextStyleWords, uiWordCount(kTextStyleWords));
    if (withEditWords)
        style |= parseWordFlags(text, kEditStyleWords, uiWordCount(kEditStyleWords));
    return style;
}

int32_t parseValueBoxStyle(const char* text)
{
    // The edit words are left out because their bits 0x8000 and 0x10000 are "no-updown" and
    // "popup-slider" in a value box.
    return parseTextStyle(text, false) | parseWordFlags(text, kValueBoxStyleWords, uiWordCount(kValueBoxStyleWords));
}

int32_t parseAnimationModeWords(const char* text)
{
    // "repeat|forward" gives 0x11. "once" is 0 and adds nothing, so it equals the absence of
    // "repeat".
    return parseWordFlags(text, kAnimationModeWords, uiWordCount(kAnimationModeWords));
}

bool parseJustifyAttribute(const UIAttributes& list, int32_t& bits)
{
    const char* text = list.findAttribute("just");
    // False means that nothing was given and bits is untouched, so the caller's own default
    // stands. This is where it differs from kindJustify(), which puts in a default itself.
    if (!text || !*text)
        return false;
    // A text without any known word also gives 0 and true, the same answer as "center".
    bits = std::strcmp(text, "center") == 0 ? 0 : parseWordFlags(text, kJustifyWords, uiWordCount(kJustifyWords));
    return true;
}

FTemplateNode::~FTemplateNode()
{
    // Gives back the reference that setWindowShape() took.
    setWindowShape(nullptr);
}

void FTemplateNode::setWindowShape(IWindowShape* shape)
{
    if (shape == windowShape)
        return;
    // The new shape is held before the old one is released, so it survives even if the old shape
    // kept the last other reference to it. The order must stay.
    if (shape)
        shape->addRef();
    if (windowShape)
        windowShape->release();
    windowShape = shape;
}

// The number that ends an entry is its slot in the stored record and need not follow the order of
// the table. Renumbering changes the layout that existing records were written with.
UI_NODE_FIELD_TABLE(FTemplateNode, FViewNode,
    givenText(&FTemplateNode::background, "background", 0),
    givenText(&FTemplateNode::shape, "shape", 1),
    givenText(&FTemplateNode::scheme, "scheme", 2),
    // Stored in one byte.
    storedAs(
        givenFlags(&FTemplateNode::buttons, kTemplateButtonWords, "buttons"), 3,
        [](FTagNode& tagNode, FStream& stream) {
            auto& n = static_cast<FTemplateNode&>(tagNode);
            int8_t bits = 0;
            if (!stream.readInt8(bits)) return false;
            // The cast through uint8_t keeps a byte with its top bit set positive: 0x80 becomes
            // 128, not -128.
            n.buttons = uint8_t(bits);
            return true;
        },
        [](const FTagNode& tagNode, FStream& stream) {
            const auto& n = static_cast<const FTemplateNode&>(tagNode);
            // Only the low eight bits are kept, which is enough for the words "ok" (0x1) and
            // "cancel" (0x2).
            return stream.writeInt8(int8_t(n.buttons));
        }),
    // A window preset word, then the window flag words.
    custom(
        &FTemplateNode::style, "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FTemplateNode&>(tagNode);
            if (const char* text = l.findAttribute(a)) {
                // The preset is remembered on its own, since it cannot be told from style once the
                // flag bits are mixed in. "dialogstyle|sizable" gives windowKind 0x400f2 and style
                // 0x400f3.
                n.windowKind = parseWordChoice(text, kWindowPresetWords, uiWordCount(kWindowPresetWords), 0);
                n.style = n.windowKind | parseWordFlags(text, kWindowWords, uiWordCount(kWindowWords));
            }
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FTemplateNode&>(tagNode);
            FTypes::String text;
            // windowKind 0 means that no preset was given, and -1 matches no entry of the table.
            // The flag words come from the whole style, bits of the preset included, so
            // "skinstyle" is followed by its own flags too. Reading them adds no new bits.
            kindWriteChoiceAndFlags(text, n.windowKind ? n.windowKind : -1, kWindowPresetWords,
                uiWordCount(kWindowPresetWords), n.style, kWindowWords, uiWordCount(kWindowWords));
            l.setAttribute(a, text.text());
        },
        4),
    givenFlags(&FTemplateNode::backgroundStyle, kImageStyleWords, "background-style"),
    custom(
        "sizelimit",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FTemplateNode&>(tagNode);
            int32_t v[4];
            // The four numbers are stored as left, top, right and bottom just as given, without
            // the width and height arithmetic of "size". A missing or malformed text keeps the old
            // limit.
            if (const char* text = l.findAttribute(a); text && UISyntax::parseFour(text, v))
                n.sizeLimit = URect(v[0], v[1], v[2], v[3]);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FTemplateNode&>(tagNode);
            const URect& r = n.sizeLimit;
            FTypes::String text;
            // A limit of four zeros counts as none and gives an empty value.
            if (r.left || r.top || r.right || r.bottom) text.printf("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
            l.setAttribute(a, text.text());
        }),
    givenText(&FTemplateNode::help, "help", 5))

void FControlNode::readAttributes(const UIAttributes& list)
{
    FViewNode::readAttributes(list);
    delete attributes;
    // The whole list is copied because a custom control has attributes that no field table knows.
    // getAttribute() and getAttributeText() answer from this copy, and a second read replaces it.
    attributes = new UIAttributes(list);
}

void FControlNode::writeAttributes(UIAttributes& list) const
{
    // The copy goes in first and the base fields after it, so that geometry or titles changed
    // since reading win over the text they were read from.
    if (attributes)
        list.copyAttributes(*attributes);
    FViewNode::writeAttributes(list);
    // Makes sure that "class" is set even for a node built without attributes.
    if (!list.findAttribute("class"))
        list.setAttribute("class", "");
}

bool FControlNode::read(FStream& stream)
{
    // The base fields come first and the attribute list after them, in the same order as write()
    // puts them. Both functions must change together.
    return FViewNode::read(stream) && UINodeStream::readAttributes(stream, attributes, false);
}

bool FControlNode::write(FStream& stream) const
{
    return FViewNode::write(stream) && UINodeStream::writeAttributes(stream, attributes);
}

bool FControlNode::getAttribute(const char* attributeName, FString& out) const
{
    const char* text = attributes ? attributes->findAttribute(attributeName) : nullptr;
    // The output is always assigned, so an old value in it does not survive a missing attribute.
    // Missing and empty attributes both answer false.
    out = text ? text : "";
    return !out.isEmpty();
}

const char* FControlNode::getAttributeText(const char* attributeName) const
{
    const char* text = attributes ? attributes->findAttribute(attributeName) : nullptr;
    // The text comes from the node's attribute list, which readAttributes() deletes and replaces,
    // so a caller should not hold on to the pointer across another read.
    return text ? text : "";
}

bool FViewNode::parseJustify(const UIAttributes& list, int32_t& bits)
{
    return parseJustifyAttribute(list, bits);
}

UI_NODE_FIELD_TABLE(FCustomViewNode, FViewNode,
    custom(
        "spacing",
        [](FTagNode& tagNode, const UIAttributes& l, const char*) {
            auto& n = static_cast<FCustomViewNode&>(tagNode);
            // Spacing follows the rules of "size" and may wait as an expression until resolve().
            // The null writer below means that this kind does not write it back.
            kindReadSpacing(l, n.spacingPosition, n.spacingSize, n.spacingExpression);
        },
        nullptr))

bool FCustomViewNode::resolve()
{
    kindResolveSpacing(this, spacingPosition, spacingSize, spacingExpression);
    return FViewNode::resolve();
}

UI_NODE_FIELD_TABLE(FGraphicsViewNode, FViewNode, text(&FGraphicsViewNode::script, "script", 0))

UI_NODE_FIELD_TABLE(FLinkViewNode, FViewNode, translated(&FLinkViewNode::link, "href", 0))

UI_NODE_FIELD_TABLE(FAlignViewNode, FViewNode,
    // Centred both ways without words.
    readingBy(
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FAlignViewNode&>(tagNode);
            int32_t bits = parseWordFlags(l.findAttribute(a), kAlignStyleWords, uiWordCount(kAlignStyleWords));
            // The words replace the default and do not add to it: "right" alone gives 4, without
            // centring, and only a text that yields no bits gives 3, "hcenter" with "vcenter".
            n.style = bits ? bits : 3;
        },
        flags(&FAlignViewNode::style, kAlignStyleWords, "style", 0)))

UI_NODE_FIELD_TABLE(FAlternateViewNode, FViewNode,
    givenFlags(&FAlternateViewNode::style, kAlternateStyleWords, "style", 0))

UI_NODE_FIELD_TABLE(FHoverPadNode, FViewNode, givenFlags(&FHoverPadNode::style, kHoverPadStyleWords, "style", 0))

UI_NODE_FIELD_TABLE(FRowColumnNode, FViewNode,
    reserved(0),
    givenFlags(&FRowColumnNode::style, kRowColumnStyleWords, "style", 1),
    custom(
        "spacing",
        [](FTagNode& tagNode, const UIAttributes& l, const char*) {
            auto& n = static_cast<FRowColumnNode&>(tagNode);
            kindReadSpacing(l, n.spacingPosition, n.spacingSize, n.spacingExpression);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FRowColumnNode&>(tagNode);
            FTypes::String text;
            // Written even when all four numbers are 0, unlike "size", which then gives an empty
            // value.
            text.printf("%d,%d,%d,%d", n.spacingPosition.x, n.spacingPosition.y, n.spacingSize.x, n.spacingSize.y);
            l.setAttribute(a, text.text());
        }),
    stored(&FRowColumnNode::spacingPosition, 2),
    stored(&FRowColumnNode::spacingSize, 3),
    // A column's row height, a row's column width.
    custom(
        &FRowColumnNode::cellSize, "colwidth",
        [](FTagNode& tagNode, const UIAttributes& l, const char*) {
            auto& n = static_cast<FRowColumnNode&>(tagNode);
            // Depends on style, so "style" has to stay ahead of this entry in the table. A
            // "vertical" node (0x2) takes "rowheight" and ignores "colwidth"; any other does the
            // reverse.
            l.readIntAttribute((n.style & 0x2) ? "rowheight" : "colwidth", n.cellSize);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char*) {
            const auto& n = static_cast<const FRowColumnNode&>(tagNode);
            // The name is chosen as in the reader, so cellSize returns under the attribute it came
            // from.
            l.setIntAttribute((n.style & 0x2) ? "rowheight" : "colwidth", n.cellSize);
        },
        4))

bool FRowColumnNode::resolve()
{
    // Spacing has its own expression, which the base class does not know, so it is settled here
    // before the base resolves the size.
    kindResolveSpacing(this, spacingPosition, spacingSize, spacingExpression);
    return FViewNode::resolve();
}

UI_NODE_FIELD_TABLE(FMultiPaneNode, FViewNode,
    // Read as flags, written as the one word.
    custom(
        &FMultiPaneNode::style, "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FMultiPaneNode&>(tagNode);
            n.style = parseWordFlags(l.findAttribute(a), kMultiPaneStyleWords, uiWordCount(kMultiPaneStyleWords));
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FMultiPaneNode&>(tagNode);
            l.setAttribute(a, writeWordChoice(n.style, kMultiPaneStyleWords, uiWordCount(kMultiPaneStyleWords)));
        },
        0),
    givenInteger(&FMultiPaneNode::tabWidth, "tabwidth", 1))

UI_NODE_FIELD_TABLE(FExpandViewNode, FViewNode,
    givenFlags(&FExpandViewNode::style, kExpandStyleWords, "style", 0),
    givenText(&FExpandViewNode::expandTemplate, "expandtemplate", 1),
    givenText(&FExpandViewNode::id, "id", 2))

UI_NODE_FIELD_TABLE(FFrameDecorNode, FViewNode,
    givenChoice(&FFrameDecorNode::style, kDecorStyleWords, "style", 0),
    // Read, never written.
    custom(&FFrameDecorNode::mode, "mode",
        kindReadGivenChoice<FFrameDecorNode, &FFrameDecorNode::mode, kDecorModeWords>, nullptr, 2),
    // The text is kept; the brush only changes with a colour.
    kindBackground<FFrameDecorNode>(1,
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FFrameDecorNode&>(tagNode);
            if (const char* text = l.findAttribute(a)) {
                // The text and the brush can differ: text that parseColor() refuses is kept in
                // bgcolor while the brush stays as it was.
                n.bgcolor = text;
                UColor color;
                if (UISyntax::parseColor(text, color)) {
                    // The node owns the brush, so the old one must go before the pointer is
                    // overwritten.
                    delete n.background;
                    n.background = new UBrush(color);
                }
            }
        }))

UI_NODE_FIELD_TABLE(FSeparatorViewNode, FViewNode,
    givenFlags(&FSeparatorViewNode::style, kSeparatorStyleWords, "style", 0),
    givenText(&FSeparatorViewNode::bitmap, "bitmap", 3),
    givenInteger(&FSeparatorViewNode::minTopLeft, "min-topleft", 1),
    givenInteger(&FSeparatorViewNode::minBottomRight, "min-bottomright", 2))

UI_NODE_FIELD_TABLE(FExtensibleViewNode, FViewNode,
    kindChoiceAndFlags<FExtensibleViewNode, &FExtensibleViewNode::style, kExtensiblePositionWords, kExtensibleFlagWords,
        0x78>(0),
    givenText(&FExtensibleViewNode::base, "base", 1),
    givenText(&FExtensibleViewNode::extension, "extension", 2))

UI_NODE_FIELD_TABLE(FScrollDisplayNode, FViewNode,
    givenText(&FScrollDisplayNode::bitmapFont, "bitmapfont"),
    integer(&FScrollDisplayNode::step, 1, "step", 0),
    integer(&FScrollDisplayNode::distance, 0, "distance", 1),
    givenText(&FScrollDisplayNode::modeValue, "modeval", 3),
    integer(&FScrollDisplayNode::rate, 0, "rate", 2))

UI_NODE_FIELD_TABLE(FListBoxNode, FViewNode,
    // Adds to the style a matrix view starts with.
    readingBy(
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FListBoxNode&>(tagNode);
            // Bits are only ever added here, so no word can take away a style that the node
            // already had.
            n.style |= parseWordFlags(l.findAttribute(a), kListStyleWords, uiWordCount(kListStyleWords));
        },
        flags(&FListBoxNode::style, kListStyleWords, "style", 0)))

UI_NODE_FIELD_TABLE(FTextViewNode, FViewNode,
    custom(&FTextViewNode::just, "just", kindReadJust<FTextViewNode, &FTextViewNode::just, 1>,
        kindWriteJust<FTextViewNode, &FTextViewNode::just, 1>, 0))

UI_NODE_FIELD_TABLE(FTextEditorNode, FViewNode,
    givenFlags(&FTextEditorNode::style, kTextEditorStyleWords, "style", 0),
    kindBackground<FTextEditorNode>(1))

UI_NODE_FIELD_TABLE(FPathSelectorNode, FViewNode,
    givenFlags(&FPathSelectorNode::style, kPathSelectorStyleWords, "style", 0),
    kindBackground<FPathSelectorNode>(1))

UI_NODE_FIELD_TABLE(FProgressBarNode, FViewNode, givenFlags(&FProgressBarNode::style, kProgressStyleWords, "style"))

UI_NODE_FIELD_TABLE(FHelpButtonNode, FViewNode, givenText(&FHelpButtonNode::locator, "locator", 0))

FString* FSwitchNode::getEventScript(int32_t index)
{
    // The index is also the order in which the record holds the scripts. Reordering the array
    // would give the scripts of existing records to the wrong events. Its length is repeated in
    // the loops of hasEventScripts() and of the record functions.
    FString* scripts[6] = { &onMouseover, &onMouseout, &onMousedown, &onMouseup, &onSwitchon, &onSwitchoff };
    return index >= 0 && index < 6 ? scripts[index] : nullptr;
}

bool FSwitchNode::hasEventScripts() const
{
    // The cast only gets past getEventScript() not being const; nothing is changed. The result
    // needs no null check because the index stays within 0 to 5.
    for (int32_t i = 0; i < 6; ++i)
        if (!const_cast<FSwitchNode*>(this)->getEventScript(i)->isEmpty()) return true;
    return false;
}

UI_NODE_FIELD_TABLE(FSwitchNode, FViewNode,
    kindChoiceAndFlags<FSwitchNode, &FSwitchNode::style, kSwitchModeWords, kSwitchFlagWords, 0xFF>(0),
    readingBy(
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FSwitchNode&>(tagNode);
            // A text without a known word gives 0, the same as "center". A missing attribute keeps
            // the old value.
            if (const char* text = l.findAttribute(a)) n.just = kindJustify(text, 0);
        },
        flags(&FSwitchNode::just, kJustifyWords, "just", 1)),
    givenText(&FSwitchNode::bitmap, "bitmap", 2),
    givenText(&FSwitchNode::icon, "icon", 3),
    givenText(&FSwitchNode::blink, "blink", 4),
    givenText(&FSwitchNode::onMouseover, "onMouseover"),
    givenText(&FSwitchNode::onMouseout, "onMouseout"),
    givenText(&FSwitchNode::onMousedown, "onMousedown"),
    givenText(&FSwitchNode::onMouseup, "onMouseup"),
    givenText(&FSwitchNode::onSwitchon, "onSwitchon"),
    givenText(&FSwitchNode::onSwitchoff, "onSwitchoff"),
    // The record holds no offset; the scripts follow a mark, all six or none.
    storedAs(
        point(&FSwitchNode::offset, "offset"), 5,
        [](FTagNode& tagNode, FStream& stream) {
            auto& n = static_cast<FSwitchNode&>(tagNode);
            int32_t scripts = 0;
            if (!stream.readInt32(scripts)) return false;
            n.offset = UPoint(0, 0);
            // With any mark other than 1 the loop does not run and the scripts stay as they are.
            // If a text cannot be read, the scripts before it have already been replaced.
            for (int32_t i = 0; scripts == 1 && i < 6; ++i)
                if (!UINodeStream::readText(stream, *n.getEventScript(i))) return false;
            return true;
        },
        [](const FTagNode& tagNode, FStream& stream) {
            const auto& n = static_cast<const FSwitchNode&>(tagNode);
            // One non-empty script is enough to write all six, the empty ones included. This keeps
            // their positions fixed, so the reader needs no mark for each script.
            bool scripts = n.hasEventScripts();
            if (!stream.writeInt32(scripts ? 1 : 0)) return false;
            for (int32_t i = 0; scripts && i < 6; ++i)
                if (!UINodeStream::writeText(stream, const_cast<FSwitchNode&>(n).getEventScript(i)->text()))
                    return false;
            return true;
        }))

UI_NODE_FIELD_TABLE(FCheckBoxNode, FViewNode,
    kindChoiceAndFlags<FCheckBoxNode, &FCheckBoxNode::style, kCheckBoxModeWords, kCheckBoxFlagWords, 1>(0),
    givenText(&FCheckBoxNode::bitmap, "bitmap", 1))

UI_NODE_FIELD_TABLE(FRadioGroupNode, FViewNode,
    givenChoice(&FRadioGroupNode::align, kRadioAlignWords, "align", 0),
    givenFlags(&FRadioGroupNode::style, kRadioStyleWords, "style", 2),
    givenText(&FRadioGroupNode::bitmaps, "bitmaps", 3),
    givenInteger(&FRadioGroupNode::spacing, "spacing", 1))

UI_NODE_FIELD_TABLE(FScrollBarNode, FViewNode,
    givenChoice(&FScrollBarNode::style, kScrollBarStyleWords, "style", 0),
    givenText(&FScrollBarNode::bitmaps, "bitmaps", 1))

UI_NODE_FIELD_TABLE(FSliderNode, FViewNode,
    // The direction words, then the flag words.
    custom(
        &FSliderNode::style, "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FSliderNode&>(tagNode);
            const char* text = l.findAttribute(a);
            // Both tables are read as flags into one style, so a direction is not limited to one
            // word: "vertical|jump" gives 1 | 0x80 = 0x81.
            n.style = parseWordFlags(text, kSliderStyleWords, uiWordCount(kSliderStyleWords))
                | parseWordFlags(text, kSliderFlagWords, uiWordCount(kSliderFlagWords));
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FSliderNode&>(tagNode);
            FTypes::String text;
            FTypes::String rest;
            // Bits 4 and 0x20 stand in both tables, so they come out under both spellings. Reading
            // both sets the same bit again.
            writeWordFlags(text, n.style, kSliderStyleWords, uiWordCount(kSliderStyleWords));
            writeWordFlags(rest, n.style, kSliderFlagWords, uiWordCount(kSliderFlagWords));
            if (!text.isEmpty() && !rest.isEmpty()) text.append('|');
            text.append(rest.text());
            l.setAttribute(a, text.text());
        },
        0),
    givenText(&FSliderNode::handle, "handle", 1),
    givenText(&FSliderNode::background, "background", 2),
    givenText(&FSliderNode::bitmap, "bitmap"),
    point(&FSliderNode::offset, "offset", 3),
    color(&FSliderNode::stripColor, "stripcolor", 4))

UI_NODE_FIELD_TABLE(FKnobNode, FViewNode,
    // Read into the knobs' shared mode, never written.
    custom(
        "knobmode",
        [](FTagNode&, const UIAttributes& l, const char* a) {
            // The mode goes into a global and not into the node, so the last knob read with this
            // attribute decides for every user of gKnobMode. A knob without it changes nothing.
            if (const char* text = l.findAttribute(a))
                gKnobMode = int16_t(parseWordChoice(text, kKnobModeWords, uiWordCount(kKnobModeWords), 0));
        },
        nullptr),
    givenText(&FKnobNode::bitmap, "bitmap", 3),
    readingBy(
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FKnobNode&>(tagNode);
            // A knob with a bitmap ignores "handle", and the next two entries treat "background"
            // and "offset" alike. This works only while "bitmap" stands ahead of them in the
            // table.
            if (n.bitmap.isEmpty()) kindReadText(l, a, n.handle);
        },
        givenText(&FKnobNode::handle, "handle", 1)),
    readingBy(
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FKnobNode&>(tagNode);
            if (n.bitmap.isEmpty()) kindReadText(l, a, n.background);
        },
        givenText(&FKnobNode::background, "background", 2)),
    readingBy(
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FKnobNode&>(tagNode);
            if (n.bitmap.isEmpty()) l.getPointAttribute(a, n.offset);
        },
        point(&FKnobNode::offset, "offset", 4)),
    flags(&FKnobNode::style, kKnobStyleWords, "style", 0))

namespace {

// The display's words, then the kind's own.
template <class Node, const auto& Words> constexpr typename UINodeFields<Node>::Field kindExtraTextStyle()
{
    return UINodeFields<Node>::custom(
        "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<Node&>(tagNode);
            // Adds to what the text display's own "style" entry has read. That entry assigns the
            // style, so it has to run first or it would wipe these bits. For an edit,
            // "border|immediate" gives 1 there and 0x8001 after this step.
            n.style |= parseWordFlags(l.findAttribute(a), Words, uiWordCount(Words));
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char*) {
            const auto& n = static_cast<const Node&>(tagNode);
            // Writes the full style, display words included, so the value is complete and does not
            // depend on what the base entry wrote under the same name.
            n.writeStyle(l, Words, uiWordCount(Words));
        });
}

} // namespace

UI_NODE_FIELD_TABLE(FTextDisplayNode, FViewNode,
    custom(
        &FTextDisplayNode::style, "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FTextDisplayNode&>(tagNode);
            // Assigns and so clears older bits, which gives the derived kinds a clean start for
            // the words they add. The edit words stay out because their bits differ in meaning
            // between those kinds.
            n.style = parseTextStyle(l.findAttribute(a), false);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char*) {
            const auto& n = static_cast<const FTextDisplayNode&>(tagNode);
            n.writeStyle(l, nullptr, 0);
        },
        0),
    // Against the kind's own default.
    custom(
        &FTextDisplayNode::just, "just",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FTextDisplayNode&>(tagNode);
            // Starts from the kind's own default through the virtual call: 0 for a plain display,
            // 1 for an option menu.
            n.just = n.getDefaultJustification();
            if (const char* text = l.findAttribute(a)) {
                // The default -1 separates a text without known words from "center", which gives
                // 0. "center" therefore sets 0, while an unknown word leaves the kind's default in
                // place.
                int32_t bits = kindJustify(text, -1);
                if (bits >= 0) n.just = bits;
            }
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FTextDisplayNode&>(tagNode);
            FTypes::String text;
            // Must use the same default as the reader. A value of 1 gives an empty text for an
            // option menu but "left" for a plain display.
            kindWriteJustify(text, n.just, n.getDefaultJustification());
            l.setAttribute(a, text.text());
        },
        1),
    kindBackground<FTextDisplayNode>(2),
    givenInteger(&FTextDisplayNode::displayWidth, "displaywidth", 3),
    givenText(&FTextDisplayNode::units, "units", 4))

void FTextDisplayNode::writeStyle(UIAttributes& list, const UIWord* extra, int32_t extraCount) const
{
    FTypes::String text;
    FTypes::String rest;
    // With the edit table as extra, the style 0x8001 gives "border" here and "immediate" from the
    // extra table, joined as "border|immediate". A plain display passes null and gets the first
    // part only.
    writeWordFlags(text, style, kTextStyleWords, uiWordCount(kTextStyleWords));
    if (extra) writeWordFlags(rest, style, extra, extraCount);
    if (!text.isEmpty() && !rest.isEmpty()) text.append('|');
    text.append(rest.text());
    list.setAttribute("style", text.text());
}

UI_NODE_FIELD_TABLE(FEditNode, FTextDisplayNode, kindExtraTextStyle<FEditNode, kEditStyleWords>())

UI_NODE_FIELD_TABLE(FValueBoxNode, FTextDisplayNode, kindExtraTextStyle<FValueBoxNode, kValueBoxStyleWords>())

UI_NODE_FIELD_TABLE(FOptionMenuNode, FTextDisplayNode,
    custom(
        "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FOptionMenuNode&>(tagNode);
            const char* text = l.findAttribute(a);
            // Added on top of the display words that the base entry has already put into the
            // style.
            n.style |= parseWordFlags(text, kOptionMenuStyleWords, uiWordCount(kOptionMenuStyleWords));
            // Pop-down unless the style holds the letters of the word anywhere.
            if (!text || !std::strstr(text, "popdown")) n.style |= 0x10000;
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char*) {
            const auto& n = static_cast<const FOptionMenuNode&>(tagNode);
            n.writeStyle(l, kOptionMenuStyleWords, uiWordCount(kOptionMenuStyleWords));
        }),
    custom(
        "popup-size",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FOptionMenuNode&>(tagNode);
            UPoint origin;
            int32_t w = 0;
            int32_t h = 0;
            // The attribute holds an origin and a size, but the node keeps edges: origin 10,20
            // with size 120,200 becomes 10,20,130,220. Without a readable value the rectangle is
            // emptied instead of kept.
            if (l.getOriginSizeAttribute(a, origin, w, h))
                n.popupRect
                    = URect(origin.x, origin.y, UISyntax::clampAdd(origin.x, w), UISyntax::clampAdd(origin.y, h));
            else
                n.popupRect = URect();
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FOptionMenuNode&>(tagNode);
            const URect& r = n.popupRect;
            FTypes::String text;
            // Turns the edges back into origin and size, the form the reader expects. An empty
            // rectangle is written as well.
            text.printf("%d,%d,%d,%d", r.left, r.top, r.getWidth(), r.getHeight());
            l.setAttribute(a, text.text());
        }))

UI_NODE_FIELD_TABLE(FBitmapTextDisplayNode, FTextDisplayNode,
    // The display's words, then one rotation word.
    custom(
        "style",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FBitmapTextDisplayNode&>(tagNode);
            // Combined with the display words from the base entry, so the rotation must not clear
            // the style.
            n.style |= parseWordChoice(
                l.findAttribute(a), kBitmapTextRotationWords, uiWordCount(kBitmapTextRotationWords), 0);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FBitmapTextDisplayNode&>(tagNode);
            FTypes::String text;
            writeWordFlags(text, n.style, kTextStyleWords, uiWordCount(kTextStyleWords));
            // The mask leaves only the rotation bits, without which the lookup would compare the
            // display bits too. The style 0x10001 gives "border" above and "rotate-180" here,
            // joined as "border|rotate-180".
            const char* rotation
                = writeWordChoice(n.style & 0x78000, kBitmapTextRotationWords, uiWordCount(kBitmapTextRotationWords));
            // An empty rotation adds no separator, so a style with display words alone does not
            // end in "|".
            if (!text.isEmpty() && *rotation) text.append('|');
            text.append(rotation);
            l.setAttribute(a, text.text());
        }),
    givenText(&FBitmapTextDisplayNode::bitmapFont, "bitmapfont", 0))

UI_NODE_FIELD_TABLE(FUpDownBoxNode, FViewNode, flags(&FUpDownBoxNode::style, kUpDownStyleWords, "style", 0))

UI_NODE_FIELD_TABLE(FLabelNode, FViewNode,
    custom(&FLabelNode::just, "just", kindReadJust<FLabelNode, &FLabelNode::just, 1>,
        kindWriteJust<FLabelNode, &FLabelNode::just, 1>, 1),
    flags(&FLabelNode::style, kLabelStyleWords, "style", 0))

UI_NODE_FIELD_TABLE(FImageNode, FViewNode,
    text(&FImageNode::bitmap, "bitmap", 1),
    flags(&FImageNode::style, kImageStyleWords, "style", 0))

UI_NODE_FIELD_TABLE(FBitmapScaleNode, FViewNode,
    givenText(&FBitmapScaleNode::maximum, "maximum", 2),
    flags(&FBitmapScaleNode::style, kBitmapScaleStyleWords, "style", 0),
    text(&FBitmapScaleNode::bitmap, "bitmap", 3),
    givenInteger(&FBitmapScaleNode::segmentSize, "segmentsize", 1),
    text(&FBitmapScaleNode::background, "background", 4),
    point(&FBitmapScaleNode::offset, "offset", 5))

UI_NODE_FIELD_TABLE(FBitmapDisplayNode, FViewNode,
    text(&FBitmapDisplayNode::bitmap, "bitmap", 0),
    flags(&FBitmapDisplayNode::style, kBitmapDisplayStyleWords, "style", 1))

UI_NODE_FIELD_TABLE(FColumnListNode, FTagNode,
    flags(&FColumnListNode::style, kColumnListWords, "style"),
    // Written only when given.
    custom(
        "autosave",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FColumnListNode&>(tagNode);
            kindReadText(l, a, n.autosave);
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FColumnListNode&>(tagNode);
            if (!n.autosave.isEmpty()) l.setAttribute(a, n.autosave.text());
        }))

UI_NODE_FIELD_TABLE(FColumnNode, FTagNode,
    givenTranslated(&FColumnNode::title, "title"),
    custom(
        "just", kindReadJust<FColumnNode, &FColumnNode::just, 1>, kindWriteJust<FColumnNode, &FColumnNode::just, 1>),
    givenInteger(&FColumnNode::width, "width"),
    givenInteger(&FColumnNode::minwidth, "minwidth"),
    givenTranslated(&FColumnNode::tip, "tip"),
    // A kind word in the low half.
    kindChoiceAndFlags<FColumnNode, &FColumnNode::style, kColumnKindWords, kColumnFlagWords, 0xFFFF>(),
    // A bitmap column keeps its bitmap in the data field.
    custom(
        "bitmap",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FColumnNode&>(tagNode);
            // Needs the kind, so "style" has to stay ahead of "bitmap" in the table. The mask
            // removes the flags: an editable bitmap column has 0x10010, and its low half is 0x10.
            // For other kinds the data field is left alone.
            if ((n.style & 0xFFFF) == 0x10) n.setData(l.findAttribute(a));
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FColumnNode&>(tagNode);
            // Tests the same condition as the reader, so the data of other column kinds is not
            // written out as a bitmap.
            if ((n.style & 0xFFFF) == 0x10) l.setAttribute(a, n.data.text());
        }),
    givenFlags(&FColumnNode::disable, kColumnListWords, "disable"))

UI_NODE_FIELD_TABLE(FCustomSettingsNode, FTagNode,
    givenText(&FCustomSettingsNode::title, "title", 1),
    flags(&FCustomSettingsNode::style, kCustomSettingsWords, "style", 0),
    givenText(&FCustomSettingsNode::category, "category", 2))

UI_NODE_FIELD_TABLE(FCustomItemNode, FTagNode,
    givenTranslated(&FCustomItemNode::title, "title", 1),
    flags(&FCustomItemNode::style, kCustomItemWords, "style", 0),
    givenText(&FCustomItemNode::group, "group", 2),
    givenText(&FCustomItemNode::condition, "condition", 3),
    givenText(&FCustomItemNode::command, "command"),
    givenText(&FCustomItemNode::alternative, "alternative"),
    // Kept in the key code's own spelling.
    custom(
        "shortcut",
        [](FTagNode& tagNode, const UIAttributes& l, const char* a) {
            auto& n = static_cast<FCustomItemNode&>(tagNode);
            if (const char* text = l.findAttribute(a)) {
                UKeyCode key;
                // Parsing the text and printing the key again stores one spelling per key, however
                // the skin wrote it. A missing attribute keeps the old shortcut.
                key.parse(text, false);
                FTypes::String keyText;
                key.toString(keyText, false);
                n.shortcut = keyText.text();
            }
        },
        [](const FTagNode& tagNode, UIAttributes& l, const char* a) {
            const auto& n = static_cast<const FCustomItemNode&>(tagNode);
            l.setAttribute(a, n.shortcut.text());
        }))

UI_NODE_FIELD_TABLE(FCustomGroupNode, FTagNode,
    givenText(&FCustomGroupNode::parentName, "parent", 1),
    flags(&FCustomGroupNode::style, kCustomGroupWords, "style", 0),
    attach(&FCustomGroupNode::attach, "attach"))
