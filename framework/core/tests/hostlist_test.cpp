/*
 * Checks that a host list keeps one reference per entry, whether filled directly, copied from
 * another list or made by interface id.
 */
#include "framework/core/fhostclasses.h"
#include "framework/core/uhostlist.h"

#include <gtest/gtest.h>

namespace {

TEST(HostList, HoldsOneReferencePerEntryAndReleasesItWhenRemoved)
{
    auto* a = new CmObject;
    auto* b = new CmObject;
    auto* list = new UHostList;
    list->add(a);
    list->add(b);
    list->add(nullptr);
    EXPECT_EQ(list->getCount(), 2);
    // One reference from creation and one from the list; the null added above made no entry.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(list->at(0), static_cast<FUnknown*>(a));
    EXPECT_EQ(list->at(2), nullptr);
    EXPECT_EQ(list->at(-1), nullptr);

    auto* copy = new UHostList(static_cast<IList*>(list));
    EXPECT_EQ(copy->getCount(), 2);
    EXPECT_EQ(a->getRefCount(), 3);
    EXPECT_EQ(list->remove(a), kResultOk);
    EXPECT_EQ(list->remove(a), kResultFalse);
    // Of the three, the removal gave back one: the test's and the copy's remain.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(list->at(0), static_cast<FUnknown*>(b));
    list->release();
    copy->release();
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
    a->release();
    b->release();
}

TEST(HostList, MadeThroughTheHostClassesByTheListId)
{
    // Registration comes first, so that the host classes know a class for the list id.
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(IList::iid);
    ASSERT_NE(made, nullptr);
    IList* list = nullptr;
    ASSERT_EQ(made->queryInterface(IList::iid, reinterpret_cast<void**>(&list)), kResultOk);
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_NE(cmCast<UHostList>(made), nullptr);
    // The query added a reference of its own, so two releases are due; the cast added none.
    list->release();
    made->release();
}

} // namespace
