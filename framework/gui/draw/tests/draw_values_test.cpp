/*
 * Checks three value types by their contents: how a palette index turns into 16-bit channels, when
 * two colours count as equal, and that a point clones by value, a rectangle takes its size from
 * its edges, and the three classes can be created by name.
 */
#include "framework/gui/draw/ucolor.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawValues, PaletteColoursWidenIntoTheHighByte)
{
    struct
    {
        int32_t index;
        uint16_t red, green, blue;
    } cases[] = {
        { 0, 0, 0, 0 },
        { 1, 0xFF00, 0xFF00, 0xFF00 },
        { 19, 0x9900, 0xC100, 0xFF00 },
        { 32, 0x4600, 0x4600, 0x4600 },
    };
    // The palette byte lands in the high half of the channel and the low half is zero, so 0x99
    // gives 0x9900 for entry 19. The index only selects the entry; the colour keeps -1.
    for (auto& c : cases) {
        UColor color(c.index);
        EXPECT_EQ(color.index, -1);
        EXPECT_EQ(color.red, c.red) << c.index;
        EXPECT_EQ(color.green, c.green) << c.index;
        EXPECT_EQ(color.blue, c.blue) << c.index;
    }
    EXPECT_EQ(UColor::getSystemPalette()[27], 0xFFA500u);
    // An index past the palette gives the same colour as the default constructor.
    UColor outside(99);
    EXPECT_TRUE(outside.isEqual(UColor()));
}

TEST(DrawValues, ColourEqualityByValue)
{
    UColor a(0x1000, 0x2000, 0x3000);
    UColor b(a);
    EXPECT_TRUE(a.isEqual(b));
    b.blue = 1;
    EXPECT_TRUE(a != b);
    UColor indexed1, indexed2;
    indexed1.index = 4;
    indexed2.index = 4;
    indexed2.red = 9;
    EXPECT_TRUE(indexed1.isEqual(indexed2)); // index colours compare by index alone
}

TEST(DrawValues, ObjectsCopyTheirValuesAndRegister)
{
    UPoint p(3, -4);
    CmObject* clone = p.clone();
    auto* q = cmCast<UPoint>(clone);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->x, 3);
    EXPECT_EQ(q->y, -4);
    // The clone starts with one reference, which its receiver has to release.
    EXPECT_EQ(q->getRefCount(), 1);
    clone->release();

    URect r(1, 2, 11, 22);
    EXPECT_EQ(r.getWidth(), 10);
    EXPECT_EQ(r.getHeight(), 20);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(URect(5, 5, 5, 9).isEmpty());

    for (const char* name : { "UPoint", "URect", "UColor" }) {
        CmObject* o = FClassRegistry::createInstance(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->isTypeOf(name));
        o->release();
    }
}

} // namespace
