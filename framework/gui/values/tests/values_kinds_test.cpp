/*
 * Checks the specialised values: floats with optional default or transform, single texts and text
 * lists, rationals, colours, dates, seconds, yes/no and push values. Two listeners recur: a
 * target, which is told of edits, and a notice counter attached to the value, which counts
 * changes; many checks turn on which of them hears what. Other tests store a value to an archive
 * or an attribute list and load it into a fresh object. The last ones create values through the
 * class registry and by host class id, and drive a push value through its edits.
 */
#include "framework/base/cmdate.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmtime.h"
#include "framework/base/fstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/values/tests/values_test_support.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Copies the texts into a vector, so one comparison covers both content and order, and the result
// outlives later changes to the list.
std::vector<std::string> entriesOf(const UStringListValue& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.getCount(); ++i)
        out.push_back(list.getString(i));
    return out;
}

using Texts = std::vector<std::string>;

// A scale from 20 to 20000 that counts its references.
class LogScale : public IValueTransform
{
public:
    // Refuses each query and clears the result, so a caller can reach this object just through the
    // IValueTransform pointer it was given.
    int32_t queryInterface(const FUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    int32_t addRef() override { return ++count; }
    // Never deletes at zero, which lets the scale live on the stack of the test and be read after
    // its users have gone.
    int32_t release() override { return --count; }
    // Defined for positive input only: 20 gives log10(1) / 3 = 0, and 20000 gives log10(1000) / 3
    // = 1.
    float toNormalized(float v) override { return std::log10(v / 20.f) / 3.f; }
    // The inverse: 0.5 gives 20 * 10^1.5, about 632.46, far below the linear middle of the range.
    float fromNormalized(float p) override { return 20.f * std::pow(10.f, 3.f * p); }

    // Starts at 1 for the test itself, so any higher count is a reference held by a value.
    int32_t count = 1;
};

TEST(ValueFloat, TextAndSteps)
{
    UFloatValue value(0.f, 10.f);
    EXPECT_EQ(value.getFloatValue(), 0.f);
    EXPECT_EQ(value.getValueType(), 2);
    value.setFloatValue(2.5f);
    // Four decimals are shown when none have been set.
    EXPECT_EQ(textOf(value), "2.5000");

    struct Case
    {
        int32_t decimals;
        float start;
        float afterIncrement;
    };
    // The step follows the decimals: 0.1 for 1, 0.01 for 2 and for -1, and a whole 1 for the
    // others listed. With 0 decimals, 9.5 + 1 would be 10.5 and is held at the maximum of 10.
    for (const Case c : { Case { 1, 2.5f, 2.5f + 0.1f }, Case { 2, 2.5f, 2.5f + 0.01f }, Case { -1, 2.5f, 2.51f },
                          Case { 3, 2.5f, 3.5f }, Case { 4, 2.5f, 3.5f }, Case { 0, 9.5f, 10.f } }) {
        UFloatValue f(0.f, 10.f);
        TargetRecorder target;
        f.setTarget(&target, 0);
        f.setDecimals(c.decimals);
        f.setFloatValue(c.start);
        f.increment();
        EXPECT_FLOAT_EQ(f.getFloatValue(), c.afterIncrement) << c.decimals;
        f.setFloatValue(10.f);
        f.increment();
        EXPECT_EQ(f.getFloatValue(), 10.f);
        // The two increments account for both calls; setFloatValue tells the target nothing.
        EXPECT_EQ(target.count(), 2) << "the target is told at the maximum too";
    }

    // The integer view cuts towards zero, so 2.9 gives 2 and -2.9 gives -2 rather than -3.
    value.setFloatValue(2.9f);
    EXPECT_EQ(value.getValue(), 2);
    UFloatValue negative(-10.f, 10.f);
    negative.setFloatValue(-2.9f);
    EXPECT_EQ(negative.getValue(), -2);
    negative.setValue(3);
    EXPECT_EQ(negative.getFloatValue(), 3.f);
}

TEST(ValueFloat, RelativeEdits)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    // Each case starts from 4. A trailing operator applies the number to the current value: 2*
    // gives 4 * 2 = 8, 3- gives 4 - 3 = 1 and 8/ gives 4 / 8 = 0.5. Division by zero and nan leave
    // the 4 alone, while a text without a number reads as 0. A comma serves as the decimal point.
    const Case cases[] = {
        { "1,5", 1.5f }, { "2*", 8.f }, { "0/", 4.f }, { "nan", 4.f }, { "1+", 5.f }, { "3-", 1.f }, { "x", 0.f },
        { "8/", 0.5f },
    };
    for (const Case& c : cases) {
        UFloatValue value(0.f, 100.f);
        value.setFloatValue(4.f);
        TargetRecorder target;
        value.setTarget(&target, 0);
        value.fromString(c.text);
        EXPECT_FLOAT_EQ(value.getFloatValue(), c.expected) << c.text;
        // Exactly one call per text, also for 0/ and nan, where the number stays as it was.
        EXPECT_EQ(target.count(), 1) << c.text;
    }
}

