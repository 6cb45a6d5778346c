/*
 * Shows a sampler's tree of patches and zones as a scrolling list of rows and turns clicks, wheel
 * turns and drops into selection, renaming, folding and imports. Rows are not stored: counting,
 * drawing and hit testing walk the tree anew, and must agree on the order of patch, child patches,
 * then the patch's own zones, with closed patches giving one row. Drawing derives firstVisibleRow
 * from the scroll fraction, and hit testing relies on that value. A drag over the list attaches a
 * feedback object to the package, and the drop takes its target and options from there.
 */
#include "sampler/editor/views/vslistview.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/editor/views/listviewdragfeedback.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr CColor kListBackground { 20, 20, 30, 255 };
constexpr CColor kListConnector { 127, 127, 127, 255 };
constexpr CColor kListBoxMark { 0, 0, 0, 255 };
constexpr CColor kListFrameUnfocused { 84, 152, 191, 255 };
// Within this many ticks a second press on the same row is a double click.
constexpr uint32_t kListDoubleClickMs = 300;

bool listHasContent(const VstSamplerPatch* p)
{
    return p->getChildCount() > 0 || p->getSampleCount() > 0;
}
bool listIsExpanded(const VstSamplerPatch* p)
{
    return p->isFolderFlag1();
}

VstSamplerPatch* listNextSibling(const VstSamplerPatch* p)
{
    VstSamplerPatch* parent = p ? p->getParent() : nullptr;
    return parent ? parent->getChildAfter(p) : nullptr;
}

bool listContainsMutedZone(VstSamplerPatch* p)
{
    VstPatchSampleIterator walk(p);
    for (VstSample* zone = walk.next(); zone; zone = walk.next())
        if (zone->isMuted())
            return true;
    return false;
}

// The first zone of a tree: the patch's own zones first, then its
// children's, depth first.
VstSample* listFirstZone(VstSamplerPatch* p)
{
    // This order differs from the rows on screen, where child patches come before the patch's own
    // zones.
    if (p->getSampleCount() > 0)
        return p->getSample(0);
    for (int32_t i = 0; i < p->getChildCount(); ++i)
        if (VstSample* zone = listFirstZone(p->getChild(i)))
            return zone;
    return nullptr;
}

// One line of the list. A zone of -1 stands for the patch's own row, otherwise it is an index into
// that patch's zones; level 0 is a program.
struct ListRow
{
    VstSamplerPatch* patch;
    int32_t zone;
    int32_t level;
};

// Every row below a patch, in the order they are drawn.
void listCollectRows(VstSamplerPatch* p, int32_t level, std::vector<ListRow>& rows)
{
    rows.push_back({ p, -1, level });
    if (!listIsExpanded(p))
        return;
    for (int32_t i = 0; i < p->getChildCount(); ++i)
        listCollectRows(p->getChild(i), level + 1, rows);
    // Zones follow the child patches. countRows and listFindIn assume the same order, so a change
    // here must be made there too or clicks land on the wrong row.
    for (int32_t z = 0; z < p->getSampleCount(); ++z)
        rows.push_back({ p, z, level + 1 });
}

// The row search: the counter starts at -1 and runs on through the tree.
bool listFindIn(VstSamplerPatch* p, int32_t row, int32_t& counter, VstSamplerPatch*& patch, int32_t& zone)
{
    // On entry the counter is the index of the last row passed, so stepping it first makes it this
    // patch's own row.
    if (++counter == row) {
        patch = p;
        zone = -1;
        return true;
    }
    if (!listIsExpanded(p))
        return false;
    for (int32_t i = 0; i < p->getChildCount(); ++i)
        if (listFindIn(p->getChild(i), row, counter, patch, zone))
            return true;
    // Zones have no rows below them, so the search can jump past them in one step when the wanted
    // row lies further on.
    if (counter + p->getSampleCount() < row) {
        counter += p->getSampleCount();
        return false;
    }
    patch = p;
    // Take a patch on row 2 with one closed child on row 3 and three zones on rows 4 to 6. Looking
    // for row 5, the counter is 3 here, and 5 - 3 - 1 gives zone 1, the second one.
    zone = row - counter - 1;
    return true;
}

IVsEditor* listEditorOf(VstSampler* sampler)
{
    return sampler ? sampler->getEditor() : nullptr;
}

BriselEditor* listBriselEditorOf(VstSampler* sampler)
{
    // Gives null both without an editor and with an editor of another kind, so callers test the
    // result before use.
    return dynamic_cast<BriselEditor*>(listEditorOf(sampler));
}

CRect listToParent(const CRect& r, const CRect& size)
{
    // The drawing context works in the parent's coordinates, while the rows are laid out from the
    // view's own corner.
    return CRect(r.left + size.left, r.top + size.top, r.right + size.left, r.bottom + size.top);
}

} // namespace

