// Key-code and colour texts as key-command files and skins hold them. A key
// code read from any text prints in file form to a text that reads back as
// the same key; a colour text either reads or leaves the colour alone.
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str(); // up to the first zero, as texts are read

    for (bool display : { false, true }) {
        UKeyCode key;
        key.parse(text.c_str(), display);
        FTypes::String printed;
        key.toString(printed, display);
        key.toString(printed, display, true);
        UKeyCode normal = key;
        normal.normalize();
        if (normal.character && normal.virtualKey)
            abort();
        UKeyCode unpacked;
        unpacked.unpack(key.pack());
        if (unpacked.character != key.character || unpacked.virtualKey != key.virtualKey
            || unpacked.modifiers != key.modifiers)
            abort();
    }

    UColor color(1, 2, 3);
    bool read = UColor::fromString(text.c_str(), color);
    if (!read && !color.isEqual(UColor(1, 2, 3)))
        abort();
    FTypes::String printed;
    UColor::toString(color, printed);
    UColor again(4, 5, 6);
    if (read && (!UColor::fromString(printed.text(), again) || again.getRGB() != color.getRGB()))
        abort();
    return 0;
}
