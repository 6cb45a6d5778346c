// String lists and combo boxes of the event scripts ("_" in a text stands for
// a space; numbers may be written in hex, "0x880000"):
//
//   list WINDOW NAME L T R B [STYLE [FLAGS]]   a string list with the table style and the list flags;
//                                its selection logs "list NAME value N" to its target
//   rows NAME TEXT...            appends rows to the list
//   columns NAME TITLE...        gives the list movable columns 60 wide (its style needs the header bit 0x8)
//   columnstate NAME             logs the column numbers in their order
//   liststate NAME               logs the selected rows, the anchor, the focus cell, the value,
//                                the top visible row, the open editor's text and the focus row's text
//   combo WINDOW NAME L T R B MIN MAX VALUE   a combo box over an integer list value; logs
//                                "combo NAME text T" and "combo NAME list N" as its values tell
//   combostate NAME              logs the field's text and the list value
//   doubleclick WINDOW X Y       two clicks of the first button, the second one counted as a double click
//   selector                     logs the running pop-up selector: its frame, the highlighted
//                                row and the list's top row; "selector none" without one
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Logs what the values of a list or a combo box tell their target.
class UDriverTablesTarget : public CmObject
{
public:
    // The tag is how the target tells its senders apart: one target serves a list, or both the
    // text and the choice value of a combo box.
    enum : int32_t { kListTag = 1, kTextTag = 2, kChoiceTag = 3 };

    // Keeps a pointer to the log and a copy of the name, so the log must live until the values
    // have stopped sending.
    UDriverTablesTarget(const std::string& name, UDriverLog& log)
        : name(name)
        , log(&log)
    {
    }
    // Ignores notices other than kChanged and senders that are no UValue. A text value is logged
    // as text, the others as a number: a choice value of 3 gives "combo NAME list 3".
    void update(CmObject* sender, int32_t message) override
    {
        auto* v = cmCast<UValue>(sender);
        if (message != kChanged || !v)
            return;
        if (v->getTag() == kTextTag) {
            FTypes::String text;
            v->toString(text);
            log->line("combo " + name + " text " + text.text());
        } else {
            log->line((v->getTag() == kListTag ? "list " : "combo ") + name
                      + (v->getTag() == kListTag ? " value " : " list ") + std::to_string(v->getValue()));
        }
    }

private:
    std::string name;
    UDriverLog* log;
};

// Holds the references of one script name. Either `list` or `combo` is set; `text` and `choices`
// go with a combo and stay null for a list, which is why the cleanup tests them.
struct UDriverTablesEntry
{
    UStringList* list = nullptr;
    UComboBox* combo = nullptr;
    UStringValue* text = nullptr;
    UIntValue* choices = nullptr;
    UDriverTablesTarget* target = nullptr;
};

std::map<std::string, UDriverTablesEntry>& driverTables()
{
    // Built on first use. Lists and combo boxes share this one map, so a list and a combo cannot
    // have the same name.
    static std::map<std::string, UDriverTablesEntry> tables;
    return tables;
}

// Base 0 lets strtoll read the prefix: "0x880000" is 8912896, and a leading zero means octal, so
// "010" is 8. `out` is written even when the result is false.
bool driverTablesNumber(const std::string& text, int64_t& out)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 0);
    // The end test refuses trailing characters as in "12px"; the empty text needs its own test,
    // since strtoll stops at once there with `end` already at the closing zero.
    return end && *end == 0 && !text.empty() && errno == 0;
}

// Reads four arguments from `first` on, so the command's minimum count must cover them: with
// `first` 2 that is 6. The limit of 10000 either way also makes the casts to 32 bits lossless. `r`
// is untouched on failure.
bool driverTablesRect(const UDriverScriptLine& line, size_t first, FTypes::Rect& r, std::string& error)
{
    int64_t v[4] = {};
    for (size_t i = 0; i < 4; ++i)
        if (!driverTablesNumber(line.arguments[first + i], v[i]) || v[i] < -10000 || v[i] > 10000) {
            error = "bad number " + line.arguments[first + i];
            return false;
        }
    r = FTypes::Rect(int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]));
    return true;
}

std::string driverTablesRectText(const FTypes::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
           + std::to_string(r.bottom);
}