TEST(ValueFloat, TextForAnotherNumberKeepsTheFraction)
{
    UFloatValue value(0.f, 10.f);
    value.setFloatValue(2.75f);
    FTypes::String text;
    // Formats a number passed in, with this value's decimals. The stored 2.75 must neither show up
    // in the text nor be changed, which the last check confirms.
    value.toStringFor(7, text);
    EXPECT_STREQ(text.text(), "7.0000");
    // A normalized position is mapped through the range first: 0.5 of 0 to 10 is 5.
    value.toStringForNormalized(0.5f, text);
    EXPECT_STREQ(text.text(), "5.0000");
    EXPECT_EQ(value.getFloatValue(), 2.75f);
}

TEST(ValueFloat, SetFromOtherKinds)
{
    UFloatValue value(0.f, 10.f);
    URationalValue threeQuarters;
    threeQuarters.setRational(3, 4);
    value.setFrom(&threeQuarters);
    // A rational hands over just its whole part, so 3/4 arrives as 0 and 7/2 below as 3, not 3.5.
    EXPECT_EQ(value.getFloatValue(), 0.f);
    URationalValue sevenHalves;
    sevenHalves.setRational(7, 2);
    value.setFrom(&sevenHalves);
    EXPECT_EQ(value.getFloatValue(), 3.f);
    UFloatValue exact(0.f, 10.f);
    exact.setFloatValue(1.2345678f);
    value.setFrom(&exact);
    // A float source is copied at full precision, not by way of its text, which would stop at
    // 1.2346.
    EXPECT_EQ(value.getFloatValue(), 1.2345678f);
    UIntValue integer(0, 10);
    integer.setValue(6);
    value.setFrom(&integer);
    EXPECT_EQ(value.getFloatValue(), 6.f);
}

TEST(ValueFloat, LoadsTellTheTarget)
{
    UFloatValue value(0.f, 10.f);
    value.setFloatValue(6.5f);
    FMemoryStream stream;
    {
        // Each archive has its own block, so the writing one is gone before the stream is rewound
        // and handed to the reading one.
        FNewArchive out(&stream, true);
        EXPECT_TRUE(value.store(out));
    }
    stream.rewind();
    UFloatValue back(0.f, 10.f);
    TargetRecorder target;
    back.setTarget(&target, 0);
    {
        FNewArchive in(&stream, false);
        EXPECT_TRUE(back.load(in));
    }
    EXPECT_EQ(back.getFloatValue(), 6.5f);
    // Loading counts as an edit and tells the target once. The attribute load below reports to the
    // same recorder, which takes its count to 2.
    EXPECT_EQ(target.count(), 1);

    FAttributes list;
    value.storeAttributes(list);
    EXPECT_FALSE(list.contains("Min")) << "only the value is stored";
    UFloatValue restored(0.f, 10.f);
    restored.setTarget(&target, 0);
    EXPECT_TRUE(restored.loadAttributes(list));
    EXPECT_EQ(restored.getFloatValue(), 6.5f);
    EXPECT_EQ(target.count(), 2);
}

