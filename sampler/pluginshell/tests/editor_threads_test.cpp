#include "plugin_test_support.h"

#include "sampler/engine/ivseditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace plugintest {

namespace {

// Counts the parameter changes it is shown, on the thread that shows them.
class EditorThreadsRecorder : public IVsEditor
{
public:
    void notify(int32_t) override { }
    void parameterChanged(int32_t index, float value) override
    {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_TRUE(index == 0 || index == 2) << index;
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << value;
        ++shown[index == 0 ? 0 : 1];
    }
    void targetChanged(int32_t, float) override { ADD_FAILURE() << "no target was moved"; }
    void notePlayed(int32_t, int32_t, int32_t, bool) override { }
    void showKey(int32_t, int32_t, int32_t, bool) override { }
    void showPitchBend(int32_t, float) override { }
    void showModWheel(int32_t, float) override { }
    void showPedal(int32_t, int32_t, bool) override { }
    void releaseAllKeys() override { }
    void learnController(int32_t, int32_t, float) override { }
    void instrumentOpened(bool) override { }
    bool suspendUpdates(bool) override { return false; }
    bool fileLoaded(const VstPath&, bool) override { return true; }
    int32_t askOutputConfiguration(int32_t, int32_t, int32_t) override { return 0; }
    int32_t getStoredState() override { return 0; }
    void setStoredState(int32_t) override { }
    void setVoiceBufferSize() override { }
    void refreshStatus() override { }
    int32_t getHostMode() override { return 2; }

    std::thread::id mainThread = std::this_thread::get_id();
    int32_t shown[2] = {};
};

class EditorThreadsSampler : public VstSampler
{
public:
    EditorThreadsSampler()
        : VstSampler(nullptr, 1, 3920)
    {
    }
    IVsEditor* getEditor() override { return &recorder; }
    EditorThreadsRecorder recorder;
};

} // namespace

// Automation from two threads at once while the main thread hands the
// changes over: each change is shown at most once, on the main thread, and
// a change that meets the other thread posting is dropped, never torn.
TEST(EditorThreads, ParameterChangesFromTwoThreadsReachTheEditorOnTheMainThread)
{
    Bundle bundle;
    EditorThreadsSampler sampler;
    sampler.open();
    constexpr int32_t kChanges = 20000;
    std::atomic<int32_t> running { 2 };
    auto automate = [&](int32_t index) {
        for (int32_t i = 0; i < kChanges; ++i)
            sampler.setParameter(index, float(i % 101) / 100.0f);
        --running;
    };
    std::thread a(automate, 0);
    std::thread b(automate, 2);
    while (running.load() > 0)
        sampler.serviceEngine();
    a.join();
    b.join();
    sampler.serviceEngine();
    EXPECT_LE(sampler.recorder.shown[0], kChanges);
    EXPECT_LE(sampler.recorder.shown[1], kChanges);
    EXPECT_GT(sampler.recorder.shown[0] + sampler.recorder.shown[1], 0);
}

} // namespace plugintest
