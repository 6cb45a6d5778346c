/*
 * Supplies the toolkit's look: indexed pens, brushes, fonts and metrics, extra colours found by
 * name, and the routines that paint frames, tabs, headers, menus and marks with them. Colours are
 * read from the platform theme when loaded, while fonts are only marked as pending and resolved by
 * the first getFont. Many frames go through drawThemeElement to the theme; the others are built
 * from lines in the scheme's pens. Three global slots hold counted schemes, and getCurrent picks
 * the uncounted current scheme or else the application scheme, which it builds on demand.
 */
#include "framework/gui/views/uscheme.h"

#include "framework/core/fclassregistry.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/draw/ushadow.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uschemeshared.h"
#include "framework/gui/views/uwindow.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(UScheme, CmObject)

namespace {

// Colour indices that loadSystemColors treats apart: 35 is set to blue whatever the theme says,
// and 30 takes the theme's highlight colour when there is one.
constexpr int32_t kSchemeHyperlink = 35;
constexpr int32_t kSchemeListSelect = 30;

// The key is the name used for export and lookup; the face is what fillSystemFonts searches for
// first.
struct USchemeFontRow
{
    const char* key;
    const char* face;
    int32_t size;
    int16_t style;
};

// A row's position is its font index, and the drawing code uses bare numbers: 1 for menus and
// group titles, 4 for value bars. Rows must therefore keep their order, and there must be
// kFontCount of them, since a missing row would hand a null key to strcmp in findFontIndex.
const USchemeFontRow kSchemeFonts[UScheme::kFontCount] = {
    { "message", "Lucida Grande", 13, 0 },  { "label", "Lucida Grande", 11, 0 },
    { "smalllabel", "Lucida Grande", 10, 0 }, { "tinylabel", "Lucida Grande", 9, 0 },
    { "data", "Lucida Grande", 11, 0 },     { "smalldata", "Lucida Grande", 10, 0 },
    { "largedata", "Lucida Grande", 14, 1 }, { "monospaced", "Monaco", 12, 0 },
    { "smallmonospaced", "Monaco", 9, 0 },  { "list", "Lucida Grande", 11, 0 },
    { "tab", "Lucida Grande", 12, 0 },      { "column", "Lucida Grande", 11, 0 },
    { "songpos", "Charcoal", 12, 0 },       { "smallsongpos", "Charcoal", 10, 0 },
};

struct USchemeMetricRow
{
    const char* key;
    int32_t value;
};

// Position is the index here too: 0 is the margin that group boxes use, while 6 and 12 are
// replaced by the theme's values in loadSystemFonts when it has them.
const USchemeMetricRow kSchemeMetrics[UScheme::kMetricCount] = {
    { "margin", 8 },         { "buttonheight", 26 },     { "buttonwidth", 82 },       { "datafieldheight", 20 },
    { "datafieldwidth", 80 }, { "datafieldborder", 2 },  { "scrollbarwidth", 15 },    { "listrowheight", 14 },
    { "radiobuttonheight", 18 }, { "checkboxheight", 18 }, { "texteditframe", 2 },    { "listboxframe", 2 },
    { "tabheight", 23 },     { "tabwidth", 50 },         { "taboverlap", 3 },         { "columnheaderheight", 16 },
};

constexpr int32_t kSchemeMetricScrollBar = 6;
constexpr int32_t kSchemeMetricTabHeight = 12;

// The control classes of createControl's kinds, made by name.
const char* const kSchemeControlClasses[] = { "UTextButton", "UHelpButton", "UCheckBox",
                                              "URadioButton", "UScrollBar", "USlider" };

// This slot and the next two own a reference to their scheme and change through schemeHold, apart
// from the application scheme that getCurrent creates.
UScheme* gSchemeApplication = nullptr;
UScheme* gSchemeDialog = nullptr;
UScheme* gSchemeAddedWindow = nullptr;
// Borrowed, not counted: whoever sets it must keep the scheme alive or clear the pointer first.
UScheme* gSchemeCurrent = nullptr;

// Lets the counted schemes go at unload.
struct USchemeGlobals
{
    ~USchemeGlobals() { UScheme::releaseSchemes(); }
};

USchemeGlobals gSchemeGlobals;

// The new scheme is counted before the old one is released, so storing the scheme a slot already
// holds can't destroy it. A null scheme empties the slot.
void schemeHold(UScheme*& slot, UScheme* scheme)
{
    if (scheme)
        scheme->addRef();
    if (slot)
        slot->release();
    slot = scheme;
}

// Joins the points in order, so three points give two segments, the shape of one lit or shaded
// corner. The pen stays set in the port afterwards.
void schemeLine(UDrawPort& port, const UPen& pen, std::initializer_list<FTypes::Point> points)
{
    port.setPen(pen);
    bool first = true;
    for (const FTypes::Point& p : points) {
        if (first)
            port.moveTo(p);
        else
            port.lineTo(p);
        first = false;
    }
}

// The shortcut column names the keys as Linux users press them: the command
// bit is Ctrl, option Alt and control Super. Files and the toolkit's texts
// keep the modifier words.
int32_t schemeKeyText(const UKeyCode* key, FTypes::String& text)
{
    // With neither a character nor a virtual key there is nothing to show: 0 is returned and the
    // text is left as it was, which lets menu code test for emptiness.
    if (!key || (!key->character && !key->virtualKey))
        return 0;
    // The modifiers are stripped from a copy so that toString gives the bare key name, and the
    // Linux words can be put in front of it.
    UKeyCode bare(*key);
    bare.modifiers = 0;
    FTypes::String name;
    bare.toString(name, true);
    // A key without a bare name falls back on the toolkit's full text, modifier words included,
    // and still counts as shown.
    if (name.isEmpty()) {
        key->toString(text, true);
        return 1;
    }
    static constexpr struct
    {
        int32_t bit;
        const char* word;
    } kLinuxModifiers[] = { { UKeyCode::kCommand, "Ctrl" },
                            { UKeyCode::kOption, "Alt" },
                            { UKeyCode::kShift, "Shift" },
                            { UKeyCode::kControl, "Super" } };
    std::string shown;
    // The table order is the display order: command and shift with a key named S give
    // "Ctrl+Shift+S".
    for (const auto& m : kLinuxModifiers)
        if (key->modifiers & m.bit)
            shown += std::string(m.word) + "+";
    shown += name.text();
    text.assign(shown.c_str());
    return 1;
}

// The room a menu row keeps at its right: for the sub-menu mark, and between
// a key text and the border.
constexpr int32_t kSchemeMenuRightMargin = 12;

} // namespace