VsListView::VsListView(const URect& rect, CControlListener* l, int32_t t, VstSampler* s, int32_t, CBitmap* bitmap)
    : CControl(rect, l, t, bitmap)
    , sampler(s)
{
    setFocusable(true);
    // The list scrolls itself near its edges while something is dragged over it.
    setFlag(kNoDragScroll, true);
    // Secondary clicks open the program and zone menus here.
    setFlag(kSecondaryClicks, true);
    // (84, 152, 191) half and half with white.
    focusFrameColour = CColor { 169, 203, 223, 255 };
}

VsListView::~VsListView()
{
    // A timer still aimed at this list must not outlive it.
    stopDragTimer();
}

int32_t VsListView::rowHeightFor(double z)
{
    if (z < 0.25)
        return 10;
    if (z < 0.5)
        return 11;
    if (z < 0.75)
        return 12;
    if (z < 0.95)
        return 13;
    return 16;
}

int32_t VsListView::fontFor(double z)
{
    // The zoom limits are those of rowHeightFor and have to stay in step with it, since a font is
    // paired with a row height. Zoom 0.6 gives font 10 in rows of 12 pixels.
    if (z < 0.25)
        return 12;
    if (z < 0.5)
        return 11;
    if (z < 0.75)
        return 10;
    if (z < 0.95)
        return 9;
    return 8;
}

VstSamplerPatch* VsListView::root() const
{
    return sampler ? sampler->getRootPatch() : nullptr;
}

VstSamplerPatch* VsListView::currentProgram() const
{
    return sampler ? sampler->getFocusPatch() : nullptr;
}

int32_t VsListView::levelOf(const VstSamplerPatch* patch) const
{
    int32_t ancestors = 0;
    for (const VstSamplerPatch* p = patch ? patch->getParent() : nullptr; p; p = p->getParent())
        ++ancestors;
    // The root is an ancestor but has no row, hence the one taken off: a program is level 0 and a
    // folder directly inside it level 1. The root itself and null give -1.
    return ancestors - 1;
}

int32_t VsListView::countRows(const VstSamplerPatch* patch) const
{
    // Null asks for the whole list. The root's children are summed without adding a row for the
    // root.
    if (!patch) {
        VstSamplerPatch* top = root();
        int32_t total = 0;
        for (int32_t i = 0; top && i < top->getChildCount(); ++i)
            total += countRows(top->getChild(i));
        return total;
    }
    if (!listIsExpanded(patch))
        return 1;
    // An open patch with three zones and one closed child takes 1 + 3 + 1 = 5 rows.
    int32_t total = 1 + patch->getSampleCount();
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        total += countRows(patch->getChild(i));
    return total;
}

bool VsListView::findRow(int32_t row, VstSamplerPatch*& patch, int32_t& zone) const
{
    patch = nullptr;
    zone = -1;
    VstSamplerPatch* top = root();
    if (!top || row < 0)
        return false;
    // The one counter runs on from program to program, so it must not be reset inside the loop.
    int32_t counter = -1;
    for (int32_t i = 0; i < top->getChildCount(); ++i)
        if (listFindIn(top->getChild(i), row, counter, patch, zone))
            return true;
    patch = nullptr;
    zone = -1;
    return false;
}

VstSamplerPatch* VsListView::rowAt(const UPoint& local, CRect* outline)
{
    const int32_t count = countRows(nullptr);
    if (count <= 0)
        return nullptr;
    const int32_t h = rowHeightFor(zoom);
    int32_t row = firstVisibleRow + std::max(0, local.y) / h;
    row = std::min(row, count - 1);
    // A point below the last row is taken as the last row, and one above the view as the first
    // visible row. A non-empty list thus yields a patch for such points, unlike mouse, which
    // ignores them.
    VstSamplerPatch* patch = nullptr;
    int32_t zone = -1;
    if (!findRow(row, patch, zone))
        return nullptr;
    if (zone >= 0) {
        // Back to the patch's own row, above its children's rows.
        row -= zone + 1;
        // For zone 1 on row 5 with one closed child, the step above gives 5 - 2 = 3 and this loop
        // takes off 1 more, so the patch's row is 2.
        for (int32_t i = 0; i < patch->getChildCount(); ++i)
            row -= countRows(patch->getChild(i));
    }
    // The rectangle is in the view's own coordinates. Its top is negative if the patch's row has
    // been scrolled out above the view. The root is counted among the ancestors here, so a
    // program's outline starts at 9.
    if (outline) {
        int32_t ancestors = 0;
        for (const VstSamplerPatch* p = patch->getParent(); p; p = p->getParent())
            ++ancestors;
        outline->left = 8 * ancestors + 1;
        outline->top = (row - firstVisibleRow) * h + 1;
        outline->right = size.getWidth();
        outline->bottom = outline->top + h;
    }
    return patch;
}

