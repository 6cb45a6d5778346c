/*
 * Checks that the modulation matrix adds each bound row, source times scaled amount, into its
 * destination. Amounts and bindings are set first, then evaluate runs the rows in order; numbers
 * out of range share one spare slot.
 */
#include "sampler/engine/vsvoicemodmatrix.h"

#include <gtest/gtest.h>

using VsModMatrixTest = VsVoiceModMatrix;

TEST(VsVoiceModMatrix, RowAddsScaledSourceIntoItsDestination)
{
    VsVoiceModMatrix m;
    // An amount a scales by 2a - 1. Rows 0 and 1 share target 1, giving 0.8 x 1 + 0.8 x 0 = 0.8;
    // row 2 gives 0.5 x -1 = -0.5.
    const float amounts[12] = {1.0f, 0.5f, 0.0f, 0.75f};
    m.setAmounts(amounts, 12);
    m.source(VsModMatrixTest::kSourceVelocity) = 0.8f;
    m.source(VsModMatrixTest::kSourceLfo1) = 0.5f;
    const uint8_t sources[3] = {3, 3, 1};
    const uint8_t amountSources[3] = {22, 23, 24};
    const uint8_t targets[3] = {1, 1, 4};
    m.target(1) = 9.0f; // cleared by binding
    m.bindRows(sources, amountSources, targets, 3);
    m.evaluate();
    // Amount 1.0 gives the full source, 0.5 nothing, 0.0 the inverted source.
    EXPECT_FLOAT_EQ(m.target(VsModMatrixTest::kTargetCutoff), 0.8f);
    EXPECT_FLOAT_EQ(m.target(VsModMatrixTest::kTargetPan), -0.5f);
}

TEST(VsVoiceModMatrix, RowCanDriveAnotherRowsAmountInRowOrder)
{
    VsVoiceModMatrix m;
    const float amounts[12] = {1.0f, 0.5f};
    m.setAmounts(amounts, 12);
    m.source(VsModMatrixTest::kSourceModWheel) = 0.5f;
    m.source(VsModMatrixTest::kSourceVelocity) = 1.0f;
    // Row 0: mod wheel x amount 1 -> "Amount 2" (destination 7);
    // row 1: velocity x amount 2 -> volume.
    const uint8_t sources[2] = {5, 3};
    const uint8_t amountSources[2] = {22, 23};
    // Row 1 reads the amount that row 0 has just written. In the other order it would read the
    // cleared 0 and give a volume of -1.
    const uint8_t targets[2] = {7, 3};
    m.bindRows(sources, amountSources, targets, 2);
    EXPECT_FLOAT_EQ(m.modAmounts[1], 0.0f); // a bound destination starts at 0
    m.evaluate();
    EXPECT_FLOAT_EQ(m.modAmounts[1], 0.5f);
    EXPECT_FLOAT_EQ(m.target(VsModMatrixTest::kTargetVolume), 0.0f); // (2 x 0.5 - 1) x 1
}

TEST(VsVoiceModMatrix, SlotsAreDistinctAndOutOfRangeNumbersUseTheSink)
{
    VsVoiceModMatrix m;
    for (int32_t a = 0; a < VsVoiceModMatrix::kSources; ++a)
        for (int32_t b = a + 1; b < VsVoiceModMatrix::kSources; ++b) ASSERT_NE(&m.source(a), &m.source(b));
    // Starts at 1 because target 0 is the spare slot shared with source 0.
    for (int32_t a = 1; a < VsVoiceModMatrix::kTargets; ++a)
        for (int32_t b = a + 1; b < VsVoiceModMatrix::kTargets; ++b) ASSERT_NE(&m.target(a), &m.target(b));
    EXPECT_EQ(&m.target(0), &m.source(0));
    EXPECT_EQ(&m.target(VsModMatrixTest::kTargetAmount1 + 3), &m.source(VsModMatrixTest::kSourceAmount1 + 3));
    EXPECT_EQ(&m.source(200), &m.source(0));
    EXPECT_EQ(&m.target(-1), &m.target(0));
    uint8_t bad[40];
    // 250 is out of range for sources, amounts and targets alike, and 40 rows exceed the 12 kept.
    for (uint8_t& b : bad) b = 250;
    m.bindRows(bad, bad, bad, 40); // the count is limited to 12 rows
    EXPECT_EQ(m.rowCount, 12);
}