UScheme::UScheme()
    : transparentColor("white", 1)
{
    // Metrics get usable defaults here; system colours and fonts come from the load calls, which
    // getCurrent and reset make.
    for (int32_t i = 0; i < kMetricCount; i++)
        metrics[i] = kSchemeMetrics[i].value;
}

// The pending flag is copied along with the fonts, so a copy taken before the first getFont
// resolves its own fonts later.
UScheme::UScheme(const UScheme& other)
    : CmObject(other)
    , fontsPending(other.fontsPending)
    , transparentColor(other.transparentColor)
{
    for (int32_t i = 0; i < kColorCount; i++) {
        pens[i] = other.pens[i];
        brushes[i] = other.brushes[i];
    }
    for (int32_t i = 0; i < kFontCount; i++)
        fonts[i] = other.fonts[i];
    std::memcpy(metrics, other.metrics, sizeof(metrics));
    // Entries are cloned, not shared, because setNamedColor changes an entry in place and would
    // otherwise recolour both schemes.
    for (USkinColorEntry* e : other.namedColors)
        namedColors.push_back(new USkinColorEntry(e->name.text(), e->color));
}

UScheme::~UScheme()
{
    for (USkinColorEntry* e : namedColors)
        e->release();
}

// Keeps the pen and brush of one index in the same colour and leaves their other properties alone.
// The index must lie between 0 and kColorCount - 1.
void UScheme::setColor(int32_t index, const UColor& color)
{
    pens[index].color = color;
    brushes[index].color = color;
}

bool UScheme::loadSystemColors()
{
    for (int32_t i = 0; i < kColorCount; i++) {
        // Later sources win: the palette colour is the fallback, a theme brush replaces it, a
        // theme text colour replaces that, and the hyperlink rule comes last.
        UColor c(schemecolors::kSchemeColors[i].palette, 0);
        uint32_t rgb = 0;
        if (schemecolors::kSchemeColors[i].themeBrush && platform::theme::getBrushColor(schemecolors::kSchemeColors[i].themeBrush, rgb))
            c = UColor::fromRGB(rgb);
        if (schemecolors::kSchemeColors[i].themeText && platform::theme::getTextColor(schemecolors::kSchemeColors[i].themeText, rgb))
            c = UColor::fromRGB(rgb);
        if (i == kSchemeHyperlink)
            c = UColor("blue", 0);
        setColor(i, c);
    }
    uint32_t highlight = 0;
    // Has to follow the loop, which sets these two indices as well. If the theme has no highlight,
    // the colours from the loop stay.
    if (platform::theme::getHighlightColor(highlight)) {
        setColor(schemecolors::kSchemeSelect, UColor::fromRGB(highlight));
        setColor(kSchemeListSelect, UColor::fromRGB(highlight));
    }
    return true;
}

UFont& UScheme::getFont(int32_t index)
{
    // The font search waits until a font is really asked for, so any code that needs fonts must
    // come through here and not read the array directly.
    if (fontsPending)
        fillSystemFonts();
    return fonts[index];
}

bool UScheme::loadSystemFonts()
{
    // Only marks the fonts as stale; the two metrics are read at once. A failed theme query leaves
    // the metric at its present value.
    fontsPending = true;
    int32_t value = 0;
    if (platform::theme::getMetric(platform::theme::kMetricScrollBarWidth, value))
        metrics[kSchemeMetricScrollBar] = value;
    if (platform::theme::getMetric(platform::theme::kMetricLargeTabHeight, value))
        metrics[kSchemeMetricTabHeight] = value;
    return true;
}

