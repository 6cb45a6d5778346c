/*
 * Builds and runs the preference dialog: a tree on the left, one page on the right, the buttons
 * below and, when the manager has presets enabled, a preset row. A selection arrives through
 * selectEntry() or as the tree viewer's notice in update(); both set selected and go on to
 * showSelected(), which takes the page from a cache or has createPage() make it. Making a page
 * marks its preferences as edited, and applyEdits() later works on the marked ones only. Buttons
 * and the check box report to update(), which tells them apart by tag. The destructor closes the
 * edits and stores the selected position.
 */
#include "framework/editor/gpreferenceeditor.h"

#include "framework/commands/gaction.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeprefinformer.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetliterals.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>

namespace {

ULiteral literalPreferences("Preferences");
ULiteral literalDefaults("Defaults");
ULiteral literalSelectEntry("Select an entry...");
ULiteral literalPresetRow("Preference Presets");
ULiteral literalStoreMarked("Store marked preferences only");
ULiteral literalStoreColumn("Store");

// The starting width only; build() widens the tree view when its content needs more.
constexpr int32_t kTreeWidth = 180;

// Known to the registry by name; its factory makes an editor without a tree.
FClassRegistry::FClassWrapper preferenceEditorClass;
// The comma expression runs the registration during static initialisation and then yields true;
// the constant exists only to give that call a place to run.
[[maybe_unused]] const bool preferenceEditorRegistered
    = (FClassRegistry::registerClass(&preferenceEditorClass, "GPreferenceEditor", &CmObject::classInfo,
                                     []() -> CmObject* { return new GPreferenceEditor; }, sizeof(GPreferenceEditor), 0),
       true);
// Also the distance by which showStoreColumn() moves the right edges of the dialog and the tree
// and the left edge of the page side, so the three stay in step.
constexpr int32_t kStoreColumnWidth = 35;
// Leaves hidden (the constructor's bit 1), so inline preferences are no rows;
// root hidden; always expanded.
constexpr uint32_t kTreeStyle = 0x1 | GTreeViewerBase::kHideRoot | GTreeViewerBase::kAlwaysExpanded;
constexpr uint64_t kTreeScrollStyle = 0x13;

// The fallback stands in for a missing scheme only; a metric of zero from an existing scheme is
// passed on as it is.
int32_t metricOf(UScheme* scheme, int32_t index, int32_t fallback)
{
    return scheme ? scheme->getMetric(index) : fallback;
}

// The caller owns a reference to the result and has to release it once a control has been given
// the value. The tag is what update() switches on.
UValue* newTagged(CmObject* target, int32_t tag, UValue* value = nullptr)
{
    UValue* v = value ? value : new UValue;
    v->setTarget(target, tag);
    return v;
}

// The title a page shows: its path without the root's part.
FString pageTitle(GTree* tree, GTreeEntry* entry)
{
    FString text;
    getPreferencePagePath(tree, entry, text);
    return text;
}

} // namespace

// Does not call build(), so the tree and all view pointers stay null. The null tests in
// showSelected(), applyEdits(), getTitleText() and the destructor keep such an editor usable.
GPreferenceEditor::GPreferenceEditor()
    : UModalDialog(FTypes::Rect(0, 0, 550, 350), 0x430F3, translateLiteral(literalPreferences))
{
}

// The tree is borrowed: no reference is taken, yet the destructor still walks it. Whoever opens
// the dialog must keep the tree alive until the dialog is gone.
GPreferenceEditor::GPreferenceEditor(GTree* t, int32_t position)
    : UModalDialog(FTypes::Rect(0, 0, 550, 350), 0x430F3, translateLiteral(literalPreferences))
    , tree(t)
{
    build(position);
}

// A position is an index into this list, and GPreferenceManager::findPagePosition() counts the
// same way: same walk, root left out, folders only. Change one and the other must follow, or the
// editor opens on the wrong page. Inline preferences are missing here because addPreference()
// clears their folder flag.
void GPreferenceEditor::collectPages()
{
    pages.clear();
    if (!tree || !tree->getRoot())
        return;
    for (GTreeIterator it(tree, 8); !it.isDone();) {
        GTreeEntry* e = it.next();
        if (e != tree->getRoot() && e->isFolder())
            pages.push_back(e);
    }
}

