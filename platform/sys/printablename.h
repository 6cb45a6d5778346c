#pragma once
#include <cstdio>
#include <string>

namespace platform::sys {

// A file name (or any name from outside) as a line of a tool prints it: its
// control characters written as C escapes ("\n", "\t", "\x1b"), so that a
// name with a newline in it keeps the message on one line.
inline std::string printableName(const std::string& name)
{
    std::string text;
    text.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            text += c;
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\t') {
            text += "\\t";
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(byte));
            text += escape;
        }
    }
    return text;
}

} // namespace platform::sys
