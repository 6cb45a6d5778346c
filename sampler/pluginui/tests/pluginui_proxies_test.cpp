/*
 * Checks parameter proxies by the automation the host would hear and by the values that reach the
 * instrument. An edit on a proxy goes to the instrument, whose events a log turns into text lines
 * in the order they arrive; tests compare those lines, then the zone or global value. In the other
 * direction, tests set a parameter directly and read it through the proxy. Zone parameters need a
 * current zone, so the fixture first adds one and gives the focus channel its program. Where a
 * test uses both numbers, the tag is 128 plus the zone's parameter index, as with 135 and 7.
 */
#include "pluginui_test_support.h"

#include "framework/core/ftypesstring.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/pluginui/vstparameterproxy.h"

#include <string>
#include <vector>

namespace pluginuitest {

namespace {

// The host's record of automation: one line per event of the instrument.
class ProxyAutomationLog
{
public:
    explicit ProxyAutomationLog(aukit::MusicDevice* unit)
        : unit(unit)
    {
        // The listener keeps this object's address, so the destructor must remove the same pair,
        // and copying is disabled because a copy would never have been registered.
        aukit::addParameterListener(&ProxyAutomationLog::hear, this);
    }
    ~ProxyAutomationLog() { aukit::removeParameterListener(&ProxyAutomationLog::hear, this); }
    ProxyAutomationLog(const ProxyAutomationLog&) = delete;
    ProxyAutomationLog& operator=(const ProxyAutomationLog&) = delete;

    static void hear(void* self, const aukit::ParameterEvent& e)
    {
        auto* log = static_cast<ProxyAutomationLog*>(self);
        // Registration names no unit, so events of other instruments are dropped here.
        if (e.unit != log->unit)
            return;
        if (e.kind == aukit::kParameterEventBeginGesture)
            log->lines.push_back("begin " + std::to_string(e.id));
        else if (e.kind == aukit::kParameterEventEndGesture)
            log->lines.push_back("end " + std::to_string(e.id));
        else {
            char value[32];
            // Six significant digits hide float noise: 0.3f prints as 0.3 and 1.0f as 1, which
            // lets tests compare whole lines.
            std::snprintf(value, sizeof value, "%g", double(e.value));
            log->lines.push_back("set " + std::to_string(e.id) + " " + value);
        }
    }

    aukit::MusicDevice* unit;
    std::vector<std::string> lines;
};

class PluginProxies : public PluginUIFixture
{
protected:
    void SetUp() override
    {
        PluginUIFixture::SetUp();
        // The zone must exist before focus(), which asserts that it has become the current sample.
        zone = addZone(1000);
        focus(0);
    }
    // The channel becomes the focus and plays program 0, whose zone is current.
    void focus(int32_t channel)
    {
        sampler->setFocusChannel(channel);
        sampler->setChannelProgram(channel, 0, true, true);
        // A failure here returns from this helper only; the calling test is marked failed but runs
        // on.
        ASSERT_EQ(sampler->getCurrentSample(), zone);
    }
    static std::string textOf(const UValue& value)
    {
        FTypes::String text;
        value.toString(text);
        return text.text();
    }
    static int32_t hostIndex(int32_t channel, int32_t p)
    {
        // Global parameters come first, then one block of zone parameters per channel: channel 3,
        // parameter 1 lies three whole blocks plus 1 after the globals.
        return VstSampler::kGlobalParameters + channel * VstSampler::kZoneParameters + p;
    }

    VstSample* zone = nullptr;
};

} // namespace

TEST_F(PluginProxies, ANewProxyCoversZeroTo32768AndClampsWhatItSends)
{
    VSTParameterProxy proxy(sampler, 2);
    EXPECT_TRUE(proxy.isTypeOf("VSTParameterProxy"));
    EXPECT_EQ(proxy.getMin(), 0);
    EXPECT_EQ(proxy.getMax(), 32768);
    int32_t def = -1;
    ASSERT_TRUE(proxy.getDefault(def));
    EXPECT_EQ(def, 16384);
    EXPECT_EQ(proxy.getMode(), int32_t(UValue::kModeRange));

    // Set before the log exists, so it leaves no line, and to the middle, so both clamped ends
    // below differ from it.
    sampler->setParameter(2, 0.5f);
    ProxyAutomationLog log(sampler);
    proxy.setValue(-5);
    proxy.setValue(40000);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "set 2 0", "set 2 1" }));
    // The instrument takes no value from its own host report: the control
    // shows what the plug-in kept, and the next edit is sent again.
    EXPECT_EQ(proxy.getValue(), 16384);
    log.lines.clear();
    proxy.setValue(40000);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "set 2 1" }));
}