void UScheme::fillSystemFonts()
{
    // Cleared so that the search runs once for each loadSystemFonts call and not on every getFont.
    fontsPending = false;
    bool japanese = LanguageSupport::getSystemLanguage() == LanguageSupport::findLanguageByCode("ja");
    UFontTable& table = UFontTable::get();
    for (int32_t i = 0; i < kFontCount; i++) {
        // On a Japanese system one face serves all rows, and the rows still differ in size.
        const char* face = japanese ? "Osaka" : kSchemeFonts[i].face;
        UFontDesc* found = table.findFont(face);
        // Japanese text falls back on the old desktop's user-interface face.
        if (!found && japanese) {
            face = "Lucida Grande";
            found = table.findFont(face);
        }
        // Faces of the old desktop are drawn with the theme's families here.
        if (!found)
            found = table.findFont(platform::theme::getFontFamily(face).c_str());
        // Last steps of the fallback chain: after the wanted face and the theme's family come the
        // table's default font and, if even that is absent, a default UFont. Size and style are
        // applied in every case.
        if (!found)
            found = table.getDefaultFont();
        fonts[i] = found ? UFont(*found) : UFont();
        fonts[i].setSize(kSchemeFonts[i].size);
        fonts[i].setStyle(japanese && i == 4 ? 0 : kSchemeFonts[i].style);
    }
}

// Named colours are dropped, not restored, while indexed colours and fonts are loaded afresh.
// Apart from the two metrics that the theme supplies, metrics keep whatever values they have.
bool UScheme::reset()
{
    for (USkinColorEntry* e : namedColors)
        e->release();
    // The vector holds plain pointers, so clearing it releases nothing by itself; the loop above
    // has to come first.
    namedColors.clear();
    loadSystemColors();
    loadSystemFonts();
    return true;
}

// When nothing matches, or the name is null, out keeps its old value; the fallback helpers below
// depend on the false result to fill it.
bool UScheme::findColor(const char* name, UColor& out) const
{
    for (USkinColorEntry* e : namedColors)
        if (name && e->name.compare(name) == 0) {
            out = e->color;
            return true;
        }
    return false;
}

void UScheme::setNamedColor(const char* name, const UColor& color)
{
    // An existing entry is recoloured in place, which keeps one entry per name and lets findColor
    // stop at the first match.
    for (USkinColorEntry* e : namedColors)
        if (name && e->name.compare(name) == 0) {
            e->color = color;
            return;
        }
    namedColors.push_back(new USkinColorEntry(name, color));
}

UColor UScheme::setNamedColorHue(const char* name, int32_t hue)
{
    UColor c;
    // findColor hands out a copy, so the changed colour must be stored again. An unknown name adds
    // no entry and yields a default UColor.
    if (findColor(name, c)) {
        c.setHue(hue);
        setNamedColor(name, c);
    }
    return c;
}

void UScheme::exportColors(ISchemeSection& section, bool replace) const
{
    // Replacing removes just the section's colours; its sizes and fonts stay. The other two
    // exports treat their own kind in the same way.
    if (replace)
        section.removeEntries(ISchemeSection::Kind::color);
    for (int32_t i = 0; i < kColorCount; ++i)
        section.addColor(getColorName(i), getColor(i));
}

void UScheme::exportMetrics(ISchemeSection& section, bool replace) const
{
    if (replace)
        section.removeEntries(ISchemeSection::Kind::size);
    for (int32_t i = 0; i < kMetricCount; ++i)
        section.addSize(getMetricName(i), getMetric(i));
}

// Not const like the other exports, because getFont may first have to resolve pending fonts.
void UScheme::exportFonts(ISchemeSection& section, bool replace)
{
    if (replace)
        section.removeEntries(ISchemeSection::Kind::font);
    for (int32_t i = 0; i < kFontCount; ++i)
        section.addFont(getFontName(i), getFont(i));
}

// Succeeds even without a scheme: the named colour wins, and the palette index is used otherwise.
bool UScheme::getColorOrDefault(const UScheme* scheme, const char* name, int32_t paletteIndex, UColor& out)
{
    if (scheme && scheme->findColor(name, out))
        return true;
    out = UColor(paletteIndex);
    return true;
}

bool UScheme::getColorOrRGB(const UScheme* scheme, const char* name, uint32_t packed, UColor& out)
{
    if (scheme && scheme->findColor(name, out))
        return true;
    out = UColor::fromRGB(packed);
    return true;
}

bool UScheme::getColorOrStandard(UScheme* scheme, const char* name, int32_t index, UColor& out)
{
    // Unlike the two helpers above, this one needs a scheme for its fallback, so null gives false
    // and leaves out untouched.
    if (!scheme)
        return false;
    if (!scheme->findColor(name, out))
        out = scheme->getColor(index);
    return true;
}

void UScheme::setTransparentColor(const UColor& color)
{
    transparentColor = color;
    // Bitmaps reach the application scheme's key through the draw layer.
    if (this == gSchemeApplication)
        UBitmap::setDefaultKeyColor(color);
}

const char* UScheme::getColorName(int32_t index)
{
    // An index out of range gives an empty string, not null, so the result can be used as text
    // unchecked. The font and metric names follow the same rule.
    return index >= 0 && index < kColorCount ? schemecolors::kSchemeColors[index].key : "";
}

const char* UScheme::getFontName(int32_t index)
{
    return index >= 0 && index < kFontCount ? kSchemeFonts[index].key : "";
}

const char* UScheme::getMetricName(int32_t index)
{
    return index >= 0 && index < kMetricCount ? kSchemeMetrics[index].key : "";
}

