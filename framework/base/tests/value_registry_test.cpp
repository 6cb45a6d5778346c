/*
 * Finds value classes by name in FClassRegistry, and the date and time classes by interface id in
 * FHostClasses, and checks the fresh objects both hand out. The first test makes no start-up call,
 * while the second runs the start-up registrations before it asks FHostClasses. Created objects
 * belong to the test, which gives them back with release.
 */
#include "framework/base/cmobject.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueRegistry, ValueClassesAreFoundWithCmObjectAsParent)
{
    for (const char* name : { "CmDate", "CmTime", "CmTokens", "CmUID", "CmDelegatingUnknown", "CmVariant",
                              "CmRegularExpression", "FPointer", "FIndex" }) {
        const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(name);
        ASSERT_NE(c, nullptr) << name;
        ASSERT_NE(c->getParent(), nullptr) << name;
        EXPECT_STREQ(c->getParent()->getName(), "CmObject") << name;
        EXPECT_EQ(c->getVersion(), 0) << name;
        CmObject* o = FClassRegistry::createInstance(name);
        ASSERT_NE(o, nullptr) << name;
        // A new instance carries one reference, so the single release below ends its life.
        EXPECT_EQ(o->getRefCount(), 1) << name;
        EXPECT_TRUE(o->isTypeOf(name)) << name;
        EXPECT_TRUE(o->isKindOf("CmObject")) << name;
        EXPECT_EQ(o->getClass(), c) << name;
        o->release();
    }
}

} // namespace

#include "framework/base/cmtime.h"
#include "framework/core/fhostclasses.h"

namespace {

TEST(ValueRegistry, DateAndTimeAreHostClassesAfterStartUp)
{
    runStartupRegistrations();
    FUnknown* date = FHostClasses::createInstance(IDate::iid);
    ASSERT_NE(date, nullptr);
    int32_t year = -1;
    // The static_cast from FUnknown fits because the object was asked for by the id of IDate.
    EXPECT_EQ(static_cast<IDate*>(date)->getYear(year), kResultOk);
    auto* d = cmCast<CmDate>(date);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getDayNumber(), 0u);
    EXPECT_EQ(d->getRefCount(), 1);
    date->release();

    FUnknown* time = FHostClasses::createInstance(ITime::iid);
    ASSERT_NE(time, nullptr);
    auto* t = cmCast<CmTime>(time);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getSeconds(), 0u);
    time->release();
}

} // namespace
