#include "framework/gui/lists/uplugcoldef.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(UPlugColDef, CmObject)

UPlugColDef::UPlugColDef(const char* name, int32_t style, int32_t justification, UBitmap* bitmap)
    : name(name ? name : "")
    , style(style)
    , justification(justification)
    , bitmap(bitmap)
{
    if (bitmap)
        bitmap->addRef();
}

UPlugColDef::UPlugColDef(const UPlugColDef& other)
    : CmObject(other)
    , name(other.name)
    , style(other.style)
    , justification(other.justification)
    , bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->addRef();
}

UPlugColDef::~UPlugColDef()
{
    if (bitmap)
        bitmap->release();
}
