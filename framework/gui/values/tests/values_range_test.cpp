/*
 * Checks how values keep a number inside a range, turn it into text or a position from 0 to 1, and
 * announce changes. Dependents get queued notices, so the tests count them through NoticeCounter,
 * which runs the main loop step first, while a target is told directly. Later tests create value
 * classes by their registered names and follow getValueInterface from an object's own face to a
 * wrapper made by the host classes. The two wrapper stubs share gWrappersAlive, which lets the
 * last test see when a wrapper is freed.
 */
#include "framework/core/fclassregistry.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/tests/values_test_support.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ValueRange, TwoStateValue)
{
    UValue value;
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), 1);
    EXPECT_TRUE(value.isEnabled());
    EXPECT_EQ(textOf(value), "Off");
    // The range is 0 to 1, so 5 is clamped to 1 and reads as on.
    value.setValue(5);
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(textOf(value), "On");
    EXPECT_FLOAT_EQ(value.getNormalized(), 1.f);
    // The base truncates: half way is still off.
    value.setNormalized(0.5f);
    EXPECT_EQ(value.getValue(), 0);
    value.setNormalized(1.f);
    EXPECT_EQ(value.getValue(), 1);

    // The target is attached after the earlier changes, so the count of 2 comes from the two
    // fromString calls alone.
    TargetRecorder target;
    value.setTarget(&target, 7);
    value.fromString("Off");
    EXPECT_EQ(value.getValue(), 0);
    value.fromString("On");
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(target.count(), 2);
}

TEST(ValueRange, IntegerValueStaysInItsRange)
{
    UIntValue value(0, 10);
    NoticeCounter notices(&value);
    struct Case
    {
        int32_t set;
        int32_t expected;
    };
    // Starting from 0 the value goes to 10, 0, 5 and 10. Each result differs from the one before
    // it, which is why four notices are expected.
    for (const Case c : { Case { 11, 10 }, Case { -1, 0 }, Case { 5, 5 }, Case { 2147483647, 10 } }) {
        value.setValue(c.set);
        EXPECT_EQ(value.getValue(), c.expected) << c.set;
        // Notices still waiting for the loop step are merged into one, so the queue is emptied
        // after each change to keep the count at four.
        flushNotices();
    }
    EXPECT_EQ(notices.count(), 4);
    value.setValue(10);
    EXPECT_EQ(notices.count(), 4) << "the same number again sends nothing";
}

TEST(ValueRange, RangeChangesFollowTheValue)
{
    UIntValue value(0, 10);
    value.setValue(8);
    NoticeCounter notices(&value);
    // The maximum and the value both change here, 10 to 5 and 8 to 5, but the dependents get a
    // single notice.
    value.setMax(5);
    EXPECT_EQ(value.getValue(), 5);
    EXPECT_EQ(value.getMax(), 5);
    EXPECT_EQ(notices.count(), 1);
    value.setMax(5);
    EXPECT_EQ(notices.count(), 1) << "an unchanged maximum sends nothing";
    value.setMax(20);
    EXPECT_EQ(value.getValue(), 5);
    EXPECT_EQ(notices.count(), 2) << "a wider range is announced";

    UIntValue raised(0, 10);
    // A minimum above the maximum pushes the maximum up with it, and the value follows from 0 to
    // 12.
    raised.setMin(12);
    EXPECT_EQ(raised.getMin(), 12);
    EXPECT_EQ(raised.getMax(), 12);
    EXPECT_EQ(raised.getValue(), 12);

    // An inverted range holds every value at the maximum.
    UIntValue inverted(10, 0);
    // 5 lies below the minimum of 10 and above the maximum of 0; the maximum decides.
    inverted.setValue(5);
    EXPECT_EQ(inverted.getValue(), 0);
}

