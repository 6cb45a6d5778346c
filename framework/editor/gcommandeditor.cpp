#include "framework/editor/gcommandeditor.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/ukeylistdialogs.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/ukeycodeedit.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/ustringvalue.h"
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

bool commandEditorRunSearch(std::string& category, std::string& title)
{
    auto* dialog = new UCommandSearchDialog;
    dialog->runModal();
    bool selected = dialog->getSelection(category, title);
    dialog->release();
    return selected;
}

GCommandEditor::SearchRunner gCommandEditorSearch = &commandEditorRunSearch;

int32_t commandEditorMetric(UScheme* scheme, int32_t index, int32_t fallback)
{
    int32_t v = scheme ? scheme->getMetric(index) : 0;
    return v > 0 ? v : fallback;
}

UScheme* commandEditorScheme()
{
    UScheme* scheme = UScheme::getDialogScheme();
    return scheme ? scheme : UScheme::getCurrent();
}

UValue* commandEditorTagged(CmObject* target, int32_t tag)
{
    auto* v = new UValue;
    v->setTarget(target, tag);
    return v;
}

// A text button of the scheme, or null without one.
UView* commandEditorButton(const FTypes::Rect& r, CmObject* target, int32_t tag, const char* title)
{
    UScheme* scheme = commandEditorScheme();
    UValue* value = commandEditorTagged(target, tag);
    UView* button = scheme ? scheme->createControl(0, r, 0, value, title) : nullptr;
    value->release();
    return button;
}

std::string commandEditorKeyText(const UKeyCode& key)
{
    FTypes::String text;
    key.toString(text, true);
    return text.text() ? text.text() : "";
}

// printf with a text format of the translations.
std::string commandEditorFormat(const char* format, const char* a, const char* b = "", const char* c = "")
{
    std::vector<char> out(strlen(format) + strlen(a) + strlen(b) + strlen(c) + 1);
    snprintf(out.data(), out.size(), format, a, b, c);
    return out.data();
}

} // namespace

// ---------------------------------------------------------------------------
// The editor view.

GCommandEditorView::GCommandEditorView(const FTypes::Rect& frame, GCommandManager* m)
    : UView(frame, nullptr)
    , manager(m)
{
    UScheme* scheme = commandEditorScheme();
    const int32_t m0 = commandEditorMetric(scheme, 0, 8);
    const int32_t bh = commandEditorMetric(scheme, 1, 26);
    const int32_t bw = commandEditorMetric(scheme, 2, 82);
    const int32_t fh = commandEditorMetric(scheme, 3, 20);
    const int32_t w = frame.getWidth();
    const int32_t h = frame.getHeight();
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
        UView* button = commandEditorButton(FTypes::Rect(0, 0, bw, bh), this, b.tag, translateLiteral(b.title));
        if (!button)
            continue;
        button->sizeToFit(0, 0);
        width = std::max(width, button->getWidth());
        made.emplace_back(button, &b);
    }
    width = std::min(width, pw / 2 - m0 / 2);
    for (const auto& [button, b] : made) {
        const int32_t bottom = h - b->slot * (bh + m0);
        const int32_t left = b->right ? pw - width : 0;
        button->setFrame(FTypes::Rect(left, bottom - bh, left + width, bottom), false);
        button->setAttachment(int16_t((b->right ? kAttachRight : kAttachLeft) | kAttachBottom));
        panel->addView(button);
    }
    fillCategories();
    fillCommands();
}

GCommandEditorView::~GCommandEditorView()
{
    if (keyInput)
        keyInput->removeDependent(this);
}

const char* GCommandEditorView::getSelectedCategoryName() const
{
    return categoryList ? categoryList->getText(categoryRow, false) : nullptr;
}

void GCommandEditorView::fillCategories()
{
    categoryList->removeAll();
    for (int32_t i = 0; manager && i < manager->countCategories(); i++) {
        const char* name = manager->getCategoryAt(i)->getName();
        categoryList->addStringWithKey(name, true, name);
    }
}