void VsListView::setListNavigation(double offset, double z)
{
    // The offset is a fraction of the scroll range and is stored as given. The first visible row
    // follows at the next draw, and telling the listener is left to the caller.
    scroll = offset;
    zoom = z;
    rowHeight = rowHeightFor(zoom);
    editorviews::markDirty(this);
}

double VsListView::visibleFraction() const
{
    const double all = double(countRows(nullptr)) * double(rowHeightFor(zoom));
    // A view 160 pixels high over 40 rows of 16 gives 0.25. The result exceeds 1 when the rows
    // need less than the view's height, and an empty list gives 0.
    return all > 0 ? double(size.getHeight()) / all : 0.0;
}

void VsListView::tellListener()
{
    editorviews::tell(this);
}

bool VsListView::wheelBy(float distance)
{
    // A distance of 1 moves the list by a hundredth of its range, which is about one row when
    // there are 115 rows. Positive distances scroll towards the top.
    const double next = std::clamp(scroll - 0.01 * double(distance), 0.0, 1.0);
    // At either end nothing changes, so there is no redraw and the listener is not told.
    // scrollNearEdge also relies on the result.
    if (next == scroll)
        return false;
    setListNavigation(next, zoom);
    tellListener();
    return true;
}

bool VsListView::onWheel(CDrawContext*, const UPoint&, float distance)
{
    return wheelBy(distance);
}

void VsListView::scrollToProgram(VstSamplerPatch* patch)
{
    VstSamplerPatch* top = root();
    if (!patch || !top || patch == top)
        return;
    // The scroll aims at the program that contains the patch, not at the patch's own row.
    VstSamplerPatch* program = patch->getProgramPatch();
    const int32_t index = program ? top->indexOfChild(program) : -1;
    if (index < 0)
        return;
    int32_t before = 0;
    for (int32_t i = 0; i < index; ++i)
        before += countRows(top->getChild(i));
    const int32_t own = countRows(program);
    const int32_t visible = size.getHeight() / rowHeightFor(zoom);
    // Nothing moves if at least one row of the program is already within the view.
    if (firstVisibleRow < before + own && before < firstVisibleRow + visible)
        return;
    // A list of 15 rows or fewer always starts at its first row.
    const int32_t n = countRows(nullptr) - 15;
    // This inverts the sum in draw. With 45 rows and 12 before the program, the offset is 12 / 30
    // = 0.4, and draw turns it back into row 12. Rows beyond the range are held at its end.
    const double offset = n > 0 ? double(std::min(before, n)) / double(n) : 0.0;
    setListNavigation(offset, zoom);
    tellListener();
}

void VsListView::line(CDrawContext* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    context->drawLine(x0 + size.left, y0 + size.top, x1 + size.left, y1 + size.top);
}

void VsListView::draw(CDrawContext* context)
{
    const int32_t width = size.getWidth();
    const int32_t height = size.getHeight();
    if (background) {
        background->draw(context, size, UPoint(0, 0));
    } else {
        context->setFillColor(kListBackground);
        context->fillRect(size);
    }
    const int32_t h = rowHeightFor(zoom);
    const int32_t font = fontFor(zoom);
    rowHeight = h;
    context->setFont(font, 0, 0);
    // The count feeds firstVisibleRow, which mouse, rowAt and scrollToProgram read later. With 115
    // rows and a scroll of 0.5 the first row is 50; with 15 rows or fewer the product is not
    // positive and the clamp gives 0.
    const int32_t count = countRows(nullptr);
    // The scroll range is the row count less 15, whatever the height.
    firstVisibleRow = std::clamp(int32_t(double(count - 15) * scroll), 0, std::max(0, count - 1));
    setDirty(false);
    drawnRows = 0;
    VstSamplerPatch* top = root();
    if (!top || count <= 0) {
        CView::draw(context);
        return;
    }
    std::vector<ListRow> rows;
    rows.reserve(size_t(count));
    for (int32_t i = 0; i < top->getChildCount(); ++i)
        listCollectRows(top->getChild(i), 0, rows);
    // The sampler needs no test here, because a root could not have been found without it.
    VstSample* currentZone = sampler->getCurrentSample();
    VstSamplerPatch* current = currentProgram();
    CRect r(5, 0, width - 1, h);
    for (size_t i = size_t(firstVisibleRow); i < rows.size(); ++i) {
        // A row is drawn if it fits whole, except the first, which is drawn even in a view lower
        // than one row. At 160 pixels and rows of 16, the tenth row ends exactly at 160 and still
        // counts.
        if (i > size_t(firstVisibleRow) && r.bottom > height)
            break;
        const ListRow& row = rows[i];
        if (row.zone < 0) {
            drawPatchRow(context, row.patch, r, row.level, row.patch == current);
            // A patch row may leave the font italic, so the plain one is set again before the next
            // row.
            context->setFont(font, 0, 0);
        } else {
            VstSample* zone = row.patch->getSample(row.zone);
            drawZoneRow(context, row.patch, zone, row.zone, r, row.level, zone && zone == currentZone);
        }
        ++drawnRows;
        r.offset(0, h);
    }
    CView::draw(context);
}

