/*
 * Holds what the tree viewers share: it maps rows to entries, draws an entry, and turns mouse,
 * key, drop and edit commands into changes of the selection and the tree. Places are worked out on
 * demand: resolvePosition() walks a fresh row iterator from the top, and the viewer class supplies
 * that iterator and the row geometry used by hit tests, scrolling and drawing. Tree changes run as
 * commands or, for folders flagged as loaded, as direct calls followed by a deferred change
 * notice, which comes back through update() and remeasures the view. The informer is shared
 * between viewers and carries icons, permission flags and the drop target. One edit control at a
 * time lies over a row; setEditControl() ends the old one before installing the next.
 */
#include "framework/editor/gtreeviewerbase.h"

#include "framework/base/cmarray.h"
#include "framework/commands/gaction.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreecommand.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/gtreeselection.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/upopupwindow.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Lets other code end a running trackSelection() loop, which tests it after each step. A new
// tracking clears it first, so a value left from before has no effect.
bool GTreeViewerBase::gStopSelectionTracking = false;

namespace {

// Tags of the edit controls' values, so that a posted reset finds its own control.
int32_t gTreeViewerEditTag = -1000;
// Set while an edit control is installed or removed.
bool gTreeViewerEditGuard = false;
// The rect of the last rename, shared by all viewers.
URect gTreeViewerRenameRect;

// What the type-ahead walks: the rows and the name of the current one.
struct GTreeViewerTypeAhead
{
    // Owned by the walk: next() replaces it when it wraps round, select() deletes it.
    GTreeIterator* rows = nullptr;
    // Backs the text pointer that first() and next() return, so that pointer holds until the next
    // call on the same walk.
    FString name;
};

} // namespace

GTreeViewerBase::GTreeViewerBase() = default;

// Registers in two places: with the informer as a viewer, and with its tree as a dependent, which
// is what brings tree changes to update(). The destructor undoes both. A null informer is accepted
// and leaves the viewer without tree and columns.
GTreeViewerBase::GTreeViewerBase(const FTypes::Rect& frame, GTreeInformer* i, bool forFolder)
    : GViewer(frame, nullptr)
    , informer(i)
{
    if (informer) {
        informer->incRef();
        informer->addViewer(this);
        if (GTree* tree = informer->getTree())
            tree->addDependent(this);
    }
    setFocusable(true);
    selection = new GTreeSelection(this);
    columns = new UColumnList(3);
    // The new list's first reference belongs to the viewer. If the informer describes no columns,
    // the list is released and columns stays null, which the rest of the code takes as one plain
    // area without column spans. Outside a folder viewer the first column is pinned in place.
    if (informer && informer->describeColumns(nullptr, *columns, forFolder)) {
        columns->addDependent(this);
        if (!forFolder && columns->getCount() > 0)
            columns->getColumnAt(0)->setFlag(UColumn::kMovable, false);
    } else {
        columns->decRef();
        columns = nullptr;
    }
}

// The copy shares the informer and the column list but takes its own references and registrations
// on both, since its destructor will give them back separately.
GTreeViewerBase::GTreeViewerBase(const GTreeViewerBase& other)
    : GViewer(other)
    , informer(other.informer)
    , style(other.style)
    , columns(other.columns)
    , focus(other.focus)
    , editColumn(other.editColumn)
    , keySelector(nullptr)
    , leftMargin(other.leftMargin)
    , topMargin(other.topMargin)
{
    if (informer) {
        informer->incRef();
        informer->addViewer(this);
        if (GTree* tree = informer->getTree())
            tree->addDependent(this);
    }
    if (columns) {
        columns->incRef();
        columns->addDependent(this);
    }
    // A key selector holds the viewer it was made for, so the copy needs one of its own; sharing
    // the pointer would send the copy's keys to the original.
    if (other.keySelector)
        keySelector = new UKeySelector(this);
}

// The order matters. The edit control goes first, because ending it can still commit through the
// informer. Posted messages are cancelled next, so that a pending ResetEditControl isn't delivered
// to a destroyed viewer. Then the informer and the columns are let go.
GTreeViewerBase::~GTreeViewerBase()
{
    setEditControl(nullptr);
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    if (informer) {
        if (GTree* tree = informer->getTree())
            tree->removeDependent(this);
        informer->removeViewer(this);
        // Counted after this viewer has left the list: once no viewer remains to show the
        // highlight, the shared drop target is cleared.
        if (informer->getDropTarget() && informer->countViewers() == 0)
            informer->setDropTarget(nullptr);
        informer->decRef();
        informer = nullptr;
    }
    setColumns(nullptr);
    if (keySelector)
        keySelector->decRef();
}

GTree* GTreeViewerBase::getTree() const
{
    return informer ? informer->getTree() : nullptr;
}

GSelection* GTreeViewerBase::createSelection()
{
    return new GTreeSelection(this);
}

// The size is measured after the base class has attached the view, because updateContentSize()
// needs the parent to set the frame and to stretch to its size.
bool GTreeViewerBase::onAttach(UView* parent)
{
    bool result = GViewer::onAttach(parent);
    updateContentSize(true, true);
    return result;
}

// Gives a 9 by 9 box to the left of the given point. For a point at 60, 32 the box runs from 46 to
// 55 across and from 35 to 44 down.
void GTreeViewerBase::getExpanderRect(const FTypes::Point& p, FTypes::Rect& out)
{
    out = FTypes::Rect(p.x + 5 - 19, p.y + 3, p.x + 14 - 19, p.y + 12);
}

// Adds up the widths of the visible columns before the name column. With a hidden column of 50 and
// a visible one of 80 in front of it, the answer is 80. If the name column isn't in the list, the
// result is the width of the visible columns together.
int32_t GTreeViewerBase::getNameColumnOffset() const
{
    if (!columns || !informer)
        return 0;
    const int32_t name = informer->getNameColumn();
    int32_t sum = 0;
    for (int32_t i = 0; i < columns->getCount(); ++i) {
        UColumn* c = columns->getColumnAt(i);
        if (c->number == name)
            break;
        if (c->isVisible())
            sum += c->width;
    }
    return sum;
}

// Picks the cheapest redraw for one changed entry. An entry without a row here needs nothing. Bit
// 0x200 on a loaded entry means a new content size; bit 0x100 asks for drawing, of the whole view
// if rows may have moved and of the single row otherwise.
void GTreeViewerBase::redrawChangedEntry(GTreeEntry* entry, int32_t message)
{
    GTreePosition position;
    position.entry = entry;
    if (!resolvePosition(position))
        return;
    const bool loaded = entry->hasFlag(GTreeEntry::kLoaded);
    if (loaded && (message & 0x200))
        updateContentSize(true, true);
    if (message & 0x100) {
        if ((loaded && (message & 0x200)) || entry->hasFlag(GTreeEntry::kResorted))
            redraw();
        else
            redrawRow(position, true, false);
    }
}

// Counts by walking the rows, so the cost grows with the tree; callers that need the number
// several times keep it in a local.
int32_t GTreeViewerBase::getRowCount()
{
    GTreeIterator* rows = createRowIterator();
    if (!rows)
        return 0;
    int32_t count = 0;
    while (rows->next())
        ++count;
    delete rows;
    return count;
}

// Completes a position from either half. A non-null entry is what is searched for, and the row is
// then ignored; with a null entry the row number decides. On success entry, row and depth are
// filled in together. On failure the position is left as it was. The walk is linear, so a call per
// row makes a loop quadratic.
bool GTreeViewerBase::resolvePosition(GTreePosition& position)
{
    GTreeIterator* rows = createRowIterator();
    if (!rows)
        return false;
    bool found = false;
    int32_t row = 0;
    while (!rows->isDone()) {
        GTreeEntry* e = rows->current();
        if (position.entry ? e == position.entry : row == position.row) {
            position.entry = e;
            position.row = row;
            position.depth = rows->getDepth();
            found = true;
            break;
        }
        rows->next();
        ++row;
    }
    delete rows;
    return found;
}

bool GTreeViewerBase::getPositionRect(GTreePosition& position, FTypes::Rect& out)
{
    return resolvePosition(position) && getEntryRect(position, out);
}

// Answers -1 for null and for an entry that has no row now, for instance inside a collapsed
// folder. The null test is needed because resolvePosition() would otherwise search by row number.
int32_t GTreeViewerBase::getRowOfEntry(GTreeEntry* entry)
{
    GTreePosition position;
    position.entry = entry;
    return entry && resolvePosition(position) ? position.row : -1;
}

// Either output may be null if the caller doesn't want it, and neither is written when no row lies
// under the point.
bool GTreeViewerBase::entryAtPoint(const FTypes::Point& p, GTreeEntry** entry, int32_t* row)
{
    GTreePosition position;
    if (!positionAt(p, position))
        return false;
    if (entry)
        *entry = position.entry;
    if (row)
        *row = position.row;
    return true;
}

// The row number comes from the geometry alone and stays in the result even if no entry is there.
// Below the last row the caller gets false, a null entry and the row that would be at that height.
bool GTreeViewerBase::positionAt(const FTypes::Point& p, GTreePosition& out)
{
    out = GTreePosition();
    out.row = getRowAt(p.y);
    return out.row >= 0 && resolvePosition(out);
}

// The point comes in the scroll view's coordinates. It goes through window coordinates into those
// of the viewer, which move with the scrolling, and a point outside the viewer's client rect
// counts as a miss.
bool GTreeViewerBase::hitTest(UScrollView* scrollView, const FTypes::Point& p, GTreeEntry** entry, int32_t* row)
{
    auto* viewer = scrollView ? cmCast<GTreeViewerBase>(scrollView->getClientView()) : nullptr;
    if (!viewer)
        return false;
    FTypes::Point local = p;
    scrollView->localToWindow(local);
    viewer->windowToLocal(local);
    if (!viewer->getClientRect().pointInside(local))
        return false;
    return viewer->entryAtPoint(local, entry, row);
}

