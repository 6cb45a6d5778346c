#include "framework/base/cmtorderedarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Compared by key only; tag tells equal records apart.
struct Rec
{
    int32_t key;
    int32_t tag;
    bool operator==(const Rec& o) const { return key == o.key; }
    bool operator<(const Rec& o) const { return key < o.key; }
};

std::vector<Rec> contents(CmTOrderedArray<Rec>& a)
{
    std::vector<Rec> out;
    for (int32_t i = 0; i < a.getCount(); ++i)
        out.push_back(a.at(i));
    return out;
}

std::vector<int32_t> keys(CmTOrderedArray<Rec>& a)
{
    std::vector<int32_t> out;
    for (const Rec& r : contents(a))
        out.push_back(r.key);
    return out;
}

std::vector<int32_t> tags(CmTOrderedArray<Rec>& a)
{
    std::vector<int32_t> out;
    for (const Rec& r : contents(a))
        out.push_back(r.tag);
    return out;
}

TEST(TypedOrderedArray, InsertsInOrderAndAfterEqualElements)
{
    CmTOrderedArray<Rec> a(0, 10);
    EXPECT_EQ(a.getSize(), 0);
    a.add(Rec{5, 1});
    EXPECT_EQ(a.getSize(), 10);
    a.add(Rec{1, 2});
    a.add(Rec{3, 3});
    EXPECT_EQ(keys(a), (std::vector<int32_t>{1, 3, 5}));
    a.add(Rec{3, 4});
    EXPECT_EQ(keys(a), (std::vector<int32_t>{1, 3, 3, 5}));
    EXPECT_EQ(a.at(2).tag, 4);
    a.add(Rec{5, 5});  // equal to the last: appended
    EXPECT_EQ(a.at(4).tag, 5);
    a.add(Rec{0, 6});  // below the first: moves everything up
    EXPECT_EQ(tags(a), (std::vector<int32_t>{6, 2, 3, 4, 1, 5}));
}

TEST(TypedOrderedArray, FindsTheFirstOfARun)
{
    CmTOrderedArray<Rec> a(0, 10);
    int32_t tag = 0;
    for (int32_t k : {2, 4, 4, 4, 7})
        a.add(Rec{k, ++tag});
    Rec* found = a.lookup(Rec{4, 0});
    EXPECT_EQ(found, &a.at(1));
    EXPECT_EQ(found->tag, 2);
    EXPECT_TRUE(a.contains(Rec{4, 0}));
    EXPECT_EQ(a.countOf(Rec{4, 0}), 3);
    EXPECT_TRUE(a.remove(Rec{4, 0}));
    EXPECT_EQ(tags(a), (std::vector<int32_t>{1, 3, 4, 5}));
}

// Runs of every length at every place: the search must land on the first.
TEST(TypedOrderedArray, LookupAnswersTheFirstOfTheRunWhateverItsPlace)
{
    for (int32_t before = 0; before < 6; ++before) {
        for (int32_t run = 1; run < 9; ++run) {
            for (int32_t after = 0; after < 6; ++after) {
                CmTOrderedArray<Rec> a(0, 4);
                int32_t tag = 0;
                for (int32_t i = 0; i < before; ++i)
                    a.add(Rec{i, ++tag});
                for (int32_t i = 0; i < run; ++i)
                    a.add(Rec{100, ++tag});
                for (int32_t i = 0; i < after; ++i)
                    a.add(Rec{200 + i, ++tag});
                Rec* found = a.lookup(Rec{100, 0});
                ASSERT_EQ(found, &a.at(before)) << before << " " << run << " " << after;
                ASSERT_EQ(found->tag, before + 1);
                ASSERT_FALSE(a.contains(Rec{150, 0}));
                ASSERT_EQ(a.lookup(Rec{-1, 0}), &a.at(-1));
            }
        }
    }
}

TEST(TypedOrderedArray, FixedCapacityRefusesAndKeepsItsElements)
{
    CmTOrderedArray<Rec> a(3, 0);
    for (int32_t k : {3, 1, 2})
        EXPECT_TRUE(a.add(Rec{k, k}));
    EXPECT_FALSE(a.add(Rec{0, 0}));
    EXPECT_EQ(keys(a), (std::vector<int32_t>{1, 2, 3}));
}

TEST(TypedOrderedArray, MissesAnswerTheNullElement)
{
    CmTOrderedArray<Rec> a(0, 10);
    EXPECT_EQ(a.lookup(Rec{1, 0}), &a.at(0));
    EXPECT_FALSE(a.contains(Rec{1, 0}));
    a.add(Rec{1, 9});
    EXPECT_EQ(a.lookup(Rec{1, 0})->tag, 9);
    EXPECT_TRUE(a.contains(Rec{1, 0}));
    Rec* miss = a.lookup(Rec{2, 0});
    EXPECT_EQ(miss, &a.at(-1));
    EXPECT_EQ(miss, &a.at(1));
    EXPECT_EQ(miss->key, 0);  // value-initialised
    EXPECT_EQ(miss->tag, 0);
    EXPECT_FALSE(a.removeAt(-1));
    EXPECT_FALSE(a.removeAt(1));
    EXPECT_FALSE(a.remove(Rec{2, 0}));
}