TEST(ValueRange, NormalizedPositions)
{
    UIntValue value(0, 3);
    // 0.5 of 3 steps is 1.5, which becomes 2. The integer value rounds where the plain UValue
    // above truncates.
    value.setNormalized(0.5f);
    EXPECT_EQ(value.getValue(), 2) << "rounded to the nearest step";
    value.setNormalized(1.f);
    EXPECT_EQ(value.getValue(), 3);
    value.setNormalized(0.f);
    EXPECT_EQ(value.getValue(), 0);

    UIntValue percent(0, 100);
    percent.setValue(25);
    EXPECT_FLOAT_EQ(percent.getNormalized(), 0.25f);
    UIntValue negative(-100, 100);
    EXPECT_FLOAT_EQ(negative.getNormalized(), 0.f);
    // The position counts from the minimum: -100 + 0.75 * 200 = 50.
    negative.setNormalized(0.75f);
    EXPECT_EQ(negative.getValue(), 50);

    // A range of one number has a width of 0, so the position is given as 0 instead of a division
    // by that width.
    UIntValue empty(4, 4);
    EXPECT_FLOAT_EQ(empty.getNormalized(), 0.f);
    // The widest range does not overflow.
    UIntValue widest(INT32_MIN, INT32_MAX);
    // The width is 4294967295, more than an int32_t holds, so maximum minus minimum cannot be
    // computed in that type.
    widest.setNormalized(1.f);
    EXPECT_EQ(widest.getValue(), INT32_MAX);
    EXPECT_FLOAT_EQ(widest.getNormalized(), 1.f);
}

TEST(ValueRange, IntegerTextsAndRelativeEdits)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    // An operator at the end works on the current 10: "2*" gives 20 and "4/" gives 2.5, cut to 2.
    // The comma counts as a decimal point, so "3,5+" ends at 13, and "0/" leaves the value alone
    // instead of dividing by zero. A sign in front makes a plain number, so "-4" is clamped to 0,
    // and "1e9" is read with its exponent and clamped to 100. Text without a number gives 0.
    const Case cases[] = {
        { "2*", 20 }, { "3,5+", 13 }, { "4-", 6 }, { "0/", 10 }, { "4/", 2 }, { "-4", 0 },
        { "", 0 },    { "abc", 0 },   { "42", 42 }, { "1e9", 100 },
    };
    for (const Case& c : cases) {
        // The relative edits depend on the current number, so each case starts with a fresh value
        // at 10.
        UIntValue value(0, 100);
        value.setValue(10);
        TargetRecorder target;
        value.setTarget(&target, 1);
        value.fromString(c.text);
        EXPECT_EQ(value.getValue(), c.expected) << c.text;
        EXPECT_EQ(target.count(), 1) << "the target is told in every case: " << c.text;
    }
    UIntValue value(-10, 10);
    value.setValue(-5);
    EXPECT_EQ(textOf(value), "-5");
}

TEST(ValueRange, DefaultsBelongToDefaultValues)
{
    // 99 is a marker: a value without a default returns false and must leave the caller's variable
    // untouched.
    int32_t d = 99;
    UIntValue plain(0, 10);
    EXPECT_FALSE(plain.getDefault(d));
    EXPECT_FALSE(plain.setDefault(3));
    EXPECT_EQ(d, 99);

    UIntDefValue withDefault(0, 10, 20);
    ASSERT_TRUE(withDefault.getDefault(d));
    EXPECT_EQ(d, 20) << "stored unchanged, even outside the range";
    EXPECT_TRUE(withDefault.setDefault(4));
    withDefault.getDefault(d);
    EXPECT_EQ(d, 4);
    // The clone carries the changed default of 4, not the 20 given to the constructor, and comes
    // with a reference the caller has to release.
    UIntDefValue* copy = withDefault.clone();
    copy->getDefault(d);
    EXPECT_EQ(d, 4);
    copy->release();
}