// Takes a reference of its own, so the caller keeps the one it has. Passing the present list
// returns false and changes nothing; null drops the list, which is how the destructor releases it.
bool GTreeViewerBase::setColumns(UColumnList* list)
{
    if (list == columns)
        return false;
    if (columns) {
        columns->removeDependent(this);
        columns->decRef();
    }
    columns = list;
    if (columns) {
        if (columns->getCount() > 0 && isKindOf("GTreeViewer"))
            columns->getColumnAt(0)->setFlag(UColumn::kMovable, false);
        columns->incRef();
        columns->addDependent(this);
    }
    if (isAttached()) {
        updateContentSize(true, false);
        redraw();
    }
    return true;
}

bool GTreeViewerBase::isEditingAllowed() const
{
    return informer && !(informer->getInformerFlags() & GTreeInformer::kNoRename);
}

bool GTreeViewerBase::isMovingAllowed() const
{
    return informer && !(informer->getInformerFlags() & GTreeInformer::kNoMove);
}

// The informer stores the opposite, a flag that forbids, hence the negation. Because the flag
// lives in the informer, the setting holds for its other viewers too.
void GTreeViewerBase::setEditingAllowed(bool state)
{
    if (informer)
        informer->setInformerFlags(GTreeInformer::kNoRename, !state);
}

void GTreeViewerBase::setMovingAllowed(bool state)
{
    if (informer)
        informer->setInformerFlags(GTreeInformer::kNoMove, !state);
}

// The viewer doesn't redraw here. The change notice reaches it as a dependent of the tree, and
// update() then measures and redraws.
void GTreeViewerBase::expandAll(bool expand)
{
    if (GTree* tree = getTree()) {
        tree->expandAll(expand);
        tree->changed(1);
    }
}

// Sorts notices by sender: the tree, the column list, the edit control, then the edit control's
// value. What matches none of them goes to the base class.
void GTreeViewerBase::update(CmObject* sender, int32_t message)
{
    GTree* tree = getTree();
    if (sender && sender == tree) {
        auto* treeSelection = cmCast<GTreeSelection>(selection);
        // The selected entries are gathered here and struck off as the walk over the tree meets
        // them. What remains at the end is no longer in the tree. The check compares pointers
        // without looking into the entries, since an entry that is gone may not be read.
        std::vector<CmObject*> left;
        if (treeSelection) {
            CmIterator* it = treeSelection->getEntries().newIterator();
            while (!it->isDone())
                left.push_back(it->next());
            delete it;
        }
        bool focusMet = focus == nullptr;
        GTreeIterator walk(tree, GTreeIterator::kAll | GTreeIterator::kDescend);
        while (!walk.isDone()) {
            GTreeEntry* e = walk.next();
            if (e == focus)
                focusMet = true;
            left.erase(std::remove(left.begin(), left.end(), e), left.end());
            // Stops early once the focus and the whole selection have been found, which spares
            // most of the walk in the usual case where nothing selected has left the tree.
            if (left.empty() && focusMet)
                break;
        }
        if (!focusMet)
            focus = nullptr;
        // A single missing entry clears the whole selection, not just the part that is gone.
        if (!left.empty() && selection)
            selection->removeAll();
        updateContentSize(true, true);
        redraw();
        return;
    }
    if (sender && sender == columns) {
        if (columns->getFlags() & UColumnList::kSortChanged) {
            if (tree && tree->getRoot()) {
                const int32_t b = columns->getSortColumn();
                // The sign carries the direction and the size is the column plus one, so that
                // column 0 can be told apart in both directions. Column 2 gives 3 ascending and,
                // as ~2, -3 descending; column 0 gives 1 and -1.
                tree->getRoot()->setSortKey(
                    int16_t((columns->getFlags() & UColumnList::kDescending) ? ~b : b + 1));
                tree->sortAll();
            }
        } else
            updateContentSize(false, false);
        redraw();
        return;
    }
    if (editControl && sender == editControl) {
        // The control is the sender and still in the middle of its call, so it isn't removed here.
        // A message is posted instead, carrying the value's tag to identify the control and a mark
        // if the value was disabled, which means cancelled. Without a messenger the message is
        // just released.
        if (message != 2 && !(style & kMovingCellEditor)) {
            auto* control = cmCast<UControl>(editControl);
            UValue* value = control ? control->getValue() : nullptr;
            auto* reset = new FMessage("ResetEditControl");
            reset->setInt("Tag", value ? value->getTag() : 0);
            if (value && !value->isEnabled())
                reset->setInt("Canceled", 1);
            if (gMessenger)
                gMessenger->post(static_cast<CmObject*>(this), reset);
            else
                reset->decRef();
        }
        return;
    }
    if (editControl && message != 2) {
        auto* control = cmCast<UControl>(editControl);
        // A notice from the value itself, not from the control, carries new text; the control
        // stays in place and the rename is tried at once.
        if (control && sender == control->getValue()) {
            commitRename(editControl);
            return;
        }
    }
    GViewer::update(sender, message);
}

// Writes the edited name back. It works for controls set up by beginRename(), recognised by the
// marker, and for the name column; other cell edits pass through without effect.
void GTreeViewerBase::commitRename(UView* owner)
{
    auto* control = cmCast<UControl>(owner);
    GTree* tree = getTree();
    if (!control || !tree || !editEntry || renameMarker != kRenameMarker || editColumn != informer->getNameColumn())
        return;
    FTypes::String text;
    control->getValue()->toString(text);
    FString oldName;
    tree->getEntryName(editEntry, oldName);
    // Cleared before the text is looked at, so that a second notice from the same control finds
    // nothing to commit, even if this attempt ends early.
    renameMarker = -1;
    if (text.isEmpty() || std::strcmp(oldName.text(), text.text()) == 0)
        return;
    GTreeEntry* entry = editEntry;
    // An entry that stands for an object asks the informer to rename the object first. If that is
    // refused, the entry keeps its old name too, so the two don't drift apart.
    if (entry->getObject() && !informer->renameObject(entry->getObject(), text.text()))
        return;
    entry->setName(text.text());
    bool whole = false;
    GTreeEntry* parent = entry->getParentEntry();
    // In a sorting tree the new name can move the entry among its siblings. Then the rows between
    // the old and the new place shift as well, and redrawing one row would not do.
    if ((tree->getFlags() & GTree::kSortsEntries) && parent) {
        parent->resortChild(tree, entry);
        whole = true;
    }
    updateContentSize(true, true);
    if (entry->hasFlag(GTreeEntry::kLoaded))
        whole = true;
    // If no rows moved, this viewer repaints the strip of the edited row across its full width.
    // The other viewers on the same informer redraw completely, and this one joins them when the
    // whole view is stale.
    if (!whole && hasCommitRect)
        invalidRect(FTypes::Rect(0, commitRect.top, getWidth(), commitRect.bottom));
    for (int32_t i = 0; i < informer->countViewers(); ++i)
        if (auto* v = cmCast<UView>(informer->getViewer(i)); v && (v != this || whole))
            v->redraw();
}

void GTreeViewerBase::fillBackground(UDrawPort& port, const FTypes::Rect& r)
{
    port.setBrush(informer->getBackgroundBrush());
    port.fillRect(r);
}

// Tells how much room the icon takes before the name. The informer's answer for the object decides
// first: 1 means there is one, -1 means none, not even for a folder, and anything else leaves it
// to the entry's own icon. A folder without an icon still gets the cell, for the drawn folder
// shape.
int32_t GTreeViewerBase::getIconWidth(GTreeEntry* entry)
{
    if ((style & kNoIcons) || !entry || !informer)
        return 0;
    UBitmap* icon = nullptr;
    if (CmObject* object = entry->getObject()) {
        const int32_t answer = informer->getObjectIcon(object, false, icon);
        if (answer == 1)
            return kIconWidth;
        if (answer == -1)
            return 0;
    }
    if (informer->getEntryIcon(entry, false, icon))
        return kIconWidth;
    return entry->isFolder() ? kIconWidth : 0;
}

// Looks for an icon in the same order as getIconWidth(): object, entry, then the folder shape.
// Entries without object and icon of their own take the informer's current or default icon. False
// means that nothing was drawn.
bool GTreeViewerBase::drawIcon(UDrawDevice& port, const FTypes::Point& p, GTreeEntry* entry)
{
    if (style & kNoIcons)
        return true;
    // The open look marks the current folder. With kAlwaysExpanded it isn't used, whatever the
    // flag on the entry says.
    const bool open = entry->hasFlag(GTreeEntry::kCurrent) && !(style & kAlwaysExpanded);
    UBitmap* icon = nullptr;
    int32_t answer = 0;
    if (CmObject* object = entry->getObject()) {
        answer = informer->getObjectIcon(object, open, icon);
        if (answer == 0 && informer->getEntryIcon(entry, open, icon))
            answer = 1;
    } else if (!informer->getEntryIcon(entry, open, icon)) {
        icon = (open && informer->getCurrentIcon()) ? informer->getCurrentIcon() : informer->getDefaultIcon();
        answer = 0;
    }
    if (icon) {
        UIconDict::drawIconInCell(port, icon, FTypes::Rect(p.x, p.y, p.x + kIconWidth, p.y + kRowHeight));
        return true;
    }
    if (entry->isFolder() && answer != -1) {
        drawFolderIcon(port, p, open);
        return true;
    }
    return false;
}