// A record whose own default construction sets its fields.
struct Dependency
{
    Dependency() : address(0xFFFFFFFFu), dependent(nullptr) {}
    Dependency(uint32_t a, void* d) : address(a), dependent(d) {}
    uint32_t address;
    void* dependent;
    bool operator==(const Dependency& o) const { return address == o.address; }
    bool operator<(const Dependency& o) const { return address < o.address; }
};

TEST(TypedOrderedArray, TheNullElementIsMadeByTheRecordsDefaultConstruction)
{
    CmTOrderedArray<Dependency> a(0, 10);
    int x = 0;
    a.add(Dependency(8, &x));
    a.add(Dependency(4, nullptr));
    EXPECT_EQ(a.lookup(Dependency(8, nullptr))->dependent, &x);
    Dependency* miss = a.lookup(Dependency(5, nullptr));
    EXPECT_EQ(miss->address, 0xFFFFFFFFu);
    EXPECT_EQ(miss, &a.at(2));
}

TEST(TypedOrderedArray, RemoveAllKeepsTheStorageForLaterAdds)
{
    CmTOrderedArray<Rec> a(0, 10);
    for (int32_t k = 0; k < 12; ++k)
        a.add(Rec{k, 0});
    a.removeAll();
    EXPECT_EQ(a.getSize(), 20);
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_TRUE(a.isEmpty());
    a.add(Rec{4, 0});
    a.add(Rec{2, 0});
    EXPECT_EQ(a.getSize(), 20);
    EXPECT_EQ(keys(a), (std::vector<int32_t>{2, 4}));
}

