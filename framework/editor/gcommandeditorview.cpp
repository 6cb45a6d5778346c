/*
 * Builds and drives the editing area of the key command dialog: categories, commands, and a
 * keyboard panel with the selected command's keys. Lists and buttons report to update() by tag,
 * where choosing a category refills the commands and choosing a command refills the keys.
 * Assigning, removing and resetting change the manager at once and mirror the change in keyList,
 * keeping the key added last as the menu shortcut. The members categoryRow, commandRow, keyRow and
 * command hold the selection, and the edits act on them, so code that refills or selects in a list
 * has to keep them in step.
 */
#include "framework/editor/gcommandeditorview.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gcommandeditorshared.h"
#include "framework/editor/ukeylistdialogs.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/lists/ukeycodeedit.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/useparatorview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Set while a category selection fills the command list, whose selection
// notices then must not pick a command of their own.
bool gSelectingCategory = false;

std::string commandEditorKeyText(const UKeyCode& key)
{
    FTypes::String text;
    // The flag matches the one given to parse() where a row's text is turned back into a key; the
    // two have to agree for that round trip to work.
    key.toString(text, true);
    return text.text() ? text.text() : "";
}

// printf with a text format of the translations.
std::string commandEditorFormat(const char* format, const char* a, const char* b = "", const char* c = "")
{
    // The format's length plus those of the arguments is enough as long as each argument is used
    // at most once, since each %s gives up its own two characters. The extra one is for the
    // terminator.
    std::vector<char> out(strlen(format) + strlen(a) + strlen(b) + strlen(c) + 1);
    snprintf(out.data(), out.size(), format, a, b, c);
    return out.data();
}

} // namespace

// The editor view.

GCommandEditorView::GCommandEditorView(const FTypes::Rect& frame, GCommandManager* m)
    : UView(frame, nullptr)
    , manager(m)
{
    UScheme* scheme = commandeditor::commandEditorScheme();
    const int32_t m0 = commandeditor::commandEditorMetric(scheme, 0, 8);
    const int32_t bh = commandeditor::commandEditorMetric(scheme, 1, 26);
    const int32_t bw = commandeditor::commandEditorMetric(scheme, 2, 82);
    const int32_t fh = commandeditor::commandEditorMetric(scheme, 3, 20);
    const int32_t w = frame.getWidth();
    const int32_t h = frame.getHeight();
    // Categories get a third less 30, commands a full third, and the keyboard panel the rest. For
    // a width of 524 and a margin of 8, c is 169: categories span 0 to 139, commands 147 to 316,
    // and the panel starts at 324 and is 200 wide.
    const int32_t c = (w - 2 * m0) / 3;

    categoryList = new UStringListWithTranslation(FTypes::Rect(0, 0, c - 30, h), 0x8380012,
                                                  translateLiteral("Categories"));
    categoryList->setAttachment(int16_t(kAttachLeft | kAttachTop | kAttachBottom));
    categoryList->setTarget(this, kCategoryList);
    addView(categoryList);
    const int32_t commandsLeft = m0 + c - 30;
    commandList = new UStringListWithTranslation(FTypes::Rect(commandsLeft, 0, commandsLeft + c, h), 0x8380012,
                                                 translateLiteral("Commands"));
    commandList->setAttachment(int16_t(kAttachMask));
    commandList->setTarget(this, kCommandList);
    addView(commandList);
    auto* separator = new USeparatorView(categoryList, commandList, 0);
    separator->setMinSize1((c - 30) / 2);
    separator->setMinSize2(c / 2);
    addView(separator);

    // The keyboard panel at the right.
    const int32_t panelLeft = 2 * m0 + 2 * c - 30;
    auto* panel = new UView(FTypes::Rect(panelLeft, 0, w, h), "Keyboard");
    panel->setAttachment(int16_t(kAttachTop | kAttachRight | kAttachBottom));
    addView(panel);
    const int32_t pw = w - panelLeft;
    keyList = new UStringList(FTypes::Rect(0, 0, pw, 120), 0x180012, 0, translateLiteral("Keys"));
    keyList->setTarget(this, kKeyList);
    panel->addView(keyList);
    panel->addView(new ULabel(FTypes::Rect(0, 126, pw, 146), translateLiteral("Type new Key Command"), 1, 0));
    keyInput = new UKeyCodeEdit(FTypes::Rect(0, 146, pw, 146 + fh), 1);
    keyInput->setAttachment(int16_t(kAttachRight | kAttachBottom));
    keyInput->setFocusable(true);
    // The field reports as a dependent and not through a tagged value, so update() recognizes it
    // by its pointer.
    keyInput->addDependent(this);
    panel->addView(keyInput);
    assignedLabel = new ULabel(FTypes::Rect(0, 146 + fh, pw, 146 + 2 * fh), "", 1, 0);
    panel->addView(assignedLabel);

    struct Button
    {
        int32_t tag;
        const char* title;
        bool right;
        int32_t slot;
    };
    const Button buttons[] = { { kReset, "Reset", true, 0 },   { kRemove, "Remove", true, 1 },
                               { kAssign, "Assign", true, 2 }, { kExport, "Export", false, 0 },
                               { kImport, "Import", false, 1 }, { kShowList, "Show List", false, 2 } };
    // Sized to fit; a title wider than the scheme's button makes all six as wide as the widest.
    std::vector<std::pair<UView*, const Button*>> made;
    int32_t width = bw;
    for (const Button& b : buttons) {
        UView* button = commandeditor::commandEditorButton(FTypes::Rect(0, 0, bw, bh), this, b.tag, translateLiteral(b.title));
        if (!button)
            continue;
        button->sizeToFit(0, 0);
        width = std::max(width, button->getWidth());
        made.emplace_back(button, &b);
    }
    // Two columns have to fit side by side with a margin between them: in a panel 200 wide with a
    // margin of 8 the cap is 96, and 96 + 8 + 96 fills it exactly.
    width = std::min(width, pw / 2 - m0 / 2);
    for (const auto& [button, b] : made) {
        // Slots count upwards from the bottom edge. With a height of 280, buttons of 26 and a
        // margin of 8, the slots end at 280, 246 and 212.
        const int32_t bottom = h - b->slot * (bh + m0);
        const int32_t left = b->right ? pw - width : 0;
        button->setFrame(FTypes::Rect(left, bottom - bh, left + width, bottom), false);
        button->setAttachment(int16_t((b->right ? kAttachRight : kAttachLeft) | kAttachBottom));
        panel->addView(button);
    }
    // The categories come first, because fillCommands() reads the category's name from their list.
    fillCategories();
    fillCommands();
}

