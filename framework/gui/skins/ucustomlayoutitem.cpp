/*
 * Constructs a layout choice whose fields are set straight from the arguments.
 */
#include "framework/gui/skins/ucustomlayoutitem.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UCustomLayoutItem, CmObject)

UCustomLayoutItem::UCustomLayoutItem(const char* name, const char* title, int32_t flags)
    : name(name)
    , title(title)
    , flags(flags)
{
}
