#include "framework/gui/skins/uextcustomviewsettings.h"

#include "framework/base/upoint.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UExtCustomViewSettings, UCustomViewSettings)

namespace {

constexpr const char* kWindowPosKey = "WindowPos";

UExtCustomSettingsItem* asExtItem(UCustomSettingsItem* item)
{
    return dynamic_cast<UExtCustomSettingsItem*>(item);
}

} // namespace

UExtCustomViewSettings::UExtCustomViewSettings(const char* name, const char* title, const char* category)
    : UCustomViewSettings(name, title)
    , category(category)
{
    style |= kExtended;
}

UExtCustomViewSettings::UExtCustomViewSettings(const UExtCustomViewSettings& other)
    : UCustomViewSettings(other)
    , category(other.category)
    , groups(other.groups)
{
    for (UCustomSettingsGroup* group : groups)
        group->incRef();
}

UExtCustomViewSettings::~UExtCustomViewSettings()
{
    changed(2);
    if (handlesCommands && gCommandManager)
        gCommandManager->removeHandler(this);
    for (UCustomSettingsItem* item : items)
        if (auto* ext = asExtItem(item))
            ext->visibleValue->setTarget(nullptr, UExtCustomSettingsItem::kVisibleTag);
    for (UCustomSettingsItem* item : variants)
        if (auto* ext = asExtItem(item))
            ext->visibleValue->setTarget(nullptr, UExtCustomSettingsItem::kVisibleTag);
    for (UCustomSettingsGroup* group : groups)
        group->release();
}

bool UExtCustomViewSettings::prepare()
{
    if (!(style & kCommands) || category.isEmpty() || !gCommandManager)
        return true;
    bool any = false;
    for (UCustomSettingsItem* item : items) {
        auto* ext = asExtItem(item);
        if (!ext || ext->command.isEmpty())
            continue;
        any = true;
        GCommand* command = gCommandManager->findOrCreateCommand(category.text(), ext->command.text(),
                                                                 translateLiteral(ext->command.text()));
        if (!command || (!ext->key.character && !ext->key.virtualKey))
            continue;
        bool known = false;
        for (int32_t k = 0; k < command->getKeyCount() && !known; k++)
            known = command->getKey(k) == ext->key;
        if (!known)
            command->addKey(ext->key);
    }
    if (any && !handlesCommands) {
        gCommandManager->addHandler(this);
        handlesCommands = true;
    }
    return true;
}

UCustomSettingsGroup* UExtCustomViewSettings::findGroup(const char* wanted) const
{
    for (UCustomSettingsGroup* group : groups)
        if (wanted && strcmp(group->getName(), wanted) == 0)
            return group;
    return nullptr;
}

UExtCustomSettingsItem* UExtCustomViewSettings::findCommandItem(const char* commandName) const
{
    for (UCustomSettingsItem* item : items)
        if (auto* ext = asExtItem(item); ext && !ext->command.isEmpty() && ext->command.compare(commandName, 0) == 0)
            return ext;
    return nullptr;
}

void UExtCustomViewSettings::clearView()
{
    // The floating windows close for the rebuild, which opens them again.
    for (UCustomSettingsItem* item : items)
        if (auto* ext = asExtItem(item); ext && ext->isFloating() && ext->itemView) {
            showFloating(ext, false);
            ext->setHidden(false);
        }
    UCustomViewSettings::clearView();
    // The group views went with the view's subviews.
    for (UCustomSettingsGroup* group : groups)
        group->groupView = nullptr;
    for (UCustomSettingsItem* item : items)
        if (auto* ext = asExtItem(item); ext && !ext->isFloating())
            ext->itemView = nullptr;
}

void UExtCustomViewSettings::restoreState()
{
    UCustomViewSettings::restoreState();
    if (name.isEmpty() || !gDefaultPool || !view)
        return;
    UWindow* window = view->getWindow();
    auto* position = cmCast<UPoint>(gDefaultPool->getObject(name.text(), kWindowPosKey, "UPoint", 0));
    if (window && window != view && position)
        window->setPosition(*position);
}

