/*
 * Exercises the menu model: items, submenus, targets, keys, separators, pop-ups, mnemonics and
 * command items. The fixture keeps a log of the calls that reach the platform menu and holds in
 * answer the item that a pop-up reports as picked, so no real menu is needed. Menus ask their
 * targets with "MenuCanSelect" and tell them of a pick with "MenuSelect"; the targets here count
 * both. Submenus made with new are handed to their parent menu and not released by the tests.
 */
#include "framework/gui/lists/tests/menu_test_support.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MenuModel = RecordingMenuFixture;

// Answers "MenuCanSelect" with a set number and counts what it hears.
class AnsweringTarget : public CmObject
{
public:
    explicit AnsweringTarget(int32_t answer = 1)
        : answer(answer)
    {
    }
    // Both messages write lastTag, so it holds the tag of whichever came last. Anything else is
    // answered with 0 and leaves no trace.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("MenuCanSelect")) {
            ++asked;
            lastTag = int32_t(message->getInt("Tag"));
            return answer;
        }
        if (message->isName("MenuSelect")) {
            ++selected;
            lastTag = int32_t(message->getInt("Tag"));
            lastItem = message->getObject("MenuItem");
            return 1;
        }
        return 0;
    }
    int32_t answer;
    int32_t asked = 0;
    int32_t selected = 0;
    int32_t lastTag = 0;
    CmObject* lastItem = nullptr;
};

TEST_F(MenuModel, LongTitlesAreCutToNinetySixCharactersAndDots)
{
    UMenu menu;
    const std::string hundred(100, 'a');
    UMenuItem* item = menu.addItem(hundred.c_str());
    // A title of 100 characters is kept whole. At 101 it is cut to the first 96 plus three dots,
    // 99 in all. A null title becomes an empty one.
    EXPECT_EQ(std::string(item->getTitle()), hundred);
    item->setTitle((hundred + "b").c_str());
    EXPECT_EQ(std::string(item->getTitle()), std::string(96, 'a') + "...");
    item->setTitle(nullptr);
    EXPECT_STREQ(item->getTitle(), "");
}

TEST_F(MenuModel, AttachedItemsPushOnlyRealChanges)
{
    UMenu menu("Edit");
    UMenuItem* item = menu.addItem("Cut", 10);
    menu.attach();
    ASSERT_TRUE(menu.isAttached());
    EXPECT_TRUE(item->isAttached());
    // Drops the calls that attaching made, so only the pushes from the setters are left to
    // compare.
    log.clear();
    item->setTitle("Cut");
    item->setEnabled(true);
    item->setChecked(false);
    EXPECT_TRUE(log.empty()) << "equal values send nothing";
    item->setTitle("Cut Out");
    item->setEnabled(false);
    item->setChecked(true);
    item->setKey(UKeyCode('X', 0, UKeyCode::kCommand));
    // One push for each real change, in the order of the calls. The number tells what changed: 0
    // the title, 1 the enabling, 2 the check mark, 4 the key. The title is set first, so each line
    // already carries the new one.
    EXPECT_EQ(log, (std::vector<std::string> { "update Cut Out 0", "update Cut Out 1", "update Cut Out 2",
                                               "update Cut Out 4" }));
    menu.detach();
    EXPECT_FALSE(item->isAttached());
}

TEST_F(MenuModel, FindItemByTagSkipsSeparatorsAndPrefersOwnItems)
{
    UMenu menu;
    // Shares tag 7 with the item "Deep" further down, although it stands first, to show that the
    // search passes over separators.
    UMenuItem* separator = menu.addItem(UMenuItem::kSeparatorTitle, 7);
    auto* sub = new UMenu("More");
    UMenuItem* deep = sub->addItem("Deep", 7);
    UMenuItem* deepFive = sub->addItem("Deep five", 5);
    menu.appendMenuItem(sub);
    // Added after the submenu, yet it is found before "Deep five": the search goes through a
    // menu's own items first and only then down into submenus.
    UMenuItem* own = menu.addItem("Own five", 5);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->getType(), 2);
    EXPECT_EQ(sub->getType(), 1);
    EXPECT_EQ(own->getType(), 0);
    EXPECT_EQ(menu.findItemByTag(7), deep) << "never the separator";
    EXPECT_EQ(menu.findItemByTag(5), own) << "own items before deeper ones";
    EXPECT_NE(deepFive, nullptr);
    EXPECT_EQ(menu.findItemByTag(0), sub) << "a submenu answers tag 0";
    EXPECT_EQ(menu.findItemByTag(99), nullptr);
}

