/*
 * Checks the values whose content is text: single strings, lists with a chosen entry, formatted
 * numbers and patterns that insert other values. A pattern finds its values by name in a
 * controller, watches them as a dependent and builds its text again when a notice arrives. textOf
 * runs the main loop step before it reads, so a check on a pattern's target comes after it.
 * Ownership is part of what is tested: a constructed pattern does not hold the values it watches,
 * while its copy does.
 */
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/tests/values_test_support.h"
#include "framework/gui/values/uformatedvalue.h"
#include "framework/gui/values/upatternvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ValueText, StringValueAnnouncesOnlyRealChanges)
{
    UStringValue value;
    // The number tells whether there is text: 0 for an empty string and 1 for "abc" below.
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(textOf(value), "");
    NoticeCounter notices(&value);
    TargetRecorder target;
    value.setTarget(&target, 3);

    value.fromString("abc");
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(textOf(value), "abc");
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(target.count(), 1);
    value.fromString("abc");
    EXPECT_EQ(notices.count(), 1) << "the same text is no change";
    EXPECT_EQ(target.count(), 2) << "but the target is told again";
    // A null text counts as the empty string. It replaces "abc", so it is a change and the target
    // hears of it too.
    value.fromString(nullptr);
    EXPECT_EQ(textOf(value), "");
    EXPECT_EQ(notices.count(), 2);

    value.setText("quiet");
    EXPECT_EQ(target.count(), 3) << "setText tells the dependents, not the target";
    EXPECT_EQ(notices.count(), 3);
    UStringValue* copy = value.clone();
    EXPECT_EQ(copy->getString().compare("quiet"), 0);
    copy->release();
    UStringValue initial("start");
    EXPECT_EQ(textOf(initial), "start");
}

TEST(ValueText, AppendingToAListValue)
{
    UStringListValue list;
    EXPECT_EQ(list.getCount(), 0);
    // -1 means that no entry is chosen, and both limits stay at -1 while the list is empty.
    EXPECT_EQ(list.getValue(), -1);
    EXPECT_EQ(list.getMin(), -1);
    EXPECT_EQ(list.getMax(), -1);
    EXPECT_EQ(textOf(list), "");
    TargetRecorder target;
    list.setTarget(&target, 0);
    list.fromString("a");
    EXPECT_EQ(target.count(), 0) << "an empty list takes no text";

    NoticeCounter notices(&list);
    list.addString("a");
    EXPECT_EQ(list.getValue(), 0) << "the first text becomes the chosen one";
    EXPECT_EQ(list.getMin(), 0);
    EXPECT_EQ(list.getMax(), 0);
    // Adding the first text changes the limits and the chosen entry, so the test asks for at least
    // one notice and not for an exact number.
    EXPECT_GE(notices.count(), 1);
    list.addString("b");
    EXPECT_EQ(list.getValue(), 0);
    EXPECT_EQ(list.getMax(), 1);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_STREQ(list.getString(1), "b");
    EXPECT_EQ(list.getString(2), nullptr);
    EXPECT_EQ(list.getString(-1), nullptr);

    list.fromString("b");
    EXPECT_EQ(list.getValue(), 1);
    EXPECT_EQ(textOf(list), "b");
    EXPECT_EQ(target.count(), 1);
    // An unknown text is not added, and the target is not told, unlike a string value that gets
    // the same text twice.
    list.fromString("z");
    EXPECT_EQ(list.getValue(), 1) << "a text that matches none changes nothing";
    EXPECT_EQ(target.count(), 1);
    EXPECT_EQ(list.indexOf("a"), 0);
    EXPECT_EQ(list.indexOf("z"), -1);
}

