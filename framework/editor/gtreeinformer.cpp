/*
 * Answers a tree's questions about the model objects behind its entries and passes changes on to
 * the viewers showing that tree. The base class supplies default answers for subclasses to
 * override; GTreeObjectsInformer puts the questions it overrides, apart from accept, to a list of
 * delegates. A change comes in through updateEntry, which reloads or re-sorts the entry and then
 * calls update on each registered viewer. Viewers are kept as plain CmObject pointers and cast to
 * ITreeViewer or UView when needed, so a viewer must be removed before it is destroyed. Colours,
 * brush and font belong to each informer, while drawingSelection and the font handed out for
 * entries are shared by all of them.
 */
#include "framework/editor/gtreeinformer.h"

#include "framework/editor/gmodel.h"
#include "framework/editor/gtree.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>
#include <strings.h>

bool GTreeInformer::drawingSelection = false;

GTreeInformer::GTreeInformer()
{
    resetLook();
}

// The first informer made for a tree becomes the tree's own; a later one leaves that link alone
// but still takes a reference, which the destructor gives back.
GTreeInformer::GTreeInformer(GTree* t, uint32_t f)
    : tree(t)
    , informerFlags(f)
{
    resetLook();
    if (tree) {
        if (!tree->getInformer())
            tree->setInformer(this);
        tree->incRef();
    }
}

// Brush and font are duplicated because each informer releases its own on destruction; sharing the
// pointers would release them twice. Icons, scheme, drop target and viewers are copied as bare
// pointers, and the tree gains a reference for the copy.
GTreeInformer::GTreeInformer(const GTreeInformer& other)
    : CmObject(other)
    , tree(other.tree)
    , dropTarget(other.dropTarget)
    , informerFlags(other.informerFlags)
    , defaultIcon(other.defaultIcon)
    , currentIcon(other.currentIcon)
    , folderIconDefault(other.folderIconDefault)
    , background(other.background ? new UBrush(*other.background) : nullptr)
    , font(other.font ? new UFont(*other.font) : nullptr)
    , scheme(other.scheme)
{
    for (int32_t i = 0; i < kLookColorCount; ++i)
        look[i] = other.look[i];
    CmLinkedListIterator it(other.viewers);
    while (!it.isDone())
        viewers.append(it.next());
    if (tree)
        tree->incRef();
}

GTreeInformer::~GTreeInformer()
{
    if (background)
        background->decRef();
    if (font)
        font->decRef();
    if (tree) {
        tree->setInformer(nullptr);
        tree->decRef();
    }
    viewers.removeAll();
}

// Succeeds only for a GModel; for other objects the name is left as the caller passed it, so the
// result must be checked before the name is used.
bool GTreeInformer::getObjectName(CmObject* object, FString& name)
{
    auto* model = cmCast<GModel>(object);
    if (!model)
        return false;
    name.assign(model->getName());
    return true;
}

bool GTreeInformer::renameObject(CmObject*, const char*)
{
    return false;
}

// The icon is written on each path, null when there is none, and the current flag makes no
// difference here. This version returns only 1 or 0, never the -1 that an override may use.
int32_t GTreeInformer::getObjectIcon(CmObject* object, bool, UBitmap*& icon)
{
    auto* model = cmCast<GModel>(object);
    icon = model ? model->getIcon() : nullptr;
    return icon ? 1 : 0;
}

bool GTreeInformer::getEntryIcon(GTreeEntry*, bool, UBitmap*& icon)
{
    icon = nullptr;
    return false;
}

bool GTreeInformer::drawCell(GTreeEntry*, UDrawPort&, const FTypes::Rect&, int32_t, int32_t)
{
    return false;
}

bool GTreeInformer::describeColumns(CmObject*, UColumnList&, bool)
{
    return false;
}

bool GTreeInformer::canSelectInColumn(int32_t)
{
    return true;
}

bool GTreeInformer::editCell(GTreeEntry*, const FTypes::Rect&, int32_t, CmObject*, int32_t)
{
    return false;
}

bool GTreeInformer::commitCellEdit(GTreeEntry*, int32_t, CmObject*, const FTypes::Rect&)
{
    return false;
}

bool GTreeInformer::isFolder(CmObject*, GTreeEntry*)
{
    return false;
}

bool GTreeInformer::accept(GTreeEntry*)
{
    return true;
}

bool GTreeInformer::getChildObjects(CmObject*, CmContainer&, int32_t&)
{
    return false;
}

