/*
 * Checks how key codes move between text, fields and a packed word. Text is parsed into a
 * character, a virtual key and modifier bits, and keyText prints the fields back, so the tests can
 * compare both directions. Modifier aliases are accepted when reading, but printing uses one name
 * and one order. The remaining tests cover the normal form, equality between stored and pressed
 * keys, and the bit layout of the packed value.
 */
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ukeycode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string keyText(const UKeyCode& k, bool display = false, bool modifiersOnly = false)
{
    FTypes::String out;
    k.toString(out, display, modifiersOnly);
    return out.text();
}

TEST(KeyCode, FileFormsParse)
{
    struct
    {
        const char* text;
        uint8_t character, virtualKey, modifiers;
    } cases[] = {
        { "Ctrl+Z", 'Z', 170, UKeyCode::kCommand },
        { "Alt+Meta+F5", 0, 44, UKeyCode::kOption | UKeyCode::kControl },
        { "Command++", '+', 0, UKeyCode::kCommand },
        { "Shift", 0, 54, 0 }, // a modifier word alone is the key
        { "Next", 0, 8, 0 },
        { "xyz", 'x', 168, 0 },
        { "Shift+Option+Pad *", 0, 34, UKeyCode::kShift | UKeyCode::kOption },
        { "", 0, 0, 0 },
    };
    for (auto& c : cases) {
        // The fields start out non-zero, so a parse that leaves one untouched is caught; the empty
        // text must clear all three.
        UKeyCode k(1, 2, 3);
        k.parse(c.text, false);
        EXPECT_EQ(k.character, c.character) << c.text;
        EXPECT_EQ(k.virtualKey, c.virtualKey) << c.text;
        EXPECT_EQ(k.modifiers, c.modifiers) << c.text;
    }
}

TEST(KeyCode, FileFormsPrintAndParseBack)
{
    UKeyCode z;
    z.parse("Ctrl+Z", false);
    EXPECT_EQ(keyText(z), "Command+Z");
    UKeyCode f5;
    f5.parse("Alt+Meta+F5", false);
    EXPECT_EQ(keyText(f5), "Control+Option+F5");

    // '+' is also the separator, so "Command++" must be read back as the plus key with one
    // modifier.
    for (UKeyCode k : { UKeyCode(0, 44, 15), UKeyCode('a', 0, 1), UKeyCode(0, 61, 4), UKeyCode('+', 0, 4),
                        UKeyCode('7', 0, 8) }) {
        UKeyCode back;
        back.parse(keyText(k).c_str(), false);
        EXPECT_TRUE(back == k) << keyText(k);
    }
}

TEST(KeyCode, ShiftedPunctuationStandsForItself)
{
    // '!' already implies Shift, so the modifier is neither printed nor kept by normalize. A
    // letter keeps its Shift.
    UKeyCode bang('!', 0, UKeyCode::kShift);
    EXPECT_EQ(keyText(bang), "!");
    bang.normalize();
    EXPECT_EQ(bang.modifiers, 0);
    EXPECT_EQ(bang.character, '!');

    UKeyCode a('a', 0, UKeyCode::kShift);
    EXPECT_EQ(keyText(a), "Shift+A");
    a.normalize();
    // Normalizing trades a letter for its virtual key and clears the character. The letters are
    // numbered in order: a is 145, q is 145 + 16 = 161 and z is 145 + 25 = 170.
    EXPECT_EQ(a.virtualKey, 145);
    EXPECT_EQ(a.character, 0);
    EXPECT_EQ(a.modifiers, UKeyCode::kShift);

    UKeyCode q('q', 0, 0);
    q.normalize();
    EXPECT_EQ(q.virtualKey, 161);
    EXPECT_EQ(q.character, 0);
}

TEST(KeyCode, PrintingEdges)
{
    // Modifiers without a key print as nothing unless only the modifiers are asked for.
    EXPECT_EQ(keyText(UKeyCode(0, 0, UKeyCode::kCommand)), "");
    EXPECT_EQ(keyText(UKeyCode('x', 0, UKeyCode::kCommand | UKeyCode::kOption), true, true), "Command+Option");
    EXPECT_EQ(keyText(UKeyCode('x', 0, 0), true, true), "");
    EXPECT_EQ(keyText(UKeyCode(0, 11, UKeyCode::kShift), true), "Shift+Left Arrow");
    UKeyCode display;
    display.parse("Control+Shift+Up Arrow", true);
    EXPECT_EQ(display.virtualKey, 12);
    EXPECT_EQ(display.modifiers, UKeyCode::kControl | UKeyCode::kShift);
}

TEST(KeyCode, EqualityAndPacking)
{
    // A stored letter key equals the pressed key that carries only the character.
    EXPECT_TRUE(UKeyCode('Z', 170, 4) == UKeyCode('z', 0, 4));
    // Only the modifiers make the difference here, 4 against 5.
    EXPECT_TRUE(UKeyCode('Z', 170, 4) != UKeyCode('z', 0, 5));
    // Two different named keys never match, even without characters.
    EXPECT_TRUE(UKeyCode(0, 11, 0) != UKeyCode(0, 13, 0));
    EXPECT_TRUE(UKeyCode(0, 11, 0) == UKeyCode(0, 11, 0));

    UKeyCode k('a', 0, UKeyCode::kCommand);
    uint32_t packed = k.pack();
    EXPECT_EQ(packed >> 24, 4u);
    EXPECT_EQ((packed >> 16) & 0xFF, 0u);
    EXPECT_EQ(packed & 0xFFFF, uint32_t('a'));
    UKeyCode back(9, 9, 9);
    // The modifiers take the top byte, the virtual key the next and the character the low 16 bits:
    // 0x61, 0xAB and 0x0F pack to 0x0FAB0061.
    back.unpack(UKeyCode(0x61, 0xAB, 0x0F).pack());
    EXPECT_EQ(back.character, 0x61);
    EXPECT_EQ(back.virtualKey, 0xAB);
    EXPECT_EQ(back.modifiers, 0x0F);
}

} // namespace
