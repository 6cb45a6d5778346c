/*
 * Shows a tree as rows and turns clicks, keys and notices into focus, selection, expansion and
 * scrolling. Sizing, drawing and the row iterator walk the tree with the same flags, so they agree
 * on which entries have rows. The focus entry, the current folder, which is marked in the tree,
 * and the selection are moved together. Focus and folder are plain pointers, so they have to be
 * cleared before their entries go. A reload is handled over two notices, the first clearing what
 * points into the subtree and the second restoring focus and folder.
 */
#include "framework/editor/gtreeviewer.h"

#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/gtreeselection.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Carries the reloaded current folder from a reload's busy notice to the next.
GTreeEntry* gTreeViewerPendingFolder = nullptr;

} // namespace

GTreeViewer::GTreeViewer() = default;

GTreeViewer::GTreeViewer(const FTypes::Rect& frame, GTreeInformer* informer, uint32_t bits)
    : GTreeViewerBase(frame, informer, false)
{
    // Bit 0 arrives inverted: set, it means hidden leaves, so kShowLeaves is added when it is
    // clear. Bits 0x11 keep 0x10 and do not add kShowLeaves.
    style = (bits & 0xFFFFFEu) | ((bits & 0x1) ? 0u : uint32_t(kShowLeaves));
    // The enclosing scroll view handles the header and reads this bit itself.
    style &= ~uint32_t(kHeader);
    setTypeAhead(bits & kTypeAhead);
    if ((bits & kColumnLines) && (bits & kRowLines))
        setMargins(0, 0);
    // At least the root is opened, since a closed hidden root would leave the viewer without rows.
    if (GTree* tree = getTree()) {
        if (bits & kAlwaysExpanded)
            tree->expandAll(true);
        else if (tree->getRoot())
            tree->expandEntry(tree->getRoot(), true);
    }
}

// Words are found as substrings, so order and separators do not matter, and unknown words are
// ignored. Bits are added to those passed in, not cleared: "hideRoot multiSelect" with bits 0
// gives 0x12.
uint32_t GTreeViewer::parseStyleWords(const char* text, uint32_t bits)
{
    if (!text)
        return bits;
    static const struct
    {
        const char* word;
        uint32_t bit;
    } words[] = { { "transparent", 0x4000 }, { "hideLeaves", 0x1 },   { "hideRoot", 0x2 },
                  { "multiSelect", 0x10 },   { "rubberSelect", 0x200 } };
    for (const auto& w : words)
        if (std::strstr(text, w.word))
            bits |= w.bit;
    return bits;
}

// The caller owns the iterator and gets null for a missing or empty tree. With a hidden root the
// first step is spent here, so the caller starts at the first visible entry.
GTreeIterator* GTreeViewer::createRowIterator()
{
    GTree* tree = getTree();
    if (!tree || !tree->getRoot())
        return nullptr;
    auto* rows = new GTreeIterator(tree, walkFlags());
    if (style & kHideRoot)
        rows->next();
    return rows;
}

bool GTreeViewer::computeContentSize(FTypes::Rect& out)
{
    GTree* tree = getTree();
    int32_t widest = 0, rows = 0;
    if (tree && tree->getRoot()) {
        const UFont& font = informer->getEntryFont();
        GTreeIterator walk(tree, walkFlags());
        while (!walk.isDone()) {
            // The depth must be read before next(), which steps past the entry it returns.
            const int32_t depth = walk.getDepth();
            GTreeEntry* e = walk.next();
            FString name;
            int32_t width = leftMargin + depth * kIndent + getIconWidth(e);
            if (tree->getEntryName(e, name))
                width += font.getStringWidth(name.text()) + 4;
            widest = std::max(widest, width);
            ++rows;
        }
    }
    // The hidden root was walked and counted but takes up no row: ten walked entries give nine
    // rows. The clamp keeps an empty tree at zero.
    if (style & kHideRoot)
        rows = std::max(rows - 1, 0);
    out = FTypes::Rect(0, 0, widest, rows * kRowHeight + 2 * topMargin);
    // With several columns the name column is fitted to the widest entry, and the total column
    // width replaces the plain content width.
    if (columns && columns->getCount() > 1) {
        columns->setColumnWidth(informer->getNameColumn(), widest + leftMargin);
        out.right = columns->getTotalWidth();
    }
    return true;
}

