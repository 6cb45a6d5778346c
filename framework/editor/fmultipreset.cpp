/*
 * Groups several objects so that one preset can hold the state of them together. The live form
 * keeps FPresetPointer entries whose owner is the group, so a replaced target reports back through
 * update; the copy form keeps the cloned objects themselves. The copy flag decides how an entry is
 * read, so both loaders set it before they add entries.
 */
#include "framework/editor/fmultipreset.h"

#include "framework/editor/fpreset.h"
#include "framework/editor/fpresetpointer.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

CM_IMPLEMENT_CLASS(FMultiPreset, CmObject)

FMultiPreset::FMultiPreset()
{
    entries.ownership = CmContainer::kTakesOver;
}

FMultiPreset::FMultiPreset(const FMultiPreset& other)
    : CmObject(other)
    , copy(true)
{
    entries.ownership = CmContainer::kTakesOver;
    // An entry without a target is skipped: three pointers, one of them empty, give two clones.
    // applyMultiPreset asks for equal counts, so it then leaves the three-entry group as it is.
    for (int32_t i = 0; i < other.getEntryCount(); ++i)
        if (CmObject* o = other.getEntryObject(i))
            entries.add(o->clone());
}

CmObject* FMultiPreset::getEntryObject(int32_t index) const
{
    CmObject* e = entries.at(index);
    if (!e || copy)
        return e;
    return static_cast<FPresetPointer*>(e)->getTarget();
}

FPresetPointer* FMultiPreset::getEntryPointer(int32_t index) const
{
    return copy ? nullptr : static_cast<FPresetPointer*>(entries.at(index));
}

bool FMultiPreset::addTargetEntry(CmObject* object)
{
    if (copy) {
        // The reference is used up even when the copy form refuses the object, so the caller must
        // not release it again.
        if (object)
            object->decRef();
        return false;
    }
    // The pointer takes its own reference before the caller's is dropped, which keeps the object
    // alive in between.
    entries.add(new FPresetPointer(object, this));
    if (object)
        object->decRef();
    return true;
}

void FMultiPreset::addLoaded(CmObject* object)
{
    if (copy)
        entries.add(object);
    else
        addTargetEntry(object);
}

bool FMultiPreset::isEqual(const CmObject* other) const
{
    auto* o = cmCast<FMultiPreset>(other);
    if (!o || !other->isTypeOf("FMultiPreset") || o->getEntryCount() != getEntryCount())
        return false;
    for (int32_t i = 0; i < getEntryCount(); ++i) {
        CmObject* a = getEntryObject(i);
        CmObject* b = o->getEntryObject(i);
        // Two empty entries match. The copy flags are not compared, so a live group can equal its
        // own copy.
        if (a != b && (!a || !a->isEqual(b)))
            return false;
    }
    return true;
}

void FMultiPreset::update(CmObject*, int32_t)
{
    deferChanged(kChanged);
}

bool FMultiPreset::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("IsCopy", copy ? 1 : 0);
    for (int32_t i = 0; i < getEntryCount(); ++i)
        if (CmObject* o = getEntryObject(i))
            list.appendObject("Objects", o, false);
    return true;
}

bool FMultiPreset::loadAttributes(FAttributes& list)
{
    // Tested before anything is cleared, so a list without the attribute leaves the group
    // untouched.
    if (!list.contains("IsCopy"))
        return false;
    bool isCopy = false;
    list.getBool("IsCopy", isCopy);
    entries.removeAll();
    copy = isCopy;
    list.resetList("Objects");
    int32_t n = list.getListCount("Objects");
    for (int32_t i = 0; i < n; ++i)
        if (CmObject* o = list.getNextObject("Objects", "CmObject"))
            addLoaded(o);
    return true;
}

bool FMultiPreset::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeInt16(copy ? 1 : 0);
    stream->writeInt32(getEntryCount());
    for (int32_t i = 0; i < getEntryCount(); ++i)
        archive.writeObject(getEntryObject(i), true);
    return archive.getError() == kArchiveNoError;
}

bool FMultiPreset::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int16_t flag = 0;
    int32_t count = 0;
    if (!stream || !stream->readInt16(flag) || !stream->readInt32(count) || count < 0)
        return false;
    // Widened to 64 bits so the product cannot overflow. With 100 entries and 399 bytes left the
    // load stops here, the old entries still in place.
    if (int64_t(count) * 4 > presetBytesLeft(*stream))
        return false;
    entries.removeAll();
    copy = flag != 0;
    for (int32_t i = 0; i < count; ++i)
        if (CmObject* o = archive.readObject("CmObject", true))
            addLoaded(o);
    return archive.getError() == kArchiveNoError;
}