TEST(TypedOrderedArray, ResizeDropsTheGreatestAndZeroFreesTheStorage)
{
    CmTOrderedArray<Rec> a(0, 10);
    for (int32_t k : {7, 5, 3, 1})
        a.add(Rec{k, 0});
    EXPECT_TRUE(a.resize(2));
    EXPECT_EQ(a.getSize(), 2);
    EXPECT_EQ(keys(a), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(a.resize(0));
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_TRUE(a.add(Rec{9, 0}));
    EXPECT_EQ(a.getSize(), 10);
    EXPECT_FALSE(a.resize(-1));
}

TEST(TypedOrderedArray, CopyHasTheCapacityDeltaAndElementsInOrder)
{
    CmTOrderedArray<Rec> a(20, 3);
    a.add(Rec{3, 1});
    a.add(Rec{1, 2});
    a.add(Rec{3, 3});
    a.at(-1) = Rec{8, 8};
    CmTOrderedArray<Rec> copy(a);
    EXPECT_EQ(copy.getSize(), 20);
    EXPECT_EQ(tags(copy), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(copy.at(-1).key, 0);
    for (int32_t k = 0; k < 18; ++k)
        copy.add(Rec{k, 0});
    EXPECT_EQ(copy.getSize(), 23);
}

TEST(TypedOrderedArray, NewInstanceIsEmptyWithCapacityZeroAndDeltaTen)
{
    CmTOrderedArray<Rec> a(50, 0);
    CmTOrderedArray<Rec>* fresh = a.newInstance();
    EXPECT_EQ(fresh->getSize(), 0);
    EXPECT_TRUE(fresh->add(Rec{1, 0}));
    EXPECT_EQ(fresh->getSize(), 10);
    delete fresh;
}

TEST(TypedOrderedArray, IteratorWalksAscendingAndBackInReverse)
{
    CmTOrderedArray<Rec> empty(0, 10);
    CmTIterator<Rec>* it = empty.newIterator();
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(&it->next(), &empty.at(0));
    delete it;

    CmTOrderedArray<Rec> a(0, 10);
    int32_t tag = 0;
    for (int32_t k : {2, 1, 2, 3, 2})
        a.add(Rec{k, ++tag});
    it = a.newIterator();
    std::vector<int32_t> up, down;
    while (!it->isDone())
        up.push_back(it->next().tag);
    it->last();
    while (!it->isDone())
        down.push_back(it->previous().tag);
    delete it;
    EXPECT_EQ(up, (std::vector<int32_t>{2, 1, 3, 5, 4}));
    EXPECT_EQ(down, (std::vector<int32_t>{4, 5, 3, 1, 2}));
}

TEST(TypedOrderedArray, RemoveCurrentOnTheSecondOfTwoEqualsRemovesTheFirst)
{
    CmTOrderedArray<Rec> a(0, 10);
    a.add(Rec{1, 1});
    a.add(Rec{1, 2});
    CmTIterator<Rec>* it = a.newIterator();
    it->next();
    ASSERT_EQ(it->current().tag, 2);
    EXPECT_TRUE(a.removeCurrent(*it));
    delete it;
    EXPECT_EQ(tags(a), (std::vector<int32_t>{2}));
}

TEST(TypedOrderedArray, AppendAllPlacesElementsOfAnySourceInOrder)
{
    CmTOrderedArray<Rec> a(0, 10), b(0, 10);
    for (int32_t k : {5, 1, 4})
        a.add(Rec{k, 0});
    for (int32_t k : {3, 6, 0})
        b.add(Rec{k, 0});
    a.appendAll(b);
    EXPECT_EQ(keys(a), (std::vector<int32_t>{0, 1, 3, 4, 5, 6}));
    a.appendAll(a);
    EXPECT_EQ(a.getCount(), 12);
}

TEST(TypedOrderedArray, AddingOwnElementStoresItsValue)
{
    CmTOrderedArray<Rec> a(2, 10);
    a.add(Rec{1, 1});
    a.add(Rec{2, 2});
    EXPECT_TRUE(a.add(a.at(0)));  // refers into the storage that grows and shifts
    EXPECT_EQ(tags(a), (std::vector<int32_t>{1, 1, 2}));
}

class Refusing : public CmTOrderedArray<Rec>
{
public:
    Refusing() : CmTOrderedArray<Rec>(0, 10) {}
    int32_t findInsertIndex(const Rec& value) override
    {
        return value.key < 0 ? -1 : CmTOrderedArray<Rec>::findInsertIndex(value);
    }
};

TEST(TypedOrderedArray, AnInsertIndexOfMinusOneRefusesTheValue)
{
    Refusing a;
    EXPECT_TRUE(a.add(Rec{1, 0}));
    EXPECT_FALSE(a.add(Rec{-1, 0}));
    EXPECT_EQ(a.getCount(), 1);
}

// Against a model: a stable multiset where insertion goes after equals.
TEST(TypedOrderedArray, MatchesAModelThroughRandomAddsAndRemoves)
{
    CmTOrderedArray<Rec> a(0, 10);
    std::vector<Rec> model;
    std::mt19937 rng(424242u);
    int32_t tag = 0;
    for (int op = 0; op < 5000; ++op) {
        int32_t key = int32_t(rng() % 60);
        unsigned kind = rng() % 10;
        if (kind < 6) {
            Rec r{key, ++tag};
            ASSERT_TRUE(a.add(r));
            model.insert(std::upper_bound(model.begin(), model.end(), r), r);
        } else if (kind < 8) {
            auto it = std::find(model.begin(), model.end(), Rec{key, 0});
            ASSERT_EQ(a.remove(Rec{key, 0}), it != model.end());
            if (it != model.end())
                model.erase(it);
        } else {
            int32_t pos = model.empty() ? 0 : int32_t(rng() % model.size());
            ASSERT_EQ(a.removeAt(pos), !model.empty());
            if (!model.empty())
                model.erase(model.begin() + pos);
        }
        auto first = std::lower_bound(model.begin(), model.end(), Rec{key, 0});
        bool present = first != model.end() && first->key == key;
        ASSERT_EQ(a.contains(Rec{key, 0}), present);
        Rec* found = a.lookup(Rec{key, 0});
        if (present)
            ASSERT_EQ(found->tag, first->tag);
        else
            ASSERT_EQ(found, &a.at(-1));
    }
    ASSERT_EQ(a.getCount(), int32_t(model.size()));
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(a.at(int32_t(i)).tag, model[i].tag);
}

// A comparison that answers at random (some comparisons in the system are
// not transitive): every search must stay inside the elements.
struct FickleElement
{
    int32_t v;
    static std::mt19937& rng()
    {
        static std::mt19937 r(99);
        return r;
    }
    bool operator==(const FickleElement& o) const { return v == o.v && rng()() % 2; }
    bool operator<(const FickleElement&) const { return rng()() % 2; }
};

TEST(TypedOrderedArray, StaysInBoundsWhateverTheComparisonAnswers)
{
    CmTOrderedArray<FickleElement> a(0, 10);
    for (int32_t i = 0; i < 3000; ++i) {
        ASSERT_TRUE(a.add(FickleElement{i % 37}));
        FickleElement* f = a.lookup(FickleElement{i % 11});
        ASSERT_TRUE(f == &a.at(-1) || (f >= &a.at(0) && f <= &a.at(a.getCount() - 1)));
        a.contains(FickleElement{i % 13});
        if (i % 4 == 0)
            a.remove(FickleElement{i % 37});
    }
    int32_t walked = 0;
    CmTIterator<FickleElement>* it = a.newIterator();
    while (!it->isDone()) {
        it->next();
        ++walked;
    }
    delete it;
    EXPECT_EQ(walked, a.getCount());
}

} // namespace
