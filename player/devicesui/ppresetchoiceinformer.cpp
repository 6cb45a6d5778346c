/*
 * Builds the filtered bank and preset tree of the browser and turns selections and clicks in it
 * into loading, opening or closing. Text from a filter field reaches setFilter through update,
 * which reloads the tree and then reveals the current preset. Selection changes are only
 * time-stamped and acted on later by idleStep from the idle messages, while clicks act at once
 * through entryClicked. The filter text is shared by all instances, but a change reloads only the
 * tree of the instance that received it.
 */
#include "player/devicesui/ppresetchoiceinformer.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewerbase.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"

#include <string>

namespace {
FString gPresetFilter;
} // namespace

PPresetChoiceInformer::PPresetChoiceInformer(PPresetBank* bank, PDeviceNode* n)
    : PPresetInformerBase(bank, 3)
    , node(n)
{
    if (gController)
        gController->addIdleHandler(this);
}

PPresetChoiceInformer::PPresetChoiceInformer(const PPresetChoiceInformer& other)
    : PPresetInformerBase(other)
    , node(other.node)
{
    // The copy registers itself as well, because the destructor removes each instance separately.
    if (gController)
        gController->addIdleHandler(this);
}

PPresetChoiceInformer::~PPresetChoiceInformer()
{
    if (gController)
        gController->removeIdleHandler(this);
    // showActivePreset may have left a posted "WantFocus" for this object, which must not be
    // delivered after destruction.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
}

const FString& PPresetChoiceInformer::getFilter()
{
    return gPresetFilter;
}

void PPresetChoiceInformer::setFilter(const char* text)
{
    if (gPresetFilter.compare(text ? text : "", 0) == 0)
        return;
    if (gApplication)
        gApplication->recordUsage("DevicePresetChoice", "Set filter", 1);
    gPresetFilter.assign(text ? text : "");
    // Reloading comes first, since showActivePreset searches the tree's entries and would
    // otherwise meet those of the old filter.
    if (tree && tree->getRoot())
        tree->reloadEntry(tree->getRoot());
    showActivePreset();
}

PPresetBank* PPresetChoiceInformer::rootBank() const
{
    return cmCast<PPresetBank>(root);
}

PDeviceNode* PPresetChoiceInformer::findDeviceNode(GTreeEntry* entry)
{
    PDeviceNode* found = PPresetInformerBase::findDeviceNode(entry);
    return found ? found : node;
}

// A bank counts as named when it or a parent below the root bank matches. The root is left out, as
// a match there would make every named preset visible.
bool PPresetChoiceInformer::isNamedByFilter(PPresetBank* bank)
{
    PPresetBank* top = rootBank();
    for (FNode* n = bank; n && n != top; n = n->getParent())
        if (auto* b = cmCast<PPresetBank>(n); b && presetNameMatches(b->getBankName(), gPresetFilter.text()))
            return true;
    return false;
}

// n counts only visible presets, while the returned object carries the real index in the bank.
// With the filter "bass" and the presets "Bass", "", "Pad", "Bass 2", n = 1 passes over index 0
// and yields index 3. Unnamed presets are left out even in a bank named by the filter. The caller
// owns the result.
PBrowsePreset* PPresetChoiceInformer::getVisiblePreset(PPresetBank* bank, int32_t n)
{
    if (!bank || n < 0)
        return nullptr;
    bool named = isNamedByFilter(bank);
    for (int32_t i = 0; i < bank->countPresets(); i++) {
        const char* name = bank->getPresetName(i);
        if (!name || !*name)
            continue;
        if (!named && !presetNameMatches(name, gPresetFilter.text()))
            continue;
        if (n-- == 0)
            return new PBrowsePreset(bank, name, i);
    }
    return nullptr;
}

// Each probe hands back a new object to release and scans the bank again from its start, so a long
// bank costs far more than one pass.
int32_t PPresetChoiceInformer::countVisiblePresets(PPresetBank* bank)
{
    int32_t n = 0;
    while (PBrowsePreset* p = getVisiblePreset(bank, n)) {
        p->release();
        n++;
    }
    return n;
}

