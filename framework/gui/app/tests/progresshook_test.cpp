#include "framework/core/ftypesstring.h"
#include "framework/gui/app/uprogresshook.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A hook that reports to values of its own, as the shell's hooks do.
class ValueHook : public UProgressHook
{
public:
    ValueHook()
    {
        progressValue = new UIntValue(0, 1000);
        textValue = new UStringValue;
    }
    ~ValueHook() override
    {
        progressValue->release();
        textValue->release();
    }

    std::string text() const
    {
        FTypes::String t;
        textValue->toString(t);
        return t.text();
    }
};

TEST(ProgressHook, WithoutValuesReportingDoesNothing)
{
    UProgressHook hook;
    EXPECT_FALSE(hook.isActive());
    hook.setMin(5);
    hook.setMax(10);
    hook.setValue(7);
    hook.addValue(3);
    hook.setText("ignored");
    EXPECT_EQ(hook.getValue(), 0);
    EXPECT_EQ(hook.getProgressValue(), nullptr);
    EXPECT_EQ(hook.getDivisor(), 1);
    hook.setDivisor(4096);
    EXPECT_EQ(hook.getDivisor(), 4096);
}

TEST(ProgressHook, NestingCancelFlagAndAbortedState)
{
    UProgressHook hook;
    hook.begin();
    hook.begin();
    EXPECT_TRUE(hook.isActive());
    hook.end();
    EXPECT_TRUE(hook.isActive());
    hook.end();
    EXPECT_FALSE(hook.isActive());

    EXPECT_FALSE(hook.isCanceled()) << "no flag, no cancelling";
    bool cancel = false;
    hook.setCancelFlag(&cancel);
    EXPECT_EQ(hook.getCancelFlag(), &cancel);
    EXPECT_FALSE(hook.isCanceled());
    cancel = true;
    EXPECT_TRUE(hook.isCanceled());
    hook.setCancelFlag(nullptr);
    EXPECT_FALSE(hook.isCanceled());

    // The aborted state is a value of its own, apart from the flag.
    EXPECT_FALSE(hook.isAborted());
    hook.setAborted(true);
    EXPECT_TRUE(hook.isAborted());
    EXPECT_FALSE(hook.isCanceled());
    hook.setAborted(false);
    EXPECT_FALSE(hook.isAborted());
}

TEST(ProgressHook, ValuesTakeRangeValueAndText)
{
    ValueHook hook;
    hook.setMin(10);
    hook.setMax(20);
    hook.setValue(15);
    EXPECT_EQ(hook.getValue(), 15);
    hook.addValue(3);
    EXPECT_EQ(hook.getValue(), 18);
    hook.addValue(100);
    EXPECT_EQ(hook.getValue(), 20) << "the progress value keeps its range";
    hook.setValue(-4);
    EXPECT_EQ(hook.getValue(), 10);
    hook.setText("Copying");
    EXPECT_EQ(hook.text(), "Copying");
    hook.setText(nullptr);
    EXPECT_EQ(hook.text(), "");
}

TEST(ProgressHook, ProxyForwardsEverything)
{
    ValueHook outer;
    UProgressProxyHook proxy(&outer);
    bool cancel = false;
    proxy.setCancelFlag(&cancel);
    EXPECT_EQ(outer.getCancelFlag(), &cancel);
    proxy.begin();
    EXPECT_TRUE(outer.isActive());
    EXPECT_TRUE(proxy.isActive());
    proxy.setMax(500);
    proxy.setValue(200);
    proxy.addValue(50);
    EXPECT_EQ(outer.getValue(), 250);
    EXPECT_EQ(proxy.getValue(), 250);
    proxy.setText("step");
    EXPECT_EQ(outer.text(), "step");
    proxy.setAborted(true);
    EXPECT_TRUE(outer.isAborted());
    outer.setDivisor(8);
    EXPECT_EQ(proxy.getDivisor(), 8);
    cancel = true;
    EXPECT_TRUE(proxy.isCanceled());
    proxy.end();
    EXPECT_FALSE(outer.isActive());
}

TEST(ProgressHook, LocalHookCountsFromItsBase)
{
    ValueHook outer;
    outer.setMax(1000);
    outer.setText("Extracting");
    outer.setValue(300);
    UFileArchiveLocalHook local(&outer, 300);
    EXPECT_EQ(local.getValue(), 0);

    // What one file's copy does to its hook.
    local.begin();
    local.setMin(0);
    local.setMax(120);
    local.setText("Copying File: a.wav");
    local.setValue(0);
    local.setValue(100);
    local.addValue(20);
    local.end();

    EXPECT_EQ(outer.getValue(), 420) << "the file's bytes extend the whole job";
    EXPECT_EQ(local.getValue(), 120);
    EXPECT_EQ(outer.text(), "Extracting") << "the file's text is not shown";
    EXPECT_EQ(outer.getProgressValue()->getMax(), 1000) << "nor its range";
    EXPECT_FALSE(outer.isActive());

    bool cancel = true;
    outer.setCancelFlag(&cancel);
    EXPECT_TRUE(local.isCanceled());
}

} // namespace
