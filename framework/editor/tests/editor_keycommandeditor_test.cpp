#include "editor_keycommands_test_support.h"

#include "framework/commands/gcommandservices.h"
#include "framework/core/fdefaults.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gcommandeditor.h"
#include "framework/editor/ukeylistdialogs.h"
#include "framework/editor/umatrixkeyview.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ukeycodeedit.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fsettings.h"

#include <string>
#include <vector>

namespace {

// Menu items of the commands, whose key equivalents the editor sets.
class KeyEditorMenus : public GCommandServices
{
public:
    void visitMenuItems(const MenuItemVisitor& visitor) override
    {
        for (Item& item : items)
            visitor(item.target, item.key);
    }
    std::string shortcutOf(CmObject* target) const
    {
        for (const Item& item : items)
            if (item.target == target) {
                FTypes::String text;
                item.key.toString(text, false);
                return text.text() ? text.text() : "";
            }
        return "?";
    }
    struct Item
    {
        CmObject* target;
        UKeyCode key;
    };
    std::vector<Item> items;
};

class KeyCommandEditor : public KeyCommandsFixture
{
protected:
    void SetUp() override
    {
        KeyCommandsFixture::SetUp();
        previousServices = &GCommandServices::get();
        GCommandServices::set(&menus);
        for (const char* const* c : { kSave, kCopy, kPaste, kUndo })
            menus.items.push_back({ manager->findCommand(c[0], c[1]), UKeyCode() });
        for (KeyEditorMenus::Item& item : menus.items)
            manager->getMenuShortcut(static_cast<GCommand*>(item.target), item.key);
        if (FDefaults* d = gDefaultPool->getDefaults(KeyListColumns::kGroup, 0, true))
            d->remove(KeyListColumns::kKey);
    }
    void TearDown() override
    {
        GCommandEditor::setSearchRunner(nullptr);
        GCommandServices::set(previousServices);
        KeyCommandsFixture::TearDown();
    }
    static void press(UView* root, int32_t tag)
    {
        UControl* control = UModalDialog::findControl(root, tag);
        ASSERT_NE(control, nullptr) << tag;
        control->getValue()->setValueNotify(control->getValue()->getMax());
    }
    std::string menuOf(const char* category, const char* name) const
    {
        return menus.shortcutOf(manager->findCommand(category, name));
    }
    static std::vector<std::string> rows(UStringList* list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list->getCount(); i++)
            texts.push_back(list->getString(i));
        return texts;
    }

    static constexpr const char* kSave[] = { "File", "Save" };
    static constexpr const char* kCopy[] = { "Edit", "Copy" };
    static constexpr const char* kPaste[] = { "Edit", "Paste" };
    static constexpr const char* kUndo[] = { "Edit", "Undo" };

    KeyEditorMenus menus;
    GCommandServices* previousServices = nullptr;
};

TEST_F(KeyCommandEditor, AssignMovesAKeyAndTheMenuShortcutsFollowAtOnce)
{
    auto* editor = new GCommandEditor(manager);
    GCommandEditorView* view = editor->getEditorView();
    ASSERT_TRUE(view->selectByTitles("Edit", "Paste"));
    EXPECT_EQ(rows(view->getKeyList()), std::vector<std::string>({ "Command+V" }));
    view->getKeyInput()->onKeyDown(key('c'));
    EXPECT_STREQ(view->getAssignedLabel()->getName(), "Edit - Copy");

    platform::dialogs::script::answerButton(1);
    press(editor, GCommandEditorView::kAssign);
    EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C" }));

    platform::dialogs::script::answerButton(0);
    press(editor, GCommandEditorView::kAssign);
    EXPECT_EQ(alertsAsked(), 2u);
    EXPECT_TRUE(keysOf("Edit", "Copy").empty());
    EXPECT_EQ(keysOf("Edit", "Paste"), std::vector<std::string>({ "Command+V", "Command+C" }));
    EXPECT_EQ(menuOf("Edit", "Paste"), "Command+C");
    EXPECT_EQ(menuOf("Edit", "Copy"), "");

    // A key of its own moves to the end and becomes the shortcut, unasked.
    view->getKeyInput()->onKeyDown(key('v'));
    press(editor, GCommandEditorView::kAssign);
    EXPECT_EQ(alertsAsked(), 2u);
    EXPECT_EQ(rows(view->getKeyList()), std::vector<std::string>({ "Command+C", "Command+V" }));
    EXPECT_EQ(menuOf("Edit", "Paste"), "Command+V");
    editor->release();
}

