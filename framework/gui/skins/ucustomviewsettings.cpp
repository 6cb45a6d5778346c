#include "framework/gui/skins/ucustomviewsettings.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CM_IMPLEMENT_CLASS(UCustomSettingsItem, CmObject)
CM_IMPLEMENT_CLASS(UCustomViewSettings, CmObject)

namespace {

constexpr const char* kSetupKey = "Setup";

// A stored slot far beyond any item list is damage, not an order.
constexpr int64_t kMaxStoredSlot = 4096;

// The settings a "customview" node shows when its controller has none.
CmObject* makeSkinCustomSettings(UIDescription* description, FTagNode* node)
{
    return node ? UCustomViewSettings::createFromDescription(description, node->getName()) : nullptr;
}

[[maybe_unused]] const bool gCustomSettingsMakerSet
    = (UIDescription::setCustomSettingsMaker(&makeSkinCustomSettings), true);

} // namespace

// ---- UCustomSettingsItem

UCustomSettingsItem::UCustomSettingsItem(const char* name, const char* title, const char* condition, uint16_t style,
                                         int16_t group)
    : name(name)
    , title(title)
    , condition(condition)
    , group(group)
    , flags(style)
    , declaredHidden(style & kHidden)
{
}

// ---- UCustomViewSettings

UCustomViewSettings::UCustomViewSettings(const char* name, const char* title)
    : name(name)
    , title(title)
{
}

UCustomViewSettings::UCustomViewSettings(const UCustomViewSettings& other)
    : CmObject(other)
    , IPresetStorage()
    , items(other.items)
    , variants(other.variants)
    , name(other.name)
    , title(other.title)
    , style(other.style)
    , currentVariant(other.currentVariant)
{
    for (UCustomSettingsItem* item : items)
        item->incRef();
    for (UCustomSettingsItem* item : variants)
        item->incRef();
}

UCustomViewSettings::~UCustomViewSettings()
{
    for (UCustomSettingsItem* item : items)
        item->release();
    for (UCustomSettingsItem* item : variants)
        item->release();
}

UCustomViewSettings* UCustomViewSettings::createFromDescription(UIDescription* description, const char* wanted)
{
    FSkinNode* root = description ? description->getRoot() : nullptr;
    FTagNode* resources = root ? root->getResources() : nullptr;
    if (!resources || !wanted)
        return nullptr;
    for (int32_t i = 0; i < resources->getChildCount(); i++) {
        auto* node = dynamic_cast<FCustomSettingsNode*>(resources->getChild(i));
        if (!node || strcmp(node->getName(), wanted) != 0)
            continue;
        auto* settings = new UCustomViewSettings(node->getName(), node->title.text());
        settings->style = uint16_t(node->style);
        for (int32_t k = 0; k < node->getChildCount(); k++) {
            auto* itemNode = dynamic_cast<FCustomItemNode*>(node->getChild(k));
            if (!itemNode)
                continue;
            auto* item = new UCustomSettingsItem(itemNode->getName(), itemNode->title.text(),
                                                 itemNode->condition.text(), uint16_t(itemNode->style),
                                                 int16_t(atoi(itemNode->group.text())));
            item->alternative = itemNode->alternative;
            settings->addItem(item);
        }
        settings->prepare();
        return settings;
    }
    return nullptr;
}

void UCustomViewSettings::addItem(UCustomSettingsItem* item)
{
    if (item->flags & UCustomSettingsItem::kVariant) {
        item->declarationIndex = -1;
        variants.push_back(item);
        return;
    }
    item->declarationIndex = int16_t(items.size());
    items.push_back(item);
}

UCustomSettingsItem* UCustomViewSettings::findItem(const char* itemName) const
{
    for (const auto* list : { &items, &variants })
        for (UCustomSettingsItem* item : *list)
            if (item->name.compare(itemName, 0) == 0)
                return item;
    return nullptr;
}

bool UCustomViewSettings::isItemEnabled(UCustomSettingsItem* item)
{
    if (item->condition.isEmpty())
        return true;
    UIWizard* wizard = UIWizard::peekInstance();
    return wizard && wizard->evaluateCondition(item->condition.text(), controller);
}

void UCustomViewSettings::clearView()
{
    if (!view || !UIWizard::peekInstance())
        return;
    if (controller) {
        auto* message = new FMessage("Reset State");
        message->setObject("Parent", view, false);
        controller->notify(message);
        message->release();
    }
    view->removeAllViews();
}

void UCustomViewSettings::storeItemState(FAttributes& list) const
{
    for (size_t i = 0; i < items.size(); i++) {
        auto* entry = new FAttributes;
        entry->setIntAttribute("Order", int64_t(i));
        if (items[i]->isHidden())
            entry->setIntAttribute("Hidden", 1);
        list.setObject(items[i]->getName(), entry, FAttributes::kOwned);
    }
}

