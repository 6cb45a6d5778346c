// Two instances of the full plug-in (the sampler's editor with its import
// pages) opened at once from two threads, and closed so, as some hosts do:
// the module's entry, its open and its close take one module-wide lock, so
// what every instance shares (the import pages' list and their volume
// poller, the module's application, the settings pool) is made once and is
// never touched by two threads at once. ThreadSanitizer reports any race,
// the leak checker a shared object made twice. The rounds run in a process
// of their own (the test program started again): instances first opened on
// other threads leave the process's GUI state to no later test.
#include "platform/aukit/testhost/testhost.h"
#include "platform/sys/tests/childwait.h"
#include "sampler/browser/importcontroller.h"
#include "sampler/editor/controllers/briselfulleditor.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/pluginui/tests/pluginui_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

intptr_t parallelOpenHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Runs `step` for both instances on two threads that start it together.
template <class Step>
void onTwoThreads(Step step)
{
    std::atomic<int32_t> waiting { 2 };
    auto run = [&](int32_t which) {
        --waiting;
        while (waiting.load() > 0)
            std::this_thread::yield();
        step(which);
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
}

constexpr const char* kParallelOpensChild = "BRISEL_PARALLEL_OPENS_CHILD";

// Twenty rounds of two instances opened together and closed together.
class ParallelOpensRounds : public ::testing::Test
{
public:
    void TestBody() override;
};

void ParallelOpensRounds::TestBody()
{
    auto home = std::make_unique<platform::aukit::TemporaryHome>();
    pluginuitest::pluginUIHeadless();
    // As the module's entry sets itself up.
    setPluginEditorFactory(&BriselFullEditor::make);
    ImportController::install();
    for (int32_t round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        AEffect* effects[2] = {};
        onTwoThreads([&](int32_t which) { effects[which] = BriselVstPluginMain(&parallelOpenHost); });
        ASSERT_NE(effects[0], nullptr);
        ASSERT_NE(effects[1], nullptr);
        EXPECT_NE(effects[0], effects[1]);
        EXPECT_EQ(getPluginInstanceCount(), 2);
        onTwoThreads([&](int32_t which) { effects[which]->dispatcher(effects[which], effClose, 0, 0, nullptr, 0); });
        EXPECT_EQ(getPluginInstanceCount(), 0);
    }
    setPluginEditorFactory(nullptr);
    pluginuitest::pluginUIPump();
}

// Registered only in the child, so that no other run lists it.
[[maybe_unused]] const bool gParallelOpensChildRegistered = std::getenv(kParallelOpensChild)
    && (::testing::RegisterTest("ParallelOpensChild", "TwentyRounds", nullptr, nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new ParallelOpensRounds; }),
        true);

} // namespace

TEST(ParallelOpens, TwoInstancesOpenedAndClosedAtOnceFromTwoThreadsShareTheModulesObjects)
{
    if (std::getenv(kParallelOpensChild))
        GTEST_SKIP() << "the child's own run";
    childwait::Launch launch;
    launch.argv = { "/proc/self/exe", "--gtest_filter=ParallelOpensChild.*" };
    launch.set = { { kParallelOpensChild, "1" } };
    launch.unset = { "DISPLAY" };
    launch.err = ""; // a sanitizer's report shows in this test's output
    int status = -1;
    const std::string output = childwait::output(launch, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}
