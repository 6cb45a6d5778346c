#include "framework/editor/gfolderviewer.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gaction.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/gtreeselection.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

namespace {

// What a reload of the shown folder keeps between its busy notice and the next.
struct GFolderViewerPending
{
    GTreeEntry* folder = nullptr;
    int32_t key = 0;
    int32_t row = -1;
    CmLinkedList saved;
};

GFolderViewerPending& gFolderViewerPending()
{
    static GFolderViewerPending pending;
    return pending;
}

} // namespace

GFolderViewer::GFolderViewer() = default;

GFolderViewer::GFolderViewer(const FTypes::Rect& frame, GTreeViewer* tv)
    : GTreeViewerBase(frame, tv ? tv->getInformer() : nullptr, true)
    , treeViewer(tv)
{
    if (treeViewer) {
        treeViewer->incRef();
        treeViewer->addDependent(this);
    }
    editColumn = -1;
    style |= kMultiSelect;
    viewerFlags |= kRowHighlight;
}

GFolderViewer::GFolderViewer(const GFolderViewer& other)
    : GTreeViewerBase(other)
    , treeViewer(other.treeViewer)
    , shownFolder(other.shownFolder)
{
    if (treeViewer) {
        treeViewer->incRef();
        treeViewer->addDependent(this);
    }
}

GFolderViewer::~GFolderViewer()
{
    if (treeViewer) {
        treeViewer->removeDependent(this);
        treeViewer->decRef();
        treeViewer = nullptr;
    }
}

int32_t GFolderViewer::columnCount() const
{
    return columns ? columns->getCount() : 1;
}

GTreeIterator* GFolderViewer::createRowIterator()
{
    GTree* tree = getTree();
    GTreeEntry* folder = getFolder();
    if (!tree || !folder)
        return nullptr;
    return new GTreeIterator(tree, folder, 0x21);
}

bool GFolderViewer::computeContentSize(FTypes::Rect& out)
{
    GTreeIterator* rows = createRowIterator();
    if (!rows)
        return false;
    GTree* tree = getTree();
    int32_t widest = 0, count = 0;
    const UFont& font = informer->getEntryFont();
    while (GTreeEntry* e = rows->next()) {
        FString name;
        int32_t width = leftMargin + getIconWidth(e);
        if (tree->getEntryName(e, name))
            width += font.getStringWidth(name.text()) + 4;
        widest = std::max(widest, width);
        ++count;
    }
    delete rows;
    if (columns && columns->getCount() > 1)
        widest = columns->getTotalWidth();
    out = FTypes::Rect(0, 0, widest, count * kRowHeight + 2 * topMargin);
    return true;
}

bool GFolderViewer::getEntryRect(const GTreePosition& position, FTypes::Rect& out)
{
    const int32_t top = getRowTop(position.row);
    int32_t start = 0, end = 0;
    if (columns && columns->getColumnSpan(informer->getNameColumn(), start, end)) {
        out = FTypes::Rect(leftMargin + start, top, end, top + kRowHeight);
        return true;
    }
    int32_t width = getIconWidth(position.entry);
    FString name;
    if (GTree* tree = getTree(); tree && position.entry && tree->getEntryName(position.entry, name))
        width += informer->getEntryFont().getStringWidth(name.text()) + 4;
    out = FTypes::Rect(leftMargin, top, leftMargin + width, top + kRowHeight);
    return true;
}

bool GFolderViewer::getSelectionBounds(GSelection* s, FTypes::Rect& out)
{
    out = FTypes::Rect();
    auto* treeSelection = cmCast<GTreeSelection>(s);
    if (!treeSelection)
        return true;
    bool any = false;
    for (int32_t i = 0; i < treeSelection->getEntries().getCount(); ++i) {
        const int32_t row = getRowOfEntry(static_cast<GTreeEntry*>(treeSelection->getEntries().at(i)));
        if (row < 0)
            continue;
        FTypes::Rect r(0, getRowTop(row), getWidth(), getRowTop(row) + kRowHeight);
        if (any)
            out.join(r);
        else
            out = r;
        any = true;
    }
    return true;
}

void GFolderViewer::releaseEntry(GTreeEntry* entry)
{
    GTreeViewerBase::releaseEntry(entry);
    if (!entry)
        return;
    auto within = [entry](const GTreeEntry* e) { return e && (e == entry || entry->isAncestorOf(e, true)); };
    if (within(shownFolder))
        shownFolder = nullptr;
    GFolderViewerPending& pending = gFolderViewerPending();
    if (within(pending.folder))
        pending.folder = nullptr;
}