int32_t UScheme::findColorIndex(const char* key)
{
    // The key test sits in the loop condition, so a null key makes no comparison and ends in -1,
    // just like an unknown one. Matching is case-sensitive through strcmp.
    for (int32_t i = 0; key && i < kColorCount; i++)
        if (std::strcmp(schemecolors::kSchemeColors[i].key, key) == 0)
            return i;
    return -1;
}

int32_t UScheme::findFontIndex(const char* key)
{
    for (int32_t i = 0; key && i < kFontCount; i++)
        if (std::strcmp(kSchemeFonts[i].key, key) == 0)
            return i;
    return -1;
}

int32_t UScheme::findMetricIndex(const char* key)
{
    for (int32_t i = 0; key && i < kMetricCount; i++)
        if (std::strcmp(kSchemeMetrics[i].key, key) == 0)
            return i;
    return -1;
}

UScheme* UScheme::getCurrent()
{
    // An explicitly set scheme wins. The returned pointer is borrowed in either case, so a caller
    // that keeps it must add its own reference.
    if (gSchemeCurrent)
        return gSchemeCurrent;
    if (!gSchemeApplication) {
        // Stored without schemeHold: the reference that comes with the new object becomes the
        // slot's own, and a later schemeHold gives it back.
        gSchemeApplication = new UScheme;
        gSchemeApplication->loadSystemColors();
        gSchemeApplication->loadSystemFonts();
    }
    return gSchemeApplication;
}

void UScheme::setCurrent(UScheme* scheme)
{
    // Null makes getCurrent return to the application scheme.
    gSchemeCurrent = scheme;
}

void UScheme::setApplicationScheme(UScheme* scheme)
{
    // The current scheme is not held: it must not outlive the scheme it names.
    if (gSchemeCurrent && gSchemeCurrent == gSchemeApplication && scheme != gSchemeApplication)
        gSchemeCurrent = nullptr;
    // Must come after the test above, which compares the current scheme with the slot's old
    // content.
    schemeHold(gSchemeApplication, scheme);
    // Bitmaps take over the new scheme's key colour; emptying the slot leaves the last key colour
    // in force.
    if (scheme)
        UBitmap::setDefaultKeyColor(scheme->getTransparentColor());
}

void UScheme::setDialogScheme(UScheme* scheme)
{
    schemeHold(gSchemeDialog, scheme);
}

void UScheme::setAddedWindowScheme(UScheme* scheme)
{
    schemeHold(gSchemeAddedWindow, scheme);
}

UScheme* UScheme::getApplicationScheme()
{
    return gSchemeApplication;
}

UScheme* UScheme::getDialogScheme()
{
    return gSchemeDialog;
}

UScheme* UScheme::getAddedWindowScheme()
{
    return gSchemeAddedWindow;
}

void UScheme::releaseSchemes()
{
    // The current scheme is not counted; it must not outlive the others.
    if (gSchemeCurrent == gSchemeApplication || gSchemeCurrent == gSchemeDialog
        || gSchemeCurrent == gSchemeAddedWindow)
        gSchemeCurrent = nullptr;
    // Each slot ends up null, so a further run, such as the one at unload after an explicit call,
    // releases nothing twice.
    schemeHold(gSchemeAddedWindow, nullptr);
    schemeHold(gSchemeDialog, nullptr);
    schemeHold(gSchemeApplication, nullptr);
}

// Controls are made by class name through the registry, so this code needs no control headers.
// Kinds 0 to 5 index the name table; any other kind gives null.
UView* UScheme::createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                              const char* title)
{
    if (kind < 0 || kind >= int32_t(std::size(kSchemeControlClasses)))
        return nullptr;
    CmObject* made = FClassRegistry::createInstance(kSchemeControlClasses[kind]);
    auto* view = cmCast<UView>(made);
    auto* control = dynamic_cast<ISchemeControl*>(made);
    // The object must be both a view and an ISchemeControl. If either cast fails it is released
    // here, so a null result leaves nothing for the caller to free.
    if (!view || !control) {
        if (made)
            made->release();
        return nullptr;
    }
    // Help buttons have no value.
    control->setupSchemeControl(frame, style, kind == 1 ? nullptr : value, title);
    return view;
}

void UScheme::drawThemeElement(UDrawPort& port, const FTypes::Rect& r, int32_t kind)
{
    UPhysicalDrawDevice* device = port.getDevice();
    // The theme paints straight into the native context, past the port, so the port's clip has to
    // be put in force first. Without a device or context the element is skipped.
    if (!device || !device->applyClip() || !device->getContext())
        return;
    const UTransform2D& t = port.getTransform();
    // The port's transform is applied by hand for the same reason. With sx 2 and tx 5, a rectangle
    // from 10 to 30 becomes 25 to 65, which is passed on as left 25 and width 40.
    double left = double(r.left) * t.sx + t.tx;
    double right = double(r.right) * t.sx + t.tx;
    double top = double(r.top) * t.sy + t.ty;
    double bottom = double(r.bottom) * t.sy + t.ty;
    platform::theme::drawElement(*device->getContext(), kind, left, top, right - left, bottom - top);
}