// Uses the icon dictionary when it has a fitting icon and otherwise draws the folder from polygons
// and lines, with points given relative to the cell's corner.
void GTreeViewerBase::drawFolderIcon(UDrawDevice& port, const FTypes::Point& p, bool open)
{
    UIconDict* dict = UIconDict::get();
    if (UBitmap* icon = dict ? (open ? dict->getOpenFolderIcon() : dict->getFolderIcon()) : nullptr) {
        UIconDict::drawIconInCell(port, icon, FTypes::Rect(p.x, p.y, p.x + kIconWidth, p.y + kRowHeight));
        return;
    }
    auto polygon = [&](std::initializer_list<FTypes::Point> points) {
        UPolygon poly;
        for (const FTypes::Point& q : points)
            poly.addPoint(FTypes::Point(p.x + q.x, p.y + q.y));
        port.setBrush(UBrush(informer->getLookColor(4)));
        port.fillPolygon(poly);
        port.setPen(UPen(10));
        port.framePolygon(poly);
    };
    auto line = [&](int32_t palette, std::initializer_list<FTypes::Point> points) {
        port.setPen(UPen(palette));
        bool firstPoint = true;
        for (const FTypes::Point& q : points) {
            FTypes::Point at(p.x + q.x, p.y + q.y);
            if (firstPoint)
                port.moveTo(at);
            else
                port.lineTo(at);
            firstPoint = false;
        }
    };
    polygon({ { 3, 14 }, { 17, 14 }, { 17, 5 }, { 8, 5 }, { 8, 2 }, { 3, 2 }, { 3, 14 } });
    if (!open)
        line(1, { { 17, 6 }, { 4, 6 }, { 4, 12 } });
    line(0, { { 3, 13 }, { 16, 13 }, { 16, 6 } });
    // Drawn last so that the open flap covers part of the folder's body.
    if (open)
        polygon({ { 3, 14 }, { 0, 8 }, { 14, 8 }, { 17, 14 }, { 3, 14 } });
}

// Draws icon, selection bar, name and focus frame, and returns the width used, 0 without a tree or
// entry. The plain flag leaves out the bar. The static drawingSelection is set for the drawing of
// the name and may still be true on return, so callers reset it.
int32_t GTreeViewerBase::drawEntry(UDrawDevice& port, const FTypes::Rect& rect, GTreeEntry* entry, bool plain,
                                   bool frameFocus)
{
    GTree* tree = getTree();
    if (!tree || !entry)
        return 0;
    FString name;
    const bool hasName = tree->getEntryName(entry, name);
    const int32_t d = getIconWidth(entry);
    int32_t width = d;
    if (hasName) {
        port.setFont(informer->getEntryFont());
        const int32_t w = informer->getEntryFont().getStringWidth(name.text());
        if (plain)
            GTreeInformer::drawingSelection = false;
        else if ((selection && selection->contains(entry)) || informer->getDropTarget() == entry) {
            GTreeInformer::drawingSelection = true;
            const bool target = informer->getDropTarget() == entry;
            port.setBrush(UBrush(informer->getLookColor(target ? 3 : 1)));
            // The bar starts behind the icon, which keeps its normal look. If the icon took 20
            // pixels and the name 50, the bar would end 75 to the right of the rect's left edge,
            // and so would the focus frame, since the width is 74 and the frame adds one.
            port.fillRect(FTypes::Rect(rect.left + d, rect.top, rect.left + d + w + 5, rect.bottom));
        } else
            GTreeInformer::drawingSelection = false;
        port.setFont(informer->getEntryFont());
        FTypes::Rect text = rect;
        if (d > 0) {
            drawIcon(port, FTypes::Point(rect.left, rect.top), entry);
            text.left += d;
        }
        port.drawStringInRect(name.text(), text, UDrawDevice::kAlignLeft, 3);
        width = d + w + 4;
    } else if (d > 0)
        drawIcon(port, FTypes::Point(rect.left, rect.top), entry);
    if (frameFocus && entry == focus && width > 0 && hasFocus()) {
        port.setPen(UPen(informer->getLookColor(0)));
        port.frameRect(FTypes::Rect(rect.left + d, rect.top, rect.left + width + 1, rect.bottom));
    }
    return width;
}

// Repaints one entry at its present place. If updates are deferred or the viewer is transparent,
// it can't paint directly, as the ground below isn't its own; the area, grown by a pixel on each
// side, is invalidated instead.
void GTreeViewerBase::redrawEntry(UDrawPort& port, GTreeEntry* entry, bool erase, bool plain)
{
    GTreePosition position;
    position.entry = entry;
    FTypes::Rect r;
    if (!getPositionRect(position, r)) {
        GTreeInformer::drawingSelection = false;
        return;
    }
    if (isUpdateDeferred() || (style & kTransparent)) {
        FTypes::Rect grown = r;
        grown.inset(-1);
        invalidRect(grown);
        return;
    }
    // Clearing the background also wipes the grid lines that cross the area, so both kinds are
    // drawn again before the entry.
    if (erase) {
        FTypes::Rect wide = r;
        wide.right += 1;
        fillBackground(port, wide);
        drawColumnLines(port, wide);
        drawRowLines(port, wide);
    }
    drawEntry(port, r, entry, plain, true);
    GTreeInformer::drawingSelection = false;
}

// Entry or row may be missing, the entry as null and the row as a negative number, but not both. A
// complete pair is passed on without the walk over the rows.
void GTreeViewerBase::redrawEntryAt(GTreeEntry* entry, int32_t row, bool erase, bool quiet)
{
    if (!entry && row < 0)
        return;
    GTreePosition position;
    position.entry = entry;
    position.row = row;
    if (!entry || row < 0)
        resolvePosition(position);
    redrawRow(position, erase, quiet);
}

// Draws at once where that is possible and otherwise leaves the rect to the next regular update.
// Nothing happens for a hidden viewer.
bool GTreeViewerBase::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    if (isUpdateDeferred() || (style & kTransparent))
        return invalidRect(r);
    UDrawPort port(this, newViewOffscreen(this, r), &r, 0);
    draw(r);
    return true;
}

// The line sits on the last pixel of its column. With visible columns of 100 and 50 pixels the
// first line is at 99; the one at 149, right of the last column, needs kRightOfLastColumn. With
// fewer than two visible columns there is nothing to divide.
void GTreeViewerBase::drawColumnLines(UDrawPort& port, const FTypes::Rect& r)
{
    if (!(style & kColumnLines) || !columns || columns->getVisibleCount() < 2)
        return;
    port.setPen(UPen(informer->getLookColor(7)));
    int32_t sum = 0;
    const int32_t count = columns->getCount();
    for (int32_t i = 0; i < count; ++i) {
        UColumn* c = columns->getColumnAt(i);
        if (!c->isVisible())
            continue;
        sum += c->width;
        if (i == count - 1 && !(style & kRightOfLastColumn))
            break;
        if (sum >= r.left) {
            port.moveTo(FTypes::Point(sum - 1, r.top));
            port.lineTo(FTypes::Point(sum - 1, r.bottom));
        }
        if (sum > r.right)
            break;
    }
}

void GTreeViewerBase::drawRowLines(UDrawPort& port, const FTypes::Rect& r)
{
    if (!(style & kRowLines))
        return;
    port.setPen(UPen(informer->getLookColor(7)));
    const int32_t rows = getRowCount();
    // Starts at 1, because the line at the top of row n closes the row above it. No line is drawn
    // over the first row, and the last one lies under the final row.
    for (int32_t n = 1; n <= rows; ++n) {
        const int32_t y = getRowTop(n);
        if (y > r.bottom)
            break;
        if (y >= r.top) {
            port.moveTo(FTypes::Point(r.left, y));
            port.lineTo(FTypes::Point(r.right, y));
        }
    }
}

void GTreeViewerBase::onFocus()
{
    if (focus && !(style & kMovingCellEditor) && !isUpdateDeferred() && informer) {
        UDrawPort port(this);
        redrawEntry(port, focus, true, false);
    }
    GViewer::onFocus();
}

// The frame has to disappear while the base class hasn't yet been told of the loss. drawEntry()
// frames the entry that equals focus, so focus is emptied for the one redraw and put back
// afterwards; the viewer remembers its entry for when it gets the keyboard again.
void GTreeViewerBase::onBlur()
{
    if (focus && !(style & kMovingCellEditor) && isVisible() && informer) {
        GTreeEntry* kept = focus;
        focus = nullptr;
        UDrawPort port(this);
        redrawEntry(port, kept, true, false);
        focus = kept;
    }
    GViewer::onBlur();
}

// With an entry, selects it and scrolls to it if asked; an entry without a row leaves everything
// as it was. With null, the focus is dropped, and collapseOld here merely decides whether the old
// entry is repainted without its frame.
void GTreeViewerBase::setFocusEntry(GTreeEntry* entry, bool collapseOld, bool reveal)
{
    if (entry) {
        GTreePosition position;
        position.entry = entry;
        if (resolvePosition(position))
            selectAndReveal(position, reveal);
        return;
    }
    if (isAttached() && collapseOld && focus) {
        GTreeEntry* kept = focus;
        focus = nullptr;
        UDrawPort port(this);
        redrawEntry(port, kept, true, false);
    }
    focus = nullptr;
}

// The common end of keyboard moves, type-ahead and programmed selection. It makes the entry the
// sole selection, and tells the window if the viewer is set to announce it.
void GTreeViewerBase::selectAndReveal(const GTreePosition& position, bool scroll)
{
    if (isAttached() && scroll)
        scrollToRow(position.row);
    FTypes::Rect r;
    getEntryRect(position, r);
    selectEntry(position, r, true);
    if (viewerFlags & kAnnounceSelection)
        notifyEntrySelected(this, position.entry);
}

// Without kMultiSelect a newly selected row replaces the old selection; with it, the row is added.
// False means that there is no such row.
bool GTreeViewerBase::setRowSelected(int32_t row, bool selected)
{
    GTreePosition position;
    position.row = row;
    FTypes::Rect r;
    if (!getPositionRect(position, r))
        return false;
    if (selected)
        selectEntry(position, r, !(style & kMultiSelect));
    else
        deselectEntry(position, r);
    return true;
}

// The message lives on the stack and is delivered directly, so a receiver that needs the viewer or
// the entry later must take them out during the call.
void GTreeViewerBase::notifyEntrySelected(GTreeViewerBase* viewer, GTreeEntry* entry)
{
    UWindow* window = viewer && entry ? viewer->getWindow() : nullptr;
    if (!window)
        return;
    FMessage message("Entry Selected");
    message.setObject("Viewer", viewer, 0);
    message.setObject("Entry", entry, 0);
    window->receiveMessage(&message);
}

