// Parameter changes and display reads from another thread while blocks run.
#include "sampler/effects/fxdelays.h"
#include "sampler/effects/fxreverbs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Most useful under a thread checker, since little is asserted about the sound: one thread posts
// and reads while this one renders.
TEST(FXThreads, PostedChangesAndDisplaysRaceWithNoBlock)
{
    for (int32_t id : { 1, 5, 6, 10, 11, 12, 13, 20, 23, 30, 40, 50, 51, 55, 71, 72, 80, 81, 85, 90, 91, 92, 95, 100,
             101, 102, 103, 110 }) {
        SCOPED_TRACE(id);
        std::unique_ptr<FX> fx = createEffect(id, nullptr, 0, nullptr);
        fx->setSampleRate(22050.0f);
        std::atomic<bool> done { false };
        std::thread editor([&] {
            char text[kFXTextSize];
            for (int round = 0; round < 300; ++round) {
                for (int32_t i = 0; i < kFXNumParams; ++i) {
                    fx->postParameter(i, float((round + i) % 11) * 0.1f);
                    fx->getParameterDisplay(i, text, sizeof text);
                    fx->getParameterName(i, text, sizeof text);
                    (void)fx->getParameter(i);
                }
            }
            done = true;
        });
        std::vector<float> l(128, 0.1f), r(128, -0.1f);
        float* pair[2] = { l.data(), r.data() };
        int blocks = 0;
        // Renders for as long as the editor runs, and at least 50 blocks if it finishes early.
        while (!done || blocks < 50) {
            fx->process(pair, 128, 0.0, nullptr);
            ++blocks;
        }
        editor.join();
        // After the join nothing more is posted, so this block can take in whatever was still
        // waiting.
        fx->process(pair, 128, 0.0, nullptr);
        // The last round is 299, and 299 % 11 = 2, so slot 0 must end at 2 * 0.1f.
        EXPECT_EQ(fx->getParameter(0), float((299 + 0) % 11) * 0.1f);
    }
}
