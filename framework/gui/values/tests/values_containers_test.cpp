/*
 * Checks containers of named values, the classes that activate, link, proxy, select and guard
 * values, lists of controllers, and values made from a text description. Effects are seen from
 * outside: TargetRecorder counts what a target is told, NoticeCounter what a dependent hears, and
 * getRefCount() shows how many holders a value has. Many cases turn on ownership, so the order in
 * which objects are released or leave their scope is part of what is tested.
 */
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/tests/values_test_support.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uguivalues.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A controller over named values, as the views' controllers are.
class Panel : public UValueContainer
{
};

// A controller that answers notices as it is told and counts its holders.
class Answering : public UValueContainer
{
public:
    // The given answer is what notify() returns every time; echo, when set, is a list that each
    // message is sent back to.
    explicit Answering(int32_t answer, FControllerList* echo = nullptr)
        : answer(answer)
        , echo(echo)
    {
    }
    // Holders are only counted and nothing is deleted, so these controllers can live on the stack.
    void attach() override { ++holders; }
    void detach() override { --holders; }
    int32_t notify(FMessage* message) override
    {
        ++heard;
        if (echo)
            echoAnswer = echo->notify(message);
        return answer;
    }
    // This makes the controller a step in a path: the part after its own name is looked up in sub.
    IController* getController(const char* name) override { return sub.findController(name); }

    int32_t answer;
    FControllerList* echo;
    int32_t heard = 0;
    int32_t holders = 0;
    // Stays -1 until a message has been echoed, so a nested answer of 0 can be told from no call
    // at all.
    int32_t echoAnswer = -1;
    FControllerList sub;
};