TEST(ValueRange, FloatValueRangeAndText)
{
    UFloatValue value(0.f, 10.f);
    value.setFloatValue(2.5f);
    EXPECT_FLOAT_EQ(value.getNormalized(), 0.25f);
    value.setNormalized(0.5f);
    EXPECT_FLOAT_EQ(value.getFloatValue(), 5.f);
    EXPECT_EQ(value.getMax(), 10);
    value.setMax(4);
    EXPECT_FLOAT_EQ(value.getFloatValue(), 4.f);
    // The minimum of 6 passes the maximum of 4, so the maximum and the value are both raised to 6,
    // as with integer values.
    value.setMin(6);
    EXPECT_FLOAT_EQ(value.getMinFloat(), 6.f);
    EXPECT_FLOAT_EQ(value.getMaxFloat(), 6.f);
    EXPECT_FLOAT_EQ(value.getFloatValue(), 6.f);

    struct Case
    {
        float v;
        int32_t decimals;
        const char* text;
    };
    // With -1 decimals the text has just the digits it needs, so 3 has no point. A negative number
    // that rounds to zero loses its sign: -0.001 with 2 decimals is "0.00", while -0.006 rounds to
    // "-0.01" and keeps it.
    const Case cases[] = {
        { 2.5f, 4, "2.5000" }, { 2.5f, -1, "2.5" },   { 3.f, -1, "3" },       { 1.25f, -1, "1.25" },
        { -0.001f, 2, "0.00" }, { -0.006f, 2, "-0.01" }, { 7.f, 0, "7" },
    };
    for (const Case& c : cases) {
        UFloatValue f(-100.f, 100.f);
        f.setDecimals(c.decimals);
        f.setFloatValue(c.v);
        EXPECT_EQ(textOf(f), c.text) << c.v << " with " << c.decimals;
    }
}

TEST(ValueRange, ValueClassesAreRegisteredByName)
{
    struct Case
    {
        const char* name;
        const char* parent;
        int32_t value;
        int32_t minimum;
        int32_t maximum;
    };
    // Instances made by name get no constructor arguments, so these are the default ranges. The
    // list value has no entries yet and therefore stands at -1 with both limits at -1.
    const Case cases[] = {
        { "UValue", "CmObject", 0, 0, 1 },
        { "UIntValue", "UValue", 0, 0, 1 },
        { "UIntDefValue", "UIntValue", 0, 0, 1 },
        { "UStringValue", "UValue", 0, 0, 1 },
        { "UStringListValue", "UIntDefValue", -1, -1, -1 },
    };
    for (const Case& c : cases) {
        FClassRegistry::FClassWrapper* record = FClassRegistry::findClass(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), c.parent);
        // cmCast gives nullptr for an object that is not a UValue, so the check below covers a
        // failed creation and a wrong class alike.
        auto* value = cmCast<UValue>(FClassRegistry::createInstance(c.name));
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_STREQ(value->getClassName(), c.name);
        EXPECT_EQ(value->getValue(), c.value) << c.name;
        EXPECT_EQ(value->getMin(), c.minimum) << c.name;
        EXPECT_EQ(value->getMax(), c.maximum) << c.name;
        value->release();
    }
}

TEST(ValueInterface, EveryValueIdAnswersTheOneFace)
{
    auto* value = new UIntValue(0, 10);
    for (const FUID* id : { &IValue2::iid, &IValue::iid, &IParameter::iid }) {
        void* face = nullptr;
        ASSERT_EQ(value->queryInterface(*id, &face), kResultOk);
        // One pointer has to serve the three ids, because the caller gets it as void* and casts it
        // to the interface it asked for.
        EXPECT_EQ(face, static_cast<IValue2*>(value));
        EXPECT_EQ(value->getRefCount(), 2);
        // The face shares the object's count and finds the object again.
        auto* unknown = static_cast<FUnknown*>(static_cast<IValue2*>(face));
        EXPECT_EQ(cmCast<UIntValue>(unknown), value);
        unknown->release();
    }
    // Each query added one reference and each pass released it; the cast back to the object added
    // none.
    EXPECT_EQ(value->getRefCount(), 1);
    value->release();
}

// An object whose value interface comes from a wrapper the host classes make.
class WrappedGauge : public CmObject
{
    // The class name is what links an object to its wrapper: the factory is registered below under
    // the text "WrappedGauge".
    CM_DECLARE_CLASS(WrappedGauge, CmObject)
public:
    WrappedGauge() = default;
    WrappedGauge(const WrappedGauge&) = default;
};
CM_IMPLEMENT_CLASS(WrappedGauge, CmObject)

class SilentGauge : public CmObject
{
    CM_DECLARE_CLASS(SilentGauge, CmObject)
public:
    SilentGauge() = default;
    SilentGauge(const SilentGauge&) = default;
};
CM_IMPLEMENT_CLASS(SilentGauge, CmObject)

int gWrappersAlive = 0;