void GPreferenceEditor::build(int32_t position)
{
    UScheme* scheme = getScheme();
    // Without a scheme the margin is 4, buttons are 70 by 20 and fields 20 high; the worked
    // numbers below use these values and the initial 550 by 350 dialog.
    int32_t m = metricOf(scheme, 0, 4);
    int32_t bh = metricOf(scheme, 1, 20);
    int32_t bw = metricOf(scheme, 2, 70);
    int32_t fieldHeight = metricOf(scheme, 3, 20);
    int32_t w = getWidth();
    int32_t h = getHeight();

    // The frame spans 4, 4 to 546, 322, which leaves the bottom 28 units for the button line. Its
    // inner size is then 542 by 318, and the views inside are placed relative to that.
    auto* main = new UFrame(FTypes::Rect(m, m, w - m, h - bh - 2 * m), 2, nullptr);
    main->setAttachment(int16_t(kAttachMask));
    addView(main);
    int32_t innerW = w - 2 * m;
    int32_t innerH = h - bh - 3 * m;

    collectPages();
    int32_t treeRight = m + kTreeWidth;
    if (tree) {
        // No renames, no moves; cell edits stay on, they carry the Store marks.
        informer = new GTreePrefInformer(tree, GTreeInformer::kNoRename | GTreeInformer::kNoMove);
        // The header room is there from the start (height 0 until the Store
        // column asks for it): a scroll view takes a header only with it.
        treeView = new GTreeView(FTypes::Rect(m, m, treeRight, innerH - m), informer, kTreeStyle,
                                 kTreeScrollStyle | uint64_t(UScrollView::kHeader), 16);
        treeView->setHeaderHeight(0);
        treeView->setAttachment(int16_t(kAttachLeft | kAttachTop | kAttachBottom));
        main->addView(treeView);
        treeViewer = treeView->getTreeViewer();
        if (treeViewer) {
            // From here on focus changes in the tree reach update(); the destructor has to undo
            // this.
            treeViewer->addDependent(this);
            treeViewer->updateContentSize(true, true);
            FTypes::Rect content;
            // Wide entry names push the tree's right edge out, and the page side starts from that
            // edge. Content 200 wide gives treeRight = 4 + 200 + 4 = 208 instead of 184, so the
            // page begins at 212 instead of 188.
            if (treeViewer->computeContentSize(content) && content.getWidth() > treeView->getWidth()) {
                treeRight = m + content.getWidth() + m;
                const URect& f = treeView->getFrame();
                treeView->setFrame(FTypes::Rect(f.left, f.top, treeRight, f.bottom), true);
            }
        }
    }

    int32_t right = treeRight + m;
    titleDisplay = new UTextDisplay(FTypes::Rect(right, m, innerW - m, m + 25), 2, nullptr, nullptr, 0);
    titleDisplay->setAttachment(int16_t(kAttachLeft | kAttachRight | kAttachTop));
    main->addView(titleDisplay);
    pageContainer = new UFrame(FTypes::Rect(right, 2 * m + 25, innerW - m, innerH - m), 3, nullptr);
    pageContainer->setAttachment(int16_t(kAttachMask));
    main->addView(pageContainer);

    if (gPreferenceManager && gPreferenceManager->arePresetsEnabled()) {
        // The dialog grows by the row and one margin: 8 + 20 + 20 = 48 for the row, so 52 in all.
        int32_t rowHeight = 2 * m + 20 + fieldHeight;
        setFrame(FTypes::Rect(getFrame().left, getFrame().top, getFrame().right, getFrame().bottom + rowHeight + m),
                 false);
        // The height is read again because the bottom buttons are placed from it further down; the
        // old value would put them where the preset row now is.
        h = getHeight();
        int32_t rowTop = main->getFrame().bottom + m;
        auto* row = new UFrame(FTypes::Rect(m, rowTop, w - m, rowTop + rowHeight), 2, nullptr);
        row->setAttachment(int16_t(kAttachLeft | kAttachRight | kAttachBottom));
        addView(row);
        row->addView(new ULabel(FTypes::Rect(m, m, m + 200, m + 16), translateLiteral(literalPresetRow), 0, 0));
        FPresetList* list = getPresetPool()->findList("Configurations", FPresetList::kFolderList);
        presetValue = new UPresetListValue(gPreferenceManager, list, UPresetListValue::kAttributeForm);
        // The list is needed only to construct the preset value, so the reference from findList()
        // is given back here. The reference to presetValue itself is kept until the destructor.
        list->releaseList();
        int32_t y = m + 20;
        row->addView(new UOptionMenu(FTypes::Rect(m, y, m + 110, y + fieldHeight), 0x10003, presetValue, nullptr, 0));
        int32_t x = m + 110 + 2 * m;
        struct Button
        {
            ULiteral* title;
            int32_t tag;
        };
        for (const Button& b : { Button { &gLiteralStore, kStoreTag }, Button { &gLiteralRename, kRenameTag },
                                 Button { &gLiteralDelete, kDeleteTag } }) {
            // Each button gets its own value, and the release below runs whether or not a control
            // was created. Likewise x moves on in both cases, from 122 to 196 to 270, so the
            // layout does not depend on a button being there.
            UValue* v = newTagged(this, b.tag);
            if (UView* button = scheme ? scheme->createControl(0, FTypes::Rect(x, y, x + bw, y + bh), 0, v,
                                                               translateLiteral(*b.title))
                                       : nullptr) {
                button->setAttachment(int16_t(kAttachLeft | kAttachBottom));
                row->addView(button);
            }
            v->release();
            x += bw + m;
        }
        UValue* marked = newTagged(this, kStoreColumnTag);
        row->addView(new UCheckBox(FTypes::Rect(x, y, x + 220, y + bh), marked, translateLiteral(literalStoreMarked)));
        marked->release();
    }

    addHelpButton("preferences");
    int32_t buttonTop = h - bh - m;
    // Two button places are kept free at the right for addButtons(). Without a size grip Apply
    // ends at 550 - 4 - 2 * 74 = 398, and Defaults ends one button and margin further left at 324.
    int32_t applyRight = w - m - 2 * (bw + m);
    if (style & kSizeGrip)
        applyRight -= metricOf(scheme, 6, 16);
    struct Bottom
    {
        ULiteral* title;
        int32_t tag;
        int32_t right;
    };
    for (const Bottom& b : { Bottom { &gLiteralApply, kApplyTag, applyRight },
                             Bottom { &literalDefaults, kDefaultsTag, applyRight - bw - m } }) {
        UValue* v = newTagged(this, b.tag);
        if (UView* button = scheme ? scheme->createControl(0, FTypes::Rect(b.right - bw, buttonTop, b.right, buttonTop + bh),
                                                           0, v, translateLiteral(*b.title))
                                   : nullptr) {
            button->setAttachment(int16_t(kAttachRight | kAttachBottom));
            addView(button);
        }
        v->release();
    }
    addButtons(1, -1);

    // Marks can be left over, for instance from GPreferenceManager::loadAttributes(). They must be
    // cleared before the first page is selected, since createPage() sets the marks that
    // applyEdits() relies on.
    if (tree)
        for (GTreeIterator it(tree, 12); !it.isDone();)
            if (auto* p = cmCast<GPreference>(it.next()->getObject()))
                p->setEditMark(false);

    // Only -1 asks for the remembered page. A missing pool or a missing entry counts as 0, the
    // first page.
    if (position == -1) {
        int32_t remembered = 0;
        if (!gDefaultPool || !gDefaultPool->getInt(kGroup, kFocusKey, remembered))
            remembered = 0;
        position = remembered;
    }
    // The remembered number is an index, not a path, so it may lie beyond a tree that now has
    // fewer folders. With 5 pages a stored 7 falls back to 0.
    if (position < 0 || position >= int32_t(pages.size()))
        position = 0;
    // Has to come after the title line and the page container exist, because showSelected() fills
    // both and may enlarge the dialog.
    if (!pages.empty())
        selectPage(position);
    setSizeLimits(FTypes::Rect(500, 300, 50000, 50000));
}

