// Step edits on the main thread while note-ons read the steps.
#include "sampler/voicedata/alternate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(AlternateThreads, ReadDuringAnEditFindsNoStepInsteadOfAFreedOne)
{
    // One thread edits while another plays: checked by the sanitizers.
    Alternate a;
    a.addStep("a", 0);
    a.addStep("b", 1);
    a.addStep("c", 2);
    std::atomic<bool> done { false };
    std::thread notes([&] {
        while (!done.load()) {
            int32_t v = a.currentValue(60);
            EXPECT_GE(v, -1);
            EXPECT_LE(v, 2);
            a.selectByKeySwitch(1);
        }
    });
    for (int32_t i = 0; i < 2000; ++i) {
        a.addStep("d", int16_t(i % 3));
        a.moveStep(0, 2);
        a.removeStep(a.getCount() - 1, true);
    }
    done = true;
    notes.join();
}
