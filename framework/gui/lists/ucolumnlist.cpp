/*
 * Keeps an ordered set of columns and runs the header that shows them. A column is addressed by
 * its number, which a move leaves alone, by its position in the list, or by its index among the
 * visible ones. Setters for width, order, visibility and sorting report through notify, and the
 * header, a dependent of the list, answers with a redraw. Mouse movement picks the column to
 * resize, click or drag, and the following press acts on that choice. Order, widths and visibility
 * can be saved under a setup name and are restored by number.
 */
#include "framework/gui/lists/ucolumnlist.h"

#include "framework/base/cmbitset.h"
#include "framework/core/fdefaults.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/usprite.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdio>

CM_IMPLEMENT_CLASS(UColumn, CmObject)
CM_IMPLEMENT_CLASS(UColumnList, CmObject)
CM_IMPLEMENT_CLASS(UColumnView, UView)

UColumn::UColumn() = default;

// A minWidth of -1 makes the starting width the minimum too: with width 80, setColumnWidth then
// refuses anything under 80.
UColumn::UColumn(int32_t width, const char* name, int32_t minWidth, bool translate, const char* tip)
    : width(width)
    , minWidth(minWidth == -1 ? width : minWidth)
    , name(name ? name : "")
    , tip(tip ? tip : "")
    , flags(translate ? 0x3 : 0x13)
{
    updateTitle();
}

// Has to run again after a change of name or flags, since the title is kept apart from the name.
// An empty translation falls back to the name.
void UColumn::updateTitle()
{
    if ((flags & kLiteralTitle) || name.isEmpty()) {
        title = name;
        return;
    }
    const char* t = translateLiteral(name.text());
    title = (t && *t) ? t : name.text();
}

bool UColumn::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("Width", width);
    list.setIntAttribute("MinWidth", minWidth);
    list.setIntAttribute("Number", number);
    list.setIntAttribute("Flags", flags);
    list.setString("Name", name, true);
    list.setString("Tip", tip, true);
    return true;
}

// The title isn't among the stored entries, so it is rebuilt once name and flags are in. A width
// that can't be read becomes 100, a minimum width 50.
bool UColumn::loadAttributes(FAttributes& list)
{
    if (!list.getInt("Width", width))
        width = 100;
    if (!list.getInt("MinWidth", minWidth))
        minWidth = 50;
    list.getInt("Number", number);
    list.getInt("Flags", flags);
    name = list.getString("Name") ? list.getString("Name") : "";
    tip = list.getString("Tip") ? list.getString("Tip") : "";
    updateTitle();
    return true;
}

UColumnList::UColumnList(int32_t flags)
    : flags(int16_t(flags))
{
}

// Clones each column, so widths, flags and numbers of the copy change independently. The new list
// owns the references of the clones.
UColumnList::UColumnList(const UColumnList& other)
    : CmObject(other)
    , flags(other.flags)
    , sortColumn(other.sortColumn)
{
    for (UColumn* c : other.columns)
        columns.push_back(c->clone());
}

UColumnList& UColumnList::operator=(const UColumnList& other)
{
    // Without this test removeAllColumns would empty the source before it is cloned.
    if (this == &other)
        return *this;
    removeAllColumns();
    for (UColumn* c : other.columns)
        columns.push_back(c->clone());
    flags = other.flags;
    sortColumn = other.sortColumn;
    widthProvider = other.widthProvider;
    return *this;
}

UColumnList::~UColumnList()
{
    removeAllColumns();
}

// Columns are handed over as clones, so the attributes don't share objects with the live list.
// They are appended in the order of their positions.
bool UColumnList::storeAttributes(FAttributes& list) const
{
    for (UColumn* c : columns)
        list.appendObject("Columns", c->clone(), true);
    list.setIntAttribute("Flags", flags);
    list.setIntAttribute("SortingCol", sortColumn);
    return true;
}

bool UColumnList::loadAttributes(FAttributes& list)
{
    removeAllColumns();
    list.resetList("Columns");
    while (CmObject* o = list.getNextObject("Columns")) {
        // The reading hands over a reference.
        if (auto* c = cmCast<UColumn>(o))
            columns.push_back(c);
        else
            o->release();
    }
    // Both start at 0 and are read as 32 bits before being narrowed to 16.
    int32_t f = 0, s = 0;
    list.getInt("Flags", f);
    list.getInt("SortingCol", s);
    flags = int16_t(f);
    sortColumn = int16_t(s);
    return true;
}