TEST(ValueFloat, DefaultsAndReset)
{
    UFloatDefValue value(0.f, 1.f, 0.25f);
    TargetRecorder target;
    value.setTarget(&target, 0);
    // Near 0.25 neighbouring floats lie about 3e-8 apart, so this is a different number, some
    // three steps away. The reset must treat it as one, write the exact default and tell the
    // target; a comparison with a tolerance would skip both.
    value.setFloatValue(0.25f + 1e-7f);
    EXPECT_TRUE(value.resetToDefault());
    EXPECT_EQ(value.getFloatValue(), 0.25f);
    EXPECT_EQ(target.count(), 1);
    EXPECT_TRUE(value.resetToDefault());
    EXPECT_EQ(target.count(), 1) << "already the default";
    float def;
    EXPECT_TRUE(value.getDefaultFloat(def));
    EXPECT_EQ(def, 0.25f);
    // A plain float value has no default, so the reset reports failure instead of picking a
    // number.
    EXPECT_FALSE(UFloatValue().resetToDefault());
    UFloatDefValue outside(0.f, 1.f, 5.f);
    EXPECT_TRUE(outside.getFloatDefault(def));
    EXPECT_EQ(def, 5.f) << "the default need not lie in the range";
}

TEST(ValueFloat, TransformSetsTheRangeAndMapsPositions)
{
    LogScale scale;
    // The value takes its own reference to the scale, from 1 to 2, and draws its range from it:
    // position 0 gives 20 and position 1 gives 20000.
    auto* value = new UFloatTransformValue(&scale);
    EXPECT_EQ(scale.count, 2);
    EXPECT_FLOAT_EQ(value->getMinFloat(), 20.f);
    EXPECT_FLOAT_EQ(value->getMaxFloat(), 20000.f);
    value->setNormalized(0.5f);
    EXPECT_FLOAT_EQ(value->getFloatValue(), scale.fromNormalized(0.5f));
    // Going through pow and then log10 loses a little to rounding, hence a tolerance.
    EXPECT_NEAR(value->getNormalized(), 0.5f, 1e-5f);

    void* face = nullptr;
    ASSERT_EQ(value->queryInterface(IValueTransformTarget::iid, &face), kResultOk);
    EXPECT_EQ(static_cast<IValueTransformTarget*>(face)->getTransform(), &scale);
    // The query added a reference to the value, to be given back through the same interface
    // pointer before the variable is reused.
    static_cast<IValueTransformTarget*>(face)->release();
    ASSERT_EQ(value->queryInterface(IFloatValue::iid, &face), kResultOk);
    static_cast<IFloatValue*>(face)->release();

    // The copy holds a reference of its own, so releasing the original takes the count from 3 to 2
    // and the copy can still use the scale.
    UFloatTransformValue* copy = value->clone();
    EXPECT_EQ(scale.count, 3);
    value->release();
    EXPECT_EQ(scale.count, 2) << "the copy keeps the transform";
    // Dropping the transform gives back its reference but leaves the range at 20 to 20000.
    // Positions now map linearly, so 0.5 gives 20 + 19980 * 0.5 = 10010.
    copy->setTransform(nullptr);
    EXPECT_EQ(scale.count, 1);
    copy->setNormalized(0.5f);
    EXPECT_FLOAT_EQ(copy->getFloatValue(), 20.f + (20000.f - 20.f) * 0.5f);
    copy->release();
}

TEST(ValueList, StringValue)
{
    UStringValue value;
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(value.getValueType(), 3);
    // Listens to the value itself, apart from the target: it hears real changes, so setting the
    // same text again leaves its count alone while the target's rises.
    NoticeCounter notices(&value);
    TargetRecorder target;
    value.setTarget(&target, 0);
    value.fromString("abc");
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(notices.count(), 1);
    value.fromString("abc");
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(target.count(), 2) << "told again for the same text";

    UStringValue other("xyz");
    UIntValue number(0, 5);
    // A number is refused outright: the text stays and the target hears nothing.
    value.setFrom(&number);
    EXPECT_EQ(target.count(), 2) << "only text values are taken";
    value.setFrom(&other);
    EXPECT_EQ(textOf(value), "xyz");
    EXPECT_EQ(target.count(), 3);

    FAttributes list;
    value.storeAttributes(list);
    UStringValue back;
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_EQ(textOf(back), "xyz");
    FAttributes empty;
    // An attribute list without the entry makes the load fail, so a caller can tell a missing text
    // from a stored one.
    EXPECT_FALSE(back.loadAttributes(empty));
}