TEST_F(KeyCommandEditor, RemoveTakesTheSelectedRowAndTheRowAboveBecomesTheShortcut)
{
    manager->addKeyCommand("Edit", "Paste", UKeyCode(0, 44, 0));
    auto* editor = new GCommandEditor(manager);
    GCommandEditorView* view = editor->getEditorView();
    ASSERT_TRUE(view->selectByTitles("Edit", "Paste"));
    ASSERT_EQ(rows(view->getKeyList()), std::vector<std::string>({ "Command+V", "F5" }));
    view->getKeyList()->setSelectedIndex(1);
    EXPECT_EQ(view->getKeyRow(), 1);
    platform::dialogs::script::answerButton(0);
    press(editor, GCommandEditorView::kRemove);
    EXPECT_EQ(lastAlert(), "Do you want to remove this key command\n\"F5\" ?");
    EXPECT_EQ(keysOf("Edit", "Paste"), std::vector<std::string>({ "Command+V" }));
    EXPECT_EQ(menuOf("Edit", "Paste"), "Command+V");
    editor->release();
}

TEST_F(KeyCommandEditor, ResetAsksForADefaultKeyAnotherCommandHolds)
{
    manager->removeKeyCommand(key('s'));
    manager->addKeyCommand("Edit", "Copy", key('s'));
    auto* editor = new GCommandEditor(manager);
    GCommandEditorView* view = editor->getEditorView();
    ASSERT_TRUE(view->selectByTitles("File", "Save"));

    // Refusing the reassignment keeps the other's binding and skips the key.
    platform::dialogs::script::answerButton(0);
    platform::dialogs::script::answerButton(1);
    press(editor, GCommandEditorView::kReset);
    EXPECT_EQ(alertsAsked(), 2u);
    EXPECT_TRUE(keysOf("File", "Save").empty());
    EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C", "Command+S" }));

    platform::dialogs::script::answerButton(0);
    platform::dialogs::script::answerButton(0);
    press(editor, GCommandEditorView::kReset);
    EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>({ "Command+S" }));
    EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C" }));
    EXPECT_EQ(menuOf("File", "Save"), "Command+S");
    EXPECT_EQ(menuOf("Edit", "Copy"), "Command+C");
    editor->release();
}

TEST_F(KeyCommandEditor, ResetAllGivesEveryCommandItsDefaults)
{
    manager->removeAllKeyCommands();
    manager->addKeyCommand("Edit", "Copy", key('s'));
    auto* editor = new GCommandEditor(manager);
    platform::dialogs::script::answerButton(0);
    press(editor, GCommandEditor::kResetAll);
    EXPECT_EQ(lastAlert(), "Do you want to reset all key commands?");
    EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>({ "Command+S" }));
    EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C" }));
    editor->release();
}

TEST_F(KeyCommandEditor, TheSixButtonsShareOneWidth)
{
    auto* editor = new GCommandEditor(manager);
    int32_t width = -1;
    for (int32_t tag = GCommandEditorView::kAssign; tag <= GCommandEditorView::kShowList; tag++) {
        UControl* button = UModalDialog::findControl(editor, tag);
        ASSERT_NE(button, nullptr) << tag;
        if (width < 0)
            width = button->getWidth();
        EXPECT_EQ(button->getWidth(), width) << tag;
    }
    EXPECT_GT(width, 0);
    editor->release();
}