// An ability needs the list's flag and no objection in the call: with kSorts set on the list, a
// column is sortable unless kNotSortable is passed, and without kSorts it isn't either way.
// kFixedWidth is looked at if widthFlag is true, as addColumn passes it; insertColumn and
// prependColumn pass false.
void UColumnList::applyCallFlags(UColumn* column, int32_t callFlags, bool widthFlag) const
{
    column->setFlag(UColumn::kMovable, !(callFlags & kFixedPlace) && (flags & kDefaultMovable));
    column->setFlag(UColumn::kSortable, !(callFlags & kNotSortable) && (flags & kSorts));
    column->setFlag(UColumn::kHideable, !(callFlags & kAlwaysVisible) && (flags & kDefaultHideable));
    if (widthFlag && (callFlags & kFixedWidth))
        column->setFlag(UColumn::kFixedWidth, true);
}

UColumn* UColumnList::addColumn(int32_t width, const char* name, int32_t minWidth, int32_t callFlags,
                                const char* tip)
{
    // A negative width asks for one measured from the name: text 60 wide gives 71. Without a
    // scheme the text counts as 0 wide, which leaves 11.
    if (width < 0) {
        if (!name)
            return nullptr;
        UScheme* scheme = UScheme::getApplicationScheme();
        width = (scheme ? scheme->getFont(11).getStringWidth(name) : 0) + 11;
        if (width <= 0 || (scheme && scheme->getFont(11).getStringWidth(name) + 11 <= 0))
            return nullptr;
    }
    if (width == 0)
        return nullptr;
    const bool translate = (callFlags & kNoTranslate) ? false : (flags & kDefaultTranslate);
    auto* column = new UColumn(width, name, minWidth, translate, tip);
    // Numbers start at 0, so a column added to a list of three gets 3. The list holds the
    // reference, and the caller receives a borrowed pointer.
    column->number = getCount();
    applyCallFlags(column, callFlags, true);
    columns.push_back(column);
    return column;
}

UColumn* UColumnList::insertColumn(int32_t position, int32_t width, const char* name, int32_t minWidth,
                                   int32_t callFlags, const char* tip)
{
    if (width <= 0 || position < 0 || position > getCount())
        return nullptr;
    const bool translate = (callFlags & kNoTranslate) ? false : (flags & kDefaultTranslate);
    auto* column = new UColumn(width, name, minWidth, translate, tip);
    applyCallFlags(column, callFlags, false);
    // Makes room by raising the numbers of the columns from position on: inserting at 1 among 0,
    // 1, 2 gives 0, the new 1, then 2 and 3. The loop goes by place in the list, not by number.
    for (int32_t i = position; i < getCount(); ++i)
        columns[size_t(i)]->number++;
    column->number = position;
    columns.insert(columns.begin() + position, column);
    return column;
}

UColumn* UColumnList::prependColumn(int32_t width, const char* name, int32_t minWidth, int32_t callFlags,
                                    const char* tip)
{
    if (width <= 0)
        return nullptr;
    // Here all numbers move up by one, whatever the order of the columns, which frees 0 for the
    // new one.
    for (UColumn* c : columns)
        c->number++;
    const bool translate = (callFlags & kNoTranslate) ? false : (flags & kDefaultTranslate);
    auto* column = new UColumn(width, name, minWidth, translate, tip);
    applyCallFlags(column, callFlags, false);
    column->number = 0;
    columns.insert(columns.begin(), column);
    return column;
}

// Empties the member before releasing, so code run by a release finds an empty list instead of
// pointers to destroyed columns.
void UColumnList::removeAllColumns()
{
    std::vector<UColumn*> old;
    old.swap(columns);
    for (UColumn* c : old)
        c->release();
}

// Drops the list's reference, which may destroy the column. The other columns keep their numbers;
// removeVisibleColumn is the call that closes the gap.
bool UColumnList::removeColumn(UColumn* column)
{
    auto it = std::find(columns.begin(), columns.end(), column);
    if (it == columns.end())
        return false;
    columns.erase(it);
    column->release();
    return true;
}

