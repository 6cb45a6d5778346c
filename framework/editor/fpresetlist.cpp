/*
 * Keeps presets and sub-lists in two arrays that own their elements, with getPreset doing the
 * range check for the calls that take a preset index. The modifiable flag steers the rest: fixed
 * presets cannot be renamed or removed singly and are left out of both stored forms. The archive
 * form holds the name and the presets but no sub-lists, while the attribute form follows the tree.
 * Both loaders empty the list before reading, so a failed load does not bring the old content
 * back.
 */
#include "framework/editor/fpresetlist.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/editor/fpreset.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

#include <cstring>

CM_IMPLEMENT_CLASS(FPresetList, CmObject)

FPresetList::FPresetList(const char* text)
    : name(text ? text : "")
    , presets(0, 10)
    , subLists(0, 10)
{
    presets.ownership = CmContainer::kTakesOver;
    subLists.ownership = CmContainer::kTakesOver;
}

FPresetList::FPresetList(const FPresetList& other)
    : CmObject(other)
    , name(other.name)
    , presets(0, 10)
    , subLists(0, 10)
{
    presets.ownership = CmContainer::kTakesOver;
    subLists.ownership = CmContainer::kTakesOver;
    copyContentFrom(other);
}

void FPresetList::copyContentFrom(const FPresetList& other)
{
    // Without this test, copying a list onto itself would empty it before the loops read it.
    if (&other == this)
        return;
    presets.removeAll();
    subLists.removeAll();
    for (int32_t i = 0; i < other.presets.getCount(); ++i)
        presets.add(other.presets.at(i)->clone());
    for (int32_t i = 0; i < other.subLists.getCount(); ++i)
        subLists.add(other.subLists.at(i)->clone());
}

FPreset* FPresetList::getPreset(int32_t index) const
{
    if (index < 0 || index >= presets.getCount())
        return nullptr;
    // The cast relies on the array holding FPreset objects only; load checks the class before it
    // adds one.
    return static_cast<FPreset*>(presets.at(index));
}

int32_t FPresetList::getPresetCount()
{
    return presets.getCount();
}

const char* FPresetList::getPresetName(int32_t index)
{
    FPreset* p = getPreset(index);
    return p ? p->getName().text() : nullptr;
}

CmObject* FPresetList::getPresetObject(int32_t index)
{
    FPreset* p = getPreset(index);
    return p ? p->getObject() : nullptr;
}

bool FPresetList::renamePreset(int32_t index, const char* text)
{
    FPreset* p = getPreset(index);
    if (!p || !(p->getFlags() & FPreset::kModifiable))
        return false;
    p->setName(text);
    p->setFlags(p->getFlags() | FPreset::kRenamed);
    return true;
}

bool FPresetList::isPresetModifiable(int32_t index)
{
    FPreset* p = getPreset(index);
    return p && (p->getFlags() & FPreset::kModifiable);
}

bool FPresetList::isPresetRenamed(int32_t index)
{
    FPreset* p = getPreset(index);
    return p && (p->getFlags() & FPreset::kRenamed);
}

void FPresetList::clearPresetRenamed(int32_t index)
{
    if (FPreset* p = getPreset(index))
        p->setFlags(p->getFlags() & ~uint32_t(FPreset::kRenamed));
}

int32_t FPresetList::addPreset(CmObject* object, const char* text, bool modifiable, int32_t index)
{
    // The preset takes over the object at once, so releasing the preset on the refusal path gives
    // up the object's reference as well.
    auto* p = new FPreset(object, text);
    p->setFlags(modifiable ? uint32_t(FPreset::kModifiable) : 0u);
    int32_t count = presets.getCount();
    // With three presets, -1 and 3 append and return 3, index 1 inserts and returns 1, and 5 is
    // refused with -1.
    if (index < 0 || index >= count) {
        if (index > count) {
            p->decRef();
            return -1;
        }
        presets.add(p);
        return presets.getCount() - 1;
    }
    presets.insertAt(index, p);
    return index;
}

bool FPresetList::removePreset(int32_t index)
{
    if (!isPresetModifiable(index))
        return false;
    return presets.removeAt(index);
}

bool FPresetList::removeFixedPresets()
{
    bool any = false;
    // Runs backwards so that a removal does not shift the presets still to be visited.
    for (int32_t i = presets.getCount() - 1; i >= 0; --i)
        if (!(getPreset(i)->getFlags() & FPreset::kModifiable)) {
            presets.removeAt(i);
            any = true;
        }
    return any;
}

