/*
 * Checks the helpers that preset objects share for reading attributes and stored text, and the
 * functions that create empty presets. Attribute lookups replay a recorded element, and text goes
 * through a memory stream whose position shows how much was consumed.
 */
#include "enginetesthelpers.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/presetcreators.h"
#include "sampler/voicedata/presetobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(PresetObject, IntAttributeLimitsAndDefaultsToMin)
{
    RecordedElement e { "Param", { { "a", "500" }, { "b", "-7" }, { "c", "x1" }, { "d", "42" }, { "d", "43" } } };
    ReplayedElement r(e, 0);
    // Out-of-range numbers go to the nearer limit, 500 to 127 and -7 to 0, whereas unreadable or
    // missing ones give the minimum.
    EXPECT_EQ(intAttribute(r, "a", 0, 127), 127);
    EXPECT_EQ(intAttribute(r, "b", 0, 127), 0);
    EXPECT_EQ(intAttribute(r, "c", -1, 127), -1); // not a number
    EXPECT_EQ(intAttribute(r, "missing", -1, 65535), -1);
    EXPECT_EQ(intAttribute(r, "d", 0, 127), 42); // the first of two
    EXPECT_STREQ(findAttribute(r, "d"), "42");
    EXPECT_EQ(findAttribute(r, "D"), nullptr);
}

TEST(PresetObject, StoredTextOfMaximumLengthReadsBackWholeAndConsumesItsEnd)
{
    std::string name(128, 'n');
    VstMemoryStream s;
    s.writeString(name.c_str(), true);
    s.writeString("next", true);
    s.rewind();
    // One byte more than the 128 passed as room, for the terminator.
    char buffer[129];
    vsReadText(s, buffer, 128);
    EXPECT_EQ(std::string(buffer), name);
    // This succeeds only if the first read also consumed the terminator after its 128 characters;
    // otherwise the buffer would come back empty.
    vsReadText(s, buffer, 128);
    EXPECT_STREQ(buffer, "next");

    // Longer than the room: the rest stays for the next read.
    VstMemoryStream t;
    t.writeString(std::string(130, 'x').c_str(), true);
    t.rewind();
    vsReadText(t, buffer, 128);
    EXPECT_EQ(strlen(buffer), 128u);
    EXPECT_EQ(t.tell(), 128);
}


TEST(PresetObject, CreatorsMakeEmptyObjectsOfTheirKind)
{
    struct Case
    {
        CPresetObject* (*create)();
        const char* type;
    };
    for (Case c : { Case { createEnvelopePreset, "MultiPointEnvelope" }, Case { createStepEnvelopePreset, "StepEnvelope" },
                    Case { createEffectPreset, "VsEffectPreset" }, Case { createQuickControlsPreset, "VsUserParamSet" },
                    Case { createQuickControlCurvePreset, "XFadeEnvelope" } }) {
        // The caller owns the created object and deletes it through the base type.
        std::unique_ptr<CPresetObject> o(c.create());
        EXPECT_STREQ(o->getTypeName(), c.type);
    }
    VsModulationRow row;
    EXPECT_EQ(row.rangeHi, 1.0f);
    EXPECT_EQ(row.src, 0);
    VsControllerRange range;
    EXPECT_EQ(range.offset, 0.5f);
}