bool UColumnList::removeVisibleColumn(int32_t visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= getCount())
        return false;
    UColumn* column = getVisibleColumn(visibleIndex);
    if (!column)
        return false;
    // Closes the gap in the numbers: taking 1 out of 0, 1, 2, 3 leaves 0, 1, 2. This has to happen
    // before removeColumn, whose release may destroy the column compared with.
    for (UColumn* c : columns)
        if (c->number > column->number)
            c->number--;
    return removeColumn(column);
}

int32_t UColumnList::getVisibleCount() const
{
    return int32_t(std::count_if(columns.begin(), columns.end(), [](UColumn* c) { return c->isVisible(); }));
}

int32_t UColumnList::getTotalWidth() const
{
    int32_t total = 0;
    for (UColumn* c : columns)
        if (c->isVisible())
            total += c->width;
    return total;
}

UColumn* UColumnList::getColumnAt(int32_t position) const
{
    return position >= 0 && position < getCount() ? columns[size_t(position)] : nullptr;
}

int32_t UColumnList::getPosition(const UColumn* column) const
{
    auto it = std::find(columns.begin(), columns.end(), column);
    return it == columns.end() ? -1 : int32_t(it - columns.begin());
}

UColumn* UColumnList::findColumn(int32_t number) const
{
    for (UColumn* c : columns)
        if (c->number == number)
            return c;
    return nullptr;
}

// Compares the untranslated name, not the title shown in the header.
UColumn* UColumnList::findColumnByName(const char* name) const
{
    for (UColumn* c : columns)
        if (c->name.compare(name ? name : "") == 0)
            return c;
    return nullptr;
}

UColumn* UColumnList::getVisibleColumn(int32_t visibleIndex) const
{
    int32_t i = 0;
    // The index advances just for visible columns, because && skips the i++ for hidden ones.
    for (UColumn* c : columns)
        if (c->isVisible() && i++ == visibleIndex)
            return c;
    return nullptr;
}

int32_t UColumnList::getVisibleColumnNumber(int32_t visibleIndex) const
{
    UColumn* c = getVisibleColumn(visibleIndex);
    return c ? c->number : -1;
}

int32_t UColumnList::getVisibleIndex(int32_t number) const
{
    int32_t i = 0;
    for (UColumn* c : columns) {
        if (!c->isVisible())
            continue;
        if (c->number == number)
            return i;
        ++i;
    }
    return -1;
}

// Hidden columns before the position add nothing: with widths 50, 30 hidden and 70, position 2
// spans 50 to 120. The column asked for counts with its width even when it is hidden itself.
bool UColumnList::getSpanAt(int32_t position, int32_t& start, int32_t& end) const
{
    if (position < 0 || position >= getCount())
        return false;
    start = 0;
    for (int32_t i = 0; i < position; ++i)
        if (columns[size_t(i)]->isVisible())
            start += columns[size_t(i)]->width;
    end = start + columns[size_t(position)]->width;
    return true;
}

bool UColumnList::getColumnSpan(int32_t number, int32_t& start, int32_t& end) const
{
    UColumn* c = findColumn(number);
    return c && getSpanAt(getPosition(c), start, end);
}

// A right edge belongs to the next column: with widths 50 and 70, x 49 gives 0, 50 gives 1 and 120
// gives -1. A negative x isn't rejected and falls to the first visible column.
int32_t UColumnList::getVisibleIndexAt(int32_t x) const
{
    int32_t sum = 0, i = 0;
    for (UColumn* c : columns) {
        if (!c->isVisible())
            continue;
        sum += c->width;
        if (sum > x)
            return i;
        ++i;
    }
    return -1;
}

// The -1 for no hit passes through, as no visible column matches index -1.
int32_t UColumnList::getColumnNumberAt(int32_t x) const
{
    return getVisibleColumnNumber(getVisibleIndexAt(x));
}

// The event bits are set around the call of changed, so a dependent can tell from getFlags what
// happened. The three are cleared afterwards, including a kSortChanged left by hideColumn. Passing
// 0 reports a plain change.
void UColumnList::notify(int32_t passingFlags)
{
    flags = int16_t(flags | passingFlags);
    changed(kChanged);
    flags = int16_t(flags & ~(kSortChanged | kDirectionChanged | kVisibilityChanged));
}