// Covers the icon and the name, not the whole row. The caller must have filled in depth and row; a
// missing entry or name gives false.
bool GTreeViewer::getEntryRect(const GTreePosition& position, FTypes::Rect& out)
{
    GTree* tree = getTree();
    FString name;
    if (!tree || !position.entry || !tree->getEntryName(position.entry, name))
        return false;
    const int32_t x = getNameColumnOffset() + getIndentX(position.depth);
    const int32_t top = getRowTop(position.row);
    const int32_t width = getIconWidth(position.entry) + informer->getEntryFont().getStringWidth(name.text()) + 4;
    out = FTypes::Rect(x, top, x + width, top + kRowHeight);
    return true;
}

// Counts the rows from the entry down to its last direct child, which is how far its vertical line
// reaches. With limitToLastChild the rows below that last child are left out. If A has two leaves
// and its sibling B, the last child, has three, A adds 1 + 2 and B adds 1, giving 4.
int32_t GTreeViewer::countLineRows(GTreeEntry* entry, bool limitToLastChild)
{
    GTree* tree = getTree();
    if (!tree || !entry || !entry->hasFlag(GTreeEntry::kExpanded))
        return 0;
    const bool hidden = leavesHidden();
    // The children are gathered first because the loop has to know whether a later sibling
    // follows.
    std::vector<GTreeEntry*> children;
    GTreeIterator walk(tree, entry, hidden ? 0x23 : 0x21);
    while (GTreeEntry* c = walk.next())
        children.push_back(c);
    int32_t rows = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        GTreeEntry* c = children[i];
        ++rows;
        if (c->isFolder() || c->hasChildren()) {
            const bool later = i + 1 < children.size();
            if (!limitToLastChild || later)
                rows += countLineRows(c, false);
        }
    }
    return rows;
}

void GTreeViewer::drawDisclosure(UDrawPort& port, const FTypes::Point& p, bool expanded)
{
    FTypes::Rect box;
    getExpanderRect(p, box);
    UPhysicalDrawDevice* device = port.getDevice();
    if (!device || !device->applyClip() || !device->getContext())
        return;
    // The theme draws straight into the device context, past the port, so the box has to be mapped
    // by hand and the clip applied beforehand.
    port.getTransform().map(box);
    platform::theme::Button b;
    b.kind = platform::theme::kButtonDisclosure;
    b.state = platform::theme::kButtonActive;
    b.on = expanded;
    platform::theme::drawButton(*device->getContext(), b, box.left, box.top, box.getWidth(), box.getHeight());
}