void GCommandEditorView::fillCommands()
{
    if (categoryRow < 0)
        return;
    commandList->removeAll();
    GCommandCategory* category = manager ? manager->findCategory(getSelectedCategoryName()) : nullptr;
    for (int32_t i = 0; category && i < category->getCount(); i++) {
        GCommand* c = category->at(i);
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
        key.character = uint8_t(FTypes::toUpperChar(char(key.character)));
        keyList->addString(commandEditorKeyText(key).c_str());
    }
    bindings.removeAll();
}

bool GCommandEditorView::selectByTitles(const char* category, const char* title)
{
    for (int32_t row = 0; category && row < categoryList->getCount(); row++) {
        if (strcmp(categoryList->getText(row, true), category) != 0)
            continue;
        categoryList->makeCellVisible(0, row);
        categoryList->setSelectedIndex(row);
        if (categoryRow != row) {
            categoryRow = row;
            fillCommands();
        }
        for (int32_t r = 0; title && r < commandList->getCount(); r++) {
            if (strcmp(commandList->getText(r, true), title) != 0)
                continue;
            commandList->makeCellVisible(0, r);
            commandList->setSelectedIndex(r);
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
    if (manager && importKeyCommandFile(*manager))
        update(manager, 0);
}

void GCommandEditorView::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (sender == manager) {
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
        gSelectingCategory = true;
        if (value->getValue() >= 0)
            categoryRow = value->getValue();
        fillCommands();
        commandRow = 0;
        commandList->setSelectedIndex(0);
        showCommandKeys();
        gSelectingCategory = false;
        break;
    case kKeyList:
        keyRow = value->getValue();
        if (keyRow >= 0 && keyList->getString(keyRow))
            keyInput->getValue()->fromString(keyList->getString(keyRow));
        break;
    case kAssign:
        if (commandRow >= 0)
            assignKey();
        break;
    case kRemove:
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
        return 1;
    }
    return UView::receiveMessage(message);
}

bool GCommandEditorView::confirmReassign(const UKeyCode& key)
{
    GKeyCommand* binding = manager->findKeyCommand(key);
    if (!binding)
        return true;
    GCommand* other = manager->findCommand(binding->getCategory(), binding->getCommandName());
    if (other) {
        std::string question = commandEditorFormat(
            translateLiteral("\"%s\" is already used as key command by \"%s->%s\".\nDo you want to reassign this "
                             "existing key command?"),
            commandEditorKeyText(key).c_str(), translateLiteral(other->getCategory()),
            translateLiteral(other->getName()));
        if (question.size() > 255)
            question.resize(255);
        if (UAlert::show(question.c_str(), translateLiteral("Assign"), translateLiteral("Cancel")) != 1)
            return false;
    }
    manager->removeKeyCommand(key);
    if (other) {
        UKeyCode last;
        if (!manager->getMenuShortcut(other, last))
            last = UKeyCode();
        manager->setMenuShortcut(other, last);
    }
    return true;
}

void GCommandEditorView::assignKey()
{
    UKeyCode key = keyInput->getKey();
    std::string text = commandEditorKeyText(key);
    if (text.empty() || !command)
        return;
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
    if (!manager->removeKeyCommand(key))
        return;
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
    manager->removeAllKeyCommands();
    for (int32_t c = 0; c < manager->countCategories(); c++) {
        GCommandCategory* category = manager->getCategoryAt(c);
        for (int32_t i = 0; i < category->getCount(); i++) {
            GCommand* each = category->at(i);
            UKeyCode last;
            for (int32_t k = 0; k < each->getKeyCount(); k++) {
                UKeyCode key = each->getKey(k);
                if (key.pack() == 0)
                    continue;
                manager->addKeyCommand(each->getCategory(), each->getName(), key);
                last = key;
            }
            manager->setMenuShortcut(each, last);
        }
    }
    keyList->removeAllStrings();
    clearKeyInput();
    setAssignedText("");
    showCommandKeys();
}

void GCommandEditorView::showKeyList()
{
    auto* rows = new CmLinkedList;
    rows->ownership = CmContainer::kTakesOver;
    for (int32_t c = 0; manager && c < manager->countCategories(); c++) {
        GCommandCategory* category = manager->getCategoryAt(c);
        for (int32_t i = 0; i < category->getCount(); i++) {
            GCommand* each = category->at(i);
            CmLinkedList bindings;
            manager->getKeyCommands(each->getCategory(), each->getName(), bindings);
            for (int32_t k = 0; k < bindings.getCount(); k++)
                rows->append(new GKeyCommand(translateLiteral(category->getName()), each->getTitle(),
                                             static_cast<GKeyCommand*>(bindings.at(k))->getKey()));
            bindings.removeAll();
        }
    }
    auto* dialog = new UListKeyDialog(FTypes::Rect(0, 0, 490, 430), 1, translateLiteral("List of key commands"), rows);
    dialog->runModal();
    dialog->release();
    rows->removeAll();
    rows->release();
}

// ---------------------------------------------------------------------------
// The macro panel's rows.

GMacroCommandListDef::GMacroCommandListDef(GCommandManager* m, UView* dependent)
    : manager(m)
    , dependentView(dependent)
    , macros(m ? m->findCategory("Macro") : nullptr)
{
}

GMacroCommandListDef::~GMacroCommandListDef()
{
    if (gCommandManager)
        gCommandManager->removeDependent(this);
}

int32_t GMacroCommandListDef::countMacros() const
{
    return macros ? macros->getCount() : 0;
}

GMacroCommand* GMacroCommandListDef::macroAt(int32_t row) const
{
    return macros && row >= 0 ? cmCast<GMacroCommand>(macros->at(row)) : nullptr;
}

void GMacroCommandListDef::viewAttached()
{
    if (macros && getView())
        getView()->setRowCount(countMacros());
}

bool GMacroCommandListDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t, int32_t row)
{
    if (GMacroCommand* macro = macroAt(row)) {
        FTypes::Rect cell = rect;
        cell.left += 3;
        port.drawStringInRect(macro->getTitle(), cell, 1, 0);
    }
    return true;
}

