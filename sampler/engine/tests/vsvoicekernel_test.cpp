/*
 * Checks how a voice's render kernel is picked, and the helpers around that choice.
 * chooseVoiceKernel tries the special kernels first and falls back to a table slot of group and
 * row count; voiceFilterBits records the filter a voice prepares, and renderableKernelGroup uses
 * those bits and the channel count to settle which group can play. The rest covers the modulation
 * curve and the test for rows that can join the block's pitch.
 */
#include "sampler/engine/vsvoicekernel.h"

#include "sampler/engine/vslfo.h"
#include "sampler/model/vstsample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using VsKernelTestSpecial = VsSpecialKernel;

// Kernel groups the zone computes: channel layout by filter kind.
int32_t vsKernelTestGroup(int32_t channels, int32_t filter /*0 off, 1 12 dB, 2 24 dB, 3 vendor*/)
{
    // Rows are mono, stereo and other channel counts; columns are the filter kinds. Stereo with 24
    // dB gives 5, six channels with the vendor filter give 9. The vendor column runs backwards,
    // 11, 10, 9, so no single formula of layout and filter fits.
    static constexpr int32_t kTable[3][4] = {{0, 1, 2, 11}, {3, 4, 5, 10}, {6, 7, 8, 9}};
    return kTable[channels == 1 ? 0 : channels == 2 ? 1 : 2][filter];
}

VsKernelPick vsKernelTestTable(int32_t group, int32_t rows)
{
    VsKernelPick p;
    p.special = VsSpecialKernel::none;
    p.group = group;
    p.rows = rows;
    return p;
}

VsKernelPick vsKernelTestSpecial(VsSpecialKernel k)
{
    // Group and rows stay at their defaults, since a special kernel is not looked up by table
    // slot.
    VsKernelPick p;
    p.special = k;
    return p;
}

} // namespace