// Negative kinds are plain shapes in the port's present pen or brush; the rest go to the scheme's
// own routines. Several kinds share a look: 5 and 6 both draw the pressed button face, and 9 and
// 10 end as theme elements 4 and 5. The title matters to kinds 2 and 3 alone, and an unknown kind
// draws nothing but still returns true.
bool UScheme::drawElement(UDrawPort& port, const FTypes::Rect& r, int32_t kind, const char* title)
{
    switch (kind) {
    case -3:
        port.frameRect(r);
        break;
    case -2:
        port.fillRoundRect(r, 15);
        break;
    case -1:
        port.fillRect(r);
        break;
    case 0:
    case 1:
        drawFieldFrame(port, r, kind == 1);
        break;
    case 2:
        drawGroupBox(port, r, title);
        break;
    case 3:
        drawGroupBoxInset(port, r, title);
        break;
    case 4:
        drawButtonFace(port, r);
        break;
    case 5:
    case 6:
        drawButtonFacePressed(port, r);
        break;
    case 7:
        drawTextFieldFrame(port, r);
        break;
    case 8:
        drawInactiveFieldFrame(port, r);
        break;
    case 9:
        drawBevel(port, r);
        break;
    case 10:
        drawBevelPressed(port, r);
        break;
    case 11:
    case 12:
        drawTabPane(port, r, kind == 11);
        break;
    case 13:
    case 14:
        drawTopTab(port, r, kind == 13, 0);
        break;
    case 15:
    case 16:
        drawBottomTab(port, r, kind == 15, 0);
        break;
    case 17:
        drawSeparator(port, r);
        break;
    default:
        break;
    }
    return true;
}

void UScheme::drawGroove(UDrawPort& port, const FTypes::Rect& r, bool raised)
{
    // Two edges, not an inset frame: a slider's groove is two pixels high.
    if (r.isEmpty())
        return;
    const int32_t L = r.left, T = r.top, R = r.right - 1, B = r.bottom - 1;
    // Swapping pens 7 and 8 between the two edges is what turns a raised groove into a sunken one.
    schemeLine(port, getPen(raised ? 8 : 7), { { L, B }, { L, T }, { R, T } });
    // In a rectangle one pixel high or wide both edges would share pixels, so the second is left
    // out. With top 10 and bottom 12, B is 11 and each edge has a row of its own.
    if (B > T && R > L)
        schemeLine(port, getPen(raised ? 7 : 8), { { L + 1, B }, { R, B }, { R, T + 1 } });
}

void UScheme::drawFieldFrame(UDrawPort& port, const FTypes::Rect& r, bool)
{
    FTypes::Rect in = r;
    // The theme gets the frame two pixels in from each side: 0 to 80 becomes 2 to 78. The text
    // field and inactive frames do likewise.
    in.inset(2);
    drawThemeElement(port, in, 0);
}

// Draws the frame first and then lays the title's ground over its top border, so the order of the
// two parts matters.
void UScheme::drawGroupBoxWith(UDrawPort& port, const FTypes::Rect& r, const char* title, bool inset)
{
    int32_t margin = getMetric(0);
    FTypes::Rect box = r;
    FTypes::Rect titleRect;
    bool titled = title && title[0];
    if (titled) {
        port.setFont(UFont(getFont(1)));
        UTextMetrics m;
        port.getFontMetrics(m);
        titleRect.set(0, 0, port.getStringWidth(title) + margin, m.height + (inset ? 0 : 4));
        titleRect.offset(r.left + margin, r.top);
        // Lowers the box by half the title's height so that its border runs behind the middle of
        // the title. A font height of 14 gives a title 18 high and a shift of 9; an inset box has
        // a title 14 high and shifts by 7, plus the 1 added below.
        box.top += titleRect.getHeight() / 2;
    }
    if (inset) {
        box.left += 1;
        box.top += 1;
    }
    drawThemeElement(port, box, inset ? 3 : 2);
    if (!titled)
        return;
    UShadow shadow(FTypes::Point(2, 2), UColor("black", 0), 1.5f, 0.333f);
    port.setShadow(&shadow);
    UColor ground;
    UWindow* window = port.getView() ? port.getView()->getWindow() : nullptr;
    uint32_t rgb = 0;
    // The theme's title brush is used only in a window with the theme background style, and only
    // if the theme supplies it. Otherwise the view's own background, or colour 17 without one, is
    // brightened to set the title off.
    if (window && (window->getStyle() & UWindow::kThemeBackground)
        && platform::theme::getBrushColor(platform::theme::kBrushGroupTitleBackground, rgb)) {
        ground = UColor::fromRGB(rgb);
    } else {
        UBrush* back = port.getView() ? port.getView()->getBackground() : nullptr;
        ground = back ? back->color : getColor(17);
        ground.brighten(1.5f);
    }
    UBrush fill(ground);
    // Slightly translucent, so a trace of the border shows through behind the title.
    fill.alpha = 0.9f;
    port.setBrush(fill);
    port.fillRect(titleRect);
    // Taken off before the text is drawn, so that the title's ground casts the shadow and the
    // letters do not.
    port.setShadow(nullptr);
    // The title rectangle is one margin wider than the text, so half a margin at the left centres
    // it: 4 pixels on both sides with a margin of 8.
    port.drawStringInRect(title, titleRect, 0, margin / 2);
}

void UScheme::drawGroupBox(UDrawPort& port, const FTypes::Rect& r, const char* title)
{
    drawGroupBoxWith(port, r, title, false);
}