TEST_F(PluginProxies, TheSameValueTwiceIsSentOnce)
{
    VstSamplerParameter sensitivity(sampler, 2);
    ProxyAutomationLog log(sampler);
    sensitivity.setNormalized(0.25f);
    sensitivity.setNormalized(0.25f);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "set 2 0.25" }));
    EXPECT_EQ(sensitivity.getValue(), 8192);
}

TEST_F(PluginProxies, WithNotificationsOffTheProxyOnlyKeepsTheValue)
{
    VSTParameterProxy proxy(sampler, 0);
    // 0.25 of 32768 is 8192, the value that must return once notifications are on; 24576 is the
    // 0.75 held by the proxy alone.
    sampler->setParameter(0, 0.25f);
    ProxyAutomationLog log(sampler);
    proxy.enableNotify(false);
    proxy.setNormalized(0.75f);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(proxy.getValue(), 24576);
    proxy.enableNotify(true);
    EXPECT_EQ(proxy.getValue(), 8192) << "the plug-in's own value again";
}

TEST_F(PluginProxies, TextsMakeAListValueWhoseDefaultIsTheMiddleEntry)
{
    VSTParameterProxy proxy(sampler, 0);
    const char* const texts[] = { "a", "b", "c", nullptr };
    // The null ends the list. Three texts give steps 0 to 2, and the default is half of 2, so 1.
    proxy.addTexts(texts);
    EXPECT_EQ(proxy.getMax(), 2);
    int32_t def = -1;
    proxy.getDefault(def);
    EXPECT_EQ(def, 1);
    // The step is rounded to the nearest: 0.74 * 2 = 1.48 gives 1, while 0.75 * 2 = 1.5 gives 2.
    sampler->setParameter(0, 0.74f);
    EXPECT_EQ(textOf(proxy), "b");
    sampler->setParameter(0, 0.75f);
    EXPECT_EQ(textOf(proxy), "c");
}

TEST_F(PluginProxies, EachTagHasItsStepsDefaultAndTexts)
{
    struct Row
    {
        int32_t tag;
        int32_t steps;
        int32_t defaultStep;
        bool stepped;
    };
    // Being stepped does not follow from the number of steps: tag 128 has 32768 and is stepped,
    // tag 129 has 128 and is not.
    const Row rows[] = {
        { 2, 32768, 0, false },    { 128, 32768, 16384, true }, { 129, 128, 64, false },  { 135, 100, 100, false },
        { 137, 200, 100, true },   { 143, 10, 5, false },       { 146, 300, 0, true },    { 155, 9, 4, false },
        { 160, 20000, 10000, false }, { 175, 100, 0, false },   { 190, 100, 100, false }, { 203, 127, 127, false },
        { 267, 1000, 666, false }, { 360, 5, 2, false },        { 367, 32768, 32768, false }, { 300, 32768, 16384, false },
    };
    for (const Row& row : rows) {
        VstSamplerParameter proxy(sampler, row.tag);
        // No row expects -1, so a getDefault() that writes nothing fails its row.
        int32_t def = -1;
        proxy.getDefault(def);
        EXPECT_EQ(proxy.getMax(), row.steps) << row.tag;
        EXPECT_EQ(def, row.defaultStep) << row.tag;
        EXPECT_EQ(proxy.isStepped(), row.stepped) << row.tag;
    }
    VstSamplerParameter wave(sampler, 155);
    EXPECT_TRUE(wave.isTypeOf("VstSamplerParameter"));
    // Tag 155 reads zone parameter 27. With 9 as its highest step it has ten texts, so 0.0 picks
    // the first and 1.0 the last.
    zone->setParameter(27, 0.0f);
    EXPECT_EQ(textOf(wave), "Sine");
    zone->setParameter(27, 1.0f);
    EXPECT_EQ(textOf(wave), "Log Neg");
    EXPECT_STREQ(wave.getStepText(4), "SawPulse");
    VstSamplerParameter release(sampler, 360);
    EXPECT_STREQ(release.getStepText(2), "NoteOn Env. at Sustain");
}

TEST_F(PluginProxies, WithoutACurrentZoneProgramParametersReadZero)
{
    zone->setParameter(1, 0.8f);
    VstSamplerParameter pan(sampler, 129);
    EXPECT_FLOAT_EQ(pan.getNormalized(), 0.8f);
    // Program 1 has no zone here, so the same proxy must fall to 0 rather than keep the 0.8 it
    // read before.
    sampler->setChannelProgram(0, 1, true, true);
    ASSERT_EQ(sampler->getCurrentSample(), nullptr);
    EXPECT_EQ(pan.getNormalized(), 0.0f);
}