// Notices are held back during the rebuild, so that listeners aren't called for each row with a
// half-filled selection. Entries without a row, such as those in collapsed folders, aren't added.
void GTreeViewerBase::selectAll(bool all)
{
    GSelection* s = getSelection();
    s->enableNotify(false);
    s->removeAll();
    if (all)
        if (GTreeIterator* rows = createRowIterator()) {
            while (!rows->isDone())
                s->add(rows->next());
            delete rows;
        }
    s->enableNotify(true);
    redraw();
}

void GTreeViewerBase::scrollToRow(int32_t row)
{
    if (row < 0)
        return;
    // A scroll still waiting in the deferred queue would make the visible rect out of date, so it
    // is carried out before the test.
    if (auto* scroll = cmCast<UScrollView>(findScrollView()))
        if (scroll->getVScrollValue() && gDependencies)
            gDependencies->flushDeferred(scroll->getVScrollValue());
    const int32_t y = getRowTop(row);
    FTypes::Rect visible;
    if (!getVisibleRect(visible))
        return;
    // A row that is fully in view causes no movement. With 16-pixel rows and no top margin, row 10
    // covers 160 to 176; if the view ends at 170 the row is cut and gets scrolled in.
    if (y < visible.top || y + kRowHeight > visible.bottom)
        makeRectVisible(FTypes::Rect(visible.left, y, visible.right, y + kRowHeight));
}

// The result tells whether the column fits into the view at its full width, not whether anything
// moved. A position without a column gives false, a viewer without columns true.
bool GTreeViewerBase::scrollToColumn(int32_t columnPosition)
{
    if (!columns)
        return true;
    int32_t start = 0, end = 0;
    if (!columns->getSpanAt(columnPosition, start, end))
        return false;
    FTypes::Rect visible;
    getVisibleRect(visible);
    if (start >= visible.left && end <= visible.right)
        return visible.getWidth() >= end - start;
    if (getParent() && getParent()->getParent())
        if (auto* scroll = cmCast<UScrollView>(getParent()->getParent())) {
            scroll->setHScrollPosition(start);
            if (gDependencies && scroll->getHScrollValue())
                gDependencies->flushDeferred(scroll->getHScrollValue());
        }
    return visible.getWidth() >= end - start;
}

// Joins the rects of the selected entries that have a row now. The return value is true even if
// there were none, so callers must test the rect for being empty, as startDrag() does.
bool GTreeViewerBase::getSelectionBounds(GSelection* s, FTypes::Rect& out)
{
    out = FTypes::Rect();
    auto* treeSelection = cmCast<GTreeSelection>(s);
    if (!treeSelection)
        return true;
    bool any = false;
    CmIterator* it = treeSelection->getEntries().newIterator();
    while (!it->isDone()) {
        GTreePosition position;
        position.entry = static_cast<GTreeEntry*>(it->next());
        FTypes::Rect r;
        if (getPositionRect(position, r)) {
            if (any)
                out.join(r);
            else
                out = r;
            any = true;
        }
    }
    delete it;
    return true;
}

// Besides telling the informer, the result keeps the mouse handling of the viewer off while an
// edit control is open. Over empty space the informer gets a null entry.
bool GTreeViewerBase::onMouseMove(const FTypes::Point& p)
{
    if ((style & kTellMouseOver) && informer) {
        GTreePosition position;
        positionAt(p, position);
        const int32_t column = columns ? columns->getColumnNumberAt(p.x) : -1;
        informer->mouseOverEntry(position.entry, position.row, column);
    }
    return editControl == nullptr;
}

bool GTreeViewerBase::onMouseEnter(const FTypes::Point&)
{
    return editControl == nullptr;
}

// Null with -1 for row and column tells the informer that the mouse is over no entry any more.
bool GTreeViewerBase::onMouseLeave(const FTypes::Point&)
{
    if ((style & kTellMouseOver) && informer)
        informer->mouseOverEntry(nullptr, -1, -1);
    return true;
}

// The style bit and the selector change together: the bit is the setting, the selector does the
// work and is what onKeyDown() tests.
void GTreeViewerBase::setTypeAhead(bool on)
{
    if (on) {
        style |= kTypeAhead;
        if (!keySelector)
            keySelector = new UKeySelector(this);
    } else {
        style &= ~kTypeAhead;
        if (keySelector) {
            keySelector->decRef();
            keySelector = nullptr;
        }
    }
}

// Sends the window a value change with the given tag, as a pressed button would. The value is gone
// when the call returns.
void GTreeViewerBase::fireAction(int32_t tag)
{
    UWindow* window = getWindow();
    if (!window)
        return;
    UValue value;
    value.setTag(tag);
    value.setValue(1);
    window->update(&value, 1);
}

// The key counts as handled even if the row doesn't exist, so it isn't offered to others.
bool GTreeViewerBase::selectRowFromKeys(int32_t row)
{
    GTreePosition position;
    position.row = row;
    if (resolvePosition(position))
        selectAndReveal(position, true);
    return true;
}

// Type-ahead sees the key first; what it doesn't take is tried as a navigation key.
bool GTreeViewerBase::onKeyDown(const UKeyCode& key)
{
    if (keySelector && keySelector->onKey(key))
        return true;
    return handleKey(key);
}

// Returns true for keys it has used up and false for those that others may still handle. Keys that
// need a starting row select the first one if there is no focus.
bool GTreeViewerBase::handleKey(const UKeyCode& key)
{
    const int32_t vk = key.virtualKey;
    const int32_t mods = key.modifiers;
    auto firstRow = [&]() -> bool {
        GTreeIterator* rows = createRowIterator();
        if (!rows)
            return false;
        const bool any = !rows->isDone();
        delete rows;
        return any ? selectRowFromKeys(0) : true;
    };
    if ((vk == 11 || vk == 13) && mods == 0) {
        if (focus) {
            arrowKey(vk == 11);
            return true;
        }
        return firstRow();
    }
    if ((vk == 10 || vk == 9) && mods == 0) {
        const int32_t count = getRowCount();
        if (count == 0)
            return true;
        const int32_t row = vk == 10 ? 0 : count - 1;
        GTreePosition position;
        position.row = row;
        if (!resolvePosition(position) || position.entry == focus)
            return true;
        return selectRowFromKeys(row);
    }
    switch (vk) {
    case 4:
        // With kReturnFires the action is sent but the key is still reported as unhandled;
        // otherwise it opens the editor on the focus entry.
        if (style & kReturnFires) {
            fireAction(1);
            return false;
        }
        if (focus) {
            editFocus();
            return true;
        }
        return false;
    case 6:
        if (UWindow* window = getWindow(); window && window->isKindOf("UPopupWindow")) {
            window->close();
            return true;
        }
        return false;
    case 12:
    case 14:
    case 15:
    case 16: {
        const bool extend = mods == UKeyCode::kShift && (style & kMultiSelect);
        if (mods != 0 && !extend)
            return false;
        // Moving on ends an open edit first, and a value that is still enabled gets committed by
        // that. It happens before the rows are counted, since a commit can change them.
        setEditControl(nullptr);
        if (!focus)
            return firstRow();
        FTypes::Rect visible;
        getVisibleRect(visible);
        const int32_t page = (vk == 15 || vk == 16) ? visible.getHeight() / kRowHeight : 1;
        const int32_t count = getRowCount();
        if (extend) {
            auto* treeSelection = cmCast<GTreeSelection>(selection);
            if (!treeSelection || treeSelection->getEntries().getCount() == 0)
                return true;
            // The first selected entry acts as the fixed end and the last one as the moving end.
            // With the fixed end at row 3 and the moving end at 5, code 14 adds row 6, while 12
            // deselects row 5 and so shrinks the range. With the ends at 5 and 3 it is the
            // reverse: 12 adds row 2 and 14 deselects row 3.
            auto* head = static_cast<GTreeEntry*>(treeSelection->getEntries().at(0));
            auto* tail = static_cast<GTreeEntry*>(
                treeSelection->getEntries().at(treeSelection->getEntries().getCount() - 1));
            const int32_t headRow = getRowOfEntry(head);
            const int32_t tailRow = getRowOfEntry(tail);
            if (tailRow < 0)
                return true;
            // A fixed end without a row, in a collapsed folder for instance, has the row -1 and is
            // treated as if it didn't lie above.
            const bool headSeen = headRow >= 0 && headRow <= tailRow;
            int32_t row = tailRow;
            bool add = true;
            if (vk == 12) {
                add = !headSeen || tail == head;
                row = add ? tailRow - 1 : tailRow;
            } else if (vk == 14) {
                add = headSeen;
                row = add ? tailRow + 1 : tailRow;
            }
            if (row < 0 || row >= count)
                return true;
            GTreePosition position;
            position.row = row;
            FTypes::Rect r;
            if (!getPositionRect(position, r))
                return true;
            scrollToRow(row);
            if (add)
                selectEntry(position, r, false);
            else
                deselectEntry(position, r);
            return true;
        }
        const int32_t i = getRowOfEntry(focus);
        if (i < 0)
            return true;
        int32_t row = i;
        if (vk == 12)
            row = i - 1;
        else if (vk == 14)
            row = i + 1;
        else if (vk == 15)
            row = (i == 0 || page == 0) ? i : i - std::min(page, i);
        else
            row = std::min(i + page, count - 1);
        if (row >= 0 && row < count && row != i)
            selectRowFromKeys(row);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// An entry without a name yields empty text, not null, because null tells the type-ahead that
// there are no rows.
const char* gTreeViewerTypeAheadName(GTree* tree, GTreeViewerTypeAhead* walk)
{
    walk->name.assign("");
    if (GTreeEntry* e = walk->rows->current())
        tree->getEntryName(e, walk->name);
    return walk->name.text();
}

} // namespace

// Starts the walk at the focus entry, or at the first row if the focus is null or has no row. The
// walk is allocated here and handed over as the context; select() must be called to free it. With
// no rows the answer is null and the context isn't touched.
const char* GTreeViewerBase::first(int32_t& index, void*& context)
{
    GTreeIterator* rows = createRowIterator();
    if (!rows)
        return nullptr;
    if (rows->isDone()) {
        delete rows;
        return nullptr;
    }
    index = 0;
    if (focus) {
        while (!rows->isDone() && rows->current() != focus) {
            rows->next();
            ++index;
        }
        if (rows->isDone()) {
            delete rows;
            rows = createRowIterator();
            index = 0;
        }
    }
    auto* walk = new GTreeViewerTypeAhead;
    walk->rows = rows;
    context = walk;
    return gTreeViewerTypeAheadName(getTree(), walk);
}

const char* GTreeViewerBase::next(int32_t& index, void*& context)
{
    auto* walk = static_cast<GTreeViewerTypeAhead*>(context);
    if (!walk)
        return nullptr;
    // After the last row the walk goes on at row 0 with a new iterator, so names below and above
    // the focus are both reached. It doesn't end by itself as long as there are rows; the caller
    // has to notice that it has come round.
    walk->rows->next();
    ++index;
    if (walk->rows->isDone()) {
        delete walk->rows;
        walk->rows = createRowIterator();
        index = 0;
        if (!walk->rows || walk->rows->isDone())
            return nullptr;
    }
    return gTreeViewerTypeAheadName(getTree(), walk);
}

// Finishes the walk and must be called even without a match, as it frees the context. A negative
// index means no match. Otherwise the entry is taken from the walk's current place, and the index
// isn't used to find it.
void GTreeViewerBase::select(int32_t index, void*& context)
{
    auto* walk = static_cast<GTreeViewerTypeAhead*>(context);
    if (walk && index >= 0 && walk->rows && !walk->rows->isDone()) {
        GTreePosition position;
        position.entry = walk->rows->current();
        if (resolvePosition(position))
            selectAndReveal(position, true);
    }
    if (walk) {
        delete walk->rows;
        delete walk;
    }
    context = nullptr;
}

// Handles the edit commands, the posted end of an edit, and the context menu's selection; other
// messages go to the base class.
int32_t GTreeViewerBase::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("Interpret") || message->isName("CanInterpret")) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action || !cmNameEquals(action->getCategory(), "Edit"))
            return GViewer::receiveMessage(message);
        return interpretEdit(message, message->isName("CanInterpret"));
    }
    if (message->isName("ResetEditControl")) {
        auto* control = cmCast<UControl>(editControl);
        if (!control)
            return 1;
        UValue* value = control->getValue();
        // The message was posted, so another control may have taken the place of its sender by
        // now. Tags differ from one control to the next, and a stale message is dropped here.
        if (value && message->getInt("Tag") != value->getTag())
            return 1;
        // Disabling the value is the sign for setEditControl() to remove the control without
        // committing it.
        if (message->getInt("Canceled") > 0 && value)
            value->setEnabled(false);
        setEditControl(nullptr);
        if (UWindowServices::get().getMouseButtons() == 0)
            editRow = -1;
        return 1;
    }
    if (message->isName("ContextMenu")) {
        if (UInputState::getEventMouseButtons() == UInputState::kSecondaryButton && message->hasAttribute("Where")) {
            UWindowServices::get().setFocus(this);
            if (auto* where = cmCast<UPoint>(message->getObject("Where"))) {
                GTreeEntry* entry = nullptr;
                // A press on an unselected entry selects it first, so that the menu applies to
                // what is under the mouse. On a selected entry the selection stays, which keeps a
                // multiple selection usable from the menu.
                if (entryAtPoint(*where, &entry, nullptr) && entry && selection && !selection->contains(entry))
                    trackSelection(*where);
            }
        }
        return 0;
    }
    return GViewer::receiveMessage(message);
}