// A bank with no match of its own is replaced by whatever its sub-banks yield, so a deep match
// ends up directly under the root. The walk stops at a listed bank, whose sub-banks appear later
// as its children.
void PPresetChoiceInformer::collectMatching(PPresetBank* bank, CmContainer& list)
{
    bool isRoot = bank == rootBank();
    if (isRoot || (!presetNameMatches(bank->getBankName(), gPresetFilter.text()) && countVisiblePresets(bank) == 0)) {
        for (int32_t i = 0; i < bank->countSubBanks(); i++)
            if (PPresetBank* sub = bank->getSubBank(i))
                collectMatching(sub, list);
        return;
    }
    bank->incRef();
    list.add(bank);
}

bool PPresetChoiceInformer::getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags)
{
    if (gPresetFilter.length() == 0)
        return PPresetInformerBase::getChildObjects(object, list, resultFlags);
    if (auto* n = cmCast<PDeviceNode>(object)) {
        if (PPresetBank* bank = n->getPresetBank(0)) {
            bank->incRef();
            list.add(bank);
        }
        return true;
    }
    auto* bank = cmCast<PPresetBank>(object);
    if (!bank)
        return false;
    if (bank == rootBank()) {
        collectMatching(bank, list);
    } else {
        // Below a listed bank all sub-banks appear, matching or not.
        for (int32_t i = 0; i < bank->countSubBanks(); i++)
            if (PPresetBank* sub = bank->getSubBank(i)) {
                sub->incRef();
                list.add(sub);
            }
    }
    // Presets follow the banks. They go in with the reference they were created with, whereas
    // existing banks need an incRef first.
    for (int32_t n = 0;; n++) {
        PBrowsePreset* preset = getVisiblePreset(bank, n);
        if (!preset)
            break;
        list.add(preset);
    }
    return true;
}

int32_t PPresetChoiceInformer::hasChildren(CmObject* object, bool foldersOnly)
{
    if (object && object == root)
        return 1;
    // Answered without counting, so under a filter a bank can offer to open and then turn out
    // empty.
    if (cmCast<PPresetBank>(object) && gPresetFilter.length() > 0)
        return 1;
    return PPresetInformerBase::hasChildren(object, foldersOnly);
}

GTreeEntry* PPresetChoiceInformer::findActivePreset()
{
    if (!tree)
        return nullptr;
    ActivePresetFilter filter(this);
    CmLinkedList found;
    // The whole tree is opened so that the search reaches presets in closed folders. It stays open
    // afterwards; showActivePreset closes it again when there is no filter.
    tree->expandAll(true);
    tree->collectEntries(filter, found);
    return found.isEmpty() ? nullptr : cmCast<GTreeEntry>(found.at(0));
}

void PPresetChoiceInformer::showActivePreset()
{
    if (!tree || !tree->getRoot())
        return;
    GTreeEntry* active = findActivePreset();
    // Without a filter only the top level (and the way to the current preset) stays open.
    if (gPresetFilter.length() == 0)
        tree->expandAll(false);
    // When the filter hides the current preset, the first entry stands in. If it hides everything,
    // active stays null and only the redraw and the focus request remain.
    if (!active) {
        GTreeEntry* root = tree->getRoot();
        active = root->firstChild();
    }
    if (active) {
        // expandAll(false) may have closed the way to the entry, so its parents are opened before
        // the viewers move to it.
        for (GTreeEntry* up = active->getParentEntry(); up; up = up->getParentEntry())
            if (!up->hasFlag(GTreeEntry::kExpanded))
                tree->expandEntry(up, true);
        for (int32_t i = 0; i < countViewers(); i++)
            if (auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(i)))
                viewer->setFocusEntry(active, false, true);
    }
    // Selected by the browser, not by the user: nothing to load or open.
    selectionPending = false;
    refreshViewers(true);
    if (gMessenger)
        gMessenger->post(static_cast<CmObject*>(this), new FMessage("WantFocus"), true);
}

void PPresetChoiceInformer::refreshViewers(bool sizes)
{
    for (int32_t i = 0; i < countViewers(); i++) {
        auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(i));
        if (!viewer)
            continue;
        if (sizes)
            viewer->updateContentSize(true, true);
        viewer->invalidate();
    }
}