bool GTreeInformer::getChildEntries(GTreeEntry*, CmContainer&, int32_t&)
{
    return false;
}

int32_t GTreeInformer::hasChildren(CmObject*, bool)
{
    return -1;
}

bool GTreeInformer::insertObjects(CmContainer&, GTreeEntry*)
{
    return false;
}

bool GTreeInformer::removeObjects(CmContainer&, CmObject*)
{
    return true;
}

bool GTreeInformer::moveObjects(CmContainer&, CmObject*, CmObject*)
{
    return true;
}

int32_t GTreeInformer::deleteEntries(CmContainer&)
{
    return 0;
}

bool GTreeInformer::dropEntries(CmContainer&, GTreeEntry*)
{
    return false;
}

// The default conversion passes the same objects on unchanged, dropping nulls, and adds to
// whatever the output already holds. The iterator is allocated by the container and has to be
// deleted here.
bool GTreeInformer::convertObjects(CmContainer& objects, CmContainer& out)
{
    CmIterator* it = objects.newIterator();
    while (!it->isDone())
        if (CmObject* o = it->next())
            out.add(o);
    delete it;
    return true;
}

bool GTreeInformer::canDropObject(CmObject*, CmObject*)
{
    return true;
}

bool GTreeInformer::canDragObject(CmObject*, bool)
{
    return true;
}

bool GTreeInformer::canRename(CmObject*)
{
    return true;
}

int32_t GTreeInformer::getNameColumn()
{
    return 0;
}

bool GTreeInformer::clickExpander(GTreeEntry*)
{
    return false;
}

// Folders come before other entries whatever their names; within a group the names decide,
// ignoring case, so "Apple" and "apple" compare as 0. getObjectName is virtual, so a subclass that
// supplies names also changes the order. An entry without an object keeps an empty name and sorts
// ahead of the named ones in its group. Both entries must be non-null.
int32_t GTreeInformer::compareEntries(GTreeEntry* a, GTreeEntry* b)
{
    bool folderA = a->isFolder();
    bool folderB = b->isFolder();
    if (folderA != folderB)
        return folderA ? -1 : 1;
    FString nameA, nameB;
    if (a->getObject())
        getObjectName(a->getObject(), nameA);
    if (b->getObject())
        getObjectName(b->getObject(), nameB);
    return strcasecmp(nameA.text(), nameB.text());
}

void GTreeInformer::saveSelection(GSelection*, CmContainer&) {}

int32_t GTreeInformer::getFocusKey(GTreeEntry*)
{
    return 0;
}

GTreeEntry* GTreeInformer::findFocus(GTreeEntry*, int32_t)
{
    return nullptr;
}

void GTreeInformer::restoreSelection(GTreeEntry*, GSelection*, CmContainer&) {}

void GTreeInformer::mouseOverEntry(GTreeEntry*, int32_t, int32_t) {}

CmObject* GTreeInformer::getSelectionObject(CmObject* object)
{
    return object;
}

void GTreeInformer::selectionChanged(CmObject*) {}

void GTreeInformer::addViewer(CmObject* viewer)
{
    if (viewer)
        viewers.append(viewer);
}

void GTreeInformer::removeViewer(CmObject* viewer)
{
    viewers.remove(viewer);
}

// Must run while the entry is still linked into the tree, because the ancestor test walks live
// entries to find out whether the drop target lies below the one that is leaving.
void GTreeInformer::releaseEntry(GTreeEntry* entry)
{
    if (!entry)
        return;
    if (dropTarget && (dropTarget == entry || entry->isAncestorOf(dropTarget, true)))
        dropTarget = nullptr;
    // Viewers that do not implement ITreeViewer are passed over.
    for (int32_t i = 0; i < viewers.getCount(); ++i)
        if (auto* viewer = dynamic_cast<ITreeViewer*>(viewers.at(i)))
            viewer->releaseEntry(entry);
}

