/*
 * Presents a folder list of the preset pool as a bank and mirrors its sub-lists as a tree of child
 * banks. Preset access goes through getPresetList, which a top bank resolves from its id on first
 * use and a sub-bank gets from its parent at construction. Only a bank with ownsList set retains
 * or releases the list. Presets travel as counted references that the receiver must drop. The
 * bank's own record holds name, storage type and id, but no presets.
 */
#include "player/devices/phostpresets.h"

#include "framework/base/cmarray.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/values/uvalue.h"
#include "player/devices/pdevicenode.h"

#include <cstring>
#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(PHostPresets, PPresetBank)

PHostPresets::PHostPresets() = default;

PHostPresets::PHostPresets(const char* name, const char* id, int32_t type)
    : PPresetBank(name)
    , storageType(type)
    , bankId(id ? id : "")
{
    // This already looks up the list when the id is not empty, and builds the children from it.
    addSubBanks();
}

PHostPresets::PHostPresets(PHostPresets* parentBank, FPresetList* subList)
    : PPresetBank(subList ? subList->getName().text() : nullptr)
    , storageType(parentBank ? parentBank->storageType : 0)
    , bankId(parentBank ? parentBank->bankId : FString())
    , presetList(subList)
    , ownsList(false)
{
    // Each child runs this constructor for its own sub-lists in turn, so one call on the top bank
    // builds the whole tree. The child borrows its list, as ownsList is false.
    addSubBanks();
}

PHostPresets::PHostPresets(const PHostPresets& other)
    : PPresetBank(other)
    , storageType(other.storageType)
    , bankId(other.bankId)
    , presetList(other.presetList)
    , ownsList(other.ownsList)
{
    // A copy of an owning bank releases the list in its own destructor, so it needs its own hold;
    // a copy of a sub-bank goes on borrowing.
    if (presetList && ownsList)
        presetList->retainList();
}

PHostPresets::~PHostPresets()
{
    if (presetList && ownsList)
        presetList->releaseList();
    presetList = nullptr;
}

FPresetList* PHostPresets::getPresetList()
{
    // The result is kept, so the pool is asked again only while no list has been found. An empty
    // id is not looked up, and a sub-bank without a list stays without one.
    if (!presetList && ownsList && bankId.length() > 0)
        presetList = getPresetPool()->findList(bankId.text(), FPresetList::kFolderList);
    return presetList;
}

void PHostPresets::addSubBanks()
{
    FPresetList* list = getPresetList();
    if (!list)
        return;
    for (int32_t i = 0; i < list->getSubListCount(); i++)
        if (FPresetList* sub = list->getSubList(i))
            addChild(new PHostPresets(this, sub));
}

int32_t PHostPresets::countPresets()
{
    FPresetList* list = getPresetList();
    return list ? list->getPresetCount() : 0;
}

const char* PHostPresets::getPresetName(int32_t index)
{
    FPresetList* list = getPresetList();
    return list ? list->getPresetName(index) : nullptr;
}

bool PHostPresets::loadPreset(int32_t index, PDeviceNode* target)
{
    if (!target)
        return false;
    FAttributes* preset = getPreset(index);
    if (!preset)
        return false;
    // The reference from getPreset is needed only while the preset is applied, and is dropped on
    // success and failure alike. The base class hears of the load only after it has succeeded.
    bool ok = applyPreset(preset, target);
    preset->decRef();
    if (!ok)
        return false;
    return PPresetBank::loadPreset(index, target);
}

bool PHostPresets::applyPreset(FAttributes* preset, PDeviceNode* target)
{
    if (!cmCast<FAttributes>(preset))
        return false;
    // The three results are held in variables rather than chained, so that endPresetLoad still
    // runs after a failed begin or load.
    bool begun = beginPresetLoad(-1, target, preset);
    bool loaded = target && target->loadSnapshot(*preset);
    bool ended = endPresetLoad(-1, target, preset);
    return begun && loaded && ended;
}

// The caller receives one reference in either case and must drop it: a new preset starts with its
// own, while an attribute list is shared, not copied, and gets an extra one.
CmObject* PHostPresets::createPresetOf(CmObject* object)
{
    if (auto* node = cmCast<PDeviceNode>(object)) {
        auto* preset = new FAttribPreset;
        if (node->storeSnapshot(*preset, nullptr))
            return preset;
        preset->decRef();
        return nullptr;
    }
    if (auto* list = cmCast<FAttributes>(object)) {
        list->incRef();
        return list;
    }
    return nullptr;
}

// False means only that the owner or the list is absent. A cancelled prompt or an empty typed name
// also returns true, so the result does not tell whether a preset was added.
bool PHostPresets::storePreset(CmObject* owner, const char* text)
{
    FPresetList* list = getPresetList();
    if (!owner || !list)
        return false;
    std::string name;
    if (text) {
        name = text;
    } else if (!UPresetListValue::askPresetName("Store Preset", "Name", "", name) || name.empty()) {
        return true;
    }
    CmObject* preset = createPresetOf(owner);
    if (!preset)
        return true;
    int32_t index = list->addPreset(preset, name.c_str(), true, -1);
    preset->decRef();
    if (index >= 0)
        announceChange(this, globalIndexOfLocal(this, index), 1);
    return true;
}

bool PHostPresets::replacePreset(int32_t index, CmObject* owner, const char* text)
{
    return removePreset(index) && storePreset(owner, text);
}

