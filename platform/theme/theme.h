#pragma once
#include <cstdint>
#include <string>

namespace platform::gfx {
class Canvas;
}

// The flat theme of our toolkit: what an old desktop's appearance manager
// answered (brushes, text colours, the highlight colour, metrics, fonts) as
// plain tables, and the standard elements drawn with lines and fills. Entries
// go by the appearance manager's numbers, so a scheme keeps its tables.
// Colours are packed 0xRRGGBB. Main thread only.
namespace platform::theme {

// False when the theme has no entry of that number.
bool getBrushColor(int32_t brush, uint32_t& rgb);
bool getTextColor(int32_t text, uint32_t& rgb);
bool getHighlightColor(uint32_t& rgb);
bool getMetric(int32_t metric, int32_t& value);

// Theme numbers the toolkit asks for by name.
enum : int32_t {
    kBrushDialogBackground = 1,
    kBrushGroupTitleBackground = 49,
    kMetricScrollBarWidth = 0,
    kMetricCheckBoxHeight = 2,
    kMetricLargeTabHeight = 10,
    kMetricPushButtonHeight = 19,
    kMetricSmallPushButtonHeight = 35,
    kMetricCheckBoxWidth = 50,
    kMetricRadioButtonWidth = 52,
    kMetricLargeProgressBarThickness = 32,
    kMetricNormalProgressBarThickness = 58,
};

// What a window of the dialog style is erased with.
uint32_t getWindowBackground();

// The family the theme draws a face of the toolkit's font tables with (the
// user-interface font, or the monospaced one for monospaced faces).
std::string getFontFamily(const std::string& face);
std::string getUIFontFamily();

// Standard elements by kind, in device coordinates through the canvas's clip:
//  0 list frame, 2 and 3 group box, 4 bevel button, 5 pressed bevel button,
//  7 text field frame, 8 inactive list frame, 11 and 12 tab pane with tabs
//  above or below, 13 to 16 front and back tabs above and below, 17 separator.
// False, with nothing drawn, for another kind or an empty rectangle.
bool drawElement(gfx::Canvas& canvas, int32_t kind, double x, double y, double width, double height);

// Buttons: push buttons in three sizes, check boxes and radio buttons, by
// the appearance manager's kinds, states and adornments.
enum : int32_t {
    kButtonPush = 0,
    kButtonCheckBox = 1,
    kButtonRadio = 2,
    kButtonSmallPush = 26,
    kButtonMiniPush = 27,
    // A disclosure triangle: pointing right, or down when on.
    kButtonDisclosure = 40,
};
enum : int32_t {
    kButtonInactive = 0,
    kButtonActive = 1,
    kButtonPressed = 2,
};
enum : int32_t {
    kAdornmentDefault = 1,
    kAdornmentFocus = 4,
};
struct Button
{
    int32_t kind = kButtonPush;
    int32_t state = kButtonActive;
    bool on = false;
    int32_t adornment = 0;
    // Seconds since the default button appeared: its glow pulses with them.
    double pulseTime = 0;
};
// In device coordinates through the canvas's clip; false for another kind or
// an empty rectangle. The mark of a check box or radio button fills the
// rectangle's top-left square of the kind's width. A push button's rectangle
// is its content: its bezel reaches kPushBezelOutset pixels beyond it.
constexpr int32_t kPushBezelOutset = 3;
bool drawButton(gfx::Canvas& canvas, const Button& button, double x, double y, double width, double height);

// A scroll bar: arrow buttons at both ends, a track and a thumb whose length
// shows the visible part. Parts are numbered as the toolkit's tracking knows them.
enum ScrollPart : int32_t {
    kPartNone = 0,
    kPartUpArrow = 20,   // or left
    kPartDownArrow = 21, // or right
    kPartPageUp = 22,
    kPartPageDown = 23,
    kPartThumb = 129,
};

struct ScrollBar
{
    bool vertical = true;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t value = 0;
    int32_t viewSize = 0;
    bool enabled = true;
    int32_t pressed = kPartNone;
    // The small size (thinner than the theme's bar): a shorter least thumb
    // that fills more of the track's width.
    bool small = false;
};

// Thumb start and length along the bar, in pixels from the bar's start; false
// when the bar has no thumb (no range, or too short for one).
bool getScrollThumb(const ScrollBar& bar, int32_t length, int32_t thickness, int32_t& start, int32_t& size);
// The part under a point given relative to the bar's top-left corner.
int32_t hitScrollBar(const ScrollBar& bar, int32_t width, int32_t height, int32_t x, int32_t y);
// The value that puts the thumb's start at the position along the bar.
int32_t scrollValueAt(const ScrollBar& bar, int32_t length, int32_t thickness, int32_t thumbStart);
void drawScrollBar(gfx::Canvas& canvas, const ScrollBar& bar, double x, double y, double width, double height);

} // namespace platform::theme
