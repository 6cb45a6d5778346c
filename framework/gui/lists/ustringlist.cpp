/*
 * Keeps rows of text and shows them in table views: a list that owns its rows, a list box whose
 * rows are the states of a value, and a panel window filled through an interface. After rows are
 * added or removed, the view's row count and the selection value's maximum must follow. A
 * selection goes through tellSelection to the value's target, and an edited text returns through
 * the definition's update into setString. In the list box the value leads and synchronize makes
 * the table follow.
 */
#include "framework/gui/lists/ustringlist.h"

#include "framework/core/fhostclasses.h"
#include "framework/core/utranslator.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

namespace {

UScheme* stringListScheme()
{
    UScheme* scheme = UScheme::getApplicationScheme();
    return scheme ? scheme : UScheme::getCurrent();
}

UColumnList* stringListColumns(const char* title)
{
    if (!title)
        return nullptr;
    auto* list = new UColumnList(3);
    list->addColumn(100, title, -1, 0);
    return list;
}

} // namespace

// The definition.

UStringListDef::UStringListDef(UStringList* list, bool translate)
    : list(list)
    , translate(translate)
{
}

const char* UStringListDef::getRowText(int32_t row)
{
    if (row < 0 || row >= list->getCount())
        return nullptr;
    return list->getRows()[size_t(row)].text.text();
}

bool UStringListDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t, int32_t row)
{
    // While the view walks the rows, the iterator names the row and the argument is ignored;
    // outside a walk it is -1 and the argument counts.
    const int32_t index = iterator >= 0 ? iterator : row;
    if (index < 0 || index >= list->getCount())
        return true;
    const char* text = list->getRows()[size_t(index)].text.text();
    if (std::strcmp(text, UStringList::kSeparator) == 0) {
        const int32_t y = rect.top + (rect.bottom - rect.top) / 2;
        port.moveTo(FTypes::Point(rect.left, y));
        port.lineTo(FTypes::Point(rect.right, y));
        return true;
    }
    UFont font(list->getListFont());
    // The colour set in the port is carried over, since setting the list's font would otherwise
    // replace it.
    font.setColor(port.getFont().getColor());
    font.setStyle(index == list->getBoldRow() ? UFont::kBold : 0);
    port.setFont(font);
    FTypes::Rect r = rect;
    r.left += 3;
    port.drawStringInRect(translate ? translateLiteral(text) : text, r, 1, 0);
    return true;
}

bool UStringListDef::onCellClick(const FTypes::Rect& rect, int32_t, int32_t row, bool byKey)
{
    if (row < 0)
        return false;
    const uint32_t flags = list->getListFlags();
    if (!(flags & (UStringList::kEditOnDoubleClick | UStringList::kEditOnClick)))
        return false;
    // With the double-click flag set, a single mouse click opens no editor even if the
    // single-click flag is set too; a key needs no double click.
    if ((flags & UStringList::kEditOnDoubleClick) && !byKey && !UWindowServices::get().isDoubleClick())
        return false;
    const int32_t index = iterator >= 0 ? iterator : row;
    if (index >= list->getCount())
        return true;
    // The edited text comes back through update, from the field's value.
    auto* editor = new UTextEdit(rect, 0, list->getRows()[size_t(index)].text.text(), nullptr, 0);
    editor->setFont(list->getListFont());
    editor->setBrush(stringListScheme()->getBrush(28));
    editor->setJustification(UTextDisplay::kJustLeft);
    editor->getValue()->setTarget(this, 0);
    list->setCellEditor(editor, true);
    return true;
}

void UStringListDef::update(CmObject* sender, int32_t message)
{
    auto* edited = cmCast<UStringValue>(sender);
    if (!edited || message != kChanged)
        return;
    FTypes::String text;
    edited->toString(text);
    // The text goes to the row selected at this moment, so the selection must still be on the row
    // being edited.
    const int32_t row = list->getSelectedIndex();
    list->setString(row, text.text());
    // Selecting the same row again makes the list's target hear of the new text, which setString
    // alone does not tell it.
    list->setSelectedIndex(row);
}

// The list.

UStringList::UStringList(const FTypes::Rect& frame, uint64_t style, uint32_t listFlags, const char* title)
    : UMatrixView(frame, (style & ~uint64_t(kDefinitionSelects | kAcceptsDrops)) | (title ? uint64_t(kHeaderStyle) : uint64_t(0)), nullptr,
                  nullptr, 16, 0)
    , listFlags(listFlags)
    , selectionValue(new UIntValue(-1, -1))
{
    setDefinition(new UStringListDef(this, listFlags & kTranslate));
    UScheme* scheme = stringListScheme();
    const int32_t h = scheme->getMetric(7);
    if (h > 0) {
        // The frame is cut to whole rows: a clip height of 100 with rows of 16 leaves 4 over, and
        // the bottom moves up by 4.
        const int32_t spare = getClipHeight() % h;
        if (spare) {
            FTypes::Rect r = getFrame();
            r.bottom -= spare;
            setFrame(r, true);
        }
    }
    setListFont(scheme->getFont(9));
    if (UColumnList* columns = stringListColumns(title))
        setColumnList(columns);
    setRowHeight(h);
    setStepSize(-1, h);
    selectionValue->setValue(-1);
}

