#include "framework/gui/skins/uextcustomsettingsitem.h"

#include "framework/base/upoint.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/skins/ucustomviewlayouts.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UExtCustomSettingsItem, UCustomSettingsItem)

UExtCustomSettingsItem::UExtCustomSettingsItem(const char* name, const char* title, uint16_t style,
                                               const char* condition, const char* groupName, const char* command,
                                               const UKeyCode& key)
    : UCustomSettingsItem(name, title, condition, style, 0)
    , groupName(groupName)
    , command(command)
    , key(key)
    , visibleValue(new UValue)
{
    visibleValue->setTag(kVisibleTag);
}

UExtCustomSettingsItem::UExtCustomSettingsItem(const UExtCustomSettingsItem& other)
    : UCustomSettingsItem(other)
    , groupName(other.groupName)
    , command(other.command)
    , key(other.key)
    , visibleValue(new UValue)
{
    visibleValue->setTag(kVisibleTag);
    visibleValue->setValue(other.visibleValue ? other.visibleValue->getValue() : 0);
}

UExtCustomSettingsItem::~UExtCustomSettingsItem()
{
    if (visibleValue) {
        visibleValue->setTarget(nullptr, kVisibleTag);
        visibleValue->release();
    }
}
