/*
 * Checks the byte loaders and four-character codes against values written out by hand; the
 * static_assert lines also require those calls to work at compile time.
 */
#include "platform/sys/byteorder.h"

#include <gtest/gtest.h>

using namespace platform::sys;

TEST(ByteOrder, ReadsEachWidthInTheOrderNamed)
{
    // The bytes all differ, so a wrong order shows; 0x81 and 0xF3 have their top bit set, so a
    // sign-extended byte would show too.
    static constexpr uint8_t bytes[4] = { 0x81, 0x02, 0xF3, 0x04 };
    static_assert(loadLE16(bytes) == 0x0281);
    EXPECT_EQ(loadBE16(bytes), 0x8102);
    EXPECT_EQ(loadLE24(bytes), 0xF30281u);
    EXPECT_EQ(loadLE32(bytes), 0x04F30281u);
    EXPECT_EQ(loadBE32(bytes), 0x8102F304u);
    EXPECT_EQ(load16(bytes, true), loadBE16(bytes));
    EXPECT_EQ(load16(bytes, false), loadLE16(bytes));
    EXPECT_EQ(load32(bytes, true), loadBE32(bytes));
    EXPECT_EQ(load32(bytes, false), loadLE32(bytes));
}

TEST(ByteOrder, TwentyFourBitSamplesExtendTheirSign)
{
    // Covers both limits of the range: 0x800000 less 0x1000000 is -8388608.
    static constexpr struct
    {
        uint8_t bytes[3];
        int32_t value;
    } kCases[] = {
        { { 0x00, 0x00, 0x00 }, 0 },
        { { 0xFF, 0xFF, 0x7F }, 8388607 },
        { { 0x00, 0x00, 0x80 }, -8388608 },
        { { 0xFF, 0xFF, 0xFF }, -1 },
        { { 0x34, 0x12, 0x00 }, 0x1234 },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(loadLE24Signed(c.bytes), c.value);
}

TEST(FourCharCode, TheFirstCharacterIsTheHighOrTheLowByte)
{
    static_assert(fourCharCode("RIFF") == 0x52494646u);
    EXPECT_EQ(fourCharCode("BrSm"), 0x4272536Du);
    EXPECT_EQ(fourCharCodeLittleEndian("fmt "), 0x20746D66u);
    // Characters above 127 keep their byte and do not spread their sign.
    EXPECT_EQ(fourCharCode("\xFF" "abc"), 0xFF616263u);
    // Here the escape ends the literal; before "abc" the literal is split, or a, b and c would be
    // read as further hex digits.
    EXPECT_EQ(fourCharCodeLittleEndian("abc\xFF"), 0xFF636261u);
}