TEST(ValueContainer, NamesAreExactAndTheFirstWins)
{
    Panel panel;
    UValue* first = panel.addIntValue(0, 10, nullptr, 1, "Level");
    panel.addIntValue(0, 10, nullptr, 2, "Level");
    UValue* unnamed = panel.addBoolValue(nullptr, 3, "");
    EXPECT_EQ(panel.findValue("Level"), first);
    EXPECT_EQ(panel.findValue("level"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(panel.findValue(""), nullptr);
    EXPECT_EQ(panel.findValueByTag(3), unnamed);
    // An unnamed value gives null when asked by index but an empty string when asked by value, so
    // callers of the two must test differently.
    EXPECT_EQ(panel.getNameAt(2), nullptr);
    EXPECT_STREQ(panel.getNameOf(unnamed), "");
    EXPECT_STREQ(panel.getNameOfTag(2), "Level");
    EXPECT_EQ(panel.getNameOfTag(9), nullptr);
    EXPECT_EQ(panel.getValueAt(7), nullptr);
    EXPECT_EQ(panel.indexOf(unnamed), 2);
    UValue* proxy = panel.addValueProxy(nullptr, 4, "proxy");
    EXPECT_EQ(panel.findProxyByTag(4), proxy);
    // Tag 1 exists but belongs to an integer value, and this lookup accepts proxies only.
    EXPECT_EQ(panel.findProxyByTag(1), nullptr);
}

TEST(ValueContainer, ShortcutsAndTheirNeutralAnswers)
{
    Panel panel;
    TargetRecorder target;
    panel.addFloatValue(0.f, 10.f, &target, 1, "gain");
    panel.addIntValue(0, 10, &target, 2, "steps");
    panel.addStringValue(&target, 3, "title");
    // The neutral answer depends on the overload: -1 for a missing tag, 0 for a missing name.
    EXPECT_EQ(panel.getFloatOf(99), -1.f) << "a missing tag";
    EXPECT_EQ(panel.getFloatOf("missing"), 0.f) << "a missing name";
    EXPECT_EQ(panel.getFloatOf("steps"), 0.f) << "no float value";
    panel.setFloatOf("gain", 2.5f);
    EXPECT_EQ(panel.getFloatOf(1), 2.5f);
    EXPECT_EQ(panel.getValueOf("missing"), 0);

    // Toggling turns 0 into 1 here and 7 into 0 below. Both toggles tell the target, while
    // setFloatOf() and setValueOf() do not, which gives the count of 2.
    panel.toggleOf(2);
    EXPECT_EQ(panel.getValueOf(2), 1);
    panel.setValueOf(2, 7);
    panel.toggleOf("steps");
    EXPECT_EQ(panel.getValueOf("steps"), 0) << "any other number becomes 0";
    EXPECT_EQ(target.count(), 2);

    panel.setTextOf(3, "Bass");
    // The starting text is a marker: a missing tag must leave the caller's string as it was.
    FTypes::String text("unchanged");
    panel.toStringOf(99, text);
    EXPECT_STREQ(text.text(), "unchanged");
    panel.toStringOf("title", text);
    EXPECT_STREQ(text.text(), "Bass");
    panel.fromStringSilentlyOf(2, "4", false);
    EXPECT_EQ(panel.getValueOf(2), 4);
    EXPECT_EQ(target.count(), 2);
    panel.enableAll(false);
    EXPECT_FALSE(static_cast<UValue*>(panel.findValue("gain"))->isEnabled());
    // 4 in the range 0 to 10 is 0.4.
    EXPECT_FLOAT_EQ(panel.getNormalizedOf(2), 0.4f);
}

TEST(ValueContainer, DefaultsStopAtTheFirstMissingKey)
{
    Panel panel;
    TargetRecorder target;
    panel.addIntValue(0, 100, &target, 1, "a");
    panel.addFloatValue(0.f, 1.f, &target, 2, "b");
    panel.addStringValue(&target, 3, "c");
    FDefaults defaults("Panel");
    // Only the key for b is missing. Values are read in the order they were added, so a becomes
    // 42, the load fails at b, and c is not reached although its key exists.
    defaults.setInt("a", 42);
    defaults.setString("c", "text");
    EXPECT_FALSE(panel.loadFromDefaults(defaults));
    EXPECT_EQ(panel.getValueOf("a"), 42);
    EXPECT_EQ(textOf(*static_cast<UValue*>(panel.findValue("c"))), "") << "the value after the gap keeps its state";
    EXPECT_EQ(target.count(), 1) << "reading tells the target";

    EXPECT_TRUE(panel.storeToDefaults(defaults));
    // Starts at a value that was not stored, so the 0.0 below must have come from the defaults.
    double b = -1;
    EXPECT_TRUE(defaults.getFloat("b", b));
    EXPECT_EQ(b, 0.0);
    EXPECT_TRUE(panel.loadFromDefaults(defaults));

    // An empty key and an unknown value name are both refused. A key that differs from the value's
    // name works for storing and for loading.
    EXPECT_FALSE(panel.storeValueToDefaults("a", defaults, ""));
    EXPECT_FALSE(panel.storeValueToDefaults("missing", defaults));
    EXPECT_TRUE(panel.storeValueToDefaults("a", defaults, "other key"));
    EXPECT_FALSE(panel.loadValueFromDefaults("a", defaults, "absent"));
    EXPECT_TRUE(panel.loadValueFromDefaults("a", defaults, "other key"));

    FAttributes list;
    // The list has no entry for b, yet the load succeeds and goes on to c; unlike in the defaults,
    // a gap does not end it.
    list.setIntAttribute("a", 9);
    list.setString("c", "from list", true);
    EXPECT_TRUE(panel.loadValues(list));
    EXPECT_EQ(panel.getValueOf("a"), 9);
    EXPECT_EQ(textOf(*static_cast<UValue*>(panel.findValue("c"))), "from list");
    FAttributes stored;
    EXPECT_TRUE(panel.storeValues(stored));
    EXPECT_STREQ(stored.getString("c"), "from list");
}

TEST(ValueContainer, CopiesShareTheValuesSafely)
{
    auto* panel = new Panel;
    UValue* value = panel->addIntValue(0, 10, nullptr, 1, "v");
    // The copy shares the value object instead of cloning it, so the count goes to 2 here and back
    // to 1 when the first container is deleted.
    Panel copy(*panel);
    EXPECT_EQ(copy.findValue("v"), value);
    delete panel;
    EXPECT_EQ(value->getRefCount(), 1) << "the copy holds its own reference";
    value->setValue(3);
}

TEST(ValueActivator, GivesBackOnlyWhatItChanged)
{
    Panel panel;
    UValue* a = panel.addBoolValue(nullptr, 1, "a");
    UValue* b = panel.addBoolValue(nullptr, 2, "b");
    UValue* c = panel.addBoolValue(nullptr, 3, "c");
    // Disabled before the activator acts, so it must not be among the values that restore()
    // enables again.
    b->setEnabled(false);
    UValueActivator activator;
    activator.addAll(panel);
    activator.setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(c->isEnabled());
    // Taken after the change, so the copy carries the record of a and c, and restoring the
    // original does not use that record up.
    UValueActivator copy(activator);
    activator.restore();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled()) << "already disabled before: untouched";
    EXPECT_TRUE(c->isEnabled());
    // The copy goes by its record and not by who disabled the value last, so it enables a once
    // more.
    a->setEnabled(false);
    copy.restore();
    EXPECT_TRUE(a->isEnabled()) << "a copy remembers the same changes";
}

TEST(ValueLinker, FollowsTheMaster)
{
    auto* master = new UIntValue(0, 100);
    // Makes the master tell the linker within setValue(), so the linked values can be checked on
    // the next line.
    master->setImmediateNotify(true);
    UFloatValue linkedA(0.f, 1.f);
    UIntValue linkedB(0, 10);
    TargetRecorder target;
    linkedB.setTarget(&target, 0);
    UValueLinker linker;
    linker.addValue(&linkedA);
    linker.setMaster(master);
    // The position in the range is copied, not the number: 50 of 0 to 100 is 0.5, which gives 0.5
    // in linkedA's range of 0 to 1 and 5 in linkedB's range of 0 to 10.
    master->setValue(50);
    EXPECT_FLOAT_EQ(linkedA.getFloatValue(), 0.5f);
    // With a master already set, a newly added value is brought into line at once, and its target
    // is told.
    linker.addValue(&linkedB);
    EXPECT_EQ(linkedB.getValue(), 5);
    EXPECT_EQ(target.count(), 1);
    linker.addValue(&linkedB);
    EXPECT_EQ(target.count(), 1) << "a value already linked is not copied again";
    // An explicit sync copies again even though nothing has changed, so the target hears a second
    // time.
    linker.sync();
    EXPECT_EQ(target.count(), 2);

    // The linker itself holds no reference to its master, but a clone does: the 2 below are the
    // creator's and the clone's.
    UValueLinker* copy = linker.clone();
    EXPECT_EQ(master->getRefCount(), 2);
    master->release(); // the copy's reference keeps it
    EXPECT_EQ(linker.getMaster(), master);
    master->setValue(100);
    copy->sync();
    EXPECT_EQ(linkedB.getValue(), 10);
    copy->release(); // and the master goes with it
    EXPECT_EQ(linker.getMaster(), nullptr) << "the destroyed master is let go";
    linker.removeValue(&linkedB);
}

TEST(ControllerList, PathsNamesAndBroadcasts)
{
    // Controllers outlive the lists that hold them.
    Answering channel(2);
    Answering mixer(0);
    Answering dotted(1);
    Answering quiet(0);
    Answering echoing(2);
    FControllerList second;
    echoing.echo = &second;
    FControllerList list;
    list.allowPaths = true;
    // The path "mixer.channel" takes two steps: the list finds mixer, and mixer finds channel in
    // its own list. There is no "gone" inside mixer, so "mixer.gone" falls to the controller
    // registered under that whole name.
    mixer.sub.addController("channel", &channel);
    list.addController("mixer", &mixer);
    list.addController("mixer.gone", &dotted);
    EXPECT_EQ(mixer.holders, 1);

    EXPECT_EQ(list.findController("mixer.channel"), &channel);
    EXPECT_EQ(list.findController(" mixer . channel "), &channel) << "parts are trimmed";
    EXPECT_EQ(list.findController("mixer.gone"), &dotted) << "a missing part falls back to the whole name";
    EXPECT_EQ(list.findController(""), nullptr);
    EXPECT_EQ(list.findController(nullptr), nullptr);
    list.allowPaths = false;
    EXPECT_EQ(list.findController("mixer.channel"), nullptr);

    FMessage message("Hello");
    // The mixer answers 0 and the broadcast goes on; dotted answers 1 and ends it.
    EXPECT_EQ(list.notify(&message), 1) << "the first answer 1 ends the broadcast";
    EXPECT_EQ(mixer.heard, 1);

    second.addController("a", &echoing);
    second.addController("b", &quiet);
    // The answer 2 does not end the broadcast, since quiet is still heard, and the later 0 from
    // quiet does not replace it. The echo goes to this same list while it is busy, so it returns 0
    // and quiet hears the message once.
    EXPECT_EQ(second.notify(&message), 2);
    EXPECT_EQ(echoing.echoAnswer, 0) << "a message sent back during the broadcast is not broadcast";
    EXPECT_EQ(quiet.heard, 1);

    {
        // A copied list attaches to its controllers again and detaches when it goes, so the mixer
        // is back to one holder after this scope.
        FControllerList copy(list);
        EXPECT_EQ(mixer.holders, 2);
    }
    list.removeController(&mixer);
    EXPECT_EQ(mixer.holders, 0);
    EXPECT_EQ(list.findController("mixer"), nullptr);
}

TEST(ValueProxy, RebindingAndTakingOverTargetAndTag)
{
    TargetRecorder target;
    UIntValue inner(0, 10);
    inner.setTarget(&target, 5);
    UValueProxy proxy;
    EXPECT_EQ(proxy.getTag(), -1);
    NoticeCounter notices(&proxy);
    proxy.setProxiedValue(&inner);
    EXPECT_EQ(notices.messages.size(), 1u) << "on the main thread at once";
    EXPECT_EQ(proxy.getTag(), 5);
    EXPECT_EQ(proxy.getTarget(), &target);
    proxy.setProxiedValue(&inner);
    EXPECT_EQ(notices.messages.size(), 1u) << "the same value with matching target and tag: nothing";
    // A tag set on the proxy is written through to the inner value.
    proxy.setTag(9);
    EXPECT_EQ(inner.getTag(), 9);
    // Unlike the tag, the target set here stays with the proxy, so it no longer matches the inner
    // value's. Binding the same value again then takes the inner target over.
    proxy.setTarget(nullptr, 9);
    proxy.setProxiedValue(&inner);
    EXPECT_EQ(notices.messages.size(), 2u) << "a mismatch sends one notice";
    EXPECT_EQ(proxy.getTarget(), &target);

    UAliasValue alias(&inner);
    EXPECT_EQ(alias.getTag(), -1) << "an alias keeps its own tag";
    EXPECT_EQ(alias.getTarget(), nullptr);
    // The alias's tag is separate in both directions: 3 stays here and the inner value keeps 9.
    alias.setTag(3);
    EXPECT_EQ(inner.getTag(), 9);
}

TEST(ValueProxy, TargetsOfNotifyingSets)
{
    UIntValue inner(0, 10);
    UValueProxy proxy(&inner);
    TargetRecorder own;
    proxy.setTarget(&own, 1);
    proxy.setValueNotify(4);
    EXPECT_EQ(inner.getValue(), 4);
    ASSERT_EQ(own.count(), 1) << "the inner value has no target: the proxy's own is told";
    EXPECT_EQ(own.senders[0], &proxy);

    TargetRecorder innerTarget;
    // This puts the target on the inner value itself. The sender then changes from the proxy to
    // the inner value, which matters to a target that compares senders.
    proxy.setSharedTarget(&innerTarget, 2);
    EXPECT_EQ(inner.getTarget(), &innerTarget);
    proxy.setValueNotify(5);
    EXPECT_EQ(innerTarget.count(), 1);
    EXPECT_EQ(own.count(), 1) << "only the inner value's target";
    EXPECT_EQ(innerTarget.senders[0], &inner);
}

TEST(ValueProxy, EmptyProxyAnswersNeutrally)
{
    UValueProxy proxy;
    EXPECT_TRUE(proxy.isStepped());
    EXPECT_EQ(proxy.bound(7), 0);
    EXPECT_EQ(proxy.getValue(), 0);
    EXPECT_EQ(proxy.getMax(), 1);
    EXPECT_EQ(proxy.getNormalized(), 0.f);
    EXPECT_FALSE(proxy.isEnabled());
    EXPECT_EQ(proxy.getMode(), 0);
    EXPECT_FALSE(proxy.resetToDefault());
    // There is no value for the set or the increment to reach, so reading back still gives 0.
    proxy.setValueNotify(1);
    proxy.increment();
    EXPECT_EQ(proxy.getValue(), 0);
    void* face = nullptr;
    EXPECT_EQ(proxy.queryInterface(IFloatValue::iid, &face), kNoInterface);
}

TEST(ValueProxy, FacesComeFromTheInnerValue)
{
    UFloatValue inner(0.f, 1.f);
    UValueProxy proxy(&inner);
    void* face = nullptr;
    ASSERT_EQ(proxy.queryInterface(IFloatValue::iid, &face), kResultOk);
    // The float interface belongs to the inner value, while IValue2 below is the proxy's own, so
    // calls made through IValue2 still pass through the proxy.
    EXPECT_EQ(face, static_cast<IFloatValue*>(&inner));
    // A successful query hands the caller a reference, which must be given back.
    static_cast<IFloatValue*>(face)->release();
    ASSERT_EQ(proxy.queryInterface(IValue2::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IValue2*>(&proxy));
    static_cast<IValue2*>(face)->release();
    EXPECT_EQ(proxy.getValueType(), 2);
}

TEST(ValueProxy, ADestroyedInnerValueLeavesItEmpty)
{
    auto* inner = new UIntValue(0, 10);
    UValueProxy proxy(inner);
    // A proxy over a proxy: the innermost value is found through both steps, and is null once the
    // middle one is empty.
    UValueProxy outer(&proxy);
    EXPECT_EQ(outer.getInnermostValue(), inner);
    EXPECT_EQ(inner->getRefCount(), 2);
    NoticeCounter notices(&proxy);
    inner->setValue(6);
    EXPECT_EQ(notices.count(), 1) << "inner notices pass through";
    inner->release();
    EXPECT_EQ(inner->getRefCount(), 1) << "the proxy keeps it alive";
    // Unbinding gives up the last reference, so the inner value is destroyed here.
    proxy.setProxiedValue(nullptr);
    EXPECT_EQ(proxy.getProxiedValue(), nullptr);
    EXPECT_EQ(outer.getInnermostValue(), nullptr);

    // A value destroyed under the proxy (a value on the stack).
    {
        // A value on the stack ends with its scope even though the proxy holds a reference, so the
        // proxy can only learn of it by being told.
        UIntValue local(0, 10);
        proxy.setProxiedValue(&local);
        // Binding sends a notice of its own; clearing here leaves only the one caused by the
        // destruction to be counted.
        notices.messages.clear();
    }
    EXPECT_EQ(proxy.getProxiedValue(), nullptr);
    EXPECT_EQ(proxy.getTarget(), nullptr);
    EXPECT_EQ(notices.count(), 1) << "the proxy's dependents hear of it";
}

TEST(ValueSelector, PresentsTheChosenValue)
{
    UIntValue a(0, 10), b(0, 10), c(0, 10);
    UValueSelector selector;
    b.setValue(7);
    for (UValue* v : { static_cast<UValue*>(&a), static_cast<UValue*>(&b), static_cast<UValue*>(&c) })
        selector.addChoice(v);
    // Three choices give the indices 0 to 2, and the maximum follows as choices are added.
    EXPECT_EQ(selector.getIndexValue()->getMax(), 2);
    selector.getIndexValue()->setImmediateNotify(true);
    selector.getIndexValue()->setValue(1);
    EXPECT_EQ(selector.getProxiedValue(), &b);
    EXPECT_EQ(selector.getValue(), 7);
    // The index range can be raised past the choices. Index 4 then has no choice behind it, and
    // the selector becomes empty instead of keeping b.
    selector.getIndexValue()->setMax(5);
    selector.getIndexValue()->setValue(4);
    EXPECT_EQ(selector.getProxiedValue(), nullptr);

    UValueSelector* copy = selector.clone();
    // A clone shares the index value, so choosing in one also moves the other; its reference is
    // gone again after the release below.
    EXPECT_EQ(copy->getIndexValue(), selector.getIndexValue());
    EXPECT_EQ(copy->getChoiceCount(), 3);
    copy->release();
    EXPECT_EQ(selector.getIndexValue()->getRefCount(), 1);
}

TEST(ValueGuard, StandsForAValueWithoutKeepingIt)
{
    TargetRecorder target;
    auto* value = new UIntValue(0, 10);
    value->setTarget(&target, 4);
    UValueGuard guard;
    guard.setProxiedValue(value);
    // Binding takes no reference, and doing it twice changes nothing, so the count stays at 1 and
    // the release below destroys the value.
    guard.setProxiedValue(value);
    EXPECT_EQ(value->getRefCount(), 1);
    EXPECT_EQ(guard.getTag(), 4);
    EXPECT_EQ(guard.getTarget(), &target);
    value->release();
    EXPECT_EQ(guard.getProxiedValue(), nullptr);
    EXPECT_EQ(guard.getTarget(), nullptr);
    guard.setValueNotify(3); // nothing to forward to

    auto* survivor = new UIntValue(0, 10);
    {
        // Here the guard goes first. It has to deregister from the value, or the immediate notice
        // below would reach a destroyed dependent.
        UValueGuard first(survivor);
    }
    survivor->setImmediateNotify(true);
    survivor->setValue(2); // no dependent left behind
    EXPECT_EQ(survivor->getRefCount(), 1);
    survivor->release();
}

TEST(GuiValues, ControlScopedValuesArePerController)
{
    Panel one, two;
    // The text and the controller together identify the value: the same pair gives the same
    // object, another controller a separate one. Each lookup hands out a reference, so a and b
    // need a release each.
    UValue* a = UGuiValues::findValue("ctrl:bool:true", &one);
    UValue* b = UGuiValues::findValue("ctrl:bool:true", &one);
    UValue* c = UGuiValues::findValue("ctrl:bool:true", &two);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->getValue(), 1);
    // Moved away from its starting value of 1, so the later lookup shows whether the old object
    // was used again.
    a->setValue(0);
    a->release();
    b->release(); // the last view lets go: the entry goes
    c->release();
    UValue* again = UGuiValues::findValue("ctrl:bool:true", &one);
    EXPECT_EQ(again->getValue(), 1) << "a fresh value from the text";
    again->release();

    // Numbers may be left out: with none the range is 0 to 0, and a single number is the minimum.
    UValue* ranged = UGuiValues::findValue("ctrl:int", &one);
    EXPECT_EQ(ranged->getMin(), 0);
    EXPECT_EQ(ranged->getMax(), 0);
    ranged->release();
    UValue* minimum = UGuiValues::findValue("ctrl:int:5", &one);
    EXPECT_EQ(minimum->getMin(), 5);
    minimum->release();
    EXPECT_EQ(UGuiValues::findValue("CTRL:bool:true", &one), nullptr) << "the prefix is case-sensitive";
    // A float description and a prefix without a type both give null, not some default value.
    EXPECT_EQ(UGuiValues::findValue("ctrl:float:1", &one), nullptr);
    EXPECT_EQ(UGuiValues::findValue("ctrl", &one), nullptr);
}

TEST(GuiValues, GlobalValuesOutliveTheirViews)
{
    Panel one, two;
    // The numbers are the minimum, the maximum and the starting value. The controller plays no
    // part for this prefix, so both panels get the same object, and a null controller works as
    // well.
    UValue* a = UGuiValues::findValue("glob:int:0:127:64", &one);
    UValue* b = UGuiValues::findValue("glob:int:0:127:64", &two);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->getMin(), 0);
    EXPECT_EQ(a->getMax(), 127);
    EXPECT_EQ(a->getValue(), 64);
    a->setValue(100);
    a->release();
    b->release();
    // The 64 in the text counts only when the value is first made. The changed value stays
    // registered after this test, so the same text would give 100 to later code in the process.
    UValue* later = UGuiValues::findValue("glob:int:0:127:64", nullptr);
    EXPECT_EQ(later->getValue(), 100) << "the registry keeps it";
    later->release();
}

} // namespace
