/*
 * Follows a change from the setter to those who hear of it: dependents through notices queued for
 * the main loop, and the target at once. EditLog records what a target receives, with the editing
 * state at that moment, so whole edit gestures can be compared as lists. The other tests cover
 * defaults, text buffers, options, shared targets, and storing and loading. A counter's messages
 * list shows what has arrived so far, while its count() first delivers what is queued, so the
 * choice between the two matters in the timing tests.
 */
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/values/tests/values_test_support.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A target that logs what reaches it: updates (with the editing state the
// value had then) and messages by name.
class EditLog : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        // The cast is unchecked, so an EditLog may be the target of UValue objects and of nothing
        // else.
        auto* value = static_cast<UValue*>(sender);
        log.push_back(std::string("update") + (value->isEditing() ? "(editing)" : "") + ":" +
                      std::to_string(message));
    }
    int32_t receiveMessage(FMessage* message) override
    {
        // The edit messages carry their value under "Value"; a test that expects such messages
        // sets expectedValue before the edit begins.
        EXPECT_EQ(message->getObject("Value"), expectedValue);
        log.push_back(message->getName());
        return 1;
    }
    bool isKindOf(const char* name) const override
    {
        // With plugTarget set, the log passes for a UPlugTarget by name, so a value treats it as
        // one without a controller behind it.
        return (plugTarget && strcmp(name, "UPlugTarget") == 0) || CmObject::isKindOf(name);
    }

    std::vector<std::string> log;
    CmObject* expectedValue = nullptr;
    bool plugTarget = false;
};

// A value that asks its target for edit messages, as a plug target's value does.
class MessagingValue : public UIntValue
{
public:
    MessagingValue()
        : UIntValue(0, 10)
    {
        // Set directly in the constructor, where a real plug target would cause setPlugTarget to
        // set it.
        flags |= kEditMessages;
    }
};

using Log = std::vector<std::string>;

TEST(ValueRoad, SetMaxBelowTheValueMovesItWithOneNotice)
{
    UIntValue value(0, 10);
    value.setValue(8);
    NoticeCounter notices(&value);
    // Lowering the limit moves the value from 8 to 5, and both changes share one notice.
    value.setMax(5);
    EXPECT_EQ(value.getValue(), 5);
    EXPECT_EQ(value.getMax(), 5);
    EXPECT_EQ(notices.count(), 1);

    UIntValue raised(0, 10);
    raised.setMin(12);
    EXPECT_EQ(raised.getMin(), 12);
    EXPECT_EQ(raised.getMax(), 12);
    EXPECT_EQ(raised.getValue(), 12);
}

TEST(ValueRoad, DeferredNoticesArriveOnceAtTheLoopStep)
{
    UIntValue value(0, 10);
    NoticeCounter notices(&value);
    EditLog target;
    value.setTarget(&target, 3);
    value.setValueNotify(1);
    value.setValueNotify(2);
    value.setValueNotify(3);
    // Reads the list directly, because count() would run the loop step and deliver the notice
    // under test.
    EXPECT_EQ(notices.messages.size(), 0u) << "nothing before the loop step";
    EXPECT_EQ(target.log.size(), 3u) << "the target hears every edit at once";
    // The three queued changes were merged into one notice, while the target heard each of them.
    EXPECT_EQ(notices.count(), 1);
    value.setValue(3);
    EXPECT_EQ(notices.count(), 1) << "the same number again sends nothing";
}

TEST(ValueRoad, ImmediateOffAndHeldBackNotices)
{
    UIntValue value(0, 10);
    NoticeCounter notices(&value);
    EditLog target;
    value.setTarget(&target, 0);

    value.setImmediateNotify(true);
    // An immediate notice skips the queue, so it is in the list before a loop step runs.
    value.setValue(1);
    EXPECT_EQ(notices.messages.size(), 1u) << "immediate: at once";
    value.setImmediateNotify(false);

    value.enableNotify(false);
    value.setValueNotify(2);
    EXPECT_EQ(notices.count(), 1) << "off: dependents hear nothing";
    EXPECT_EQ(target.log.size(), 1u) << "but the target is told";
    value.enableNotify(true);

    // Held back until the first dependent arrives.
    struct HeldBack : UIntValue
    {
        HeldBack()
            : UIntValue(0, 10)
        {
            flags |= kHoldBack;
        }
    } held;
    // Immediate mode takes the queue out of the picture: a notice for 4 could not be waiting for
    // the counter that is added after it.
    held.setImmediateNotify(true);
    held.setValue(4);
    NoticeCounter late(&held);
    // The change to 4 came before there was a dependent and is not delivered later; the change to
    // 5 is the first one the counter hears.
    EXPECT_EQ(late.count(), 0);
    held.setValue(5);
    EXPECT_EQ(late.count(), 1);
}

