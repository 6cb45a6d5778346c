/*
 * Checks single preferences and their manager without the editor dialog. createView() opens a
 * working copy, applyEdit() carries it to the live value and closeEdit() ends the edit.
 * setDefaultsKey() ties a preference to a group and key in the defaults pool, loadDefaults() and
 * storeDefaults() move the value in and out, and storeAttributes() and loadAttributes() do the
 * same for presets. A preference handed to the manager belongs to it, while the others are
 * released by the test. The fixture clears the pool entries before and after each test, because
 * the pool is shared.
 */
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/glistpreference.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/gtree.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/upathselectorview.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"
#include "platform/fs/secrets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the program behind a callback holds, by tag.
struct ProgramState
{
    int32_t speed = 7;
    std::string name = "program";
    // One entry per callback in call order, such as "fill 1" or "apply 1".
    std::vector<std::string> calls;
};
// programCallback is a plain function and reaches the state of the running test through this
// pointer. It is null between tests.
ProgramState* program = nullptr;

// With apply set, the value goes to the program; without it, the program's state goes into the
// value. Each call is logged, but only tag 1 moves any data.
void programCallback(UValue* value, bool apply)
{
    program->calls.push_back(std::string(apply ? "apply " : "fill ") + std::to_string(value->getTag()));
    // The fill uses plain setValue(), because setValueNotify() is the call that sends a live
    // change on to the program.
    if (value->getTag() == 1) {
        if (apply)
            program->speed = value->getValue();
        else
            value->setValue(program->speed);
    }
}

// A fresh defaults pool group per test and the manager as the global one.
class PreferenceTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "PreferenceTest");
        state = ProgramState();
        program = &state;
        // Has to come before a test sets its keys: setDefaultsKey() leaves a stored value alone,
        // so one left by an earlier test would win over the current one.
        clearGroups();
        manager = new GPreferenceManager;
        gPreferenceManager = manager;
    }
    void TearDown() override
    {
        if (manager)
            manager->release();
        gPreferenceManager = nullptr;
        clearGroups();
        program = nullptr;
        // The last feedback notice is still up.
        UWindowServices::get().closeWindowsOfKind("UPopupWindow");
        AppFixture::TearDown();
    }
    // The groups and keys these tests use start empty.
    static void clearGroups()
    {
        // A test that stores under a new group and key needs its pair here. Without it, the value
        // carries over into the next test.
        const char* const keys[][2] = { { "Group", "Key" }, { "Engine", "Speed" }, { "General", "Tips" },
                                        { "Account", "Login" }, { "Folders", "Samples" }, { "G", "A" },
                                        { "UValueBox", "Mouse Mode" } };
        for (const auto& k : keys)
            if (FDefaults* d = gDefaultPool->getDefaults(k[0], 0, true))
                d->remove(k[1]);
    }
    // Builds the message that a menu command would send, with the action under "Action". The
    // caller releases the message.
    static FMessage* interpret(const char* category, const char* name, const char* title)
    {
        auto* action = new GAction(category, name);
        action->setTitle(title);
        auto* message = new FMessage("Interpret");
        message->setObject("Action", action, 1);
        return message;
    }
    // Sends a command straight to the preference manager, without going through the command
    // manager. The answer is 1 when a preference was found for it, even if its value could not
    // change, and 0 otherwise.
    int32_t run(const char* name, const char* title)
    {
        FMessage* m = interpret("Preferences", name, title);
        int32_t answer = manager->receiveMessage(m);
        m->release();
        return answer;
    }

    ProgramState state;
    GPreferenceManager* manager = nullptr;
};

const char* const kGeneral[] = { "General", nullptr };
const char* const kEditing[] = { "Editing", nullptr };

} // namespace