TEST_F(MenuModel, FlatIndicesCountLeavesDepthFirst)
{
    UMenu only;
    // A submenu is not a leaf itself and only adds the leaves inside it, so a menu that holds
    // nothing but an empty submenu has none.
    only.appendMenuItem(new UMenu("Empty"));
    EXPECT_EQ(only.countLeaves(), 0);
    EXPECT_EQ(only.getLeaf(0), nullptr);
    EXPECT_EQ(only.getLeafIndex(only.getItem(0)), -1);

    UMenu menu;
    UMenuItem* a = menu.addItem("A");
    auto* sub = new UMenu("Sub");
    UMenuItem* b = sub->addItem("B");
    UMenuItem* c = sub->addItem("C");
    menu.appendMenuItem(sub);
    menu.appendMenuItem(new UMenu("Empty"));
    UMenuItem* d = menu.addItem("D");
    // The leaves are A, B, C and D. Counting all items adds the two submenu rows "Sub" and
    // "Empty", which makes 6.
    EXPECT_EQ(menu.countLeaves(), 4);
    EXPECT_EQ(menu.countAllItems(), 6);
    const UMenuItem* expected[] = { a, b, c, d };
    // The two lookups must be each other's inverse: depth first, A is 0, B is 1, C is 2 and D is
    // 3.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(menu.getLeaf(i), expected[i]) << i;
        EXPECT_EQ(menu.getLeafIndex(expected[i]), i) << i;
    }
    EXPECT_EQ(menu.getLeaf(4), nullptr);
    EXPECT_EQ(menu.getLeaf(-1), nullptr);
    EXPECT_EQ(menu.getLeafIndex(sub), -1) << "a submenu item is no leaf";
}

TEST_F(MenuModel, CanSelectFollowsTheTargetsAnswer)
{
    // Answer 1 enables the item, 100 leaves its state as it was, and 2 or 0 disables it. With
    // kFixedEnabling the target is not asked and the present state is the answer.
    struct Case
    {
        int32_t answer;
        bool enabledBefore;
        int32_t flags;
        bool expected;
        int32_t asked;
    } cases[] = {
        { 1, false, 0, true, 1 },
        { 100, true, 0, true, 1 },
        { 100, false, 0, false, 1 },
        { 2, true, 0, false, 1 },
        { 0, true, 0, false, 1 },
        { 1, false, UMenuItem::kFixedEnabling, false, 0 },
        { 2, true, UMenuItem::kFixedEnabling, true, 0 },
    };
    for (const Case& c : cases) {
        // Declared before the menu, so it is destroyed after the menu whose item points at it.
        AnsweringTarget target(c.answer);
        UMenu menu;
        UMenuItem* item = menu.addItem("Item", 42, &target, nullptr, c.flags);
        item->setEnabled(c.enabledBefore);
        EXPECT_EQ(item->canSelect(), c.expected) << c.answer << " " << c.flags;
        EXPECT_EQ(target.asked, c.asked) << c.answer << " " << c.flags;
        if (c.asked) {
            EXPECT_EQ(target.lastTag, 42);
        }
    }
    UMenu menu;
    // With nobody to ask, the item cannot be selected.
    EXPECT_FALSE(menu.addItem("No target")->canSelect());
}