// `combo` says which kind is wanted, and a name of the other kind counts as not found. The pointer
// leads into the map; adding entries leaves it valid, clearing the map does not.
UDriverTablesEntry* driverTablesFind(const std::string& name, bool combo, std::string& error)
{
    auto found = driverTables().find(name);
    if (found == driverTables().end() || (combo ? !found->second.combo : !found->second.list)) {
        error = std::string(combo ? "no combo " : "no list ") + name;
        return nullptr;
    }
    return &found->second;
}

// Asked before anything is allocated, because storing under a used name would overwrite the
// pointers that the cleanup needs.
bool driverTablesNewName(const std::string& name, std::string& error)
{
    if (driverTables().count(name)) {
        error = name + " exists already";
        return false;
    }
    return true;
}

// Maps the top edge of the client's visible part to a row. If nothing is visible the answer is 0,
// the same as for an unscrolled list.
int32_t driverTablesTopRow(UMatrixView* view)
{
    FTypes::Rect visible;
    if (!view->getClient()->getVisibleRect(visible))
        return 0;
    return view->rowAt(visible.top);
}

bool driverTablesList(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    if (!window) {
        error = "no window " + line.arguments[0];
        return false;
    }
    const std::string& name = line.arguments[1];
    FTypes::Rect frame;
    // Row selection applies when STYLE is left out. A given STYLE replaces it instead of adding to
    // it, so a script that passes one must include the selection bits it wants.
    int64_t style = UMatrixView::kRowSelection, flags = 0;
    // All checks stand before the first `new`, so a refused command leaves neither objects nor a
    // map entry.
    if (!driverTablesNewName(name, error) || !driverTablesRect(line, 2, frame, error))
        return false;
    if ((line.arguments.size() > 6 && !driverTablesNumber(line.arguments[6], style))
        || (line.arguments.size() > 7 && !driverTablesNumber(line.arguments[7], flags))) {
        error = "bad style or flags";
        return false;
    }
    UDriverTablesEntry entry;
    entry.target = new UDriverTablesTarget(name, context.log);
    entry.list = new UStringList(frame, uint64_t(style), uint32_t(flags), nullptr);
    entry.list->setName(name.c_str());
    // The target hangs on the list itself, not on a value kept in the entry as with a combo box.
    entry.list->setTarget(entry.target, UDriverTablesTarget::kListTag);
    // A second reference for the entry; the first one goes to the window with addView.
    entry.list->incRef();
    window->addView(entry.list);
    driverTables()[name] = entry;
    // Frame and row height are read back from the list, so the log shows what it made of the
    // arguments.
    context.log.line("list " + name + " at " + driverTablesRectText(entry.list->getFrame()) + " row height "
                     + std::to_string(entry.list->getRowHeight()));
    return true;
}

bool driverTablesRows(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    UDriverTablesEntry* entry = driverTablesFind(line.arguments[0], false, error);
    if (!entry)
        return false;
    for (size_t i = 1; i < line.arguments.size(); ++i) {
        // A copy, because the script line is const. "new_item" is added to the list as "new item".
        std::string text = line.arguments[i];
        for (char& c : text)
            if (c == '_')
                c = ' ';
        entry->list->addString(text.c_str());
    }
    return true;
}

bool driverTablesColumns(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    UDriverTablesEntry* entry = driverTablesFind(line.arguments[0], false, error);
    if (!entry)
        return false;
    // Built afresh on each call, so a second columns command replaces the earlier set instead of
    // adding to it.
    auto* columns = new UColumnList(UColumnList::kDefaultMovable | UColumnList::kInteractive);
    for (size_t i = 1; i < line.arguments.size(); ++i)
        columns->addColumn(60, line.arguments[i].c_str());
    entry->list->setColumnList(columns);
    return true;
}

bool driverTablesColumnState(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context,
                             std::string& error)
{
    UDriverTablesEntry* entry = driverTablesFind(line.arguments[0], false, error);
    if (!entry)
        return false;
    UColumnList* columns = entry->list->getColumnList();
    std::string order;
    // The test of `columns` in the loop condition covers a list without columns: the order then
    // stays empty. Otherwise the loop goes by position and prints each column's own number, so two
    // columns that have changed places log "1,0".
    for (int32_t i = 0; columns && i < columns->getCount(); ++i)
        order += (order.empty() ? "" : ",") + std::to_string(columns->getColumnAt(i)->number);
    context.log.line("list " + line.arguments[0] + " columns " + order);
    return true;
}