GCommandEditorView::~GCommandEditorView()
{
    // Undoes the addDependent() of the constructor, so the field cannot notify a view that is
    // being destroyed.
    if (keyInput)
        keyInput->removeDependent(this);
}

const char* GCommandEditorView::getSelectedCategoryName() const
{
    // False asks for the row's key, not the text on display, so lookups in the manager do not
    // depend on the language.
    return categoryList ? categoryList->getText(categoryRow, false) : nullptr;
}

void GCommandEditorView::fillCategories()
{
    categoryList->removeAll();
    for (int32_t i = 0; manager && i < manager->countCategories(); i++) {
        const char* name = manager->getCategoryAt(i)->getName();
        // The name serves as both the text, which is translated for display, and the key, which is
        // not.
        categoryList->addStringWithKey(name, true, name);
    }
}

void GCommandEditorView::fillCommands()
{
    // Without a category there is nothing to look up, and the list keeps its rows.
    if (categoryRow < 0)
        return;
    commandList->removeAll();
    GCommandCategory* category = manager ? manager->findCategory(getSelectedCategoryName()) : nullptr;
    for (int32_t i = 0; category && i < category->getCount(); i++) {
        GCommand* c = category->at(i);
        // Commands that are not executable are left out, so a row number is no index into the
        // category. commandAt() therefore goes by the name stored as the row's key.
        if (c->isExecutable())
            commandList->addStringWithKey(c->getTitle(), false, c->getName());
    }
}

GCommand* GCommandEditorView::commandAt(int32_t row) const
{
    const char* name = commandList->getText(row, false);
    return name && manager ? manager->findCommand(getSelectedCategoryName(), name) : nullptr;
}

void GCommandEditorView::setAssignedText(const char* text)
{
    assignedLabel->setName(text);
    assignedLabel->invalidate();
}

void GCommandEditorView::clearKeyInput()
{
    keyInput->getValue()->fromString("");
    keyInput->invalidate();
}