TEST_F(KeyCommandEditor, CommandsThatAreNotExecutableAreNotListed)
{
    manager->findCommand("View", "Zoom Out")->setExecutable(false);
    auto* editor = new GCommandEditor(manager);
    GCommandEditorView* view = editor->getEditorView();
    EXPECT_TRUE(view->selectByTitles("View", "Zoom In"));
    EXPECT_FALSE(view->selectByTitles("View", "Zoom Out"));
    EXPECT_EQ(view->getCommandList()->getCount(), 1);
    editor->release();
}

TEST_F(KeyCommandEditor, SearchIgnoresCaseAndLeavesTheComparisonAsItWas)
{
    const bool before = FTypes::getCaseSensitiveCompare();
    auto* dialog = new UCommandSearchDialog;
    struct Case
    {
        const char* text;
        int32_t rows;
    } cases[] = { { "zoom", 2 }, { "*ZOOM IN*", 1 }, { "view", 2 }, { "paste", 1 }, { "", 0 }, { "nothing", 0 } };
    for (const Case& c : cases) {
        dialog->getSearchText()->fromString(c.text);
        EXPECT_EQ(dialog->countResults(), c.rows) << c.text;
        EXPECT_EQ(dialog->getTable()->getRowCount(), c.rows) << c.text;
    }
    EXPECT_EQ(FTypes::getCaseSensitiveCompare(), before);
    dialog->getSearchText()->fromString("paste");
    ASSERT_EQ(dialog->countResults(), 1);
    EXPECT_STREQ(dialog->getResult(0)->getCategory(), "Edit");
    EXPECT_STREQ(dialog->getResult(0)->getCommandName(), "Paste");
    FTypes::String text;
    dialog->getResult(0)->getKey().toString(text, false);
    EXPECT_STREQ(text.text(), "Command+V");
    std::string category, title;
    EXPECT_FALSE(dialog->getSelection(category, title));
    dialog->getTable()->select(0);
    ASSERT_TRUE(dialog->getSelection(category, title));
    EXPECT_EQ(category, "Edit");
    EXPECT_EQ(title, "Paste");
    dialog->release();
}

TEST_F(KeyCommandEditor, SearchButtonSelectsTheChosenCommand)
{
    GCommandEditor::setSearchRunner([](std::string& category, std::string& title) {
        category = "View";
        title = "Zoom Out";
        return true;
    });
    auto* editor = new GCommandEditor(manager);
    press(editor, GCommandEditor::kSearch);
    ASSERT_NE(editor->getEditorView()->getSelectedCommand(), nullptr);
    EXPECT_STREQ(editor->getEditorView()->getSelectedCommand()->getName(), "Zoom Out");
    editor->release();
}

// The editor opened after Undo ran, and after a search chose Undo: its
// category and command are the rows drawn selected, alone, and Remove takes
// the key from the command drawn, not from another.
TEST_F(KeyCommandEditor, TheCommandShownSelectedIsTheOneRemoveActsOn)
{
    const char* const ways[] = { "after the command ran", "after a search" };
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        manager->resetKeyCommands();
        const bool search = way == ways[1];
        GCommand* undo = manager->findCommand("Edit", "Undo");
        GCommand* other = manager->findCommand("File", "Save");
        ASSERT_NE(undo, nullptr);
        ASSERT_NE(other, nullptr);
        (search ? other : undo)->execute(0);
        GCommandEditor::setSearchRunner([](std::string& category, std::string& title) {
            category = "Edit";
            title = "Undo";
            return true;
        });
        auto* editor = new GCommandEditor(manager);
        if (search)
            press(editor, GCommandEditor::kSearch);
        GCommandEditorView* view = editor->getEditorView();
        auto selectedRows = [](UStringListWithTranslation* list) {
            std::vector<std::string> texts;
            for (int32_t i = 0; i < list->getCount(); i++)
                if (list->isSelected(i))
                    texts.push_back(list->getText(i, true));
            return texts;
        };
        EXPECT_EQ(selectedRows(view->getCategoryList()), std::vector<std::string> { "Edit" });
        EXPECT_EQ(selectedRows(view->getCommandList()), std::vector<std::string> { "Undo" });
        ASSERT_EQ(rows(view->getKeyList()), std::vector<std::string>({ "Command+Z" }));
        view->getKeyList()->select(0);
        platform::dialogs::script::answerButton(0);
        press(editor, GCommandEditorView::kRemove);
        EXPECT_TRUE(keysOf("Edit", "Undo").empty());
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C" }));
        editor->release();
    }
}

