#pragma once
#include <cstdint>

class UIAttributes;

// The style readers that custom control classes share with the node kinds:
// a switch's mode word and flag words, a text display's words (with the edit
// words, or with the value box words), an image's animation mode words.
int32_t parseSwitchStyle(const char* text);
int32_t parseTextStyle(const char* text, bool withEditWords);
int32_t parseValueBoxStyle(const char* text);
int32_t parseAnimationModeWords(const char* text);
// "just": false when missing or empty; exactly "center" is 0, else the bits
// of the words ("left" 1, "right" 2, "top" 0x10, "bottom" 0x20, "wordwrap" 0x40).
bool parseJustifyAttribute(const UIAttributes& list, int32_t& bits);