GPreferenceEditor::~GPreferenceEditor()
{
    // Done first, so that no focus notice reaches a dialog that is being taken down.
    if (treeViewer)
        treeViewer->removeDependent(this);
    // Walks the whole tree rather than the cached pages, so preferences marked without their page
    // having been opened are closed and unmarked too. The tree outlives the dialog, and a mark
    // left set would still be there for the next one.
    if (tree)
        for (GTreeIterator it(tree, 12); !it.isDone();)
            if (auto* p = cmCast<GPreference>(it.next()->getObject())) {
                p->closeEdit();
                p->setEditMark(false);
            }
    // These are the references createPage() or the placeholder label came with; the container's
    // reference to the current page is a separate one.
    for (auto& [entry, page] : pageCache)
        page->release();
    pageCache.clear();
    // An entry that is not in pages gives -1, which is stored as 0. An editor without a tree
    // leaves the remembered position untouched.
    if (tree && gDefaultPool)
        gDefaultPool->setInt(kGroup, kFocusKey, std::max(getSelectedPosition(), 0));
    // The manager outlives the dialog, so the restriction to marked preferences is lifted here;
    // otherwise storeAttributes() would go on leaving out unmarked ones.
    if (gPreferenceManager)
        gPreferenceManager->setStoreMarkedOnly(false);
    if (presetValue)
        presetValue->release();
    if (informer)
        informer->release();
}