TEST_F(PreferenceTest, ValuesAreMadeFromTheTypeAndNamedByGroupAndKey)
{
    // No value object is passed, so the type decides: a text edit gets a string value that starts
    // with the title, and the option menu below gets a number with a maximum of 1000.
    auto* text = new GPreferenceValue(GPreferenceValue::kTextEdit, "Owner");
    FTypes::String shown;
    text->getValue()->toString(shown);
    EXPECT_STREQ(shown.text(), "Owner");
    EXPECT_TRUE(text->getValue()->isTypeOf("UStringValue"));
    auto* list = new GPreferenceValue(GPreferenceValue::kOptionMenu, "Mode");
    EXPECT_EQ(list->getValue()->getMax(), 1000);
    FString name;
    // Without a key or a name of its own, the preference has no attribute name and answers false.
    // The group "Group" and the key "Key" then join to "GroupKey".
    EXPECT_FALSE(list->getAttributeName(name));
    list->setDefaultsKey("Group", "Key");
    ASSERT_TRUE(list->getAttributeName(name));
    EXPECT_STREQ(name.text(), "GroupKey");
    list->setAttributeName("Alone");
    list->getAttributeName(name);
    EXPECT_STREQ(name.text(), "Alone");
    // An attribute name of its own cuts the tie to the defaults: the 3 is not written, and
    // Group/Key still reads 0.
    list->getValue()->setValue(3);
    list->storeDefaults();
    EXPECT_EQ(gDefaultPool->getDefaults("Group", 0, true)->getInt64("Key"), 0);
    text->release();
    list->release();
}

TEST_F(PreferenceTest, StepTogglesSwitchesWrapsListsAndRefusesOthers)
{
    auto* sw = new GPreferenceValue(GPreferenceValue::kCheckBox, "Switch");
    sw->getValue()->setValue(1);
    // step() returns the new value, so the switch goes from 1 to 0 and back to 1.
    EXPECT_EQ(sw->step(), 0);
    EXPECT_EQ(sw->step(), 1);
    auto* list = new GPreferenceValue(GPreferenceValue::kOptionMenu, "List", new UIntValue(0, 2));
    list->getValue()->setValue(2);
    // The list runs from 0 to 2 and stands at its end, so the step wraps to 0.
    EXPECT_EQ(list->step(), 0);
    auto* box = new GPreferenceValue(GPreferenceValue::kValueBox, "Box");
    // -1 means that nothing was changed, here because a value box has no next choice to step to.
    EXPECT_EQ(box->step(), -1);
    // While the editor shows it, nothing changes.
    UView* view = sw->createView(FTypes::Rect(0, 0, 200, 20));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(sw->step(), -1);
    EXPECT_EQ(sw->getValue()->getValue(), 1);
    view->release();
    sw->closeEdit();
    // With the edit closed, the switch can step again and goes from 1 to 0.
    EXPECT_EQ(sw->step(), 0);
    for (GPreferenceValue* p : { sw, list, box })
        p->release();
}

TEST_F(PreferenceTest, EditsReachTheLiveValueOnlyOnApplyExceptForButtons)
{
    auto* box = new GPreferenceValue(GPreferenceValue::kValueBox, "Delay", new UIntValue(0, 100));
    box->getValue()->setValue(10);
    box->setUnit("ms");
    UView* view = box->createView(FTypes::Rect(0, 0, 300, 20));
    ASSERT_NE(view, nullptr);
    box->getEditValue()->setValueNotify(40);
    EXPECT_EQ(box->getValue()->getValue(), 10);
    // The default is the 0 that the value had at construction. The 10 set later does not count,
    // and the reset goes to the working copy while the view is open.
    box->resetToDefault();
    EXPECT_EQ(box->getEditValue()->getValue(), 0);
    box->getEditValue()->setValueNotify(40);
    box->applyEdit();
    EXPECT_EQ(box->getValue()->getValue(), 40);
    view->release();
    box->closeEdit();
    EXPECT_EQ(box->getEditValue(), nullptr);

    auto* button = new GPreferenceValue(GPreferenceValue::kPushButton, "Reset All");
    UView* b = button->createView(FTypes::Rect(0, 0, 300, 20));
    ASSERT_NE(button->getEditValue(), nullptr);
    // The press reaches the live value at once. There is no applyEdit() here, because a button has
    // to act when it is clicked.
    button->getEditValue()->setValueNotify(1);
    EXPECT_EQ(button->getValue()->getValue(), 1);
    if (b)
        b->release();
    // createView() has no control for this type and answers with nullptr, so callers have to
    // expect a preference without a view.
    auto* odd = new GPreferenceValue(12, "Odd");
    EXPECT_EQ(odd->createView(FTypes::Rect(0, 0, 300, 20)), nullptr);
    for (GPreferenceValue* p : { box, button, odd })
        p->release();
}