TEST_F(MenuModel, ASubmenusOwnRowAnswersTagZeroBeforeAnItemTaggedZeroInsideIt)
{
    // A menu of parameter ids: "Volume" is id 0 inside the group "Amplifier",
    // whose own row answers tag 0 and is met first.
    UMenu menu;
    menu.addItem("Not assigned", 10000);
    auto* group = new UMenu("Amplifier");
    UMenuItem* volume = group->addItem("Volume", 0);
    group->addItem("Pan", 1);
    menu.appendMenuItem(group);
    EXPECT_EQ(menu.findItemByTag(0), group);
    // The search starts with a menu's children and does not test the menu itself, so asking the
    // group directly reaches the item inside it.
    EXPECT_EQ(group->findItemByTag(0), volume) << "the group's own items";
    EXPECT_STREQ(menu.findItemByTag(1)->getTitle(), "Pan");
    EXPECT_EQ(menu.findItemByTag(7), nullptr);
}

TEST_F(MenuModel, RefreshingAMenuSetsItemsAndDisablesEmptySubmenus)
{
    AnsweringTarget yes(1), no(0);
    UMenu menu;
    UMenuItem* on = menu.addItem("On", 0, &yes);
    UMenuItem* off = menu.addItem("Off", 0, &no);
    auto* empty = new UMenu("Empty");
    menu.appendMenuItem(empty);
    // Asking the menu refreshes its items: each target's answer is written into the enabled state
    // of its item.
    EXPECT_TRUE(menu.canSelect());
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    EXPECT_FALSE(empty->isEnabled()) << "an empty submenu is disabled";

    menu.setFlags(menu.getFlags() | UMenuItem::kFrozen);
    // Set by hand against what the target would answer. Had the frozen menu still asked, the item
    // would be disabled again.
    off->setEnabled(true);
    EXPECT_FALSE(menu.canSelect()) << "a frozen menu answers false";
    EXPECT_TRUE(off->isEnabled()) << "and changes nothing";
}

TEST_F(MenuModel, NeverDisabledMenusGiveWayOnlyWhileFrozen)
{
    UMenu menu;
    menu.setFlags(menu.getFlags() | UMenuItem::kNeverDisabled);
    // Has no effect while only kNeverDisabled is set. The same call goes through once kFrozen is
    // set as well.
    menu.setEnabled(false);
    EXPECT_TRUE(menu.isEnabled());
    menu.setFlags(menu.getFlags() | UMenuItem::kFrozen);
    menu.setEnabled(false);
    EXPECT_FALSE(menu.isEnabled());
}

TEST_F(MenuModel, HandleKeyMatchesCaseButNotModifiers)
{
    AnsweringTarget target;
    UMenu menu;
    auto* sub = new UMenu("Sub");
    UMenuItem* save = sub->addItem("Save", 4, &target);
    // Set with a capital letter and found below with a small one. The modifiers have to match
    // exactly, so the extra Shift finds nothing. The search also goes down into submenus.
    save->setKey(UKeyCode('S', 0, UKeyCode::kCommand));
    save->setEnabled(false);
    menu.appendMenuItem(sub);
    EXPECT_TRUE(menu.handleKey(UKeyCode('s', 0, UKeyCode::kCommand))) << "a disabled item still takes its key";
    EXPECT_EQ(target.selected, 1);
    EXPECT_EQ(target.lastTag, 4);
    EXPECT_EQ(target.lastItem, save);
    EXPECT_FALSE(menu.handleKey(UKeyCode('s', 0, UKeyCode::kCommand | UKeyCode::kShift)));
    EXPECT_FALSE(menu.handleKey(UKeyCode('d', 0, UKeyCode::kCommand)));
    EXPECT_EQ(target.selected, 1);
}