bool PHostPresets::removePreset(int32_t index)
{
    FPresetList* list = getPresetList();
    if (!list)
        return false;
    // The global index is taken while the preset is still in the list, as the announcement after
    // the removal refers to its former position.
    int32_t global = globalIndexOfLocal(this, index);
    if (!list->removePreset(index))
        return false;
    if (global >= 0)
        announceChange(this, global, -1);
    return true;
}

FAttributes* PHostPresets::getPreset(int32_t index)
{
    FPresetList* list = getPresetList();
    if (!list)
        return nullptr;
    CmObject* object = list->getPresetObject(index);
    // The cast takes no reference, so an object of another type has to be released here; otherwise
    // the reference passes to the caller.
    auto* preset = cmCast<FAttributes>(object);
    if (!preset && object)
        object->decRef();
    return preset;
}

namespace {
bool writePresetBytes(FAttributes* preset, FMemoryStream& stream)
{
    FNewArchive archive(&stream, true);
    return archive.writeObject(preset, false);
}
} // namespace

int32_t PHostPresets::findPreset(FAttributes* preset)
{
    if (!preset)
        return -1;
    // The wanted preset is written once and each stored one is written the same way, so the first
    // entry with equal bytes wins. Sizes are compared first, which keeps memcmp within both
    // buffers.
    FMemoryStream wanted;
    if (!writePresetBytes(preset, wanted))
        return -1;
    int32_t n = countPresets();
    for (int32_t i = 0; i < n; i++) {
        FAttributes* stored = getPreset(i);
        if (!stored)
            continue;
        FMemoryStream bytes;
        bool written = writePresetBytes(stored, bytes);
        // The bytes no longer depend on the stored object, so its reference can go before the
        // comparison.
        stored->decRef();
        if (written && bytes.getSize() == wanted.getSize()
            && std::memcmp(bytes.getData(), wanted.getData(), size_t(wanted.getSize())) == 0)
            return i;
    }
    return -1;
}

const char* PHostPresets::getPresetNameOf(FAttributes* preset)
{
    int32_t index = findPreset(preset);
    return index < 0 ? nullptr : getPresetName(index);
}

PPresetBank* PHostPresets::createSubBank(const char* text)
{
    FPresetList* list = getPresetList();
    if (!list)
        return nullptr;
    FPresetList* sub = list->newSubList(text);
    if (!sub)
        return nullptr;
    auto* bank = new PHostPresets(this, sub);
    addChild(bank);
    return bank;
}

namespace {
// A stored text whose length must fit in what remains of the record.
bool readBankText(FStream& stream, FString& out)
{
    int32_t length = 0;
    if (!stream.readInt32(length) || length < 0)
        return false;
    // The length is checked before anything is allocated, so a damaged record cannot ask for more
    // than it holds. A negative remainder skips this check, and the short read below then has to
    // catch the error.
    int64_t left = stream.getBytesLeft();
    if (left >= 0 && length > left)
        return false;
    if (length == 0) {
        out = "";
        return true;
    }
    std::unique_ptr<char[]> bytes(new char[size_t(length)]);
    if (stream.readRaw(bytes.get(), length) != length)
        return false;
    // The stored length counts the terminator, so a length of 4 yields at most three characters;
    // forcing the last byte to zero ends the text whatever was stored there.
    bytes[size_t(length) - 1] = 0;
    out = bytes.get();
    return true;
}
} // namespace

bool PHostPresets::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The order must match readRecord, and the leading 0 is the version it checks.
    return stream->writeInt32(0) && stream->writeString(getName().text()) && stream->writeInt32(storageType)
        && stream->writeString(bankId.text());
}

bool PHostPresets::readRecord(FStream& stream, FString& name, int32_t& type, FString& id)
{
    int32_t version = 0;
    // The unsigned comparison refuses negative versions as well: -1 becomes 4294967295, which is
    // above 100.
    if (!stream.readInt32(version) || uint32_t(version) > uint32_t(kMaxRecordVersion))
        return false;
    if (!readBankText(stream, name))
        return false;
    type = 0;
    if (!stream.readInt32(type))
        type = 0;
    return readBankText(stream, id);
}

bool PHostPresets::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FString name;
    FString id;
    int32_t type = 0;
    // Reading into locals leaves the bank untouched when the record is refused.
    if (!readRecord(*stream, name, type, id))
        return false;
    setName(name.text());
    storageType = type;
    // The held list belongs to the old id. Dropping it lets getPresetList look up the new one,
    // while an unchanged id keeps the list.
    if (id.compare(bankId.text(), 0) != 0 && ownsList && presetList) {
        presetList->releaseList();
        presetList = nullptr;
    }
    bankId = id;
    addSubBanks();
    return true;
}

bool PHostPresets::storeAttributes(FAttributes& list) const
{
    list.setString("Bank Name", getName().text(), true);
    list.setIntAttribute("Storage Type", storageType);
    list.setString("Bank ID", bankId.text(), true);
    return true;
}

bool PHostPresets::loadAttributes(FAttributes& list)
{
    FTypes::String text;
    // A missing name empties the bank's name, whereas a missing storage type or id leaves the
    // present value.
    setName(list.getString("Bank Name", text) ? text.text() : "");
    int32_t type = 0;
    if (list.getInt("Storage Type", type))
        storageType = type;
    FTypes::String id;
    if (list.getString("Bank ID", id)) {
        if (id.compare(bankId.text(), 0) != 0 && ownsList && presetList) {
            presetList->releaseList();
            presetList = nullptr;
        }
        bankId = id.text();
    }
    addSubBanks();
    return true;
}