TEST(VsVoiceKernel, TableKernelFollowsChannelsFilterAndRowCount)
{
    // LFO 2 in use keeps the fast kernels out, so the table decides.
    const uint8_t sources[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    const uint8_t amounts[12] = {22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22};
    // Destination 1 is no volume target, so a single row with the filter off does not go to the
    // single-row kernel and the table decides there too.
    const uint8_t targets[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int32_t channels : {1, 2, 6}) {
        for (int32_t filter = 0; filter < 4; ++filter) {
            for (int32_t rows = 0; rows <= 12; ++rows) {
                VsKernelChoiceInput in;
                in.modUsage = VstSample::kModLfo2 | (filter ? uint32_t(VstSample::kModFilter) : 0u);
                in.rowCount = rows;
                in.rowSources = sources;
                in.rowAmounts = amounts;
                in.rowDestinations = targets;
                in.kernelGroup = vsKernelTestGroup(channels, filter);
                EXPECT_EQ(chooseVoiceKernel(in, VsKernelPick()), vsKernelTestTable(in.kernelGroup, rows))
                    << channels << " " << filter << " " << rows;
            }
        }
    }
}

TEST(VsVoiceKernel, SpecialCasesWinInOrder)
{
    const uint8_t lfo1[1] = {1};
    const uint8_t amount[1] = {22};
    const uint8_t volume[1] = {kVoiceTargetVolume};
    const uint8_t volume2[1] = {kVoiceTargetVolume2};
    const uint8_t pan[1] = {4};
    const uint8_t step[1] = {kVoiceSourceStepEnvelope};
    const uint8_t output[1] = {kVoiceSourceOutput};
    const uint8_t velocity[1] = {3};
    const uint32_t sendsBit = VstSample::kModSends;
    const uint32_t filterBit = VstSample::kModFilter;

    // Raw play is asked first, then the fast filter kernels, then the single volume row, then the
    // table. A case that meets two conditions shows the order, such as raw play with the filter
    // bit set.
    struct Case
    {
        const char* what;
        bool rawPlay;
        bool oneShot;
        uint32_t modUsage;
        uint32_t voiceBits;
        int32_t rows;
        const uint8_t* source;
        const uint8_t* target;
        int32_t vendor;
        float filterDb;
        VsKernelPick expected;
    };
    // A filterDb of 0.5 picks the 24 dB kernel, but vendor 2 stays at 12 dB even at 0.8. Raw play
    // takes its sends kernel only as a one-shot. The case with three rows passes null row
    // pointers, so the count has to rule the fast kernels out before a row is read.
    const Case cases[] = {
        {"raw play", true, false, sendsBit | filterBit, 0, 0, nullptr, nullptr, 0, 0, vsKernelTestSpecial(VsKernelTestSpecial::rawPlay)},
        {"raw play one-shot without sends", true, true, 0, 0, 0, nullptr, nullptr, 0, 0, vsKernelTestSpecial(VsKernelTestSpecial::rawPlay)},
        {"raw play one-shot with sends", true, true, sendsBit, 0, 0, nullptr, nullptr, 0, 0, vsKernelTestSpecial(VsKernelTestSpecial::rawPlaySends)},
        {"fast vendor", false, false, filterBit, 0, 2, velocity, pan, 1, 0.7f, vsKernelTestSpecial(VsKernelTestSpecial::fastVendorFilter)},
        {"fast 12 dB", false, false, filterBit, 0, 0, nullptr, nullptr, 0, 0.2f, vsKernelTestSpecial(VsKernelTestSpecial::fast12dB)},
        {"fast 12 dB sends", false, false, filterBit | sendsBit, 0, 1, velocity, pan, 0, 0.2f, vsKernelTestSpecial(VsKernelTestSpecial::fast12dBSends)},
        {"fast 24 dB", false, false, filterBit | sendsBit, 0, 1, velocity, pan, 0, 0.5f, vsKernelTestSpecial(VsKernelTestSpecial::fast24dB)},
        {"vendor 2, dB below", false, false, filterBit, 0, 0, nullptr, nullptr, 2, 0.3f, vsKernelTestSpecial(VsKernelTestSpecial::fast12dB)},
        {"vendor 2, dB above", false, false, filterBit, 0, 0, nullptr, nullptr, 2, 0.8f, vsKernelTestSpecial(VsKernelTestSpecial::fast12dB)},
        {"vendor 2, dB above, sends", false, false, filterBit | sendsBit, 0, 0, nullptr, nullptr, 2, 0.8f, vsKernelTestSpecial(VsKernelTestSpecial::fast12dBSends)},
        {"fast needs at most two rows", false, false, filterBit | VstSample::kModLfo1, 0, 3, nullptr, nullptr, 0, 0, vsKernelTestTable(1, 3)},
        {"LFO 1 allows fast", false, false, filterBit | VstSample::kModLfo1, 0, 1, lfo1, pan, 0, 0, vsKernelTestSpecial(VsKernelTestSpecial::fast12dB)},
        {"glide keeps fast out", false, false, filterBit | VstSample::kModGlide, 0, 0, nullptr, nullptr, 0, 0, vsKernelTestTable(1, 0)},
        {"shaper keeps fast out", false, false, filterBit | VstSample::kModFatness, 0, 0, nullptr, nullptr, 0, 0, vsKernelTestTable(1, 0)},
        {"noise keeps fast out", false, false, filterBit | VstSample::kModNoise, 0, 0, nullptr, nullptr, 0, 0, vsKernelTestTable(1, 0)},
        {"single volume row", false, false, 0, 0, 1, velocity, volume, 0, 0, vsKernelTestSpecial(VsKernelTestSpecial::singleModRow)},
        {"single volume (2) row, sends", false, false, sendsBit, 0, 1, velocity, volume2, 0, 0, vsKernelTestSpecial(VsKernelTestSpecial::singleModRowSends)},
        {"single row to pan", false, false, 0, 0, 1, velocity, pan, 0, 0, vsKernelTestTable(1, 1)},
        {"single row with filter envelope", false, false, 0, kVoiceFilterEnvelope, 1, velocity, volume, 0, 0, vsKernelTestTable(1, 1)},
        {"single row from LFO 1", false, false, VstSample::kModLfo1, 0, 1, lfo1, volume, 0, 0, vsKernelTestTable(1, 1)},
        {"single row from the step envelope", false, false, VstSample::kModStepEnvelope, 0, 1, step, volume, 0, 0, vsKernelTestTable(1, 1)},
        {"single row from the output", false, false, 0, 0, 1, output, volume, 0, 0, vsKernelTestTable(1, 1)},
        {"no rows, no filter", false, false, 0, 0, 0, nullptr, nullptr, 0, 0, vsKernelTestTable(1, 0)},
    };
    for (const Case& c : cases) {
        VsKernelChoiceInput in;
        in.rawPlay = c.rawPlay;
        in.oneShotRawPlay = c.oneShot;
        in.modUsage = c.modUsage;
        in.voiceBits = c.voiceBits;
        in.rowCount = c.rows;
        in.rowSources = c.source;
        in.rowAmounts = c.source ? amount : nullptr;
        in.rowDestinations = c.target;
        in.filterVendor = c.vendor;
        in.filterDb = c.filterDb;
        // Group 1 is handed in whatever the filter bit says, so a fall back to the table shows as
        // group 1 with the case's row count. The chooser takes the group as given.
        in.kernelGroup = 1;
        EXPECT_EQ(chooseVoiceKernel(in, VsKernelPick()), c.expected) << c.what;
    }
}

TEST(VsVoiceKernel, AmountFromTheStepEnvelopeAlsoNeedsTheTable)
{
    const uint8_t source[1] = {3};
    // Velocity to volume alone would get the single-row kernel. The step envelope rules that out
    // as an amount just as it does as a source, so both columns of the row have to be looked at.
    const uint8_t amount[1] = {kVoiceSourceStepEnvelope};
    const uint8_t volume[1] = {kVoiceTargetVolume};
    VsKernelChoiceInput in;
    in.rowCount = 1;
    in.rowSources = source;
    in.rowAmounts = amount;
    in.rowDestinations = volume;
    in.kernelGroup = 3;
    EXPECT_EQ(chooseVoiceKernel(in, VsKernelPick()), vsKernelTestTable(3, 1));
}

TEST(VsVoiceKernel, GroupOutsideTheTableKeepsThePreviousKernel)
{
    const VsKernelPick previous = vsKernelTestTable(5, 4);
    // Groups 0 to 11 exist, so 12 is the first one past the end. Returning the previous pick
    // avoids indexing outside the table.
    for (int32_t group : {-1, 12, 1000}) {
        VsKernelChoiceInput in;
        in.modUsage = VstSample::kModLfo2;
        in.rowCount = 2;
        in.kernelGroup = group;
        EXPECT_EQ(chooseVoiceKernel(in, previous), previous) << group;
    }
}

TEST(VsVoiceKernel, FilterBitsFollowVendorAndSlope)
{
    struct Case { bool raw; bool on; int32_t vendor; float db; uint32_t bits; };
    // Raw play hides the filter altogether, and vendor 1 replaces the dB choice: at 0.9 it sets no
    // 24 dB bit. The slope matters only for vendor 0, where 0.4 is 12 dB and 0.5 already 24 dB.
    const Case cases[] = {
        {true, true, 1, 0.9f, kVoiceRawPlay},
        {false, false, 1, 0.9f, 0},
        {false, true, 0, 0.4f, kVoiceFilterOn},
        {false, true, 0, 0.5f, kVoiceFilterOn | kVoice24dB},
        {false, true, 1, 0.9f, kVoiceFilterOn | kVoiceVendorFilter},
        {false, true, 2, 0.4f, kVoiceFilterOn},
        {false, true, 2, 0.9f, kVoiceFilterOn}, // the 12 dB filter, as its kernel group says
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceFilterBits(c.raw, c.on, c.vendor, c.db), c.bits) << c.raw << c.on << c.vendor << c.db;
}

TEST(VsVoiceKernel, RenderedGroupFollowsTheChannelsAndTheFilterTheVoicePrepared)
{
    const uint32_t on = kVoiceFilterOn;
    struct Case
    {
        VsKernelPick pick;
        uint32_t bits;
        int32_t channels;
        int32_t group;
    };
    // The expected group follows from the bits and channels alone, as in vsKernelTestGroup: 24 dB
    // with six channels gives 8 although the pick says 2. Playing the picked group instead could
    // run a filter stage that the voice never set up.
    const Case cases[] = {
        {vsKernelTestTable(2, 3), on | kVoice24dB, 1, 2},
        {vsKernelTestTable(11, 3), on | kVoiceVendorFilter, 1, 11},
        {vsKernelTestTable(10, 3), on | kVoiceVendorFilter, 2, 10},
        {vsKernelTestTable(7, 3), on, 4, 7},
        // A group the voice did not prepare for plays what it prepared.
        {vsKernelTestTable(0, 3), on, 1, 1},
        {vsKernelTestTable(1, 3), 0, 1, 0},
        {vsKernelTestTable(5, 3), on | kVoice24dB, 1, 2},
        {vsKernelTestTable(11, 3), on, 1, 1}, // no vendor stage was set up
        {vsKernelTestTable(6, 0), 0, 1, 0},
        {vsKernelTestTable(2, 0), on | kVoice24dB, 6, 8},
        {vsKernelTestSpecial(VsSpecialKernel::fast24dB), on, 1, 1},
        {vsKernelTestSpecial(VsSpecialKernel::fastVendorFilter), on | kVoiceVendorFilter, 2, 10},
        {vsKernelTestSpecial(VsSpecialKernel::rawPlay), kVoiceRawPlay, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderableKernelGroup(c.pick, c.bits, c.channels), c.group)
            << "group " << c.pick.group << " bits " << c.bits << " channels " << c.channels;
}

TEST(VsVoiceKernel, ModCurveShapesAndLimits)
{
    // The built-in curves read tables that this call fills, so it has to come first.
    initLfoTables();
    // Linear: the ramp value plus 2 x offset - 1.
    EXPECT_NEAR(voiceModCurve(0.5f, 0, 0.5f, 1.0f, nullptr), 0.5f, 1e-6);
    // 0.25 + 2 x 1 - 1 = 1.25: with an offset the result may exceed the range of 1.
    EXPECT_NEAR(voiceModCurve(0.25f, 0, 1.0f, 1.0f, nullptr), 1.25f, 1e-6);
    // At or beyond the ends: the range itself, not the table's last value.
    EXPECT_FLOAT_EQ(voiceModCurve(1.5f, 3, 0.5f, 0.8f, nullptr), 0.8f);
    EXPECT_FLOAT_EQ(voiceModCurve(-1.0f, 3, 0.5f, 1.0f, nullptr), -1.0f);
    // Negative inputs mirror the table.
    EXPECT_NEAR(voiceModCurve(-0.5f, 1, 0.5f, 1.0f, nullptr), -0.125f, 1e-6);
    // Function numbers 10..15 are linear.
    EXPECT_NEAR(voiceModCurve(0.5f, 13, 0.5f, 1.0f, nullptr), 0.5f, 1e-6);
    // Function 1 matches the cube here, 0.5^3 = 0.125, and function 2 its mirror, 1 - 0.5^3 =
    // 0.875.
    EXPECT_NEAR(voiceModCurve(0.5f, 1, 0.5f, 1.0f, nullptr), 0.125f, 1e-6);
    EXPECT_NEAR(voiceModCurve(0.5f, 2, 0.5f, 1.0f, nullptr), 0.875f, 1e-3);
    // A user table wins over the function.
    uint16_t user[128];
    // Falls from 65535 to 65535 - 127 x 512 = 511, so it stays within 16 bits and cannot be
    // mistaken for a rising built-in curve.
    for (int32_t i = 0; i < 128; ++i) user[i] = uint16_t(65535 - i * 512);
    EXPECT_NEAR(voiceModCurve(0.0f, 3, 0.5f, 1.0f, user), 1.0f, 1e-6);
    // At full input a user table gives its last entry times the range, 0.5 x 511 / 65535 or about
    // 0.0039, whereas a built-in function returns the range itself.
    EXPECT_NEAR(voiceModCurve(1.0f, 3, 0.5f, 0.5f, user), 0.5f * (65535 - 127 * 512) / 65535.0f, 1e-6);
    // Bad input stays defined.
    EXPECT_TRUE(std::isfinite(voiceModCurve(std::nanf(""), 3, 0.5f, 1.0f, nullptr)));
    // An input this large must be limited before it becomes an index, or the read would leave the
    // 128 entries.
    EXPECT_TRUE(std::isfinite(voiceModCurve(1e30f, 3, 0.5f, 1.0f, user)));
}

TEST(VsVoiceKernel, OnlyRowsThatBendThePitchByValuesHeldForABlockJoinTheBlockPitch)
{
    // A row joins only if it bends destination 5, the pitch, and neither its source nor its amount
    // moves within a block. One row that fails spoils the whole set, as the volume row after a
    // good pitch row shows.
    const struct
    {
        const char* what;
        // Parallel columns, one entry per row; the count comes from sources alone, so the three
        // must be equally long.
        std::vector<uint8_t> sources, amounts, destinations;
        bool joins;
    } cases[] = {
        { "the wheel by a constant", { 4 }, { 22 }, { 5 }, true },
        { "both wheels", { 4 }, { 20 }, { 5 }, true },
        { "wheel, mod wheel, key and velocity rows", { 4, 5, 14 }, { 23, 3, 19 }, { 5, 5, 5 }, true },
        { "controllers, aftertouch, release velocity", { 7, 10, 6 }, { 33, 15, 18 }, { 5, 5, 5 }, true },
        { "a row on the volume", { 4, 22 }, { 22, 23 }, { 5, 3 }, false },
        { "a row on an amount", { 4 }, { 22 }, { 6 }, false },
        { "LFO 1", { 1 }, { 22 }, { 5 }, false },
        { "an envelope as amount", { 4 }, { 13 }, { 5 }, false },
        { "glide", { 16 }, { 22 }, { 5 }, false },
        { "noise", { 17 }, { 22 }, { 5 }, false },
        { "the output", { 4 }, { 11 }, { 5 }, false },
        { "the step envelope", { 34 }, { 22 }, { 5 }, false },
        { "no rows", {}, {}, {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(voiceRowsMoveBlockPitch(c.sources.data(), c.amounts.data(), c.destinations.data(),
                      int32_t(c.sources.size())),
            c.joins)
            << c.what;
}