TEST_F(MenuModel, CondenseHidesSurplusSeparatorsAndShowsThemAgain)
{
    UMenu menu;
    UMenuItem* lead = menu.addItem(UMenuItem::kSeparatorTitle);
    UMenuItem* a = menu.addItem("A");
    UMenuItem* middle = menu.addItem(UMenuItem::kSeparatorTitle);
    UMenuItem* twice = menu.addItem(UMenuItem::kSeparatorTitle);
    UMenuItem* b = menu.addItem("B");
    UMenuItem* trailing = menu.addItem(UMenuItem::kSeparatorTitle);
    auto* empty = new UMenu("Empty");
    menu.appendMenuItem(empty);
    // A separator stays only if something visible stands before it and after it. The first has
    // nothing before it, the second in a row adds nothing, and the last is followed only by the
    // empty submenu, which is hidden too.
    menu.condense();
    EXPECT_TRUE(lead->isHidden());
    EXPECT_FALSE(middle->isHidden());
    EXPECT_TRUE(twice->isHidden());
    EXPECT_TRUE(trailing->isHidden());
    EXPECT_TRUE(empty->isHidden()) << "a submenu without visible leaves";

    // With A and B hidden, the middle separator has nothing left to separate.
    a->setHidden(true);
    b->setHidden(true);
    menu.condense();
    EXPECT_TRUE(middle->isHidden());
    a->setHidden(false);
    b->setHidden(false);
    // Condensing works out the hidden state anew each time, so it also brings separators back. The
    // items hidden by hand have to be shown first.
    menu.condense();
    EXPECT_FALSE(middle->isHidden()) << "shown again once an item stands before it";

    // As the leading separator it would be hidden like the one before, but kNeverHidden keeps it.
    UMenuItem* fixed = menu.insertItem(0, UMenuItem::kSeparatorTitle, 0, nullptr, nullptr, UMenuItem::kNeverHidden);
    menu.condense();
    EXPECT_FALSE(fixed->isHidden());
}

TEST_F(MenuModel, PopupOfAnEmptyMenuAnswersWithoutAttaching)
{
    UMenu menu;
    // An arbitrary start value, to show that the tag is not written when nothing was picked.
    int32_t tag = 77;
    EXPECT_EQ(menu.popup(FTypes::Point(10, 10), -1, &tag), -1);
    EXPECT_EQ(tag, 77);
    EXPECT_TRUE(log.empty()) << "no platform menu was made";
}

TEST_F(MenuModel, PopupAnswersTheFlatIndexAndSelectsOrHandsBack)
{
    AnsweringTarget target;
    UMenu menu;
    menu.addItem("A", 1, &target);
    auto* sub = new UMenu("Sub");
    sub->addItem("B", 2, &target);
    UMenuItem* c = sub->addItem("C", 3, &target);
    menu.appendMenuItem(sub);

    // The pop-up will report C as picked. The leaves are A, B, C, so the answer is flat index 2,
    // although C is only the second item of its submenu. The check index 0 refers to A.
    answer = c;
    int32_t tag = 0;
    EXPECT_EQ(menu.popup(FTypes::Point(5, 6), 0, &tag), 2);
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(target.selected, 1);
    EXPECT_TRUE(menu.getItem(0)->isChecked()) << "the check index gets its mark";
    EXPECT_FALSE(menu.isAttached()) << "detached again after the pop-up";

    UMenuItem* out = nullptr;
    // With an out item the pick is only handed back and no "MenuSelect" is sent, so the target's
    // count stays at 1.
    EXPECT_EQ(menu.popup(FTypes::Point(5, 6), -1, nullptr, UMenuItem::kNoMarkTag, &out), 2);
    EXPECT_EQ(out, c);
    EXPECT_EQ(target.selected, 1) << "with an out item the caller handles it";

    answer = nullptr;
    tag = 55;
    out = nullptr;
    // Nothing picked: the answer is -1, the tag keeps its 55 and no item comes back.
    EXPECT_EQ(menu.popup(FTypes::Point(5, 6), -1, &tag, UMenuItem::kNoMarkTag, &out), -1);
    EXPECT_EQ(tag, 55);
    EXPECT_EQ(out, nullptr);

    answer = c;
    // The cast picks the interface's version, which takes plain coordinates and answers a result
    // code in place of an index: kResultOk for a pick, kResultFalse for none.
    EXPECT_EQ(static_cast<IMenu2&>(menu).popup(1, 2, -1, nullptr, UMenuItem::kNoMarkTag), kResultOk);
    answer = nullptr;
    EXPECT_EQ(static_cast<IMenu2&>(menu).popup(1, 2, -1, nullptr, UMenuItem::kNoMarkTag), kResultFalse);
}