// Sends no notification itself. When the sort column goes, sorting falls back to number 0, and
// kSortChanged stays in flags for the caller's notify to deliver.
void UColumnList::hideColumn(UColumn* column)
{
    column->setFlag(UColumn::kVisible, false);
    if (column->number == sortColumn) {
        sortColumn = 0;
        flags = int16_t(flags | kSortChanged);
    }
}

bool UColumnList::setColumnVisible(int32_t number, bool visible)
{
    UColumn* column = findColumn(number);
    if (!column)
        return false;
    // A column that can't be hidden is wanted visible whatever was asked, so a request to hide a
    // shown one ends at the next test with false.
    const bool wanted = (column->flags & UColumn::kHideable) ? visible : true;
    if (column->isVisible() == wanted)
        return false;
    if (wanted)
        column->setFlag(UColumn::kVisible, true);
    else
        hideColumn(column);
    notify(kVisibilityChanged);
    return true;
}

// Bits stand for column numbers, not positions. The changes are applied first and reported by one
// notify, so dependents aren't called for each column.
bool UColumnList::applyVisibility(const CmBitSet& set)
{
    bool any = false;
    for (UColumn* c : columns) {
        const bool wanted = (c->flags & UColumn::kHideable) ? set.isSet(c->number) : true;
        if (wanted == c->isVisible())
            continue;
        any = true;
        if (wanted)
            c->setFlag(UColumn::kVisible, true);
        else
            hideColumn(c);
    }
    if (any)
        notify(kVisibilityChanged);
    else
        flags = int16_t(flags & ~kSortChanged);
    return true;
}

// A width under the minimum is refused, not clamped. Dragging and double-clicking clamp on their
// own and set the width directly.
bool UColumnList::setColumnWidth(int32_t number, int32_t width)
{
    UColumn* c = findColumn(number);
    if (!c || width < c->minWidth)
        return false;
    c->width = width;
    notify(0);
    return true;
}

// Raising the minimum above the current width widens the column: width 60 with a new minimum of 80
// becomes 80. A change is reported just in that case.
bool UColumnList::setColumnMinWidth(int32_t number, int32_t minWidth)
{
    UColumn* c = findColumn(number);
    if (!c)
        return false;
    c->minWidth = minWidth;
    if (c->width < minWidth) {
        c->width = minWidth;
        notify(0);
    }
    return true;
}

// The target is the final position: moving 0 to 2 in A, B, C gives B, C, A. Every column in the
// range, hidden ones included, has to be movable, since all of them shift, so one fixed column in
// between stops the move. Numbers stay as they are, and sortColumn still means the same column.
bool UColumnList::moveColumn(int32_t from, int32_t to)
{
    UColumn* column = getColumnAt(from);
    if (from == to || !column || !(column->flags & UColumn::kMovable) || getCount() < 2 || to < 0
        || to >= getCount())
        return false;
    for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i)
        if (!(columns[size_t(i)]->flags & UColumn::kMovable))
            return false;
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, column);
    notify(0);
    return true;
}

// The counterpart of applyVisibility, with bits by column number. An empty list leaves the set
// untouched and gives false.
bool UColumnList::getVisibleSet(CmBitSet& set) const
{
    if (columns.empty())
        return false;
    set.setSize(getCount());
    set.clearAll();
    for (UColumn* c : columns)
        if (c->isVisible())
            set.set(c->number);
    return true;
}

// A new column starts ascending, while the same one again flips the direction: from another sort
// column, calls with 2, 2 and 1 give 2 ascending, 2 descending, 1 ascending.
void UColumnList::sortBy(int32_t number)
{
    int32_t passing = kSortChanged;
    if (sortColumn != number) {
        sortColumn = int16_t(number);
        flags = int16_t(flags & ~kDescending);
    } else {
        flags = int16_t(flags ^ kDescending);
        passing |= kDirectionChanged;
    }
    notify(passing);
}