bool UCustomViewSettings::applyState(FAttributes& list)
{
    bool valid = true;
    bool moved = false;
    int64_t position = 0;
    std::vector<UCustomSettingsItem*> table;
    for (UCustomSettingsItem* item : items) {
        FAttributes* entry = list.getAttributes(item->getName());
        if (!entry) {
            valid = false;
            continue;
        }
        int64_t hidden = 0;
        item->setHidden(entry->readInt64("Hidden", hidden) && hidden >= 1 && !item->isFixed());
        int64_t slot = 0;
        if (!entry->readInt64("Order", slot)) {
            valid = false;
            position++;
            continue;
        }
        slot = std::max<int64_t>(slot, 0);
        if (slot > kMaxStoredSlot) {
            valid = false;
        } else {
            if (size_t(slot) >= table.size())
                table.resize(size_t(slot) + 1, nullptr);
            if (table[size_t(slot)])
                valid = false;
            else
                table[size_t(slot)] = item;
        }
        if (slot != position) {
            moved = true;
            if (item->isFixed())
                valid = false;
        }
        position++;
    }
    if (valid && moved) {
        items.clear();
        for (UCustomSettingsItem* item : table)
            if (item)
                items.push_back(item);
    }
    currentVariant = -1;
    return valid;
}

void UCustomViewSettings::restoreDefaults()
{
    std::stable_sort(items.begin(), items.end(), [](const UCustomSettingsItem* a, const UCustomSettingsItem* b) {
        return a->declarationIndex < b->declarationIndex;
    });
    for (UCustomSettingsItem* item : items)
        item->setHidden(item->declaredHidden);
    currentVariant = -1;
    rebuild();
    changed(1);
}

void UCustomViewSettings::showAll()
{
    for (UCustomSettingsItem* item : items)
        item->setHidden(false);
    currentVariant = -1;
    rebuild();
}

void UCustomViewSettings::selectVariant(int32_t index)
{
    currentVariant = int16_t(index);
    rebuild();
}

void UCustomViewSettings::saveState()
{
    if (name.isEmpty() || !gDefaultPool)
        return;
    auto* setup = new FAttributes;
    storeItemState(*setup);
    setup->setIntAttribute("Variant", currentVariant);
    gDefaultPool->setObject(name.text(), kSetupKey, setup, 0);
}

void UCustomViewSettings::restoreState()
{
    if (name.isEmpty() || !gDefaultPool)
        return;
    auto* setup = cmCast<FAttributes>(gDefaultPool->getObject(name.text(), kSetupKey, "FAttributes", 0));
    if (!setup)
        return;
    applyState(*setup);
    int16_t variant = -1;
    if (setup->getInt16("Variant", variant))
        currentVariant = variant;
}

FAttributes* UCustomViewSettings::storePreset(CmObject*)
{
    auto* list = new FAttributes;
    storeItemState(*list);
    return list;
}

bool UCustomViewSettings::loadPreset(CmObject*, FAttributes* attributes)
{
    if (!attributes)
        return false;
    applyState(*attributes);
    rebuild();
    changed(1);
    return true;
}

int32_t UCustomViewSettings::applyPreset(void* context, CmObject* preset)
{
    return loadPreset(static_cast<CmObject*>(context), cmCast<FAttributes>(preset)) ? 1 : 0;
}

UView* UCustomViewSettings::createItemView(UCustomSettingsItem* item, IController* forController)
{
    UIWizard* wizard = UIWizard::getInstance();
    UView* made = wizard->createView(item->getName(), forController, nullptr);
    if (!made && !item->alternative.isEmpty())
        made = wizard->createView(item->alternative.text(), forController, nullptr);
    return made;
}

void UCustomViewSettings::buildItems()
{
    if (!view)
        return;
    for (UCustomSettingsItem* item : items) {
        if (item->isHidden() || !isItemEnabled(item))
            continue;
        if (UView* made = createItemView(item, controller))
            view->addView(made);
    }
}

void UCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool visible)
{
    item->setHidden(!visible);
    rebuild();
}

void UCustomViewSettings::rebuild()
{
    if (!view)
        return;
    clearView();
    if (items.empty() && currentVariant == -1)
        currentVariant = 0;
    if (currentVariant == -1) {
        buildItems();
    } else if (currentVariant >= 0 && currentVariant < countVariants()) {
        if (UView* made = createItemView(variants[size_t(currentVariant)], controller)) {
            URect frame = view->getFrame();
            view->setFrame(URect(frame.left, frame.top, frame.left + made->getWidth(), frame.top + made->getHeight()),
                           false);
            view->addView(made);
        }
    }
    view->invalidate();
}

void UCustomViewSettings::setView(UView* shown, IController* forController)
{
    view = shown;
    controller = forController;
}

void UCustomViewSettings::customViewCreated(UCustomView* shown, IController* forController)
{
    setView(shown, forController);
    if (shown)
        shown->setStyle((style & kVertical ? UViewLayouter::kVertical : UViewLayouter::kHorizontal)
                        | UViewLayouter::kEqualSize);
}

void UCustomViewSettings::customViewAttached(UCustomView* shown)
{
    if (shown != view)
        return;
    restoreState();
    rebuild();
}

void UCustomViewSettings::customViewRemoved(UCustomView* shown)
{
    if (shown != view)
        return;
    saveState();
    setView(nullptr, nullptr);
}