bool FPresetList::collectPresetObjects(CmContainer& container)
{
    // No reference is added here for the container; the presets go on holding their objects.
    for (int32_t i = 0; i < presets.getCount(); ++i)
        if (CmObject* o = getPreset(i)->getObject())
            container.add(o);
    return true;
}

int32_t FPresetList::getSubListCount()
{
    return subLists.getCount();
}

FPresetList* FPresetList::getSubList(int32_t index)
{
    if (index < 0 || index >= subLists.getCount())
        return nullptr;
    return static_cast<FPresetList*>(subLists.at(index));
}

FPresetList* FPresetList::findSubList(const char* text)
{
    // The first match wins, and a null text looks for a list with an empty name.
    for (int32_t i = 0; i < getSubListCount(); ++i)
        if (FPresetList* l = getSubList(i); l && l->name.compare(text ? text : "", 0) == 0)
            return l;
    return nullptr;
}

FPresetList* FPresetList::newSubList(const char* text)
{
    auto* l = new FPresetList(text);
    // The array takes over the reference from new, so the caller gets a borrowed pointer. Names
    // are not checked for duplicates.
    subLists.add(l);
    return l;
}

bool FPresetList::store(FArchive& archive) const
{
    if (!archive.getStream())
        return false;
    name.writeToArchive(archive);
    CmLinkedList kept;
    for (int32_t i = 0; i < presets.getCount(); ++i)
        if (getPreset(i)->getFlags() & FPreset::kModifiable)
            kept.add(presets.at(i));
    kept.ownership = CmContainer::kTakesOver; // what the stored form says
    bool ok = kept.store(archive);
    // Switched back before removeAll, which would otherwise release presets this list still owns.
    kept.ownership = CmContainer::kNotOwned;
    kept.removeAll();
    return ok && archive.getError() == kArchiveNoError;
}

bool FPresetList::load(FArchive& archive)
{
    presets.removeAll();
    subLists.removeAll();
    FStream* stream = archive.getStream();
    if (!stream || !name.readFromArchive(archive))
        return false;
    // Reads back what the temporary linked list in store wrote. The mode is only passed over, as
    // this list sets its own ownership.
    int16_t mode = 0;
    int32_t count = 0;
    if (!stream->readInt16(mode) || !stream->readInt32(count) || count < 0)
        return false;
    // Every preset takes at least its name length and flags.
    if (int64_t(count) * 8 > presetBytesLeft(*stream))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // A null object ends the load, and the presets read so far stay. An object of another
        // class is released and skipped.
        CmObject* o = archive.readObject("CmObject", true);
        if (!o)
            return false;
        if (auto* p = cmCast<FPreset>(o))
            presets.add(p);
        else
            o->decRef();
    }
    return archive.getError() == kArchiveNoError;
}

bool FPresetList::storeAttributes(FAttributes& list) const
{
    list.setString("ID", name, true);
    bool wrote = false;
    for (int32_t i = 0; i < presets.getCount(); ++i) {
        FPreset* p = getPreset(i);
        // The append stands left of the ||, so it runs for each preset that qualifies; the other
        // way round it would stop after the first success.
        if ((p->getFlags() & FPreset::kModifiable) && p->getObject())
            wrote = list.appendStoredObject("Presets", p, false) || wrote;
    }
    for (int32_t i = 0; i < subLists.getCount(); ++i) {
        auto* sub = new FAttributes;
        // False means that nothing was written at or below the sub-list. A list whose only content
        // is an empty sub-list therefore answers false too, and its parent leaves it out.
        if (subLists.at(i)->storeAttributes(*sub))
            wrote = list.appendSubAttributes("SubLists", sub) || wrote;
        else
            sub->decRef();
    }
    return wrote;
}

bool FPresetList::loadAttributes(FAttributes& list)
{
    presets.removeAll();
    subLists.removeAll();
    const char* id = list.getString("ID");
    if (!id)
        return false;
    name.assign(id);
    list.resetList("Presets");
    while (FAttributes* a = list.getNextSubAttributes("Presets")) {
        auto* p = new FPreset;
        p->loadAttributes(*a);
        presets.add(p);
        a->decRef();
    }
    list.resetList("SubLists");
    while (FAttributes* a = list.getNextSubAttributes("SubLists")) {
        // Sub-lists come back as plain FPresetList objects, and one without an "ID" is dropped.
        auto* l = new FPresetList;
        if (l->loadAttributes(*a))
            subLists.add(l);
        else
            l->decRef();
        a->decRef();
    }
    return true;
}