// Rebuilds the order from the stored entries: columns 0, 1, 2 with entries for 2 and 0 become 2,
// 0, 1. A matched column leaves rest, so a repeated number finds nothing the second time, and
// columns without an entry follow at the end in their old order. Pointers just move between the
// vectors, so no reference changes hands, and no notification is sent.
void UColumnList::restoreLayout(const char* setupName)
{
    if (!setupName || !*setupName || !gDefaultPool)
        return;
    auto* stored = cmCast<FAttributes>(gDefaultPool->getObject(setupName, kSetupKey, nullptr, 0));
    if (!stored)
        return;
    stored->resetIterators();
    std::vector<UColumn*> rest;
    rest.swap(columns);
    while (FAttributes* entry = stored->getNextSubAttributes("columns")) {
        int32_t number = 0;
        if (entry->getInt("number", number)) {
            auto it = std::find_if(rest.begin(), rest.end(), [&](UColumn* c) { return c->number == number; });
            if (it != rest.end()) {
                UColumn* c = *it;
                entry->getInt("width", c->width);
                int32_t visible = 0;
                if (entry->getInt("visible", visible))
                    c->setFlag(UColumn::kVisible, visible != 0);
                columns.push_back(c);
                rest.erase(it);
            }
        }
        entry->release();
    }
    columns.insert(columns.end(), rest.begin(), rest.end());
}

// No position is written: the order of the entries records it, and restoreLayout relies on that.
void UColumnList::storeLayout(const char* setupName) const
{
    if (!setupName || !*setupName || !gDefaultPool)
        return;
    auto* stored = new FAttributes;
    for (UColumn* c : columns) {
        auto* entry = new FAttributes;
        entry->setIntAttribute("width", c->width);
        entry->setIntAttribute("number", c->number);
        entry->setIntAttribute("visible", c->isVisible() ? 1 : 0);
        stored->appendSubAttributes("columns", entry);
    }
    gDefaultPool->setObject(setupName, kSetupKey, stored, 0);
}

// The header.

UColumnView::UColumnView()
{
    if (UScheme* scheme = UScheme::getApplicationScheme())
        font = scheme->getFont(11);
}

// The references keep list and content alive, and being a dependent is what brings their changes
// to update. The setters and the destructor undo both steps together.
UColumnView::UColumnView(const FTypes::Rect& frame, UColumnList* list, UView* content)
    : UView(frame)
    , contentView(content)
    , columnList(list)
{
    if (UScheme* scheme = getScheme())
        font = scheme->getFont(11);
    if (columnList) {
        columnList->incRef();
        columnList->addDependent(this);
    }
    if (contentView) {
        contentView->incRef();
        contentView->addDependent(this);
    }
}

// The copy shares list and content with the original and registers itself with both, so it
// receives their changes in its own right.
UColumnView::UColumnView(const UColumnView& other)
    : UView(other)
    , contentView(other.contentView)
    , columnList(other.columnList)
    , font(other.font)
    , setupName(other.setupName)
    , state(other.state)
{
    if (columnList) {
        columnList->incRef();
        columnList->addDependent(this);
    }
    if (contentView) {
        contentView->incRef();
        contentView->addDependent(this);
    }
}

UColumnView::~UColumnView()
{
    // The layout has to be saved before the list's reference is given up, since that release may
    // destroy the columns being read.
    if (columnList && !setupName.isEmpty())
        columnList->storeLayout(setupName.text());
    if (columnList) {
        columnList->removeDependent(this);
        columnList->release();
    }
    if (contentView) {
        contentView->removeDependent(this);
        contentView->release();
    }
}

void UColumnView::setColumnList(UColumnList* list)
{
    if (list == columnList)
        return;
    if (columnList) {
        columnList->removeDependent(this);
        columnList->release();
    }
    columnList = list;
    if (columnList) {
        columnList->incRef();
        columnList->addDependent(this);
    }
    if (isAttached())
        refresh();
}

void UColumnView::setContentView(UView* view)
{
    if (view == contentView)
        return;
    // The new view is retained before the old one is released, so it survives even if the old one
    // held its last reference.
    if (view) {
        view->incRef();
        view->addDependent(this);
    }
    if (contentView) {
        contentView->removeDependent(this);
        contentView->release();
    }
    contentView = view;
}

// The name is kept because the destructor saves the layout under it. The columns have to be in the
// list already, since the stored entries are matched against them.
void UColumnView::restoreSetup(const char* name)
{
    setupName = name ? name : "";
    if (columnList)
        columnList->restoreLayout(setupName.text());
}

// While updates are deferred this just invalidates; resizeDrag uses that to get one redraw for
// each step.
void UColumnView::refresh()
{
    invalidate();
    if (!isUpdateDeferred() && isVisible())
        if (UWindow* window = getWindow())
            window->redrawWindow(true);
}

