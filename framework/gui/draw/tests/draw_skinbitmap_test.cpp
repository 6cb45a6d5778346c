// Skin-bound bitmaps and bitmap collections, against a stand-in skin builder.
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/draw/uskinbitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps the registered dependents and answers lookups from two maps that the tests fill by hand. A
// lookup hands out the stored pointer without adding a reference, so whoever keeps the bitmap must
// take one.
class FakeSkin : public USkinServices
{
public:
    void addSkinDependent(ISkinDependent* d) override { dependents.push_back(d); }
    void removeSkinDependent(ISkinDependent* d) override
    {
        auto it = std::find(dependents.begin(), dependents.end(), d);
        if (it != dependents.end())
            dependents.erase(it);
    }
    bool hasBuilder() override { return builder; }
    bool hasDescription() override { return description; }
    UBitmap* findSkinBitmap(const char* name) override
    {
        auto it = bitmaps.find(name);
        return it == bitmaps.end() ? nullptr : it->second;
    }
    UBitmapCollection* findSkinBitmapCollection(const char* name) override
    {
        auto it = collections.find(name);
        return it == collections.end() ? nullptr : it->second;
    }
    void notify()
    {
        // Walks a copy of the list, so a dependent may register or unregister from within
        // skinChanged without upsetting the loop.
        for (ISkinDependent* d : std::vector<ISkinDependent*>(dependents))
            d->skinChanged();
    }

    bool builder = false;
    bool description = false;
    std::vector<ISkinDependent*> dependents;
    std::map<std::string, UBitmap*> bitmaps;
    std::map<std::string, UBitmapCollection*> collections;
};

class DrawSkinBitmap : public ::testing::Test
{
protected:
    void SetUp() override { USkinServices::set(&skin); }
    void TearDown() override
    {
        // The skin is a member and dies with the fixture, so the global pointer to it is cleared
        // here.
        USkinServices::set(nullptr);
        // An entry still in a map owns its creating reference. A test that erases an entry must
        // release the object itself, as the map holds bare pointers.
        for (auto& [name, b] : skin.bitmaps)
            b->release();
        for (auto& [name, c] : skin.collections)
            c->release();
    }
    FakeSkin skin;
};

TEST_F(DrawSkinBitmap, FollowsTheSkinAcrossChanges)
{
    USkinBitmap bitmap("knob");
    EXPECT_FALSE(bitmap.isValid());
    EXPECT_EQ(bitmap.getWidth(), 0);
    URect r;
    bitmap.getRect(r);
    EXPECT_TRUE(r == URect(0, 0, 0, 0));
    EXPECT_FALSE(bitmap.drawTo(nullptr, r, r, UBitmap::kModeCopy));
    // The constructor registered the bitmap, although there was no builder to ask yet.
    ASSERT_EQ(skin.dependents.size(), 1u);

    skin.builder = true;
    auto* first = new UDIBitmap(UPoint(12, 7));
    skin.bitmaps["knob"] = first;
    skin.notify();
    EXPECT_TRUE(bitmap.isValid());
    EXPECT_EQ(bitmap.getWidth(), 12);
    EXPECT_EQ(bitmap.getHeight(), 7);
    // One reference is the map's from creation, the other was taken by the skin bitmap when it was
    // notified.
    EXPECT_EQ(first->getRefCount(), 2);

    // A clone keeps its bitmap through later skins and is not told.
    auto* copy = bitmap.clone();
    EXPECT_EQ(skin.dependents.size(), 1u);
    EXPECT_EQ(copy->getSkinBitmap(), first);

    // The creating reference now rests with first, which is released at the end of the test.
    skin.bitmaps.erase("knob");
    skin.notify();
    EXPECT_FALSE(bitmap.isValid());
    EXPECT_EQ(copy->getWidth(), 12);
    copy->release();
    first->release();
}

TEST_F(DrawSkinBitmap, DestroyedBitmapLeavesTheList)
{
    {
        USkinBitmap a("a");
        USkinBitmapCollection c("c");
        EXPECT_EQ(skin.dependents.size(), 2u);
    }
    EXPECT_TRUE(skin.dependents.empty());
}

TEST_F(DrawSkinBitmap, CollectionSelectsAndBounds)
{
    // The collection takes over the creating reference: the count is 2 while the clone lives and 1
    // after it, with no release in this test.
    UBitmapCollection c(new UDIBitmap(UPoint(1, 1)));
    c.appendBitmap(new UDIBitmap(UPoint(2, 2)));
    EXPECT_EQ(c.getCount(), 2);
    EXPECT_EQ(c.getCurrent(), c.getAt(0));
    EXPECT_TRUE(c.select(1));
    EXPECT_EQ(c.getCurrent()->getWidth(), 2);
    // An index out of range is accepted in a filled collection and means that no bitmap is
    // current.
    EXPECT_TRUE(c.select(-1));
    EXPECT_EQ(c.getCurrent(), nullptr);
    EXPECT_TRUE(c.select(2));
    EXPECT_EQ(c.getCurrent(), nullptr);
    EXPECT_EQ(c.getAt(2), nullptr);

    c.select(1);
    auto* copy = c.clone();
    // The clone takes over the selection and shares the bitmaps instead of copying them.
    EXPECT_EQ(copy->getCurrent(), c.getAt(1));
    EXPECT_EQ(c.getAt(0)->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(c.getAt(0)->getRefCount(), 1);
}

TEST_F(DrawSkinBitmap, CollectionOfResourceNumbers)
{
    // The zero ends the list and is not a bitmap itself, so both constructions give 300, 301 and
    // 302.
    const int32_t numbers[] = { 300, 301, 302, 0 };
    UBitmapCollection listed(numbers, nullptr);
    UBitmapCollection counted(300, 3, nullptr);
    for (UBitmapCollection* c : { &listed, &counted }) {
        ASSERT_EQ(c->getCount(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(dynamic_cast<UBitmapResource*>(c->getAt(i))->getNumber(), 300 + i);
        EXPECT_EQ(c->getCurrent(), c->getAt(0));
    }
    UBitmapCollection none(300, 0, nullptr);
    EXPECT_EQ(none.getCount(), 0);
    EXPECT_EQ(none.getCurrent(), nullptr);
}

TEST_F(DrawSkinBitmap, SkinCollectionIsEmptyUntilTheFirstNotice)
{
    skin.builder = skin.description = true;
    skin.collections["strip"] = new UBitmapCollection(new UDIBitmap(UPoint(3, 3)));
    // The flags and the entry are in place before construction, and still nothing is fetched until
    // skinChanged is called.
    USkinBitmapCollection c("strip");
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(c.getCount(), 0);
    skin.notify();
    EXPECT_EQ(c.getCount(), 1);
    EXPECT_EQ(c.getCurrent()->getWidth(), 3);
    // Without a description nothing changes.
    skin.description = false;
    skin.notify();
    EXPECT_EQ(c.getCount(), 1);
    skin.description = true;
    // The map's reference is given back before the entry goes, since the fixture will no longer
    // find it there.
    skin.collections.at("strip")->release();
    skin.collections.erase("strip");
    skin.notify();
    EXPECT_EQ(c.getCount(), 0);
    // Unlike a filled collection, an empty one refuses a selection.
    EXPECT_FALSE(c.select(0));
}

} // namespace
