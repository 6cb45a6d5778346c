#pragma once
#include "framework/core/ftypesstring.h"
#include "framework/xml/fparser.h"

#include <cstdint>

class FStreamer;

// Expands a text in which '%' introduces macros: "%name" gives the name's
// value, "%name(argument)" (or [], {}) transforms the expanded argument,
// "%%" gives '%' and "%_" ends a name. Which names exist and what they give is
// told by a subclass. One thread at a time.
class FSimpatParser : public FParser
{
public:
    explicit FSimpatParser(FStreamer* stream = nullptr)
        : FParser(stream)
    {
    }

    // Appends the expansion from the current character on. False when the
    // input ended; true at the expected closing bracket, which stays current.
    bool expand(FTypes::String& output);

    // Non-zero when the name is an argument macro; the number identifies it.
    virtual int32_t groupId(const char* /*name*/) { return 0; }
    // Turns the expanded argument into the macro's text, in place.
    virtual bool applyGroup(int32_t /*id*/, FTypes::String& /*text*/) { return false; }
    // The value of a plain macro; false when the name has none.
    virtual bool lookup(const char* /*name*/, FTypes::String& /*value*/) { return false; }
    // Told of every character copied unchanged.
    virtual void onCharacter(char /*c*/) {}

    // A group opened deeper than this is ordinary text, so a crafted pattern
    // cannot exhaust the stack.
    static constexpr int32_t kMaxGroupDepth = 200;

private:
    FTypes::String closers; // the closing brackets expected, innermost last
};