TEST(ValueList, AdditionsAndTheChosenIndex)
{
    UStringListValue list;
    // -1 stands for no choice, as nothing can be chosen in an empty list.
    EXPECT_EQ(list.getValue(), -1);
    EXPECT_EQ(textOf(list), "");
    // Reading a text only looks for a matching entry; it never adds one, so the empty list stays
    // without a choice.
    list.fromString("a");
    EXPECT_EQ(list.getValue(), -1);

    list.addString("a");
    // The first entry is chosen by itself. Later additions widen the range but leave the choice
    // where it is.
    EXPECT_EQ(list.getValue(), 0);
    EXPECT_EQ(list.getMin(), 0);
    EXPECT_EQ(list.getMax(), 0);
    list.addString("b");
    EXPECT_EQ(list.getValue(), 0);
    EXPECT_EQ(list.getMax(), 1);
    list.setValue(1);
    // Putting an entry in front moves the chosen index from 1 to 2, so that it still points at b.
    list.prependString("z");
    EXPECT_EQ(entriesOf(list), (Texts { "z", "a", "b" }));
    EXPECT_EQ(textOf(list), "b") << "the chosen text stays chosen";
    EXPECT_FALSE(list.setString(5, "q"));
    EXPECT_TRUE(list.setString(0, "y"));
    // An insertion may go at most to the index equal to the count: with three entries 3 appends
    // and 9 is refused.
    EXPECT_FALSE(list.insertString(9, "q"));
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_TRUE(list.insertString(3, "c"));
    list.setValue(3);
    EXPECT_TRUE(list.removeString(3));
    EXPECT_EQ(list.getValue(), 2) << "removing the chosen last entry chooses the new last";
    EXPECT_FALSE(list.removeString(7));
    EXPECT_EQ(list.getString(7), nullptr);
    EXPECT_TRUE(list.contains("a"));
    EXPECT_EQ(list.indexOf("b"), 2);

    TargetRecorder target;
    list.setTarget(&target, 0);
    list.selectString("b");
    EXPECT_EQ(target.count(), 0) << "already chosen";
    list.selectString("a");
    EXPECT_EQ(list.getValue(), 1);
    EXPECT_EQ(target.count(), 1);
    // A text that is not in the list leaves the choice alone.
    list.fromString("nothing");
    EXPECT_EQ(list.getValue(), 1);

    list.removeAll();
    EXPECT_EQ(list.getValue(), -1);
    EXPECT_EQ(list.getMin(), -1);
    EXPECT_EQ(list.getMax(), -1);

    UStringListValue empty;
    empty.prependString("x");
    EXPECT_EQ(empty.getValue(), 1);
    EXPECT_EQ(empty.getMax(), 0);
}

TEST(ValueList, SortedAdditions)
{
    UStringListValue list;
    for (const char* t : { "b", "a", "c" })
        list.addStringSorted(t);
    EXPECT_EQ(entriesOf(list), (Texts { "a", "b", "c" }));
    // A second equal text goes after the first.
    auto* second = "b";
    list.addStringSorted(second);
    EXPECT_EQ(entriesOf(list), (Texts { "a", "b", "b", "c" }));
    // Compares addresses, not characters: the two equal entries are separate strings in the list.
    EXPECT_NE(list.getString(1), list.getString(2));
}

TEST(ValueList, RecentTexts)
{
    // The newest text goes in front and the limit is 3, so adding d to c, b, a pushes out the
    // oldest, a.
    URecentStringListValue recent(3);
    for (const char* t : { "a", "b", "c" })
        recent.addString(t);
    EXPECT_EQ(entriesOf(recent), (Texts { "c", "b", "a" }));
    recent.addString("d");
    EXPECT_EQ(entriesOf(recent), (Texts { "d", "c", "b" }));
    // A text already present moves to the front instead of appearing twice, so nothing is pushed
    // out.
    recent.addString("b");
    EXPECT_EQ(entriesOf(recent), (Texts { "b", "d", "c" }));
    // A lower limit takes effect at once and keeps the newest entries, without waiting for the
    // next addition.
    recent.setMaxRecent(1);
    EXPECT_EQ(entriesOf(recent), (Texts { "b" }));

    auto* made = static_cast<URecentStringListValue*>(FClassRegistry::createInstance("URecentStringListValue"));
    ASSERT_NE(made, nullptr);
    // An instance made by class name has no constructor argument, so it shows the default limit.
    EXPECT_EQ(made->getMaxRecent(), 5);
    made->release();
}

