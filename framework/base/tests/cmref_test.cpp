/*
 * Follows the count of one hand-made object while CmRef holders adopt, copy, move, retain,
 * reassign and reset it. The object starts at count 1, the caller's own reference, which adopt
 * takes over, so a balanced run ends at 0.
 */
#include "framework/base/cmref.h"

#include <gtest/gtest.h>

namespace {

struct CmRefCounted
{
    int count = 1;
    int releases = 0;
    void addRef() { ++count; }
    void release()
    {
        --count;
        ++releases;
    }
};

} // namespace

TEST(CmRef, EveryHolderGivesBackTheReferenceItTook)
{
    CmRefCounted object;
    {
        CmRef<CmRefCounted> first = CmRef<CmRefCounted>::adopt(&object);
        EXPECT_EQ(object.count, 1) << "adopting takes over the caller's reference";
        {
            CmRef<CmRefCounted> copy = first;
            EXPECT_EQ(object.count, 2);
            CmRef<CmRefCounted> moved = std::move(copy);
            EXPECT_EQ(object.count, 2) << "a move hands the reference on";
            EXPECT_FALSE(copy);
            CmRef<CmRefCounted> retained = CmRef<CmRefCounted>::retain(&object);
            EXPECT_EQ(object.count, 3);
            retained = first;
            EXPECT_EQ(object.count, 3) << "assigning the same object gives one back and takes one";
        }
        EXPECT_EQ(object.count, 1);
        EXPECT_EQ(first.get(), &object);
        EXPECT_EQ(&*first, &object);
        first.reset();
        EXPECT_FALSE(first);
        first.reset();
    }
    EXPECT_EQ(object.count, 0);
    // Three references are taken on top of the first: by the copy, by retain and by the
    // assignment. Four come back: the one the assignment replaced, then those of retained, moved
    // and first. The second reset adds none.
    EXPECT_EQ(object.releases, 4);
    CmRef<CmRefCounted> none = CmRef<CmRefCounted>::retain(nullptr);
    EXPECT_FALSE(none);
}
