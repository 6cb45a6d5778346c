/*
 * Opens a preset list with sub-lists as a nested pop-up and sends the choice to the preset value
 * as a "MenuSelect" message. Flat lists and other kinds of value are left to UOptionMenu. The
 * double click is tested first, so renaming also works on flat lists.
 */
#include "framework/editor/upresetoptionmenu.h"

#include "framework/core/fmessage.h"
#include "framework/editor/fpreset.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/umenu.h"

UPresetOptionMenu::UPresetOptionMenu(const FTypes::Rect& frame, int32_t style, UValue* value)
    : UOptionMenu(frame, style | 0x10000, value, nullptr, 0)
{
}

bool UPresetOptionMenu::onMouseDown(const FTypes::Point& p)
{
    auto* value = cmCast<UPresetListValue>(getValue());
    if (!value)
        return UOptionMenu::onMouseDown(p);
    if (gController && gController->isDoubleClick() && value->isCurrentModifiable()) {
        value->renameCurrentPreset();
        return true;
    }
    FPresetList* list = value->getList();
    if (!list || list->getSubListCount() == 0)
        return UOptionMenu::onMouseDown(p);
    // Built anew for each click, so it shows the list and selection as they stand now.
    UMenu* menu = buildPresetMenu(list, value->getValue(), value, nullptr, false);
    FTypes::Point where(0, getHeight());
    localToGlobal(where);
    int32_t tag = -1;
    int32_t answer = menu->popup(where, -1, &tag, UMenuItem::kNoMarkTag);
    menu->release();
    // A negative answer or tag leaves the value untouched.
    if (answer >= 0 && tag >= 0) {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        value->receiveMessage(&message);
    }
    return true;
}