// Faces that answer nothing useful: only their identity matters here.
#define VALUES_RANGE_STUB_PARAMETER                                                                            \
    void toText(char text[128]) const override { text[0] = 0; }                                               \
    void fromString(const char*) override {}                                                                  \
    int32_t getValue() const override { return 0; }                                                           \
    void setValueNotify(int32_t) override {}                                                                  \
    int32_t getMin() const override { return 0; }                                                             \
    int32_t getMax() const override { return 0; }                                                             \
    int32_t setPlugTarget(FUnknown*, int32_t) override { return kResultFalse; }

// Implements IValue apart from any UValue, so getValueInterface can reach it just through the
// registered factory. The constructor and destructor keep gWrappersAlive in step with the number
// of live wrappers.
class GaugeWrapper : public FUnknownImplementation<IValue>
{
public:
    VALUES_RANGE_STUB_PARAMETER
    int32_t getValueType() const override { return 0; }
    int32_t getTag() const override { return 0; }
    void enableNotify(bool) override {}
    void setEnabled(bool) override {}
    bool isEnabled() const override { return true; }
    void edit(bool) override {}
    bool isEditing() const override { return false; }
    void toCString(char*, int32_t*) const override {}
    void fromStringSilently(const char*, bool) override {}
    void setValueNotify(int32_t, bool) override {}
    void setMin(int32_t) override {}
    void setMax(int32_t) override {}
    float getValueFloat() const override { return 0.f; }
    void setValueFloat(float, bool) override {}
    float getMinFloat() const override { return 0.f; }
    float getMaxFloat() const override { return 0.f; }
    void setMinFloat(float) override {}
    void setMaxFloat(float) override {}
    float getNormalized() const override { return 0.f; }
    void setNormalizedNotify(float, bool) override {}

public:
    GaugeWrapper() { ++gWrappersAlive; }
    ~GaugeWrapper() override { --gWrappersAlive; }
};

// Offers no value face at all.
class MuteWrapper : public FUnknownImplementation<IParameter>
{
public:
    VALUES_RANGE_STUB_PARAMETER
    MuteWrapper() { ++gWrappersAlive; }
    ~MuteWrapper() override { --gWrappersAlive; }
    int32_t queryInterface(const FUID& id, void** obj) override
    {
        // Refuses IValue and clears the output pointer; other ids go on to the base, so the
        // wrapper is still a working object.
        if (id == IValue::iid) {
            *obj = nullptr;
            return kNoInterface;
        }
        return FUnknownImplementation<IParameter>::queryInterface(id, obj);
    }
};

#undef VALUES_RANGE_STUB_PARAMETER

TEST(ValueInterface, OwnFaceWrapperFaceOrNone)
{
    // The factories ignore the object they are called for, since the tests look at nothing but the
    // identity and lifetime of the wrapper.
    FHostClasses::registerWrapper("WrappedGauge", [](CmObject*) -> FUnknown* { return new GaugeWrapper; });
    FHostClasses::registerWrapper("SilentGauge", [](CmObject*) -> FUnknown* { return new MuteWrapper; });

    UValue value;
    IValue* own = getValueInterface(&value);
    EXPECT_EQ(own, static_cast<IValue*>(static_cast<IValue2*>(&value)));
    // The face is the value itself, so the caller's reference raises the value's own count from 1
    // to 2.
    EXPECT_EQ(value.getRefCount(), 2);
    own->release();

    WrappedGauge wrapped;
    IValue* face = getValueInterface(&wrapped);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(wrapped.getRefCount(), 1) << "the object itself is not counted";
    EXPECT_EQ(gWrappersAlive, 1) << "the face's reference keeps the wrapper alive";
    // One reference remains, the caller's, so the release below destroys the wrapper and brings
    // gWrappersAlive back to 0.
    EXPECT_EQ(static_cast<GaugeWrapper*>(face)->getRefCount(), 1);
    face->release();
    EXPECT_EQ(gWrappersAlive, 0);

    SilentGauge silent;
    EXPECT_EQ(getValueInterface(&silent), nullptr);
    EXPECT_EQ(gWrappersAlive, 0) << "a wrapper without a value face is released";

    // No wrapper is registered for a bare CmObject, so the answer is nullptr and its count does
    // not move.
    CmObject plain;
    EXPECT_EQ(getValueInterface(&plain), nullptr);
    EXPECT_EQ(plain.getRefCount(), 1);
    EXPECT_EQ(getValueInterface(nullptr), nullptr);
}

} // namespace