// Answers whether a command can run, or runs it. In the check, 1 means available, 0 that there is
// nothing to do now, and -1 that copy and paste isn't offered here. The cast isn't tested because
// receiveMessage() has already made sure of the action.
int32_t GTreeViewerBase::interpretEdit(FMessage* message, bool checkOnly)
{
    auto* action = cmCast<GAction>(message->getObject("Action"));
    const char* name = action->getName();
    GTree* tree = getTree();
    const uint32_t iflags = informer ? informer->getInformerFlags() : 0;
    if (cmNameEquals(name, "Delete"))
        return deleteSelection(action, checkOnly);
    if (cmNameEquals(name, "Select All")) {
        if (!(style & kMultiSelect))
            return 0;
        if (checkOnly)
            return 1;
        selectAll(true);
        return 2;
    }
    if (cmNameEquals(name, "Select None")) {
        if (checkOnly)
            return selection && selection->getCount() > 0 ? 1 : 0;
        selectAll(false);
        return 1;
    }
    if (cmNameEquals(name, "Copy")) {
        if (!selection || !(iflags & GTreeInformer::kCopyPaste))
            return -1;
        if (selection->getCount() == 0)
            return 0;
        if (checkOnly) {
            bool any = false;
            CmIterator* it = selection->newIterator();
            // The selection's iterator can yield null for an entry, so a non-zero count alone
            // doesn't prove that there is something to copy.
            while (!it->isDone() && !any)
                any = it->next() != nullptr;
            delete it;
            return any ? 1 : 0;
        }
        if (gClipboard) {
            gClipboard->removeAll();
            CmIterator* it = selection->newIterator();
            while (!it->isDone())
                if (CmObject* o = it->next())
                    gClipboard->add(o);
            delete it;
        }
        return 1;
    }
    if (cmNameEquals(name, "Paste")) {
        if (!selection || !(iflags & GTreeInformer::kCopyPaste) || !focus || !tree)
            return -1;
        // Pasting takes two filters: the tree says which clipboard objects the focus entry
        // accepts, then the informer converts them into what is inserted. The check for
        // availability stops after the first, so a command shown as available can still end
        // without effect.
        CmArray accepted;
        if (gClipboard)
            for (int32_t i = gClipboard->getCount() - 1; i >= 0; --i)
                if (CmObject* o = gClipboard->getItem(i, nullptr); o && tree->canDropObject(focus, o))
                    accepted.add(o);
        if (checkOnly)
            return accepted.getCount() > 0 ? 1 : 0;
        if (accepted.getCount() == 0)
            return 0;
        CmArray converted;
        if (!informer->convertObjects(accepted, converted) || converted.getCount() == 0)
            return 0;
        if (focus->hasFlag(GTreeEntry::kLoaded)) {
            if (tree->addObjects(focus, converted))
                tree->deferChanged(1);
        } else {
            // The inserts are grouped into one command and performed through the edit controller's
            // processor, or with null if there is no controller. The loaded branch instead changes
            // the tree directly and sends its own change notice.
            auto* macro = new GTreeMacroCommand(tree);
            for (int32_t i = 0; i < converted.getCount(); ++i)
                macro->addCommand(new GTreeInsertCommand(tree, focus, converted.at(i), nullptr, false));
            GEditController* edit = getEditController();
            macro->perform(translateLiteral("Insert"), edit ? edit->getActionProcessor() : nullptr);
            macro->decRef();
        }
        return 1;
    }
    if (cmNameEquals(name, "Open")) {
        const bool can = focus && !(iflags & GTreeInformer::kNoCellEdit);
        if (checkOnly || !can)
            return can ? 1 : 0;
        GTreePosition position;
        position.entry = focus;
        FTypes::Rect r;
        if (!getPositionRect(position, r))
            return 1;
        editCell(focus, r, informer->getNameColumn(), 4);
        return 1;
    }
    return 0;
}

// Removes the selected entries and selects the row that moves into their place. The root is left
// out, and the informer is asked before anything is touched.
int32_t GTreeViewerBase::deleteSelection(GAction* action, bool checkOnly)
{
    auto* treeSelection = cmCast<GTreeSelection>(selection);
    GTree* tree = getTree();
    if (!treeSelection || treeSelection->getCount() == 0 || !tree)
        return 0;
    if (checkOnly)
        return 1;
    // Remembers the topmost selected row, because after the removal the entries can't be asked for
    // their place.
    int32_t firstRow = 0;
    if (GTreeIterator* rows = createRowIterator()) {
        int32_t row = 0;
        while (!rows->isDone()) {
            if (treeSelection->getEntries().contains(rows->next())) {
                firstRow = row;
                break;
            }
            ++row;
        }
        delete rows;
    }
    CmArray list;
    GTreeEntry* firstParent = nullptr;
    // Entries from several parents may go together as long as no loaded folder is involved, since
    // a list is handled either by a direct call for a loaded parent or by commands, not by both.
    // The collecting stops at the first such clash.
    bool mixed = false;
    CmIterator* it = treeSelection->getEntries().newIterator();
    while (!it->isDone()) {
        auto* e = static_cast<GTreeEntry*>(it->next());
        if (e == tree->getRoot())
            continue;
        GTreeEntry* parent = e->getParentEntry();
        if (list.getCount() == 0)
            firstParent = parent;
        else if (parent != firstParent
                 && ((parent && parent->hasFlag(GTreeEntry::kLoaded))
                     || (firstParent && firstParent->hasFlag(GTreeEntry::kLoaded)))) {
            mixed = true;
            break;
        }
        list.add(e);
    }
    delete it;
    if (list.getCount() == 0)
        return 1;
    // The informer's answer steers the rest: 0 leaves the removal to this method, 1 means that it
    // is done and the selection needs renewing, and other values end the command here.
    const int32_t answer = informer->deleteEntries(list);
    if (answer != 0 && answer != 1)
        return 1;
    if (answer == 0) {
        // Goes backwards because removeAt() moves the later entries down; going forwards would
        // skip the one after each removal.
        for (int32_t i = list.getCount() - 1; i >= 0; --i)
            if (!tree->canDragEntry(static_cast<GTreeEntry*>(list.at(i)), false))
                list.removeAt(i);
        if (mixed || list.getCount() == 0)
            return 1;
        if (firstParent && firstParent->hasFlag(GTreeEntry::kLoaded)) {
            if (!tree->removeEntries(list))
                return 1;
            tree->deferChanged(1);
        } else {
            auto* macro = new GTreeMacroCommand(tree);
            for (int32_t i = 0; i < list.getCount(); ++i)
                macro->addCommand(new GTreeRemoveCommand(tree, static_cast<GTreeEntry*>(list.at(i)), false));
            GEditController* edit = getEditController();
            macro->performWithAction(action, translateLiteral("Remove"), edit ? edit->getActionProcessor() : nullptr);
            macro->decRef();
        }
    }
    // Carries out the waiting tree notices now, so that the row count below is that of the changed
    // tree and no late update() disturbs the new selection.
    if (gDependencies)
        gDependencies->flushDeferred();
    GSelection* s = getSelection();
    s->enableNotify(false);
    s->removeAll();
    focus = nullptr;
    // If rows 2 and 3 of six are deleted, four remain and row 2 is selected. If the last row, 5,
    // is deleted, min(5, 4) gives 4. With no rows left the result is -1 and the focus stays null.
    const int32_t row = std::min(firstRow, getRowCount() - 1);
    if (row >= 0) {
        GTreePosition position;
        position.row = row;
        if (resolvePosition(position))
            selectAndReveal(position, true);
    }
    s->enableNotify(true);
    return 1;
}