// A click on a category shows its first command drawn selected: the one
// Assign then acts on.
TEST_F(KeyCommandEditor, ACategoryClickedShowsItsFirstCommandSelected)
{
    auto* editor = new GCommandEditor(manager);
    GCommandEditorView* view = editor->getEditorView();
    UStringListWithTranslation* categories = view->getCategoryList();
    int32_t edit = -1;
    for (int32_t i = 0; i < categories->getCount(); i++)
        if (std::string(categories->getText(i, true)) == "Edit")
            edit = i;
    ASSERT_GE(edit, 0);
    categories->select(edit);
    UStringListWithTranslation* commands = view->getCommandList();
    ASSERT_GT(commands->getCount(), 0);
    EXPECT_TRUE(commands->isSelected(0));
    ASSERT_NE(view->getSelectedCommand(), nullptr);
    EXPECT_STREQ(translateLiteral(view->getSelectedCommand()->getTitle()), commands->getText(0, true));
    editor->release();
}

TEST_F(KeyCommandEditor, ColumnsTheUserResizedAreUsedByTheNextListAndSearch)
{
    auto* rowsList = new CmLinkedList;
    rowsList->ownership = CmContainer::kTakesOver;
    rowsList->append(new GKeyCommand("Edit", "Copy", key('c')));
    rowsList->append(new GKeyCommand("Edit", "Paste", key('v')));
    auto* first = new UListKeyDialog(FTypes::Rect(0, 0, 490, 430), 1, "List of key commands", rowsList);
    UColumnList* columns = first->getTable()->getColumnList();
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->getCount(), 3);
    EXPECT_EQ(columns->getColumnAt(0)->width, 100);
    EXPECT_EQ(columns->getColumnAt(2)->width, 150);
    // A key pressed in the table selects its row.
    EXPECT_TRUE(first->getTable()->onKeyDown(key('v')));
    EXPECT_EQ(first->getTable()->getFirstSelected(), 1);
    columns->setColumnWidth(columns->getColumnAt(0)->number, 222);
    first->release();

    auto* second = new UListKeyDialog(FTypes::Rect(0, 0, 490, 430), 1, "List of key commands", rowsList);
    EXPECT_EQ(second->getTable()->getColumnList()->getColumnAt(0)->width, 222);
    second->release();
    auto* search = new UCommandSearchDialog;
    EXPECT_EQ(search->getTable()->getColumnList()->getColumnAt(0)->width, 222);
    search->release();
    rowsList->removeAll();
    rowsList->release();
}

// The search dialog is as wide as its columns need, with its table, its
// help button (while online help exists) and its OK button each whole
// inside it and clear of one another.
TEST_F(KeyCommandEditor, TheSearchDialogFitsItsColumnsAndItsButtons)
{
    UOnlineHelp::loadHelpMapFile("/nonexistent/help map.txt");
    ASSERT_NE(UOnlineHelp::get(), nullptr);
    auto* dialog = new UCommandSearchDialog;
    UMatrixView* table = dialog->getTable();
    EXPECT_GE(table->getVisibleWidth(), table->getColumnList()->getTotalWidth()) << "a column is cut";
    std::vector<std::pair<std::string, FTypes::Rect>> parts;
    for (UView* v = dialog->getFirstSubview(); v; v = dialog->getNextSubview(v)) {
        const FTypes::Rect r = v->getFrame();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= dialog->getWidth() && r.bottom <= dialog->getHeight())
            << v->getClassName() << " runs out of the dialog: " << r.right << " of " << dialog->getWidth();
        parts.emplace_back(v->getClassName(), r);
    }
    int32_t helpButtons = 0;
    for (const auto& [name, r] : parts)
        helpButtons += name == "UHelpButton";
    EXPECT_EQ(helpButtons, 1);
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j) {
            const FTypes::Rect& a = parts[i].second;
            const FTypes::Rect& b = parts[j].second;
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                << parts[i].first << " and " << parts[j].first << " overlap";
        }
    dialog->release();
    UOnlineHelp::releaseGlobal();
}