// Accepts an entry or a model object, and returns null without telling any viewer when neither
// leads to an entry. The steps run in a fixed order: change the tree, hold back painting, notify
// the viewers, then paint once.
UWindow* GTreeInformer::updateEntry(CmObject* target, bool redraw, bool reload)
{
    if (!target)
        return nullptr;
    auto* entry = cmCast<GTreeEntry>(target);
    if (!entry)
        entry = tree ? tree->findEntryByObject(target) : nullptr;
    if (!entry)
        return nullptr;
    int32_t message = 0;
    if ((entry->getFlags() & GTreeEntry::kLoaded) && reload) {
        // Viewers are called with kReloading set and message 0 before the children are replaced,
        // so they can react while the old entries still exist. The flag is cleared again before
        // the reload itself.
        entry->setFlags(GTreeEntry::kReloading, true);
        for (int32_t i = 0; i < viewers.getCount(); ++i)
            viewers.at(i)->update(entry, 0);
        entry->setFlags(GTreeEntry::kReloading, false);
        tree->reloadEntry(entry);
        // A collapsed root is opened after its reload, but only if some viewer is attached.
        if (entry == tree->getRoot() && viewers.getCount() > 0 && !entry->hasFlag(GTreeEntry::kExpanded))
            tree->expandEntry(entry, true);
        message |= 0x200;
    } else {
        GTreeEntry* parent = entry->getParentEntry();
        // A changed name may put the entry in the wrong place, so it is sorted again, provided
        // that the tree sorts its entries and this parent is already marked as sorted.
        if (tree && (tree->getFlags() & GTree::kSortsEntries) && parent && parent->hasFlag(GTreeEntry::kSorted)) {
            CmIDLink* before = entry->getPrevious();
            CmIDLink* after = entry->getNext();
            parent->resortChild(tree, entry);
            // Comparing neighbours shows whether the entry really moved. With children alpha and
            // beta, renaming alpha to zeta turns the neighbours from (none, beta) into (beta,
            // none), so kResorted is set; renaming it to alpine leaves them as they were and the
            // flag stays off.
            if (entry->getPrevious() != before || entry->getNext() != after)
                entry->setFlags(GTreeEntry::kResorted, true);
        }
        if (reload)
            message |= 0x200;
    }
    // The bits combine: a reload with redraw sends 0x300, a redraw alone 0x100, and a call with
    // neither still sends 0 to each viewer.
    if (redraw)
        message |= 0x100;
    UWindow* window = nullptr;
    // Starts as true so that nothing is flushed below when no window is found.
    bool wasDeferred = true;
    // The search stops at the first viewer that is a UView with a window; only that window has its
    // updates deferred, and it is the one returned.
    if (redraw)
        for (int32_t i = 0; i < viewers.getCount() && !window; ++i)
            if (auto* view = cmCast<UView>(viewers.at(i)))
                if ((window = view->getWindow()) != nullptr) {
                    wasDeferred = window->isUpdateDeferred();
                    window->setUpdateDeferred(true);
                }
    for (int32_t i = 0; i < viewers.getCount(); ++i)
        viewers.at(i)->update(entry, message);
    // If updates were already deferred on entry, an outer caller is still collecting changes, so
    // ending the deferral and painting are left to that caller.
    if (window && !wasDeferred) {
        window->setUpdateDeferred(false);
        window->redrawWindow(true);
    }
    // kResorted is meant for the viewers' update calls alone; left set, it would make the next
    // unrelated update look like a move.
    entry->setFlags(GTreeEntry::kResorted, false);
    return redraw ? window : nullptr;
}

// Adds to the list without clearing it and returns true only if something new went in. A non-null
// third argument limits the search to that one viewer.
bool GTreeInformer::collectSelection(CmContainer& list, bool objectsOnly, CmObject* only)
{
    bool grew = false;
    for (int32_t i = 0; i < viewers.getCount(); ++i) {
        CmObject* v = viewers.at(i);
        if (only && v != only)
            continue;
        auto* viewer = dynamic_cast<ITreeViewer*>(v);
        GSelection* selection = viewer ? viewer->getSelection() : nullptr;
        if (!selection || selection->isEmpty())
            continue;
        // For a GTreeSelection, newIterator yields the objects behind the entries and
        // newObjectIterator the entries themselves, despite the names.
        CmIterator* it = objectsOnly ? selection->newIterator() : selection->newObjectIterator();
        while (!it->isDone()) {
            CmObject* o = it->next();
            // An entry without an object is handed out as itself, so it has to be filtered when
            // only objects are wanted. The pointer check keeps an object selected in two viewers
            // from being listed twice.
            if (!o || (objectsOnly && cmCast<GTreeEntry>(o)) || list.containsPointer(o))
                continue;
            list.add(o);
            grew = true;
        }
        delete it;
    }
    return grew;
}

// The search begins with the entry itself, so its own object is returned if it is of the class;
// otherwise the nearest matching ancestor wins. Entries without an object are stepped over.
CmObject* GTreeInformer::findAncestorObject(GTreeEntry* entry, const char* className)
{
    if (!entry || !className)
        return nullptr;
    for (GTreeEntry* e = entry; e; e = e->getParentEntry())
        if (e->getObject() && e->getObject()->isKindOf(className))
            return e->getObject();
    return nullptr;
}

