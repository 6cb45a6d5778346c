#include "framework/files/fsimpatparser.h"

#include <string>

namespace {

char closerOf(char c)
{
    switch (c) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    default:
        return 0;
    }
}

} // namespace

bool FSimpatParser::expand(FTypes::String& output)
{
    // Collected here and appended once: the output's every append measures
    // its whole text, which made long inputs quadratic.
    std::string text;
    auto finish = [&](bool result) {
        output.append(text.data(), int32_t(text.size()));
        return result;
    };
    for (;;) {
        if (current == 0)
            return finish(false);
        int32_t depth = closers.length();
        if (depth > 0 && closers.text()[depth - 1] == current)
            return finish(true);
        if (current != '%') {
            onCharacter(current);
            text += current;
            next();
            continue;
        }
        next();
        if (current == '%') {
            next();
            onCharacter('%');
            text += '%';
            continue;
        }
        if (current == '_') {
            next();
            continue;
        }
        FTypes::String name;
        if (!readWord(name))
            continue;
        int32_t group = groupId(name.text());
        if (group == 0) {
            FTypes::String value;
            if (lookup(name.text(), value))
                text.append(value.text(), size_t(value.length()));
            continue;
        }
        char closer = closerOf(current);
        if (!closer || closers.length() >= kMaxGroupDepth)
            continue;
        next();
        closers.append(closer);
        FTypes::String argument;
        bool closed = expand(argument) && current == closer;
        closers.remove(closers.length() - 1, 1);
        if (closed) {
            next();
            applyGroup(group, argument);
            text.append(argument.text(), size_t(argument.length()));
        }
    }
}