TEST_F(KeyCommandEditor, MacroPanelMakesOneEmptyMacroAndRefusesUndo)
{
    auto* editor = new GCommandEditor(manager);
    GCommandEditorView* view = editor->getEditorView();
    const int32_t height = editor->getHeight();
    press(editor, GCommandEditor::kShowMacros);
    ASSERT_TRUE(editor->isMacroPanelShown());
    EXPECT_GT(editor->getHeight(), height);
    EXPECT_STREQ(editor->getShowMacrosButton()->getName(), "Hide Macros");
    GMacroCommandView* panel = editor->getMacroView();
    ASSERT_NE(panel, nullptr);

    press(panel, GMacroCommandView::kNewMacro);
    press(panel, GMacroCommandView::kNewMacro);
    GCommandCategory* macros = manager->findCategory("Macro");
    ASSERT_NE(macros, nullptr);
    ASSERT_EQ(macros->getCount(), 1);
    auto* macro = cmCast<GMacroCommand>(macros->at(0));
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(panel->getMacroList()->getFirstSelected(), 0);
    // The new macro's name cell is open for typing.
    EXPECT_NE(panel->getMacroList()->getCellEditor(), nullptr);

    ASSERT_TRUE(view->selectByTitles("Edit", "Undo"));
    platform::dialogs::script::answerButton(0);
    press(panel, GMacroCommandView::kAddCommand);
    EXPECT_EQ(lastAlert(), "This command is not allowed to be used in a macro!");
    EXPECT_EQ(macro->countSteps(), 0);

    // Without a selection a command goes last; with one, after it.
    for (const char* name : { "Copy", "Paste" }) {
        ASSERT_TRUE(view->selectByTitles("Edit", name));
        panel->getCommandList()->deselectAll();
        press(panel, GMacroCommandView::kAddCommand);
    }
    ASSERT_EQ(macro->countSteps(), 2);
    panel->getCommandList()->deselectAll();
    panel->getCommandList()->select(0);
    ASSERT_TRUE(view->selectByTitles("File", "Save"));
    press(panel, GMacroCommandView::kAddCommand);
    ASSERT_EQ(macro->countSteps(), 3);
    EXPECT_STREQ(macro->getStep(1)->getName(), "Save");
    EXPECT_EQ(panel->getCommandList()->getFirstSelected(), 1);

    press(panel, GMacroCommandView::kRemoveCommand);
    EXPECT_EQ(macro->countSteps(), 2);

    // The in-place name renames the macro.
    auto* value = new UStringValue("Copy And Paste");
    panel->getMacroList()->setFocusRow(0);
    panel->getMacroDef()->update(value, 0);
    value->release();
    EXPECT_STREQ(macro->getName(), "Copy And Paste");
    EXPECT_STREQ(macro->getTitle(), "Copy And Paste");

    manager->addKeyCommand("Macro", "Copy And Paste", UKeyCode(0, 45, 0));
    press(panel, GMacroCommandView::kDeleteMacro);
    EXPECT_EQ(macros->getCount(), 0);
    EXPECT_TRUE(keysOf("Macro", "Copy And Paste").empty());

    press(editor, GCommandEditor::kShowMacros);
    EXPECT_FALSE(editor->isMacroPanelShown());
    EXPECT_EQ(editor->getHeight(), height);
    editor->release();
}