const char* GMacroCommandListDef::getRowText(int32_t row)
{
    GMacroCommand* macro = macroAt(row);
    return macro ? macro->getTitle() : nullptr;
}

bool GMacroCommandListDef::onCellClick(const FTypes::Rect&, int32_t, int32_t row, bool byKey)
{
    if (byKey || row < 0 || !gController || !gController->isDoubleClick())
        return false;
    return activateCell(row);
}

bool GMacroCommandListDef::activateCell(int32_t row)
{
    GMacroCommand* macro = macroAt(row);
    UMatrixView* view = getView();
    if (!macro || !view)
        return false;
    FTypes::Rect cell;
    if (!view->getCellRect(0, row, cell))
        cell = FTypes::Rect(0, 0, view->getWidth(), 16);
    view->setFocusRow(row);
    auto* value = new UStringValue(macro->getTitle());
    value->setTarget(this, 1000);
    auto* field = new UTextEdit(cell, 1, value, nullptr, 0);
    value->release();
    view->setCellEditor(field, true);
    return true;
}

void GMacroCommandListDef::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isKindOf("UValue") || !sender->isKindOf("UStringValue") || !macros) {
        UMatrixDef::update(sender, message);
        return;
    }
    GMacroCommand* macro = getView() ? macroAt(getView()->getFocusRow()) : nullptr;
    if (!macro)
        return;
    FTypes::String text;
    static_cast<UValue*>(sender)->toString(text);
    macro->setTitle(text.text());
    macro->setName(text.text());
    if (dependentView)
        dependentView->update(macros, 1);
    if (manager)
        manager->refreshMacroMenus();
}

GMacroCommandDef::GMacroCommandDef(GMacroCommandListDef* list)
    : macroList(list)
{
}

GMacroCommand* GMacroCommandDef::getSelectedMacro() const
{
    UMatrixView* view = macroList ? macroList->getView() : nullptr;
    return view ? macroList->macroAt(view->getFirstSelected()) : nullptr;
}

void GMacroCommandDef::viewAttached()
{
    if (getView()) {
        GMacroCommand* macro = getSelectedMacro();
        getView()->setRowCount(macro ? macro->countSteps() : 0);
    }
}

