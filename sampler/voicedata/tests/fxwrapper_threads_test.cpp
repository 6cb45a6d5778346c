// Parameters set and texts read on one thread while blocks run on another.
#include "fxwrappertesthelpers.h"
#include "sampler/voicedata/fxwrapper.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// The finite check is the only assertion on values; the rest of the test's worth is in overlapping
// the calls, so that a thread sanitizer can see any data race between them.
TEST(FXWrapperThreads, ParametersAndTextsWhileBlocksRun)
{
    for (int32_t id : { 10, 40, 71, 91 }) {
        VsEffectRegistryEntry entry;
        entry.factoryId = id;
        auto* w = static_cast<FXWrapper*>(createEffectWrapper(entry));
        ASSERT_NE(w, nullptr);
        VsEffectSlots bank(4, 0);
        bank.setSampleRate(44100.0f, 128);
        // The bank takes the reference, so w stays valid until the bank goes out of scope, which
        // is after the join.
        bank.setEffect(0, w);
        bank.setAllActive(true);
        std::atomic<bool> done { false };
        std::thread render([&] {
            std::vector<float> left(128, 0.25f), right(128, -0.25f);
            float* pair[2] = { left.data(), right.data() };
            double position = 0.0;
            // Runs at least 50 blocks, even if the setting loop finishes before this thread gets
            // going.
            for (int32_t block = 0; !done.load() || block < 50; ++block) {
                // The tempo alternates between 96 and 120, so every block brings a tempo change.
                bank.process(pair, nullptr, 128, block % 2 ? 120.0 : 96.0, position);
                position += 0.01;
            }
        });
        char text[VsEffect::kTextSize];
        for (int32_t round = 0; round < 400; ++round) {
            int32_t p = round % w->getNumParameters();
            w->setParameter(p, float(round % 10) / 9.0f);
            w->getParameterName(p, text);
            w->getParameterDisplay(p, text);
            EXPECT_TRUE(std::isfinite(w->getParameter(p)));
        }
        done = true;
        render.join();
    }
}
