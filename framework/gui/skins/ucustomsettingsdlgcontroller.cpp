/*
 * Runs a dialog that sorts a settings object's items into a shown and a hidden list. createControl
 * builds the two lists, and update receives the button values and passes them by tag to
 * toggleSelected or moveSelected. Both of these work on the settings directly, not on a working
 * copy, then refresh the lists and rebuild the settings. The controller is also a dependent of the
 * settings, so a message from there redraws the lists too.
 */
#include "framework/gui/skins/ucustomsettingsdlgcontroller.h"

#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/skins/ucustomsettingsdlg.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <vector>

CM_IMPLEMENT_CLASS(UCustomSettingsDlgController, UDialogController)

UCustomSettingsDlgController::UCustomSettingsDlgController(const char* name, UCustomViewSettings* s)
    : UDialogController(name, nullptr)
    , values(new UValueContainer)
    , settings(s)
{
    // The tag is what update switches on, the name is what findValue looks up.
    values->addBoolValue(this, kShowItemsTag, "showItems");
    values->addBoolValue(this, kHideItemsTag, "hideItems");
    values->addBoolValue(this, kMoveUpTag, "moveUp");
    values->addBoolValue(this, kMoveDownTag, "moveDown");
    if (settings)
        settings->addDependent(this);
}

// A copy shares the settings but makes its own values and starts without lists or preset
// controller. Copying those pointers would make two destructors delete the same container.
UCustomSettingsDlgController::UCustomSettingsDlgController(const UCustomSettingsDlgController& other)
    : UCustomSettingsDlgController(other.templateName, other.settings)
{
}

UCustomSettingsDlgController::~UCustomSettingsDlgController()
{
    if (presetController)
        presetController->release();
    // Pairs with addDependent in the constructor; otherwise the settings would keep a pointer to a
    // destroyed controller.
    if (settings)
        settings->removeDependent(this);
    delete values;
}

CmObject* UCustomSettingsDlgController::findValue(const char* name, int32_t)
{
    return values->findValue(name);
}

IController* UCustomSettingsDlgController::getController(const char* name)
{
    if (!name || strcmp(name, "Preset") != 0)
        return nullptr;
    // Made on the first request and reused afterwards. The settings' name is the key to the preset
    // list, so without settings or with an empty name the result is null.
    if (!presetController && settings && settings->getName()[0]) {
        FPresetList* list = getPresetPool()->findList(settings->getName(), 0);
        auto* value = new UPresetListValue(settings, list, static_cast<IPresetStorage*>(settings));
        presetController = new UPresetController(value);
    }
    return presetController;
}

UView* UCustomSettingsDlgController::createControl(FViewNode* node, CmObject*)
{
    if (!node || !settings)
        return nullptr;
    uint8_t kind;
    if (strcmp(node->getName(), "visibleItems") == 0)
        kind = UCustomItemsDef::kShownItems;
    else if (strcmp(node->getName(), "hiddenItems") == 0)
        kind = UCustomItemsDef::kHiddenItems;
    else
        return nullptr;
    auto* definition = new UCustomItemsDef(settings, kind);
    auto* list = new UMatrixView(node->getRect(), 0x80012, definition, nullptr, -1, 0);
    (kind == UCustomItemsDef::kShownItems ? shownItems : hiddenItems) = definition;
    // Comes after the list is built, because refresh returns at once while the definition has no
    // view.
    definition->refresh(false);
    return list;
}

UMatrixView* UCustomSettingsDlgController::getShownList() const
{
    return shownItems ? shownItems->getView() : nullptr;
}

UMatrixView* UCustomSettingsDlgController::getHiddenList() const
{
    return hiddenItems ? hiddenItems->getView() : nullptr;
}

void UCustomSettingsDlgController::toggleSelected(UCustomItemsDef* from)
{
    UMatrixView* list = from ? from->getView() : nullptr;
    if (!list || !shownItems || !hiddenItems)
        return;
    // Items are gathered before any flag changes, because getItem filters by that flag. With A, B,
    // C shown and rows 0 and 1 selected, hiding A at once would make row 1 mean C instead of B.
    std::vector<UCustomSettingsItem*> collected;
    for (int32_t row = 0; row < list->getRowCount(); row++)
        if (list->isSelected(row))
            if (UCustomSettingsItem* item = from->getItem(row); item && !item->isFixed())
                collected.push_back(item);
    if (collected.empty())
        return;
    for (UCustomSettingsItem* item : collected)
        item->setHidden(!item->isHidden());
    // Selection goes by row, and the rows now stand for other items.
    list->deselectAll();
    shownItems->refresh(false);
    hiddenItems->refresh(false);
    settings->currentVariant = -1;
    settings->rebuild();
}

void UCustomSettingsDlgController::moveSelected(bool up)
{
    UMatrixView* list = getShownList();
    if (!list)
        return;
    int32_t first = -1;
    int32_t last = -1;
    std::vector<UCustomSettingsItem*> collected;
    for (int32_t row = 0; row < list->getRowCount(); row++)
        if (list->isSelected(row)) {
            if (first < 0)
                first = row;
            last = row;
            if (UCustomSettingsItem* item = shownItems->getItem(row); item && !item->isFixed())
                collected.push_back(item);
        }
    if (first < 0)
        return;
    // The anchor is the neighbour just outside the selection: for rows 1 and 2 it is row 0 going
    // up and row 3 going down. At either end getItem gives null, so a selection touching that edge
    // stays put.
    UCustomSettingsItem* anchor = shownItems->getItem(up ? first - 1 : last + 1);
    if (!anchor)
        return;
    if (up) {
        settings->moveItemsBefore(anchor, collected);
    } else {
        // Going down, the items are handed over bottom row first: rows 1 and 2 arrive as 2, 1.
        std::reverse(collected.begin(), collected.end());
        settings->moveItemsAfter(anchor, collected);
    }
    {
        UDeferredUpdate deferred(list);
        list->deselectAll();
        // The moved items sit on new rows, so each is looked up again to keep it selected; a
        // second click then moves the same items on.
        for (UCustomSettingsItem* item : collected)
            if (int32_t row = shownItems->findRow(item); row >= 0)
                list->select(row);
    }
    // A move leaves the row count as it was, so without the redraw request the old titles would
    // stay on screen.
    shownItems->refresh(true);
    settings->currentVariant = -1;
    settings->rebuild();
}

void UCustomSettingsDlgController::update(CmObject* sender, int32_t message)
{
    // Any message from the settings, whatever its number, refreshes the lists and goes no further.
    if (sender && sender == settings) {
        if (shownItems)
            shownItems->refresh(true);
        if (hiddenItems)
            hiddenItems->refresh(true);
        return;
    }
    auto* value = cmCast<UValue>(sender);
    if (!value) {
        UDialogController::update(sender, message);
        return;
    }
    switch (value->getTag()) {
    case 1:
        closeDialog(value);
        break;
    case kShowItemsTag:
        // Showing acts on what is selected in the hidden list, hiding on the shown one.
        toggleSelected(hiddenItems);
        break;
    case kHideItemsTag:
        toggleSelected(shownItems);
        break;
    case kMoveUpTag:
        moveSelected(true);
        break;
    case kMoveDownTag:
        moveSelected(false);
        break;
    default:
        break;
    }
}