void UExtCustomViewSettings::saveState()
{
    UCustomViewSettings::saveState();
    if (name.isEmpty() || !gDefaultPool || !view)
        return;
    UWindow* window = view->getWindow();
    if (!window || window == view)
        return;
    FTypes::Point position;
    window->getPosition(position);
    gDefaultPool->setObject(name.text(), kWindowPosKey, new UPoint(position), 0);
}

void UExtCustomViewSettings::buildItems()
{
    if (!view)
        return;
    if (groups.empty()) {
        for (UCustomSettingsItem* item : items) {
            auto* ext = asExtItem(item);
            if (item->isHidden() || !isItemEnabled(item) || (ext && ext->isFloating()))
                continue;
            if (UView* made = createItemView(item, this)) {
                if (ext)
                    ext->itemView = made;
                view->addView(made);
            }
        }
    } else {
        UCustomSettingsGroup* rootGroup = nullptr;
        for (UCustomSettingsGroup* group : groups) {
            auto* groupView = new UCustomGroupView(group, style & kSeparators);
            groupView->setAttachment(int16_t(group->attachment));
            if (group->parentName.isEmpty()) {
                if (rootGroup) {
                    // A later top group wins; the earlier one's items keep no view.
                    for (int32_t i = 0; i < rootGroup->groupView->countItems(); i++)
                        rootGroup->groupView->getItem(i)->itemView = nullptr;
                    rootGroup->groupView->release();
                }
                rootGroup = group;
            }
            for (UCustomSettingsItem* item : items) {
                auto* ext = asExtItem(item);
                if (!ext || ext->isFloating() || ext->groupName.compare(group->getName(), 0) != 0)
                    continue;
                ext->itemView = ext->isHidden() ? nullptr : createItemView(ext, this);
                groupView->appendItem(ext);
                if (ext->itemView)
                    groupView->addView(ext->itemView);
            }
        }
        if (!rootGroup) {
            rootGroup = new UCustomSettingsGroup("root", "", 0, 0);
            groups.push_back(rootGroup);
            auto* groupView = new UCustomGroupView(rootGroup, style & kSeparators);
            groupView->setAttachment(int16_t(UView::kAttachMask));
        }
        for (UCustomSettingsGroup* group : groups) {
            if (group == rootGroup || group->parentName.isEmpty() || !group->groupView)
                continue;
            UCustomSettingsGroup* parent = findGroup(group->parentName.text());
            if (!parent || parent == group || !parent->groupView)
                parent = rootGroup;
            parent->groupView->addView(group->groupView);
        }
        UWindow* window = view->getWindow();
        if (window && window != view && window->isMaximized())
            window->setMaximized(false);
        UCustomGroupView* root = rootGroup->groupView;
        URect before = view->getFrame();
        view->addView(root);
        // The custom view fits its content; the views above and the window follow.
        URect after = view->getFrame();
        int32_t dx = after.getWidth() - before.getWidth();
        int32_t dy = after.getHeight() - before.getHeight();
        if ((dx || dy) && view->getParent())
            UCustomGroupView::growWithWindow(view->getParent(), dx, dy);
        UCustomGroupView::updateSizeLimits(root);
    }
    for (UCustomSettingsItem* item : items)
        if (auto* ext = asExtItem(item); ext && ext->isFloating() && !ext->isHidden()) {
            ext->setHidden(true);
            setItemVisible(ext, true);
        }
    updateValues();
}

void UExtCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool visible)
{
    auto* ext = asExtItem(item);
    if (!ext || item->isHidden() != visible)
        return;
    if (ext->isFloating()) {
        showFloating(ext, visible);
        return;
    }
    if (groups.empty()) {
        item->setHidden(!visible);
        rebuild();
        updateValues();
        return;
    }
    showInGroup(ext, visible);
}