// Brings command, keyList and the input field in line with commandRow and categoryRow. It has to
// run after either row changes, since the edits use the command pointer it sets.
void GCommandEditorView::showCommandKeys()
{
    keyList->removeAllStrings();
    keyRow = -1;
    if (commandRow < 0 || categoryRow < 0) {
        command = nullptr;
        return;
    }
    command = commandAt(commandRow);
    clearKeyInput();
    setAssignedText("");
    if (!command)
        return;
    CmLinkedList bindings;
    manager->getKeyCommands(command->getCategory(), command->getName(), bindings);
    for (int32_t i = 0; i < bindings.getCount(); i++) {
        UKeyCode key = static_cast<GKeyCommand*>(bindings.at(i))->getKey();
        // Changes a local copy for display only: a binding with the character 'k' is listed with
        // 'K' and stays as it is in the manager.
        key.character = uint8_t(FTypes::toUpperChar(char(key.character)));
        keyList->addString(commandEditorKeyText(key).c_str());
    }
    bindings.removeAll();
}

// Both arguments are compared with the displayed texts, and the first match counts. If the
// category is found but the title is not, the answer is false although the view has already
// switched to that category.
bool GCommandEditorView::selectByTitles(const char* category, const char* title)
{
    for (int32_t row = 0; category && row < categoryList->getCount(); row++) {
        if (strcmp(categoryList->getText(row, true), category) != 0)
            continue;
        categoryList->makeCellVisible(0, row);
        // The rows themselves: the highlight drawn is what Assign, Remove
        // and Reset act on.
        gSelectingCategory = true;
        categoryList->select(row);
        gSelectingCategory = false;
        // If select() has reported the row through update(), categoryRow is already set and the
        // commands are filled; if not, both are done here.
        if (categoryRow != row) {
            categoryRow = row;
            fillCommands();
        }
        for (int32_t r = 0; title && r < commandList->getCount(); r++) {
            if (strcmp(commandList->getText(r, true), title) != 0)
                continue;
            commandList->makeCellVisible(0, r);
            gSelectingCategory = true;
            commandList->select(r);
            gSelectingCategory = false;
            // The notice of the command list is ignored while the flag is set, so the row and its
            // keys are brought up to date by hand.
            commandRow = r;
            showCommandKeys();
            return true;
        }
        return false;
    }
    return false;
}

void GCommandEditorView::importAndRefresh()
{
    // After an import, the view refreshes itself as if the manager had announced a change.
    if (manager && importKeyCommandFile(*manager))
        update(manager, 0);
}

