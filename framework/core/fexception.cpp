/*
 * Copies the text into a fixed buffer, cut at 254 characters.
 */
#include "framework/core/fexception.h"

#include <cstring>

FException::FException(int32_t code, const char* text)
    : code(code)
    , message {}
{
    if (text)
        strncpy(message, text, kMessageSize - 1);
    message[kMaxMessageLength] = 0;
}