void UColumnView::update(CmObject* sender, int32_t message)
{
    // Testing sender first keeps a null sender from matching a missing list. The message doesn't
    // matter here: whatever the list reports leads to a redraw.
    if (sender && sender == columnList) {
        refresh();
        return;
    }
    if (sender && sender == contentView && message == kLayoutChanged && columnList) {
        // The header follows the content's width, with 30 more when fewer than two columns are
        // visible: content of 200 with one column gives 230. The comparison below avoids setting
        // the same frame again.
        int32_t wanted = contentView->getFrame().getWidth() + (columnList->getVisibleCount() < 2 ? 30 : 0);
        if (wanted != getFrame().getWidth()) {
            FTypes::Rect r = getFrame();
            r.right = r.left + wanted;
            setFrame(r, true);
        }
        return;
    }
    UView::update(sender, message);
}

namespace {

// The picture of a column being moved: its title in a frame on the window's ground.
void columnViewDrawImage(UDrawPort* port, USprite* image)
{
    // The sprite carries the header as owner data and the column's number as owner value, as
    // clickColumn passes them. The column is looked up at each drawing, and a missing one costs
    // just the title.
    auto* header = static_cast<UColumnView*>(image->getOwnerData());
    UColumn* column = header && header->getColumnList() ? header->getColumnList()->findColumn(image->getOwnerValue())
                                                        : nullptr;
    FTypes::Rect r = image->getRect();
    r.left += 1;
    r.top += 1;
    UWindow* window = header ? header->getWindow() : nullptr;
    if (UBrush* ground = window ? window->getBackground() : nullptr)
        port->setBrush(*ground);
    port->fillRect(r);
    FTypes::Rect clip;
    port->getClipRect(clip);
    FTypes::Rect textClip = r;
    textClip.right -= 5;
    port->setClipRect(textClip);
    if (header)
        port->setFont(header->getFont());
    if (column)
        port->drawStringInRect(column->title.text(), r, 1, 5);
    // The full clip comes back before the framing, or the narrowed one would cut off the right
    // edge of the frame.
    port->setClipRect(clip);
    UPen pen(0);
    pen.width = 2;
    port->setPen(pen);
    port->frameRect(r);
}

} // namespace

bool UColumnView::draw(const FTypes::Rect& update)
{
    if (!columnList)
        return true;
    UDrawPort port(this);
    // The ground under the cells, unless the holding scroll view draws it.
    UScrollView* holder = nullptr;
    UView* v = getParent();
    // The search stops at the nearest scroll view or after three ancestors. If none is found, the
    // header paints the ground itself.
    for (int32_t level = 0; v && level < 3 && !holder; ++level, v = v->getParent())
        holder = cmCast<UScrollView>(v);
    if (!holder || !(holder->getStyle() & UScrollView::kNoBitCopy))
        if (UWindow* window = getWindow())
            if (UBrush* ground = window->getBackground()) {
                port.setBrush(*ground);
                port.fillRect(update);
            }
    port.setFont(font);
    UScheme* scheme = getScheme() ? getScheme() : UScheme::getCurrent();
    const FTypes::Rect client = getClientRect();
    const int32_t visible = columnList->getVisibleCount();
    if (visible == 0) {
        scheme->drawHeaderCell(port, client, 0);
    } else if (visible == 1) {
        // A single visible column fills the whole header, whatever its own width.
        scheme->drawHeaderCell(port, client, 0);
        scheme->drawHeaderText(port, client, columnList->getVisibleColumn(0)->title.text());
    } else {
        FTypes::Rect clip;
        port.getClipRect(clip);
        int32_t x = 0;
        for (int32_t i = 0; i < visible; ++i) {
            UColumn* c = columnList->getVisibleColumn(i);
            FTypes::Rect cell(x, client.top, x + c->width, client.bottom);
            // The previous pass left the clip narrowed to its title, so the full one is restored
            // before this cell is painted.
            port.setClipRect(clip);
            scheme->drawHeaderCell(port, cell, 0);
            FTypes::Rect titleRect = cell;
            if ((columnList->getFlags() & UColumnList::kSorts) && c->number == columnList->getSortColumn()) {
                // The indicator sits in a square as wide as the cell is high, inset by a quarter:
                // in a cell 20 high at x 100 it runs from 105 to 115, and the title starts at 120.
                const int32_t h = cell.getHeight();
                const FTypes::Rect indicator(x + h / 4, cell.top + h / 4, x + h - h / 4, cell.bottom - h / 4);
                scheme->drawSortIndicator(port, indicator, (columnList->getFlags() & UColumnList::kDescending) != 0);
                titleRect.left += h;
            }
            FTypes::Rect textClip = cell;
            textClip.right -= 5;
            port.setClipRect(textClip);
            scheme->drawHeaderText(port, titleRect, c->title.text());
            x = cell.right;
            if (x > client.right)
                break;
        }
        port.setClipRect(clip);
        // Columns that end short of the right edge leave a rest, which is painted as a cell
        // without a title.
        if (x < client.right)
            scheme->drawHeaderCell(port, FTypes::Rect(x, client.top, client.right, client.bottom), 0);
    }
    return UView::draw(update);
}

