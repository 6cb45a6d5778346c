/*
 * Flattens a tree of preset lists into one run of indexes and builds the preset value, its menu
 * and its naming questions on that. A choice enters through setValue, which applies a preset
 * through applySelected or passes an action row to a hook. walkLists sets the breadth-first order
 * that counting, resolving and offsets share; buildPresetMenu repeats it by hand, so both must
 * change together. Indexes shift when presets come or go, so storing and removing set the
 * selection anew.
 */
#include "framework/editor/upresetlistvalue.h"

#include "framework/core/fmessage.h"
#include "framework/editor/fpreset.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/xml/fattributes.h"

#include <cstdio>
#include <deque>

CM_IMPLEMENT_CLASS(UPresetListValue, UValue)

namespace {

ULiteral literalInvalid("Preset is invalid!");
ULiteral literalPresetNumber("Preset %d");
ULiteral literalTypeName("Type In Preset Name");
ULiteral literalName("Name");
ULiteral literalOverwriteQuestion("There already is a preset named\n\"%s\"!\nDo you want to overwrite it?");
ULiteral literalReadOnly("There already is a preset named\n\"%s\"!\nIt is read only. You can not overwrite it!");
ULiteral literalOverwrite("Overwrite");

bool askWithCommonDialog(const char* title, const char* prompt, const char* initial, std::string& text)
{
    return UCommonDialog::askText(title, prompt, initial, text, false);
}

// Shared by all preset values: setNameAsker changes the question for every one of them at once.
UPresetListValue::NameAsker nameAsker = &askWithCommonDialog;

// The lists of the tree breadth first, the top list first.
template <class F>
bool walkLists(FPresetList* top, F f)
{
    // Null lists are skipped, so a null top visits nothing. The walk stops with true once f
    // returns true.
    std::deque<FPresetList*> queue { top };
    while (!queue.empty()) {
        FPresetList* l = queue.front();
        queue.pop_front();
        if (!l)
            continue;
        if (f(l))
            return true;
        for (int32_t i = 0; i < l->getSubListCount(); ++i)
            queue.push_back(l->getSubList(i));
    }
    return false;
}

} // namespace

// Both arguments are changed only on success. With 3 presets in the top list and sub-lists A of 2
// and B of 4, index 6 passes offsets 0, 3 and 5 and becomes index 1 in B.
bool resolvePresetIndex(int32_t& index, FPresetList*& list)
{
    if (index < 0 || !list)
        return false;
    // The top list's presets come first, so an index below its count already fits and needs no
    // walk.
    if (list->getSubListCount() == 0 || index < list->getPresetCount())
        return true;
    int32_t offset = 0;
    int32_t wanted = index;
    FPresetList* found = nullptr;
    walkLists(list, [&](FPresetList* l) {
        int32_t n = l->getPresetCount();
        if (wanted >= offset && wanted < offset + n) {
            found = l;
            return true;
        }
        offset += n;
        return false;
    });
    if (!found)
        return false;
    list = found;
    index = wanted - offset;
    return true;
}

int32_t getTotalPresetCount(FPresetList* list)
{
    int32_t total = 0;
    walkLists(list, [&](FPresetList* l) {
        total += l->getPresetCount();
        return false;
    });
    return total;
}

// The sum of the presets in the lists visited before this one: for a top list of 3 and sub-lists A
// of 2 and B of 4, B starts at 5. Adding an index within the list gives the flat index.
int32_t getListOffset(FPresetList* top, FPresetList* list)
{
    int32_t offset = 0;
    bool found = walkLists(top, [&](FPresetList* l) {
        if (l == list)
            return true;
        offset += l->getPresetCount();
        return false;
    });
    return found ? offset : -1;
}

// Looks for a clash in this one list, not in its sub-lists, and puts the question to the user
// itself. An empty name gives -3 without an alert, so the callers' loops simply ask again.
int32_t checkPresetName(FPresetList* list, const char* name, bool offerOverwrite)
{
    if (!name || !*name)
        return -3;
    int32_t found = -1;
    for (int32_t i = 0; list && i < list->getPresetCount() && found < 0; ++i)
        if (FTypes::String(list->getPresetName(i)).compare(name, 0) == 0)
            found = i;
    if (found < 0)
        return -1;
    char message[1024];
    if (offerOverwrite && list->isPresetModifiable(found)) {
        snprintf(message, sizeof message, translateLiteral(literalOverwriteQuestion), name);
        int32_t answer = UAlert::ask(message, translateLiteral(literalOverwrite), translateLiteral(gLiteralCancel));
        return answer == 1 ? found : -2;
    }
    snprintf(message, sizeof message, translateLiteral(literalReadOnly), name);
    int32_t answer = UAlert::ask(message, translateLiteral(gLiteralOK), translateLiteral(gLiteralCancel));
    // OK on the read-only message means try another name; the other answer gives up the whole
    // action.
    return answer == 1 ? -3 : -2;
}