// Draws one column, or the full width when column is null. Rows above the update area are still
// walked, because y advances row by row and their vertical lines can reach down into the area.
void GTreeViewer::drawRows(UDrawPort& port, const FTypes::Rect& columnRect, const FTypes::Rect& update,
                           UColumn* column)
{
    GTree* tree = getTree();
    if (!tree || !tree->getRoot())
        return;
    const bool lines = style & kNoIcons;
    UPen pen(informer->getLookColor(5));
    if (lines)
        pen.style = UPen::kStyleFocus;
    const bool hidden = leavesHidden();
    const int32_t nameColumn = informer->getNameColumn();
    // A hidden root is placed one row above the margin, so that its first child lands at
    // topMargin.
    int32_t y = (style & kHideRoot) ? topMargin - kRowHeight : topMargin;
    // Counts a hidden root too, so drawCell() then gets 1 for the first drawn row.
    int32_t counter = 0;
    GTreeIterator walk(tree, walkFlags());
    while (!walk.isDone()) {
        const int32_t d = walk.getDepth();
        GTreeEntry* entry = walk.next();
        int32_t bottom = y + kRowHeight;
        FTypes::Rect cell;
        bool skip = false;
        if (column && column->number != nameColumn)
            cell = FTypes::Rect(columnRect.left, y, columnRect.right, y + kRowHeight);
        else {
            const int32_t x = leftMargin + d * kIndent + columnRect.left;
            if (lines && update.top < y + kRowHeight && d > 0) {
                port.setPen(pen);
                port.moveTo(FTypes::Point(x - 10 + ((y & 1) ? 1 : 0), y + 8));
                port.lineTo(FTypes::Point(x - 1, y + 8));
            }
            if (tree->hasChildren(entry, hidden)) {
                // A cache of -1 means not yet counted. Keeping the result spares later repaints
                // the recursive walk.
                int32_t n = entry->getRowCache();
                if (n == -1) {
                    n = countLineRows(entry, true);
                    entry->setRowCache(int16_t(n));
                }
                if (n >= 1 && lines) {
                    const bool hiddenRoot = d == 0 && (style & kHideRoot);
                    // The line starts below the entry's own row, or level with it for a hidden
                    // root, and ends near the last child's horizontal stub. Both ends are rounded
                    // down to even values, so partial and full repaints start on the same parity:
                    // an update top of 37 becomes 36.
                    int32_t from = std::max(update.top, hiddenRoot ? y : y + kRowHeight) & ~1;
                    int32_t to = (y + n * kRowHeight + 7) & ~1;
                    if (from < to) {
                        port.setPen(pen);
                        port.moveTo(FTypes::Point(x + 10, from));
                        port.lineTo(FTypes::Point(x + 10, to));
                    }
                }
                // This test comes after the line, which may enter the update area although the row
                // itself lies above it.
                if (update.top >= bottom)
                    skip = true;
                else if (d != 0 && !(style & kAlwaysExpanded))
                    drawDisclosure(port, FTypes::Point(x, y), entry->hasFlag(GTreeEntry::kExpanded));
            } else if (update.top >= bottom)
                skip = true;
            cell = FTypes::Rect(x, y, columnRect.right, bottom);
        }
        if (!skip && !(d == 0 && (style & kHideRoot))) {
            FTypes::Rect saved;
            port.getClipRect(saved);
            FTypes::Rect clip = cell;
            // Keeps the cell from painting over the row line that draw() has already put there.
            if (style & kRowLines)
                clip.top += 1;
            port.setClipRect(clip);
            if (column && column->number != nameColumn)
                informer->drawCell(entry, port, cell, column->number, counter);
            else {
                drawEntry(port, cell, entry, false, true);
                // The flag is static and outlives this call, so it is reset after each entry
                // instead of being left for later drawing.
                GTreeInformer::drawingSelection = false;
            }
            port.setClipRect(saved);
        }
        // Rows run downwards, so once one starts more than a row height below the update area, the
        // rest cannot touch it.
        if (update.bottom < y - kRowHeight)
            break;
        ++counter;
        y = bottom;
    }
}

// Paints from back to front: background, column lines, row lines, rows, then the base class. A
// transparent viewer leaves out the background.
bool GTreeViewer::draw(const FTypes::Rect& update)
{
    if (!informer)
        return UView::draw(update);
    UDrawPort port(this);
    if (!(style & kTransparent))
        fillBackground(port, update);
    drawColumnLines(port, update);
    drawRowLines(port, update);
    if (columns && columns->getVisibleCount() > 1) {
        int32_t sum = 0;
        for (int32_t i = 0; i < columns->getCount(); ++i) {
            UColumn* c = columns->getColumnAt(i);
            if (!c->isVisible())
                continue;
            // With column lines, one pixel at the right of each column stays free for the line:
            // widths 100 and 60 give the spans 0 to 99 and 100 to 159. Hidden columns add nothing
            // to the sum.
            const int32_t right = sum + c->width - ((style & kColumnLines) ? 1 : 0);
            if (right >= update.left)
                drawRows(port, FTypes::Rect(sum, update.top, right, update.bottom), update, c);
            sum += c->width;
            if (sum > getWidth() || sum > update.right)
                break;
        }
    } else {
        drawRows(port, FTypes::Rect(0, update.top, getWidth(), update.bottom), update, nullptr);
        GTreeInformer::drawingSelection = false;
    }
    return UView::draw(update);
}

// Repaints the full visible width of the row given by position.row; the entry is not looked at. A
// transparent viewer cannot erase its old pixels itself, so it only invalidates the row, as it
// does while updates are deferred.
void GTreeViewer::redrawRow(const GTreePosition& position, bool, bool quiet)
{
    FTypes::Rect r;
    if (!getVisibleRect(r))
        return;
    const int32_t top = getRowTop(position.row);
    r.top = top;
    r.bottom = top + kRowHeight;
    if (isUpdateDeferred() || (style & kTransparent)) {
        // The window draws the invalid part on its next pass.
        (void)quiet;
        invalidRect(r);
        return;
    }
    UDrawPort port(this, newViewOffscreen(this, r), &r, 0);
    draw(r);
}