bool GMacroCommandDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t, int32_t row)
{
    GMacroCommand* macro = getSelectedMacro();
    GCommand* step = macro && row >= 0 && row < macro->countSteps() ? macro->getStep(row) : nullptr;
    if (step) {
        std::string text = std::string(translateLiteral(step->getCategory())) + " - " + translateLiteral(step->getName());
        FTypes::Rect cell = rect;
        cell.left += 3;
        port.drawStringInRect(text.c_str(), cell, 1, 0);
    }
    return true;
}

void GMacroCommandDef::update(CmObject* sender, int32_t message)
{
    UMatrixView* view = getView();
    if (!view || !macroList || sender != macroList->getView()) {
        UMatrixDef::update(sender, message);
        return;
    }
    GMacroCommand* macro = getSelectedMacro();
    int32_t n = macro ? macro->countSteps() : 0;
    if (n == view->getRowCount())
        view->invalidate();
    else
        view->setRowCount(n);
    view->getSelection().clearAll();
    if (n > 0)
        view->select(0);
}

// ---------------------------------------------------------------------------
// The macro panel.

GMacroCommandView::GMacroCommandView(const FTypes::Rect& frame, GCommandEditorView* o)
    : UView(frame, nullptr)
    , owner(o)
    , manager(o ? o->getManager() : gCommandManager)
{
    UScheme* scheme = commandEditorScheme();
    const int32_t m = commandEditorMetric(scheme, 0, 8);
    const int32_t bh = commandEditorMetric(scheme, 1, 26);
    const int32_t w = frame.getWidth() - 2 * m;
    const int32_t d = w / 3;
    const int32_t e = 3 * m + 4 * bh;

    macroDef = new GMacroCommandListDef(manager, owner);
    if (manager)
        manager->addDependent(macroDef);
    macroList = new UMatrixView(FTypes::Rect(0, 0, d - 30, e), 0x38001A, macroDef, nullptr);
    macroList->setName(translateLiteral("Macros"));
    macroList->setAttachment(int16_t(kAttachLeft | kAttachTop | kAttachBottom));
    macroList->setRowCount(macroDef->countMacros());
    addView(macroList);

    commandDef = new GMacroCommandDef(macroDef);
    const int32_t commandsLeft = m + d - 30;
    commandList = new UMatrixView(FTypes::Rect(commandsLeft, 0, commandsLeft + d, e), 0x38001A, commandDef, nullptr);
    commandList->setName(translateLiteral("Commands"));
    commandList->setAttachment(int16_t(kAttachMask));
    addView(commandList);
    macroList->addDependent(commandDef);

    auto* separator = new USeparatorView(macroList, commandList, 0);
    separator->setMinSize1((d - 30) / 2);
    separator->setMinSize2(w / 6);
    addView(separator);

    const int32_t left = commandsLeft + d + m;
    const int32_t right = std::max(left + 20, frame.getWidth() - m);
    struct Button
    {
        int32_t tag;
        const char* title;
    };
    const Button buttons[] = { { kNewMacro, "New Macro" },
                               { kDeleteMacro, "Delete Macro" },
                               { kAddCommand, "Add Command" },
                               { kRemoveCommand, "Remove Command" } };
    int32_t top = 0;
    for (const Button& b : buttons) {
        if (UView* button = commandEditorButton(FTypes::Rect(left, top, right, top + bh), this, b.tag,
                                                translateLiteral(b.title))) {
            button->setAttachment(int16_t(kAttachRight | kAttachTop));
            addView(button);
        }
        top += bh + m;
    }
    if (manager)
        manager->addDependent(this);
}

GMacroCommandView::~GMacroCommandView()
{
    if (manager) {
        manager->removeDependent(this);
        manager->removeDependent(macroDef);
    }
    if (macroList && commandDef)
        macroList->removeDependent(commandDef);
    if (gDependencies) {
        gDependencies->cancelDeferred(macroList);
        gDependencies->cancelDeferred(this);
    }
}