GTreeEntry* GFolderViewer::getDropTarget()
{
    GTree* tree = getTree();
    GTreeEntry* target = informer ? informer->getDropTarget() : nullptr;
    if (target && (!tree || target != tree->getRoot()))
        return target;
    return getFolder();
}

bool GFolderViewer::focusParent()
{
    return treeViewer && treeViewer->focusParent();
}

void GFolderViewer::followTreeViewer()
{
    GTreeEntry* folder = treeViewer->getCurrentFolder();
    GSelection* s = getSelection();
    s->removeAll();
    focus = nullptr;
    editColumn = 0;
    shownFolder = folder;
    bool invalidated = false;
    if (folder) {
        focus = folder->firstChild();
        if (columns) {
            const int32_t before = columns->getCount();
            const bool described = informer->describeColumns(
                folder->getObject() ? folder->getObject() : static_cast<CmObject*>(folder), *columns, true);
            if (columns->getFlags() & UColumnList::kSorts) {
                const int32_t b = columns->getSortColumn();
                int16_t key = int16_t(b + 1);
                if (columns->getFlags() & UColumnList::kDescending)
                    key = int16_t(-key);
                if (key != folder->getSortKey()) {
                    folder->setSortKey(key);
                    showWaitCursor(true);
                    folder->sortChildren(getTree());
                    showWaitCursor(false);
                }
            }
            if (described && columns->getCount() != before) {
                columns->changed(1);
                if (!isUpdateDeferred()) {
                    invalidate();
                    invalidated = true;
                }
            }
        }
    }
    if (isAttached()) {
        updateContentSize(true, true);
        if (!invalidated)
            redraw();
    }
    changed(1);
}

void GFolderViewer::update(CmObject* sender, int32_t message)
{
    if (sender && sender == treeViewer && treeViewer->getCurrentFolder() != shownFolder) {
        followTreeViewer();
        return;
    }
    if (sender && sender == treeViewer)
        return;
    if (sender && sender == selection) {
        informer->selectionChanged(this);
        return;
    }
    if (sender && sender == columns && (columns->getFlags() & UColumnList::kSortChanged)) {
        if (GTreeEntry* folder = getFolder()) {
            if (columns->getFlags() & UColumnList::kDirectionChanged)
                folder->reverseChildren();
            else {
                const int32_t b = columns->getSortColumn();
                int16_t key = int16_t(b + 1);
                if (columns->getFlags() & UColumnList::kDescending)
                    key = int16_t(-key);
                folder->setSortKey(key);
                showWaitCursor(true);
                folder->sortChildren(getTree());
                showWaitCursor(false);
            }
            redraw();
            treeViewer->redraw();
        }
        return;
    }
    if (auto* entry = cmCast<GTreeEntry>(sender)) {
        GFolderViewerPending& pending = gFolderViewerPending();
        GTreeEntry* folder = getFolder();
        if (entry->hasFlag(GTreeEntry::kReloading)) {
            pending.saved.removeAll();
            GSelection* s = getSelection();
            if (s->getCount() > 0) {
                informer->saveSelection(s, pending.saved);
                s->removeAll();
            }
            setEditControl(nullptr);
            pending.folder = folder;
            pending.key = 0;
            pending.row = -1;
            if (focus) {
                pending.key = informer->getFocusKey(focus);
                if (pending.key == 0)
                    pending.row = getRowOfEntry(focus);
                if (entry != focus && entry->isAncestorOf(focus, true))
                    focus = nullptr;
            }
            return;
        }
        if (pending.folder) {
            if (folder == pending.folder) {
                GSelection* s = getSelection();
                s->removeAll();
                updateContentSize(true, true);
                focus = nullptr;
                if (pending.key != 0)
                    focus = informer->findFocus(folder, pending.key);
                else if (pending.row >= 0) {
                    GTreePosition position;
                    position.row = pending.row;
                    if (resolvePosition(position))
                        focus = position.entry;
                }
                if (pending.saved.getCount() > 0)
                    informer->restoreSelection(folder, s, pending.saved);
                if (focus) {
                    if (s->getCount() == 0)
                        s->add(focus);
                    scrollToRow(getRowOfEntry(focus));
                }
                if (message & 0x100)
                    redraw();
            } else
                treeViewer->deferChanged(1);
            pending.folder = nullptr;
            return;
        }
        if (!folder)
            return;
        if (entry == folder) {
            if (message & 0x200) {
                getSelection()->removeAll();
                focus = nullptr;
            }
            updateContentSize(true, true);
            if (message & 0x100)
                redraw();
            return;
        }
        redrawChangedEntry(entry, message);
        return;
    }
    GTreeViewerBase::update(sender, message);
}

