/*
 * Builds the description of a group from a name, a parent's name, style bits and an attachment
 * number. The parent is given by name only, and the constructor does not check that such a group
 * exists. The direction is bit 0x1 of the style, so style 0 makes a row and style 1 a column.
 * groupView starts out null.
 */
#include "framework/gui/skins/ucustomsettingsgroup.h"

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

CM_IMPLEMENT_CLASS(UCustomSettingsGroup, CmObject)

UCustomSettingsGroup::UCustomSettingsGroup(const char* name, const char* parentName, uint16_t style,
                                           int32_t attachment)
    : name(name)
    , parentName(parentName)
    , attachment(attachment)
    , style(style)
{
}