void VsListView::drawConnectors(CDrawContext* context, const VstSamplerPatch* patch, const UPoint& start, int32_t level,
                                bool patchForm)
{
    const int32_t h = rowHeight;
    const int32_t bottom = start.y;
    // The lines reach one pixel past the row's top, so they join those of the row above.
    const int32_t top = bottom - 1 - h;
    context->setFrameColor(kListConnector);
    // The ancestor whose column comes next, and its level.
    const VstSamplerPatch* owner = patch;
    // Columns lie 8 pixels apart and are visited from the row's own level leftwards to level 0,
    // while owner climbs one parent per column.
    for (int32_t k = level; k >= 0; --k) {
        const int32_t x = start.x - 8 * (level - k);
        if (k == level) {
            if (patchForm) {
                const VstSamplerPatch* parent = patch->getParent();
                // A patch ends its parent's line when no sibling follows and the parent has no
                // zones, as zones would come below the last child. The line then stops 4 pixels
                // short of the row's bottom.
                const bool last = parent && !listNextSibling(patch) && parent->getSampleCount() == 0;
                line(context, x, last ? bottom - 4 : bottom, x, top);
                owner = patch->getParent();
            }
            // For a zone row the owner is still the patch itself: the zone sits one level deeper,
            // so the next column to the left is the patch's. The zone's own column is drawn by
            // drawZoneRow.
            continue;
        }
        if (!owner)
            break;
        const VstSamplerPatch* parent = owner->getParent();
        // The column runs straight through this row as long as something further down still hangs
        // from the same parent.
        if (parent && (listNextSibling(owner) || parent->getSampleCount() > 0))
            line(context, x, bottom, x, top);
        owner = parent;
    }
}

void VsListView::drawPatchRow(CDrawContext* context, VstSamplerPatch* patch, const CRect& r, int32_t level,
                              bool current)
{
    const int32_t h = rowHeight;
    // A box of 7 by 7 pixels, centred by row height: at 16 it spans from 10 to 3 pixels above the
    // row's bottom. At level 0 it covers x 0 to 7, the span mouse tests for folding, so the two
    // must change together.
    const CRect box(r.left + 8 * level - 5, r.bottom - (h - 6) / 2 - 5, r.left + 8 * level + 2,
                    r.bottom - (h - 6) / 2 + 2);
    context->setFrameColor(kListConnector);
    context->setFillColor(programTextColour);
    drawConnectors(context, patch, UPoint(box.left + 3, r.bottom), level, true);
    context->setFrameColor(kListConnector);
    if (listHasContent(patch)) {
        context->fillRect(listToParent(box, size));
        context->drawRect(listToParent(box, size));
        context->setFrameColor(kListBoxMark);
        // The horizontal stroke alone is the minus of an open patch; a closed one gets the
        // vertical stroke as well and reads as a plus.
        line(context, box.left + 1, box.top + 3, box.right - 2, box.top + 3);
        if (!listIsExpanded(patch))
            line(context, box.left + 3, box.top + 1, box.left + 3, box.bottom - 2);
    } else {
        line(context, box.left + 3, box.top + 3, box.right - 1, box.top + 3);
    }
    CRect label(r.left + 8 * level + 3, r.top + 1, r.right, r.bottom);
    if (patch->isMarked()) {
        context->setFillColor(selectionColour);
        context->fillRect(listToParent(label, size));
    }
    if (current) {
        context->setFrameColor(focused ? focusFrameColour : kListFrameUnfocused);
        context->drawRect(listToParent(label, size));
    }
    if (level == 0) {
        context->setFontColor(patch->isAudioLoaded() ? programTextColour : programDimColour);
    } else {
        context->setFontColor(patch->isAudioLoaded() && listHasContent(patch) ? folderTextColour : folderDimColour);
        // Italics apply below program level and are left set on return; draw restores the font.
        if (patch->isHidden() || listContainsMutedZone(patch))
            context->setFont(context->getFontId(), 0, UFont::kItalic);
    }
    label.left += 3;
    context->drawString(rowLabel(patch).c_str(), listToParent(label, size), 0, 1);
}

std::string VsListView::rowLabel(const VstSamplerPatch* patch) const
{
    if (!patch)
        return std::string();
    char name[VstSamplerPatch::kNameSize + 16] = {};
    patch->getName(name);
    const VstSamplerPatch* top = root();
    // Direct children of the root get a number counted from 1, other patches just their name.
    // Index 4 becomes "05. " before the name, and index 99 becomes "100. ".
    const int32_t index = top && patch->getParent() == top ? top->indexOfChild(patch) : -1;
    if (index < 0)
        return name;
    char text[VstSamplerPatch::kNameSize + 32];
    std::snprintf(text, sizeof text, index + 1 >= 100 ? "%.3d. %s" : "%.2d. %s", int(index + 1), name);
    return text;
}