TEST_F(MenuModel, HiddenItemsStayOffThePlatformMenu)
{
    UMenu menu;
    UMenuItem* hidden = menu.addItem("Hidden");
    hidden->setHidden(true);
    UMenuItem* shown = menu.addItem("Shown");
    menu.attach();
    EXPECT_FALSE(hidden->isAttached());
    // Platform positions count only attached items: "Shown" is item 1 of the menu but stands at
    // position 0 there.
    EXPECT_EQ(menu.getAttachedPosition(shown), 0);
    EXPECT_EQ(log, (std::vector<std::string> { "create", "insert Shown at 0" }));
    log.clear();
    // Inserting into a menu that is already attached reaches the platform menu at once, without
    // another attach.
    UMenuItem* added = menu.insertItem(0, "First");
    EXPECT_TRUE(added->isAttached());
    EXPECT_EQ(log.front(), "insert First at 0");
    log.clear();
    menu.removeMenuItem(added);
    EXPECT_EQ(log, (std::vector<std::string> { "remove First at 0" }));
}

TEST_F(MenuModel, SubmenusTakeTheNoMnemonicsBitOfTheirMenu)
{
    UMenu plain;
    auto* marked = new UMenu("Marked", UMenuItem::kNoMnemonics);
    plain.appendMenuItem(marked);
    // Appending sets the submenu's bit to that of its new parent in both directions: it is cleared
    // here, though the submenu was made with it, and set in the case below.
    EXPECT_FALSE(marked->getFlags() & UMenuItem::kNoMnemonics);
    UMenu quiet("Quiet", UMenuItem::kNoMnemonics);
    auto* sub = new UMenu("Sub");
    quiet.appendMenuItem(sub);
    EXPECT_TRUE(sub->getFlags() & UMenuItem::kNoMnemonics);
}

TEST_F(MenuModel, MnemonicsAreDistinctLetters)
{
    UMenu menu;
    UMenuItem* file = menu.addItem("File");
    UMenuItem* find = menu.addItem("Find");
    UMenuItem* digits = menu.addItem("123");
    // Each item takes the first letter of its title that is still free. "File" takes F, so "Find"
    // moves on to i, and a title without letters gets 0.
    assignMnemonics(menu.getItems());
    EXPECT_EQ(file->getMnemonic(), u'F');
    EXPECT_EQ(find->getMnemonic(), u'i');
    EXPECT_EQ(digits->getMnemonic(), 0);
}

TEST_F(MenuModel, DoubleByteTitlesTakeMnemonicsFromTheirKeys)
{
    const char dictionary[] = "<LanguageTable><language key=\"us\">English</language>"
                              "<language key=\"jp\">Japanese</language></LanguageTable>"
                              "<StringTable><String Key=\"file\"><jp>\x83\x74\x83\x40\x83\x43\x83\x8B</jp></String>"
                              "<String Key=\"find\"><jp>\x8C\x9F\x8D\xF5</jp></String></StringTable>";
    UTranslator translator;
    // The length leaves out the zero that ends the array.
    ASSERT_TRUE(translator.parseText(dictionary, int32_t(sizeof dictionary - 1), true));
    LanguageSupport::setLanguage(3);
    ASSERT_STREQ(translator.getLanguageCode(), "jp");
    UTranslator* saved = gTranslator;
    // The assignment looks up keys through the global translator, so the local one is put in its
    // place and taken out again before it goes out of scope.
    gTranslator = &translator;
    UMenu menu;
    UMenuItem* file = menu.addItem(translator.translate("file"));
    UMenuItem* find = menu.addItem(translator.translate("find"));
    UMenuItem* plain = menu.addItem("fast");
    assignMnemonics(menu.getItems());
    gTranslator = saved;
    LanguageSupport::reset();
    // Letters of the keys, upper-cased; a title without a key is its own source.
    EXPECT_EQ(file->getMnemonic(), u'F');
    EXPECT_EQ(find->getMnemonic(), u'I');
    EXPECT_EQ(plain->getMnemonic(), u'A');
}