TEST(ValueRoad, DestructionTellsDependentsAtOnceAndDropsQueuedNotices)
{
    UValue spare; // what the counter lets go of when it ends
    auto* value = new UIntValue(0, 10);
    NoticeCounter notices(value);
    value->setValue(4); // queued
    // Counted with the notice for 4 in the queue, so that its removal shows as one less.
    const size_t before = gDependencies->countDeferred();
    // This drops the last reference. The destroyed notice goes out during the call, not through
    // the queue, and the queued change is removed because its sender no longer exists.
    value->release();
    ASSERT_EQ(notices.messages.size(), 1u);
    EXPECT_EQ(notices.messages[0], kDestroyed);
    EXPECT_EQ(size_t(gDependencies->countDeferred()), before - 1);
    // The counter's destructor calls removeDependent on the object it watches, so it must point at
    // a live one before the test ends.
    notices.watched = &spare;
    flushNotices();
    EXPECT_EQ(notices.messages.size(), 1u) << "no queued notice of it afterwards";
}

TEST(ValueRoad, EditBracketsByModeAndTarget)
{
    enum Kind { kTwoState, kRange, kMessaging };
    struct Case
    {
        const char* what;
        Kind kind;
        bool plugTarget;
        Log expected;
    };
    // A bracket adds an update when the edit begins, on top of the one for the change. The range
    // value is told once more at the end, when it no longer counts as editing, and the two-state
    // value is not. A plug target gets the two messages in place of the extra updates. A value
    // with edit messages and an ordinary target sends both, with BeginEdit ahead of the first
    // update and EndEdit ahead of the last.
    const Case cases[] = {
        { "two-state, ordinary target", kTwoState, false, { "update(editing):1", "update(editing):1" } },
        { "range, ordinary target", kRange, false, { "update(editing):1", "update(editing):1", "update:1" } },
        { "edit messages, plug target", kMessaging, true, { "BeginEdit", "update(editing):1", "EndEdit" } },
        { "edit messages, ordinary target",
          kMessaging,
          false,
          { "BeginEdit", "update(editing):1", "update(editing):1", "EndEdit", "update:1" } },
    };
    for (const Case& c : cases) {
        EditLog target;
        target.plugTarget = c.plugTarget;
        UValue* value = c.kind == kTwoState ? new UValue
                      : c.kind == kRange    ? static_cast<UValue*>(new UIntValue(0, 10))
                                            : new MessagingValue;
        value->setEditBracket(true);
        // Has to be set before beginEdit, because receiveMessage compares against it as soon as
        // BeginEdit arrives.
        target.expectedValue = value;
        value->setTarget(&target, 1);
        value->beginEdit();
        EXPECT_TRUE(value->isEditing());
        value->setValueNotify(1);
        value->endEdit();
        EXPECT_FALSE(value->isEditing());
        EXPECT_EQ(target.log, c.expected) << c.what;
        value->release();
    }
}

TEST(ValueRoad, EditMessagesWithoutBracketAndModeFour)
{
    EditLog target;
    auto* value = new MessagingValue;
    target.expectedValue = value;
    value->setTarget(&target, 1);
    // Without the edit bracket the value sends its two messages and no updates.
    value->edit(true);
    value->edit(false);
    EXPECT_EQ(target.log, (Log { "BeginEdit", "EndEdit" }));

    EditLog second;
    auto* four = new UIntValue(0, 10);
    four->setMode(4);
    four->setEditBracket(true);
    four->setTarget(&second, 1);
    // The number does not change between begin and end, so both updates in the log come from the
    // bracket itself.
    four->beginEdit();
    four->endEdit();
    EXPECT_EQ(second.log, (Log { "update(editing):1", "update:1" })) << "mode 4 is told at the end too";
    four->release();
    value->release();
}