bool driverTablesListState(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UDriverTablesEntry* entry = driverTablesFind(line.arguments[0], false, error);
    if (!entry)
        return false;
    UStringList* list = entry->list;
    std::string rows;
    // Collects the selected rows in rising order, "0,2" for the first and third; an empty
    // selection is logged as "-".
    for (int32_t r = 0; r < list->getRowCount(); ++r)
        if (list->isSelected(r))
            rows += (rows.empty() ? "" : ",") + std::to_string(r);
    // Stays "none" unless the cell editor is a text edit.
    std::string editor = "none";
    if (auto* field = cmCast<UTextEdit>(list->getCellEditor())) {
        FTypes::String text;
        field->getText(text);
        editor = text.text();
        // The control is there just while the field is being edited, so the selection range is
        // added in that case alone. Start and end show what part of the text is marked.
        if (UEditTextControl* control = field->getCell().getControl())
            editor += " editing " + std::to_string(control->getSelectionStart()) + "-"
                      + std::to_string(control->getSelectionEnd());
    }
    // One line carries the whole state. The row text is fetched just for a focus row of 0 or more;
    // a negative one, meaning no focus row, logs "-" so getString is not asked for it.
    context.log.line("list " + line.arguments[0] + " rows " + (rows.empty() ? "-" : rows) + " anchor "
                     + std::to_string(list->getAnchorRow()) + " focus " + std::to_string(list->getFocusColumn())
                     + "," + std::to_string(list->getFocusRow()) + " value " + std::to_string(list->getSelectedIndex())
                     + " top " + std::to_string(driverTablesTopRow(list)) + " editor " + editor + " text "
                     + (list->getFocusRow() >= 0 ? list->getString(list->getFocusRow()) : "-"));
    return true;
}

bool driverTablesCombo(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    if (!window) {
        error = "no window " + line.arguments[0];
        return false;
    }
    const std::string& name = line.arguments[1];
    FTypes::Rect frame;
    int64_t range[3] = {};
    if (!driverTablesNewName(name, error) || !driverTablesRect(line, 2, frame, error))
        return false;
    // MIN, MAX and VALUE follow the rectangle, at 6 to 8. They are checked before anything is
    // created, and the bounds keep the casts below lossless.
    for (size_t i = 0; i < 3; ++i)
        if (!driverTablesNumber(line.arguments[6 + i], range[i]) || range[i] < -1000 || range[i] > 1000) {
            error = "bad number " + line.arguments[6 + i];
            return false;
        }
    UDriverTablesEntry entry;
    entry.target = new UDriverTablesTarget(name, context.log);
    entry.text = new UStringValue("");
    entry.text->setTarget(entry.target, UDriverTablesTarget::kTextTag);
    entry.choices = new UIntValue(int32_t(range[0]), int32_t(range[1]));
    // Set before the target is attached, so the first value is not logged as a change.
    entry.choices->setValue(int32_t(range[2]));
    entry.choices->setTarget(entry.target, UDriverTablesTarget::kChoiceTag);
    // Built when both values already have their target, so whatever the combo box changes in them
    // from here on is logged, even ahead of the "combo NAME at" line.
    entry.combo = new UComboBox(frame, 0, entry.text, entry.choices, nullptr, 0);
    entry.combo->setName(name.c_str());
    // For the entry, beside the reference the window takes over. The entry also keeps its
    // references to both values, which combostate reads and the cleanup releases.
    entry.combo->incRef();
    window->addView(entry.combo);
    driverTables()[name] = entry;
    context.log.line("combo " + name + " at " + driverTablesRectText(entry.combo->getFrame()));
    return true;
}

bool driverTablesComboState(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UDriverTablesEntry* entry = driverTablesFind(line.arguments[0], true, error);
    if (!entry)
        return false;
    // Read from the edit view, not from the text value, so the log shows what the field displays.
    // An edit view of another type leaves the text empty, which is logged as "-".
    FTypes::String text;
    if (auto* field = cmCast<UTextDisplay>(entry->combo->getEditView()))
        field->getText(text);
    context.log.line("combo " + line.arguments[0] + " shows " + (text.length() ? text.text() : "-") + " list "
                     + std::to_string(entry->choices->getValue()));
    return true;
}

