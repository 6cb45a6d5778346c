/*
 * Tests an array of pairs that are matched by key alone. Searches and removals take a probe pair
 * whose value is ignored, and the first stored pair with an equal key answers. What counts as
 * equal is left to the key type: numbers by value, bare char pointers by address, Text and
 * ConstString by their characters. A miss answers the array's null pair, so results can be read
 * without a null check.
 */
#include "framework/base/cmassociationarray.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Pairs = CmAssociationArray<int, const char*>;
using NamedPair = CmSimpleAssociation<int, const char*>;

// Text keys compared by their characters.
struct Text
{
    const char* s = nullptr;
    // A null s equals nothing, not even another null, which also keeps null pointers away from
    // strcmp.
    bool operator==(const Text& o) const { return s && o.s && std::strcmp(s, o.s) == 0; }
};

TEST(TypedAssociationArray, KeepsDuplicateKeysAndFindsTheFirst)
{
    Pairs pairs;
    EXPECT_TRUE(pairs.add(NamedPair{1, "x"}));
    EXPECT_TRUE(pairs.add(NamedPair{1, "y"}));
    EXPECT_EQ(pairs.getCount(), 2);
    EXPECT_STREQ(pairs.lookup(NamedPair{1, nullptr})->value, "x");
    EXPECT_EQ(pairs.countOf(NamedPair{1, "anything"}), 2);
    EXPECT_TRUE(pairs.remove(NamedPair{1, nullptr}));
    // With "x" gone, "y" is the first pair under key 1 and answers the same probe.
    EXPECT_STREQ(pairs.lookup(NamedPair{1, nullptr})->value, "y");
}

TEST(TypedAssociationArray, ValuesPlayNoPartInMatching)
{
    Pairs pairs;
    pairs.add(NamedPair{7, "v"});
    EXPECT_TRUE(pairs.contains(NamedPair{7, "other"}));
    EXPECT_FALSE(pairs.contains(NamedPair{8, "v"}));
    EXPECT_FALSE(pairs.remove(NamedPair{8, "v"}));
    EXPECT_EQ(pairs.countOf(NamedPair{8, "v"}), 0);
}

TEST(TypedAssociationArray, PointerKeysMatchByAddressTextKeysByCharacters)
{
    // Two separate arrays are sure to have different addresses; two equal literals could share
    // one.
    char first[] = "en";
    char second[] = "en";
    CmAssociationArray<const char*, const char*> byAddress;
    byAddress.add({first, "English"});
    EXPECT_FALSE(byAddress.contains({second, nullptr}));
    EXPECT_TRUE(byAddress.contains({first, nullptr}));

    CmAssociationArray<Text, Text> byText;
    byText.add({Text{first}, Text{"English"}});
    EXPECT_STREQ(byText.lookup({Text{second}, Text{}})->value.s, "English");
}

// The translator's table of text pairs: views of equal texts are the same key,
// wherever the characters live; the null element's null key matches no text.
TEST(TypedAssociationArray, ConstStringKeysMatchByTheirTexts)
{
    using TextPair = CmSimpleAssociation<ConstString, ConstString>;
    char source[] = "Open";
    char probe[] = "Open";
    CmAssociationArray<ConstString, ConstString> texts;
    texts.add(TextPair{ ConstString(source, -1), ConstString("Ouvrir", -1) });
    texts.add(TextPair{ ConstString("Close", -1), ConstString("Fermer", -1) });
    TextPair* found = texts.lookup(TextPair{ ConstString(probe, -1), ConstString() });
    EXPECT_STREQ(found->value.text, "Ouvrir");
    EXPECT_EQ(found->key.text, source); // the stored view, not a copy
    EXPECT_EQ(texts.countOf(TextPair{ ConstString("Close", -1), ConstString() }), 1);
    // "Opened" begins with the stored "Open", so a comparison that stopped after the shorter text
    // would wrongly match.
    EXPECT_FALSE(texts.contains(TextPair{ ConstString("Opened", -1), ConstString() }));
    EXPECT_FALSE(texts.contains(TextPair{}));
    TextPair* miss = texts.lookup(TextPair{ ConstString("Save", -1), ConstString() });
    EXPECT_EQ(miss->key.text, nullptr);
    EXPECT_EQ(miss->value.text, nullptr);
    EXPECT_TRUE(texts.remove(TextPair{ ConstString(probe, -1), ConstString() }));
    EXPECT_EQ(texts.getCount(), 1);
}

TEST(TypedAssociationArray, AMissAnswersTheNullPair)
{
    Pairs pairs;
    NamedPair* miss = pairs.lookup(NamedPair{3, nullptr});
    ASSERT_NE(miss, nullptr);
    EXPECT_EQ(miss->key, 0);
    EXPECT_EQ(miss->value, nullptr);
    // The array is empty, so position 0 is already out of range and at answers the same null pair.
    EXPECT_EQ(miss, &pairs.at(0));
}

TEST(TypedAssociationArray, ReaddingAPairMovesItToTheEnd)
{
    Pairs pairs;
    for (int k : {1, 2, 3})
        pairs.add(NamedPair{k, "v"});
    // Has to be a copy: after removeAt(0) a reference to position 0 would show the pair with key
    // 2.
    NamedPair moved = pairs.at(0);
    EXPECT_TRUE(pairs.removeAt(0));
    EXPECT_TRUE(pairs.add(moved));
    EXPECT_EQ(pairs.getCount(), 3);
    EXPECT_EQ(pairs.at(0).key, 2);
    EXPECT_EQ(pairs.at(2).key, 1);
}

TEST(TypedAssociationArray, GrowsPastTenPairs)
{
    Pairs pairs;
    EXPECT_EQ(pairs.getSize(), 0);
    for (int k = 0; k < 25; ++k)
        EXPECT_TRUE(pairs.add(NamedPair{k, "v"}));
    // 25 pairs take three steps of growth: 0 to 10, 20 and 30.
    EXPECT_EQ(pairs.getSize(), 30);
    EXPECT_EQ(pairs.lookup(NamedPair{24, nullptr}), &pairs.at(24));
    pairs.removeAll();
    EXPECT_TRUE(pairs.isEmpty());
}

} // namespace