void VsListView::drawZoneRow(CDrawContext* context, VstSamplerPatch* patch, VstSample* zone, int32_t index,
                             const CRect& r, int32_t level, bool current)
{
    // The caller still moves down one row, so the rows after a null zone keep their places for hit
    // testing.
    if (!zone)
        return;
    const int32_t h = rowHeight;
    const int32_t x = r.left + 8 * level - 2;
    drawConnectors(context, patch, UPoint(x, r.bottom), level, false);
    context->setFrameColor(kListConnector);
    const int32_t middle = r.top + h / 2;
    // Zones are the last rows of their patch, so the last zone's line stops at its middle and
    // forms a corner.
    const bool last = index == patch->getSampleCount() - 1;
    line(context, x, r.top, x, last ? middle : r.bottom);
    line(context, x, middle, x + 4, middle);
    CRect label(r.left + 8 * level + 1, r.top + 1, r.right, r.bottom);
    if (zone->isSelected()) {
        context->setFillColor(selectionColour);
        context->fillRect(listToParent(label, size));
    }
    if (current) {
        context->setFrameColor(focused ? focusFrameColour : kListFrameUnfocused);
        context->drawRect(listToParent(label, size));
    }
    const int32_t font = context->getFontId();
    if (zone->isMuted())
        context->setFont(font, 0, UFont::kItalic);
    context->setFontColor(zone->isLoaded() ? zoneTextColour : zoneDimColour);
    label.left += 3;
    char name[160] = {};
    zone->getName(name);
    context->drawString(name, listToParent(label, size), 0, 1);
    // Undoes the italics of a muted zone, which would otherwise carry over to the next zone row,
    // since draw resets the font after patch rows alone.
    context->setFont(font, 0, 0);
}

void VsListView::onFocus()
{
    if (focused)
        return;
    focused = true;
    editorviews::markDirty(this);
}

void VsListView::onBlur()
{
    if (!focused)
        return;
    focused = false;
    editorviews::markDirty(this);
}

void VsListView::rename(VstSamplerPatch* patch, int32_t zoneIndex)
{
    VstSamplerPatch* program = patch->getProgramPatch();
    BriselEditor* editor = listBriselEditorOf(sampler);
    // The command should act within the current program, so a patch from another program switches
    // the focus first.
    if (program && program != currentProgram()) {
        // A patch without zones of its own takes the key-zone view the
        // current program has, rather than one it kept from before.
        VsNavigation* keyZones = nullptr;
        if (patch->getSampleCount() == 0 && editor)
            if (auto* page = dynamic_cast<VsKeyZonesController*>(editor->findControllerObject("keyzones")))
                keyZones = page->getNavigation();
        // The area has to be read before setFocusPatch, as it is the view of the program being
        // left that is carried over.
        const VsNavigation::Area area = keyZones ? keyZones->getArea() : VsNavigation::Area();
        sampler->setFocusPatch(program);
        if (keyZones)
            keyZones->setArea(area, true);
    }
    if (zoneIndex < 0) {
        if (editor)
            editor->programCommand(patch, "Program", "Rename");
    } else if (VstSample* zone = patch->getSample(zoneIndex)) {
        // The zone becomes the current one before the command runs on it.
        sampler->changeCurrentSample(zone);
        if (editor)
            editor->sampleCommand(zone, "Sample", "Rename");
    }
    editorviews::markDirty(this);
}

bool VsListView::dragZones(VstSamplerPatch* patch)
{
    auto* pack = new VstSamplesPack();
    for (int32_t i = 0; i < patch->getSampleCount(); ++i)
        if (VstSample* zone = patch->getSample(i); zone && zone->isSelected())
            pack->zones.push_back(zone);
    // With no selected zone there is nothing to drag, and false lets mouse treat the press as a
    // click.
    if (pack->zones.empty()) {
        pack->decRef();
        return false;
    }
    {
        // The inner block ends the drag object's life before the pack's reference is given up
        // below. A dragRunner, if set, takes the place of the tracking call.
        UDragPack drag(pack, this, UDragPack::kAllowCopy);
        if (dragRunner)
            dragRunner(drag);
        else
            drag.track();
    }
    pack->decRef();
    return true;
}