TEST(ValueList, ArchiveKeepsTextsAttributesKeepBoth)
{
    // The null entry ends the array; the constructor gets no count.
    const char* texts[] = { "one", "two", "three", nullptr };
    UStringListValue list(texts);
    // Choosing the last entry gives an index that the freshly loaded list can be told apart by.
    list.setValue(2);

    FMemoryStream stream;
    {
        FNewArchive out(&stream, true);
        EXPECT_TRUE(list.store(out));
    }
    stream.rewind();
    UStringListValue fromArchive;
    {
        FNewArchive in(&stream, false);
        EXPECT_TRUE(fromArchive.load(in));
    }
    EXPECT_EQ(entriesOf(fromArchive), (Texts { "one", "two", "three" }));
    EXPECT_NE(fromArchive.getValue(), 2) << "the chosen index is not stored";

    FAttributes attributes;
    // A limit of 7 differs from the default of 5, so finding it again proves that it was stored.
    URecentStringListValue recent(7);
    recent.addString("x");
    recent.addString("y");
    // The newest text comes first, so index 1 is x. Unlike the archive, the attributes bring this
    // choice back.
    recent.setValue(1);
    recent.storeAttributes(attributes);
    URecentStringListValue fromAttributes;
    EXPECT_TRUE(fromAttributes.loadAttributes(attributes));
    EXPECT_EQ(entriesOf(fromAttributes), (Texts { "y", "x" }));
    EXPECT_EQ(fromAttributes.getValue(), 1);
    EXPECT_EQ(fromAttributes.getMaxRecent(), 7);

    // A stream that claims more texts than it holds keeps what it held.
    FMemoryStream truncated;
    // The stream holds this count and no text at all, so the load has to fail when the data ends
    // and leave the list empty.
    truncated.writeInt32(1000000);
    truncated.rewind();
    UStringListValue partial;
    FNewArchive in(&truncated, false);
    EXPECT_FALSE(partial.load(in));
    EXPECT_EQ(partial.getCount(), 0);
}

TEST(ValueList, TheStringListFace)
{
    auto* list = new UStringListValue;
    void* face = nullptr;
    ASSERT_EQ(list->queryInterface(IStringList::iid, &face), kResultOk);
    auto* strings = static_cast<IStringList*>(face);
    const char* texts[] = { "p", "q", nullptr };
    strings->addStrings(texts);
    // A null array counts as empty, so the two entries stay.
    strings->addStrings(nullptr);
    EXPECT_EQ(strings->getCount(), 2);
    EXPECT_TRUE(strings->contains("q"));
    EXPECT_STREQ(strings->getString(1), "q");
    EXPECT_TRUE(strings->removeString(0));
    strings->removeAll();
    EXPECT_EQ(list->getValue(), -1);
    // Gives back the reference from the query. The list lives on through the pointer it was
    // created with, which the following lines still use.
    strings->release();
    CmLinkedList into;
    // Set before the texts are added, so that ownership is settled by the time the container
    // receives them.
    into.ownership = CmContainer::kTakesOver;
    list->addString("r");
    list->addStringsTo(into);
    EXPECT_EQ(into.getCount(), 1);
    list->release();
}

TEST(ValueSpecial, Rational)
{
    URationalValue value;
    EXPECT_EQ(textOf(value), "1/1");
    // The numerator sits in the upper 16 bits and the denominator in the lower ones: 1 * 65536 + 1
    // = 65537.
    EXPECT_EQ(value.getValue(), 65537);
    value.setValue(3 * 65536 + 4);
    EXPECT_EQ(textOf(value), "3/4");
    // A step raises the numerator alone, and the result is not reduced, so 3/4 becomes 4/4 and not
    // 1/1.
    value.increment();
    EXPECT_EQ(textOf(value), "4/4");

    struct Case
    {
        int32_t n;
        int32_t d;
        bool positiveOnly;
        const char* text;
    };
    // 0/0 becomes 1/1. Otherwise the sign moves to the numerator, so 2/-3 reads -2/3 and two minus
    // signs cancel. With positive numbers only, each part is raised to at least 1 by itself: 2/-3
    // gives 2/1 and -2/3 gives 1/3.
    for (const Case c : { Case { 0, 0, false, "1/1" }, Case { 2, -3, false, "-2/3" }, Case { 2, -3, true, "2/1" },
                          Case { -2, 3, true, "1/3" }, Case { -2, -3, false, "2/3" } }) {
        URationalValue r;
        r.setPositiveOnly(c.positiveOnly);
        r.setRational(c.n, c.d);
        EXPECT_EQ(textOf(r), c.text) << c.n << "/" << c.d;
    }

    struct TextCase
    {
        const char* text;
        const char* shown;
    };
    // A lone number gets the denominator 1. Parts are whole numbers, so in 1,5/2 the numerator
    // ends at the comma while the 2 after the slash still counts. Text without a number leaves
    // 1/1, and the target is told in each case.
    for (const TextCase c : { TextCase { "3/4", "3/4" }, TextCase { "7", "7/1" }, TextCase { "1,5/2", "1/2" },
                              TextCase { "junk", "1/1" } }) {
        URationalValue r;
        TargetRecorder target;
        r.setTarget(&target, 0);
        r.fromString(c.text);
        EXPECT_EQ(textOf(r), c.shown) << c.text;
        EXPECT_EQ(target.count(), 1) << c.text;
    }
}

