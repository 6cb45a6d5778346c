/*
 * Constructs an item from its name, title, condition, style bits and group number. The style goes
 * whole into flags, and its hidden bit is also kept apart in declaredHidden, because setHidden
 * changes flags later but leaves the declared state alone. Style 0x3, for example, gives a fixed
 * item that starts hidden with declaredHidden true, while 0x10 gives a sizable one that starts
 * shown. declarationIndex begins at -1.
 */
#include "framework/gui/skins/ucustomsettingsitem.h"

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
#include "framework/gui/skins/ucustomsettingsdlg.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CM_IMPLEMENT_CLASS(UCustomSettingsItem, CmObject)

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