void GMacroCommandView::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (sender == manager) {
        macroList->setRowCount(macroDef->countMacros());
        return;
    }
    if (!sender->isKindOf("UValue")) {
        UView::update(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    switch (value->getTag()) {
    case kNewMacro: {
        GCommandCategory* category = manager->findCategory("Macro");
        for (int32_t i = 0; category && i < category->getCount(); i++)
            if (auto* macro = cmCast<GMacroCommand>(category->at(i)); macro && macro->countSteps() == 0)
                return;
        const bool hadCategory = category != nullptr;
        if (!manager->createMacro("New Command", nullptr))
            return;
        if (!hadCategory) {
            macroDef->setMacros(manager->findCategory("Macro"));
            if (owner)
                owner->update(manager, 0);
        }
        const int32_t last = macroDef->countMacros() - 1;
        macroList->setRowCount(macroDef->countMacros());
        macroList->deselectAll();
        macroList->select(last);
        macroList->makeCellVisible(0, last);
        if (owner)
            owner->update(macroDef->getMacros(), 0);
        macroDef->activateCell(last);
        break;
    }
    case kDeleteMacro: {
        GMacroCommand* macro = macroDef->macroAt(macroList->getFirstSelected());
        if (!macro)
            return;
        std::string name = macro->getName();
        manager->removeCommand("Macro", name.c_str());
        macroList->deselectAll();
        macroList->setRowCount(macroDef->countMacros());
        commandDef->update(macroList, 0);
        if (owner)
            owner->update(macroDef->getMacros(), 0);
        break;
    }
    case kAddCommand: {
        GCommand* command = owner ? owner->getSelectedCommand() : nullptr;
        if (!command)
            return;
        if (!GMacroCommand::isAllowedInMacro(command->getCategory(), command->getName())) {
            UAlert::show(translateLiteral("This command is not allowed to be used in a macro!"));
            return;
        }
        GMacroCommand* macro = macroDef->macroAt(macroList->getFirstSelected());
        if (!macro)
            return;
        int32_t selected = commandList->getFirstSelected();
        int32_t at = selected >= 0 && selected < macro->countSteps() ? selected + 1 : macro->countSteps();
        macro->insertStep(at, command);
        commandList->setRowCount(macro->countSteps());
        commandList->deselectAll();
        commandList->select(at);
        break;
    }
    case kRemoveCommand: {
        GMacroCommand* macro = macroDef->macroAt(macroList->getFirstSelected());
        if (!macro || macro->countSteps() == 0)
            return;
        int32_t selected = commandList->getFirstSelected();
        if (selected < 0 || selected >= macro->countSteps())
            return;
        macro->removeStepAt(selected);
        commandList->setRowCount(macro->countSteps());
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The dialog.

GCommandEditor::GCommandEditor(GCommandManager* manager)
    : UModalDialog(FTypes::Rect(0, 0, 540, 330), 0x3001, translateLiteral("Key Commands"))
{
    UScheme* scheme = getScheme();
    const int32_t m = commandEditorMetric(scheme, 0, 8);
    const int32_t bh = commandEditorMetric(scheme, 1, 26);
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    auto* frame = new UFrame(FTypes::Rect(0, 0, w, h - bh - m), 2, nullptr);
    frame->setAttachment(int16_t(kAttachMask));
    addView(frame);
    editorFrame = frame;
    view = new GCommandEditorView(FTypes::Rect(m, m, w - m, h - bh - 2 * m), manager);
    view->setAttachment(int16_t(kAttachMask));
    frame->addView(view);
    view->selectByTitles(translateLiteral(gLastCommand.getCategory()), gLastCommand.getTitle());

    struct Button
    {
        int32_t tag;
        const char* title;
    };
    const Button buttons[] = { { kOk, "OK" }, { kResetAll, "Reset All" }, { kShowMacros, "Show Macros" },
                               { kSearch, "Search" } };
    int32_t right = w - m;
    const int32_t top = h - bh - m;
    for (const Button& b : buttons) {
        UView* button = commandEditorButton(FTypes::Rect(right - 10, top, right, top + bh), this, b.tag,
                                            translateLiteral(b.title));
        if (!button)
            continue;
        button->sizeToFit(0, 0);
        FTypes::Rect r = button->getFrame();
        int32_t width = std::max(r.getWidth(), commandEditorMetric(scheme, 2, 82));
        button->setFrame(FTypes::Rect(right - width, top, right, top + bh), false);
        button->setAttachment(int16_t(kAttachRight | kAttachBottom));
        addView(button);
        if (b.tag == kOk)
            if (auto* control = cmCast<UControl>(button))
                setDefaultControl(control);
        if (b.tag == kShowMacros)
            showMacrosButton = button;
        right -= width + m;
    }
    addHelpButton("keycommands");
    setSizeLimits(FTypes::Rect(540, 330, 10000, 10000));
    moveOnScreen();
}

GCommandEditor::~GCommandEditor()
{
    if (macroPanel)
        macroPanel->release();
}

void GCommandEditor::setSearchRunner(SearchRunner runner)
{
    gCommandEditorSearch = runner ? runner : &commandEditorRunSearch;
}

void GCommandEditor::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isKindOf("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    switch (static_cast<UValue*>(sender)->getTag()) {
    case kResetAll:
        view->resetAll(true);
        break;
    case kShowMacros:
        showMacroPanel(!isMacroPanelShown());
        break;
    case kSearch: {
        std::string category, title;
        if (gCommandEditorSearch(category, title)) {
            FMessage select("SelectCommand");
            select.setString("Category", category.c_str());
            select.setString("Title", title.c_str());
            view->receiveMessage(&select);
        }
        break;
    }
    case kOk:
        requestClose();
        saveKeyCommands();
        break;
    default:
        UModalDialog::update(sender, message);
        break;
    }
}

void GCommandEditor::close()
{
    if (GCommand* command = view ? view->getSelectedCommand() : nullptr)
        gLastCommand.copyFrom(*command);
    showMacroPanel(false);
    UModalDialog::close();
}

void GCommandEditor::showMacroPanel(bool show)
{
    if (show == isMacroPanelShown())
        return;
    UScheme* scheme = getScheme();
    const int32_t m = commandEditorMetric(scheme, 0, 8);
    FTypes::Rect limits;
    getSizeLimits(limits);
    const int16_t attachment = editorFrame->getAttachment();
    editorFrame->setAttachment(0);
    const FTypes::Rect ef = editorFrame->getFrame();
    if (!show) {
        const int32_t grow = macroPanel->getHeight() + m;
        if (removeView(macroPanel))
            macroPanel->release();
        limits.top -= grow;
        setSizeLimits(limits);
        FTypes::Rect f = getFrame();
        f.bottom -= grow;
        setFrame(f, true);
        if (showMacrosButton)
            showMacrosButton->setName(translateLiteral("Show Macros"));
    } else {
        if (showMacrosButton)
            showMacrosButton->setName(translateLiteral("Hide Macros"));
        if (!macroPanel) {
            auto* panel = new UFrame(FTypes::Rect(ef.left, ef.bottom + m, ef.right, ef.bottom + m + 200), 2, nullptr);
            macroView = new GMacroCommandView(FTypes::Rect(m, m, ef.getWidth() - m, 200 - m), view);
            macroView->setAttachment(int16_t(kAttachMask));
            panel->addView(macroView);
            panel->sizeToFit(m, m);
            panel->setAttachment(int16_t(kAttachLeft | kAttachRight | kAttachBottom));
            macroPanel = panel;
        } else {
            FTypes::Rect pf = macroPanel->getFrame();
            macroPanel->setFrame(
                FTypes::Rect(ef.left, ef.bottom + m, ef.right, ef.bottom + m + pf.getHeight()), false);
        }
        const int32_t grow = macroPanel->getHeight() + m;
        FTypes::Rect f = getFrame();
        f.bottom += grow;
        setFrame(f, true);
        limits.top += grow;
        setSizeLimits(limits);
        // The dialog holds a reference of its own while the panel shows.
        macroPanel->incRef();
        addView(macroPanel);
    }
    editorFrame->setAttachment(attachment);
}

// ---------------------------------------------------------------------------

int32_t openKeyCommandEditor(GCommandManager* manager, bool flag)
{
    if (!manager || flag)
        return 0;
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UTemplateInfo info;
    if (builder && builder->getTemplateInfo(GCommandEditController::kTemplateName, info)) {
        auto* controller = new GCommandEditController(manager);
        controller->createDialog(0x3001, translateLiteral("Key Commands"));
        controller->release();
        return 0;
    }
    auto* editor = new GCommandEditor(manager);
    editor->runModal();
    editor->release();
    return 0;
}
