#include "framework/gui/lists/upassworddisplay.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UPasswordDisplay, UTextEdit)

UPasswordDisplay::UPasswordDisplay(const FTypes::Rect& r, int32_t s, UValue* v, const char* title, int32_t width)
    : UTextEdit(r, s, v, title, width)
{
    cell.setFlag(UTextEditCell::kPassword, true);
}

UPasswordDisplay::UPasswordDisplay(const FTypes::Rect& r, int32_t s, const char* t, const char* title,
                                   int32_t width)
    : UTextEdit(r, s, t, title, width)
{
    cell.setFlag(UTextEditCell::kPassword, true);
}

UPasswordDisplay::UPasswordDisplay()
{
    cell.setFlag(UTextEditCell::kPassword, true);
}

void UPasswordDisplay::getText(FTypes::String& out)
{
    UTextEdit::getText(out);
    if (style & kImmediate)
        out.assign('*', out.length());
}

void UPasswordDisplay::drawText(UDrawPort& port, const FTypes::Rect& r)
{
    const int32_t saved = style;
    style |= kImmediate;
    UTextDisplay::drawText(port, r);
    style = saved;
}