UMenu* buildPresetMenu(FPresetList* list, int32_t checked, CmObject* receiver, UMenu* menu, bool separatorFirst)
{
    if (!menu)
        menu = new UMenu;
    menu->setFlags(menu->getFlags() | UMenuItem::kNoMnemonics);
    if (!list)
        return nullptr;
    // Submenus stand above a list's own presets but are filled only when their turn in the queue
    // comes. The running number therefore counts the top list's presets first, as walkLists does,
    // and each tag matches what resolvePresetIndex expects.
    std::deque<std::pair<FPresetList*, UMenu*>> queue { { list, menu } };
    int32_t running = 0;
    // The separator waits for the first entry, so an empty list adds none.
    bool separatorDue = separatorFirst;
    while (!queue.empty()) {
        auto [l, m] = queue.front();
        queue.pop_front();
        for (int32_t i = 0; i < l->getSubListCount(); ++i) {
            FPresetList* sub = l->getSubList(i);
            if (separatorDue) {
                menu->addItem(UMenuItem::kSeparatorTitle);
                separatorDue = false;
            }
            auto* subMenu = new UMenu(sub->getName().text(), UMenuItem::kNoMnemonics);
            m->appendMenuItem(subMenu);
            queue.push_back({ sub, subMenu });
        }
        for (int32_t i = 0; i < l->getPresetCount(); ++i, ++running) {
            if (separatorDue) {
                menu->addItem(UMenuItem::kSeparatorTitle);
                separatorDue = false;
            }
            UMenuItem* item = m->addItem(l->getPresetName(i), running, receiver);
            if (item && running == checked)
                item->setChecked(true);
        }
    }
    return menu;
}

void UPresetListValue::setNameAsker(NameAsker asker)
{
    nameAsker = asker ? asker : &askWithCommonDialog;
}

bool UPresetListValue::askPresetName(const char* title, const char* prompt, const char* initial, std::string& text)
{
    return nameAsker(title, prompt, initial, text);
}

UPresetListValue::UPresetListValue()
{
    pointer.setOwner(this);
}

UPresetListValue::UPresetListValue(void* ctx, FPresetList* l, IPresetStorage* s)
    : mode(kStorageForm)
    , context(ctx)
    , list(l)
    , storage(s)
{
    pointer.setOwner(this);
    if (list)
        list->retainList();
}

// Starts with the preset that equals the target selected, if there is one, and sends no
// notification during construction.
UPresetListValue::UPresetListValue(CmObject* target, FPresetList* l, int16_t m)
    : mode(m)
    , list(l)
{
    pointer.setOwner(this);
    if (list)
        list->retainList();
    if (target) {
        pointer.setTarget(target);
        selectMatching(false);
    }
}

// The copy shares the target and retains the list for itself, but starts without hooks.
UPresetListValue::UPresetListValue(const UPresetListValue& other)
    : UValue(other)
    , value(other.value)
    , mode(other.mode)
    , context(other.context)
    , list(other.list)
    , storage(other.storage)
{
    pointer.setOwner(this);
    pointer.setTarget(other.pointer.getTarget());
    if (list)
        list->retainList();
}

// Gives back the references taken by addPresetHook and by the constructors.
UPresetListValue::~UPresetListValue()
{
    pointer.setTarget(nullptr);
    for (IPresetValueHook* h : hooks)
        h->release();
    hooks.clear();
    if (list)
        list->releaseList();
}

void UPresetListValue::addPresetHook(IPresetValueHook* hook)
{
    if (!hook)
        return;
    hook->addRef();
    hooks.push_back(hook);
}

// With notifications off the range starts at 0, so "no preset" is not part of it.
int32_t UPresetListValue::getMin() const
{
    return (flags & kNotifyOff) ? 0 : -1;
}

int32_t UPresetListValue::getMax() const
{
    int32_t max = getTotalPresetCount(list) - 1;
    // Each hook takes one row more than its actions, for the separator. With 5 presets and a hook
    // of 3 actions the maximum is 4 + 4 = 8: row 5 is the separator, rows 6 to 8 are the actions.
    for (IPresetValueHook* h : hooks)
        max += h->getActionCount() + 1;
    return max;
}