int32_t GPreferenceEditor::getSelectedPosition() const
{
    auto it = std::find(pages.begin(), pages.end(), selected);
    return it == pages.end() ? -1 : int32_t(it - pages.begin());
}

const char* GPreferenceEditor::getTitleText() const
{
    // The returned pointer refers to this one buffer, shared by all editors, and the next call
    // overwrites it. A caller that needs the text longer must copy it.
    static FTypes::String text;
    text.assign("");
    if (titleDisplay)
        titleDisplay->getText(text);
    return text.text();
}

void GPreferenceEditor::selectPage(int32_t position)
{
    if (position < 0 || position >= int32_t(pages.size()))
        return;
    selectEntry(pages[size_t(position)]);
}

void GPreferenceEditor::selectEntry(GTreeEntry* entry)
{
    // The same entry is skipped only while its page is showing. Without a current page the call
    // goes through, which the first selection and the fallback in showSelected() need.
    if (entry == selected && currentPage)
        return;
    selected = entry;
    // The viewer's notice finds the entry already selected.
    if (treeViewer && entry && treeViewer->getFocusEntry() != entry)
        treeViewer->setFocusEntry(entry, false, true);
    showSelected();
}

UView* GPreferenceEditor::createPage(GTreeEntry* entry, const FTypes::Rect& area)
{
    if (!entry)
        return nullptr;
    UScheme* scheme = getScheme();
    int32_t m = metricOf(scheme, 0, 4);
    int32_t fieldHeight = metricOf(scheme, 3, 20);
    // An entry without an object is a plain folder and shows its children's inline preferences on
    // one page. An entry with a preference skips this and is given the whole area below.
    if (!entry->getObject() && entry->countObjects(false) > 0) {
        std::vector<GPreference*> ordered;
        for (GTreeEntry* c = entry->firstChild(); c; c = c->nextSibling()) {
            auto* p = cmCast<GPreference>(c->getObject());
            if (!p || !p->isInline())
                continue;
            // Inserting before the first larger key keeps the list sorted and leaves equal keys in
            // tree order: keys b, a, b come out as a, first b, second b.
            auto at = std::find_if(ordered.begin(), ordered.end(), [&](GPreference* q) {
                return q->getSortKey().compare(p->getSortKey(), 0) > 0;
            });
            ordered.insert(at, p);
        }
        // The rectangle is a proposal for one row; the next row starts from the bottom the view
        // really has. With a margin of 4 and fields 20 high, a first view ending at 24 puts the
        // second at 28, while one ending at 60 puts it at 64.
        FTypes::Rect r(m, m, (area.right - area.left) - 2 * m, m + fieldHeight);
        auto* page = new UView(FTypes::Rect(0, 0, area.right - area.left, area.bottom - area.top));
        int32_t made = 0;
        for (GPreference* p : ordered) {
            // A preference that makes no view is neither marked nor given space, so it leaves no
            // gap in the stack.
            UView* view = p->createView(r);
            if (!view)
                continue;
            p->setEditMark(true);
            page->addView(view);
            ++made;
            int32_t bottom = view->getFrame().bottom;
            r.top = bottom + m;
            r.bottom = r.top + fieldHeight;
        }
        // If no child made a view the empty page is dropped. The code below then finds no object
        // and returns null, and showSelected() puts up its placeholder.
        if (made) {
            page->sizeToFit(m, m);
            return page;
        }
        page->release();
    }
    auto* p = cmCast<GPreference>(entry->getObject());
    if (!p)
        return nullptr;
    UView* view = p->createView(area);
    if (view)
        p->setEditMark(true);
    return view;
}

