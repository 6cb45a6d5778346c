/*
 * Holds the standard colours as one constant table, sized by the scheme's own colour count. A row
 * ties a key to a palette colour and, for some rows, to a theme number that can supply the colour
 * instead. A row's position serves as its colour index, so the table and the constant after it
 * must change together.
 */
#pragma once
#include "framework/gui/views/uscheme.h"
#include <cstdint>

// The standard colours, which the application scheme and the gray scheme load.
namespace schemecolors {
// A theme source of a standard colour: a brush number, a text colour
// number, or neither (0).
struct USchemeColorRow
{
    const char* key;
    const char* palette;
    // No row sets both this and themeText: "labelcolor" has only text number 1, "buttonface" only
    // brush number 29, and "frame" has neither.
    int32_t themeBrush;
    int32_t themeText;
};

// A row too many fails to compile, but a missing one compiles and leaves null strings at the end.
// Append or reorder only with kColorCount and the index users in mind.
inline const USchemeColorRow kSchemeColors[UScheme::kColorCount] = {
    { "buttonface", "gray20", 29, 0 },
    { "buttonhilight", "white", 35, 0 },
    { "buttontop", "white", 33, 0 },
    { "buttonbottom", "gray60", 32, 0 },
    { "buttontop2", "white", 35, 0 },
    { "buttonbottom2", "gray80", 34, 0 },
    { "frame", "black", 0, 0 },
    { "frametop", "white", 0, 0 },
    { "framebottom", "gray50", 0, 0 },
    { "frame2", "black", 0, 0 },
    { "frametop2", "white", 0, 0 },
    { "framebottom2", "gray50", 0, 0 },
    { "datafieldback", "white", 26, 0 },
    { "datafieldfore", "black", 0, 0 },
    { "datafieldforeinactive", "gray50", 0, 0 },
    { "datafieldtop", "gray80", 0, 0 },
    { "datafieldbottom", "white", 0, 0 },
    { "windowback", "gray20", 15, 0 },
    { "dialogback", "gray20", 1, 0 },
    { "panelback", "gray20", 7, 0 },
    { "labelcolor", "black", 0, 1 },
    { "labelcolorinactive", "gray50", 0, 2 },
    { "workarea", "gray10", 26, 0 },
    { "multipane", "gray10", 1, 0 },
    { "focus", "gray70", 19, 0 },
    { "select", "red", 0, 0 },
    { "text", "black", 0, 0 },
    { "textselect", "black", 0, 0 },
    { "listback", "white", 10, 0 },
    { "listfore", "black", 0, 22 },
    { "listselect", "gray30", 19, 0 },
    { "listselecttext", "black", 0, 22 },
    { "tooltipback", "lightyellow", 0, 0 },
    { "tooltipfore", "black", 0, 0 },
    { "menuback", "gray20", 54, 0 },
    { "hyperlink", "blue", 0, 0 },
    { "preferenceheader", "gray70", 0, 0 },
    { "sortmarker", "gray50", 0, 0 },
    { "datafieldledback", "black", 0, 0 },
};

// Row of "select", counted from 0; inserting a row before it shifts this number.
inline constexpr int32_t kSchemeSelect = 25;

} // namespace schemecolors