TEST(ValueSpecial, Colour)
{
    UColorValue value;
    // Components have 16 bits here and 8 in the value, so 0x8080 becomes 0x80, packed as red,
    // green, blue from the top.
    value.setColor(UColor(0xFFFF, 0x8080, 0));
    EXPECT_EQ(textOf(value), "#FF8000");
    UColor back;
    EXPECT_TRUE(value.getColor(back));
    EXPECT_EQ(back.getRGB(), 0xFF8000u);

    struct Case
    {
        const char* text;
        int32_t expected;
    };
    // A leading # means hexadecimal, while bare digits are decimal, so 255 is 0x0000FF. A negative
    // number or unreadable text keeps the colour set before.
    for (const Case c : { Case { "#00ff00", 0x00FF00 }, Case { "255", 0x0000FF }, Case { "", 0x123456 },
                          Case { "-1", 0x123456 }, Case { "zz", 0x123456 } }) {
        UColorValue colour;
        colour.setValue(0x123456);
        colour.fromString(c.text);
        EXPECT_EQ(colour.getValue(), c.expected) << c.text;
    }
}

TEST(ValueSpecial, DateAndSeconds)
{
    UDateValue date;
    CmDate today;
    today.setToday();
    // A new date value starts at the current day, held as a day number.
    EXPECT_EQ(uint32_t(date.getValue()), today.getDayNumber());
    EXPECT_TRUE(date.isStepped());
    FString expected;
    today.toString(expected, CmDate::kShortStyle);
    EXPECT_EQ(textOf(date), expected.text());

    TargetRecorder target;
    date.setTarget(&target, 0);
    // An unreadable date changes nothing and tells nobody, unlike the float and rational values,
    // which tell their target after each text.
    date.fromString("no date at all");
    EXPECT_EQ(uint32_t(date.getValue()), today.getDayNumber());
    EXPECT_EQ(target.count(), 0);

    // The day comes first, so this is one day above the lowest. The first decrement reaches that
    // day and the second has to stay there.
    date.setDate(CmDate(2, 1, 1601));
    date.decrement();
    date.decrement();
    EXPECT_EQ(uint32_t(date.getValue()), CmDate::julianDay(1, 1, 1601)) << "stops at the first day";

    const CmDate known(9, 11, 2005);
    FString knownText;
    known.toString(knownText, CmDate::kShortStyle);
    date.fromString(knownText.text());
    EXPECT_EQ(uint32_t(date.getValue()), known.getDayNumber());

    USecondsValue seconds;
    // 3661 is one hour, one minute and one second. The text has to carry the seconds too, since
    // reading it back must give 3661 and not 3660.
    seconds.setValue(3661);
    CmTime time;
    time.setSeconds(3661);
    FString clock;
    time.toString(clock, true);
    EXPECT_EQ(textOf(seconds), clock.text());
    USecondsValue back;
    back.fromString(clock.text());
    EXPECT_EQ(back.getValue(), 3661);
    back.fromString("half past nothing");
    EXPECT_EQ(back.getValue(), 3661);
}

TEST(ValueSpecial, YesNo)
{
    UYesNoValue value;
    EXPECT_EQ(textOf(value), "No");
    value.setValue(1);
    EXPECT_EQ(textOf(value), "Yes");
    // The value stands at 1 here, so the 0 that follows is a real change: the text it shows for on
    // is not one it reads as on.
    value.fromString("Yes");
    EXPECT_EQ(value.getValue(), 0) << "only the two-state word reads as on";
    value.fromString("On");
    EXPECT_EQ(value.getValue(), 1);
}