CmObject* GTreeInformer::findAncestorObjectFor(CmObject* object, const char* className)
{
    if (!tree)
        return nullptr;
    return findAncestorObject(tree->findParentOfEqual(object), className);
}

// Also run by the constructors, where brush and font are still null. Anything set earlier through
// the setters is lost, including the icons and the folder icon choice; tree, flags and viewers
// stay.
void GTreeInformer::resetLook()
{
    if (background) {
        background->decRef();
        background = nullptr;
    }
    if (font) {
        font->decRef();
        font = nullptr;
    }
    scheme = UScheme::getCurrent();
    look[0] = scheme->getColor(24);
    // Look colours 0 and 1 come from scheme colours 24 and 30; when a scheme gives both the same
    // value, colour 0 is replaced so that the two do not coincide by way of the scheme.
    if (scheme->getColor(30).isEqual(UColor(scheme->getColor(24))))
        look[0] = UColor(12);
    look[1] = scheme->getColor(30);
    look[2] = UColor(1);
    look[3] = UColor(9);
    look[4] = UColor(24);
    look[5] = UColor(7);
    look[6] = UColor(1);
    look[7] = UColor(7);
    look[8] = scheme->getColor(31);
    defaultIcon = nullptr;
    currentIcon = nullptr;
    folderIconDefault = false;
}

void GTreeInformer::setBackgroundBrush(const UBrush& brush)
{
    if (background)
        background->decRef();
    background = new UBrush(brush);
}

// The temporary brush may end with this statement because the other overload stores its own copy.
void GTreeInformer::setBackgroundBrush(int32_t paletteIndex)
{
    setBackgroundBrush(UBrush(paletteIndex));
}

const UBrush& GTreeInformer::getBackgroundBrush() const
{
    if (background)
        return *background;
    return (scheme ? scheme : UScheme::getCurrent())->getBrush(28);
}

void GTreeInformer::setFont(const UFont& f)
{
    if (font)
        font->decRef();
    font = new UFont(f);
}

// The font is assigned afresh on each call, so the selection colour set for one row does not carry
// over to the next. A caller that needs two informers' fonts at once must copy the first.
const UFont& GTreeInformer::getEntryFont() const
{
    static UFont shared;
    shared = font ? *font : (scheme ? scheme : UScheme::getCurrent())->getFont(9);
    if (drawingSelection)
        shared.setColor(look[8]);
    return shared;
}

// The later of this call and useFolderIconAsDefault decides which icons are used, since this one
// switches the folder icon off.
void GTreeInformer::setDefaultIcons(UBitmap* icon, UBitmap* current)
{
    defaultIcon = icon;
    currentIcon = current;
    folderIconDefault = false;
}

// The icons already stored are kept and serve as the fallback when no folder icon can be had.
void GTreeInformer::useFolderIconAsDefault()
{
    folderIconDefault = true;
}

namespace {

// Reading the folder icon reads the desktop's icon theme: only a tree that
// is drawn asks.
UBitmap* gTreeInformerFolderIcon()
{
    UIconDict* dict = UIconDict::get();
    return dict ? dict->getFolderIcon() : nullptr;
}

} // namespace

// Looked up again on each call instead of being stored, so the dictionary is not touched until an
// icon is asked for.
UBitmap* GTreeInformer::getDefaultIcon() const
{
    UBitmap* folder = folderIconDefault ? gTreeInformerFolderIcon() : nullptr;
    return folder ? folder : defaultIcon;
}

UBitmap* GTreeInformer::getCurrentIcon() const
{
    UBitmap* folder = folderIconDefault ? gTreeInformerFolderIcon() : nullptr;
    return folder ? folder : currentIcon;
}

GTreeObjectsInformer::GTreeObjectsInformer()
{
    delegates.ownership = CmContainer::kTakesOver;
}

GTreeObjectsInformer::GTreeObjectsInformer(GTree* t, uint32_t f)
    : GTreeInformer(t, f)
{
    delegates.ownership = CmContainer::kTakesOver;
}

// The initialiser list copies only the base part, so the delegate list starts out empty and needs
// its ownership set before it is filled. Each delegate is cloned because both lists own what they
// hold.
GTreeObjectsInformer::GTreeObjectsInformer(const GTreeObjectsInformer& other)
    : GTreeInformer(other)
{
    delegates.ownership = CmContainer::kTakesOver;
    CmLinkedListIterator it(other.delegates);
    while (!it.isDone())
        delegates.append(it.next()->clone());
}