void VsListView::selectSiblingRange(VstSamplerPatch* patch)
{
    VstSamplerPatch* parent = patch->getParent();
    if (!parent)
        return;
    // Two scans, one from each end towards the clicked patch, fill the gap between it and the
    // outermost marked sibling on that side. With siblings 1 and 3 marked and 5 clicked, the first
    // scan takes 2, 3 and 4, and the second finds nothing. The clicked patch is left to the
    // caller, which has marked it.
    const int32_t at = parent->indexOfChild(patch);
    auto take = [](VstSamplerPatch* sibling) {
        sibling->setMarked(true);
        sibling->selectAll();
    };
    bool met = false;
    for (int32_t i = 0; i < at; ++i) {
        VstSamplerPatch* sibling = parent->getChild(i);
        if (met)
            take(sibling);
        else if (sibling->isMarked())
            met = true;
    }
    met = false;
    for (int32_t i = parent->getChildCount() - 1; i > at; --i) {
        VstSamplerPatch* sibling = parent->getChild(i);
        if (met)
            take(sibling);
        else if (sibling->isMarked())
            met = true;
    }
}

void VsListView::selectionClick(VstSamplerPatch* patch, int32_t zoneIndex, int32_t buttons)
{
    const bool primary = buttons & kButtonPrimary, middle = buttons & kButtonMiddle, secondary = buttons & kButtonSecondary;
    const bool shift = buttons & kButtonShift, command = buttons & kButtonCommand, option = buttons & kButtonOption, control = buttons & kButtonControl;
    VstSample* zone = zoneIndex >= 0 ? patch->getSample(zoneIndex) : nullptr;
    VstSamplerPatch* top = root();
    VstSamplerPatch* program = patch->getProgramPatch();
    auto clearAll = [&] {
        if (top)
            top->deselectAll();
    };
    // A press without Shift, Command or Control starts a new selection. The anchor is the zone
    // index from which a later Shift click spans its range, and becomes -1 on a patch row.
    if (!shift && !command && !control && (primary || middle)) {
        clearAll();
        anchorZone = zoneIndex;
    } else if (command) {
        // Command keeps the existing selection and just moves the anchor.
        anchorZone = zoneIndex;
    } else if (secondary && !shift && zone) {
        if (program != currentProgram())
            sampler->setFocusPatch(program);
        // A secondary press on a zone that is already selected leaves the selection alone, so the
        // menu opens with the whole group still selected. On an unselected zone the old selection
        // is replaced.
        if (!zone->isSelected()) {
            clearAll();
            sampler->setSampleSelected(zone, true, true);
            if (zone->isSelected())
                sampler->changeCurrentSample(zone);
            anchorZone = zoneIndex;
        }
    }
    if (middle || option) {
        if (zone) {
            // Read after the clearing above, so the toggle works on what is left of the selection.
            // On a patch row this branch changes no zone.
            const bool now = !zone->isSelected();
            sampler->setSampleSelected(zone, now, true);
            if (now)
                sampler->changeCurrentSample(zone);
        }
        editorviews::markDirty(this);
        return;
    }
    {
        // The lock lives for this block, including its early returns, and is gone before the
        // listener is told at the end.
        VsEditorUpdateLock lock(listEditorOf(sampler));
        // Both are noted before setFocusPatch and changeCurrentSample can alter them, because the
        // deselect and Shift decisions below depend on the state before the click.
        VstSample* previousSample = sampler->getCurrentSample();
        VstSamplerPatch* previousProgram = currentProgram();
        if (primary && program != currentProgram())
            sampler->setFocusPatch(program);
        BriselEditor* editor = listBriselEditorOf(sampler);
        if (!zone) {
            if (secondary || control) {
                if (editor)
                    editor->showProgramMenu(patch);
                return;
            }
            // Marking a patch selects its contents and moves the current zone to the first one
            // found; unmarking deselects the contents. Shift extends the marking to siblings after
            // the patch itself is marked.
            patch->setMarked(!patch->isMarked());
            if (patch->isMarked()) {
                patch->selectAll();
                if (VstSample* first = listFirstZone(patch))
                    sampler->changeCurrentSample(first);
                if (shift)
                    selectSiblingRange(patch);
            } else {
                patch->deselectAll();
            }
            if (IVsEditor* e = listEditorOf(sampler))
                e->notify(IVsEditor::kNotifySelectionChanged);
        } else {
            const bool wasSelected = zone->isSelected();
            // A selected zone is deselected if its program was already the current one. A click
            // that also switches program selects the zone instead.
            if (primary && wasSelected && previousProgram && previousProgram->getProgramPatch() == program) {
                sampler->setSampleSelected(zone, false, true);
            } else {
                sampler->setSampleSelected(zone, true, true);
            }
            sampler->changeCurrentSample(zone);
            if (shift) {
                // No zone has been clicked to span from, so this one becomes the anchor.
                if (anchorZone == -1) {
                    anchorZone = zoneIndex;
                } else if (previousSample && previousSample->getPatch() == patch) {
                    clearAll();
                    const int32_t low = std::min(anchorZone, zoneIndex);
                    const int32_t high = std::max(anchorZone, zoneIndex);
                    // With the anchor at 2 and a click on 5, zones 2 to 5 are selected; the anchor
                    // stays, so a following click on 0 gives 0 to 2. The anchor is a bare index
                    // without its patch, hence the check against the zone count.
                    for (int32_t i = low; i <= high && i < patch->getSampleCount(); ++i)
                        sampler->setSampleSelected(patch->getSample(i), true, true);
                } else {
                    // The last current zone was in another patch, or there was none, so a range
                    // has no meaning and the selection starts again here.
                    clearAll();
                    sampler->setSampleSelected(zone, true, true);
                    anchorZone = zoneIndex;
                }
            }
            if (secondary || control) {
                if (editor)
                    editor->showSampleMenu(zone);
                return;
            }
        }
    }
    tellListener();
    editorviews::markDirty(this);
}