TEST_F(PreferenceTest, DefaultsKeepAStoredValueAndLoadingRunsTheCallbackTwice)
{
    // Stored before the preference exists, to show that setDefaultsKey() does not overwrite it
    // with the current 7.
    gDefaultPool->getDefaults("Engine", 0, true)->setInt("Speed", 42);
    auto* speed = new GPreferenceValue(GPreferenceValue::kValueBox, "Speed", &programCallback, 1);
    // The constructor already ran the callback as a fill, so the value starts with the 7 of the
    // program.
    EXPECT_EQ(speed->getValue()->getValue(), 7);
    speed->setDefaultsKey("Engine", "Speed");
    EXPECT_EQ(gDefaultPool->getDefaults("Engine", 0, true)->getInt64("Speed"), 42);
    // Drops the entry from the constructor, so that the comparison below sees only the calls of
    // loadDefaults().
    state.calls.clear();
    // The stored 42 is first handed to the program and then read back, so the value ends up
    // showing what the program really holds.
    speed->loadDefaults();
    EXPECT_EQ(state.calls, (std::vector<std::string> { "apply 1", "fill 1" }));
    EXPECT_EQ(state.speed, 42);
    EXPECT_EQ(speed->getValue()->getValue(), 42);
    // The value object still holds 42. That 9 is stored shows that storeDefaults() asks the
    // program first.
    state.speed = 9;
    speed->storeDefaults();
    EXPECT_EQ(gDefaultPool->getDefaults("Engine", 0, true)->getInt64("Speed"), 9);

    // A live change goes to the program through the callback.
    speed->getValue()->setValueNotify(12);
    EXPECT_EQ(state.speed, 12);
    speed->release();
}

TEST_F(PreferenceTest, SwitchesOverAProgramFlagFollowIt)
{
    bool flag = true;
    // The preference keeps the address of flag and writes through it, so flag has to outlive it.
    auto* tips = new GPrefBoolValue("Show Tips", &flag);
    EXPECT_EQ(tips->getValue()->getValue(), 1);
    tips->setDefaultsKey("General", "Tips");
    // Nothing was stored under this key, so setDefaultsKey() wrote the current 1.
    EXPECT_EQ(gDefaultPool->getDefaults("General", 0, true)->getInt64("Tips"), 1);
    EXPECT_EQ(tips->step(), 0);
    EXPECT_FALSE(flag);
    tips->storeDefaults();
    EXPECT_EQ(gDefaultPool->getDefaults("General", 0, true)->getInt64("Tips"), 0);
    FAttributes preset;
    tips->storeAttributes(preset);
    EXPECT_EQ(preset.getInt64("State"), 0);
    FAttributes on;
    on.setIntAttribute("State", 1);
    tips->loadAttributes(on);
    EXPECT_TRUE(flag);
    // Attributes without "State" leave the flag as it was. Reading the missing entry as 0 would
    // switch it off.
    FAttributes empty;
    tips->loadAttributes(empty);
    EXPECT_TRUE(flag);
    tips->release();
}

TEST_F(PreferenceTest, PasswordsStayOutOfTheDefaultsAndPresets)
{
    auto* secret = new GPreferenceValue(GPreferenceValue::kPassword, "Password");
    secret->setDefaultsKey("Account", "Login");
    static_cast<UStringValue*>(secret->getValue())->setText("hunter2");
    secret->storeDefaults();
    FDefaults* group = gDefaultPool->getDefaults("Account", 0, true);
    // The text goes to the secret store of the platform instead. findValue() is used because the
    // entry must not exist at all, not even with an empty text.
    EXPECT_EQ(group->findValue("Login"), nullptr);
    std::string stored;
    ASSERT_TRUE(platform::fs::readSecret(secret->getSecretName().text(), stored));
    EXPECT_EQ(stored, "hunter2");
    // From here on the manager owns secret, so only the second preference is released at the end.
    manager->addPreference(secret, kGeneral);
    FAttributes preset;
    manager->storeAttributes(preset);
    // AccountLogin is the name that the group and key would give it in a preset.
    EXPECT_FALSE(preset.contains("AccountLogin"));

    // A second preference with the same title, group and key has to find the stored text, as it
    // would after a restart.
    auto* again = new GPreferenceValue(GPreferenceValue::kPassword, "Password");
    again->setDefaultsKey("Account", "Login");
    again->loadDefaults();
    FTypes::String text;
    again->getValue()->toString(text);
    EXPECT_STREQ(text.text(), "hunter2");
    again->release();
}

