#pragma once
#include <cstdint>

namespace FTypes {
class String;
}

// One key stroke as commands see it: a character, a virtual key and the
// modifier keys. Virtual keys 1 to 64 are the named keys; 128 to 170 the
// digit and letter keys as their upper-case character + 80. A plain value.
struct UKeyCode
{
    enum : uint8_t {
        kShift = 1,
        kOption = 2,
        kCommand = 4,
        kControl = 8,
    };
    static constexpr int32_t kKeyNameCount = 64;
    static constexpr uint8_t kCharacterKeyOffset = 80;

    uint8_t character = 0;
    uint8_t virtualKey = 0;
    uint8_t modifiers = 0;

    UKeyCode() = default;
    UKeyCode(uint8_t character, uint8_t virtualKey, uint8_t modifiers)
        : character(character)
        , virtualKey(virtualKey)
        , modifiers(modifiers)
    {
    }

    // Equal modifiers and the same key: the same virtual key, or (with none on
    // this side) the same character regardless of case.
    bool operator==(const UKeyCode& other) const;
    bool operator!=(const UKeyCode& other) const { return !(*this == other); }

    // Modifiers in bits 24-31, virtual key in 16-23, character in 0-7.
    uint32_t pack() const;
    void unpack(uint32_t packed);

    // Into the canonical form: a virtual key or a character, never both.
    void normalize();

    // From a text of the file form (English words) or the display form (translated words).
    void parse(const char* text, bool displayForm);
    void toString(FTypes::String& out, bool displayForm, bool modifiersOnly = false) const;

    // The modifier words of file texts, one table for the whole program (the
    // shell's controller reads and writes modifiers through these too):
    // "Shift", "Option" or "Alt", "Command" or "Ctrl", "Control" or "Meta",
    // found anywhere in the text, case-sensitive.
    static int32_t parseModifiers(const char* text);
    // The English word of one modifier bit; "" for anything else.
    static const char* getModifierWord(int32_t bit);

    // The English name of a named key 1 to 64; "" otherwise.
    static const char* getKeyName(int32_t virtualKey);
    // Fills the translated key and modifier names; run once at start-up.
    static bool initDisplayNames();
};