// Inserts the folder by a command and goes straight into renaming it. If the parent is collapsed
// the new entry has no row, and the folder then keeps the default name without an editor.
void GTreeViewerBase::createFolder(GTreeEntry* parent)
{
    GTree* tree = getTree();
    if (!parent || !tree)
        return;
    auto* command = new GTreeInsertCommand(tree, parent, nullptr, translateLiteral("New Folder"), false);
    GEditController* edit = getEditController();
    command->perform(translateLiteral("Create Folder"), edit ? edit->getActionProcessor() : nullptr);
    GTreeEntry* created = command->getInserted();
    command->decRef();
    if (!created)
        return;
    // The new entry gets its row and rect from the updated view, so waiting notices must be
    // through before its position is looked up.
    if (gDependencies)
        gDependencies->flushDeferred();
    GTreePosition position;
    position.entry = created;
    FTypes::Rect r;
    if (getPositionRect(position, r)) {
        selectAndReveal(position, true);
        beginRename(created, r);
    }
}

// To be called while the entry still exists but is about to leave. It drops the pointers to it and
// to its descendants from the edit, the focus and the selection.
void GTreeViewerBase::releaseEntry(GTreeEntry* entry)
{
    if (!entry)
        return;
    auto within = [entry](const GTreeEntry* e) { return e && (e == entry || entry->isAncestorOf(e, true)); };
    if (editControl && within(editEntry)) {
        // Nothing is left to take the edit: it ends as cancelled.
        if (auto* control = cmCast<UControl>(editControl))
            if (UValue* value = control->getValue())
                value->setEnabled(false);
        setEditControl(nullptr);
    }
    if (within(editEntry))
        editEntry = nullptr;
    if (within(focus))
        focus = nullptr;
    if (auto* treeSelection = cmCast<GTreeSelection>(peekSelection())) {
        // Gathered first and removed afterwards, because removing from the list during the
        // iteration would pull entries from under the iterator.
        std::vector<CmObject*> leaving;
        CmIterator* it = treeSelection->getEntries().newIterator();
        while (!it->isDone())
            if (auto* e = cmCast<GTreeEntry>(it->next()); within(e))
                leaving.push_back(e);
        delete it;
        for (CmObject* e : leaving)
            treeSelection->remove(e);
    }
}

// The one place where an edit control is installed or removed. It takes over the caller's
// reference to the new control; null just ends the present edit. Whether the old value is
// committed depends on it being enabled.
void GTreeViewerBase::setEditControl(UView* control)
{
    // Removing a view and moving the keyboard focus can lead back into this method through
    // notices. The guard turns such nested calls away, so the control isn't removed twice; it is
    // shared by the viewers, so an edit change in one also blocks the others.
    if (gTreeViewerEditGuard)
        return;
    gTreeViewerEditGuard = true;
    if (editControl) {
        UView* old = editControl;
        auto* oldControl = cmCast<UControl>(old);
        UValue* value = oldControl ? oldControl->getValue() : nullptr;
        // Keeps the value alive to the end of the block, since it is still needed after the
        // control has been taken out of the view.
        if (value)
            value->incRef();
        if (value && value->isEnabled()) {
            // Brings what was typed into the value before it is committed. The editControl field
            // still points to the old control here, so update() recognises a notice raised by this
            // step.
            FMessage sync("SyncValue");
            old->receiveMessage(&sync);
            if (informer)
                informer->commitCellEdit(editEntry, editColumn, value, commitRect);
        }
        editControl = nullptr;
        removeView(old);
        FTypes::Rect gone = old->getFrame();
        gone.left = 0;
        invalidRect(gone);
        // A value change still waiting in the queue would arrive after its control is gone.
        if (value && gDependencies)
            gDependencies->cancelDeferred(value);
        if (value)
            value->decRef();
        // The viewer isn't focusable while an edit control is open, and this gives that back
        // before it asks for the focus.
        setFocusable(true);
        old->removeDependent(this);
        old->decRef();
        if (isAttached())
            UWindowServices::get().setFocus(this);
    }
    editControl = control;
    if (control) {
        // Tags run from -1000 down to -9999 and then start again, so two controls in a row don't
        // share one. That is what lets a posted reset tell its own control from a later one.
        if (gTreeViewerEditTag <= -10000)
            gTreeViewerEditTag = -1000;
        auto* c = cmCast<UControl>(control);
        if (c && c->getValue() && gDependencies)
            gDependencies->cancelDeferred(c->getValue());
        if (auto* display = cmCast<UTextDisplay>(control)) {
            display->setBrush(informer->getBackgroundBrush());
            display->setFont(informer->getEntryFont());
        }
        addView(control);
        if (c)
            c->setTarget(this, gTreeViewerEditTag--);
        // The viewer starts listening after the control is set up, so the steps of installing it
        // aren't taken for an edit.
        control->addDependent(this);
        if (isAttached())
            UWindowServices::get().setFocus(control);
        setFocusable(false);
    }
    gTreeViewerEditGuard = false;
}

bool GTreeViewerBase::setEditControlWithRect(UView* control, const FTypes::Rect& r, int32_t marker)
{
    // The old edit ends before the new rect is stored, because its commit is still given its own
    // commitRect.
    setEditControl(nullptr);
    commitRect = r;
    hasCommitRect = true;
    renameMarker = marker;
    setEditControl(control);
    return true;
}

// The rect handed to the informer covers the column's span if the column is found, and the whole
// row otherwise. The marker is reset so that commitRename() doesn't take this for a rename.
bool GTreeViewerBase::editCell(GTreeEntry* entry, const FTypes::Rect& row, int32_t column, int32_t flags)
{
    FTypes::Rect area = row;
    int32_t start = 0, end = 0;
    if (columns && columns->getColumnSpan(column, start, end)) {
        area.left = start;
        area.right = end;
    }
    editEntry = entry;
    editColumn = column;
    renameMarker = -1;
    return informer->editCell(entry, area, column, this, flags);
}

// Opens a text field over the name. It refuses entries that aren't editable, that have no name, or
// whose object the informer doesn't let be renamed.
bool GTreeViewerBase::beginRename(GTreeEntry* entry, const FTypes::Rect& entryRect)
{
    GTree* tree = getTree();
    gTreeViewerRenameRect = URect(entryRect);
    if (!entry || !tree || !entry->hasFlag(GTreeEntry::kEditable))
        return false;
    if (entry->getObject() && !informer->canRename(entry->getObject()))
        return false;
    FString name;
    if (!tree->getEntryName(entry, name))
        return false;
    editEntry = entry;
    editColumn = informer->getNameColumn();
    renameMarker = -1;
    FTypes::Rect r = entryRect;
    // The field begins just left of the text, two pixels before the icon cell ends, and reaches to
    // the column's end or the edge of the view where there is room. For an entry from 40 to 90
    // with a 20-pixel icon and no further room it would run from 58 to 95; that is 37 wide, so the
    // right edge moves to 118 to give the minimum of 60.
    r.left = entryRect.left + getIconWidth(entry) - 2;
    int32_t limit = entryRect.right + 5;
    if (isKindOf("GTreeViewer")) {
        if (!columns || columns->getVisibleCount() < 2) {
            FTypes::Rect visible;
            if (columns && getVisibleRect(visible))
                limit = visible.right;
        } else {
            int32_t start = 0, end = 0;
            if (columns->getColumnSpan(0, start, end))
                limit = end;
        }
    }
    r.right = std::max(entryRect.right + 5, limit);
    if (r.getWidth() < 60)
        r.right = r.left + 60;
    r.top -= 2;
    r.bottom += 2;
    auto* field = new UTextEdit(r, 3, name.text(), nullptr, -1);
    field->setJustification(UDrawDevice::kAlignLeft);
    setEditControl(nullptr);
    commitRect = gTreeViewerRenameRect;
    hasCommitRect = true;
    renameMarker = kRenameMarker;
    setEditControl(field);
    return true;
}

bool GTreeViewerBase::renameEntry(GTreeEntry* entry)
{
    GTreePosition position;
    position.entry = entry;
    FTypes::Rect r;
    return entry && getPositionRect(position, r) && beginRename(entry, r);
}

// Turns a drag into a plain list of objects. A drag from this viewer uses its current selection;
// from elsewhere, a selection as the first item is unpacked, and otherwise the items themselves
// are taken, last to first.
void GTreeViewerBase::collectDragged(UDragPack* pack, CmContainer& objects)
{
    GSelection* dragged = nullptr;
    if (pack->isSource(this))
        dragged = selection;
    else if (pack->getCount() > 0)
        dragged = cmCast<GSelection>(pack->getItem(0, nullptr));
    if (dragged) {
        CmIterator* it = dragged->newIterator();
        while (!it->isDone())
            if (CmObject* o = it->next())
                objects.add(o);
        delete it;
        return;
    }
    for (int32_t i = pack->getCount() - 1; i >= 0; --i)
        if (CmObject* o = pack->getItem(i, nullptr))
            objects.add(o);
}