// The entry leaves the selection first, so that it is drawn as unselected. If it was not selected,
// or the rectangle is empty, nothing is repainted.
void GTreeViewer::deselectEntry(const GTreePosition& position, const FTypes::Rect& rect)
{
    GSelection* s = getSelection();
    if (!s->remove(position.entry) || rect.isEmpty())
        return;
    if (!isAttached())
        return;
    if (style & kTransparent) {
        FTypes::Rect r = rect;
        r.right += 1;
        invalidRect(r);
        return;
    }
    UDrawPort port(this);
    FTypes::Rect r = rect;
    r.right += 1;
    // Background and lines are laid down again to cover the old highlight before the entry is
    // drawn over them.
    fillBackground(port, r);
    drawColumnLines(port, r);
    drawRowLines(port, r);
    drawEntry(port, rect, position.entry, false, true);
    GTreeInformer::drawingSelection = false;
}

// Moves the tree's mark along with the pointer: the old folder is unmarked before the new one is
// marked, and null just removes the mark.
void GTreeViewer::setCurrentFolder(GTreeEntry* entry)
{
    GTree* tree = getTree();
    if (currentFolder && currentFolder != entry && tree)
        tree->markEntry(currentFolder, false);
    currentFolder = entry;
    if (entry && tree)
        tree->markEntry(entry, true);
}

// The loop stops at the entry that has no parent, so the root stays open, and the entry itself is
// not touched. For root/A/B/x it closes B, then A. Callers must have checked that there is a tree.
void GTreeViewer::collapseAncestorsOf(GTreeEntry* entry)
{
    GTree* tree = getTree();
    for (GTreeEntry* a = entry ? entry->getParentEntry() : nullptr; a && a->getParentEntry(); a = a->getParentEntry())
        tree->expandEntry(a, false);
}

// Makes the entry the focus and the sole selection and opens the path to it. Null drops the focus,
// and the current folder too if that was the focus, but leaves the selection as it is.
void GTreeViewer::setFocusEntry(GTreeEntry* entry, bool collapseOld, bool reveal)
{
    GTree* tree = getTree();
    if (entry == focus || !tree)
        return;
    if (!entry) {
        if (focus == currentFolder)
            currentFolder = nullptr;
        focus = nullptr;
        return;
    }
    if (currentFolder) {
        tree->markEntry(currentFolder, false);
        currentFolder = nullptr;
    }
    // The old path is closed before the new one is opened; the other way round, ancestors shared
    // by both would end up closed.
    if (focus && collapseOld && !(style & kAlwaysExpanded))
        collapseAncestorsOf(focus);
    focus = entry;
    if (entry->hasFlag(GTreeEntry::kFolder))
        setCurrentFolder(entry);
    std::vector<GTreeEntry*> ancestors;
    for (GTreeEntry* a = entry->getParentEntry(); a; a = a->getParentEntry()) {
        // Still null here if the entry lacks kFolder, so its direct parent becomes the current
        // folder and higher ancestors do not replace it.
        if (!currentFolder)
            setCurrentFolder(a);
        ancestors.push_back(a);
    }
    // The list runs from the parent up to the root, so walking it backwards opens the path from
    // the top down.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        tree->expandEntry(*it, true);
    GSelection* s = getSelection();
    const bool notifying = s->isNotifying();
    if (notifying)
        s->enableNotify(false);
    s->removeAll();
    s->add(entry);
    deferChanged(1);
    if (notifying) {
        // Restored without a notice of its own: the viewer's deferred notice tells.
        s->enableNotify(true);
    }
    if (isAttached() && reveal) {
        // The expansions have changed the rows, so the content size must be brought up to date
        // before scrolling.
        updateContentSize(true, true);
        scrollToRow(getRowOfEntry(entry));
        redraw();
    }
}

GTreeEntry* GTreeViewer::getDropTarget()
{
    return informer ? informer->getDropTarget() : nullptr;
}

