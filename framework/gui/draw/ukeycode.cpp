/*
 * Turns key strokes into text and back, in an English form for files and a translated form for
 * display. Both directions use the same tables: a virtual key number indexes the key names, and
 * the modifier order array pairs each bit with its translated word. The translated names are
 * filled at start-up, or earlier if a display text is needed before that. parse, normalize and
 * toString share the rule that a digit or letter is its upper-case character plus 80, so a change
 * to that offset affects all three.
 */
#include "framework/gui/draw/ukeycode.h"

#include "framework/core/fstartup.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The position of a name is its virtual key number: Backspace is 1, VolDown is 64, and the empty
// text at 0 stands for no named key. Moving or inserting a name renumbers the keys after it and
// changes the meaning of values already packed.
const char* const gKeyNames[UKeyCode::kKeyNameCount + 1] = {
    "",          "Backspace",   "Tab",        "Clear",        "Return",    "Pause",     "Esc",    "Space",
    "Next",      "End",         "Home",       "Left Arrow",   "Up Arrow",  "Right Arrow", "Down Arrow",
    "PgUp",      "PgDown",      "Select",     "F13",          "Enter",     "Print Screen", "Insert", "Del",
    "Help",      "Pad0",        "Pad1",       "Pad2",         "Pad3",      "Pad4",      "Pad5",   "Pad6",
    "Pad7",      "Pad8",        "Pad9",       "Pad *",        "Pad +",     "Separator", "Pad -",  "Pad .",
    "Pad /",     "F1",          "F2",         "F3",           "F4",        "F5",        "F6",     "F7",
    "F8",        "F9",          "F10",        "F11",          "F12",       "NumLock",   "Scroll", "Shift",
    "Command",   "Option",      "Equals",     "AppKey",       "Play",      "Stop",      "Prev",   "Next",
    "VolUp",     "VolDown",
};

// Modifier bits in the order they are written and their display names kept.
const uint8_t kKeyModifierOrder[4] = { UKeyCode::kCommand, UKeyCode::kControl, UKeyCode::kOption, UKeyCode::kShift };

// Translated names by the same numbers as gKeyNames. The modifier names below follow
// kKeyModifierOrder by position, not by bit value.
std::string gKeyDisplayNames[UKeyCode::kKeyNameCount + 1];
std::string gModifierDisplayNames[4];
bool gKeyDisplayNamesMade = false;

const FInitializer gKeyCodeInitializer(&UKeyCode::initDisplayNames, "UKeyCode");

// The translation of "<English>[Key]", cut before a "[Key]" the translation still holds.
std::string keyCodeTranslate(const char* english)
{
    std::string key = std::string(english) + "[Key]";
    std::string translated = translateLiteral(key.c_str());
    size_t at = translated.find("[Key]");
    // A text that comes back as "Tab[Key]" is cut to "Tab". A marker at position 0 is left in
    // place, so the cut never makes a name empty.
    if (at != std::string::npos && at > 0)
        translated.resize(at);
    return translated;
}

// Covers a display text asked for by other start-up code before the initializer above has run.
void keyCodeEnsureDisplayNames()
{
    if (!gKeyDisplayNamesMade)
        UKeyCode::initDisplayNames();
}

// Changes ASCII letters only and leaves other bytes as they are, whatever the locale.
inline char keyCodeUpper(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
}

inline bool keyCodeIsDigitOrLetter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

inline bool keyCodeHasCase(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool keyCodeNameEquals(const std::string& a, const char* b)
{
    return FTypes::getCaseSensitiveCompare() ? a == b : strcasecmp(a.c_str(), b) == 0;
}

} // namespace

bool UKeyCode::initDisplayNames()
{
    for (int32_t i = 1; i <= kKeyNameCount; ++i)
        gKeyDisplayNames[i] = keyCodeTranslate(gKeyNames[i]);
    for (int32_t i = 0; i < 4; ++i)
        gModifierDisplayNames[i] = keyCodeTranslate(UKeyCode::getModifierWord(kKeyModifierOrder[i]));
    gKeyDisplayNamesMade = true;
    return true;
}

// Each word group sets one bit, so "Ctrl+Shift+A" gives kCommand | kShift, which is 5. The search
// also hits a key that is itself called "Shift"; parse sorts that case out by looking for a plus
// sign.
int32_t UKeyCode::parseModifiers(const char* text)
{
    if (!text)
        return 0;
    int32_t flags = 0;
    if (strstr(text, "Shift"))
        flags |= kShift;
    if (strstr(text, "Alt") || strstr(text, "Option"))
        flags |= kOption;
    if (strstr(text, "Ctrl") || strstr(text, "Command"))
        flags |= kCommand;
    if (strstr(text, "Meta") || strstr(text, "Control"))
        flags |= kControl;
    return flags;
}

const char* UKeyCode::getModifierWord(int32_t bit)
{
    switch (bit) {
    case kShift:
        return "Shift";
    case kOption:
        return "Option";
    case kCommand:
        return "Command";
    case kControl:
        return "Control";
    default:
        return "";
    }
}

const char* UKeyCode::getKeyName(int32_t key)
{
    return key >= 1 && key <= kKeyNameCount ? gKeyNames[key] : "";
}

