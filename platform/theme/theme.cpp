/*
 * Answers theme lookups and draws flat controls from fixed tables and a palette. Colours and
 * metrics go through one table search that reports unknown numbers instead of inventing a value.
 * The drawing functions take a canvas, wrap their changes to its state in save and restore, and
 * build shapes from a few fill, frame, line and arrow helpers. The scroll bar has one source of
 * geometry, getScrollThumb, which painting, hit testing and dragging all consult, so what is seen
 * and what is hit move together. Nothing here keeps state between calls.
 */
#include "platform/theme/theme.h"

#include "platform/fonts/fonts.h"
#include "platform/gfx/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::theme {

namespace {

// The value is a 0xRRGGBB colour in the brush and text tables and a length in pixels in the
// metrics table.
struct ThemeEntry
{
    int32_t number;
    uint32_t value;
};

// One entry per appearance-manager number that the schemes read; a number
// not listed has no entry.
const ThemeEntry kThemeBrushes[] = {
    { 1, 0xE4E4E4 },  // dialog background
    { 7, 0xE4E4E4 },  // utility window background
    { 10, 0xFFFFFF }, // list view background
    { 15, 0xEDEDED }, // document window background
    { 19, 0x6C9BD2 }, // focus highlight
    { 26, 0xFFFFFF }, // active area fill
    { 29, 0xF0F0F0 }, // button face
    { 32, 0x8A8A8A }, // button dark shadow
    { 33, 0xFFFFFF }, // button dark highlight
    { 34, 0xC4C4C4 }, // button light shadow
    { 35, 0xFFFFFF }, // button light highlight
    { 49, 0xEEEEEE }, // a group box title's ground in dialogs
    { 54, 0xF6F6F6 }, // menu background
};

const ThemeEntry kThemeTexts[] = {
    { 1, 0x1E1E1E },  // dialog, active
    { 2, 0x8C8C8C },  // dialog, inactive
    { 12, 0x1E1E1E }, // push button, active
    { 13, 0x8C8C8C }, // push button, inactive
    { 22, 0x1E1E1E }, // list view
};

const ThemeEntry kThemeMetrics[] = {
    { kMetricScrollBarWidth, 15 },
    { kMetricCheckBoxHeight, 14 },
    { kMetricLargeTabHeight, 23 },
    { kMetricPushButtonHeight, 20 },
    { kMetricSmallPushButtonHeight, 17 },
    { kMetricCheckBoxWidth, 14 },
    { kMetricRadioButtonWidth, 14 },
    { kMetricLargeProgressBarThickness, 22 },
    { kMetricNormalProgressBarThickness, 12 },
};

// Also colours the focus rings and the glow of the default button.
constexpr uint32_t kThemeHighlight = 0x3C78D8;

// The element palette of the flat look.
constexpr uint32_t kThemeLine = 0x9A9A9A;
// Besides light edges, this is the outline of inactive push buttons and check boxes and the rim of
// inactive radio buttons.
constexpr uint32_t kThemeLineLight = 0xC4C4C4;
constexpr uint32_t kThemeLineDark = 0x7A7A7A;
constexpr uint32_t kThemeFace = 0xF4F4F4;
constexpr uint32_t kThemeFacePressed = 0xCDCDCD;
// A lit switch (a lamp) against an unlit one's face: more than 3:1, and
// black text on it still reads.
constexpr uint32_t kThemeFaceLit = 0x4A86C8;
constexpr uint32_t kThemeLineLit = 0x2E5F99;
// Shared by panes and the front tab, so that the two run together without a seam.
constexpr uint32_t kThemePane = 0xECECEC;
constexpr uint32_t kThemeBackTab = 0xD4D4D4;
constexpr uint32_t kThemeTrack = 0xEDEDED;
constexpr uint32_t kThemeArrowFace = 0xE0E0E0;
constexpr uint32_t kThemeArrowPressed = 0xBEBEBE;
constexpr uint32_t kThemeGlyph = 0x5A5A5A;
constexpr uint32_t kThemeGlyphDisabled = 0xAAAAAA;
constexpr uint32_t kThemeThumb = 0xB4B4B4;
constexpr uint32_t kThemeThumbPressed = 0x8E8E8E;
// The least thumb length, which keeps the thumb large enough to grab over a huge range. A track
// shorter than this gets no thumb at all.
constexpr int32_t kThemeMinThumb = 10;
constexpr int32_t kThemeMinThumbSmall = 8;
// How far the thumb keeps off the track's long sides.
constexpr int32_t kThemeThumbInset = 3;
constexpr int32_t kThemeThumbInsetSmall = 2;

// The first entry with the number wins. On a miss out keeps its old value, which
// getWindowBackground and getMetric count on.
bool themeFind(const ThemeEntry* table, size_t count, int32_t number, uint32_t& out)
{
    for (size_t i = 0; i < count; i++)
        if (table[i].number == number) {
            out = table[i].value;
            return true;
        }
    return false;
}

void themeColor(gfx::Canvas& c, uint32_t rgb, double alpha = 1)
{
    // Splits 0xRRGGBB into the 0 to 1 parts the canvas takes: 0x3C78D8 becomes 60/255, 120/255 and
    // 216/255.
    c.setColor(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void themeFill(gfx::Canvas& c, double x, double y, double w, double h, uint32_t rgb, double alpha = 1)
{
    // Insets can shrink a rectangle to nothing or below, as for the thumb of a very thin scroll
    // bar; such a one is skipped.
    if (w <= 0 || h <= 0)
        return;
    themeColor(c, rgb, alpha);
    c.newPath();
    c.rectangle(x, y, w, h);
    c.fill();
}

// A one-pixel outline inside the rectangle, on whole pixels.
void themeFrame(gfx::Canvas& c, double x, double y, double w, double h, uint32_t rgb)
{
    if (w < 1 || h < 1)
        return;
    themeColor(c, rgb);
    c.setLineWidth(1);
    c.newPath();
    // The half pixel puts the centre of the line on the centre of the border pixels. A 16-wide
    // frame at x = 2 runs from 2.5 to 17.5 and so marks columns 2 and 17; on whole coordinates the
    // line would straddle two columns.
    c.rectangle(x + 0.5, y + 0.5, w - 1, h - 1);
    c.stroke();
}

// Coordinates name pixels, not the edges between them, so callers pass x + w - 1 for the last
// column. The half pixel moves both ends to pixel centres.
void themeLine(gfx::Canvas& c, double x1, double y1, double x2, double y2, uint32_t rgb)
{
    themeColor(c, rgb);
    c.setLineWidth(1);
    c.newPath();
    c.moveTo(x1 + 0.5, y1 + 0.5);
    c.lineTo(x2 + 0.5, y2 + 0.5);
    c.stroke();
}

// A tab: open on the pane's side.
void themeTab(gfx::Canvas& c, double x, double y, double w, double h, bool front, bool above)
{
    themeFill(c, x, y, w, h, front ? kThemePane : kThemeBackTab);
    // Here top means the edge away from the pane, not the upper one. For y = 10 and h = 20, a tab
    // above its pane has top 10 and bottom 29; a tab below it has them swapped.
    double top = above ? y : y + h - 1;
    double bottom = above ? y + h - 1 : y;
    themeLine(c, x, bottom, x, top, kThemeLine);
    themeLine(c, x, top, x + w - 1, top, kThemeLine);
    themeLine(c, x + w - 1, top, x + w - 1, bottom, kThemeLine);
    // A back tab is closed off from the pane; the front one stays open and flows into it.
    if (!front)
        themeLine(c, x, bottom, x + w - 1, bottom, kThemeLine);
}

// Fills a triangle centred in a square of the given size. Forward means down when vertical and
// right otherwise.
void themeArrow(gfx::Canvas& c, double x, double y, double size, bool vertical, bool forward, uint32_t rgb)
{
    // A size of 15 gives r = 3, so the base is 6 wide and the arrow 4 deep, the tip reaching one
    // pixel further out than the base does. The floor of 2 keeps tiny arrows visible.
    double cx = x + size / 2, cy = y + size / 2, r = std::max(2.0, std::floor(size / 4));
    themeColor(c, rgb);
    c.newPath();
    if (vertical && !forward) {
        c.moveTo(cx - r, cy + r / 2);
        c.lineTo(cx + r, cy + r / 2);
        c.lineTo(cx, cy - r / 2 - 1);
    } else if (vertical) {
        c.moveTo(cx - r, cy - r / 2);
        c.lineTo(cx + r, cy - r / 2);
        c.lineTo(cx, cy + r / 2 + 1);
    } else if (!forward) {
        c.moveTo(cx + r / 2, cy - r);
        c.lineTo(cx + r / 2, cy + r);
        c.lineTo(cx - r / 2 - 1, cy);
    } else {
        c.moveTo(cx - r / 2, cy - r);
        c.lineTo(cx - r / 2, cy + r);
        c.lineTo(cx + r / 2 + 1, cy);
    }
    c.closePath();
    c.fill();
}

// Arrows are square until the bar gets shorter than two of them, then they share its length: a
// 15-thick bar gives 15 at length 100 and 10 at length 20, where no track is left.
int32_t themeArrowSize(int32_t length, int32_t thickness)
{
    return std::min(thickness, length / 2);
}

} // namespace

bool getBrushColor(int32_t brush, uint32_t& rgb)
{
    return themeFind(kThemeBrushes, std::size(kThemeBrushes), brush, rgb);
}

bool getTextColor(int32_t text, uint32_t& rgb)
{
    return themeFind(kThemeTexts, std::size(kThemeTexts), text, rgb);
}

bool getHighlightColor(uint32_t& rgb)
{
    rgb = kThemeHighlight;
    return true;
}

bool getMetric(int32_t metric, int32_t& value)
{
    // Looked up in a local because the table holds unsigned values; the caller's value stays
    // untouched when the number is unknown.
    uint32_t v = 0;
    if (!themeFind(kThemeMetrics, std::size(kThemeMetrics), metric, v))
        return false;
    value = int32_t(v);
    return true;
}

uint32_t getWindowBackground()
{
    // Black is what remains if the brush has no entry, since the lookup's result is not checked.
    uint32_t rgb = 0;
    getBrushColor(kBrushDialogBackground, rgb);
    return rgb;
}

std::string getUIFontFamily()
{
    return fonts::uiFontFamily();
}

// Compares the face name exactly, case included. Faces outside the monospaced list all get the UI
// family.
std::string getFontFamily(const std::string& face)
{
    // The old desktop's monospaced faces.
    static const char* const kMonospacedFaces[] = { "Monaco", "Courier", "Courier New", "Menlo" };
    for (const char* mono : kMonospacedFaces)
        if (face == mono) {
            // Fontconfig's "monospace" alias may be missing from a small
            // configuration; a family named so will do then.
            std::string family = fonts::bestMatch("monospace");
            // Fontconfig answers with a substitute when it has no real match, which may be
            // proportional. The name is therefore checked, and a family without "Mono" in it is
            // passed over even if it is monospaced.
            if (family.find("Mono") != std::string::npos)
                return family;
            // The first listed family with "Mono" in its name is taken, so the order of the list
            // decides between several.
            for (const std::string& name : fonts::listFamilies())
                if (name.find("Mono") != std::string::npos)
                    return name;
            return getUIFontFamily();
        }
    return getUIFontFamily();
}

// Returns whether the kind is known and the rectangle not empty; otherwise nothing is painted.
// Every path after save reaches the restore at the end, unknown kinds included, so the canvas
// state stays balanced.
bool drawElement(gfx::Canvas& c, int32_t kind, double x, double y, double w, double h)
{
    if (w <= 0 || h <= 0)
        return false;
    c.save();
    // Edges lie on whole pixels, so smoothing could only blur them.
    c.setAntialias(false);
    bool drawn = true;
    switch (kind) {
    case 0:
        themeFrame(c, x, y, w, h, kThemeLine);
        break;
    case 2:
    case 3:
        // Translucent black darkens whatever lies beneath instead of replacing it, so a box inside
        // another comes out darker than the outer one.
        themeFill(c, x, y, w, h, 0x000000, kind == 2 ? 0.035 : 0.06);
        themeFrame(c, x, y, w, h, kThemeLineLight);
        break;
    case 4:
        themeFill(c, x, y, w, h, kThemeFace);
        themeFrame(c, x, y, w, h, kThemeLine);
        break;
    case 5:
        themeFill(c, x, y, w, h, kThemeFaceLit);
        themeFrame(c, x, y, w, h, kThemeLineLit);
        break;
    case 7:
        themeFrame(c, x, y, w, h, kThemeLine);
        themeLine(c, x + 1, y + 1, x + w - 2, y + 1, kThemeLineLight);
        break;
    case 8:
        themeFrame(c, x, y, w, h, kThemeLineLight);
        break;
    case 11:
    case 12:
        themeFill(c, x, y, w, h, kThemePane);
        themeFrame(c, x, y, w, h, kThemeLine);
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        // Kind 13 is the front tab and 14 a back tab above the pane; 15 and 16 are the same below
        // it.
        themeTab(c, x, y, w, h, kind == 13 || kind == 15, kind <= 14);
        break;
    case 17:
        // The longer side gives the direction of the line, and a square counts as horizontal.
        // Rounding down keeps the line on a whole pixel: with h = 5 it is drawn in row y + 2.
        if (w >= h)
            themeLine(c, x, y + std::floor(h / 2), x + w - 1, y + std::floor(h / 2), kThemeLineLight);
        else
            themeLine(c, x + std::floor(w / 2), y, x + std::floor(w / 2), y + h - 1, kThemeLineLight);
        break;
    default:
        drawn = false;
        break;
    }
    c.restore();
    return drawn;
}

// Returns false, with nothing drawn, for an empty rectangle or an unknown kind. The size is tested
// as given, before push buttons grow beyond it.
bool drawButton(gfx::Canvas& c, const Button& b, double x, double y, double w, double h)
{
    if (w <= 0 || h <= 0)
        return false;
    const bool enabled = b.state != kButtonInactive;
    const bool pressed = b.state == kButtonPressed;
    c.save();
    switch (b.kind) {
    case kButtonPush:
    case kButtonSmallPush:
    case kButtonMiniPush: {
        // The bezel covers the border the toolkit leaves around the content
        // rectangle for it, as the appearance manager's did.
        x -= kPushBezelOutset;
        y -= kPushBezelOutset;
        // Twice the outset, because the origin has already moved out by one and the far side must
        // move as well.
        w += 2 * kPushBezelOutset;
        h += 2 * kPushBezelOutset;
        c.setAntialias(false);
        uint32_t face = pressed ? kThemeFacePressed : kThemeFace;
        // The order matters: the glow tints the face, and the outline and focus ring come last so
        // that the tint does not cover them.
        themeFill(c, x, y, w, h, face);
        if ((b.adornment & kAdornmentDefault) && enabled) {
            // The default glow breathes once every two seconds.
            double phase = std::fmod(b.pulseTime, 2.0);
            // A triangle wave: 0.25 at the start, 0.325 after half a second, 0.4 after one, then
            // back down to 0.25 at two, where fmod begins again without a jump.
            double strength = 0.25 + 0.15 * (phase < 1 ? phase : 2 - phase);
            themeFill(c, x, y, w, h, kThemeHighlight, strength);
        }
        themeFrame(c, x, y, w, h, enabled ? kThemeLineDark : kThemeLineLight);
        if (b.adornment & kAdornmentFocus)
            themeFrame(c, x + 1, y + 1, w - 2, h - 2, kThemeHighlight);
        break;
    }
    case kButtonDisclosure: {
        c.setAntialias(true);
        themeColor(c, enabled ? (pressed ? kThemeLineDark : kThemeGlyph) : kThemeGlyphDisabled);
        c.newPath();
        // An open triangle points down, a closed one to the right. The corners are fractions of
        // the rectangle, so it scales with any size.
        if (b.on) {
            c.moveTo(x, y + h * 0.2);
            c.lineTo(x + w, y + h * 0.2);
            c.lineTo(x + w * 0.5, y + h * 0.9);
        } else {
            c.moveTo(x + w * 0.2, y);
            c.lineTo(x + w * 0.9, y + h * 0.5);
            c.lineTo(x + w * 0.2, y + h);
        }
        c.closePath();
        c.fill();
        break;
    }
    case kButtonCheckBox: {
        c.setAntialias(false);
        themeFill(c, x, y, w, h, pressed ? kThemeFacePressed : 0xFFFFFF);
        themeFrame(c, x, y, w, h, enabled ? kThemeLineDark : kThemeLineLight);
        if (b.adornment & kAdornmentFocus)
            themeFrame(c, x + 1, y + 1, w - 2, h - 2, kThemeHighlight);
        if (b.on) {
            // Only the slanted tick is smoothed; the square box above is drawn without smoothing
            // to keep its edges sharp.
            c.setAntialias(true);
            themeColor(c, enabled ? kThemeGlyph : kThemeGlyphDisabled);
            c.setLineWidth(2);
            c.newPath();
            c.moveTo(x + w * 0.22, y + h * 0.5);
            c.lineTo(x + w * 0.42, y + h * 0.72);
            c.lineTo(x + w * 0.78, y + h * 0.26);
            c.stroke();
        }
        break;
    }
    case kButtonRadio: {
        c.setAntialias(true);
        themeColor(c, pressed ? kThemeFacePressed : 0xFFFFFF);
        c.newPath();
        c.ellipse(x + 0.5, y + 0.5, w - 1, h - 1);
        // The stroke below starts no new path: it follows this same ellipse, so the path has to
        // outlive the fill.
        c.fill(true);
        // Focus takes over the rim's colour here instead of adding an inner ring as the other
        // kinds do, and it outranks the inactive grey.
        themeColor(c, (b.adornment & kAdornmentFocus) ? kThemeHighlight : enabled ? kThemeLineDark : kThemeLineLight);
        c.setLineWidth(1);
        c.stroke();
        if (b.on) {
            themeColor(c, enabled ? kThemeGlyph : kThemeGlyphDisabled);
            c.newPath();
            c.ellipse(x + w * 0.3, y + h * 0.3, w * 0.4, h * 0.4);
            c.fill();
        }
        break;
    }
    default:
        // This path leaves early and needs its own restore to match the save above.
        c.restore();
        return false;
    }
    c.restore();
    return true;
}

// Computes where the thumb starts and how long it is, measured along the bar from its outer end,
// arrow included. When it returns false, start and size are left as they were.
bool getScrollThumb(const ScrollBar& bar, int32_t length, int32_t thickness, int32_t& start, int32_t& size)
{
    int32_t arrow = themeArrowSize(length, thickness);
    int32_t track = length - 2 * arrow;
    // Widened before subtracting, as the distance between two 32-bit limits may not fit in 32
    // bits.
    int64_t range = int64_t(bar.maximum) - bar.minimum;
    int32_t least = bar.small ? kThemeMinThumbSmall : kThemeMinThumb;
    // Later steps rest on this: a positive range keeps the divisions valid, and a track of at
    // least the least length keeps the clamp's lower bound from passing its upper one.
    if (!bar.enabled || range <= 0 || track < least)
        return false;
    // A view size of zero or less counts as 1.
    int64_t view = std::max(bar.viewSize, 1);
    // The thumb is to the track as the view is to the whole content, range plus view. A track of
    // 70, a view of 50 and a range of 300 give 70 * 50 / 350 = 10.
    size = int32_t(std::clamp<int64_t>(int64_t(track) * view / (range + view), least, track));
    // A value outside the limits is held to them, so the thumb cannot leave the track.
    int64_t position = std::clamp<int64_t>(int64_t(bar.value) - bar.minimum, 0, range);
    start = arrow + int32_t((int64_t(track) - size) * position / range);
    return true;
}

// Gives the part under a point relative to the bar's corner. Arrows are tested before the thumb,
// so they still answer on an enabled bar that has nothing to scroll; a disabled bar answers with
// no part.
int32_t hitScrollBar(const ScrollBar& bar, int32_t width, int32_t height, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= width || y >= height || !bar.enabled)
        return kPartNone;
    int32_t length = bar.vertical ? height : width;
    int32_t thickness = bar.vertical ? width : height;
    int32_t at = bar.vertical ? y : x;
    int32_t arrow = themeArrowSize(length, thickness);
    // The up and down names also serve horizontal bars, where they mean the left and right ends.
    if (at < arrow)
        return kPartUpArrow;
    if (at >= length - arrow)
        return kPartDownArrow;
    int32_t start = 0, size = 0;
    if (!getScrollThumb(bar, length, thickness, start, size))
        return kPartNone;
    if (at < start)
        return kPartPageUp;
    if (at >= start + size)
        return kPartPageDown;
    return kPartThumb;
}

// The reverse of getScrollThumb: turns a wanted thumb start into a value. Without a thumb the
// bar's value comes back unchanged.
int32_t scrollValueAt(const ScrollBar& bar, int32_t length, int32_t thickness, int32_t thumbStart)
{
    int32_t start = 0, size = 0;
    if (!getScrollThumb(bar, length, thickness, start, size))
        return bar.value;
    int32_t arrow = themeArrowSize(length, thickness);
    int64_t free = int64_t(length) - 2 * arrow - size;
    // The thumb fills the track when the track is exactly as long as the least thumb. There is no
    // room to drag, and the division below would be by zero.
    if (free <= 0)
        return bar.minimum;
    int64_t range = int64_t(bar.maximum) - bar.minimum;
    int64_t offset = std::clamp<int64_t>(int64_t(thumbStart) - arrow, 0, free);
    // Adding half the divisor rounds to the nearest value instead of down. The product is 64-bit,
    // so a large range does not overflow it.
    return int32_t(bar.minimum + (offset * range + free / 2) / free);
}

void drawScrollBar(gfx::Canvas& c, const ScrollBar& bar, double x, double y, double w, double h)
{
    if (w <= 0 || h <= 0)
        return;
    c.save();
    c.setAntialias(false);
    // Cut to whole pixels, because the geometry shared with hitScrollBar works in integers.
    int32_t length = int32_t(bar.vertical ? h : w);
    int32_t thickness = int32_t(bar.vertical ? w : h);
    int32_t arrow = themeArrowSize(length, thickness);
    themeFill(c, x, y, w, h, kThemeTrack);
    if (bar.vertical)
        themeLine(c, x, y, x, y + h - 1, kThemeLineLight);
    else
        themeLine(c, x, y, x + w - 1, y, kThemeLineLight);
    // The arrows turn grey on a disabled bar and also on one without a range.
    uint32_t glyph = bar.enabled && bar.maximum > bar.minimum ? kThemeGlyph : kThemeGlyphDisabled;
    // The first pass draws the arrow at the top or left end, the second the one at the bottom or
    // right.
    for (int32_t end = 0; end < 2; end++) {
        bool forward = end == 1;
        double ax = bar.vertical ? x : (forward ? x + w - arrow : x);
        double ay = bar.vertical ? (forward ? y + h - arrow : y) : y;
        double aw = bar.vertical ? w : arrow;
        double ah = bar.vertical ? arrow : h;
        bool pressed = bar.pressed == (forward ? kPartDownArrow : kPartUpArrow);
        themeFill(c, ax, ay, aw, ah, pressed ? kThemeArrowPressed : kThemeArrowFace);
        themeFrame(c, ax, ay, aw, ah, kThemeLineLight);
        // Smoothing is on just for the slanted sides of the triangle and off again before the next
        // straight edges.
        c.setAntialias(true);
        themeArrow(c, ax, ay, std::min(aw, ah), bar.vertical, forward, glyph);
        c.setAntialias(false);
    }
    int32_t start = 0, size = 0;
    if (getScrollThumb(bar, length, thickness, start, size)) {
        uint32_t face = bar.pressed == kPartThumb ? kThemeThumbPressed : kThemeThumb;
        int32_t inset = bar.small ? kThemeThumbInsetSmall : kThemeThumbInset;
        // The face is one pixel shorter at each end than the thumb that hitScrollBar tests: a size
        // of 35 is painted 33 long, and the two spare pixels still count as thumb.
        if (bar.vertical)
            themeFill(c, x + inset, y + start + 1, w - 2 * inset, size - 2, face);
        else
            themeFill(c, x + start + 1, y + inset, size - 2, h - 2 * inset, face);
    }
    c.restore();
}

} // namespace platform::theme