// A call that is not exclusive adds the entry if it shares the focus's parent or the informer
// allows several folders; focus and current folder then stay. Otherwise the entry ends up as the
// only one selected, even when the call was not exclusive.
void GTreeViewer::selectEntry(const GTreePosition& position, const FTypes::Rect& rect, bool exclusive)
{
    GTreeEntry* entry = position.entry;
    GSelection* s = getSelection();
    if (!entry)
        return;
    const bool anyFolder = informer->getInformerFlags() & GTreeInformer::kMultiFolderSelection;
    if (focus && !exclusive && (anyFolder || entry->getParentEntry() == focus->getParentEntry())) {
        s->add(entry);
        if (!rect.isEmpty() && isAttached()) {
            if (isUpdateDeferred())
                invalidRect(rect);
            else {
                UDrawPort port(this);
                drawEntry(port, rect, entry, false, true);
                GTreeInformer::drawingSelection = false;
            }
        }
        return;
    }
    // Focus and folder already fit, so only the other selected entries have to go; a single
    // selection needs no repaint at all.
    if (entry == focus && s->contains(entry)) {
        if (s->getCount() > 1) {
            s->removeAll();
            s->add(entry);
            redraw();
        }
        return;
    }
    UWindow* window = getWindow();
    // The earlier state is put back at the end, so a deferral begun by a caller is not ended here.
    const bool deferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    // Notices are off so that observers do not see the selection empty between removeAll() and
    // add().
    s->enableNotify(false);
    s->removeAll();
    if (entry->hasFlag(GTreeEntry::kFolder) || entry->isFolder()) {
        showWaitCursor(true);
        setCurrentFolder(entry);
        showWaitCursor(false);
        focus = entry;
    } else {
        focus = entry;
        // A leaf makes its parent the current folder; moving between siblings skips the change.
        if (!currentFolder || currentFolder != entry->getParentEntry())
            setCurrentFolder(entry->getParentEntry());
    }
    s->add(entry);
    redraw();
    s->enableNotify(true);
    if (window)
        window->setUpdateDeferred(deferred);
}

// Without kMultiFolderSelection, selecting all means the children of one folder, and the first
// selected entry decides which. With nothing selected there is no folder to go by, so nothing
// happens. Clearing is left to the base class.
void GTreeViewer::selectAll(bool all)
{
    if (!all || (informer->getInformerFlags() & GTreeInformer::kMultiFolderSelection)) {
        GTreeViewerBase::selectAll(all);
        return;
    }
    auto* treeSelection = cmCast<GTreeSelection>(selection);
    if (!treeSelection || treeSelection->getEntries().getCount() == 0)
        return;
    auto* first = static_cast<GTreeEntry*>(treeSelection->getEntries().at(0));
    GTreeEntry* folder = nullptr;
    GTree* tree = getTree();
    // An entry with an object stands for its siblings, so its parent is the folder. One without an
    // object is taken as the folder itself and needs children of its own.
    if (first->getObject()) {
        folder = first->getParentEntry();
        if (!folder)
            return;
    } else {
        if (!first->hasChildren())
            return;
        // With the focus cleared, the loop below gives it to the first child.
        focus = nullptr;
        selection->removeAll();
        if (!first->hasFlag(GTreeEntry::kExpanded)) {
            tree->expandEntry(first, true);
            updateContentSize(true, true);
        }
        folder = first;
    }
    GTreeIterator walk(tree, folder, leavesHidden() ? 0x33 : 0x31);
    while (GTreeEntry* c = walk.next()) {
        selection->add(c);
        if (!focus)
            focus = c;
    }
    redraw();
}

// Refuses the root, and every entry under kAlwaysExpanded. Size and display are refreshed only if
// expandEntry() reports a change.
void GTreeViewer::toggleFocusExpansion()
{
    GTree* tree = getTree();
    if ((style & kAlwaysExpanded) || !focus || !tree || focus == tree->getRoot())
        return;
    if (tree->expandEntry(focus, !focus->hasFlag(GTreeEntry::kExpanded))) {
        updateContentSize(true, true);
        redraw();
    }
}

