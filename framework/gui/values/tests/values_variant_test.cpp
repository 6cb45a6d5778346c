/*
 * Sends numbers and texts through applyToValue into an on/off value and a ranged float value, then
 * reads back what was stored.
 */
#include "framework/base/cmvariant.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

TEST(ValuesVariant, AVariantSetsAValue)
{
    auto* onOff = new UValue;
    applyToValue(CmVariant(1), onOff);
    EXPECT_EQ(onOff->getValue(), 1);
    applyToValue(CmVariant("On"), onOff);
    EXPECT_EQ(onOff->getValue(), 1);
    applyToValue(CmVariant("Off"), onOff);
    EXPECT_EQ(onOff->getValue(), 0);
    // 2.7 ends at 1, the on state, not at 2 or 3.
    applyToValue(CmVariant(2.7), onOff);
    EXPECT_EQ(onOff->getValue(), 1);

    auto* level = new UFloatValue(0.f, 10.f);
    applyToValue(CmVariant(2.5), level);
    EXPECT_FLOAT_EQ(level->getFloatValue(), 2.5f);
    // 99 lies above the maximum of 10, so the maximum is stored.
    applyToValue(CmVariant(99.0), level);
    EXPECT_FLOAT_EQ(level->getFloatValue(), 10.f);
    applyToValue(CmVariant("4.5"), level);
    EXPECT_FLOAT_EQ(level->getFloatValue(), 4.5f);
    onOff->release();
    level->release();
}
