/*
 * Checks a zone's numbered parameters by setting values and comparing what get, display and parse
 * answer with the zone's own fields. One sweep takes indexes 0 to 257 through the same round trip;
 * the other tests pin exact texts, fields, curves and edge cases of chosen rows. Each test gets a
 * fresh zone without a patch from the fixture's pool, and those that need a program or a channel
 * count add a local host.
 */
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/voicegroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct ZoneParamFixture : ::testing::Test
{
    ZoneParamFixture()
    {
        zone = pool.newSample(nullptr);
    }
    // The zone goes back while the pool still exists: a destructor's body runs before the members
    // are destroyed.
    ~ZoneParamFixture() override { pool.deleteSample(zone); }

    std::string display(int32_t index)
    {
        char text[64] = {};
        zone->getParameterDisplay(index, text);
        return text;
    }
    std::string name(int32_t index)
    {
        // Zeroed, so a call that writes nothing reads as an empty string, which the sweep rejects.
        char text[64] = {};
        zone->getParameterName(index, text);
        return text;
    }

    ModelTestPool pool;
    VstSample* zone = nullptr;
};

using ZoneParameters = ZoneParamFixture;

// False skips only the comparison of display texts; the set, get and failed-parse checks still
// cover these rows. Row 163 at 0.5 shows 0.125, a text that would come back as a decibel figure
// and give another level.
bool zoneParamRoundTrips(int32_t index)
{
    // Rows whose display is not the parsed form: pan ("L 32"), envelope
    // levels (linear level shown, decibels parsed), the Lfo note values.
    if (index == 1 || (index >= 146 && index <= 153) || (index >= 162 && index <= 169)) return false;
    return true;
}

} // namespace

TEST_F(ZoneParameters, EveryIndexSetsGetsShowsAndParsesConsistently)
{
    const float values[] = { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f };
    for (int32_t index = 0; index <= 257; ++index) {
        SCOPED_TRACE("index " + std::to_string(index));
        EXPECT_FALSE(name(index).empty());
        for (float x : values) {
            zone->setParameter(index, x);
            // A row may keep a step in place of x, so the second round compares with got and not
            // with x.
            const float got = zone->getParameter(index);
            EXPECT_GE(got, 0.0f);
            EXPECT_LE(got, 1.0f);
            // What get answers sets the same state again.
            zone->setParameter(index, got);
            EXPECT_FLOAT_EQ(zone->getParameter(index), got);
            const std::string shown = display(index);
            // -1 lies outside the 0 to 1 range of parameter values, so it shows whether the parser
            // wrote anything. A row that answers true but writes nothing is skipped below.
            float parsed = -1.0f;
            const bool parses = zone->stringToParameter(index, shown.c_str(), parsed);
            if (!parses) {
                EXPECT_FLOAT_EQ(parsed, -1.0f) << "a failed parse leaves the value";
                continue;
            }
            if (!zoneParamRoundTrips(index) || parsed == -1.0f) continue;
            zone->setParameter(index, parsed);
            EXPECT_EQ(display(index), shown) << "parsing the display text shows it again";
        }
    }
}