// Left closes an open entry and otherwise moves to the parent. Right opens a closed entry that has
// children and otherwise goes on as key code 14. On an open root left has no effect, because
// toggleFocusExpansion() refuses the root.
void GTreeViewer::arrowKey(bool left)
{
    setEditControl(nullptr);
    if (!focus)
        return;
    if (left) {
        if (!focus->hasFlag(GTreeEntry::kExpanded) || (style & kAlwaysExpanded))
            focusParent();
        else
            toggleFocusExpansion();
        return;
    }
    GTree* tree = getTree();
    if (focus->hasFlag(GTreeEntry::kExpanded) || !tree->hasChildren(focus, leavesHidden()))
        handleKey(UKeyCode(0, 14, 0));
    else
        toggleFocusExpansion();
}

// Returns true whenever there is a focus, even at the root, where nothing moves. The position
// starts with just the entry; getPositionRect() supplies the row used for scrolling.
bool GTreeViewer::focusParent()
{
    if (!focus)
        return false;
    if (GTreeEntry* parent = focus->getParentEntry()) {
        GTreePosition position;
        position.entry = parent;
        FTypes::Rect r;
        if (getPositionRect(position, r)) {
            scrollToRow(position.row);
            selectEntry(position, r, true);
        }
    }
    return true;
}

// Tries a cell edit, then a rename, and toggles the expansion if neither starts. With kNoCellEdit
// both attempts are skipped.
void GTreeViewer::editFocus()
{
    if (!focus)
        return;
    if (!(informer->getInformerFlags() & GTreeInformer::kNoCellEdit)) {
        GTreePosition position;
        position.entry = focus;
        FTypes::Rect r;
        if (getPositionRect(position, r)) {
            if (editCell(focus, r, 0, 0))
                return;
            if (isEditingAllowed() && beginRename(focus, r))
                return;
        }
    }
    toggleFocusExpansion();
}

// True means the click was used up, also when the informer took it. Depth 0 is refused because
// drawRows() paints no expander there.
bool GTreeViewer::clickExpander(const FTypes::Point& p, const GTreePosition& position)
{
    GTree* tree = getTree();
    GTreeEntry* entry = position.entry;
    if (!tree || !entry || position.depth == 0 || (style & kAlwaysExpanded) || !tree->hasChildren(entry, leavesHidden()))
        return false;
    FTypes::Rect box;
    getExpanderRect(FTypes::Point(getIndentX(position.depth), getRowTop(position.row)), box);
    // The negative inset widens the target by two pixels on each side. The offset then moves it to
    // the name column, which the indent does not include.
    box.inset(-2);
    box.offset(getNameColumnOffset(), 0);
    if (!box.pointInside(p))
        return false;
    if (informer->clickExpander(entry))
        return true;
    const bool expanded = entry->hasFlag(GTreeEntry::kExpanded);
    // Collapsing would hide the focus, so focus, folder and selection move up to this entry first.
    if (expanded && focus && entry->isAncestorOf(focus, true)) {
        GSelection* s = getSelection();
        s->removeAll();
        focus = entry;
        setCurrentFolder(entry);
        s->add(entry);
        changed(1);
    }
    // Opening an entry without kLoaded may have to fetch its children, so the wait cursor covers
    // the work up to the repaint.
    const bool wait = !expanded && !entry->hasFlag(GTreeEntry::kLoaded);
    if (wait)
        showWaitCursor(true);
    tree->expandEntry(entry, !expanded);
    updateContentSize(true, true);
    redraw();
    if (wait)
        showWaitCursor(false);
    return true;
}

bool GTreeViewer::clickExpanderAt(const FTypes::Point& p)
{
    GTreePosition position;
    return positionAt(p, position) && clickExpander(p, position);
}

// The point arrives in the scroll view's coordinates and passes through window coordinates to the
// viewer's. Points outside the viewer's client area, such as over the header, are refused.
bool GTreeViewer::clickExpanderInScrollView(UScrollView* scrollView, const FTypes::Point& p)
{
    auto* viewer = scrollView ? cmCast<GTreeViewer>(scrollView->getClientView()) : nullptr;
    if (!viewer)
        return false;
    FTypes::Point local = p;
    scrollView->localToWindow(local);
    viewer->windowToLocal(local);
    if (!viewer->getClientRect().pointInside(local))
        return false;
    return viewer->clickExpanderAt(local);
}