TEST_F(PluginProxies, AnAmountInSemitonesShowsAndTakesMinus12To12)
{
    VstAmountParameter amount(sampler, 160);
    amount.setSemitones(true);
    // The range 0 to 1 maps to value * 24 - 12 semitones, so 0.5 shows as 0.0 and 0 as -12.0.
    zone->setParameter(32, 0.5f);
    EXPECT_EQ(textOf(amount), "0.0");
    zone->setParameter(32, 0.0f);
    EXPECT_EQ(textOf(amount), "-12.0");
    // 20 is above the range and is held at 12, which is stored as 1.0; -3.5 below becomes (-3.5 +
    // 12) / 24, about 0.354.
    amount.fromString("20");
    EXPECT_FLOAT_EQ(zone->getParameter(32), 1.0f);
    amount.fromString("-3.5");
    EXPECT_NEAR(zone->getParameter(32), 8.5f / 24.0f, 1e-6f);
    amount.fromString("none");
    EXPECT_NEAR(zone->getParameter(32), 8.5f / 24.0f, 1e-6f) << "a text without a number changes nothing";
    amount.setSemitones(false);
    EXPECT_NE(textOf(amount), "-3.5");
}

TEST_F(PluginProxies, AWheelStepIsOneGestureWithOneSet)
{
    VstSamplerParameter cutoff(sampler, 135);
    zone->setParameter(7, 0.5f);
    ProxyAutomationLog log(sampler);
    // Tag 135 has 100 steps, so one increment moves 0.5 from step 50 to 51, or 0.51.
    cutoff.increment();
    const int32_t index = hostIndex(0, 7);
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "begin " + std::to_string(index));
    // rfind from position 0 tests the beginning of the line only, so digits printed after 0.51 do
    // not matter.
    EXPECT_EQ(log.lines[1].rfind("set " + std::to_string(index) + " 0.51", 0), 0u) << log.lines[1];
    EXPECT_EQ(log.lines[2], "end " + std::to_string(index));
    EXPECT_NEAR(zone->getParameter(7), 0.51f, 1e-6f);
}

TEST_F(PluginProxies, AProgramParameterIsReportedOnceUnderTheFocusChannelsIndex)
{
    focus(3);
    VstSamplerParameter pan(sampler, 129);
    ProxyAutomationLog log(sampler);
    // The tag names no channel; the index in the report comes from the focus channel, here 3. 96
    // of 128 steps is 0.75.
    pan.setValue(96);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "set " + std::to_string(hostIndex(3, 1)) + " 0.75" }));
    EXPECT_FLOAT_EQ(zone->getParameter(1), 0.75f);
    EXPECT_EQ(pan.getValue(), 96);
}

TEST_F(PluginProxies, AParameterBeyondTheHostsIsAppliedWithoutAReport)
{
    VstSamplerParameter sustain(sampler, 367);
    // Tag 367 stands for zone parameter 239, which has no host index. With no report to carry the
    // edit, the zone has to receive it directly.
    zone->setParameter(239, 0.25f);
    ProxyAutomationLog log(sampler);
    sustain.setNormalized(0.5f);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FLOAT_EQ(zone->getParameter(239), 0.5f) << "the control does not snap back";
    EXPECT_FLOAT_EQ(sustain.getCachedValue(), 0.5f);
}

TEST_F(PluginProxies, AGlobalParameterIsReportedAndApplied)
{
    VstSamplerParameter volume(sampler, 0);
    ProxyAutomationLog log(sampler);
    volume.setNormalized(0.3f);
    ASSERT_FALSE(log.lines.empty());
    // Only the first line is compared, so the test allows further events after it.
    EXPECT_EQ(log.lines.front(), "set 0 0.3");
    EXPECT_FLOAT_EQ(sampler->getParameter(0), 0.3f);
}

TEST_F(PluginProxies, ANoteBoundEditCopiesTheFocusProgramForUndoFirst)
{
    zone->setParameter(76, 0.2f);
    VstSamplerClipboard* clipboard = editor()->getClipboard();
    ASSERT_NE(clipboard, nullptr);
    // -1 means no program has been copied yet; the edit must turn it into 0, the program the focus
    // channel plays.
    ASSERT_EQ(clipboard->getSnapshotIndex(), -1);
    VstSamplerParameter noteLow(sampler, 204);
    noteLow.setNormalized(0.6f);
    EXPECT_EQ(clipboard->getSnapshotIndex(), 0);
    // Checked with an assert because getSample(0) on the next line is dereferenced. The copy must
    // hold the old 0.2 while the zone already has 0.6, which shows that copying came first.
    ASSERT_GT(clipboard->getUndoPatch()->getSampleCount(), 0);
    EXPECT_NEAR(clipboard->getUndoPatch()->getSample(0)->getParameter(76), 0.2f, 0.01f) << "the state before the edit";
    EXPECT_NEAR(zone->getParameter(76), 0.6f, 0.01f);
}

} // namespace pluginuitest