void UExtCustomViewSettings::showInGroup(UExtCustomSettingsItem* item, bool visible)
{
    UCustomSettingsGroup* group = findGroup(item->groupName.text());
    UCustomGroupView* target = group ? group->groupView : nullptr;
    if (!target)
        for (UCustomSettingsGroup* g : groups)
            if (g->parentName.isEmpty() && g->groupView) {
                target = g->groupView;
                break;
            }
    if (!target)
        return;
    {
        UDeferredUpdate deferred(target);
        if (visible) {
            int32_t position = 0;
            if (!item->groupName.isEmpty())
                for (UCustomSettingsItem* other : items) {
                    if (other == item)
                        break;
                    auto* ext = asExtItem(other);
                    if (ext && !ext->isHidden() && ext->groupName.compare(item->groupName.text(), 0) == 0)
                        position++;
                }
            item->itemView = createItemView(item, this);
            item->setHidden(false);
            target->insertItem(item, position);
        } else {
            target->removeItem(item);
            item->setHidden(true);
            hideDependents(item);
        }
        updateValues();
    }
}

void UExtCustomViewSettings::hideDependents(UExtCustomSettingsItem* hidden)
{
    UIWizard* wizard = UIWizard::peekInstance();
    if (!wizard)
        return;
    for (UCustomSettingsItem* item : items) {
        auto* ext = asExtItem(item);
        if (!ext || ext == hidden || ext->isHidden() || !strstr(ext->condition.text(), hidden->getName()))
            continue;
        if (!wizard->evaluateCondition(ext->condition.text(), this))
            setItemVisible(ext, false);
    }
}

void UExtCustomViewSettings::showFloating(UExtCustomSettingsItem* item, bool visible)
{
    if (!visible) {
        UWindow* window = item->itemView ? item->itemView->getWindow() : nullptr;
        if (window && window != item->itemView) {
            window->close();
        } else {
            if (item->itemView)
                item->itemView->release();
            item->itemView = nullptr;
            item->setHidden(true);
            updateValues();
        }
        return;
    }
    auto* floating = new UFloatingItemController(this);
    UView* made = createItemView(item, floating);
    auto* base = dynamic_cast<UBaseView*>(made);
    if (made && !base) {
        base = new UBaseView(made->getFrame(), 0, nullptr);
        made->setFrame(made->getFrameExtent(), false);
        base->addView(made);
    }
    if (base) {
        base->setController(floating);
        FString section(name);
        section.append("\\");
        section.append(item->getName());
        section.append("\\Floating");
        base->setPersistentName(section.text());
        uint32_t windowStyle = base->getWindowStyle() ? base->getWindowStyle() : UWindow::kPanelStyle;
        if (windowStyle & UWindow::kSizable)
            windowStyle |= UWindow::kRememberSize;
        base->setWindowStyle(windowStyle | UWindow::kRememberPos);
        if (!base->getName() || !*base->getName()) {
            FString title(gController ? gController->getApplicationName() : "");
            if (!item->title.isEmpty()) {
                title.append(" - ");
                title.append(item->getTitle());
            }
            base->setName(title.text());
            base->setTitle(title.text());
        }
        URect frame = base->getFrame();
        bool placed = frame.left != 0 || frame.top != 0;
        if (placed)
            base->setPosition(FTypes::Point(frame.left, frame.top));
        base->setWindowMode(UBaseView::kRestore, !placed, true);
        item->itemView = base;
        item->setHidden(false);
    }
    floating->release();
    updateValues();
}

bool UExtCustomViewSettings::getItemKey(UCustomSettingsItem* item, UKeyCode& key)
{
    auto* ext = asExtItem(item);
    if (!(style & kCommands) || category.isEmpty() || !ext || ext->command.isEmpty() || !gCommandManager)
        return false;
    CmLinkedList bindings;
    if (!gCommandManager->getKeyCommands(category.text(), ext->command.text(), bindings) || bindings.getCount() == 0)
        return false;
    auto* binding = cmCast<GKeyCommand>(bindings.at(0));
    if (!binding)
        return false;
    key = binding->getKey();
    if (key.character >= 'a' && key.character <= 'z')
        key.character = uint8_t(key.character - 'a' + 'A');
    return true;
}