namespace {
int32_t presetBrowserTicks()
{
    return gController ? gController->getTicks() : 0;
}
} // namespace

void PPresetChoiceInformer::selectionChanged(CmObject*)
{
    noteSelectionChange(presetBrowserTicks());
}

// Every further change restarts the wait, so moving quickly through the list loads nothing until
// it rests.
void PPresetChoiceInformer::noteSelectionChange(int32_t now)
{
    selectionPending = true;
    lastInput = now;
}

GTreeEntry* PPresetChoiceInformer::firstSelectedEntry()
{
    for (int32_t i = 0; i < countViewers(); i++)
        if (auto* viewer = dynamic_cast<ITreeViewer*>(getViewer(i)))
            // A tree selection hands out the entries' objects; the entries are its own list.
            if (auto* selection = cmCast<GTreeSelection>(viewer->getSelection()); selection && !selection->getEntries().isEmpty())
                if (auto* entry = cmCast<GTreeEntry>(selection->getEntries().at(0)))
                    return entry;
    return nullptr;
}

int32_t PPresetChoiceInformer::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        if (selectionPending)
            if (idleStep(presetBrowserTicks(), firstSelectedEntry()))
                refreshViewers(true);
        return true;
    }
    if (message && message->isName("WantFocus")) {
        for (int32_t i = 0; i < countViewers(); i++)
            if (auto* view = cmCast<UView>(getViewer(i)); view && gController)
                gController->setFocus(view);
        return true;
    }
    return PPresetInformerBase::receiveMessage(message);
}

// With a change at tick 1000 nothing happens up to 1100; a preset loads from 1101, a folder opens
// from 1601. The early return for a folder keeps the change pending for the next idle pass.
// Otherwise the change is used up, even if the load fails, so there is no retry.
bool PPresetChoiceInformer::idleStep(int32_t now, GTreeEntry* selected)
{
    if (!selectionPending || now - lastInput <= kLoadDelay)
        return false;
    bool done = false;
    if (selected && cmCast<PBrowsePreset>(selected->getObject())) {
        if (!isCurrentPreset(selected))
            done = loadBrowsePreset(selected);
    } else if (selected && tree) {
        // A folder waits for the longer pause before it opens.
        if (now - lastInput < kOpenDelay)
            return false;
        done = tree->expandEntry(selected, true);
    }
    selectionPending = false;
    return done;
}

bool PPresetChoiceInformer::entryClicked(GTreeEntry* entry, bool doubleClick)
{
    if (!entry)
        return false;
    if (cmCast<PBrowsePreset>(entry->getObject())) {
        if (isCurrentPreset(entry)) {
            closeBrowser();
            return true;
        }
        if (!loadBrowsePreset(entry))
            return false;
        if (doubleClick)
            closeBrowser();
        return true;
    }
    if (!tree)
        return false;
    if (!tree->expandEntry(entry, !entry->hasFlag(GTreeEntry::kExpanded)))
        return false;
    refreshViewers(true);
    return true;
}

bool PPresetChoiceInformer::editCell(GTreeEntry* entry, const FTypes::Rect&, int32_t, CmObject*, int32_t kind)
{
    // Kind 1 is the double click; any other kind is handled as a plain click.
    return entryClicked(entry, kind == 1);
}

void PPresetChoiceInformer::closeBrowser()
{
    closeRequests++;
    if (countViewers() == 0 || !gMessenger)
        return;
    // Posted rather than closed directly, because the request can come from a click inside that
    // same window, whose handling has to finish first.
    if (auto* view = cmCast<UView>(getViewer(0)))
        if (UWindow* window = view->getWindow())
            gMessenger->post(static_cast<CmObject*>(window), new FMessage("closeWindow"));
}

void PPresetChoiceInformer::update(CmObject* sender, int32_t message)
{
    if (auto* text = cmCast<UValue>(sender); text && text->isKindOf("UStringValue") && message == kChanged) {
        FTypes::String typed;
        text->toString(typed);
        setFilter(typed.text());
        return;
    }
    PPresetInformerBase::update(sender, message);
}
