#include "framework/core/fattributeset.h"
#include "framework/xml/fattributevalue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Names that sort next to each other byte by byte: prefixes, case, an empty name.
const std::vector<std::string> kNames = { "", "A", "a", "ab", "abc", "abd", "b", "ba", "key", "keys", "z", "zz" };

} // namespace

// Sets of every size up to the table's, filled out of order: each name is
// found where the sorted order puts it, and names next to them are not.
TEST(AttributeSetLookup, EveryNameIsFoundAtItsSortedPlaceAndItsNeighboursAreNot)
{
    for (size_t size = 1; size <= kNames.size(); ++size) {
        std::vector<std::string> held(kNames.begin(), kNames.begin() + long(size));
        std::vector<std::string> order = held;
        std::reverse(order.begin(), order.end());
        std::rotate(order.begin(), order.begin() + long(order.size() / 2), order.end());
        FAttributeSet set;
        for (const std::string& name : order)
            set.setInt(name.c_str(), int64_t(name.size()) + 100);
        ASSERT_EQ(set.getCount(), int32_t(size));
        for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(set.indexOf(held[i].c_str()), int32_t(i)) << "size " << size << " name '" << held[i] << "'";
            ASSERT_NE(set.find(held[i].c_str()), nullptr);
            EXPECT_EQ(set.find(held[i].c_str())->getName().text(), held[i]);
            EXPECT_EQ(set.getInt(held[i].c_str()), int64_t(held[i].size()) + 100);
        }
        for (size_t i = size; i < kNames.size(); ++i) {
            EXPECT_EQ(set.indexOf(kNames[i].c_str()), -1) << "size " << size << " name '" << kNames[i] << "'";
            EXPECT_EQ(set.find(kNames[i].c_str()), nullptr);
        }
        for (const char* absent : { "0", "B", "aa", "abcd", "kez", "zzz" })
            EXPECT_EQ(set.indexOf(absent), -1) << "size " << size << " name '" << absent << "'";
        EXPECT_EQ(set.indexOf(nullptr), -1);
    }
}

TEST(AttributeSetLookup, ARemovedNameIsGoneAndTheOthersMoveUp)
{
    FAttributeSet set;
    for (const std::string& name : kNames)
        set.setInt(name.c_str(), 1);
    ASSERT_TRUE(set.remove("ab"));
    EXPECT_EQ(set.indexOf("ab"), -1);
    EXPECT_EQ(set.indexOf("abc"), 3);
    EXPECT_FALSE(set.remove("ab"));
    set.removeAll();
    EXPECT_EQ(set.indexOf("a"), -1);
    EXPECT_EQ(FAttributeSet().find("a"), nullptr);
}
