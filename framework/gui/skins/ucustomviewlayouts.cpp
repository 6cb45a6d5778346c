#include "framework/gui/skins/ucustomviewlayouts.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/values/uvalueproxy.h"

#include <cstring>

namespace {

constexpr const char* kLayoutKey = "Layout";

FCustomSettingsNode* findSettingsNode(UIDescription* description, const char* wanted)
{
    FSkinNode* root = description ? description->getRoot() : nullptr;
    FTagNode* resources = root ? root->getResources() : nullptr;
    for (int32_t i = 0; resources && i < resources->getChildCount(); i++)
        if (auto* node = dynamic_cast<FCustomSettingsNode*>(resources->getChild(i));
            node && strcmp(node->getName(), wanted) == 0)
            return node;
    return nullptr;
}

} // namespace

UCustomViewLayouts::UCustomViewLayouts(const char* prefix)
    : name(prefix)
    , values(new UValueContainer)
{
}

UCustomViewLayouts::~UCustomViewLayouts()
{
    for (UCustomLayoutItem* layout : layouts)
        layout->release();
    delete values;
    if (controller)
        controller->detach();
}

UCustomViewLayouts* UCustomViewLayouts::createFromDescription(UIDescription* description, const char* prefix)
{
    FSkinNode* root = description ? description->getRoot() : nullptr;
    FTagNode* resources = root ? root->getResources() : nullptr;
    if (!resources || !prefix)
        return nullptr;
    UCustomViewLayouts* made = nullptr;
    size_t length = strlen(prefix);
    for (int32_t i = 0; i < resources->getChildCount(); i++) {
        auto* node = dynamic_cast<FCustomSettingsNode*>(resources->getChild(i));
        if (!node || strncmp(node->getName(), prefix, length) != 0)
            continue;
        if (!made)
            made = new UCustomViewLayouts(prefix);
        made->addLayout(new UCustomLayoutItem(node->getName(), node->title.text(),
                                              node->style & UCustomViewSettings::kDefaultLayout
                                                  ? UCustomLayoutItem::kDefault
                                                  : 0));
    }
    return made;
}

UCustomLayoutItem* UCustomViewLayouts::findCurrentLayout() const
{
    if (layouts.empty())
        return nullptr;
    const char* stored = gDefaultPool && !name.isEmpty() ? gDefaultPool->getString(name.text(), kLayoutKey) : nullptr;
    if (stored && *stored)
        for (UCustomLayoutItem* layout : layouts)
            if (strcmp(layout->getName(), stored) == 0)
                return layout;
    for (UCustomLayoutItem* layout : layouts)
        if (layout->isDefault())
            return layout;
    return layouts.front();
}

UCustomViewSettings* UCustomViewLayouts::createCurrentSettings()
{
    UCustomLayoutItem* layout = findCurrentLayout();
    if (!layout)
        return nullptr;
    UCustomViewSettings* settings
        = UCustomViewSettings::createFromDescription(UIWizard::getCurrentDescription(), layout->getName());
    if (settings) {
        settings->setLayoutsOwner(this);
        bindValues(settings);
    }
    return settings;
}

UCustomViewSettings* UCustomViewLayouts::getCurrentSettings() const
{
    return view ? cmCast<UCustomViewSettings>(view->getSettings()) : nullptr;
}

void UCustomViewLayouts::setView(UExtCustomView* shown, IController* forController)
{
    view = shown;
    if (forController == controller)
        return;
    if (forController)
        forController->attach();
    if (controller)
        controller->detach();
    controller = forController;
}

bool UCustomViewLayouts::declaresItem(const char* itemName) const
{
    UIDescription* description = UIWizard::getCurrentDescription();
    for (UCustomLayoutItem* layout : layouts)
        if (FCustomSettingsNode* node = findSettingsNode(description, layout->getName()))
            for (int32_t k = 0; k < node->getChildCount(); k++)
                if (auto* item = dynamic_cast<FCustomItemNode*>(node->getChild(k));
                    item && strcmp(item->getName(), itemName) == 0)
                    return true;
    return false;
}

void UCustomViewLayouts::bindValues(UCustomViewSettings* settings)
{
    auto* ext = cmCast<UExtCustomViewSettings>(settings);
    size_t prefix = strlen(UExtCustomViewSettings::kVisiblePrefix);
    for (int32_t i = 0; i < values->getCount(); i++) {
        auto* proxy = dynamic_cast<UValueProxy*>(values->getValueAt(i));
        const char* valueName = values->getNameAt(i);
        if (!proxy || !valueName)
            continue;
        UValue* inner = nullptr;
        if (ext && strncmp(valueName, UExtCustomViewSettings::kVisiblePrefix, prefix) == 0)
            inner = cmCast<UValue>(ext->findValue(valueName));
        proxy->setProxiedValue(inner);
    }
}

CmObject* UCustomViewLayouts::findValue(const char* wanted)
{
    if (!wanted)
        return nullptr;
    if (CmObject* known = values->findValue(wanted))
        return known;
    size_t prefix = strlen(UExtCustomViewSettings::kVisiblePrefix);
    if (strncmp(wanted, UExtCustomViewSettings::kVisiblePrefix, prefix) != 0 || !wanted[prefix]
        || !declaresItem(wanted + prefix))
        return nullptr;
    auto* proxy = new UValueProxy;
    values->addValue(proxy, nullptr, 0, wanted);
    bindValues(getCurrentSettings());
    return proxy;
}

UMenu* UCustomViewLayouts::buildMenu()
{
    static const char* title = translateLiteral("Layout");
    auto* menu = new UMenu(title);
    UCustomViewSettings* current = getCurrentSettings();
    for (size_t i = 0; i < layouts.size(); i++) {
        UMenuItem* entry = menu->addItem(layouts[i]->getTitle(), int32_t(i), this);
        entry->setEnabled(true);
        entry->setChecked(current && strcmp(current->getName(), layouts[i]->getName()) == 0);
    }
    return menu;
}

void UCustomViewLayouts::switchTo(int32_t index)
{
    if (!view || index < 0 || index >= countLayouts())
        return;
    UCustomLayoutItem* layout = layouts[size_t(index)];
    UCustomViewSettings* old = getCurrentSettings();
    if (old && strcmp(old->getName(), layout->getName()) == 0)
        return;
    if (old)
        old->clearView();
    for (int32_t i = 0; i < values->getCount(); i++)
        if (auto* proxy = dynamic_cast<UValueProxy*>(values->getValueAt(i)))
            proxy->setProxiedValue(nullptr);
    UCustomViewSettings* settings
        = UCustomViewSettings::createFromDescription(UIWizard::getCurrentDescription(), layout->getName());
    if (settings)
        settings->setLayoutsOwner(this);
    view->setSettings(settings);
    if (settings) {
        bindValues(settings);
        settings->release();
    }
}

void UCustomViewLayouts::storeChoice()
{
    if (!gDefaultPool || name.isEmpty())
        return;
    UCustomViewSettings* current = getCurrentSettings();
    gDefaultPool->setString(name.text(), kLayoutKey, current ? current->getName() : "");
}

int32_t UCustomViewLayouts::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("MenuSelect"))
        return 0;
    switchTo(int32_t(message->getInt("Tag")));
    return 1;
}