void UScheme::drawGroupBoxInset(UDrawPort& port, const FTypes::Rect& r, const char* title)
{
    drawGroupBoxWith(port, r, title, true);
}

void UScheme::drawButtonFace(UDrawPort& port, const FTypes::Rect& r)
{
    drawThemeElement(port, r, 4);
}

void UScheme::drawButtonFacePressed(UDrawPort& port, const FTypes::Rect& r)
{
    drawThemeElement(port, r, 5);
}

// Here the lines run to r.right and r.bottom themselves, whereas drawFrame stops one pixel short
// of them. Pressed and released differ in which of pens 3 and 4 takes the top and left.
void UScheme::drawButtonFrame(UDrawPort& port, const FTypes::Rect& r, bool pressed)
{
    int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    if (pressed) {
        schemeLine(port, getPen(3), { { L, B - 1 }, { L, T }, { R, T } });
        schemeLine(port, getPen(4), { { L, B }, { R, B }, { R, T } });
    } else {
        schemeLine(port, getPen(4), { { L, B - 1 }, { L, T }, { R - 1, T } });
        schemeLine(port, getPen(3), { { L, B }, { R, B }, { R, T } });
    }
}

void UScheme::drawTextFieldFrame(UDrawPort& port, const FTypes::Rect& r)
{
    FTypes::Rect in = r;
    in.inset(2);
    drawThemeElement(port, in, 7);
}

void UScheme::drawInactiveFieldFrame(UDrawPort& port, const FTypes::Rect& r)
{
    FTypes::Rect in = r;
    in.inset(2);
    drawThemeElement(port, in, 8);
}

void UScheme::drawBevel(UDrawPort& port, const FTypes::Rect& r)
{
    drawThemeElement(port, r, 4);
}

void UScheme::drawBevelPressed(UDrawPort& port, const FTypes::Rect& r)
{
    drawThemeElement(port, r, 5);
}

// The tab routines choose between two neighbouring theme elements, so their numbers match the
// kinds in drawElement.
void UScheme::drawTabPane(UDrawPort& port, const FTypes::Rect& r, bool top)
{
    drawThemeElement(port, r, top ? 11 : 12);
}

void UScheme::drawTopTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t)
{
    drawThemeElement(port, r, front ? 13 : 14);
}

void UScheme::drawBottomTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t)
{
    drawThemeElement(port, r, front ? 15 : 16);
}

void UScheme::drawSeparator(UDrawPort& port, const FTypes::Rect& r)
{
    drawThemeElement(port, r, 17);
}

void UScheme::drawSeparatorBar(UDrawPort& port, const FTypes::Rect& r, bool vertical)
{
    // The ground is filled first because it covers the edge pixels that the lines then draw over.
    // A vertical bar gets its two long sides only.
    port.setBrush(getBrush(17));
    port.fillRect(r);
    int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    if (vertical) {
        schemeLine(port, getPen(16), { { L, T }, { L, B - 1 } });
        schemeLine(port, getPen(15), { { R - 1, B - 2 }, { R - 1, T + 1 } });
    } else {
        schemeLine(port, getPen(16), { { L, B - 2 }, { L, T }, { R, T } });
        schemeLine(port, getPen(15), { { L, B - 1 }, { R - 1, B - 1 }, { R - 1, T + 1 } });
    }
}

void UScheme::drawValueBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text)
{
    // Works on a copy, so the changed colour and style don't reach the scheme's shared font 4.
    UFont font(getFont(4));
    font.setColor(getColor(13));
    font.setStyle(0);
    port.setFont(font);
    drawBar(port, r, fraction, text, UBrush(UColor("blue", 0)), font);
}

void UScheme::drawBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text,
                      const UBrush& barBrush, const UFont& font)
{
    // A negative fraction stands for no value: the field is filled with brush 17 and any text is
    // left out.
    if (fraction < 0) {
        port.setBrush(getBrush(17));
        port.fillRect(r);
        return;
    }
    // Splits the width at the fraction, which is expected to be at most 1, and drops the
    // remainder. From 10 to 110 with 0.25 the split is 35, so the bar covers 10 to 35 and brush 12
    // fills the rest.
    int32_t split = r.left + int32_t(fraction * float(r.right - r.left));
    port.setBrush(getBrush(12));
    port.fillRect(FTypes::Rect(split, r.top, r.right, r.bottom));
    port.setBrush(barBrush);
    port.fillRect(FTypes::Rect(r.left, r.top, split, r.bottom));
    if (text && text[0]) {
        port.setFont(font);
        port.drawStringInRect(text, r, 0, 0);
    }
}

void UScheme::drawRaisedFrame(UDrawPort& port, const FTypes::Rect& r)
{
    drawFrame(port, r, true);
}

void UScheme::drawText(UDrawPort& port, const FTypes::Rect& r, const char* text)
{
    port.drawStringInRect(text, r, UDrawDevice::kAlignLeft, 5);
}