int32_t GFolderViewer::receiveMessage(FMessage* message)
{
    if (message && (message->isName("Interpret") || message->isName("CanInterpret"))) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action)
            return GViewer::receiveMessage(message);
        if (cmNameEquals(action->getCategory(), "Edit") && cmNameEquals(action->getName(), "Select All")) {
            if (message->isName("CanInterpret"))
                return GViewer::receiveMessage(message);
            selectAll(true);
            return 1;
        }
    }
    return GTreeViewerBase::receiveMessage(message);
}

bool GFolderViewer::draw(const FTypes::Rect& update)
{
    if (!informer)
        return UView::draw(update);
    UDrawPort port(this);
    if (!(style & kTransparent))
        fillBackground(port, update);
    drawColumnLines(port, update);
    drawRowLines(port, update);
    if (GTreeIterator* rows = createRowIterator()) {
        int32_t y = 0;
        while (GTreeEntry* e = rows->next()) {
            if (update.top < y + kRowHeight)
                drawRow(port, e, y, std::min(update.right, getWidth()), false);
            if (y - kRowHeight > update.bottom)
                break;
            y += kRowHeight;
        }
        delete rows;
    }
    return UView::draw(update);
}

void GFolderViewer::drawRow(UDrawPort& port, GTreeEntry* entry, int32_t y, int32_t right, bool quiet)
{
    FTypes::Rect row(0, y, right, y + kRowHeight);
    FTypes::Rect saved;
    port.getClipRect(saved);
    port.setClipRect(row);
    const int32_t rowNumber = getRowAt(y);
    bool highlight = false;
    if (quiet)
        GTreeInformer::drawingSelection = false;
    else if ((viewerFlags & kRowHighlight) && selection && selection->contains(entry)) {
        GTreeInformer::drawingSelection = true;
        highlight = true;
        port.setBrush(UBrush(informer->getLookColor(1)));
        port.fillRect(FTypes::Rect(0, y, getWidth(), y + kRowHeight));
    } else
        GTreeInformer::drawingSelection = false;
    const int32_t nameColumn = informer->getNameColumn();
    if (columns && columns->getCount() > 1) {
        int32_t x = 0;
        for (int32_t i = 0; i < columns->getCount(); ++i) {
            UColumn* c = columns->getColumnAt(i);
            if (!c->isVisible())
                continue;
            FTypes::Rect cell(x, y, x + c->width - 1, y + kRowHeight);
            port.setClipRect(cell);
            if (c->number == nameColumn) {
                FTypes::Rect nameCell = cell;
                nameCell.left += leftMargin;
                drawEntry(port, nameCell, entry, quiet || !highlight, false);
                if (highlight)
                    GTreeInformer::drawingSelection = true;
            } else
                informer->drawCell(entry, port, cell, c->number, rowNumber);
            if (entry == focus && hasFocus() && c->number == editColumn) {
                port.setPen(UPen(informer->getLookColor(0)));
                port.frameRect(cell);
            }
            x += c->width;
            if (x > right)
                break;
        }
    } else {
        FTypes::Rect cell(leftMargin, y, right, y + kRowHeight);
        const int32_t width = drawEntry(port, cell, entry, quiet, false);
        if (entry == focus && hasFocus()) {
            port.setPen(UPen(informer->getLookColor(0)));
            port.frameRect(row);
        }
        informer->drawCell(entry, port, FTypes::Rect(leftMargin + width + 11, y, right, y + kRowHeight), -1, rowNumber);
    }
    GTreeInformer::drawingSelection = false;
    port.setClipRect(saved);
}

void GFolderViewer::redrawRow(const GTreePosition& position, bool erase, bool quiet)
{
    FTypes::Rect r;
    if (!getVisibleRect(r) || position.row < 0)
        return;
    const int32_t top = getRowTop(position.row);
    if (top > r.bottom && !isUpdateDeferred())
        return;
    r.top = top;
    r.bottom = top + kRowHeight;
    if (isUpdateDeferred() || (style & kTransparent)) {
        invalidRect(r);
        return;
    }
    GTreePosition resolved = position;
    if (!resolved.entry && !resolvePosition(resolved))
        return;
    UDrawPort port(this, newViewOffscreen(this, r), &r, 0);
    if (erase)
        fillBackground(port, r);
    drawColumnLines(port, r);
    drawRow(port, resolved.entry, top, r.right, quiet);
    drawRowLines(port, r);
}

void GFolderViewer::redrawEntry(UDrawPort&, GTreeEntry* entry, bool erase, bool plain)
{
    GTreePosition position;
    position.entry = entry;
    if (resolvePosition(position))
        redrawRow(position, erase, plain);
}

