/*
 * Lets scripts fetch skin bitmaps by name and add new ones to the current description. getBitmap
 * looks in the map first and asks the description only for a name that is not there; skinChanged()
 * empties the map and gives up its references, as does destruction.
 */
#include "framework/gui/description/usskin.h"

#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/description/usbitmap.h"
#include "framework/gui/description/uscriptobjectsshared.h"

namespace {
constexpr FScriptMethodInfo kSkinMethods[] = { { 0, "getBitmap", 1, 0 }, { 1, "addBitmap", 2, 0 } };
} // namespace

const FScriptClassInfo USSkin::classInfo = { "Skin", nullptr, 1, scriptobjects::kNoProperties, 2, kSkinMethods };

USSkin::USSkin(const USSkin& other)
    : FScriptObject(other)
    , ISkinDependent(false)
{
}

USSkin::~USSkin()
{
    skinChanged();
}

void USSkin::skinChanged()
{
    // The map is emptied before the releases, so that anything they set off finds no entry about
    // to be released.
    auto handedOut = std::move(bitmaps);
    bitmaps.clear();
    for (auto& entry : handedOut)
        entry.second->release();
}

int32_t USSkin::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    const char* name = scriptobjects::textArgument(call, 0);
    if (!name || !*name)
        return 1;
    UIDescription* description = UIWizard::getCurrentDescription();
    if (id == 0) {
        auto known = bitmaps.find(name);
        if (known == bitmaps.end()) {
            UBitmap* bitmap = description ? description->getBitmap(name) : nullptr;
            if (!bitmap)
                return 1;
            // The new object's first reference belongs to the map and is given up in
            // skinChanged().
            known = bitmaps.emplace(name, new USBitmap(bitmap)).first;
        }
        call.result->clear();
        call.result->setObject(static_cast<IScriptObject*>(known->second));
        return 0;
    }
    if (id == 1) {
        USBitmap* bitmap = scriptobjects::objectArgument<USBitmap>(call, 1);
        if (!description || !bitmap || !bitmap->getBitmap())
            return 1;
        auto* node = new FBitmapNode;
        node->setName(name);
        bitmap->getBitmap()->addRef();
        node->setBitmap(bitmap->getBitmap());
        // A node that was not taken in has no owner but this method, so it is deleted here.
        if (!description->getRoot()->getResources()->addChildSorted(node)) {
            delete node;
            return 1;
        }
        return 0;
    }
    return 1;
}
