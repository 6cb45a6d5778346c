#include "framework/files/fsimpatparser.h"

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
    for (;;) {
        if (current == 0)
            return false;
        int32_t depth = closers.length();
        if (depth > 0 && closers.text()[depth - 1] == current)
            return true;
        if (current != '%') {
            onCharacter(current);
            output.append(current);
            next();
            continue;
        }
        next();
        if (current == '%') {
            next();
            onCharacter('%');
            output.append('%');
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
                output.append(value);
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
            output.append(argument);
        }
    }
}
