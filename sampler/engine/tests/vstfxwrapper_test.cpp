/*
 * Checks the adapter that lets a plug-in serve as an effect in a slot. A probe plug-in stands
 * behind the wrapper, logs the calls that reach it and keeps its parameter values where the tests
 * can read them. Each test builds a wrapper that owns a new probe, calls the wrapper, then
 * inspects the log, the values or the audio buffers. The order of log entries matters, since the
 * plug-in must be suspended before its settings change and resumed afterwards.
 */
#include "sampler/pluginbase/cplugin.h"
#include "sampler/engine/vstfxwrapper.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A plug-in effect with three parameters (a gain in dB among them) that
// logs the calls the wrapper makes.
class VstFxWrapperProbe : public CPlugIn
{
public:
    VstFxWrapperProbe() : CPlugIn(nullptr, 1, 3) { ++alive; }
    ~VstFxWrapperProbe() override { --alive; }

    void suspend() override { log.push_back("suspend"); }
    void resume() override { log.push_back("resume"); }
    void setBlockSize(int32_t frames) override { log.push_back("block " + std::to_string(frames)); }
    // Logged as a whole number so that the entry can be compared as plain text.
    void setSampleRate(float rate) override { log.push_back("rate " + std::to_string(int32_t(rate))); }
    void setParameter(int32_t index, float value) override { values[index] = value; }
    float getParameter(int32_t index) override { return values[index]; }
    void getParameterName(int32_t index, char* text) override
    {
        static const char* const names[] = { "Gain", "A name far longer than any slot text can hold", "Pan" };
        // The copy has no bound, so the caller's buffer must hold the longest name, 45 characters
        // and its terminator, even though the slot text is shorter.
        std::strcpy(text, names[index]);
    }
    void getParameterDisplay(int32_t index, char* text) override
    {
        // Gain maps 0..1 to -12..12, so 0.75 reads 24 * 0.75 - 12 = 6.0. The other two show as
        // percentages.
        std::snprintf(text, 32, "%.1f", index == 0 ? 24.0f * values[0] - 12.0f : 100.0f * values[index]);
    }
    void getParameterLabel(int32_t index, char* text) override { std::strcpy(text, index == 0 ? " dB" : ""); }
    bool string2parameter(int32_t index, const char* text) override
    {
        values[index] = float(std::atof(text));
        return true;
    }
    void processReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        // In-place processing can arrive as one pointer array for both sides or as two arrays
        // naming the same channels, and either counts.
        sameBuffers = inputs == outputs || (inputs[0] == outputs[0] && inputs[1] == outputs[1]);
        for (int32_t i = 0; i < frames; ++i) {
            // The two channels get different factors so that swapped channels would show in the
            // output.
            outputs[0][i] = inputs[0][i] * 2.0f;
            outputs[1][i] = inputs[1][i] * 0.5f;
        }
        ++blocks;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override
    {
        log.push_back("arrangement " + std::to_string(input->type) + " " + std::to_string(output->type));
        // Looks at one speaker on each side besides the channel counts, to catch a structure
        // passed on without being zeroed.
        cleared = input->numChannels == 0 && output->numChannels == 0 && input->speakers[3].type == 0 &&
                  output->speakers[7].name[0] == 0;
        // Accepts only matching types, which lets a test tell whether the wrapper hands the answer
        // back.
        return input->type == output->type;
    }

    static inline int32_t alive = 0;
    std::vector<std::string> log;
    float values[3] = { 0.5f, 0.25f, 0.75f };
    bool sameBuffers = false;
    bool cleared = false;
    int32_t blocks = 0;
};

// Holds the wrapper's one reference and a plain pointer to the probe, which is valid until that
// reference is released.
struct VstFxWrapperSetUp
{
    VstFxWrapperSetUp()
    {
        auto made = std::make_unique<VstFxWrapperProbe>();
        // Taken before the move, because the unique_ptr is empty afterwards.
        probe = made.get();
        wrapper = new VstFxWrapper(std::move(made));
    }
    ~VstFxWrapperSetUp()
    {
        // The wrapper is reference counted, so it is released rather than deleted, and the probe
        // goes with it.
        if (wrapper)
            wrapper->release();
    }
    VstFxWrapperProbe* probe;
    VstFxWrapper* wrapper;
};

} // namespace