bool GTreeViewerBase::tryDropTarget(GTreeEntry* entry, CmContainer& objects)
{
    if (!entry || (!entry->isFolder() && !entry->getObject()))
        return false;
    CmObject* target = entry->getObject() ? entry->getObject() : entry;
    // Asked with null first, which is the general question whether the target takes drops at all.
    // After that one acceptable object is enough; the rest are sorted out in dropPack().
    if (informer->canDropObject(nullptr, target))
        for (int32_t i = 0; i < objects.getCount(); ++i)
            if (informer->canDropObject(objects.at(i), target))
                return true;
    return false;
}

// drawEntry() highlights whatever entry the informer names as drop target, so the target is
// emptied for this one redraw and then restored.
void GTreeViewerBase::redrawRowPlain(GTreeEntry* entry)
{
    GTreeEntry* kept = informer->getDropTarget();
    informer->setDropTarget(nullptr);
    redrawEntryAt(entry, -1, true, false);
    informer->setDropTarget(kept);
}

// Finds the entry that would take the drop and moves the highlight to it. The target is kept in
// the informer, where dropPack() picks it up.
bool GTreeViewerBase::acceptsDrag(const UPoint& where, UDragPack* pack)
{
    GTree* tree = getTree();
    if (!pack || !tree || !informer)
        return false;
    const int32_t count = getRowCount();
    if (count == 0)
        return false;
    const int32_t row = getRowAt(where.y);
    CmArray objects;
    collectDragged(pack, objects);
    GTreeEntry* found = nullptr;
    bool answer = false;
    // Outside the rows the tree's root is tried. On a row the search goes upwards until an entry
    // accepts, so over a leaf the folder above it can be found; kDropOnRowOnly limits it to the
    // row under the mouse.
    if (row < 0 || row >= count) {
        if (tryDropTarget(tree->getRoot(), objects))
            found = tree->getRoot();
    } else {
        for (int32_t r = row; r >= 0; --r) {
            GTreePosition position;
            position.row = r;
            if (resolvePosition(position) && tryDropTarget(position.entry, objects)) {
                found = position.entry;
                answer = true;
                break;
            }
            if (style & kDropOnRowOnly)
                break;
        }
    }
    GTreeEntry* old = informer->getDropTarget();
    if (old != found) {
        // The drag image of this viewer's own drag lies over the rows, so it is hidden while they
        // are repainted and shown again afterwards.
        const bool own = pack->isSource(this) && (pack->getFlags() & UDragPack::kFeedbackVisible);
        if (own)
            pack->hideFeedback();
        if (old)
            redrawRowPlain(old);
        informer->setDropTarget(found);
        if (found)
            redrawEntryAt(found, -1, false, false);
        if (own)
            pack->showFeedback();
    }
    return answer;
}

// Repaints the target row without its highlight. The informer still holds the target afterwards;
// the callers empty it themselves.
void GTreeViewerBase::clearDropTarget(UDragPack* pack)
{
    GTreeEntry* target = informer ? informer->getDropTarget() : nullptr;
    if (!target)
        return;
    const bool own = pack && pack->isSource(this) && (pack->getFlags() & UDragPack::kFeedbackVisible);
    if (own)
        pack->hideFeedback();
    redrawRowPlain(target);
    if (own)
        pack->showFeedback();
}

bool GTreeViewerBase::onDragLeave(const FTypes::Point& p, CmObject* drag)
{
    bool answer = GViewer::onDragLeave(p, drag);
    clearDropTarget(cmCast<UDragPack>(drag));
    if (informer)
        informer->setDropTarget(nullptr);
    return answer;
}

int32_t GTreeViewerBase::onDrop(const FTypes::Point& p, CmObject* drag)
{
    if (!dropPack(p, drag))
        return 0;
    auto* pack = cmCast<UDragPack>(drag);
    return pack && pack->getDropResult() > 0 ? pack->getDropResult() : 1;
}

// Carries out the drop and records the outcome in the pack: 0 for refused, 1 for a move within
// this viewer, 2 for inserted objects. A target is needed, not a particular answer from
// acceptsDrag(), whose result isn't used.
bool GTreeViewerBase::dropPack(const FTypes::Point& p, CmObject* drag)
{
    auto* pack = cmCast<UDragPack>(drag);
    GTree* tree = getTree();
    if (!pack || !tree || !informer)
        return false;
    GTreeEntry* target = getDropTarget();
    if (!target) {
        acceptsDrag(UPoint(p.x, p.y), pack);
        target = getDropTarget();
    }
    clearDropTarget(pack);
    if (!target) {
        pack->setDropResult(0);
        return false;
    }
    informer->setDropTarget(nullptr);
    GEditController* edit = getEditController();
    GActionProcessorBase* processor = edit ? edit->getActionProcessor() : nullptr;
    if (pack->isSource(this)) {
        auto* treeSelection = cmCast<GTreeSelection>(selection);
        if (!treeSelection)
            return false;
        CmArray list;
        bool informerParents = false;
        CmIterator* it = treeSelection->getEntries().newIterator();
        bool refused = false;
        while (!it->isDone() && !refused) {
            auto* e = static_cast<GTreeEntry*>(it->next());
            GTreeEntry* parent = e->getParentEntry();
            // The root has no parent and can't be moved; if it is among the dragged entries the
            // whole drop is refused, not just that entry.
            if (!parent) {
                refused = true;
                break;
            }
            if (parent->hasFlag(GTreeEntry::kLoaded))
                informerParents = true;
            else if (informerParents) {
                refused = true;
                break;
            }
            if (tree->canMoveEntry(e, target))
                list.add(e);
        }
        delete it;
        if (refused || list.getCount() == 0) {
            pack->setDropResult(0);
            return false;
        }
        // The informer may do the move itself by returning true. Otherwise entries from loaded
        // folders are moved directly and the others by one grouped command.
        if (!informer->dropEntries(list, target)) {
            if (informerParents) {
                if (tree->moveEntries(list, target))
                    tree->deferChanged(1);
            } else {
                auto* macro = new GTreeMacroCommand(tree);
                for (int32_t i = 0; i < list.getCount(); ++i)
                    macro->addCommand(new GTreeMoveCommand(tree, static_cast<GTreeEntry*>(list.at(i)), target, false));
                macro->perform(translateLiteral("Move"), processor);
                macro->decRef();
            }
        }
        pack->setDropResult(1);
        return true;
    }
    // A drop from elsewhere goes through the same two filters as pasting, the tree's acceptance
    // and the informer's conversion, and is refused if either leaves nothing.
    CmArray objects, accepted, converted;
    collectDragged(pack, objects);
    for (int32_t i = 0; i < objects.getCount(); ++i)
        if (tree->canDropObject(target, objects.at(i)))
            accepted.add(objects.at(i));
    if (accepted.getCount() == 0 || !informer->convertObjects(accepted, converted) || converted.getCount() == 0) {
        pack->setDropResult(0);
        return false;
    }
    if (target->hasFlag(GTreeEntry::kLoaded)) {
        if (tree->addObjects(target, converted))
            tree->deferChanged(1);
    } else {
        auto* macro = new GTreeMacroCommand(tree);
        for (int32_t i = 0; i < converted.getCount(); ++i)
            macro->addCommand(new GTreeInsertCommand(tree, target, converted.at(i), nullptr, false));
        macro->perform(translateLiteral("Insert"), processor);
        macro->decRef();
    }
    pack->setDropResult(2);
    return true;
}

bool GTreeViewerBase::clickSubview(const FTypes::Point& p)
{
    // Runs from the last subview to the first, so that of two overlapping ones the later, which
    // lies on top, gets the click. The point is converted into the subview's own coordinates
    // before it is passed on.
    if (const auto* subs = getSubviews())
        for (auto it = subs->rbegin(); it != subs->rend(); ++it)
            if ((*it)->isVisible() && (*it)->getFrame().pointInside(p)) {
                FTypes::Point inner = p;
                (*it)->parentToLocal(inner);
                (*it)->onMouseDown(inner);
                return true;
            }
    return false;
}

void GTreeViewerBase::showWaitCursor(bool on)
{
    if (gController)
        gController->setWaitCursor(on);
}