TEST(ValueRegistrations, ClassesAndHostClasses)
{
    struct Case
    {
        const char* name;
        const char* parent;
    };
    // Each parent has to match the C++ base class. Registering a class under the wrong parent
    // would still compile and would show up only in lookups like these.
    for (const Case c : { Case { "UFloatValue", "UValue" }, Case { "UFloatDefValue", "UFloatValue" },
                          Case { "URecentStringListValue", "UStringListValue" },
                          Case { "URationalValue", "UValue" }, Case { "USecondsValue", "UIntValue" },
                          Case { "UDateValue", "UIntValue" }, Case { "UColorValue", "UIntValue" },
                          Case { "UValueProxy", "UValue" }, Case { "UAliasValue", "UValueProxy" } }) {
        FClassRegistry::FClassWrapper* record = FClassRegistry::findClass(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_STREQ(record->getParent()->getName(), c.parent) << c.name;
    }
    auto* seconds = cmCast<UValue>(FClassRegistry::createInstance("USecondsValue"));
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->getMax(), INT32_MAX);
    seconds->release();

    runStartupRegistrations();
    struct HostCase
    {
        FUID id;
        int32_t type;
        bool stepped;
    };
    // The type codes match those checked earlier: 2 for a float value and 3 for a text value.
    // Entries that share a type are told apart, if at all, by the stepped flag.
    const HostCase hosts[] = {
        { FUID(0x6F1A9248, 0x4D0548A6, 0x88FCF26A, 0xAF46D307), 0, false },
        { FUID(0x20042660, 0x62E44B3C, 0x9384A3AA, 0x1968EF4B), 2, false },
        { FUID(0xFDD71653, 0x030545AD, 0x95DBBBB8, 0x46E2BD74), 3, false },
        { FUID(0x220D8C5A, 0xF2FE42E9, 0xB8B0EBC0, 0x9CC2DE74), 1, false },
        { FUID(0x5ABBE926, 0xA52F4F46, 0x93593657, 0x5562669A), 1, true },
        { FUID(0x1B8853E2, 0xA7C14F2E, 0x9D2B1945, 0x86D0735E), 2, false },
    };
    for (const HostCase& h : hosts) {
        FUnknown* made = FHostClasses::createInstance(h.id);
        ASSERT_NE(made, nullptr);
        auto* value = cmCast<UValue>(made);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getValueType(), h.type);
        EXPECT_EQ(value->isStepped(), h.stepped);
        // The cast adds no reference, so the one from creation is the only one, and releasing
        // through the created pointer ends the object.
        EXPECT_EQ(value->getRefCount(), 1);
        made->release();
    }
}

} // namespace

// A push button's value: the target hears it on, then it is off again
// without a word to the target, and its dependents hear the change.
TEST(ValuePush, IsOffAgainOnceItsTargetHandledItsEdit)
{
    // The target records what the value held when it was told.
    struct Target : public CmObject
    {
        // Has to be set before the first edit, since update reads through it without a check.
        UValue* value = nullptr;
        std::vector<int32_t> seen;
        // Runs in the middle of the edit, while the value still holds 1, and so catches a state
        // that is gone once setValueNotify returns.
        void update(CmObject*, int32_t) override { seen.push_back(value->getValue()); }
    };
    auto* target = new Target;
    auto* value = new UPushValue;
    target->value = value;
    value->setTarget(target, 7);
    {
        // The inner block ends the counter's life before the value it listens to is released.
        NoticeCounter notices(value);
        value->setValueNotify(1);
        EXPECT_EQ(value->getValue(), 0);
        // A lower bound, because going on and going off again may each be counted as a change.
        EXPECT_GE(notices.count(), 1);
        // The next edit acts again.
        value->setValueNotify(1);
        // Both edits arrive as 1. Had the value stayed on after the first, the second would not
        // have been a change from 0 to 1.
        EXPECT_EQ(target->seen, (std::vector<int32_t> { 1, 1 }));
        // A plain setValue tells no target and stays.
        value->setValue(1);
        EXPECT_EQ(value->getValue(), 1);
        EXPECT_EQ(target->seen.size(), 2u);
    }
    // Unhooks the target before either object is released, so the value keeps no pointer to it.
    value->setTarget(nullptr, 0);
    value->release();
    target->release();
}