void GPreferenceEditor::showSelected()
{
    if (!pageContainer)
        return;
    FTypes::Rect area = pageContainer->getClientRect();
    if (currentPage) {
        // The container's reference goes; the cache keeps its own.
        if (pageContainer->removeView(currentPage))
            currentPage->release();
        currentPage = nullptr;
    }
    if (!selected) {
        if (titleDisplay)
            titleDisplay->setText("");
        // The first entry with preferences of its own or of its children.
        GTreeEntry* first = nullptr;
        if (tree && tree->getRoot())
            for (GTreeIterator it(tree, 8); !it.isDone() && !first;) {
                GTreeEntry* e = it.next();
                if (e != tree->getRoot() && (e->getObject() || e->countObjects(false) > 0))
                    first = e;
            }
        // The search runs only while selected is null and selectEntry() sets it, so this nested
        // call into showSelected() cannot come back here. If no entry qualifies, the page area
        // stays empty.
        if (first)
            selectEntry(first);
        return;
    }
    // A path wider than the title line widens the dialog by the difference.
    int32_t titleGrow = 0;
    if (titleDisplay) {
        FString title = pageTitle(tree, selected);
        titleDisplay->setText(title.text());
        UScheme* app = UScheme::getApplicationScheme();
        UFont* font = titleDisplay->getFont();
        int32_t needed = (font ? font->getStringWidth(title.text()) : 0) + 2 * metricOf(app, 0, 4);
        titleGrow = std::max(0, needed - titleDisplay->getWidth());
    }
    UView* page = nullptr;
    auto cached = pageCache.find(selected);
    if (cached != pageCache.end()) {
        page = cached->second;
    } else {
        page = createPage(selected, area);
        if (!page) {
            int32_t m = metricOf(getScheme(), 0, 4);
            // The placeholder goes into the cache like a real page, so createPage() is not tried
            // again for this entry while the dialog lives.
            page = new ULabel(FTypes::Rect(m, m, area.right - m, m + 20), translateLiteral(literalSelectEntry), 0, 0);
        }
        pageCache[selected] = page;
    }
    // A larger page makes the dialog grow; it never shrinks.
    int32_t growW = std::max({ 0, page->getWidth() - (area.right - area.left), titleGrow });
    int32_t growH = std::max(0, page->getHeight() - (area.bottom - area.top));
    if (growW || growH) {
        const URect& f = getFrame();
        setFrame(FTypes::Rect(f.left, f.top, f.right + growW, f.bottom + growH), true);
    }
    // The cache owns the first reference and the container gets this one. Without it, the release
    // after removeView() would take the cache's reference and leave a dangling pointer there.
    page->incRef();
    pageContainer->addView(page);
    currentPage = page;
}

void GPreferenceEditor::applyEdits()
{
    if (!tree)
        return;
    // The marked preferences are gathered before the first applyEdit(), so the walk is over by the
    // time a preference's own code runs and may touch the tree.
    std::vector<GPreference*> marked;
    for (GTreeIterator it(tree, 12); !it.isDone();)
        if (auto* p = cmCast<GPreference>(it.next()->getObject()); p && p->isEditMarked())
            marked.push_back(p);
    for (GPreference* p : marked)
        p->applyEdit();
}

