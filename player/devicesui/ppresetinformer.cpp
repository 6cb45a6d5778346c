/*
 * Feeds a tree with a device's preset banks and turns a tree entry back into a preset to load or
 * compare. The tree asks for children, names and folder state by object, and getChildObjects hands
 * it banks, sub-banks and preset items made on the spot. In the other direction, loadBrowsePreset
 * and isCurrentPreset start from an entry and climb its parents to the device node, because a
 * preset item knows just its bank and local index. That bank pointer is a plain one, so the bank
 * has to outlive the items made from it.
 */
#include "player/devicesui/ppresetinformer.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewerbase.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/values/uvalue.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"

#include <cctype>
#include <string>

CM_IMPLEMENT_CLASS(PBrowsePreset, CmObject)

namespace {
std::string lowered(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

// An empty or null filter matches any name, since finding an empty string succeeds at position 0.
bool presetNameMatches(const char* name, const char* filter)
{
    return lowered(name).find(lowered(filter)) != std::string::npos;
}

PBrowsePreset::PBrowsePreset(PPresetBank* b, const char* text, int32_t i)
    : bank(b)
    , name(text ? text : "")
    , index(i)
{
}

PPresetInformerBase::PPresetInformerBase(CmObject* r, uint32_t flags)
    : GTreeInformer(nullptr, flags)
    , root(r)
{
    // One reference for the field, one the root entry takes over.
    if (root) {
        root->incRef();
        root->incRef();
    }
    tree = new GTree("Presets", root, 1);
    tree->setInformer(this);
}

PPresetInformerBase::PPresetInformerBase(const PPresetInformerBase& other)
    : GTreeInformer(other)
    , root(other.root)
{
    // The destructor drops one reference to root, so a copy has to take its own.
    if (root)
        root->incRef();
}

PPresetInformerBase::~PPresetInformerBase()
{
    // The tree may have been given another informer since; its pointer is cleared just when it
    // still leads here.
    if (tree && tree->getInformer() == this)
        tree->setInformer(nullptr);
    if (root)
        root->decRef();
}

bool PPresetInformerBase::getObjectName(CmObject* object, FString& name)
{
    if (auto* node = cmCast<PDeviceNode>(object)) {
        name.assign(node->getTitle().text());
        return true;
    }
    if (auto* bank = cmCast<PPresetBank>(object)) {
        name.assign(bank->getBankName());
        return true;
    }
    if (auto* preset = cmCast<PBrowsePreset>(object)) {
        name.assign(preset->name.text());
        return true;
    }
    return false;
}

int32_t PPresetInformerBase::getObjectIcon(CmObject*, bool, UBitmap*& icon)
{
    icon = nullptr;
    return 0;
}

bool PPresetInformerBase::describeColumns(CmObject*, UColumnList& columns, bool forFolder)
{
    if (forFolder)
        return false;
    columns.addColumn(100, "Patch Banks");
    return true;
}

bool PPresetInformerBase::isFolder(CmObject* object, GTreeEntry*)
{
    return cmCast<PDeviceNode>(object) || cmCast<PPresetBank>(object);
}

void PPresetInformerBase::addBankChildren(PPresetBank* bank, CmContainer& list)
{
    for (int32_t i = 0; i < bank->countSubBanks(); i++)
        if (PPresetBank* sub = bank->getSubBank(i)) {
            // The list is handed a reference with each item: a new PBrowsePreset brings its own,
            // while an existing sub-bank needs one added.
            sub->incRef();
            list.add(sub);
        }
    for (int32_t i = 0; i < bank->countPresets(); i++)
        list.add(new PBrowsePreset(bank, bank->getPresetName(i), i));
}

bool PPresetInformerBase::getChildObjects(CmObject* object, CmContainer& list, int32_t&)
{
    if (auto* node = cmCast<PDeviceNode>(object)) {
        for (int32_t i = 0; i < node->countPresetBanks(); i++)
            if (PPresetBank* bank = node->getPresetBank(i)) {
                bank->incRef();
                list.add(bank);
            }
        return true;
    }
    if (auto* bank = cmCast<PPresetBank>(object)) {
        addBankChildren(bank, list);
        return true;
    }
    return false;
}

// A node answers 1 without counting its banks. With foldersOnly, a bank that holds presets but no
// child banks answers 0.
int32_t PPresetInformerBase::hasChildren(CmObject* object, bool foldersOnly)
{
    if (cmCast<PDeviceNode>(object))
        return 1;
    if (auto* bank = cmCast<PPresetBank>(object)) {
        if (foldersOnly)
            return bank->countChildren() > 0 ? 1 : 0;
        return bank->countChildren() > 0 || bank->countPresets() > 0 ? 1 : 0;
    }
    return 0;
}

PDeviceNode* PPresetInformerBase::findDeviceNode(GTreeEntry* entry)
{
    for (GTreeEntry* e = entry; e; e = e->getParentEntry())
        if (auto* node = cmCast<PDeviceNode>(e->getObject()))
            return node;
    return nullptr;
}

PPresetBank* PPresetInformerBase::findBank(GTreeEntry* entry)
{
    for (GTreeEntry* e = entry; e; e = e->getParentEntry())
        if (auto* bank = cmCast<PPresetBank>(e->getObject()))
            return bank;
    return nullptr;
}

bool PPresetInformerBase::loadBrowsePreset(GTreeEntry* entry)
{
    auto* preset = entry ? cmCast<PBrowsePreset>(entry->getObject()) : nullptr;
    if (!preset || !preset->bank)
        return false;
    // The climb may start at the entry itself: a preset is no device node, so the search moves on
    // to its parents.
    PDeviceNode* node = findDeviceNode(entry);
    return node && preset->bank->loadPreset(preset->index, node);
}

bool PPresetInformerBase::isCurrentPreset(GTreeEntry* entry)
{
    auto* preset = entry ? cmCast<PBrowsePreset>(entry->getObject()) : nullptr;
    if (!preset || !preset->bank)
        return false;
    PDeviceNode* node = findDeviceNode(entry->getParentEntry());
    if (!node)
        return false;
    int32_t current = 0;
    // Without a choice value, the bank's initial preset for this node counts as the current one.
    if (auto* choice = cmCast<UValue>(node->getPresetChoiceValue()))
        current = choice->getValue();
    else
        current = preset->bank->getInitialPreset(node);
    // The current value numbers presets across the whole bank tree, so the local index is
    // converted before comparing. With one preset in the top bank and two in its first sub-bank,
    // local 1 of that sub-bank is global 2.
    return current == globalIndexOfLocal(preset->bank, preset->index);
}