TEST(VstFxWrapper, ParametersAndTextsComeFromThePlugIn)
{
    VstFxWrapperSetUp s;
    VstFxWrapper& w = *s.wrapper;
    ASSERT_EQ(w.getNumParameters(), 3);
    w.setParameter(0, 0.75f);
    EXPECT_EQ(s.probe->values[0], 0.75f);
    EXPECT_EQ(w.getParameter(0), 0.75f);
    char text[VsEffect::kTextSize];
    w.getParameterName(0, text);
    EXPECT_STREQ(text, "Gain");
    w.getParameterDisplay(0, text);
    // The label begins with a space of its own, so joining it to the display text needs no
    // separator.
    EXPECT_STREQ(text, "6.0 dB"); // display and label
    w.getParameterDisplay(2, text);
    EXPECT_STREQ(text, "75.0");
    // A long name is cut to the slot text's size.
    w.getParameterName(1, text);
    EXPECT_EQ(std::strlen(text), size_t(VsEffect::kTextSize - 1));
    EXPECT_EQ(std::strncmp(text, "A name far longer", 17), 0);
    EXPECT_TRUE(w.setParameterFromText(2, "0.125"));
    EXPECT_EQ(s.probe->values[2], 0.125f);
    // Outside the plug-in's parameters nothing reaches it.
    for (int32_t i : { -1, 3 }) {
        // Old text in the buffer shows that the wrapper writes an empty string and doesn't merely
        // leave the buffer alone.
        std::strcpy(text, "stale");
        w.getParameterName(i, text);
        EXPECT_STREQ(text, "");
        w.getParameterDisplay(i, text);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(w.getParameter(i), 0.0f);
        // Passed on, this would write outside the probe's three values.
        w.setParameter(i, 1.0f);
        EXPECT_FALSE(w.setParameterFromText(i, "1"));
    }
}

TEST(VstFxWrapper, ARateChangeSuspendsThePlugInAndIsKeptForActivation)
{
    VstFxWrapperSetUp s;
    s.wrapper->setSampleRate(48000.0f, 256);
    // The block size comes before the rate, and both fall between suspend and resume.
    std::vector<std::string> want = { "suspend", "block 256", "rate 48000", "resume" };
    EXPECT_EQ(s.probe->log, want);
    // Switching the effect on passes the slot's rate again, not a default one.
    s.probe->log.clear();
    s.wrapper->setActive(true);
    EXPECT_EQ(s.probe->log, want);
    EXPECT_EQ(s.wrapper->getSampleRate(), 48000.0f);
}

TEST(VstFxWrapper, ProcessReplacesThePairInPlace)
{
    VstFxWrapperSetUp s;
    std::vector<float> left(16, 1.0f), right(16, 1.0f);
    float* pair[2] = { left.data(), right.data() };
    // Ten frames of sixteen: index 9 is the last one changed and index 10 must keep its 1.0.
    s.wrapper->process(pair, 10, 120.0, 4.0);
    EXPECT_TRUE(s.probe->sameBuffers);
    EXPECT_EQ(left[9], 2.0f);
    EXPECT_EQ(right[9], 0.5f);
    EXPECT_EQ(left[10], 1.0f);
    // An empty block doesn't reach the plug-in, so its block count stays at 1.
    s.wrapper->process(pair, 0, 120.0, 4.0);
    EXPECT_EQ(s.probe->blocks, 1);
}

TEST(VstFxWrapper, SpeakerArrangementGoesToTheSuspendedPlugIn)
{
    VstFxWrapperSetUp s;
    EXPECT_TRUE(s.wrapper->setSpeakerArrangement(1, 1));
    EXPECT_FALSE(s.wrapper->setSpeakerArrangement(0, 15));
    // The refused arrangement is followed by a resume as well, so a refusal doesn't leave the
    // plug-in suspended.
    std::vector<std::string> want = { "suspend", "arrangement 1 1", "resume", "suspend", "arrangement 0 15", "resume" };
    EXPECT_EQ(s.probe->log, want);
    EXPECT_TRUE(s.probe->cleared);
}

TEST(VstFxWrapper, ReleasingTheLastReferenceDeletesThePlugIn)
{
    // Compared with the count at the start, so that the test doesn't depend on there being no
    // other probes.
    int32_t before = VstFxWrapperProbe::alive;
    {
        VstFxWrapperSetUp s;
        EXPECT_EQ(VstFxWrapperProbe::alive, before + 1);
    }
    EXPECT_EQ(VstFxWrapperProbe::alive, before);
}