// This body runs before the base destructor, so the delegates are let go while this informer still
// holds its reference to the tree.
GTreeObjectsInformer::~GTreeObjectsInformer()
{
    delegates.removeAll();
}

// The order of adding is the order of asking, so a more specific delegate has to be added before a
// general one that would answer yes first.
bool GTreeObjectsInformer::addDelegate(GTreeInformer* delegate)
{
    return delegate && delegates.append(delegate);
}

// Falls back to the base answer for a GModel when no delegate knows the name. compareEntries gets
// its names through here, so sorting follows the delegates too.
bool GTreeObjectsInformer::getObjectName(CmObject* object, FString& name)
{
    if (!object)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.getObjectName(object, name); }))
        return true;
    return GTreeInformer::getObjectName(object, name);
}

// The walk ends at the first delegate that reports success, so later ones do not get to rename the
// object again.
bool GTreeObjectsInformer::renameObject(CmObject* object, const char* newName)
{
    if (!object)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.renameObject(object, newName); }))
        return true;
    return false;
}

// Only a positive answer counts; a delegate's 0 or -1 moves on to the next one. The base call at
// the end overwrites whatever a refusing delegate may have left in the icon.
int32_t GTreeObjectsInformer::getObjectIcon(CmObject* object, bool current, UBitmap*& icon)
{
    icon = nullptr;
    if (!object)
        return 0;
    if (askDelegates([&](GTreeInformer& d) { return d.getObjectIcon(object, current, icon) > 0; }))
        return 1;
    return GTreeInformer::getObjectIcon(object, current, icon);
}

bool GTreeObjectsInformer::getEntryIcon(GTreeEntry* entry, bool current, UBitmap*& icon)
{
    icon = nullptr;
    if (!entry)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.getEntryIcon(entry, current, icon); }))
        return true;
    // A delegate may have written the icon and still returned false, so it is cleared again to
    // keep null and false together.
    icon = nullptr;
    return false;
}

// Returning true claims the cell; a delegate that paints but returns false lets the next one paint
// over it.
bool GTreeObjectsInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column,
                                    int32_t row)
{
    if (!entry)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.drawCell(entry, port, r, column, row); }))
        return true;
    return false;
}

bool GTreeObjectsInformer::describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder)
{
    if (!objectOrEntry)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.describeColumns(objectOrEntry, columns, forFolder); }))
        return true;
    return false;
}

bool GTreeObjectsInformer::editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer,
                                    int32_t kind)
{
    if (!entry || !viewer)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.editCell(entry, r, column, viewer, kind); }))
        return true;
    return false;
}

bool GTreeObjectsInformer::commitCellEdit(GTreeEntry* entry, int32_t column, CmObject* value, const FTypes::Rect& r)
{
    if (!entry)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.commitCellEdit(entry, column, value, r); }))
        return true;
    return false;
}

bool GTreeObjectsInformer::isFolder(CmObject* object, GTreeEntry* parent)
{
    if (!object)
        return false;
    if (askDelegates([&](GTreeInformer& d) { return d.isFolder(object, parent); }))
        return true;
    return false;
}

bool GTreeObjectsInformer::accept(GTreeEntry*)
{
    return true;
}

// Children are collected from all delegates, not just the first that has some. The same list and
// result flags are passed to each in turn, so a delegate should add to them and not reset them.
bool GTreeObjectsInformer::getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags)
{
    if (!object)
        return false;
    bool any = false;
    askDelegates([&](GTreeInformer& d) {
        // The call stands to the left of || so that it still runs once a delegate has answered
        // true; the false below keeps askDelegates going.
        any = d.getChildObjects(object, list, resultFlags) || any;
        return false;
    });
    return any;
}

int32_t GTreeObjectsInformer::hasChildren(CmObject* object, bool foldersOnly)
{
    if (!object)
        return 0;
    if (askDelegates([&](GTreeInformer& d) { return d.hasChildren(object, foldersOnly) > 0; }))
        return 1;
    return 0;
}

// One consenting delegate is enough, and one that keeps the base canRename consents to everything.
// With no delegates the answer is false, unlike the base class.
bool GTreeObjectsInformer::canRename(CmObject* object)
{
    if (!object)
        return false;
    bool any = false;
    askDelegates([&](GTreeInformer& d) {
        any = d.canRename(object) || any;
        return false;
    });
    return any;
}