UStringList* UStringList::clone() const
{
    auto* copy = new UStringList(getFrame(), cloneStyle(), listFlags, headerTitle());
    copyRowsTo(*copy);
    return copy;
}

const char* UStringList::headerTitle() const
{
    if (!(style & kHeaderStyle) || !columnList || columnList->getCount() == 0)
        return nullptr;
    return columnList->getColumnAt(0)->title.text();
}

uint64_t UStringList::cloneStyle() const
{
    // The header bits are left out because the constructor sets the header style itself when it
    // gets a title.
    return style & ~uint64_t(kHeaderStyle | kHeaderMade);
}

void UStringList::copyRowsTo(UStringList& copy) const
{
    copy.rows = rows;
    copy.boldRow = boldRow;
    copy.setListFont(getListFont());
    // The value's maximum has to cover the copied rows before the selected index is set below, or
    // the index would lie outside its range.
    copy.followCount();
    copy.selection = selection;
    copy.selectionValue->setValue(selectionValue->getValue());
}

UStringList::~UStringList()
{
    selectionValue->release();
}

void UStringList::followCount()
{
    // The maximum is the last row: 2 for three rows, and -1 for an empty list, which is also the
    // value for no selection.
    selectionValue->setMax(getCount() - 1);
    setRowCount(getCount());
}

void UStringList::widenFor(const char* text)
{
    // Without a horizontal bar the column keeps its width. With one it only grows: a text 120 wide
    // asks for 126.
    if (!(getStyle() & kHorizontalBar) || !text)
        return;
    const int32_t w = getListFont().getStringWidth(text) + 6;
    if (columnList->getTotalWidth() < w)
        columnList->setColumnWidth(0, w);
}

// Stores the row only; callers must bring the count up to date afterwards. The position is
// clamped, so in a list of three rows 9 appends and -2 goes to the front.
void UStringList::insertRow(int32_t position, const char* stored, int32_t id)
{
    Row row;
    row.text = stored ? stored : "";
    row.id = id;
    rows.insert(rows.begin() + std::clamp(position, 0, getCount()), std::move(row));
}

void UStringList::addString(const char* text)
{
    insertRow(getCount(), text, 0);
    followCount();
    widenFor(text);
}

void UStringList::insertString(int32_t position, const char* text)
{
    if (position < 0 || position > getCount())
        return;
    insertRow(position, text, 0);
    followCount();
    widenFor(text);
}

// Relies on the rows being in order of their shown texts already. A new text goes before the first
// greater one: with rows B, D and F another D gets 2 and another F gets 3, but another B gets 0.
int32_t UStringList::sortedPosition(const char* shown) const
{
    const bool translate = listFlags & kTranslate;
    auto shownOf = [&](const Row& r) { return translate ? translateLiteral(r.text.text()) : r.text.text(); };
    FTypes::String s(shown);
    // The empty test must come first, because back and front need a row. Input that arrives in
    // order is appended here without a search.
    if (rows.empty() || s.compare(shownOf(rows.back())) >= 0)
        return getCount();
    if (s.compare(shownOf(rows.front())) <= 0)
        return 0;
    for (int32_t i = 0; i < getCount(); ++i)
        if (s.compare(shownOf(rows[size_t(i)])) < 0)
            return i;
    return getCount();
}

void UStringList::addStringSorted(const char* text)
{
    // The place is found by the translation, the text as the user sees it, while the untranslated
    // text is stored for drawCell to translate.
    const char* shown = (listFlags & kTranslate) ? translateLiteral(text) : text;
    insertRow(sortedPosition(shown), text, 0);
    followCount();
    widenFor(text);
}

void UStringList::setStrings(const std::vector<FTypes::String>& texts)
{
    rows.clear();
    int32_t widest = 0;
    for (const FTypes::String& t : texts) {
        insertRow(getCount(), t.text(), 0);
        widest = std::max(widest, getListFont().getStringWidth(t.text()) + 6);
    }
    if ((getStyle() & kHorizontalBar) && columnList->getTotalWidth() < widest)
        columnList->setColumnWidth(0, widest);
    followCount();
}

void UStringList::setString(int32_t row, const char* text)
{
    widenFor(text);
    if (row < 0 || row >= getCount())
        return;
    rows[size_t(row)].text = text ? text : "";
    redrawRow(row);
}

