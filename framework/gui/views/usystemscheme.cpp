/*
 * Answers font requests for the scheme: indices 4 and 5 go to the base class as 0, others
 * unchanged.
 */
#include "framework/gui/views/usystemscheme.h"

#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(USystemScheme, UScheme)

UFont& USystemScheme::getFont(int32_t index)
{
    return UScheme::getFont(index == 4 || index == 5 ? 0 : index);
}