bool UColumnView::onMouseMove(const FTypes::Point& p)
{
    // The choice is frozen while a press is being handled, since the code handling it works on the
    // chosen column.
    if ((state & kPressing) || !columnList || !(columnList->getFlags() & UColumnList::kInteractive)
        || columnList->getCount() < 2)
        return true;
    // Taken before the reset below, so that the cursor is set when the kind of zone changes and
    // not on each movement.
    const bool hadResize = resizeColumn != nullptr;
    const bool hadMovable = hotColumn && (hotColumn->flags & UColumn::kMovable);
    resizeColumn = nullptr;
    hotColumn = nullptr;
    UColumn* tipColumn = nullptr;
    const int32_t listFlags = columnList->getFlags();
    int32_t x0 = 0;
    for (int32_t i = 0; i < columnList->getVisibleCount(); ++i) {
        UColumn* c = columnList->getVisibleColumn(i);
        const int32_t x1 = x0 + c->width;
        if (x0 <= p.x && p.x <= x1)
            tipColumn = c;
        // The edge is tested before the cell body, so near an edge resizing wins over moving or
        // sorting. The strip reaches kEdgeGrab to both sides, which lets a column be grabbed from
        // just inside its right neighbour.
        if (x1 - kEdgeGrab <= p.x && p.x <= x1 + kEdgeGrab && !(c->flags & UColumn::kFixedWidth)) {
            resizeColumn = c;
            break;
        }
        if ((((listFlags & UColumnList::kDefaultMovable) && (c->flags & UColumn::kMovable))
             || ((listFlags & UColumnList::kSorts) && (c->flags & UColumn::kSortable)))
            && x0 < p.x && p.x < x1) {
            hotColumn = c;
            break;
        }
        if (p.x < x1 + kEdgeGrab)
            break;
        x0 = x1;
    }
    const bool movable = hotColumn && (hotColumn->flags & UColumn::kMovable);
    if (resizeColumn && !hadResize)
        setCursor(8);
    else if (!resizeColumn && movable && !hadMovable)
        setCursor(5);
    else if (!resizeColumn && !movable && (hadResize || hadMovable))
        setCursor(-1);
    if (tipColumn) {
        if (tipColumn->tip.isEmpty()) {
            setTooltip(tipColumn->title.text());
        } else {
            char text[512];
            // A longer text is cut to the 511 characters that fit beside the terminator.
            std::snprintf(text, sizeof text, "%s (%s)", tipColumn->title.text(),
                          translateLiteral(tipColumn->tip.text()));
            setTooltip(text);
        }
    }
    return true;
}

bool UColumnView::onMouseLeave(const FTypes::Point&)
{
    // A drag can take the mouse out of the view, and its column has to stay chosen until the press
    // ends.
    if (state & kPressing)
        return true;
    if (resizeColumn || hotColumn)
        setCursor(-1);
    resizeColumn = hotColumn = nullptr;
    return true;
}

// Acts on the column the last onMouseMove picked. Dragging runs its own loop inside this call, so
// kPressing covers the whole gesture and is cleared on the way out.
bool UColumnView::onMouseDown(const FTypes::Point& p)
{
    state |= kPressing;
    UWindowServices& services = UWindowServices::get();
    if (resizeColumn) {
        if (services.isDoubleClick()) {
            if (IColumnWidthProvider* provider = columnList ? columnList->getWidthProvider() : nullptr) {
                // A double click on the edge takes the width the provider reports, raised to the
                // minimum if it is smaller.
                const int32_t w = std::max(provider->getColumnWidth(resizeColumn->number), resizeColumn->minWidth);
                if (w != resizeColumn->width) {
                    resizeColumn->width = w;
                    columnList->notify(0);
                }
            }
        } else {
            resizeDrag();
        }
    } else if (columnList && (columnList->getFlags() & (UColumnList::kDefaultMovable | UColumnList::kSorts))) {
        clickColumn(p);
    }
    state &= ~kPressing;
    return true;
}