TEST_F(PreferenceTest, PathPreferencesStoreAndReturnToTheirDefault)
{
    // The preference works on this very object, so changes made through path are what it stores.
    // The folder at construction becomes the default.
    auto* path = new FNPath("/tmp/first", FPath::kFolder);
    auto* pref = new GPathPreference("Samples", path);
    pref->setDefaultsKey("Folders", "Samples");
    // Three folders tell the steps apart: the second is stored, loading replaces the third with
    // it, and the reset brings back the first.
    path->setFullPath("/tmp/second", FPath::kFolder);
    pref->storeDefaults();
    path->setFullPath("/tmp/third", FPath::kFolder);
    pref->loadDefaults();
    FTypes::String text;
    path->getFullPath(text);
    EXPECT_STREQ(text.text(), "/tmp/second");
    pref->resetToDefault();
    path->getFullPath(text);
    EXPECT_STREQ(text.text(), "/tmp/first");
    pref->release();
    path->release();
}

TEST_F(PreferenceTest, APathPreferenceEditsItsPathInAPathSelectorUntilApplied)
{
    auto* path = new FNPath("/tmp/first", FPath::kFolder);
    auto* pref = new GPathPreference("Samples", path);
    UView* made = pref->createView(FTypes::Rect(10, 20, 310, 40));
    auto* view = dynamic_cast<UPathSelectorView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(pref->getView(), view);
    EXPECT_EQ(view->getPathFlags(), 33);
    EXPECT_EQ(view->getFrame().left, 10);
    EXPECT_EQ(view->getFrame().top, 20);
    // The rectangle is given as left, top, right and bottom, so the width is 310 - 10 = 300.
    EXPECT_EQ(view->getFrame().getWidth(), 300);
    ASSERT_NE(view->getBrowseButton(), nullptr);
    // The view shows a copy of the path: typing changes only the copy.
    EXPECT_NE(view->getPath(), path);
    FTypes::String text;
    view->getTextValue()->toString(text);
    EXPECT_STREQ(text.text(), "/tmp/first");
    view->getTextValue()->fromString("/tmp/typed");
    // The change is passed to the view by hand, as its text field would do after typing. The live
    // path still has to read /tmp/first until applyEdit().
    view->update(view->getTextValue(), kChanged);
    path->getFullPath(text);
    EXPECT_STREQ(text.text(), "/tmp/first");
    pref->applyEdit();
    path->getFullPath(text);
    EXPECT_STREQ(text.text(), "/tmp/typed");
    // Defaults reach the path and the view.
    pref->resetToDefault();
    path->getFullPath(text);
    EXPECT_STREQ(text.text(), "/tmp/first");
    view->getTextValue()->toString(text);
    EXPECT_STREQ(text.text(), "/tmp/first");
    pref->closeEdit();
    // closeEdit() makes the preference forget its view. The test still holds the view through made
    // and releases it itself.
    EXPECT_EQ(pref->getView(), nullptr);
    made->release();
    pref->release();
    path->release();
}