bool driverTablesSelector(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string&)
{
    // No selector running is an ordinary answer that a script can check for, not an error.
    UPopupSelectorWindow* window = UPopupSelectorWindow::getRunning();
    if (!window) {
        context.log.line("selector none");
        return true;
    }
    std::string state = "selector at " + driverTablesRectText(window->getFrame());
    // The row and top parts are added if the window's first subview is a matrix view; otherwise
    // the line ends with the frame.
    if (auto* matrix = cmCast<UMatrixView>(window->getFirstSubview()))
        state += " row " + std::to_string(matrix->getFirstSelected()) + " top "
                 + std::to_string(driverTablesTopRow(matrix));
    context.log.line(state);
    return true;
}

bool driverTablesDoubleClick(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    // Events can be injected into the headless backend alone, so the cast is null with another
    // one. That case shares the error message with an unknown window.
    auto* ui = dynamic_cast<platform::ui::HeadlessBackend*>(&platform::ui::backend());
    int64_t x = 0, y = 0;
    if (!window || !ui) {
        error = "no window " + line.arguments[0];
        return false;
    }
    if (!driverTablesNumber(line.arguments[1], x) || !driverTablesNumber(line.arguments[2], y)) {
        error = "bad point";
        return false;
    }
    // All four go in before any is handled, as a quick pair of clicks would.
    for (int32_t count : { 1, 2 })
        for (auto type : { platform::ui::EventType::mouseDown, platform::ui::EventType::mouseUp }) {
            // The loops yield down and up with click count 1, then down and up with count 2, at
            // the same point. The count is what marks the second pair as a double click.
            platform::ui::Event event;
            event.type = type;
            event.window = window->getPlatformWindow();
            event.x = int32_t(x);
            event.y = int32_t(y);
            event.button = 1;
            event.clickCount = count;
            ui->inject(event);
        }
    // Handles the queued events before the command returns, so the next script line sees their
    // effect.
    context.pump();
    return true;
}

// Registered with both "list" and "combo". The map is cleared at the end, so a second run finds
// nothing left to release.
void driverTablesEnd()
{
    for (auto& [name, entry] : driverTables()) {
        for (UView* view : { static_cast<UView*>(entry.list), static_cast<UView*>(entry.combo) })
            if (view) {
                // With a parent there are two references to give back, the window's and the
                // entry's; a view already out of its window has just the entry's.
                if (UView* parent = view->getParent()) {
                    parent->removeView(view);
                    view->release();
                }
                view->release();
            }
        // The views are let go first, then the values they show, and last the target those values
        // report to.
        if (entry.text)
            entry.text->release();
        if (entry.choices)
            entry.choices->release();
        entry.target->release();
    }
    driverTables().clear();
}

// The two numbers are the least and the most arguments. The handlers index up to the minimum
// without a check of their own, so it must not drop below what they read: WINDOW, NAME and four
// edges make 6, STYLE and FLAGS make 8.
const UDriverScriptCommandRegistration driverTablesListCommand("list", 6, 8, driverTablesList, driverTablesEnd);
// At least 2, the list's name and one row; the handler takes as many texts as it gets.
const UDriverScriptCommandRegistration driverTablesRowsCommand("rows", 2, 64, driverTablesRows);
const UDriverScriptCommandRegistration driverTablesColumnsCommand("columns", 2, 16, driverTablesColumns);
const UDriverScriptCommandRegistration driverTablesColumnStateCommand("columnstate", 1, 1, driverTablesColumnState);
const UDriverScriptCommandRegistration driverTablesListStateCommand("liststate", 1, 1, driverTablesListState);
// Exactly 9: WINDOW, NAME, four edges, MIN, MAX and VALUE. It has the cleanup too, so a script
// with combo boxes but no list is also cleared up.
const UDriverScriptCommandRegistration driverTablesComboCommand("combo", 9, 9, driverTablesCombo, driverTablesEnd);
const UDriverScriptCommandRegistration driverTablesComboStateCommand("combostate", 1, 1, driverTablesComboState);
const UDriverScriptCommandRegistration driverTablesDoubleClickCommand("doubleclick", 3, 3, driverTablesDoubleClick);
// Takes no arguments, since it asks for whichever selector is running.
const UDriverScriptCommandRegistration driverTablesSelectorCommand("selector", 0, 0, driverTablesSelector);

} // namespace
