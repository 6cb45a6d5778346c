/*
 * Converts the undo limit to text and back, with the maximum shown as a sign instead of a number.
 */
#include "framework/editor/gmaxundovalue.h"

#include <cctype>

void GMaxUndoValue::toString(FTypes::String& text) const
{
    if (getValue() == getMax()) {
        text = "\xB0";
        return;
    }
    UIntValue::toString(text);
}

void GMaxUndoValue::fromString(const char* text)
{
    // The cast matters because the sign's byte 0xB0 is negative where char is signed, and isdigit
    // is undefined for that. The sign is no digit, so text written by toString for the maximum
    // reads back as the maximum, as do null and empty text.
    if (text && std::isdigit(static_cast<unsigned char>(text[0])))
        UIntValue::fromString(text);
    else
        setValueNotify(getMax());
}