TEST(ValueText, ListFromAnArrayCopiesAndAnswersItsFaces)
{
    // The null pointer ends the array and is not counted as an entry.
    const char* texts[] = { "one", "two", "three", nullptr };
    auto* list = new UStringListValue(texts);
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->getValue(), 0);
    EXPECT_EQ(list->getMax(), 2);

    void* face = nullptr;
    ASSERT_EQ(list->queryInterface(IStringList::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IStringList*>(list));
    // The void pointer is cast to the interface that was asked for before it is released, since
    // the list's faces may lie at different addresses.
    static_cast<IStringList*>(face)->release();
    ASSERT_EQ(list->queryInterface(IValue2::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IValue2*>(list));
    static_cast<IValue2*>(face)->release();
    EXPECT_EQ(list->getRefCount(), 1);

    list->setValue(2);
    UStringListValue* copy = list->clone();
    // The original goes before the copy is read, so the copy cannot be relying on its entries.
    list->release();
    EXPECT_EQ(copy->getCount(), 3);
    EXPECT_EQ(textOf(*copy), "three") << "the copy holds its own entries";
    copy->release();
}

TEST(ValueText, FormatedValueIdentityAndCopies)
{
    UFormatedValue bytes(UFormatedValue::kBytes, 0, 1000);
    bytes.setValue(512);
    EXPECT_STREQ(bytes.getClassName(), "UFormatedValue");
    for (const char* name : { "UFormatedValue", "UIntValue", "UValue", "CmObject" })
        EXPECT_TRUE(bytes.isKindOf(name)) << name;
    EXPECT_FALSE(bytes.isKindOf("UStringValue"));
    // Held as a CmObject, so the cast below has to find the real class; it adds no reference, and
    // one release through clone is enough.
    CmObject* clone = bytes.clone();
    auto* copy = cmCast<UFormatedValue>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValue(), 512);
    EXPECT_EQ(copy->getKind(), UFormatedValue::kBytes);
    clone->release();

    // The limits 0 and 10 given here are not used for this kind.
    UFormatedValue date(UFormatedValue::kDateTime, 0, 10);
    EXPECT_EQ(date.getMin(), INT32_MIN) << "a date takes the whole range";
    EXPECT_EQ(date.getMax(), INT32_MAX);

    EXPECT_STREQ(UFormatedValue::texts[UFormatedValue::kTextBytes].text, "Bytes");
    EXPECT_STREQ(UFormatedValue::texts[UFormatedValue::kTextCopy].text, "Copy");
}