TEST_F(MenuModel, CommandIdsAreUniqueAndReused)
{
    UMenu menu;
    UMenuItem* a = menu.addItem("A");
    UMenuItem* b = menu.addItem("B");
    EXPECT_NE(a->getCommandId(), b->getCommandId());
    EXPECT_GE(a->getCommandId(), 0x41303030u);
    EXPECT_EQ(menu.findItemByCommandId(b->getCommandId()), b);
    // Read before the removal, since the item should not be used after it. The id becomes free
    // with the item and goes to the next one made.
    uint32_t freed = a->getCommandId();
    menu.removeMenuItem(a);
    EXPECT_EQ(menu.addItem("C")->getCommandId(), freed);
}

TEST_F(MenuModel, FacesInsertRemoveAndFindItems)
{
    auto* menu = new UMenu;
    IMenu* face = menu;
    auto* item = new UCommandMenuItem("Face", 3);
    EXPECT_EQ(face->insertMenuItem(static_cast<IMenuItem*>(item), -5), kResultOk);
    // Null inserts a separator at 0, which pushes the item to 1. Its leaf index is 1 as well, so
    // separators count as leaves. The negative position given above is accepted too.
    EXPECT_EQ(face->insertMenuItem(static_cast<IMenuItem*>(nullptr), 0), kResultOk);
    EXPECT_EQ(face->countItems(), 2);
    EXPECT_EQ(face->getItemFace(0)->getType(), 2) << "null inserts a separator";
    EXPECT_EQ(face->findItemFaceByTag(3), static_cast<IMenuItem*>(item));
    EXPECT_EQ(face->getLeafIndexOfFace(static_cast<IMenuItem*>(item)), 1);
    EXPECT_EQ(item->getParentMenu(), face);
    item->setState(2);
    EXPECT_EQ(item->getState(), 2);
    EXPECT_EQ(face->removeItem(static_cast<IMenuItem*>(item)), kResultOk);
    EXPECT_EQ(face->countItems(), 1);
    EXPECT_EQ(face->removeAllItems(), kResultOk);
    EXPECT_EQ(face->countItems(), 0);

    // Each interface is asked for by its id, and casting back must lead to the same menu. Each
    // query adds a reference that is released in the loop, so the count is back at 1 afterwards.
    for (const FUID* id : { &IMenu::iid, &IMenu2::iid, &IMenuItem::iid }) {
        void* obj = nullptr;
        ASSERT_EQ(menu->queryInterface(*id, &obj), kResultOk);
        auto* unknown = static_cast<FUnknown*>(obj);
        EXPECT_EQ(cmCast<UMenu>(unknown), menu);
        unknown->release();
    }
    EXPECT_EQ(menu->getRefCount(), 1);
    menu->release();
}

// A plug-in's target that answers can-select with a set code.
class PlugTarget : public IPlugMenuTarget
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == IPlugMenuTarget::iid || iid == FUnknown::iid) {
            addRef();
            *obj = static_cast<IPlugMenuTarget*>(this);
            return kResultOk;
        }
        return kNoInterface;
    }
    int32_t addRef() override { return ++refs; }
    // Only counts and does not delete, because the test keeps this object on the stack.
    int32_t release() override { return --refs; }
    int32_t selectItem(IMenuItem* item) override
    {
        selected = item;
        return kResultOk;
    }
    int32_t canSelectItem(IMenuItem*) override { return code; }
    int32_t refs = 1;
    int32_t code = 0;
    IMenuItem* selected = nullptr;
};