void GPreferenceEditor::showStoreColumn(bool on)
{
    if (on == storeColumn)
        return;
    storeColumn = on;
    int32_t dx = on ? kStoreColumnWidth : -kStoreColumnWidth;
    UColumnList* list = nullptr;
    if (treeView && treeViewer) {
        if (on) {
            list = new UColumnList(3);
            list->addColumn(std::max(treeViewer->getWidth(), 50), translateLiteral(literalPreferences), 50);
            list->addColumn(kStoreColumnWidth, translateLiteral(literalStoreColumn), kStoreColumnWidth);
        }
        treeViewer->setStyleBits(GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines, on);
    }
    // The earlier state is put back at the end instead of plain false, so a caller that had
    // already deferred updates keeps them deferred.
    const bool held = isUpdateDeferred();
    setUpdateDeferred(true);
    const URect& f = getFrame();
    // The dialog is resized before the title and the page container are read, as their right edges
    // move with it. Going on, the dialog goes from 550 to 585, the tree's right edge from 184 to
    // 219 and the page's left edge from 188 to 223, so the page keeps its width.
    setFrame(FTypes::Rect(f.left, f.top, f.right + dx, f.bottom), true);
    if (treeView && treeViewer) {
        const URect& t = treeView->getFrame();
        treeView->setFrame(FTypes::Rect(t.left, t.top, t.right + dx, t.bottom), true);
        // The page side kept its right edge with the dialog; its left edge follows the tree.
        for (UView* v : { static_cast<UView*>(titleDisplay), static_cast<UView*>(pageContainer) })
            if (v) {
                const URect& r = v->getFrame();
                v->setFrame(FTypes::Rect(r.left + dx, r.top, r.right, r.bottom), true);
            }
        if (on) {
            int32_t height = getScheme() ? getScheme()->getMetric(15) : 16;
            treeView->setHeaderHeight(height > 0 ? height : 16);
            treeView->setHeaderView(
                new UColumnView(FTypes::Rect(0, 0, treeView->getWidth(), height > 0 ? height : 16), list, treeViewer));
        } else {
            treeView->setHeaderView(nullptr);
            treeView->setHeaderHeight(0);
        }
        treeViewer->setColumns(list);
        treeViewer->updateContentSize(true, true);
    }
    // Drops the reference from new, after the header view and the tree viewer have both been given
    // the list. When the column goes off, list is null and the viewer is left without columns.
    if (list)
        list->decRef();
    setUpdateDeferred(held);
    redraw();
    if (gPreferenceManager)
        gPreferenceManager->setStoreMarkedOnly(on);
}

void GPreferenceEditor::update(CmObject* sender, int32_t message)
{
    if (sender && sender == treeViewer) {
        // When selectEntry() moved the focus itself, selected already matches and nothing is shown
        // twice. A click in the tree differs; selected is then set directly, because the viewer
        // has the focus there already.
        if (message == 1 && pageContainer && treeViewer->getFocusEntry() != selected) {
            selected = treeViewer->getFocusEntry();
            showSelected();
        }
        return;
    }
    auto* v = cmCast<UValue>(sender);
    if (!v) {
        UModalDialog::update(sender, message);
        return;
    }
    switch (v->getTag()) {
    case kDefaultsTag:
        if (!v->getValue() || !selected)
            break;
        if (auto* p = cmCast<GPreference>(selected->getObject())) {
            if (!p->isInline())
                p->resetToDefault();
        } else {
            // For a folder only the inline preferences on its page are reset. Children with a page
            // of their own and deeper folders keep their values.
            for (GTreeEntry* c = selected->firstChild(); c; c = c->nextSibling())
                if (auto* q = cmCast<GPreference>(c->getObject()); q && q->isInline())
                    q->resetToDefault();
        }
        break;
    case 1:
    case kApplyTag:
        if (!v->getValue())
            break;
        if (gController)
            gController->setWaitCursor(true);
        applyEdits();
        // The order matters: the edits are applied first, then the preferences write their values
        // to the defaults, and only then is the file saved. Apply stops after the first step and
        // leaves the dialog open.
        if (v->getTag() == 1) {
            if (gPreferenceManager)
                gPreferenceManager->storeAllDefaults();
            if (gDefaultPool)
                gDefaultPool->save(false);
        }
        if (gController)
            gController->setWaitCursor(false);
        if (v->getTag() == 1)
            close();
        break;
    // Closes without applyEdits(); the open edits are ended by closeEdit() in the destructor.
    case -1:
        if (v->getValue())
            close();
        break;
    case kStoreTag:
        if (v->getValue() && presetValue)
            presetValue->storePreset(nullptr);
        break;
    case kRenameTag:
        if (v->getValue() && presetValue)
            presetValue->renameCurrentPreset();
        break;
    case kDeleteTag:
        if (v->getValue() && presetValue)
            presetValue->removeCurrentPreset();
        break;
    case kStoreColumnTag:
        showStoreColumn(v->getValue() > 0);
        break;
    default:
        UModalDialog::update(sender, message);
        break;
    }
}

int32_t GPreferenceEditor::receiveMessage(FMessage* message)
{
    // The command that opens the preferences closes them when it arrives while the dialog is up,
    // without applying the edits. Returning 1 reports it as handled; other messages go to the base
    // class.
    if (message && message->isName("Interpret"))
        if (auto* action = cmCast<GAction>(message->getObject("Action"));
            action && FTypes::String(action->getCategory()).compare("File", 0) == 0
            && FTypes::String(action->getName()).compare("Preferences", 0) == 0) {
            close();
            return 1;
        }
    return UModalDialog::receiveMessage(message);
}