// Tests a click in a fixed order: subviews, modified selection clicks, expander, selection and
// drag, rename, cell edit. The loop body runs once, and each break leads to the shared decRef().
// That balances the incRef() which keeps the viewer alive while edits, drags and actions run other
// code.
bool GTreeViewer::onMouseDown(const FTypes::Point& p)
{
    if (clickSubview(p))
        return true;
    incRef();
    setEditControl(nullptr);
    UWindowServices& services = UWindowServices::get();
    const int32_t mods = UInputState::getKeyModifiers();
    bool answer = true;
    do {
        if ((style & kMultiSelect) && (mods & (UInputState::kShift | UInputState::kCommand))) {
            trackSelection(p);
            break;
        }
        GTreePosition position;
        FTypes::Rect r;
        if (!positionAt(p, position) || !getEntryRect(position, r)) {
            // A click that hits no entry clears focus and selection and is reported as not
            // handled.
            setFocusEntry(nullptr, false, false);
            selectAll(false);
            answer = false;
            break;
        }
        if (clickExpander(p, position))
            break;
        int32_t column = 0;
        if (columns) {
            column = columns->getColumnNumberAt(p.x);
            // No column lies under the point: it counts as column 0 with kRightOfLastColumn and
            // otherwise as the last visible column.
            if (column < 0) {
                if (style & kRightOfLastColumn)
                    column = 0;
                else {
                    const int32_t visible = columns->getVisibleCount();
                    column = visible > 0 ? columns->getVisibleColumnNumber(visible - 1) : 0;
                }
            }
        }
        FTypes::Rect nameArea = r;
        nameArea.left += getIconWidth(position.entry);
        GTreeEntry* entry = position.entry;
        const bool doubleClick = services.isDoubleClick();
        const int32_t nameColumn = informer->getNameColumn();
        if (informer->canSelectInColumn(column)) {
            // Noted before anything is selected, because a rename needs an entry that was selected
            // before this click.
            const bool wasSelected = selection && selection->contains(entry);
            if (entry->hasFlag(GTreeEntry::kEditable) && isMovingAllowed()
                && (r.pointInside(p) || (style & kWholeRowClicks))) {
                // An unselected entry is selected first so that the drag includes it; one already
                // selected keeps a multiple selection together.
                if (!wasSelected)
                    selectEntry(position, r, true);
                if (detectDrag()) {
                    startDrag();
                    break;
                }
            }
            if (!wasSelected && trackSelection(p))
                break;
            if ((style & kReturnFires) && doubleClick) {
                fireAction(1);
                break;
            }
            // Children of a loaded parent can be replaced by a reload, so the entry is looked up
            // again by its row, and the click ends if the row no longer resolves.
            if (GTreeEntry* parent = entry->getParentEntry(); parent && parent->hasFlag(GTreeEntry::kLoaded)) {
                GTreePosition again;
                again.row = position.row;
                if (!resolvePosition(again))
                    break;
                entry = again.entry;
            }
            // The name area leaves out the icon, so a click on the icon of a selected entry does
            // not start a rename.
            if (wasSelected && isEditingAllowed() && nameArea.pointInside(p) && !doubleClick) {
                answer = beginRename(entry, r);
                break;
            }
        }
        if (informer->getInformerFlags() & GTreeInformer::kNoCellEdit) {
            if (entry == focus && column == nameColumn && doubleClick)
                toggleFocusExpansion();
        } else if (column != nameColumn || doubleClick) {
            // An edit that starts wins. If it is refused, a double click on the focused entry's
            // name toggles its expansion instead.
            if (!editCell(entry, r, column, doubleClick ? 1 : 0) && column == nameColumn && doubleClick
                && entry == focus)
                toggleFocusExpansion();
            break;
        }
        // A plain click on one of several selected entries narrows the selection to it. This comes
        // last, so that a drag still finds the whole selection.
        if (informer->canSelectInColumn(column) && (style & kMultiSelect)) {
            GTreePosition again;
            again.entry = entry;
            if (resolvePosition(again))
                selectEntry(again, r, true);
        }
    } while (false);
    decRef();
    return answer;
}

// Clears the pointers to the entry or to anything below it. The ancestor test follows parent
// links, so this has to run while the subtree is still intact.
void GTreeViewer::releaseEntry(GTreeEntry* entry)
{
    GTreeViewerBase::releaseEntry(entry);
    if (!entry)
        return;
    auto within = [entry](const GTreeEntry* e) { return e && (e == entry || entry->isAncestorOf(e, true)); };
    if (within(currentFolder))
        currentFolder = nullptr;
    if (within(gTreeViewerPendingFolder))
        gTreeViewerPendingFolder = nullptr;
}

