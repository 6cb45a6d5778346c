#include "framework/core/fmessage.h"
#include "sampler/editor/controllers/vsdiagnostics.h"
#include "sampler/pluginui/tests/pluginui_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorDiagnostics, TwoViewsShareOneIdleCountAndAFrozenViewPaintsNothing)
{
    pluginuitest::pluginUIHeadless();
    VsDiagnostics::resetIdleCounter();
    auto* a = new VsDiagnostics(URect(0, 0, 10, 10), 0, nullptr, nullptr);
    auto* b = new VsDiagnostics(URect(0, 0, 10, 10), 0, nullptr, nullptr);
    FMessage idle("Idle");
    // Each pass of the process goes to both views: only every second count marks.
    std::vector<bool> marks;
    for (int32_t pass = 0; pass < 2; ++pass) {
        a->setDirty(false);
        b->setDirty(false);
        EXPECT_EQ(a->receiveMessage(&idle), 1);
        EXPECT_EQ(b->receiveMessage(&idle), 1);
        marks.push_back(a->isDirty());
        marks.push_back(b->isDirty());
    }
    EXPECT_EQ(marks, (std::vector<bool> { true, false, true, false }));

    CDrawContext context;
    a->draw(&context);
    EXPECT_EQ(a->getPaintCount(), 1);
    a->mouse(&context, UPoint(1, 1));
    EXPECT_TRUE(a->isFrozen());
    a->draw(&context);
    EXPECT_EQ(a->getPaintCount(), 1);
    a->mouse(&context, UPoint(1, 1));
    a->draw(&context);
    EXPECT_EQ(a->getPaintCount(), 2);
    a->release();
    b->release();
}

} // namespace
