/*
 * Converts the stored width to its pixel text and back: 3 is written as "5", and "5" is read as 3.
 */
#include "framework/gui/controls/ccursorwidthvalue.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/controls/ucrosshaircursor.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void CCursorWidthValue::toString(FTypes::String& text) const
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", 2 * getValue() - 1);
    text = buffer;
}

void CCursorWidthValue::fromString(const char* text)
{
    // Null text counts as 0. Division truncates toward zero, so 0 gives (0 - 1) / 2 + 1 = 1, and
    // an even 4 gives 2.
    int32_t t = text ? int32_t(std::strtol(text, nullptr, 10)) : 0;
    setValue((t - 1) / 2 + 1);
}