// Opens the path to a folder and makes it current, focused and solely selected. Without force, the
// folder already open is left alone and the old path is closed first, so that shared ancestors are
// opened again afterwards. With force, the same folder can be opened anew and no path is closed.
void GTreeViewer::openFolder(GTreeEntry* entry, bool force)
{
    GTree* tree = getTree();
    if (!entry || !tree || (entry == currentFolder && !force))
        return;
    if (currentFolder && !force) {
        tree->markEntry(currentFolder, false);
        collapseAncestorsOf(currentFolder);
    }
    currentFolder = entry;
    tree->markEntry(entry, true);
    std::vector<GTreeEntry*> ancestors;
    for (GTreeEntry* a = entry->getParentEntry(); a; a = a->getParentEntry())
        ancestors.push_back(a);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        tree->expandEntry(*it, true);
    focus = entry;
    GSelection* s = getSelection();
    s->removeAll();
    s->add(entry);
    deferChanged(1);
    if (isAttached()) {
        updateContentSize(true, true);
        const int32_t row = getRowOfEntry(entry);
        // A negative row means the entry has no row to scroll to.
        if (row >= 0)
            scrollToRow(row);
        redraw();
    }
}

// Sorts notices by sender: the selection, the tree, or one entry, with the base class taking the
// rest.
void GTreeViewer::update(CmObject* sender, int32_t message)
{
    GTree* tree = getTree();
    if (sender && sender == selection) {
        informer->selectionChanged(this);
        changed(1);
        return;
    }
    if (sender && tree && sender == tree) {
        // The folder may have left the tree, so it is looked up and dropped before the base class
        // reacts to the change.
        if (currentFolder && tree->indexOfEntry(currentFolder, 8) == -1)
            currentFolder = nullptr;
        GTreeViewerBase::update(sender, message);
        GTreeEntry* parent = focus ? focus->getParentEntry() : nullptr;
        if (parent && !parent->hasFlag(GTreeEntry::kExpanded)) {
            GTreeEntry* a = parent;
            // Climbs from the focus's collapsed parent to the top of the unbroken run of collapsed
            // ancestors. With root open and A and B closed in root/A/B/x, the focus moves from x
            // to A, which still has a row.
            while (a->getParentEntry() && !a->getParentEntry()->hasFlag(GTreeEntry::kExpanded))
                a = a->getParentEntry();
            GTreeViewerBase::setFocusEntry(a, false, true);
        }
        return;
    }
    if (auto* entry = cmCast<GTreeEntry>(sender); entry && tree) {
        // First notice of a reload: the children are about to be replaced, so the edit control is
        // closed and nothing here may keep pointing at them. If the current folder lies in the
        // subtree, the reloaded entry is remembered in its place.
        if (entry->hasFlag(GTreeEntry::kReloading)) {
            setEditControl(nullptr);
            gTreeViewerPendingFolder = nullptr;
            if (currentFolder && (currentFolder == entry || entry->isAncestorOf(currentFolder, true)))
                gTreeViewerPendingFolder = entry;
            if (focus && (focus == entry || entry->isAncestorOf(focus, true)))
                focus = nullptr;
            if (selection && selection->getCount() > 0 && entry->hasChildren()) {
                // The descendants leave the selection while they can still be walked.
                GTreeIterator walk(tree, entry, 0x9);
                while (GTreeEntry* d = walk.next())
                    selection->remove(d);
            }
            return;
        }
        // First entry notice without kReloading: the remembered entry becomes focus, current
        // folder and sole selection, replacing what the reload cleared.
        if (gTreeViewerPendingFolder) {
            GSelection* s = getSelection();
            s->removeAll();
            focus = gTreeViewerPendingFolder;
            currentFolder = gTreeViewerPendingFolder;
            gTreeViewerPendingFolder = nullptr;
            s->add(focus);
        }
        // A hidden root has no row to repaint, so a change to it refreshes the content size, and
        // the display only if the message has 0x100.
        if ((style & kHideRoot) && entry == tree->getRoot()) {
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
