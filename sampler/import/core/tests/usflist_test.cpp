/*
 * Pins down the naming, ordering and lookup rules of the two list types, one holding names alone
 * and the other pairing each name with a record. Both can keep themselves sorted without regard to
 * case and both can make taken names distinct, but their numbering differs.
 */
#include "sampler/import/core/usflist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> usfListNames(const UsfList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.getCount(); ++i)
        names.emplace_back(list.get(i));
    return names;
}

// Trailing spaces go before the name is compared, so three spaces become an empty name and then
// "untitled". The later empty string finds that taken and becomes "untitled(1)".
TEST(UsfListUnique, TakenNamesGetANumber)
{
    UsfList list;
    for (int i = 0; i < 3; ++i)
        list.addUnique("Piano");
    list.addUnique("   ");
    list.addUnique("Bass  ");
    list.addUnique("");
    EXPECT_EQ(usfListNames(list),
              (std::vector<std::string>{"Piano", "Piano(1)", "Piano(2)", "untitled", "Bass", "untitled(1)"}));
}

// The suffix stays one character long: the tenth repeat gets (a) where a decimal count would need
// two digits.
TEST(UsfListUnique, AfterNineComeLetters)
{
    UsfList list;
    for (int i = 0; i < 12; ++i)
        list.addUnique("X");
    EXPECT_STREQ(list.get(9), "X(9)");
    EXPECT_STREQ(list.get(10), "X(a)");
    EXPECT_STREQ(list.get(11), "X(b)");
}

// The first name is cut to 124 characters even though it needs no suffix. The second then reaches
// 127 with "(1)".
TEST(UsfListUnique, LongNamesAreCutToLeaveRoomForTheSuffix)
{
    UsfList list;
    std::string name(300, 'n');
    list.addUnique(name.c_str());
    list.addUnique(name.c_str());
    EXPECT_EQ(std::string(list.get(0)).size(), 124u);
    EXPECT_EQ(std::string(list.get(1)), std::string(124, 'n') + "(1)");
}

// add returns the position of insertion. "A" goes in front of "b" at 0, and "a" compares equal to
// "A" and lands behind it at 1.
TEST(UsfListSorted, CaseIsIgnoredAndEqualNamesKeepTheirOrder)
{
    UsfList list;
    list.setSorted();
    EXPECT_EQ(list.add("b"), 0);
    EXPECT_EQ(list.add("A"), 0);
    EXPECT_EQ(list.add("a"), 1);
    EXPECT_EQ(list.add("ab"), 2);
    EXPECT_EQ(usfListNames(list), (std::vector<std::string>{"A", "a", "ab", "b"}));
}

// Letters are mapped to upper case before subtracting, so "[" against "a" is 91 - 65 = 26. Bytes
// count as signed: 0xC0 is -64, which gives -129 against "a".
TEST(UsfListCompare, MappedDifferencesAndLengths)
{
    struct Case
    {
        const char* a;
        const char* b;
        int32_t expected;
    } cases[] = {{"abc", "ABC", 0}, {"abcd", "abc", 1}, {"ab", "abc", -1}, {"a", "b", -1}, {"[", "a", 'Z' + 1 - 'A'},
                 {"\xC0", "a", -64 - 'A'}};
    for (const auto& c : cases)
        EXPECT_EQ(UsfList::compareNoCase(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(UsfListAccess, GetFindRenameClear)
{
    UsfList list;
    list.add("one");
    list.add("two");
    list.add("one");
    // A negative index is raised to the first item, while one past the end gives an empty string.
    EXPECT_STREQ(list.get(-5), "one");
    EXPECT_STREQ(list.get(3), "");
    EXPECT_EQ(list.find("one", -1), 0);
    // The search starts after the given index, so -1 covers the whole list and 0 skips the first
    // item.
    EXPECT_EQ(list.find("one", 0), 2);
    EXPECT_EQ(list.find("One", -1), -1);
    list.rename("one", "uno");
    EXPECT_EQ(usfListNames(list), (std::vector<std::string>{"uno", "two", "one"}));
    list.rename("absent", "x");
    list.setSorted();
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_STREQ(list.get(0), "");
    // The sorted setting survives clear, so "a" moves in front of "b".
    list.add("b");
    list.add("a");
    EXPECT_STREQ(list.get(0), "a");
}

// Numbering starts at (2) here, unlike addUnique, whose first repeat gets (1).
TEST(UsfList1Records, UniqueNamesCountFromTwo)
{
    UsfList1<int> list;
    list.setUnique();
    list.add("Kick", 1);
    list.add("Kick", 2);
    list.add("Kick", 3);
    list.add("", 4);
    ASSERT_EQ(list.getCount(), 4);
    EXPECT_STREQ(list.getName(0), "Kick");
    EXPECT_STREQ(list.getName(1), "Kick(2)");
    EXPECT_STREQ(list.getName(2), "Kick(3)");
    EXPECT_STREQ(list.getName(3), "untitled");
    EXPECT_EQ(*list.getRecord(2), 3);
    EXPECT_EQ(list.find("Kick(2)", -1), 1);
    EXPECT_EQ(list.find("Kick", 0), -1);
    EXPECT_EQ(list.getRecord(4), nullptr);
}

TEST(UsfList1Records, SortedRecordsFollowTheirNames)
{
    struct Rec
    {
        int value;
    };
    UsfList1<Rec> list;
    list.setSorted();
    list.add("snare", {1});
    list.add("Kick", {2});
    list.add("hat", {3});
    EXPECT_STREQ(list.getName(0), "hat");
    EXPECT_EQ(list.getRecord(1)->value, 2);
    EXPECT_EQ(list.getRecord(2)->value, 1);
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
}

// Index 98 takes the last number, 99. The hundredth add has none left and repeats "S(99)", so
// names can be equal past that point.
TEST(UsfList1Records, AllNumbersTakenUsesTheLast)
{
    UsfList1<int> list;
    list.setUnique();
    for (int i = 0; i < 100; ++i)
        list.add("S", i);
    EXPECT_STREQ(list.getName(98), "S(99)");
    EXPECT_STREQ(list.getName(99), "S(99)");
}

} // namespace