TEST(ValueText, ClockTexts)
{
    struct Case
    {
        uint32_t seconds;
        bool padded;
        int32_t unitMode;
        const char* text;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Just the leading part depends on padding;
    // the parts after it have two digits. The unit belongs to the largest part shown, as a letter
    // in mode 1 and as a word in mode 2, with the plural chosen by that part: 7200 gives "hours"
    // and 3725 gives "hour".
    const Case cases[] = {
        { 3725, false, 0, "1:02:05" }, { 3725, false, 1, "1:02:05 h" }, { 3725, false, 2, "1:02:05 hour" },
        { 7200, false, 2, "2:00:00 hours" }, { 65, true, 0, "01:05" },   { 59, false, 0, "59" },
        { 3600, true, 1, "01:00:00 h" }, { 0, true, 1, "00 s" },        { 61, false, 2, "1:01 minute" },
    };
    for (const Case& c : cases) {
        // Starts with other text to show that formatTime replaces the content and does not append
        // to it.
        FTypes::String text("old");
        UFormatedValue::formatTime(text, c.seconds, c.padded, c.unitMode);
        EXPECT_STREQ(text.text(), c.text) << c.seconds;
    }
}

// A controller over named values, as the views' controllers are.
class Values : public UValueContainer
{
public:
    // Returns the value it was given, so a test can create, add and keep it in one expression.
    UValue* add(UValue* value, const char* name) { return addValue(value, nullptr, 0, name); }
};

TEST(ValuePattern, FollowsTheValuesItNames)
{
    Values controller;
    auto* name = static_cast<UStringValue*>(controller.add(new UStringValue("Piano"), "name"));
    auto* level = controller.add(new UIntValue(0, 127), "voice.level");
    level->setValue(64);

    // A name may contain a dot, so "voice.level" is one name. A doubled percent sign stands for
    // one character, and a name the controller does not know leaves nothing behind, so the
    // brackets stay empty.
    auto* pattern = new UPatternValue("%name at %voice.level%% (%missing)", &controller);
    EXPECT_EQ(pattern->countWatched(), 2);
    EXPECT_EQ(textOf(*pattern), "Piano at 64% ()");
    EXPECT_TRUE(pattern->isEnabled());
    TargetRecorder target;
    pattern->setTarget(&target, 0);

    level->setValue(100);
    EXPECT_EQ(textOf(*pattern), "Piano at 100% ()");
    // The target hears of the change when the pattern has received its notice, which the textOf
    // call above brought about.
    EXPECT_EQ(target.count(), 1);
    name->fromString("Organ");
    EXPECT_EQ(textOf(*pattern), "Organ at 100% ()");

    level->setEnabled(false);
    // Whether the pattern is enabled also follows through the queue, so the loop step must run
    // before the check.
    flushNotices();
    EXPECT_FALSE(pattern->isEnabled()) << "disabled while a watched value is";
    level->setEnabled(true);
    flushNotices();
    EXPECT_TRUE(pattern->isEnabled());

    // Watched, not held.
    EXPECT_EQ(level->getRefCount(), 1);
    // The pattern has to stop watching when it goes; otherwise the change below would reach a
    // deleted dependent.
    pattern->release();
    level->setValue(3); // no dependent left to reach
    flushNotices();
}

TEST(ValuePattern, AValueNamedTwiceIsWatchedOnceAndDroppedWhenDestroyed)
{
    Values controller;
    auto* level = new UIntValue(0, 10);
    level->incRef(); // the test destroys it while the controller still lists it
    controller.add(level, "level");
    UPatternValue pattern("%level/%level", &controller);
    EXPECT_EQ(pattern.countWatched(), 1);
    EXPECT_EQ(textOf(pattern), "0/0");
    EXPECT_EQ(pattern.lookupValue("level"), level) << "after construction a lookup only finds";
    EXPECT_EQ(pattern.lookupValue("missing"), nullptr);
    EXPECT_EQ(pattern.countWatched(), 1);

    // The test's own reference keeps the value alive here, so a change can still be queued before
    // the value is destroyed.
    controller.removeAll(); // one reference left: ours
    level->setValue(5);
    level->decRef(); // destroyed with a notice still queued
    // Checked before the flush: the pattern forgets the value during its destruction, not at the
    // next loop step.
    EXPECT_EQ(pattern.countWatched(), 0);
    flushNotices();
    // Under ASan, touching the destroyed value here would be reported.
    pattern.update(nullptr, kChanged);
    // Both names now give no text, so the slash between them is what remains.
    EXPECT_EQ(textOf(pattern), "/");
    EXPECT_TRUE(pattern.isEnabled());
}

TEST(ValuePattern, MacroForms)
{
    Values controller;
    // The range is wide enough that 3725 is not clamped.
    controller.add(new UIntValue(0, 1000000), "t")->setValue(3725);
    controller.add(new UStringValue("t"), "which");
    struct Case
    {
        const char* pattern;
        const char* text;
    };
    // "%_" ends a name so that a letter can follow it directly. Macro names ignore case and take
    // round or square brackets, and the verbose form leaves out the 5 seconds. An inner "%which"
    // is replaced first and supplies the name "t". A name that is not found is shown as it stands,
    // and a macro without brackets gives nothing. A percent sign before a digit or at the end is
    // dropped.
    const Case cases[] = {
        { "100%%", "100%" },
        { "%t%_s", "3725s" },
        { "%timeSegments(t)", "1:02:05" },
        { "%TIMEVERBOSE[t]", "1 hour, 2 minutes" },
        { "%timeSegments(%which)", "1:02:05" },
        { "%timeSegments(none)", "none" },
        { "%timeSegments t", " t" },
        { "%1t", "1t" },
        { "50%", "50" },
    };
    for (const Case& c : cases) {
        UPatternValue value(c.pattern, &controller);
        EXPECT_EQ(textOf(value), c.text) << c.pattern;
    }
}

TEST(ValuePattern, WithoutControllerAndCopies)
{
    // Without a controller no name can be found, so "%b" becomes empty and the spaces on both
    // sides of it remain.
    UPatternValue alone("a %b c", nullptr);
    EXPECT_EQ(textOf(alone), "a  c");
    EXPECT_EQ(alone.countWatched(), 0);
    EXPECT_TRUE(alone.isEnabled());

    Values controller;
    UValue* level = controller.add(new UIntValue(0, 10), "level");
    auto* pattern = new UPatternValue("[%level]", &controller);
    UPatternValue* copy = pattern->clone();
    // The copy has to work after the original is gone, so the checks come after this release.
    pattern->release();
    EXPECT_EQ(textOf(*copy), "[0]");
    EXPECT_STREQ(copy->getPattern().text(), "[%level]");
    EXPECT_EQ(copy->countWatched(), 1);
    EXPECT_EQ(level->getRefCount(), 2) << "the copy holds what it refers to";
    // The copy reads its own stream, so it can still compute.
    level->setValue(4);
    // The update is called directly, so the check does not depend on a queued notice reaching the
    // copy.
    copy->update(level, kChanged);
    EXPECT_EQ(textOf(*copy), "[4]");
    copy->release();
}

} // namespace