// While the manager's macros are off the panel keeps its row of four
// buttons, disabled; shown again once macros are on, they answer.
TEST_F(KeyCommandEditor, TheMacroButtonsAreDisabledWhileMacrosAreOff)
{
    manager->setMacrosEnabled(false);
    auto* editor = new GCommandEditor(manager);
    editor->show();
    press(editor, GCommandEditor::kShowMacros);
    GMacroCommandView* panel = editor->getMacroView();
    ASSERT_NE(panel, nullptr);
    const int32_t tags[] = { GMacroCommandView::kNewMacro, GMacroCommandView::kDeleteMacro,
                             GMacroCommandView::kAddCommand, GMacroCommandView::kRemoveCommand };
    for (const int32_t tag : tags) {
        UControl* button = panel->getButton(tag);
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_TRUE(button->isVisible()) << tag;
        EXPECT_FALSE(button->isEnabled()) << tag;
    }
    press(editor, GCommandEditor::kShowMacros);
    manager->setMacrosEnabled(true);
    press(editor, GCommandEditor::kShowMacros);
    ASSERT_EQ(editor->getMacroView(), panel);
    for (const int32_t tag : tags)
        EXPECT_TRUE(panel->getButton(tag)->isEnabled()) << tag;
    press(panel, GMacroCommandView::kNewMacro);
    EXPECT_NE(manager->findCategory("Macro"), nullptr);
    editor->release();
}

TEST_F(KeyCommandEditor, TheMacroNameFieldHasTheListsFontAndGround)
{
    auto* editor = new GCommandEditor(manager);
    press(editor, GCommandEditor::kShowMacros);
    GMacroCommandView* panel = editor->getMacroView();
    ASSERT_NE(panel, nullptr);
    press(panel, GMacroCommandView::kNewMacro);
    auto* field = cmCast<UTextEdit>(panel->getMacroList()->getCellEditor());
    ASSERT_NE(field, nullptr) << "the new macro's name is open for typing";
    UScheme* scheme = panel->getMacroList()->getScheme();
    const UFont& list = scheme->getFont(9);
    EXPECT_TRUE(field->getOwnLook() & UTextDisplay::kOwnFont);
    EXPECT_STREQ(field->getOwnFont().getName(), list.getName());
    EXPECT_EQ(field->getOwnFont().getSize(), list.getSize());
    EXPECT_TRUE(field->getOwnLook() & UTextDisplay::kOwnBrush);
    EXPECT_TRUE(field->getCurrentBrush().color.isEqual(scheme->getColor(28)));
    editor->release();
}

TEST_F(KeyCommandEditor, WithoutTheTemplateTheBuiltInEditorRunsAndOkSaves)
{
    std::string shown;
    UController::setModalLoopRunner([&](UWindow* w) {
        shown = w->getClassName();
        if (auto* editor = cmCast<GCommandEditor>(w)) {
            editor->getEditorView()->selectByTitles("Edit", "Paste");
            press(editor, GCommandEditor::kOk);
        }
    });
    openKeyCommandEditor(manager);
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(shown, "GCommandEditor");
    EXPECT_TRUE(settingsFileExists("Key Commands"));
    EXPECT_STREQ(gLastCommand.getName(), "Paste");
}

} // namespace

namespace {

TEST(KeyModifierWords, TheControllerAndTheKeyCodesReadAndWriteTheSameWords)
{
    for (const char* text : { "Shift", "Alt", "Option", "Ctrl", "Command", "Meta", "Control", "Shift+Ctrl+Alt+Meta",
                              "shift", "", "Command+Option+F5" })
        EXPECT_EQ(UController::parseKeyModifiers(text), UKeyCode::parseModifiers(text)) << text;
    for (int32_t bits = 0; bits < 16; bits++) {
        UKeyCode key('a', 0, uint8_t(bits));
        FTypes::String written;
        key.toString(written, false);
        EXPECT_EQ(UKeyCode::parseModifiers(written.text()), bits) << written.text();
        EXPECT_EQ(UController::parseKeyModifiers(UController::keyModifiersText(bits)), bits);
    }
}

} // namespace