void GFolderViewer::selectEntry(const GTreePosition& position, const FTypes::Rect&, bool exclusive)
{
    GTreeEntry* entry = position.entry;
    if (!entry)
        return;
    UWindow* window = getWindow();
    const bool deferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    setEditControl(nullptr);
    GSelection* s = getSelection();
    bool done = false;
    if (exclusive) {
        if (focus && !s->contains(focus)) {
            GTreeEntry* old = focus;
            focus = nullptr;
            redrawEntryAt(old, -1, true, true);
        }
        if (s->getCount() == 1 && s->contains(entry)) {
            redrawRow(position, true, false);
            done = true;
        } else {
            focus = nullptr;
            s->removeAll();
            focus = entry;
            redraw();
        }
    }
    if (!done && s->add(entry))
        redrawRow(position, true, false);
    if (window)
        window->setUpdateDeferred(deferred);
}

void GFolderViewer::deselectEntry(const GTreePosition& position, const FTypes::Rect&)
{
    if (getSelection()->remove(position.entry) && isAttached())
        redrawRow(position, true, true);
}

void GFolderViewer::openFolder(GTreeEntry* entry)
{
    GTree* tree = getTree();
    if (!entry || !treeViewer || !tree)
        return;
    GTreeEntry* parent = entry->getParentEntry();
    if (parent && !parent->hasFlag(GTreeEntry::kExpanded) && treeViewer->getRowOfEntry(parent) >= 0) {
        tree->expandEntry(parent, true);
        treeViewer->updateContentSize(true, true);
        treeViewer->redraw();
    }
    GTreePosition position;
    position.entry = entry;
    FTypes::Rect r;
    if (treeViewer->getPositionRect(position, r)) {
        treeViewer->scrollToRow(position.row);
        treeViewer->selectEntry(position, r, true);
    }
}

void GFolderViewer::editFocus()
{
    if (!focus || editControl)
        return;
    if (!(informer->getInformerFlags() & GTreeInformer::kNoCellEdit)) {
        GTreePosition position;
        position.entry = focus;
        FTypes::Rect r;
        if (getPositionRect(position, r)) {
            if (editCell(focus, r, editColumn, 0))
                return;
            if (editColumn == informer->getNameColumn() && isEditingAllowed()) {
                beginRename(focus, r);
                return;
            }
        }
    }
    if (focus->isFolder())
        openFolder(focus);
}

void GFolderViewer::arrowKey(bool left)
{
    if (!columns || !focus || editControl)
        return;
    const int32_t count = columns->getCount();
    int32_t index = columns->getVisibleIndex(editColumn);
    int32_t rowMove = 0;
    if (left) {
        if (index < 1) {
            index = count - 1;
            rowMove = 12;
        } else
            --index;
    } else if (index < count - 1)
        ++index;
    else {
        index = 0;
        rowMove = 14;
    }
    const int32_t column = columns->getVisibleColumnNumber(index);
    if (column != editColumn) {
        editColumn = column;
        redrawEntryAt(focus, -1, true, false);
        scrollToColumn(index);
    }
    if (rowMove)
        handleKey(UKeyCode(0, uint8_t(rowMove), 0));
}

void GFolderViewer::moveCellCursor(int32_t direction)
{
    GTreePosition position;
    position.entry = focus;
    FTypes::Rect r;
    if (!focus || !getPositionRect(position, r))
        return;
    const int32_t columnsCount = columnCount();
    const int32_t rows = getRowCount();
    const int32_t startColumn = editColumn;
    int32_t row = position.row;
    int32_t index = columns ? columns->getVisibleIndex(editColumn) : 0;
    const int32_t startRow = row, startIndex = index;
    for (int32_t guard = 0; guard < rows * columnsCount + 1; ++guard) {
        const int32_t oldRow = row, oldIndex = index;
        switch (direction) {
        case 0:
            if (--index < 0) {
                index = columnsCount - 1;
                row = row > 0 ? row - 1 : rows - 1;
            }
            break;
        case 1:
            if (++index >= columnsCount) {
                index = 0;
                row = row + 1 < rows ? row + 1 : 0;
            }
            break;
        case 2:
            row = row > 0 ? row - 1 : rows - 1;
            break;
        case 3:
            row = row + 1 < rows ? row + 1 : 0;
            break;
        default:
            break;
        }
        if (row == oldRow && index == oldIndex) {
            editColumn = startColumn;
            return;
        }
        GTreePosition at;
        at.row = row;
        if (row != oldRow) {
            if (!resolvePosition(at))
                return;
            selectAndReveal(at, true);
        } else
            resolvePosition(at);
        FTypes::Rect cell;
        getEntryRect(at, cell);
        int32_t start = 0, end = 0;
        if (columns && columns->getSpanAt(index, start, end)) {
            cell.left = start;
            cell.right = end;
        }
        editColumn = columns ? columns->getVisibleColumnNumber(index) : 0;
        if (!scrollToColumn(index))
            return;
        editEntry = at.entry;
        if (!(informer->getInformerFlags() & GTreeInformer::kNoCellEdit)
            && informer->editCell(at.entry, cell, editColumn, this, 2))
            return;
        if (editColumn == informer->getNameColumn() && isEditingAllowed()) {
            cell.offset(leftMargin, 0);
            if (beginRename(at.entry, cell))
                return;
        }
        if (row == startRow && index == startIndex)
            return;
    }
}