void UPresetListValue::setValue(int32_t x)
{
    // With notifications off the number is only stored: not bounded, not applied and not passed to
    // a hook.
    if (flags & kNotifyOff) {
        value = x;
        return;
    }
    x = bound(x);
    int32_t total = getTotalPresetCount(list);
    if (x < total) {
        // Choosing the selected preset again still applies it, which brings back its state after
        // the target was edited, but sends no change.
        if (x == value) {
            applySelected();
            return;
        }
        value = x;
        applySelected();
        changed(kChanged);
        return;
    }
    // An action row leaves the selected preset as it is. With 5 presets, x = 6 gives row 1 and so
    // action 0; the separator row reaches the hook as -1, which a hook must tolerate.
    int32_t row = x - total;
    for (IPresetValueHook* h : hooks) {
        int32_t block = h->getActionCount() + 1;
        if (row < block) {
            h->performAction(row - 1, context, storage);
            return;
        }
        row -= block;
    }
}

// Does nothing for -1. Object form hands the pointer a new target, attribute form changes the
// existing target in place, and storage form leaves the work to the storage interface.
void UPresetListValue::applySelected()
{
    int32_t index = value;
    FPresetList* l = list;
    if (!resolvePresetIndex(index, l))
        return;
    // An object from a folder list comes with a reference that must be released here. Other lists
    // keep theirs, so it must not be released.
    bool folder = l->getListKind() == FPresetList::kFolderList;
    CmObject* object = l->getPresetObject(index);
    if (!object) {
        UAlert::show(translateLiteral(literalInvalid), translateLiteral(gLiteralOK));
        // A preset that yields no object cannot stay selected.
        value = -1;
        changed(kChanged);
        return;
    }
    if (mode == kStorageForm && storage) {
        storage->applyPreset(context, object);
    } else if (!pointer.getTarget()) {
        // nothing to apply to
    } else if (mode == kObjectForm) {
        // The target must not share an object that the list keeps, or editing it would change the
        // stored preset. A folder list's object is already separate and needs no clone.
        CmObject* copy = folder ? object : object->clone();
        applyPresetToPointer(&pointer, copy, this);
        copy->release();
        return;
    } else {
        CmObject* target = pointer.getTarget();
        if (auto* snapshot = cmCast<FAttributes>(object))
            target->loadAttributes(*snapshot);
        target->changed(kChanged);
    }
    if (folder)
        object->release();
}

// The first equal preset wins when several match. Without a target, or without a match, the
// selection becomes -1.
void UPresetListValue::selectMatching(bool notify)
{
    CmObject* target = pointer.getTarget();
    // A folder list would read every file to compare.
    if (!list || list->getListKind() == FPresetList::kFolderList)
        return;
    int32_t found = -1;
    for (int32_t i = 0; list && target && i < list->getPresetCount() && found < 0; ++i) {
        CmObject* o = list->getPresetObject(i);
        if (o && o->isEqual(target))
            found = i;
    }
    if (found == value)
        return;
    value = found;
    if (notify)
        changed(kChanged);
}

void UPresetListValue::update(CmObject* sender, int32_t message)
{
    // Attribute form is left out because its list holds snapshots, not objects of the target's
    // kind; the selection stays when the target changes.
    if (message != kChanged || !sender || sender != pointer.getTarget() || !list
        || list->getListKind() == FPresetList::kFolderList || mode == kAttributeForm)
        return;
    selectMatching(true);
}

int32_t UPresetListValue::receiveMessage(FMessage* message)
{
    // "Tag" carries the flat index that buildPresetMenu gave the item.
    if (message && message->isName("MenuSelect"))
        setValue(int32_t(message->getInt("Tag")));
    return 1;
}

// Gives text for every row, not only the presets: "-" for none, "List - Preset" for a preset in a
// sub-list, then the hooks' separators and titles.
void UPresetListValue::toString(FTypes::String& text) const
{
    if (value < 0) {
        text.assign("-");
        return;
    }
    int32_t total = getTotalPresetCount(list);
    if (value < total) {
        int32_t index = value;
        FPresetList* l = list;
        if (!resolvePresetIndex(index, l)) {
            text.assign("-");
            return;
        }
        const char* name = l->getPresetName(index);
        FTypes::String shown(name ? name : "");
        if (shown.isEmpty()) {
            char buffer[100];
            // Numbered from 1 by the flat index, so an unnamed preset at value 4 reads "Preset 5".
            snprintf(buffer, sizeof buffer, translateLiteral(literalPresetNumber), int(value + 1));
            shown.assign(buffer);
        }
        if (l != list) {
            text.assign(l->getName().text());
            text.append(" - ");
            text.append(shown);
        } else {
            text.assign(shown);
        }
        return;
    }
    int32_t row = value - total;
    for (IPresetValueHook* h : hooks) {
        int32_t block = h->getActionCount() + 1;
        if (row < block) {
            const char* title = row == 0 ? UMenuItem::kSeparatorTitle : h->getActionTitle(row - 1);
            text.assign(title ? title : "");
            return;
        }
        row -= block;
    }
    text.assign("-");
}