TEST(ValueRoad, ResetToDefault)
{
    EditLog target;
    UIntValue plain(0, 10);
    plain.setTarget(&target, 0);
    NoticeCounter plainNotices(&plain);
    EXPECT_FALSE(plain.resetToDefault());
    EXPECT_EQ(plainNotices.count(), 0);

    UIntDefValue value(0, 10, 4);
    value.setTarget(&target, 0);
    NoticeCounter notices(&value);
    // This counts as a change, so the value did not start at its default of 4.
    value.setValue(4);
    EXPECT_EQ(notices.count(), 1);
    EXPECT_TRUE(value.resetToDefault());
    EXPECT_EQ(notices.count(), 1) << "already the default: nothing sent";
    EXPECT_TRUE(target.log.empty());

    value.setValue(9);
    value.setEditBracket(true);
    // The reset from 9 to 4 runs as a complete edit: one update at the begin, one for the change
    // and one at the end.
    EXPECT_TRUE(value.resetToDefault());
    EXPECT_EQ(value.getValue(), 4);
    EXPECT_EQ(target.log, (Log { "update(editing):1", "update(editing):1", "update:1" }));

    float f;
    EXPECT_TRUE(value.getDefaultFloat(f));
    EXPECT_EQ(f, 4.f);
    // 2.6 is stored as 3, and 3 of 10 steps gives the position 0.3.
    EXPECT_TRUE(value.setDefaultFloat(2.6f));
    EXPECT_TRUE(value.getDefaultNormalized(f));
    EXPECT_FLOAT_EQ(f, 0.3f) << "the default is rounded to 3";
    EXPECT_FALSE(plain.getDefaultNormalized(f));
}

TEST(ValueRoad, TextFormsOfTheFace)
{
    struct LongText : UValue
    {
        void toString(FTypes::String& text) const override { text.assign(std::string(200, 'x').c_str()); }
    } value;
    char text[128];
    // The buffer is filled with a visible character, so the length of 127 proves that toText wrote
    // the terminator itself at the last of the 128 places.
    memset(text, 'y', sizeof text);
    value.toText(text);
    EXPECT_EQ(strlen(text), 127u);

    int32_t size = 0;
    // Without a buffer the call just reports the size needed: 200 characters and the terminator.
    value.toCString(nullptr, &size);
    EXPECT_EQ(size, 201);
    char small[8];
    // Going in, the size is the room in the buffer: 8 leaves space for 7 characters and the
    // terminator.
    size = 8;
    value.toCString(small, &size);
    EXPECT_STREQ(small, "xxxxxxx");
    size = 0;
    small[0] = 'z';
    value.toCString(small, &size);
    EXPECT_EQ(small[0], 'z') << "a size of 0 writes nothing";

    UIntValue number(0, 100);
    number.setValue(7);
    NoticeCounter notices(&number);
    EditLog target;
    number.setTarget(&target, 0);
    FTypes::String shown;
    // A trial conversion: 500 is clamped to 100 for the text, but the value stays at 7 and nobody
    // is told.
    number.toStringFor(500, shown);
    EXPECT_STREQ(shown.text(), "100") << "clamped as the value would hold it";
    number.toStringForNormalized(0.5f, shown);
    EXPECT_STREQ(shown.text(), "50");
    EXPECT_EQ(number.getValue(), 7);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_TRUE(target.log.empty());

    number.fromStringSilently("12", false);
    EXPECT_EQ(number.getValue(), 12);
    EXPECT_TRUE(target.log.empty());
    EXPECT_EQ(number.getTarget(), &target) << "the target is put back";
    // A null text is ignored even with telling switched on, so the single entry in the log comes
    // from "13".
    number.fromStringSilently(nullptr, true);
    number.fromStringSilently("13", true);
    EXPECT_EQ(target.log.size(), 1u);
}

