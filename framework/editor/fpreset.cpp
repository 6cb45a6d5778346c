/*
 * Stores a named object with its flags in two forms, a binary archive and an attribute list, and
 * moves presets from one list to another. A preset holds one counted reference to its object:
 * setObject takes over the reference it is given, the copy constructor adds one and the destructor
 * drops it. Copied presets therefore share their object.
 */
#include "framework/editor/fpreset.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

#include <cstring>

CM_IMPLEMENT_CLASS(FPreset, CmObject)
CM_IMPLEMENT_CLASS(FPresetListOwnFile, FPresetList)

namespace {
// The names old pool files give the two classes.
FClassRegistry::FClassWrapper oldPresetClass;
FClassRegistry::FClassWrapper oldPresetListClass;
// The comma expression is there for its side effect: both registrations run during static
// initialisation, after the wrappers above have been set up.
[[maybe_unused]] const bool oldNamesRegistered
    = (FClassRegistry::registerClass(&oldPresetClass, "PPreset", &CmObject::classInfo, []() -> CmObject* { return new FPreset; },
                                     sizeof(FPreset), 0),
       FClassRegistry::registerClass(&oldPresetListClass, "PPresetList", &CmObject::classInfo,
                                     []() -> CmObject* { return new FPresetList; }, sizeof(FPresetList), 0),
       true);
} // namespace

int64_t presetBytesLeft(FStream& stream)
{
    int64_t left = stream.getBytesLeft();
    // A negative answer counts as nothing left, so a loader's size check then fails for a count
    // above zero.
    return left < 0 ? 0 : left;
}

bool isUsablePresetName(const char* name)
{
    if (!name || !*name || strchr(name, '/'))
        return false;
    // These two name the folder itself and its parent. Whole names are compared, so "..a" passes.
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

FPreset::FPreset(CmObject* object, const char* text)
    : name(text ? text : "")
    , object(object)
    , flags(kModifiable)
{
}

FPreset::FPreset(const FPreset& other)
    : CmObject(other)
    , name(other.name)
    , object(other.object)
    , flags(other.flags)
{
    if (object)
        object->incRef();
}

FPreset::~FPreset()
{
    if (object)
        object->decRef();
}

void FPreset::setObject(CmObject* o)
{
    // The old reference goes first, so setting the object already held needs a separate reference
    // from the caller.
    if (object)
        object->decRef();
    object = o;
}

int32_t FPreset::compare(const CmObject* other) const
{
    auto* p = cmCast<FPreset>(other);
    if (!p)
        return CmObject::compare(other);
    return name.compare(p->name, 0);
}

bool FPreset::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    name.writeToArchive(archive);
    archive.writeObject(object, true);
    stream->writeInt32(int32_t(flags));
    return archive.getError() == kArchiveNoError;
}

bool FPreset::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !name.readFromArchive(archive))
        return false;
    setObject(archive.readObject("CmObject", true));
    uint32_t f = 0;
    if (!stream->readInt32u(f))
        return false;
    // Other bits are dropped: a stored 7 becomes 3.
    flags = f & (kModifiable | kRenamed);
    return archive.getError() == kArchiveNoError;
}

bool FPreset::storeAttributes(FAttributes& list) const
{
    list.setString("Name", name, true);
    if (object)
        list.setObject("Object", object, FAttributes::kShared);
    // Both flags are stored by their absence. A preset that is only modifiable writes just
    // "Unrenamed"; with neither attribute in the list, loadAttributes sets both flags.
    if (!(flags & kModifiable))
        list.setIntAttribute("No Modify", 1);
    if (!(flags & kRenamed))
        list.setIntAttribute("Unrenamed", 1);
    return true;
}

bool FPreset::loadAttributes(FAttributes& list)
{
    if (const char* text = list.getString("Name"))
        name.assign(text);
    setObject(list.takeObject("Object", "CmObject"));
    flags = 0;
    if (list.getInt64("No Modify") == 0)
        flags |= kModifiable;
    if (list.getInt64("Unrenamed") == 0)
        flags |= kRenamed;
    return true;
}

void mergePresetLists(FPresetList* destination, FPresetList* source)
{
    if (!destination || !source || destination == source)
        return;
    CmArray& from = source->presetArray();
    // The array gives up ownership for the move, so removeAll empties it without releasing what
    // the destination now holds.
    from.ownership = CmContainer::kNotOwned;
    for (int32_t i = 0; i < from.getCount(); ++i)
        destination->presetArray().add(from.at(i));
    from.removeAll();
    from.ownership = CmContainer::kTakesOver;
    CmArray& subs = source->subListArray();
    for (int32_t i = 0; i < subs.getCount(); ++i) {
        auto* sub = static_cast<FPresetList*>(subs.at(i));
        // If two source sub-lists share a name new to the destination, the first is moved and the
        // second is then merged into it.
        if (FPresetList* same = destination->findSubList(sub->getName().text())) {
            mergePresetLists(same, sub);
        } else {
            // This reference is for the destination; the removeAll after the loop drops the
            // source's.
            sub->incRef();
            destination->subListArray().add(sub);
        }
    }
    subs.removeAll();
}
