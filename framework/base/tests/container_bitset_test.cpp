/*
 * Checks a growable bit set whose size is counted in bits but whose storage comes in 32-bit words.
 * Writing past the end lengthens the set, and negative bit numbers are ignored by writes and read
 * as clear. Bits above the size in the last word can hold leftovers: searches and counts skip
 * them, growing exposes them, and equality and copying include them.
 */
#include "framework/base/cmbitset.h"

#include <gtest/gtest.h>

namespace {

TEST(CmBitSet, SettingBeyondTheEndGrows)
{
    CmBitSet s;
    s.set(40);
    EXPECT_EQ(s.getSize(), 41);
    EXPECT_EQ(s.getWordCount(), 2);
    EXPECT_TRUE(s.isSet(40));
    EXPECT_FALSE(s.isSet(41));
    EXPECT_FALSE(s.isSet(-1));
    EXPECT_EQ(s.findFirstSet(), 40);
    EXPECT_EQ(s.findLastSet(), 40);
    EXPECT_EQ(s.findFirstClear(), 0);
    s.clear(70); // clearing beyond the end lengthens the set
    EXPECT_EQ(s.getSize(), 71);
    s.toggle(40);
    s.toggle(80);
    EXPECT_FALSE(s.isSet(40));
    EXPECT_TRUE(s.isSet(80));
    EXPECT_EQ(s.getSize(), 81);
    // Negative numbers change nothing, so bit 80 is still the only one set: 40 was toggled off and
    // 70 was only cleared.
    s.set(-3);
    s.clear(-3);
    s.toggle(-3);
    EXPECT_EQ(s.countSet(), 1);
}

TEST(CmBitSet, GrowingKeepsTheLastWordsHighBits)
{
    CmBitSet s(10);
    // This fills the whole word, bits 0 to 31, although the size is 10.
    s.setAll();
    EXPECT_FALSE(s.isEmpty());
    EXPECT_EQ(s.countSet(-1), 10);
    EXPECT_EQ(s.findFirstClear(), CmBitSet::kNoneClear);
    // The added second word starts at zero and the first is left alone, so bits 10 to 31 now show
    // as set and 32 is the first clear one.
    s.setSize(40);
    for (int32_t b = 10; b < 32; ++b)
        EXPECT_TRUE(s.isSet(b)) << b;
    for (int32_t b = 32; b < 40; ++b)
        EXPECT_FALSE(s.isSet(b)) << b;
    EXPECT_EQ(s.findFirstClear(), 32);
    EXPECT_EQ(s.findLastSet(), 31);
}

TEST(CmBitSet, ShrinkingWithinAWordClearsTheDroppedBits)
{
    CmBitSet s(33);
    s.set(32);
    s.setSize(40);
    EXPECT_EQ(s.getWordCount(), 2);
    EXPECT_TRUE(s.isSet(32));
    s.setSize(20);
    EXPECT_EQ(s.getWordCount(), 1);
    s.setSize(30);
    s.set(25);
    s.setSize(26);
    s.setSize(30);
    EXPECT_TRUE(s.isSet(25));
    s.set(27);
    // Bit 27 is the first one outside a size of 27, so shrinking has to wipe it, or growing back
    // to 30 would bring it back.
    s.setSize(27);
    s.setSize(30);
    EXPECT_FALSE(s.isSet(27));
    s.setSize(-4);
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_EQ(s.getWords(), nullptr);
}

TEST(CmBitSet, EmptySearches)
{
    struct Case
    {
        int32_t size;
        int32_t firstSet;
        int32_t lastSet;
        int32_t firstClear;
    };
    for (Case c : { Case { 0, -2, -2, -2 }, Case { 1, -2, -2, 0 }, Case { 64, -2, -2, 0 } }) {
        SCOPED_TRACE(c.size);
        CmBitSet s(c.size);
        EXPECT_TRUE(s.isEmpty());
        EXPECT_EQ(s.findFirstSet(), c.firstSet);
        EXPECT_EQ(s.findLastSet(), c.lastSet);
        EXPECT_EQ(s.findFirstClear(), c.firstClear);
        EXPECT_EQ(s.countSet(), 0);
    }
}

TEST(CmBitSet, QueriesIgnoreBitsAboveTheSize)
{
    CmBitSet s(10);
    s.setAll();
    for (int32_t b = 0; b < 10; ++b)
        s.clear(b);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.findFirstSet(), -2);
    EXPECT_EQ(s.findLastSet(), -2);
    EXPECT_EQ(s.countSet(), 0);
    // ...but equality compares whole words.
    CmBitSet fresh(10);
    EXPECT_FALSE(s == fresh);
    EXPECT_TRUE(s != fresh);
    CmBitSet none1, none2;
    EXPECT_TRUE(none1 == none2);
    // Both sets hold one zero word, so the size alone makes them differ.
    EXPECT_FALSE(CmBitSet(10) == CmBitSet(11));
}

TEST(CmBitSet, CountSetUpToN)
{
    CmBitSet s(100);
    for (int32_t b : { 0, 5, 31, 32, 63, 99 })
        s.set(b);
    struct Case
    {
        int32_t n;
        int32_t count;
    };
    // The argument is the number of low bits to count: 32 covers bits 0, 5 and 31, and 33 adds bit
    // 32. -1 means the whole set, -5 counts nothing, and 1000 is cut to the size.
    for (Case c : { Case { -1, 6 }, Case { 0, 0 }, Case { -5, 0 }, Case { 1, 1 }, Case { 32, 3 }, Case { 33, 4 },
                    Case { 64, 5 }, Case { 1000, 6 } })
        EXPECT_EQ(s.countSet(c.n), c.count) << c.n;
    EXPECT_EQ(s.findLastSet(), 99);
    EXPECT_EQ(s.findFirstClear(), 1);
}

TEST(CmBitSet, CopyAndAssignCopyWholeWords)
{
    CmBitSet s(10);
    s.setAll();
    CmBitSet copy(s);
    EXPECT_TRUE(copy == s);
    CmBitSet target(100);
    target.set(90);
    target = s;
    EXPECT_EQ(target.getSize(), 10);
    EXPECT_TRUE(target == s);
    const auto& sameSet = target;
    target = sameSet;
    EXPECT_TRUE(target == s);
    CmObject* clone = s.clone();
    EXPECT_TRUE(*static_cast<CmBitSet*>(clone) == s);
    EXPECT_EQ(clone->getRefCount(), 1);
    clone->release();
}

TEST(CmBitSet, HighestBitNumberDoesNotOverflow)
{
    CmBitSet s;
    // This bit would need a size of INT32_MAX + 1, which an int32_t cannot hold, so the set stays
    // empty.
    s.set(INT32_MAX);
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_FALSE(s.isSet(INT32_MAX));
}

} // namespace
