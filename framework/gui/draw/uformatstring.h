#pragma once
#include "framework/gui/draw/ufont.h"
#include "framework/base/urect.h"

#include <cstdint>
#include <string>
#include <vector>

class UDrawDevice;
namespace FTypes {
class String;
}

// A text broken into lines that fit a rectangle's width and drawn into it one
// line under the other; made on the stack for one measurement or one draw.
// Kinds that measure and draw with glyphs of their own replace the three
// measuring and drawing operations.
class UFormatString
{
public:
    // Flags of draw: the low two bits align each line; 0x20 stacks the lines
    // from the bottom; without any bit from 0x4 up the block is centred vertically.
    enum : int32_t {
        kFromBottom = 0x20,
    };

    UFormatString(const char* text, const FTypes::Rect& rect, const UFont& font);
    virtual ~UFormatString() = default;

    virtual void draw(UDrawDevice* port, int32_t flags);
    virtual int32_t getStringWidth(const char* text);
    virtual void getStringExtent(const char* text, FTypes::Rect& out);
    virtual void drawLine(UDrawDevice* port, const char* text, const FTypes::Rect& r, int32_t alignment,
                          int32_t option);

    // Rebuilds the lines; a null text leaves none.
    void setText(const char* text);
    int32_t getMaxLineWidth();
    int32_t getLineHeight() const { return lineHeight; }
    int32_t getHeight() const { return lineHeight * int32_t(lines.size()); }
    const std::vector<std::string>& getLines() const { return lines; }

    // Width of the widest line and the height, laid out without a width limit; false when either is 0.
    static bool measureText(const char* text, const UFont& font, FTypes::Point& out);
    static int32_t getTextHeight(const char* text, int32_t width, const UFont& font);
    // Answers the height.
    static int32_t drawText(UDrawDevice* port, const char* text, const FTypes::Rect& r, const UFont& font,
                            int32_t flags);
    // Shortens a one-line text with "..." to the rectangle's width: mode 0
    // keeps the end, mode 1 cuts the middle. False for texts of fewer than 8
    // characters, which stay as they are.
    static bool shortenText(UDrawDevice* port, FTypes::String& text, const FTypes::Rect& r, int32_t mode);

protected:
    void addLine(const char* start, size_t length, bool doubleByte);

    std::vector<std::string> lines;
    int32_t lineHeight = 0;
    UFont font;
    URect rect;
};