const char* UStringList::getString(int32_t row) const
{
    return row >= 0 && row < getCount() ? rows[size_t(row)].text.text() : "";
}

void UStringList::removeString(int32_t row)
{
    if (row < 0 || row >= getCount())
        return;
    // Read before followCount, which lowers the maximum and can move the value off the removed
    // row.
    const bool wasSelected = selectionValue->getValue() == row;
    rows.erase(rows.begin() + row);
    // If the last row is removed, the loop below has nothing to do and this alone drops its bit.
    selection.clear(row);
    // Later rows move up: their selection bits follow.
    for (int32_t i = row; i < getCount(); ++i) {
        if (selection.isSet(i + 1))
            selection.set(i);
        else
            selection.clear(i);
    }
    followCount();
    if (wasSelected)
        tellSelection(-1, false);
}

bool UStringList::removeAllStrings()
{
    rows.clear();
    selection.clearAll();
    const bool wasSelected = selectionValue->getValue() != -1;
    selectionValue->setMax(-1);
    setRowCount(0);
    if (wasSelected) {
        // Lowering the maximum has moved the value already.
        selectionValue->setValue(-1);
        // tellSelection would see no move here and stay silent, so the target is told directly.
        selectionValue->notifyTarget();
    }
    return true;
}

int32_t UStringList::getSelectedIndex() const
{
    return selectionValue->getValue();
}

void UStringList::setSelectedIndex(int32_t row)
{
    tellSelection(row, true);
}

// The value's dependents and its target hear of a change; with always also
// of the same row again (an edit of the selected row).
void UStringList::tellSelection(int32_t row, bool always)
{
    const int32_t old = selectionValue->getValue();
    selectionValue->setValue(row);
    const bool moved = selectionValue->getValue() != old;
    // Setting an equal value counts as no move, so the dependents are told by hand.
    if (always && !moved)
        selectionValue->changed(kChanged);
    if (always || moved)
        selectionValue->notifyTarget();
}

void UStringList::setTarget(CmObject* target, int32_t tag)
{
    selectionValue->setTarget(target, tag);
}

void UStringList::select(int32_t row)
{
    UMatrixView::select(row);
    if (row >= 0 && row < getCount())
        tellSelection(row, false);
}

void UStringList::deselect(int32_t row)
{
    UMatrixView::deselect(row);
    tellSelection(-1, false);
}

void UStringList::deselectAll()
{
    UMatrixView::deselectAll();
    tellSelection(-1, false);
}

// With keys.

UStringListWithTranslation::UStringListWithTranslation(const FTypes::Rect& frame, int32_t style, const char* title)
    : UStringList(frame, uint64_t(int64_t(style)), 0, title)
{
}

UStringListWithTranslation* UStringListWithTranslation::clone() const
{
    auto* copy = new UStringListWithTranslation(getFrame(), int32_t(cloneStyle()), headerTitle());
    copyRowsTo(*copy);
    // The row ids are indexes into the keys, so the copied rows need the same keys in the same
    // order.
    copy->keys = keys;
    return copy;
}

void UStringListWithTranslation::addStringWithKey(const char* text, bool translate, const char* key)
{
    // A translated text keeps its original as the key; otherwise the caller's key is stored. The
    // shown form goes into the row, because this list is made without the translate flag and
    // drawing does not translate it.
    const char* shown = translate ? translateLiteral(text) : text;
    const char* storedKey = translate ? text : key;
    // The id is the index the key is about to get, so it is taken before the key is appended. The
    // third text added has id 2 even if sorting puts it in row 0.
    insertRow(sortedPosition(shown), shown, int32_t(keys.size()));
    keys.emplace_back(storedKey ? storedKey : "");
    setRowCount(getCount());
    selectionValue->setMax(getCount() - 1);
}

const char* UStringListWithTranslation::getText(int32_t row, bool shown) const
{
    if (row < 0 || row >= getCount())
        return nullptr;
    if (shown)
        return rows[size_t(row)].text.text();
    // Keys are found by id, not by row, since sorting moves rows. removeString leaves the keys in
    // place, which keeps the ids of the other rows valid.
    const int32_t id = rows[size_t(row)].id;
    return id >= 0 && id < int32_t(keys.size()) ? keys[size_t(id)].text() : nullptr;
}

void UStringListWithTranslation::removeAll()
{
    keys.clear();
    removeAllStrings();
}

// The list box.

bool UListBoxDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    if (column != 0)
        return false;
    port.drawStringInRect(getRowText(row), rect, 1, 3);
    return true;
}