// Setting the text renames the selected preset; it does not select one by name.
void UPresetListValue::fromString(const char* text)
{
    int32_t index = value;
    FPresetList* l = list;
    if (resolvePresetIndex(index, l))
        l->renamePreset(index, text);
}

bool UPresetListValue::askName(const char* title, const char* initial, std::string& name)
{
    name = initial ? initial : "";
    return nameAsker(title ? title : translateLiteral(literalTypeName), translateLiteral(literalName), initial, name);
}

// Stores into the list that holds the selected preset, or into the top list when nothing is
// selected. It returns false when the user cancels or there is nothing to store.
bool UPresetListValue::storePreset(const char* title)
{
    if (!list)
        return false;
    CmObject* made = nullptr;
    if (mode == kStorageForm && storage) {
        // The state is made before the name is asked for, so a refusal spares the user the
        // question. From here each early return must release it.
        made = storage->makePreset(context);
        if (!made)
            return false;
    }
    int32_t index = value;
    FPresetList* l = list;
    if (!resolvePresetIndex(index, l)) {
        l = list;
        index = value;
    }
    // The selected name is offered only where it could be overwritten; over a read-only preset the
    // question starts empty.
    const char* first = l->isPresetModifiable(index) ? l->getPresetName(index) : "";
    std::string initial(first ? first : "");
    std::string name;
    int32_t clash = -3;
    while (clash == -3) {
        if (!askName(title, initial.c_str(), name)) {
            if (made)
                made->release();
            return false;
        }
        clash = checkPresetName(l, name.c_str(), true);
        // Another round starts from the name just typed.
        initial = name;
    }
    if (clash == -2) {
        if (made)
            made->release();
        return false;
    }
    // A folder list leaves the reference with this method, so a made object or a snapshot is
    // released after adding. Any other list keeps the object, which is why the target is cloned
    // for it. A target given straight to a folder list is borrowed and not released.
    bool folder = l->getListKind() == FPresetList::kFolderList;
    CmObject* object = made;
    bool release = folder && made;
    if (!object) {
        CmObject* target = pointer.getTarget();
        if (mode == kAttributeForm) {
            auto* snapshot = new FAttributes;
            if (!target || !target->storeAttributes(*snapshot)) {
                snapshot->release();
                return false;
            }
            object = snapshot;
            release = folder;
        } else if (target) {
            object = folder ? target : target->clone();
        }
    }
    // The old preset goes first, and its index is passed on for the new one: overwriting index 2
    // adds at 2.
    if (clash >= 0)
        l->removePreset(clash);
    int32_t added = l->addPreset(object, name.c_str(), true, clash >= 0 ? clash : -1);
    if (release && object)
        object->release();
    // Set directly, not through setValue, because the target already has this state and need not
    // load it again. Index 1 in a sub-list that starts at 5 gives 6.
    if (added >= 0)
        value = added + getListOffset(list, l);
    changed(kChanged);
    return added >= 0;
}

bool UPresetListValue::removeCurrentPreset()
{
    if (value < 0)
        return false;
    int32_t index = value;
    FPresetList* l = list;
    if (resolvePresetIndex(index, l))
        l->removePreset(index);
    // After a removal the old index could point at the next preset, so the selection is cleared,
    // which also notifies.
    setValue(-1);
    return true;
}

bool UPresetListValue::isCurrentModifiable()
{
    int32_t index = value;
    FPresetList* l = list;
    return resolvePresetIndex(index, l) && l->isPresetModifiable(index);
}

bool UPresetListValue::renameCurrentPreset()
{
    int32_t index = value;
    FPresetList* l = list;
    if (!resolvePresetIndex(index, l) || !l->isPresetModifiable(index))
        return false;
    // Copied so that the text does not depend on the list while the dialog is open.
    std::string current(l->getPresetName(index) ? l->getPresetName(index) : "");
    std::string name;
    for (;;) {
        if (!askName(nullptr, current.c_str(), name))
            return false;
        // Tested before the clash check, which would otherwise find the preset itself and report
        // its own name as taken.
        if (name == current)
            return true;
        // Renaming offers no overwrite, so a taken name leads to another question or to giving up.
        int32_t clash = checkPresetName(l, name.c_str(), false);
        if (clash == -2)
            return false;
        if (clash == -1)
            break;
    }
    bool renamed = l->renamePreset(index, name.c_str());
    changed(kChanged);
    return renamed;
}