TEST(ValueRoad, RelativeEditsOfAnIntegerValue)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        { "2*", 20 }, { "3,5+", 13 }, { "4-", 6 }, { "0/", 10 }, { "-4", 0 }, { "", 0 }, { "5/", 2 }, { "abc", 0 },
    };
    for (const Case& c : cases) {
        UIntValue value(0, 100);
        // Each text is applied to 10, so "5/" gives 2 and "4-" gives 6; a result left over from an
        // earlier case would change the sums.
        value.setValue(10);
        EditLog target;
        value.setTarget(&target, 0);
        value.fromString(c.text);
        EXPECT_EQ(value.getValue(), c.expected) << c.text;
        EXPECT_EQ(target.log.size(), 1u) << c.text << ": the target is told every time";
    }
}

TEST(ValueRoad, OptionsAndFlagsOfTheFace)
{
    UValue value;
    EXPECT_EQ(value.getValueType(), 0);
    EXPECT_EQ(value.getMode(), 1);
    value.setOption(2, true);
    EXPECT_TRUE(value.hasOption(2));
    // Option 1 is the edit bracket under another name, as hasEditBracket shows.
    value.setOption(1, true);
    EXPECT_TRUE(value.hasOption(1));
    EXPECT_TRUE(value.hasEditBracket());
    value.setOption(4, true);
    EXPECT_FALSE(value.hasOption(4)) << "only subclasses set option 4";
    EXPECT_FALSE(value.hasOption(3));
    value.setMarked(true);
    EXPECT_TRUE(value.isMarked());
    EXPECT_EQ(UIntValue(0, 1).getValueType(), 1);
}

TEST(ValueRoad, CopyOfAnOwningValueKeepsTheTargetAlive)
{
    // On the heap, because the value takes ownership and its last owner deletes it.
    auto* target = new EditLog;
    auto* value = new UIntValue(0, 10);
    value->setTarget(target, 5, true); // takes over our reference
    // The clone takes a reference of its own, so the target survives the release of the original.
    UIntValue* copy = value->clone();
    EXPECT_EQ(target->getRefCount(), 2);
    value->release();
    EXPECT_EQ(target->getRefCount(), 1);
    copy->setValueNotify(3);
    EXPECT_EQ(target->log.size(), 1u);
    EXPECT_EQ(copy->getTag(), 5);
    // This gives up the last reference to the target as well, so the log and the tag are read
    // before it.
    copy->release();
}

TEST(ValueRoad, ArchiveAndAttributes)
{
    UIntValue value(0, 100);
    value.setValue(42);
    FMemoryStream stream;
    {
        FNewArchive out(&stream, true);
        EXPECT_TRUE(value.store(out));
    }
    // Reading has to start at the front, and the stream stands behind the data just written. The
    // writing archive has already ended with its block.
    stream.rewind();
    UIntValue back(0, 100);
    EditLog target;
    back.setTarget(&target, 0);
    {
        FNewArchive in(&stream, false);
        EXPECT_TRUE(back.load(in));
    }
    EXPECT_EQ(back.getValue(), 42);
    EXPECT_TRUE(target.log.empty()) << "loading tells no target";

    FMemoryStream shortStream;
    FNewArchive in(&shortStream, false);
    // A failed load leaves the earlier 42 in place.
    EXPECT_FALSE(back.load(in)) << "nothing to read is a failed load";
    EXPECT_EQ(back.getValue(), 42);

    FAttributes list;
    UIntValue ranged(-5, 50);
    ranged.setValue(30);
    EXPECT_TRUE(ranged.storeAttributes(list));
    // Starts with the range 0 to 1. Clamped to that range, 30 would end as 1, so the stored limits
    // have to be in force when the number is set.
    UIntValue restored(0, 1);
    EXPECT_TRUE(restored.loadAttributes(list));
    EXPECT_EQ(restored.getMin(), -5);
    EXPECT_EQ(restored.getMax(), 50);
    EXPECT_EQ(restored.getValue(), 30);
}

TEST(ValueRoad, RememberedTaggedValue)
{
    UIntValue a(0, 100);
    a.setValue(77);
    UIntValue b(0, 100);
    // With true the value is remembered and with false it is restored. Neither value has the tag
    // 123 yet, so both calls do nothing.
    rememberTaggedValue(&a, true);
    rememberTaggedValue(&b, false);
    EXPECT_EQ(b.getValue(), 0) << "only tag 123 counts";
    a.setTag(123);
    b.setTag(123);
    rememberTaggedValue(&a, true);
    rememberTaggedValue(&b, false);
    EXPECT_EQ(b.getValue(), 77);
}

} // namespace