bool UListBoxDef::selectRow(int32_t row)
{
    // While this flag is up, the box's update skips its full redraw.
    box->selecting = true;
    UValue* value = box->getValue();
    // Rows count from 0 and values from the minimum: with a minimum of 10, row 3 sets 13.
    value->setValue(value->getMin() + row);
    box->selecting = false;
    return true;
}

const char* UListBoxDef::getRowText(int32_t row)
{
    UValue* value = box->getValue();
    // The text lives in the definition, so the returned pointer holds until the next call.
    value->toStringFor(value->getMin() + row, text);
    return text.text();
}

UListBox::UListBox(const FTypes::Rect& frame, uint64_t style, const char* title, UValue* value)
    : UControl(frame, title, value ? value : new UIntValue)
{
    matrix = new UMatrixView(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()), style | UMatrixView::kTypeAhead,
                             new UListBoxDef(this), stringListColumns(title), 16, 0);
    matrix->setAttachment(kAttachMask);
    addView(matrix);
    const int32_t h = stringListScheme()->getMetric(7);
    matrix->setRowHeight(h);
    matrix->setStepSize(-1, h);
    synchronize();
    matrix->makeCellVisible(0, getValue()->getValue() - getValue()->getMin());
}

UListBox* UListBox::clone() const
{
    return new UListBox(getFrame(), matrix->getMatrixStyle() & ~uint64_t(UMatrixView::kHeaderMade),
                        getName()[0] ? getName() : nullptr, getValue());
}

void UListBox::synchronize()
{
    UValue* value = getValue();
    // Both ends of the range count, so 0 to 4 gives five rows. A string list value is asked for
    // its own count instead.
    int32_t count = value->getMax() - value->getMin() + 1;
    if (auto* strings = cmCast<UStringListValue>(value))
        count = strings->getCount();
    matrix->setRowCount(std::max(count, 0));
    const int32_t row = value->getValue() - value->getMin();
    if (matrix->getFirstSelected() != row) {
        matrix->deselectAll();
        matrix->select(row);
    }
    int32_t widest = 0;
    const UFont& font = stringListScheme()->getFont(9);
    for (int32_t v = value->getMin(); v <= value->getMax(); ++v) {
        FTypes::String text;
        value->toStringFor(v, text);
        widest = std::max(widest, font.getStringWidth(text.text()));
    }
    if (matrix->getColumnList()->getTotalWidth() < widest + 6)
        matrix->getColumnList()->setColumnWidth(0, widest + 6);
}

void UListBox::update(CmObject* sender, int32_t message)
{
    if (sender && sender == getValue() && message == kChanged) {
        // The old flag is restored afterwards, so an update that arrives during selectRow does not
        // end its selecting state early.
        const bool wasSelecting = selecting;
        selecting = true;
        synchronize();
        selecting = wasSelecting;
        if (!wasSelecting)
            redrawRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
        changed(kChanged);
        return;
    }
    UControl::update(sender, message);
}

// The panel.

namespace {

FUnknown* newStringListPanel()
{
    return static_cast<IStringListPanel*>(new UStringListPanel);
}

void registerStringListPanel()
{
    FHostClasses::registerClass(IStringListPanel::iid, &newStringListPanel);
}

const FStartupRegistration stringListPanelRegistration(&registerStringListPanel);

} // namespace

int32_t UStringListPanel::queryInterface(const FUID& id, void** obj)
{
    if (id == IStringListPanel::iid) {
        // The reference belongs to the caller, who must release it.
        addRef();
        *obj = static_cast<IStringListPanel*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

UStringListPanel::~UStringListPanel()
{
    // A window still on screen stays open after the panel is gone.
    if (window && !window->isVisible())
        window->close();
}

int32_t UStringListPanel::open(const char* title)
{
    if (window)
        return 1;
    window = new UWindow(FTypes::Rect(0, 0, 500, 500), title, 0xD2);
    const int32_t m = window->getScheme() ? window->getScheme()->getMetric(0) : 0;
    list = new UStringList(FTypes::Rect(m, m, window->getWidth() - m, window->getHeight() - m), 0x13, 0, nullptr);
    list->setAttachment(UView::kAttachMask);
    window->addView(list);
    window->moveOnScreen();
    return 0;
}

int32_t UStringListPanel::show(bool visible)
{
    // Until open has made the window and list, the calls that need them answer kNotOpen, while
    // getCount answers 0.
    if (!window)
        return kNotOpen;
    if (visible)
        window->show();
    else
        window->hide();
    return 0;
}

int32_t UStringListPanel::addString(const char* text)
{
    if (!list)
        return kNotOpen;
    list->addString(text);
    return 0;
}

int32_t UStringListPanel::removeAll()
{
    if (!list)
        return kNotOpen;
    list->removeAllStrings();
    return 0;
}

int32_t UStringListPanel::getCount() const
{
    return list ? list->getCount() : 0;
}