void UScheme::drawSortMarker(UDrawPort& port, const FTypes::Point& origin, bool down)
{
    // Line pairs relative to the origin moved by (1, 1): pen, from, to.
    struct Line
    {
        int32_t pen, x1, y1, x2, y2;
    };
    static const Line kDown[] = { { 8, 0, 0, 4, 7 }, { 8, 0, 1, 3, 6 }, { 7, 7, 0, 4, 6 },
                                  { 7, 8, -1, 5, 5 }, { 8, 0, 0, 7, 0 } };
    static const Line kUp[] = { { 8, 0, 6, 4, -1 }, { 8, 0, 5, 3, 0 }, { 7, 7, 6, 4, 0 },
                                { 7, 8, 7, 5, 1 }, { 7, 0, 6, 7, 6 } };
    int32_t x = origin.x + 1, y = origin.y + 1;
    for (const Line& l : down ? kDown : kUp)
        schemeLine(port, getPen(l.pen), { { x + l.x1, y + l.y1 }, { x + l.x2, y + l.y2 } });
}

void UScheme::drawHeaderCell(UDrawPort& port, const FTypes::Rect& r, int32_t)
{
    if (r.isEmpty())
        return;
    port.setBrush(getBrush(0));
    port.fillRect(r);
    const int32_t L = r.left, T = r.top, R = r.right - 1, B = r.bottom - 1;
    schemeLine(port, getPen(2), { { L, B - 1 }, { L, T }, { R - 1, T } });
    // Drawn second and over the full length, so the bottom left and top right corners belong to
    // this darker or lighter edge and not to the first.
    schemeLine(port, getPen(3), { { L, B }, { R, B }, { R, T } });
}

void UScheme::drawHeaderText(UDrawPort& port, const FTypes::Rect& r, const char* text)
{
    port.drawStringInRect(text, r, UDrawDevice::kAlignLeft, 5);
}

void UScheme::drawSortIndicator(UDrawPort& port, const FTypes::Rect& r, bool descending)
{
    const int32_t h = r.getHeight(), w = r.getWidth();
    if (h <= 0 || w <= 0)
        return;
    port.setBrush(getBrush(37));
    const int32_t mid = (r.left + r.right) / 2;
    for (int32_t row = 0; row < h; ++row) {
        // Half the width of this row's strip. For a rectangle 8 wide and 4 high, descending gives
        // 4, 3, 2, 1 and so points down, while ascending gives 1, 2, 3, 4 and points up.
        const int32_t half = (descending ? h - row : row + 1) * w / (2 * h);
        port.fillRect(FTypes::Rect(mid - half, r.top + row, mid + half, r.top + row + 1));
    }
}

// Adds up the room that drawMenuItem uses, so spacing changed in one must be changed in the other.
// A title 60 by 14 with a key text 40 wide and no icon needs 60 + 40 + 10 + 12 + 4 + 14 = 140 by
// 18.
void UScheme::measureMenuItem(const MenuItemInfo& item, FTypes::Point& size)
{
    FTypes::String title(item.title ? item.title : "");
    // This title marks a separator, which asks for 5 pixels of height and practically no width.
    if (title.compare("~-~") == 0) {
        size = FTypes::Point(1, 5);
        return;
    }
    const UFont& font = getFont(1);
    FTypes::Rect extent;
    font.getStringExtent(title.text(), extent);
    size = FTypes::Point(extent.getWidth(), extent.getHeight());
    FTypes::String keyText;
    // The extra 10 pixels keep the title and the key text apart, since both are later drawn in one
    // rectangle from opposite sides.
    if (!item.submenu && schemeKeyText(item.key, keyText))
        size.x += font.getStringWidth(keyText.text()) + 10;
    if (item.submenu || !keyText.isEmpty())
        size.x += kSchemeMenuRightMargin;
    size.x += 4;
    size.y += 4;
    if (item.icon) {
        size.x += item.icon->getWidth() + 4;
        // A tall icon sets the row height: 16 pixels plus 4 gives 20, which beats a text height of
        // 18.
        size.y = std::max(size.y, item.icon->getHeight() + 4);
    } else {
        size.x += 14;
    }
}