TEST_F(PreferenceTest, ManagerMakesFoldersAndKeepsEntriesSorted)
{
    EXPECT_TRUE(manager->addPreference(new GPreferenceValue(0, "Zoom"), kEditing));
    // Added second, but its sort key places it first, so the order comes from sorting and not from
    // adding. The folder made by the first call is used again.
    EXPECT_TRUE(manager->addPreference(new GPreferenceValue(0, "Auto Save"), kEditing, "b"));
    GTree* tree = manager->getTree();
    EXPECT_EQ(tree->getRoot()->countChildren(false), 1);
    GTreeEntry* editing = manager->findEntry(kEditing, false);
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->countChildren(false), 2);
    auto* first = cmCast<GPreference>(editing->firstChild()->getObject());
    EXPECT_STREQ(first->getName().text(), "Auto Save");
    EXPECT_STREQ(first->getSortKey().text(), "b");
    // The flag tells folders from preferences, which lie in the same tree.
    EXPECT_FALSE(editing->firstChild()->hasFlag(GTreeEntry::kFolder));
    const char* const zoom[] = { "Editing", "Zoom", nullptr };
    EXPECT_NE(manager->findPreference(zoom), nullptr);
    const char* const missing[] = { "Nope", nullptr };
    EXPECT_EQ(manager->findPreference(missing), nullptr);
    // The failed search must not have created the folder "Nope", so the root still has its one
    // child.
    EXPECT_EQ(tree->getRoot()->countChildren(false), 1);
    CmLinkedList found;
    EXPECT_TRUE(manager->collectPreferences(kEditing, found));
    EXPECT_EQ(found.getCount(), 2);
}

TEST_F(PreferenceTest, SwitchCommandsToggleAndTellWhatTheyDid)
{
    // Remembers whether the command manager was made here, since only then may the test release
    // it.
    bool made = !gCommandManager;
    GCommandManager* commands = made ? new GCommandManager : gCommandManager;
    // Switched on before the preference is added, so that adding it registers a command named
    // after the folder and the title.
    manager->setCommandsEnabled(true);
    bool tips = false;
    manager->addPreference(new GPrefBoolValue("Show Tips", &tips), kGeneral);
    EXPECT_NE(commands->findCommand("Preferences", "General - Show Tips"), nullptr);
    EXPECT_EQ(run("General - Show Tips", "General - Show Tips"), 1);
    EXPECT_TRUE(tips);
    EXPECT_STREQ(manager->getLastFeedback().text(), "Activated: General - Show Tips");
    EXPECT_EQ(run("General - Show Tips", "General - Show Tips"), 1);
    EXPECT_FALSE(tips);
    EXPECT_STREQ(manager->getLastFeedback().text(), "Deactivated: General - Show Tips");

    // While the editor shows it, the command changes nothing and shows nothing.
    auto* pref = cmCast<GPreferenceValue>(manager->findPreference((const char* const[]) { "General", "Show Tips", nullptr }));
    ASSERT_NE(pref, nullptr);
    UView* view = pref->createView(FTypes::Rect(0, 0, 200, 20));
    manager->setCommandsEnabled(true);
    FString before = manager->getLastFeedback();
    // The answer is still 1 because the preference was found. Its step() refuses while the view is
    // open, so the flag and the feedback stay as they were.
    EXPECT_EQ(run("General - Show Tips", "General - Show Tips"), 1);
    EXPECT_FALSE(tips);
    EXPECT_STREQ(manager->getLastFeedback().text(), before.text());
    if (view)
        view->release();
    pref->closeEdit();

    auto* listValue = new UStringListValue;
    listValue->addString("Small");
    listValue->addString("Large");
    // The list has the entries 0 and 1 and stands on 1, so the step wraps to 0 and the feedback
    // names Small.
    listValue->setValue(1);
    manager->addPreference(new GPreferenceValue(GPreferenceValue::kOptionMenu, "Size", listValue), kGeneral);
    EXPECT_EQ(run("General - Size", "General - Size"), 1);
    EXPECT_STREQ(manager->getLastFeedback().text(), "General - Size: Small");
    // No preference has this name, so the answer is 0, yet the feedback text is still set.
    EXPECT_EQ(run("General - Nothing", "General - Nothing"), 0);
    EXPECT_STREQ(manager->getLastFeedback().text(), "Changed: General - Nothing");
    // The name would match a preference, but the manager takes only commands of the category
    // Preferences.
    FMessage* other = interpret("File", "General - Show Tips", "x");
    EXPECT_EQ(manager->receiveMessage(other), 0);
    other->release();
    // Switches the commands off while the command manager still exists.
    manager->setCommandsEnabled(false);
    if (made)
        commands->release();
}