TEST_F(MenuModel, PlugTargetsAreWrappedAndTranslated)
{
    PlugTarget plug;
    {
        // The inner block ends the menu's life before the last check of the reference count.
        UMenu menu;
        UMenuItem* item = menu.addItem("Plug");
        EXPECT_EQ(item->setPlugTarget(&plug), kResultOk);
        EXPECT_EQ(item->getPlugTarget(), &plug);
        EXPECT_EQ(plug.refs, 2) << "the wrapper holds one reference";
        struct
        {
            int32_t code;
            bool enabledBefore;
            // The plug-in's codes are turned into enabled states: kResultOk enables, 3 leaves the
            // state as it was, and 1 disables.
            bool expected;
        } cases[] = { { kResultOk, false, true }, { 3, true, true }, { 3, false, false }, { 1, true, false } };
        for (const auto& c : cases) {
            plug.code = c.code;
            item->setEnabled(c.enabledBefore);
            EXPECT_EQ(item->canSelect(), c.expected) << c.code;
        }
        item->select();
        EXPECT_EQ(plug.selected, static_cast<IMenuItem*>(item));
        // Null drops the wrapper and with it the reference to the plug-in's target, so the count
        // returns to 1 and the item has no target left.
        EXPECT_EQ(item->setPlugTarget(nullptr), kResultOk);
        EXPECT_EQ(plug.refs, 1);
        EXPECT_EQ(item->getTarget(), nullptr);
        // Set once more, so that the item's destruction has a reference to give back.
        item->setPlugTarget(&plug);
    }
    EXPECT_EQ(plug.refs, 1) << "destroying the item released the wrapper";
}

TEST_F(MenuModel, PathsRunUpToTheMenuBar)
{
    UMenu menu("File");
    auto* sub = new UMenu("Recent");
    UMenuItem* item = sub->addItem("Song");
    menu.appendMenuItem(sub);
    FString path;
    // The answer is false because the way up does not end at a menu bar, but the path is filled in
    // all the same.
    EXPECT_FALSE(item->getPath(path)) << "no menu bar above";
    EXPECT_STREQ(path.text(), "File/Recent/Song");
    EXPECT_STREQ(item->getName(), "Song") << "an empty name is filled from the title";
}

} // namespace

namespace {

TEST_F(MenuModel, CommandItemsFollowTheirCommands)
{
    // The manager is global, so the commands made here are removed at the end and do not reach
    // other tests.
    GCommandManager* manager = gCommandManager;
    ASSERT_NE(manager, nullptr);
    GCommand* go = manager->findOrCreateCommand("Tools", "Go", "Go Now");
    // Set before the item is made, because insertCommand reads the command's state to decide
    // whether the item is hidden.
    go->setExecutable(false);
    manager->findOrCreateCommand("Tools", "Run");
    manager->addKeyCommand("Tools", "Run", UKeyCode('r', 0, UKeyCode::kCommand));
    UMenu menu;
    // A null title takes the one given to the command, "Go Now"; a title of its own, as for "Run",
    // goes first.
    UMenuItem* hidden = menu.insertCommand("Tools", "Go", nullptr, -1);
    UMenuItem* run = menu.insertCommand("Tools", "Run", "Run It", -1, 5);
    UMenuItem* save = menu.insertCommand("File", "Save", nullptr, -1);
    EXPECT_STREQ(hidden->getTitle(), "Go Now");
    EXPECT_TRUE(hidden->isHidden()) << "a user command that cannot run";
    EXPECT_EQ(hidden->getTarget(), go);
    EXPECT_STREQ(run->getTitle(), "Run It");
    EXPECT_EQ(run->getTag(), 5);
    EXPECT_FALSE(run->isHidden());
    UKeyCode key;
    ASSERT_TRUE(run->getKey(key));
    EXPECT_EQ(key.character, 'R') << "upper-cased as menus show it";
    EXPECT_TRUE(save->getFlags() & UMenuItem::kNeverHidden);
    save->setHidden(true);
    EXPECT_FALSE(save->isHidden()) << "a standard command is never hidden";
    EXPECT_NE(manager->findCommand("File", "Save"), nullptr) << "made when missing";
    // The items go before the commands, since an item has its command as target.
    menu.removeAll();
    manager->removeCommand("Tools", "Go");
    manager->removeCommand("Tools", "Run");
    manager->removeCommand("File", "Save");
}

} // namespace