void VsListView::mouse(CDrawContext* context, const UPoint& where)
{
    if (!context || !sampler)
        return;
    const UPoint local = editorviews::toLocal(this, where);
    const int32_t buttons = context->getClickButtons();
    const int32_t h = rowHeightFor(zoom);
    if (!buttons || local.y < 0)
        return;
    const int32_t row = firstVisibleRow + local.y / h;
    // A press below the last row is ignored and leaves the selection as it was.
    if (row >= countRows(nullptr))
        return;
    VstSamplerPatch* patch = nullptr;
    int32_t zoneIndex = -1;
    if (!findRow(row, patch, zoneIndex))
        return;
    if (getWindow() && gController)
        gController->setFocus(this);
    // Double clicks are timed on the toolkit's clock: a second primary
    // press on the same row.
    const uint32_t now = getTicks();
    // The unsigned subtraction still gives the right distance when the tick counter wraps. The
    // comparison is with the primary button alone, so a press with a modifier does not count.
    const bool doubleClick
        = buttons == kButtonPrimary && lastClickRow == row && lastClickTime != 0 && now - lastClickTime < kListDoubleClickMs;
    // Zero means no first press is pending, so a tick of 0 is stored as 1. Presses at 1000 and
    // 1200 rename, and a third at 1350 counts as a first press again.
    lastClickTime = buttons == kButtonPrimary && !doubleClick ? std::max<uint32_t>(now, 1) : 0;
    lastClickRow = row;
    if (doubleClick) {
        rename(patch, zoneIndex);
        return;
    }
    const int32_t level = levelOf(patch);
    // Presses on the fold box return before the selection code, even for a patch with nothing to
    // unfold.
    if (zoneIndex < 0 && local.x >= 8 * level && local.x <= 8 * level + 7) {
        if (buttons & kButtonOption) {
            // Option hands the root the opposite of the clicked patch's state, with the second
            // argument true; a plain press passes false and addresses the clicked patch.
            if (VstSamplerPatch* top = root())
                top->setFolderFlag1(!listIsExpanded(patch), true);
        } else if (listHasContent(patch)) {
            patch->setFolderFlag1(!listIsExpanded(patch), false);
        }
        tellListener();
        editorviews::markDirty(this);
        return;
    }
    if (zoneIndex >= 0 && (buttons == kButtonPrimary || buttons == (kButtonPrimary | kButtonCommand) || buttons == (kButtonPrimary | kButtonOption)) && patch->getSelectedCount() > 0) {
        // Only the zones selected before the press are dragged; a press that
        // does not move ends as a click.
        const UPoint start = editorviews::pointerIn(this, context);
        bool moved = false;
        while (context->getMouseButtons() & kButtonPrimary) {
            const UPoint at = editorviews::pointerIn(this, context);
            // The pointer has to travel at least 3 pixels on one axis, so a slight tremble still
            // ends as a click.
            if (std::abs(at.x - start.x) > 2 || std::abs(at.y - start.y) > 2) {
                moved = true;
                break;
            }
            if (!editorviews::trackStep(this))
                break;
        }
        // After a drag the selection is left as it was. Otherwise the click is handled now, with
        // the buttons noted at the press, since they may have been released meanwhile.
        if (moved && dragZones(patch))
            return;
    }
    selectionClick(patch, zoneIndex, buttons);
}

void VsListView::stopDragTimer()
{
    // The timer is shared between lists, so a list may end it only while it is the target;
    // otherwise it would stop the scrolling of another list.
    if (!dragTimer || dragTimer->getTarget() != this)
        return;
    UTimer* timer = dragTimer;
    // Cleared before the timer is destroyed, so the shared pointer never refers to a destroyed
    // timer.
    dragTimer = nullptr;
    destroyTimer(timer);
}