TEST_F(PreferenceTest, PresetsHoldEveryPreferenceOrOnlyTheMarkedFolders)
{
    auto* a = new GPreferenceValue(GPreferenceValue::kValueBox, "A", new UIntValue(0, 100));
    a->setDefaultsKey("G", "A");
    a->getValue()->setValue(5);
    auto* b = new GPreferenceValue(GPreferenceValue::kValueBox, "B", new UIntValue(0, 100));
    b->setAttributeName("B");
    b->getValue()->setValue(6);
    auto* c = new GPreferenceValue(GPreferenceValue::kValueBox, "C", new UIntValue(0, 100));
    c->setAttributeName("C");
    // Has neither a key nor an attribute name, so it cannot be stored. That is why four
    // preferences give only three entries below.
    auto* hidden = new GPreferenceValue(GPreferenceValue::kValueBox, "No Name");
    manager->addPreference(a, kGeneral);
    manager->addPreference(b, kEditing);
    const char* const other[] = { "Other", nullptr };
    manager->addPreference(c, other);
    manager->addPreference(hidden, other);

    FAttributes all;
    manager->storeAttributes(all);
    EXPECT_TRUE(all.contains("GA"));
    EXPECT_TRUE(all.contains("B"));
    EXPECT_TRUE(all.contains("C"));
    EXPECT_EQ(all.getMemberCount(), 3);

    manager->setStoreMarkedOnly(true);
    // With the marked-only mode on and no folder marked, the preset stays empty and does not fall
    // back to holding everything.
    FAttributes none;
    manager->storeAttributes(none);
    EXPECT_EQ(none.getMemberCount(), 0);
    manager->findEntry(kGeneral, false)->setFlags(GTreeEntry::kChecked, true);
    manager->findEntry(kEditing, false)->setFlags(GTreeEntry::kChecked, true);
    FAttributes marked;
    manager->storeAttributes(marked);
    EXPECT_TRUE(marked.contains("GA"));
    EXPECT_TRUE(marked.contains("B"));
    EXPECT_FALSE(marked.contains("C"));
    manager->setStoreMarkedOnly(false);

    // Moves the live value away from the stored 5, so that loading has something to put back.
    a->getValue()->setValue(50);
    manager->loadAttributes(marked);
    EXPECT_EQ(a->getValue()->getValue(), 5);
    // Loading also sets the edit mark on the preferences it found in the preset. C was not in it
    // and stays unmarked.
    EXPECT_TRUE(a->isEditMarked());
    EXPECT_FALSE(c->isEditMarked());
}

TEST_F(PreferenceTest, DefaultsHooksBringEveryPreferenceInAndOut)
{
    auto* a = new GPreferenceValue(GPreferenceValue::kValueBox, "A", new UIntValue(0, 100));
    a->setDefaultsKey("G", "A");
    manager->addPreference(a, kGeneral);
    a->getValue()->setValue(33);
    manager->storeAllDefaults();
    EXPECT_EQ(gDefaultPool->getDefaults("G", 0, true)->getInt64("A"), 33);
    // Changes the pool without telling the preference, so 44 can reach the value only through
    // loadAllDefaults().
    gDefaultPool->getDefaults("G", 0, true)->setInt("A", 44);
    manager->loadAllDefaults();
    EXPECT_EQ(a->getValue()->getValue(), 44);
}

TEST_F(PreferenceTest, PagePositionsCountFoldersInWalkOrder)
{
    manager->addPreference(new GPreferenceValue(0, "One"), kEditing);
    manager->addPreference(new GPreferenceValue(0, "Two"), kGeneral);
    const char* const deep[] = { "General", "Advanced", nullptr };
    manager->addPreference(new GPreferenceValue(0, "Three"), deep);
    // Editing sorts before General, and a folder comes before the folders inside it: Editing is 0,
    // General 1 and General-Advanced 2. Nested names are joined with a hyphen, as in the title of
    // the editor.
    EXPECT_EQ(manager->findPagePosition("Editing"), 0);
    EXPECT_EQ(manager->findPagePosition("General"), 1);
    EXPECT_EQ(manager->findPagePosition("General-Advanced"), 2);
    EXPECT_EQ(manager->findPagePosition("Nowhere"), -1);
    // A null name is answered like an unknown one.
    EXPECT_EQ(manager->findPagePosition(nullptr), -1);
}