void UExtCustomViewSettings::updateValues()
{
    for (UCustomSettingsItem* item : items)
        if (auto* ext = asExtItem(item)) {
            ext->visibleValue->setValue(!ext->isHidden() && ext->itemView ? 1 : 0);
            ext->visibleValue->setEnabled(!ext->isFixed() && isItemEnabled(ext));
        }
    for (size_t i = 0; i < variants.size(); i++)
        if (auto* ext = asExtItem(variants[i]))
            ext->visibleValue->setValue(int32_t(i) == currentVariant ? 1 : 0);
}

UMenu* UExtCustomViewSettings::buildContextMenu()
{
    return style & kNoMenu ? nullptr : buildMenu();
}

CmObject* UExtCustomViewSettings::findValue(const char* wanted)
{
    size_t prefix = strlen(kVisiblePrefix);
    if (wanted && strncmp(wanted, kVisiblePrefix, prefix) == 0)
        if (auto* ext = asExtItem(findItem(wanted + prefix))) {
            ext->visibleValue->setTarget(this, UExtCustomSettingsItem::kVisibleTag);
            return ext->visibleValue;
        }
    return UCustomViewSettings::findValue(wanted);
}

bool UExtCustomViewSettings::checkCondition(const char* term)
{
    if (UCustomSettingsItem* item = term ? findItem(term) : nullptr)
        return !item->isHidden();
    return UCustomViewSettings::checkCondition(term);
}

int32_t UExtCustomViewSettings::notify(FMessage* message)
{
    if (message && message->isName("Before Close"))
        if (auto* window = cmCast<UWindow>(message->getObject("Window")))
            for (UCustomSettingsItem* item : items)
                if (auto* ext = asExtItem(item); ext && ext->isFloating() && ext->itemView
                                                 && ext->itemView->getWindow() == window) {
                    ext->itemView = nullptr;
                    ext->setHidden(true);
                    updateValues();
                    break;
                }
    return UCustomViewSettings::notify(message);
}

void UExtCustomViewSettings::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value || value->getTag() != UExtCustomSettingsItem::kVisibleTag) {
        UCustomViewSettings::update(sender, message);
        return;
    }
    for (UCustomSettingsItem* item : items)
        if (auto* ext = asExtItem(item); ext && ext->visibleValue == value) {
            if (value->getValue() != 0 || isItemEnabled(ext)) {
                auto* show = new FMessage("ShowItem");
                show->setObject("Item", ext, 2);
                FMessenger::getMain()->post(static_cast<CmObject*>(this), show);
            }
            return;
        }
    for (size_t i = 0; i < variants.size(); i++)
        if (auto* ext = asExtItem(variants[i]); ext && ext->visibleValue == value) {
            if (value->getValue() == 0)
                value->setValue(1);
            if (int32_t(i) == currentVariant) {
                updateValues();
                return;
            }
            auto* select = new FMessage("SetVariant");
            select->setInt("Variant", int64_t(i));
            FMessenger::getMain()->post(static_cast<CmObject*>(this), select);
            return;
        }
}

int32_t UExtCustomViewSettings::interpret(FMessage* message, bool perform)
{
    auto* action = cmCast<GAction>(message->getObject("Action"));
    if (!action)
        return -1;
    if (category.isEmpty() || category.compare(action->getCategory(), 0) != 0)
        return 0;
    UExtCustomSettingsItem* item = findCommandItem(action->getName());
    if (!item)
        return 0;
    bool canAct = item->visibleValue->getValue() != 0 || isItemEnabled(item);
    if (!perform)
        return canAct ? 1 : 0;
    if (canAct)
        setItemVisible(item, item->visibleValue->getValue() == 0);
    return 1;
}

int32_t UExtCustomViewSettings::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("ShowItem")) {
        auto* ext = asExtItem(cmCast<UCustomSettingsItem>(message->getObject("Item")));
        if (!ext)
            return -1;
        setItemVisible(ext, ext->visibleValue->getValue() != 0);
        return 1;
    }
    if (message->isName("SetVariant")) {
        currentVariant = int16_t(message->getInt("Variant"));
        rebuild();
        return 0;
    }
    if (message->isName("CanInterpret"))
        return interpret(message, false);
    if (message->isName("Interpret"))
        return interpret(message, true);
    return UCustomViewSettings::receiveMessage(message);
}