bool GFolderViewer::onKeyDown(const UKeyCode& key)
{
    if (editControl) {
        int32_t direction = -1;
        switch (key.virtualKey) {
        case 1:
            direction = (key.modifiers & UKeyCode::kShift) ? 0 : 1;
            break;
        case 12:
            direction = 2;
            break;
        case 14:
            direction = 3;
            break;
        case 15:
            direction = 4;
            break;
        case 16:
            direction = 5;
            break;
        default:
            break;
        }
        if (direction >= 0) {
            style |= kMovingCellEditor;
            setEditControl(nullptr);
            if (gDependencies)
                gDependencies->flushDeferred();
            moveCellCursor(direction);
            style &= ~uint32_t(kMovingCellEditor);
            return true;
        }
    } else if (key.virtualKey == 1 && key.character == 0)
        return false;
    return GTreeViewerBase::onKeyDown(key);
}

bool GFolderViewer::onMouseDown(const FTypes::Point& p)
{
    if (clickSubview(p))
        return true;
    setEditControl(nullptr);
    const int32_t mods = UInputState::getKeyModifiers();
    if (mods & (UInputState::kShift | UInputState::kCommand)) {
        trackSelection(p);
        return true;
    }
    GSelection* s = getSelection();
    if (s->getCount() == 1 && editRow >= 0) {
        auto* treeSelection = cmCast<GTreeSelection>(s);
        const int32_t selectedRow
            = treeSelection ? getRowOfEntry(static_cast<GTreeEntry*>(treeSelection->getEntries().at(0))) : -1;
        const bool differs = selectedRow != editRow;
        editRow = -1;
        if (differs)
            return true;
    }
    GTreePosition position;
    FTypes::Rect r;
    if (!positionAt(p, position) || !getEntryRect(position, r))
        return true;
    GTreeEntry* entry = position.entry;
    FTypes::Rect hit = r;
    if (isEditingAllowed())
        hit.right = hit.left + getIconWidth(entry);
    const bool onIcon = hit.pointInside(p) || (style & kWholeRowClicks);
    UWindowServices& services = UWindowServices::get();
    const bool doubleClick = services.isDoubleClick();
    const bool wasSelected = s->contains(entry);
    if (entry->hasFlag(GTreeEntry::kEditable) && isMovingAllowed() && onIcon) {
        if (!wasSelected)
            selectEntry(position, r, true);
        if (detectDrag()) {
            startDrag();
            return true;
        }
    }
    if (trackSelection(p))
        return true;
    if ((style & kReturnFires) && doubleClick) {
        fireAction(1);
        return true;
    }
    bool editable = true;
    bool doubleFlag = false;
    if (!(informer->getInformerFlags() & GTreeInformer::kNoCellEdit)) {
        int32_t column = columns ? columns->getColumnNumberAt(p.x) : 0;
        const int32_t nameColumn = informer->getNameColumn();
        if (column == -1)
            column = nameColumn;
        editable = !((style & kWholeRowClicks) && !wasSelected);
        doubleFlag = doubleClick && column == nameColumn && onIcon;
        if (entry->getObject() && (editable || doubleFlag)) {
            if (editCell(entry, r, column, doubleFlag ? 1 : 0)) {
                editRow = position.row;
                return true;
            }
        }
    }
    if (isEditingAllowed() && !onIcon && editable && wasSelected && r.pointInside(p) && beginRename(entry, r))
        return true;
    if ((doubleFlag || (doubleClick && onIcon)) && entry->hasFlag(GTreeEntry::kFolder))
        openFolder(entry);
    return true;
}

bool GFolderViewer::onParentResized(const FTypes::Rect& r)
{
    if (r.getWidth() != getWidth())
        invalidate();
    return UView::onParentResized(r);
}