TEST_F(PreferenceTest, ValueBoxModeIsAListUnderEditingControlsThatTheBoxesFollow)
{
    ASSERT_EQ(UValueBox::getPreferenceRegistrar(), &addListPreference) << "installed at start-up";
    // Starts in a mode other than the stored one, so the check after the registration can tell
    // that the stored 1 was loaded.
    UValueBox::setMouseMode(UValueBox::kModeTextInput);
    gDefaultPool->getDefaults("UValueBox", 0, true)->setInt("Mouse Mode", 1);
    ASSERT_TRUE(UValueBox::registerPreference());
    EXPECT_EQ(UValueBox::getMouseMode(), UValueBox::kModeClickSteps) << "the stored choice holds at once";

    // The slash belongs to the title. Only the array elements separate the levels of the tree.
    const char* const path[] = { "Editing", "Controls", "Value Box/Time Control Mode", nullptr };
    auto* pref = cmCast<GPreferenceValue>(manager->findPreference(path));
    ASSERT_NE(pref, nullptr);
    EXPECT_EQ(pref->getType(), GPreferenceValue::kOptionMenu);
    EXPECT_STREQ(pref->getGroup().text(), "UValueBox");
    EXPECT_STREQ(pref->getKey().text(), "Mouse Mode");
    auto* list = cmCast<UStringListValue>(pref->getValue());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getTag(), 123);
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_STREQ(list->getString(2), "Increment/Decrement on Left-Click and Drag");
    EXPECT_EQ(list->getValue(), 1);

    // Boxes take the focus for typing only in the text-input mode.
    auto* box = new UValueBox(FTypes::Rect(0, 0, 80, 20), 0, nullptr, nullptr, 0);
    EXPECT_FALSE(box->isFocusable());
    // No editor is open, so this change of the live value takes hold at once, also for a box that
    // already exists.
    list->setValueNotify(0);
    EXPECT_EQ(UValueBox::getMouseMode(), UValueBox::kModeTextInput);
    EXPECT_TRUE(box->isFocusable());

    // Through the editor page: only Apply hands the choice over; it is stored under the key.
    UView* view = pref->createView(FTypes::Rect(0, 0, 300, 20));
    ASSERT_NE(view, nullptr);
    // Goes to the working copy only, so the mode has to stay at text input until applyEdit() is
    // called.
    pref->getEditValue()->setValueNotify(2);
    EXPECT_EQ(UValueBox::getMouseMode(), UValueBox::kModeTextInput);
    pref->applyEdit();
    EXPECT_EQ(UValueBox::getMouseMode(), UValueBox::kModeDragSteps);
    EXPECT_FALSE(box->isFocusable());
    pref->closeEdit();
    view->release();
    manager->storeAllDefaults();
    EXPECT_EQ(gDefaultPool->getDefaults("UValueBox", 0, true)->getInt64("Mouse Mode"), 2);
    // A mode set elsewhere is what the list shows and stores.
    UValueBox::setMouseMode(UValueBox::kModeClickSteps);
    // The list still stood at 2. Storing reads the current mode first, so 1 is what gets written.
    manager->storeAllDefaults();
    EXPECT_EQ(gDefaultPool->getDefaults("UValueBox", 0, true)->getInt64("Mouse Mode"), 1);
    box->release();
    // The mode is shared by all boxes and outlives this test, so it is set back.
    UValueBox::setMouseMode(UValueBox::kModeTextInput);

    // Only the global pointer is cleared. The manager lives on in the member, and the pointer is
    // restored below before TearDown releases it.
    gPreferenceManager = nullptr;
    EXPECT_FALSE(UValueBox::registerPreference()) << "no manager, no preference";
    gPreferenceManager = manager;
}
