#include "framework/gui/skins/ucustomviewsettings.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/editor/fpresetpool.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/skins/ucustomsettingsdlg.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

UCustomViewSettings::UCustomViewSettings(const char* name, const char* title)
    : name(name)
    , title(title)
{
}

UCustomViewSettings::UCustomViewSettings(const UCustomViewSettings& other)
    : CmObject(other)
    , IPresetStorage()
    , UDelegatingController(other.delegate)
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
    if (delegate)
        delegate->attach();
}

UCustomViewSettings::~UCustomViewSettings()
{
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    if (delegate)
        delegate->detach();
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
        bool extended = node->style & kExtended;
        UCustomViewSettings* settings
            = extended ? new UExtCustomViewSettings(node->getName(), node->title.text(), node->category.text())
                       : new UCustomViewSettings(node->getName(), node->title.text());
        settings->style = uint16_t(node->style);
        auto* ext = extended ? static_cast<UExtCustomViewSettings*>(settings) : nullptr;
        for (int32_t k = 0; k < node->getChildCount(); k++) {
            if (auto* groupNode = dynamic_cast<FCustomGroupNode*>(node->getChild(k))) {
                if (ext)
                    ext->addGroup(new UCustomSettingsGroup(groupNode->getName(), groupNode->parentName.text(),
                                                           uint16_t(groupNode->style), groupNode->attach));
                continue;
            }
            auto* itemNode = dynamic_cast<FCustomItemNode*>(node->getChild(k));
            if (!itemNode)
                continue;
            UCustomSettingsItem* item;
            if (ext) {
                UKeyCode key;
                if (!itemNode->shortcut.isEmpty())
                    key.parse(itemNode->shortcut.text(), false);
                item = new UExtCustomSettingsItem(itemNode->getName(), itemNode->title.text(),
                                                  uint16_t(itemNode->style), itemNode->condition.text(),
                                                  itemNode->group.text(), itemNode->command.text(), key);
            } else {
                item = new UCustomSettingsItem(itemNode->getName(), itemNode->title.text(), itemNode->condition.text(),
                                               uint16_t(itemNode->style), int16_t(atoi(itemNode->group.text())));
            }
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
    return wizard && wizard->evaluateCondition(item->condition.text(), this);
}

void UCustomViewSettings::clearView()
{
    if (!view || !UIWizard::peekInstance())
        return;
    if (delegate) {
        auto* message = new FMessage("Reset State");
        message->setObject("Parent", view, false);
        auto* visible = new CmLinkedList;
        visible->ownership = CmContainer::kTakesOver;
        for (UCustomSettingsItem* item : items)
            if (!item->isHidden())
                visible->append(new CmString(item->getName()));
        message->setObject("Visible Items", visible, 1);
        delegate->notify(message);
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
        if (UView* made = createItemView(item, delegate))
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
    UDeferredUpdate deferred(view);
    clearView();
    if (items.empty() && currentVariant == -1)
        currentVariant = 0;
    if (currentVariant == -1) {
        buildItems();
    } else if (currentVariant >= 0 && currentVariant < countVariants()) {
        if (UView* made = createItemView(variants[size_t(currentVariant)], delegate)) {
            URect frame = view->getFrame();
            URect wanted(frame.left, frame.top, frame.left + made->getWidth(), frame.top + made->getHeight());
            if (wanted != frame) {
                if (UView* parent = view->getParent())
                    parent->setSubviewFrame(view, wanted, false);
                else
                    view->setFrame(wanted, false);
            }
            view->addView(made);
        }
        updateValues();
    }
    view->invalidate();
    if (style & kSizeWindow)
        if (UWindow* window = view->getWindow(); window && window != view) {
            window->setNoChildLayout(true);
            window->sizeToFit(0, 0);
            window->setNoChildLayout(false);
        }
}

void UCustomViewSettings::setView(UView* shown, IController* forController)
{
    view = shown;
    if (forController == delegate)
        return;
    if (forController)
        forController->attach();
    if (delegate)
        delegate->detach();
    delegate = forController;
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

namespace {

void moveItemsNextTo(std::vector<UCustomSettingsItem*>& list, UCustomSettingsItem* anchor,
                     const std::vector<UCustomSettingsItem*>& moved, bool after)
{
    for (UCustomSettingsItem* item : moved) {
        if (item == anchor)
            continue;
        auto found = std::find(list.begin(), list.end(), item);
        if (found == list.end())
            continue;
        list.erase(found);
        auto at = std::find(list.begin(), list.end(), anchor);
        if (at == list.end()) {
            list.push_back(item);
            continue;
        }
        list.insert(after ? at + 1 : at, item);
    }
}

} // namespace

void UCustomViewSettings::moveItemsBefore(UCustomSettingsItem* anchor, const std::vector<UCustomSettingsItem*>& moved)
{
    moveItemsNextTo(items, anchor, moved, false);
}

void UCustomViewSettings::moveItemsAfter(UCustomSettingsItem* anchor, const std::vector<UCustomSettingsItem*>& moved)
{
    moveItemsNextTo(items, anchor, moved, true);
}

const char* customizeViewText()
{
    static const char* text = translateLiteral("Customize View");
    return text;
}

const char* customizeSetupText()
{
    static const char* text = translateLiteral("Setup...");
    return text;
}

UMenu* UCustomViewSettings::buildMenu()
{
    static const char* showAllText = translateLiteral("Show All");
    static const char* defaultText = translateLiteral("Default");
    auto* menu = new UMenu(customizeViewText(), 0x400);
    bool someUnchecked = false;
    for (size_t i = 0; i < items.size(); i++) {
        UCustomSettingsItem* item = items[i];
        if (item->isFixed())
            continue;
        bool checked = currentVariant == -1 && !item->isHidden();
        someUnchecked = someUnchecked || !checked;
        UMenuItem* entry = menu->addItem(item->getTitle(), int32_t(i) + 1, this);
        UKeyCode key;
        if (getItemKey(item, key))
            entry->setKey(key);
        entry->setEnabled(isItemEnabled(item));
        entry->setChecked(checked);
    }
    if (!items.empty()) {
        menu->addItem(UMenuItem::kSeparatorTitle);
        menu->addItem(showAllText, kShowAllTag, this)->setEnabled(someUnchecked);
        menu->addItem(defaultText, kDefaultTag, this)->setEnabled(true);
    }
    if (!variants.empty()) {
        if (menu->countItems() > 0)
            menu->addItem(UMenuItem::kSeparatorTitle);
        for (size_t i = 0; i < variants.size(); i++) {
            UMenuItem* entry = menu->addItem(variants[i]->getTitle(), kFirstVariantTag + int32_t(i), this);
            entry->setEnabled(true);
            entry->setChecked(currentVariant == int32_t(i));
        }
    }
    if (!name.isEmpty()) {
        FPresetList* list = getPresetPool()->findList(name.text(), 0);
        int32_t count = list ? std::min<int32_t>(list->getPresetCount(), kMaxMenuPresets) : 0;
        if (count > 0) {
            menu->addItem(UMenuItem::kSeparatorTitle);
            for (int32_t i = 0; i < count; i++)
                menu->addItem(list->getPresetName(i), kFirstPresetTag + i, this)->setEnabled(true);
        }
    }
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    if (description && description->findTemplate("CustomViewSetup")) {
        menu->addItem(UMenuItem::kSeparatorTitle);
        menu->addItem(customizeSetupText(), kSetupTag, this)->setEnabled(true);
    }
    return menu;
}

void UCustomViewSettings::handleMenuItem(UMenuItem* item)
{
    if (item)
        handleMenuTag(item->getTag());
}

void UCustomViewSettings::handleMenuTag(int32_t tag)
{
    if (tag == kShowAllTag) {
        showAll();
    } else if (tag >= 1 && tag <= 1000) {
        currentVariant = -1;
        if (size_t(tag - 1) < items.size()) {
            UCustomSettingsItem* item = items[size_t(tag - 1)];
            setItemVisible(item, item->isHidden());
        }
    } else if (tag == kDefaultTag) {
        restoreDefaults();
    } else if (tag >= kFirstVariantTag && tag < kDefaultTag) {
        if (tag - kFirstVariantTag < countVariants())
            selectVariant(tag - kFirstVariantTag);
    } else if (tag >= kFirstPresetTag && tag < kFirstPresetTag + kMaxMenuPresets) {
        if (name.isEmpty())
            return;
        FPresetList* list = getPresetPool()->findList(name.text(), 0);
        int32_t index = tag - kFirstPresetTag;
        if (!list || index >= list->getPresetCount())
            return;
        CmObject* preset = list->getPresetObject(index);
        loadPreset(nullptr, cmCast<FAttributes>(preset));
        if (preset && list->getListKind() == FPresetList::kFolderList)
            preset->release();
    } else if (tag == kSetupTag) {
        runSetupDialog();
    }
}

bool UCustomViewSettings::popupMenu(const FTypes::Point& where)
{
    if (!view || !delegate)
        return false;
    view->incRef();
    UMenu* menu = buildMenu();
    UMenuItem* chosen = nullptr;
    menu->popup(where, -1, nullptr, UMenuItem::kNoMarkTag, &chosen);
    if (chosen)
        handleMenuItem(chosen);
    menu->release();
    view->release();
    return true;
}

int32_t UCustomViewSettings::receiveMessage(FMessage* message)
{
    if (message && message->isName("MenuSelect")) {
        auto* item = dynamic_cast<UMenuItem*>(message->getObject("MenuItem"));
        if (!item)
            return 0;
        handleMenuItem(item);
        return 1;
    }
    return CmObject::receiveMessage(message);
}

int32_t UCustomViewSettings::customViewMessage(UCustomView* shown, FMessage* message)
{
    if (shown != view || !message || !message->isName("ContextMenu"))
        return 0;
    auto* context = cmCast<UContextMenu>(message->getObject("ContextMenu"));
    UMenu* menu = context ? buildContextMenu() : nullptr;
    if (!menu)
        return 0;
    context->appendItem(menu);
    return 2;
}

bool UCustomViewSettings::customViewMouseDown(UCustomView* shown, const FTypes::Point& p)
{
    if (shown != view || (style & kExtended) || !gController || gController->getEventMouseButtons() != UInputState::kSecondaryButton)
        return false;
    int32_t modifiers = gController->readKeyModifiers();
    if ((modifiers & UKeyCode::kOption) && (modifiers & UKeyCode::kCommand))
        return false;
    // A plain customisable view below the point takes the click itself.
    for (UView* hit = view->findViewAt(p, true); hit && hit != view; hit = hit->getParent())
        if (auto* inner = dynamic_cast<UCustomView*>(hit)) {
            if (auto* settings = cmCast<UCustomViewSettings>(inner->getSettings()); settings && settings != this) {
                FTypes::Point global = p;
                view->localToGlobal(global);
                return settings->popupMenu(global);
            }
        }
    FTypes::Point global = p;
    view->localToGlobal(global);
    return popupMenu(global);
}

void UCustomViewSettings::runSetupDialog()
{
    auto* dialog = new UCustomSettingsDlgController("CustomViewSetup", this);
    dialog->createDialog(0x2000, customizeSetupText());
    dialog->release();
}