void UScheme::drawMenuItem(const MenuItemInfo& item, UDrawPort& port, const FTypes::Rect& r, int32_t state)
{
    // The no-highlight state overrides the mouse, and this one result then decides the ground, the
    // text colour and the icon's cell.
    bool highlighted = (state & kItemUnderMouse) && !(state & kItemNoHighlight);
    port.setBrush(getBrush(highlighted ? 25 : 34));
    port.fillRect(r);
    FTypes::String title(item.title ? item.title : "");
    if (title.compare("~-~") == 0) {
        port.setPenColor(7);
        int32_t y = r.top + (r.bottom - r.top) / 2;
        port.moveTo(FTypes::Point(r.left, y));
        port.lineTo(FTypes::Point(r.right, y));
        return;
    }
    FTypes::Rect text = r;
    text.inset(2);
    UFont font(getFont(1));
    // Highlighting is tested first, so a dimmed item under the mouse is drawn in white and not in
    // grey.
    if (highlighted)
        font.setColor(UColor("white", 1));
    else if (state & kItemDimmed)
        font.setColor(UColor("gray50", 7));
    if (state & kItemTitleBold)
        font.setStyle(UFont::kBold);
    port.setFont(font);
    if (item.icon) {
        int32_t iconWidth = item.icon->getWidth();
        if (highlighted) {
            // Puts the normal ground back behind the icon and frames it with the pens of a raised
            // frame. The cell reaches one pixel below the row, which makes B the row's own last
            // line.
            FTypes::Rect cell(r.left, r.top, r.left + iconWidth + 4, r.bottom + 1);
            port.setBrush(getBrush(34));
            port.fillRect(cell);
            int32_t B = cell.bottom - 2, R = cell.right - 1;
            schemeLine(port, getPen(7), { { cell.left, B }, { cell.left, cell.top }, { R - 1, cell.top } });
            schemeLine(port, getPen(8), { { cell.left + 1, B }, { R, B }, { R, cell.top + 1 } });
        }
        port.drawBitmap(item.icon, text.getTopLeft(), 4);
        // Titles beside icons up to 14 pixels wide line up at 16; a wider icon, say 20, moves its
        // title to 22.
        text.left += iconWidth > 14 ? iconWidth + 2 : 16;
    } else {
        text.left += 14;
    }
    port.drawStringInRect(title.text(), text, UDrawDevice::kAlignLeft, 0);
    FTypes::String keyText;
    // Uses the same condition and margin as measureMenuItem, so the text fits the measured width.
    // An item with a sub-menu shows the mark in place of a key text.
    if (!item.submenu && schemeKeyText(item.key, keyText))
        port.drawStringInRect(keyText.text(), text, UDrawDevice::kAlignRight, kSchemeMenuRightMargin);
    if (item.submenu) {
        // The sub-menu mark: a triangle pointing right, in the title's colour.
        const int32_t middle = (r.top + r.bottom) / 2;
        // The mark lies within the right margin: for a row ending at 200 its tip is at 195 and its
        // base, 8 pixels high, at 191.
        const int32_t right = r.right - 5;
        UPolygon mark;
        mark.moveTo(FTypes::Point(right - 4, middle - 4));
        mark.addPoint(FTypes::Point(right, middle));
        mark.addPoint(FTypes::Point(right - 4, middle + 4));
        port.setBrush(UBrush(font.getColor()));
        port.fillPolygon(mark);
    }
}

void UScheme::drawFrame(UDrawPort& port, const FTypes::Rect& r, bool raised)
{
    int32_t L = r.left, T = r.top, R = r.right - 1, B = r.bottom - 1;
    const UPen& first = getPen(raised ? 7 : 8);
    const UPen& second = getPen(raised ? 8 : 7);
    // The two lines share no pixel: this one takes the bottom left corner and the next one the top
    // right, so their order doesn't change the look.
    schemeLine(port, first, { { L, B }, { L, T }, { R - 1, T } });
    schemeLine(port, second, { { L + 1, B }, { R, B }, { R, T } });
}

void UScheme::drawCross(UDrawPort& port, const FTypes::Rect& r, const UColor& color)
{
    UPen pen(color);
    pen.width = 2;
    pen.antialias = true;
    port.setPen(pen);
    FTypes::Rect a = r;
    int32_t w = a.getWidth(), h = a.getHeight();
    // Cuts the longer side down to a centred square, so both strokes run at 45 degrees.
    if (w > h) {
        a.left += (w - h) / 2;
        a.right = a.left + h;
    } else if (h > w) {
        a.top += (h - w) / 2;
        a.bottom = a.top + w;
    }
    // Rounds both sides down to an even length, which gives the strokes a whole pixel to cross at.
    // A 30 by 21 rectangle becomes a 21 square and then a 20 one.
    a.right = a.left + a.getWidth() / 2 * 2;
    a.bottom = a.top + a.getHeight() / 2 * 2;
    port.moveTo(FTypes::Point(a.left, a.top));
    port.lineTo(FTypes::Point(a.right, a.bottom));
    port.moveTo(FTypes::Point(a.right, a.top));
    port.lineTo(FTypes::Point(a.left, a.bottom));
}

void UScheme::drawCheckBox(UDrawPort& port, const FTypes::Rect& r, bool checked, const UColor& color, int32_t size)
{
    FTypes::Rect box(0, 0, size, size);
    // The box is centred at its given size, whatever the size of r.
    box.offset(r.left + (r.getWidth() - size) / 2, r.top + (r.getHeight() - size) / 2);
    port.setPenColor(11);
    port.setBrush(getBrush(0));
    port.fillRect(box);
    port.frameRect(box);
    if (checked) {
        FTypes::Rect in = box;
        // Leaves a gap between the cross and the frame: a box of 13 gives a square of 7, which
        // drawCross rounds to 6.
        in.inset(3);
        drawCross(port, in, color);
    }
}

void UScheme::drawCheckMark(UDrawPort& port, const FTypes::Rect& r, const UColor& color)
{
    port.setPen(UPen(color));
    int32_t x = r.left + (r.getWidth() - 7) / 2;
    int32_t y = r.top + (r.getHeight() - 7) / 2;
    // The same hook drawn three times, one pixel lower each time, makes a thick stroke without
    // changing the pen width. In a 15 by 15 rectangle at 0,0 the first runs from 4,6 through 6,8
    // to 11,3.
    for (int32_t i = 0; i < 3; i++) {
        port.moveTo(FTypes::Point(x, y + 2 + i));
        port.lineTo(FTypes::Point(x + 2, y + 4 + i));
        port.lineTo(FTypes::Point(x + 7, y - 1 + i));
    }
}