// Tells senders apart by pointer first, then by type, and finally by the tag of a UValue. The
// manager and the input field have to be handled before the generic check, which passes anything
// that is not a UValue to the base class.
void GCommandEditorView::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (sender == manager) {
        // Old rows and the command pointer may no longer fit the manager's contents, so the
        // selection falls back to the first category with no command.
        categoryRow = 0;
        commandRow = -1;
        command = nullptr;
        keyRow = -1;
        fillCategories();
        fillCommands();
        return;
    }
    if (sender == keyInput) {
        std::string text = commandEditorKeyText(keyInput->getKey());
        // An empty text means no key has been typed, and then no lookup is made and the label is
        // cleared.
        GKeyCommand* binding = !text.empty() ? manager->findKeyCommand(keyInput->getKey()) : nullptr;
        if (binding) {
            std::string shown = std::string(translateLiteral(binding->getCategory())) + " - "
                                + translateLiteral(binding->getCommandName());
            setAssignedText(shown.c_str());
        } else {
            setAssignedText("");
        }
        return;
    }
    if (auto* category = cmCast<GCommandCategory>(sender)) {
        const char* name = getSelectedCategoryName();
        // Only a change in the category on display matters; others are read afresh when they are
        // selected.
        if (name && commandNamesEqual(name, category->getName()))
            fillCommands();
        return;
    }
    if (!sender->isKindOf("UValue")) {
        UView::update(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    switch (value->getTag()) {
    case kCommandList:
        if (!gSelectingCategory) {
            commandRow = value->getValue();
            showCommandKeys();
        }
        break;
    case kCategoryList:
        // Filling the list and selecting row 0 can both send command list notices. The flag holds
        // them back, so that the keys are shown once, after the rows are settled.
        gSelectingCategory = true;
        // A negative value means no row is selected; the previous category then stays current.
        if (value->getValue() >= 0)
            categoryRow = value->getValue();
        fillCommands();
        commandRow = 0;
        commandList->select(0);
        showCommandKeys();
        gSelectingCategory = false;
        break;
    case kKeyList:
        keyRow = value->getValue();
        // Copies the chosen key into the input field, from where Assign can move it to the end of
        // the list.
        if (keyRow >= 0 && keyList->getString(keyRow))
            keyInput->getValue()->fromString(keyList->getString(keyRow));
        break;
    case kAssign:
        if (commandRow >= 0)
            assignKey();
        break;
    case kRemove:
        // Needs a command as well as a key row, since a key is removed from the selected command.
        if (keyRow >= 0 && commandRow >= 0) {
            std::string text = keyList->getString(keyRow) ? keyList->getString(keyRow) : "";
            std::string question
                = commandEditorFormat(translateLiteral("Do you want to remove this key command\n\"%s\" ?"), text.c_str());
            if (UAlert::ask(question.c_str(), translateLiteral("Remove"), translateLiteral("Cancel")) == 1)
                removeSelectedKey();
        }
        break;
    case kReset:
        if (commandRow >= 0 && command) {
            std::string question
                = commandEditorFormat(translateLiteral("Do you want to reset this key command\n\"%s->%s\" ?"),
                                      translateLiteral(command->getCategory()), translateLiteral(command->getName()));
            if (UAlert::ask(question.c_str(), translateLiteral("Reset"), translateLiteral("Cancel")) == 1)
                resetCommand();
        }
        break;
    case kImport:
        importAndRefresh();
        break;
    case kExport:
        if (manager)
            exportKeyCommandFile(*manager);
        break;
    case kShowList:
        showKeyList();
        break;
    default:
        break;
    }
}

int32_t GCommandEditorView::receiveMessage(FMessage* message)
{
    if (message && message->isName("SelectCommand")) {
        const char* category = message->getString("Category");
        const char* title = message->getString("Title");
        if (category && title)
            selectByTitles(category, title);
        // The message counts as handled even if a field is missing or no row matches.
        return 1;
    }
    return UView::receiveMessage(message);
}

// Makes a key free for a new binding. True means that nothing holds it any more, false that the
// user kept the existing one and the caller must leave the key alone.
bool GCommandEditorView::confirmReassign(const UKeyCode& key)
{
    GKeyCommand* binding = manager->findKeyCommand(key);
    if (!binding)
        return true;
    GCommand* other = manager->findCommand(binding->getCategory(), binding->getCommandName());
    // A binding whose command cannot be found is removed without asking, as there is no command to
    // name in the question.
    if (other) {
        std::string question = commandEditorFormat(
            translateLiteral("\"%s\" is already used as key command by \"%s->%s\".\nDo you want to reassign this "
                             "existing key command?"),
            commandEditorKeyText(key).c_str(), translateLiteral(other->getCategory()),
            translateLiteral(other->getName()));
        // Long translations or names can push the question over 255 bytes; the end is cut off
        // then.
        if (question.size() > 255)
            question.resize(255);
        if (UAlert::show(question.c_str(), translateLiteral("Assign"), translateLiteral("Cancel")) != 1)
            return false;
    }
    manager->removeKeyCommand(key);
    if (other) {
        UKeyCode last;
        // Asked after the removal, so the other command's menu shortcut comes from the keys it
        // still has. With none left, it is set to an empty key.
        if (!manager->getMenuShortcut(other, last))
            last = UKeyCode();
        manager->setMenuShortcut(other, last);
    }
    return true;
}

// Adds the typed key as the newest one of the command and makes it the menu shortcut. With the
// keys A and B listed, assigning A again gives B, A, and the menu then shows A.
void GCommandEditorView::assignKey()
{
    UKeyCode key = keyInput->getKey();
    std::string text = commandEditorKeyText(key);
    if (text.empty() || !command)
        return;
    // Settled before confirmReassign(), which would otherwise ask the user whether to take the key
    // from the very command it is being assigned to.
    bool own = false;
    for (int32_t row = 0; row < keyList->getCount(); row++)
        if (text == keyList->getString(row)) {
            // Moved to the end: the newest key is the menu's.
            manager->removeKeyCommand(key);
            keyList->removeString(row);
            own = true;
            break;
        }
    if (!own && !confirmReassign(key))
        return;
    keyList->addString(text.c_str());
    manager->addKeyCommand(getSelectedCategoryName(), command->getName(), key);
    manager->setMenuShortcut(command, key);
}

void GCommandEditorView::removeSelectedKey()
{
    const char* text = keyRow >= 0 ? keyList->getString(keyRow) : nullptr;
    if (!text || !command)
        return;
    UKeyCode key;
    key.parse(text, true);
    // If the manager does not remove the binding, the row stays, so the list goes on showing what
    // is in force.
    if (!manager->removeKeyCommand(key))
        return;
    // Worked out before the row goes, because removal changes the count. Of the keys A and B,
    // removing B makes A the menu shortcut, removing A leaves B in place, and removing a sole key
    // sets an empty shortcut.
    const bool wasLast = keyRow == keyList->getCount() - 1;
    keyList->removeString(keyRow);
    if (wasLast) {
        UKeyCode shortcut;
        if (keyList->getCount() > 0)
            shortcut.parse(keyList->getString(keyList->getCount() - 1), true);
        manager->setMenuShortcut(command, shortcut);
    }
    clearKeyInput();
    setAssignedText("");
    keyRow = 0;
}

void GCommandEditorView::resetCommand()
{
    if (!command)
        return;
    // The present keys go first, so confirmReassign() below does not meet the command's own
    // bindings and asks only about those of others.
    for (int32_t row = 0; row < keyList->getCount(); row++) {
        UKeyCode key;
        key.parse(keyList->getString(row), true);
        manager->removeKeyCommand(key);
    }
    keyList->removeAllStrings();
    clearKeyInput();
    keyRow = -1;
    UKeyCode last;
    for (int32_t i = 0; i < command->getKeyCount(); i++) {
        UKeyCode key = command->getKey(i);
        // A refusal skips just this key. If the command's own keys are X and Y and the user
        // refuses Y, X is restored and becomes the menu shortcut.
        if (!confirmReassign(key))
            continue;
        std::string text = commandEditorKeyText(key);
        if (text.empty())
            continue;
        keyList->addString(text.c_str());
        manager->addKeyCommand(command->getCategory(), command->getName(), key);
        last = key;
    }
    manager->setMenuShortcut(command, last);
}

void GCommandEditorView::resetAll(bool ask)
{
    if (ask
        && UAlert::ask(translateLiteral("Do you want to reset all key commands?"), translateLiteral("Reset All"),
                       translateLiteral("Cancel"))
               != 1)
        return;
    // With the bindings cleared up front, the keys are put back without the question for each
    // conflict that resetCommand() asks.
    manager->removeAllKeyCommands();
    for (int32_t c = 0; c < manager->countCategories(); c++) {
        GCommandCategory* category = manager->getCategoryAt(c);
        for (int32_t i = 0; i < category->getCount(); i++) {
            GCommand* each = category->at(i);
            UKeyCode last;
            for (int32_t k = 0; k < each->getKeyCount(); k++) {
                UKeyCode key = each->getKey(k);
                // A key that packs to 0 is empty and gets no binding.
                if (key.pack() == 0)
                    continue;
                manager->addKeyCommand(each->getCategory(), each->getName(), key);
                last = key;
            }
            // Runs for commands without keys too, so a shortcut left over from an earlier
            // assignment is replaced by an empty one.
            manager->setMenuShortcut(each, last);
        }
    }
    keyList->removeAllStrings();
    // Needed here as well, because showCommandKeys() returns before clearing the field and the
    // label when no command is selected.
    clearKeyInput();
    setAssignedText("");
    showCommandKeys();
}

void GCommandEditorView::showKeyList()
{
    auto* rows = new CmLinkedList;
    // The list owns the entries made below, which exist only for this dialog.
    rows->ownership = CmContainer::kTakesOver;
    for (int32_t c = 0; manager && c < manager->countCategories(); c++) {
        GCommandCategory* category = manager->getCategoryAt(c);
        for (int32_t i = 0; i < category->getCount(); i++) {
            GCommand* each = category->at(i);
            CmLinkedList bindings;
            manager->getKeyCommands(each->getCategory(), each->getName(), bindings);
            // Gives one row for each binding: a command with two keys appears twice, one without
            // keys not at all. The rows carry the translated category and the title instead of the
            // names, so they are for display and not for lookups in the manager.
            for (int32_t k = 0; k < bindings.getCount(); k++)
                rows->append(new GKeyCommand(translateLiteral(category->getName()), each->getTitle(),
                                             static_cast<GKeyCommand*>(bindings.at(k))->getKey()));
            bindings.removeAll();
        }
    }
    auto* dialog = new UListKeyDialog(FTypes::Rect(0, 0, 490, 430), 1, translateLiteral("List of key commands"), rows);
    dialog->runModal();
    dialog->release();
    // The rows go only after the dialog that was given them has been released.
    rows->removeAll();
    rows->release();
}