// The cases share one zone, so each runs on the state the earlier ones left.
TEST_F(ZoneParameters, NamedCasesSetShowAndParseAsTheTableSays)
{
    struct Case
    {
        int32_t index;
        float value;
        const char* shown;
    };
    // The shown number can differ from the stored one: octave 5 shows as 0, and modulation source
    // 4 (4/34 on row 78) shows as 5. The decibel literals are split after \xB0 because the d and B
    // that follow are hex digits and would be read into the escape.
    const Case cases[] = {
        { 15, 0.5f, "0" },
        { 15, 0.51f, "1" },
        { 15, 0.0f, "-5" },
        { 1, 0.5f, "<C>" },
        { 1, 0.25f, "L 32" },
        { 1, 0.75f, "R 32" },
        { 0, 0.5f, "0.0dB" },
        { 0, 0.0f, "-\xB0" "dB" },
        { 227, 0.0f, "-\xB0" "dB" },
        { 78, 4.0f / 34.0f, "5" },
        { 20, 2.0f / 15.0f, "3" },
        { 154, 0.5f, "1.00s" },
        { 256, 0.5f, "Unmuted" },
        { 256, 0.51f, "Muted" },
        { 225, 0.5f, "OR " },
        { 225, 1.0f, "AND NOT" },
        { 211, 0.5f, "Waldorf" },
        { 12, 1.0f, "24 dB" },
        { 12, 0.0f, "12 dB" },
        { 11, 1.0f, "4" },
        { 27, 1.0f, "Log Neg" },
        { 172, 1.0f, "Sine Complex" },
        { 3, 0.5f, "50%" },
        { 9, 0.5f, "0%" },
        { 18, 1.0f, "3.00s" },
        { 25, 0.5f, "0.00s" },
        { 32, 0.75f, "50.0" },
        { 6, 1.0f, "ON" },
        { 6, 0.2f, "OFF" },
        { 19, 60.0f / 127.0f, "C  3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        zone->setParameter(c.index, c.value);
        EXPECT_EQ(display(c.index), c.shown);
    }
}

TEST_F(ZoneParameters, FieldsTakeTheIntegerAndSwitchRules)
{
    zone->setParameter(15, 0.5f);
    EXPECT_EQ(zone->octave, 5);
    // The step does not round to nearest: 0.51 of ten octave steps is 5.1 and gives 6, while
    // exactly 0.5 gives 5.
    zone->setParameter(15, 0.51f);
    EXPECT_EQ(zone->octave, 6);
    zone->setParameter(15, 0.0f);
    EXPECT_EQ(zone->octave, 0);
    zone->setParameter(78, 4.0f / 34.0f);
    EXPECT_EQ(zone->modSource[0], 4);
    EXPECT_FLOAT_EQ(zone->getParameter(78), 4.0f / 34.0f);
    zone->setParameter(0, 0.5f);
    EXPECT_DOUBLE_EQ(zone->volume, 1.0);
    EXPECT_FLOAT_EQ(zone->effectiveGain, 1.0f);
    // Volume is still 1.0 from row 0, so this row alone takes effectiveGain from 1 to 65.
    zone->setParameter(227, 1.0f);
    EXPECT_FLOAT_EQ(zone->effectiveGain, 65.0f);
    // The switch turns on only above the middle: 0.5 is still unmuted, 0.51 is muted.
    zone->setParameter(256, 0.5f);
    EXPECT_FALSE(zone->isMuted());
    zone->setParameter(256, 0.51f);
    EXPECT_TRUE(zone->isMuted());
    // Only bit 0 follows the parameter.
    zone->muteWord |= VstSample::kMuteExcludeFromAutomation | VstSample::kMuteLegatoMark;
    zone->setParameter(256, 0.0f);
    EXPECT_EQ(zone->muteWord, uint32_t(VstSample::kMuteExcludeFromAutomation | VstSample::kMuteLegatoMark));
    zone->setParameter(215, 0.5f);
    // Writing another trigger row afterwards must leave triggerLow[0] at the 0.5 set through row
    // 215.
    zone->setParameter(212, 0.9f);
    EXPECT_FLOAT_EQ(zone->triggerLow[0], 0.5f);
    // The exact comparison is meant: a tiny glide has to become 0, not merely come near it.
    zone->setParameter(18, 1e-8f);
    EXPECT_EQ(zone->glide, 0.0f);
}

TEST_F(ZoneParameters, EnvelopeTimesAndLevelsUseTheirCurves)
{
    // The stored duration is a tenth of the shown time: 0.5 stores 0.1 and displays as 1.00s, and
    // the text 1.0 parses back to 0.5.
    zone->setParameter(154, 0.5f);
    EXPECT_NEAR(zone->getAmpEnvelope()->getPoint(0).duration, 0.1, 1e-9);
    EXPECT_NEAR(zone->getParameter(154), 0.5f, 1e-6);
    float x = 0;
    EXPECT_TRUE(zone->stringToParameter(154, "1.0", x));
    EXPECT_NEAR(x, 0.5f, 1e-6);
    EXPECT_FALSE(zone->stringToParameter(154, "soon", x));
    EXPECT_FALSE(zone->stringToParameter(154, nullptr, x));
    EXPECT_TRUE(zone->stringToParameter(3, nullptr, x)) << "other rows answer true without text";
    // Levels follow a cube: 0.5 × 0.5 × 0.5 = 0.125, and get takes the cube root.
    zone->setParameter(163, 0.5f);
    EXPECT_NEAR(zone->getAmpEnvelope()->getPoint(1).level, 0.125, 1e-9);
    EXPECT_NEAR(zone->getParameter(163), 0.5f, 1e-6);
    EXPECT_EQ(display(163), "0.125");
    // Sustain point 2 of the default envelope; its level decides 239.
    zone->setParameter(239, 1.0f);
    EXPECT_EQ(display(239), "0.0dB");
    zone->setParameter(239, 0.0f);
    EXPECT_EQ(display(239), "-\xB0" "dB");
    // -20 dB is a level of 0.1, whose cube root is about 0.464; dividing by 60 in place of 20
    // takes that root inside the exponent.
    EXPECT_TRUE(zone->stringToParameter(239, "-20", x));
    EXPECT_NEAR(x, std::pow(10.0, -20.0 / 60.0), 1e-6);
}

TEST_F(ZoneParameters, SustainRowsDoNothingBeyondTheEighthPoint)
{
    zone->getAmpEnvelope()->setSustainPoint(9);
    // Held as a copy, so a write to the envelope would show up as a difference.
    const MpePoint before = zone->getAmpEnvelope()->getPoint(1);
    zone->setParameter(239, 0.3f);
    EXPECT_EQ(zone->getParameter(239), 0.0f);
    EXPECT_EQ(zone->getAmpEnvelope()->getPoint(1).level, before.level);
}

TEST_F(ZoneParameters, ModulationNumbersShowThePitchRowInSemitones)
{
    zone->setModSource(0, 1);
    zone->setModAmountSource(0, 2); // not a constant
    zone->setModDestination(0, 5);
    EXPECT_EQ(display(126), "-12.0");
    // Selector 23 names amount slot 1, as the slots begin at 22. Its 0.75 shows as (2 × 0.75 - 1)
    // × 12 = 6 semitones, and setting row 126 then writes into the same slot.
    zone->setModAmountSource(0, 23);
    zone->modValues[1] = 0.75f;
    EXPECT_EQ(display(126), "6.0");
    zone->setParameter(126, 0.25f);
    EXPECT_FLOAT_EQ(zone->modValues[1], 0.25f);
}

TEST_F(ZoneParameters, VoicesReachTheGroupOfTheZonesProgram)
{
    ModelTestHost host;
    VstSamplerPatch program(&host, &pool, nullptr, "Program 1");
    VstSample* member = pool.newSample(&program);
    program.addSample(member);
    // 3/15 selects voice group 3, so the limit set through row 21 must appear in that group of the
    // program.
    member->setParameter(20, 3.0f / 15.0f);
    member->setParameter(21, 1.0f);
    EXPECT_EQ(program.getVoiceGroup(3)->getLimit(), 128);
    char text[64];
    member->getParameterDisplay(21, text);
    EXPECT_STREQ(text, "128");
    EXPECT_EQ(zone->getParameter(21), 0.0f) << "no record without a patch";
}

TEST_F(ZoneParameters, OutputFollowsTheSamplersChannelCount)
{
    ModelTestHost host;
    host.outputs = 10;
    pool.setSampler(&host);
    zone->setParameter(5, 1.0f);
    // With 10 channels the output runs from -9 to 9, the ends of the parameter range.
    EXPECT_EQ(zone->output, 9);
    zone->setParameter(5, 0.0f);
    EXPECT_EQ(zone->output, -9);
    EXPECT_EQ(zone->getParameter(5), 0.0f);
    // The host is local and ends with this test, while the pool is used once more when the fixture
    // deletes the zone, so the pointer is dropped first.
    pool.setSampler(nullptr);
}