void VsListView::scrollNearEdge(const UPoint& local)
{
    const int32_t height = size.getHeight();
    if (local.y > height - kScrollBand) {
        // The scroll speeds up with depth into the band: one step, plus one for every 8 pixels. At
        // 20 pixels in, 1 + 20 / 8 gives 3 steps, or 0.03 of the range. The minus sign scrolls
        // towards the end.
        wheelBy(-float(1 + (local.y - (height - kScrollBand)) / 8));
    } else if (local.y < kScrollBand) {
        if (wheelBy(float(1 + (kScrollBand - local.y) / 8)))
            invalidate();
    }
}

bool VsListView::onDragOver(const FTypes::Point&, CmObject* drag)
{
    auto* package = cmCast<UDragPack>(drag);
    if (!package || !sampler)
        return false;
    IDragFeedback* feedback = nullptr;
    // Zones dragged from a sampler are looked for first, and other content is tried as import
    // items. If neither fits, the drag is refused before the timer is touched.
    if (auto* pack = cmCast<VstSamplesPack>(package->getItem(0, "VstSamplesPack"))) {
        feedback = new ListViewSamplesFeedback(sampler, pack);
    } else if (ImportItems* items = ImportItems::fromDataPackage(*package, sampler)) {
        feedback = new ListViewImportFeedback(sampler, items);
    } else {
        return false;
    }
    // One timer for the process, aimed at the list the pointer is over.
    if (dragTimer && dragTimer->getTarget() != this) {
        UTimer* other = dragTimer;
        dragTimer = nullptr;
        destroyTimer(other);
    }
    // A timer already aimed at this list is kept, so repeated calls do not restart it.
    if (!dragTimer && gController)
        dragTimer = gController->createTimer(this, kDragTimerId, kDragTimerInterval);
    package->setFeedback(feedback);
    return true;
}

bool VsListView::acceptsDrop(const FTypes::Point& p, CmObject*)
{
    // Scrolling is a side effect of the question. receiveMessage asks it again on timer ticks,
    // which keeps the list moving while the pointer rests near an edge. The target is not judged
    // here.
    scrollNearEdge(UPoint(p.x, p.y));
    return true;
}

bool VsListView::onDragLeave(const FTypes::Point&, CmObject*)
{
    stopDragTimer();
    editorviews::markDirty(this);
    return true;
}

int32_t VsListView::onDrop(const FTypes::Point&, CmObject* drag)
{
    // Stopped before anything else, so the early returns below cannot leave the list scrolling.
    stopDragTimer();
    if (UWindow* window = getWindow())
        window->activateWindow();
    auto* package = cmCast<UDragPack>(drag);
    // The feedback attached by onDragOver carries the target and options, so without it the drop
    // returns 0.
    auto* feedback = package ? dynamic_cast<ListViewDragFeedback*>(package->getFeedback()) : nullptr;
    if (!feedback)
        return 0;
    ImportOptions& options = feedback->getOptions();
    VstSamplerPatch* target = options.targetPatch;
    if (!target)
        return 0;
    if (getWindow() && gController)
        gController->setFocus(this);
    // Text is tried first, as XML. If it cannot be read, control falls through to the import
    // items, with any folder made for it removed again.
    if (auto* text = cmCast<CmString>(package->getItem(0, "CmString"))) {
        VstSamplerPatch* into = target;
        if (options.intoNewFolder) {
            // No room for one more folder: the text is not read into the target instead.
            into = target->newFolder();
            if (!into)
                return 0;
        }
        const VstZoneRanges range { 36, 36, 0, 127 };
        const char* bytes = text->text();
        if (bytes && into->importXml(bytes, int32_t(std::strlen(bytes)), &range, true))
            return 2;
        // An empty folder made for text that was not read goes again.
        if (into != target)
            target->removeChild(into);
    }
    ImportItems* items = feedback->getItems();
    if (!items)
        return 0;
    // Here the folder is made for dragged zones alone; for other imports the options keep the
    // intoNewFolder wish and are passed on as they are.
    if (options.intoNewFolder && feedback->getSamplesPack())
        options.targetPatch = target->newFolder();
    CmLinkedList& list = items->getItems();
    CmObject* first = list.getCount() > 0 ? list.at(0) : nullptr;
    void* face = nullptr;
    // The query serves purely as a test of the first item's kind, so the reference it adds is
    // released at once. An empty list, or a first item without that interface, sets mappingChosen.
    if (first && first->queryInterface(ISampleNode::iid, &face) == kResultOk && face)
        static_cast<FUnknown*>(face)->release();
    else
        options.mappingChosen = true;
    return ImportOptions::post(items, options) ? 2 : 0;
}

int32_t VsListView::receiveMessage(FMessage* message)
{
    if (message && std::strcmp(message->getName(), "Timer") == 0) {
        // The tick brings no position of its own, so the current pointer position is fetched and
        // run through the same edge scrolling as a drag move.
        FTypes::Point p;
        getMousePosition(p);
        acceptsDrop(p, nullptr);
        return 1;
    }
    return CControl::receiveMessage(message);
}