bool UKeyCode::operator==(const UKeyCode& other) const
{
    if (modifiers != other.modifiers)
        return false;
    // Two different named keys are two keys, whatever characters they carry.
    if (virtualKey && other.virtualKey && virtualKey != other.virtualKey)
        return false;
    if (virtualKey && virtualKey == other.virtualKey)
        return true;
    // Reached when at least one side has no virtual key. A plain 'a' matches a plain 'A' here, but
    // not a stroke that holds only virtual key 145, so bring both sides into canonical form before
    // comparing such values.
    return keyCodeUpper(character) == keyCodeUpper(other.character);
}

uint32_t UKeyCode::pack() const
{
    return uint32_t(modifiers) << 24 | uint32_t(virtualKey) << 16 | uint32_t(character);
}

// Reverses pack: Shift with F1 (virtual key 40) packs to 0x01280000 and comes back as 1, 40 and 0.
// Bits 8 to 15 are ignored.
void UKeyCode::unpack(uint32_t packed)
{
    modifiers = uint8_t(packed >> 24);
    virtualKey = uint8_t(packed >> 16);
    character = uint8_t(packed);
}

// Shift with 'a' becomes virtual key 145 (65 + 80) with Shift kept, while Shift with '?' becomes a
// plain '?', since the character already implies the Shift.
void UKeyCode::normalize()
{
    bool hasCase = keyCodeHasCase(character);
    character = uint8_t(keyCodeUpper(character));
    if (virtualKey) {
        character = 0;
    } else if (keyCodeIsDigitOrLetter(char(character))) {
        virtualKey = uint8_t(character + kCharacterKeyOffset);
        character = 0;
    }
    // A shifted punctuation character stands for itself.
    if (modifiers == kShift && !virtualKey && !hasCase && character)
        modifiers = 0;
}

// Finds the modifiers first, then takes the text after the separating plus sign as the key, tries
// it as a key name and last as a single character. Null or empty text leaves all three fields 0.
void UKeyCode::parse(const char* text, bool displayForm)
{
    character = virtualKey = modifiers = 0;
    if (!text)
        return;
    if (displayForm) {
        keyCodeEnsureDisplayNames();
        for (int32_t i = 0; i < 4; ++i)
            if (!gModifierDisplayNames[i].empty() && strstr(text, gModifierDisplayNames[i].c_str()))
                modifiers |= kKeyModifierOrder[i];
    } else {
        modifiers = uint8_t(parseModifiers(text));
    }

    std::string whole(text);
    std::string key = whole;
    if (modifiers) {
        size_t plus = whole.rfind('+');
        if (plus == std::string::npos) {
            // Without a plus sign the modifier word was the key's own name: "Shift" alone is
            // virtual key 54 with no modifiers.
            modifiers = 0;
        } else {
            // A plus sign at the very end belongs to the key, so the separator is the one before
            // it: "Shift+Pad +" gives the key "Pad +", and "Command++" gives "+".
            if (plus + 1 == whole.size())
                plus = plus > 0 ? whole.rfind('+', plus - 1) : std::string::npos;
            if (plus != std::string::npos)
                key = whole.substr(plus + 1);
        }
    }

    for (int32_t i = 1; i <= kKeyNameCount; ++i) {
        const char* name = displayForm ? gKeyDisplayNames[i].c_str() : gKeyNames[i];
        if (keyCodeNameEquals(key, name)) {
            virtualKey = uint8_t(i);
            return;
        }
    }
    if (!key.empty()) {
        // Text that is no key name counts by its first byte. A letter or digit fills both fields,
        // "a" giving character 97 and virtual key 145; normalize later drops the character.
        character = uint8_t(key[0]);
        char upper = keyCodeUpper(character);
        virtualKey = keyCodeIsDigitOrLetter(upper) ? uint8_t(upper + kCharacterKeyOffset) : 0;
    }
}

// Writes modifiers in the order of kKeyModifierOrder, then the key: virtual key 145 with kCommand
// and kShift gives "Command+Shift+A".
void UKeyCode::toString(FTypes::String& out, bool displayForm, bool modifiersOnly) const
{
    out.assign("");
    if (displayForm)
        keyCodeEnsureDisplayNames();
    int32_t key = virtualKey;
    char keyChar = 0;
    if (key == 0) {
        char upper = keyCodeUpper(character);
        if (keyCodeIsDigitOrLetter(upper))
            key = uint8_t(upper) + kCharacterKeyOffset;
        else
            keyChar = upper;
    }

    bool writeModifiers = modifiers != 0;
    // The same rule as in normalize: Shift with '?' is written as "?" alone.
    if (modifiers == kShift && key == 0 && keyChar && !keyCodeHasCase(uint8_t(keyChar)))
        writeModifiers = false;
    bool wrote = false;
    if (writeModifiers) {
        for (int32_t i = 0; i < 4; ++i) {
            if (!(modifiers & kKeyModifierOrder[i]))
                continue;
            if (wrote)
                out.append('+');
            out.append(displayForm ? gModifierDisplayNames[i].c_str() : UKeyCode::getModifierWord(kKeyModifierOrder[i]));
            wrote = true;
        }
    }
    if (modifiersOnly)
        return;

    std::string keyText;
    if (key >= 128)
        keyText.assign(1, char(key - kCharacterKeyOffset));
    else if (key >= 1 && key <= kKeyNameCount)
        keyText = displayForm ? gKeyDisplayNames[key] : gKeyNames[key];
    else if (key == 0 && keyChar)
        keyText.assign(1, keyChar);
    if (keyText.empty()) {
        // Clears modifiers already appended, so a stroke whose key has no text gives an empty text
        // and not a dangling "Command".
        out.assign("");
        return;
    }
    if (wrote)
        out.append('+');
    out.append(keyText.c_str());
}