void UColumnView::resizeDrag()
{
    UWindowServices& services = UWindowServices::get();
    UColumn* column = resizeColumn;
    const int32_t startWidth = column->width;
    FTypes::Point start;
    getMousePosition(start);
    while (getMouseButtons() && services.trackIdle()) {
        FTypes::Point p;
        getMousePosition(p);
        // Measured from the start of the drag, not from the last step, so the edge meets the mouse
        // again after clamping: with start 80 and minimum 50, offsets of -60 and then -10 give 50
        // and 70.
        const int32_t w = std::max(startWidth + p.x - start.x, column->minWidth);
        if (w != column->width) {
            column->width = w;
            UWindow* window = getWindow();
            // Deferring turns the refresh caused by notify into mere invalidation, and the window
            // is then redrawn once with the new width.
            if (window)
                window->setUpdateDeferred(true);
            columnList->notify(0);
            if (window) {
                window->setUpdateDeferred(false);
                window->redrawWindow(true);
            }
        }
    }
}

void UColumnView::clickColumn(const FTypes::Point& p)
{
    if (!columnList || columnList->getCount() < 2 || !hotColumn)
        return;
    UWindowServices& services = UWindowServices::get();
    bool drag = true;
    if ((columnList->getFlags() & UColumnList::kSorts) && (hotColumn->flags & UColumn::kSortable)) {
        // For a sortable column the gesture decides: without a drag it is a click, which sorts. A
        // column that can't be sorted goes straight on to the move.
        drag = services.checkDragStart();
        if (!drag) {
            columnList->sortBy(hotColumn->number);
            return;
        }
    }
    if (!(hotColumn->flags & UColumn::kMovable))
        return;
    int32_t x0 = 0, x1 = 0;
    const int32_t from = columnList->getPosition(hotColumn);
    columnList->getSpanAt(from, x0, x1);
    // The column's picture follows the mouse along the header.
    const FTypes::Point start(p.x, 0);
    auto* image = new USprite(this, FTypes::Rect(x0, 0, x1, getHeight()), hotColumn->number, columnViewDrawImage,
                              start, this);
    image->moveTo(nullptr, start);
    image->show(nullptr, nullptr);
    FTypes::Point last = p;
    while (getMouseButtons() && services.trackIdle()) {
        FTypes::Point m;
        getMousePosition(m);
        FTypes::Rect visible;
        if (getVisibleRect(visible) && (m.x < visible.left || m.x >= visible.right)) {
            // Beyond the visible part the picture is hidden while the header scrolls to the mouse,
            // then shown at the new place.
            image->hide(nullptr);
            makeRectVisible(FTypes::Rect(m.x, 0, m.x + 1, 1));
            image->moveTo(nullptr, FTypes::Point(m.x, 0));
            image->show(nullptr, nullptr);
        } else if (m.x != last.x) {
            image->moveTo(nullptr, FTypes::Point(m.x, 0));
        }
        last = m;
    }
    image->hide(nullptr);
    image->release();
    const int32_t d = last.x - p.x;
    if (d == 0)
        return;
    // The target is where the column's left edge was dropped, and k counts the columns that start
    // at or before it. Hidden ones count in k but add no width, as moveColumn takes positions in
    // the full list.
    const int32_t target = x0 + d;
    int32_t k = 0, sum = 0;
    for (int32_t i = 0; i < columnList->getCount(); ++i) {
        if (sum > target)
            break;
        ++k;
        UColumn* c = columnList->getColumnAt(i);
        if (c->isVisible())
            sum += c->width;
    }
    // When the column moves right, k counts it too, so one is taken off. With four columns of 50,
    // dragging the first by 60 gives target 60, k 2 and position 1; dragging the last by -70 gives
    // target 80, k 2 and position 2. Dragging the second by 5 yields its own position, which
    // moveColumn refuses.
    columnList->moveColumn(from, from < k ? k - 1 : k);
}