// Follows the mouse from the press to the release and adjusts the selection on the way. False
// means that the mouse ended on the row where it started; true that it moved to another row or
// that the press was dealt with before the loop.
bool GTreeViewerBase::trackSelection(const FTypes::Point& p)
{
    GTreePosition start;
    FTypes::Rect r;
    if (!positionAt(p, start) || !getEntryRect(start, r))
        return true;
    if (columns)
        editColumn = columns->getColumnNumberAt(p.x);
    const int32_t mods = UInputState::getKeyModifiers();
    const bool multi = style & kMultiSelect;
    // With control or command held, the press toggles one entry and no tracking follows.
    if (multi && (mods & (UInputState::kControl | UInputState::kCommand))) {
        if (selection && selection->contains(start.entry))
            deselectEntry(start, r);
        else {
            selectEntry(start, r, false);
            if (viewerFlags & kAnnounceSelection)
                notifyEntrySelected(this, start.entry);
        }
        return true;
    }
    auto* treeSelection = cmCast<GTreeSelection>(selection);
    if (!treeSelection)
        return true;
    const bool anyDepth = informer->getInformerFlags() & GTreeInformer::kMultiFolderSelection;
    URubberBand* band = nullptr;
    if (style & kRubberSelect) {
        band = new URubberBand(this, FTypes::Rect(p.x, p.y, p.x, p.y), p, int16_t(0x8028));
        band->draw();
    }
    gStopSelectionTracking = false;
    int32_t anchor = start.row;
    int32_t current = start.row;
    int32_t last = -1;
    bool firstStep = true;
    std::vector<bool> remembered;
    // Unless the informer allows selections across folders, rows at another depth than the
    // starting row are passed over when a range is selected.
    auto depthOk = [&](int32_t depth) { return anyDepth || depth == start.depth; };
    auto rowSelect = [&](int32_t row, bool on, bool exclusive) {
        GTreePosition pos;
        pos.row = row;
        FTypes::Rect rr;
        if (!getPositionRect(pos, rr))
            return;
        if (on) {
            if (!depthOk(pos.depth) || (!exclusive && selection->contains(pos.entry)))
                return;
            selectEntry(pos, rr, exclusive);
        } else if (selection->contains(pos.entry))
            deselectEntry(pos, rr);
    };
    UWindowServices& services = UWindowServices::get();
    // The first round runs before the button is tested, so a quick click that is already released
    // still selects its row.
    while (true) {
        // Nothing is done while the mouse stays on one row. That matters because rowSelect() walks
        // the rows anew for each row it handles.
        if (current != last) {
            if (multi && firstStep && (mods & UInputState::kShift)) {
                // With shift the range starts at the first selected entry. If that one has no row,
                // the pressed row remains the start.
                if (treeSelection->getEntries().getCount() > 0) {
                    int32_t headRow = getRowOfEntry(static_cast<GTreeEntry*>(treeSelection->getEntries().at(0)));
                    if (headRow >= 0)
                        anchor = headRow;
                }
                const int32_t count = getRowCount();
                remembered.assign(size_t(std::max(count, 0)), false);
                const int32_t lo = std::min(anchor, current), hi = std::max(anchor, current);
                for (int32_t row = 0; row < count; ++row) {
                    GTreePosition pos;
                    pos.row = row;
                    if (!resolvePosition(pos))
                        continue;
                    const bool inside = row >= lo && row <= hi && depthOk(pos.depth);
                    if (!inside)
                        rowSelect(row, false, false);
                    else if (selection->contains(pos.entry))
                        remembered[size_t(row)] = true;
                    else
                        rowSelect(row, true, false);
                }
            } else if (multi && firstStep) {
                anchor = current;
                rowSelect(current, true, true);
                if (viewerFlags & kAnnounceSelection)
                    notifyEntrySelected(this, start.entry);
            } else if (multi) {
                // Between two steps only the rows from the last to the current place can change
                // sides, so the others aren't visited.
                const int32_t from = std::min(last, current), to = std::max(last, current);
                for (int32_t row = from; row <= to; ++row) {
                    const bool inside = row >= std::min(anchor, current) && row <= std::max(anchor, current);
                    if (inside)
                        rowSelect(row, true, false);
                    else if (row >= 0 && (size_t(row) >= remembered.size() || !remembered[size_t(row)]))
                        rowSelect(row, false, false);
                }
            } else
                rowSelect(current, true, true);
            firstStep = false;
        }
        last = current;
        if (!services.getMouseButtons() || (style & kNoTracking) || gStopSelectionTracking)
            break;
        if (!services.trackIdle())
            break;
        FTypes::Point mouse;
        getMousePosition(mouse);
        GTreePosition under;
        // Outside the rows the last valid row stays current, and the range doesn't collapse when
        // the mouse leaves the list.
        if (positionAt(mouse, under))
            current = under.row;
        FTypes::Rect visible;
        if (getVisibleRect(visible) && !visible.pointInside(mouse)) {
            // The band is taken off the screen before the view scrolls under it, and track() below
            // brings it back at the new place.
            if (band)
                band->hide();
            makePointVisible(mouse);
        }
        if (band)
            band->track(mouse);
    }
    if (band) {
        band->hide();
        band->decRef();
    }
    return current != start.row;
}

bool GTreeViewerBase::detectDrag()
{
    // The controller's test: a move with the button held starts the drag,
    // but not before the drag delay has passed.
    return UWindowServices::get().checkDragStart();
}

// The selected entries as they stand in the viewer, at their places within the bounds.
void GTreeViewerBase::drawDragImage(UDIBitmap& image, GSelection* s, const FTypes::Rect& bounds)
{
    auto* treeSelection = cmCast<GTreeSelection>(s);
    if (!treeSelection)
        return;
    UOffscreen offscreen(&image);
    CmIterator* it = treeSelection->getEntries().newIterator();
    while (!it->isDone()) {
        GTreePosition position;
        position.entry = static_cast<GTreeEntry*>(it->next());
        FTypes::Rect r;
        if (getPositionRect(position, r)) {
            // Moves the rect from viewer to image coordinates. With bounds starting at 30, 64 an
            // entry at 30, 80 is drawn at 0, 16.
            r.offset(-bounds.left, -bounds.top);
            drawEntry(offscreen, r, position.entry, false, false);
        }
    }
    delete it;
    GTreeInformer::drawingSelection = false;
}

// Runs the whole drag: track() returns when it is over, and a drop target still set at that point
// is cleared. An empty selection rect, as when no selected entry has a row, gives a drag without
// image.
void GTreeViewerBase::startDrag()
{
    GSelection* s = getSelection();
    auto* pack = new UDragPack(s, this, UDragPack::kAllowCopy);
    FTypes::Rect bounds;
    UDIBitmap* image = nullptr;
    if (getSelectionBounds(s, bounds) && !bounds.isEmpty()) {
        image = new UDIBitmap(UPoint(bounds.getWidth(), bounds.getHeight()), 32);
        drawDragImage(*image, s, bounds);
        // The image holds the whole selection, the rectangle what shows of
        // it: the image stays over the entries it shows.
        FTypes::Rect shown = bounds;
        FTypes::Rect visible;
        if (getVisibleRect(visible))
            shown.bound(visible);
        // If the selection begins at 100 and the view shows it from 130, the image is placed 30
        // pixels above the shown rect, at -30, so its visible part matches the rows.
        pack->setDragImage(image, FTypes::Point(bounds.left - shown.left, bounds.top - shown.top));
        pack->setDragRect(shown);
    }
    pack->track();
    if (informer)
        informer->setDropTarget(nullptr);
    // The pack goes before the image, which it was given and which this method still holds.
    pack->decRef();
    if (image)
        image->release();
}

// Sets the viewer's frame to its content. Without columns, or when asked to recompute, the
// subclass measures; otherwise the width is that of the columns and the height is taken from the
// rows or left as it is.
bool GTreeViewerBase::updateContentSize(bool recompute, bool withRows)
{
    FTypes::Rect size;
    if (!columns || recompute)
        computeContentSize(size);
    else {
        size = FTypes::Rect(0, 0, columns->getTotalWidth(),
                            withRows ? getRowCount() * kRowHeight + 2 * topMargin : getHeight());
    }
    int32_t width = size.getWidth(), height = size.getHeight();
    if (UView* parent = getParent()) {
        // The frame is at least as large as the parent, so clicks, drops and background drawing
        // also work below the last row. Five rows of 16 pixels in a parent 200 high give 200, not
        // 80.
        width = std::max(width, parent->getWidth());
        height = std::max(height, parent->getHeight());
        FTypes::Rect frame(getFrame().left, getFrame().top, getFrame().left + width, getFrame().top + height);
        parent->setSubviewFrame(this, frame, false);
    }
    return true;
}

// Scrolls an entry into view, for a GTreeViewer on request together with the rows below it.
void GTreeViewerBase::showEntry(GTreeEntry* entry, bool withChildren)
{
    if (!entry)
        return;
    if (withChildren && isKindOf("GTreeViewer")) {
        if (auto* scroll = cmCast<UScrollView>(findScrollView()))
            if (scroll->getVScrollValue() && gDependencies)
                gDependencies->flushDeferred(scroll->getVScrollValue());
        GTreePosition position;
        position.entry = entry;
        FTypes::Rect r, visible;
        if (getPositionRect(position, r)) {
            // The rect grows by the entry's cached row count: with 3 rows of 16 pixels, a 16-pixel
            // entry becomes a block of 64. A negative count is taken as 0, which leaves the
            // entry's own row.
            r.bottom += kRowHeight * std::max<int32_t>(entry->getRowCache(), 0);
            getVisibleRect(visible);
            FTypes::Rect both = r;
            both.bound(visible);
            if (both != r)
                makeRectVisible(r);
        }
        return;
    }
    const int32_t row = getRowOfEntry(entry);
    if (row >= 0)
        scrollToRow(row);
}

// A single entry takes the normal path through setFocusEntry(). For several, the first becomes the
// focus and the selection is filled directly. An empty list changes nothing, so it can't be used
// to clear the selection.
void GTreeViewerBase::selectEntries(CmContainer& entries, bool reveal)
{
    if (entries.getCount() == 0)
        return;
    if (entries.getCount() == 1) {
        setFocusEntry(static_cast<GTreeEntry*>(entries.at(0)), false, reveal);
        return;
    }
    focus = static_cast<GTreeEntry*>(entries.at(0));
    GSelection* s = getSelection();
    s->removeAll();
    for (int32_t i = 0; i < entries.getCount(); ++i)
        s->add(entries.at(i));
    if (reveal) {
        FTypes::Rect bounds, visible;
        getSelectionBounds(s, bounds);
        if (getVisibleRect(visible)) {
            // The bounds take the view's own left and right edges, so revealing the selection
            // scrolls up or down but not sideways.
            bounds.left = visible.left;
            bounds.right = visible.right;
        }
        makeRectVisible(bounds);
    }
    redraw();
}

// Unlike scrollToRow() it reports whether the view was moved. False covers a row already in full
// view as well as a negative row and a viewer outside a scroll view.
bool GTreeViewerBase::scrollRowIntoView(int32_t row)
{
    FTypes::Rect visible;
    if (row < 0 || !getVisibleRect(visible))
        return false;
    const int32_t top = getRowTop(row);
    auto* scroll = cmCast<UScrollView>(findScrollView());
    if (!scroll)
        return false;
    if (top >= visible.top && top + kRowHeight <= visible.bottom)
        return false;
    return makeRectVisible(FTypes::Rect(visible.left, top, visible.right, top + kRowHeight));
}
