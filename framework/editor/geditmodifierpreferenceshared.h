#pragma once
#include "framework/core/ftypesstring.h"

#include <cstdint>

// What the modifier preference's rows and view share.
namespace editmodifierpreference {
// The display text of modifier bits, as a key code of modifiers only shows them.
void editModifierKeysText(int32_t bits, FTypes::String& text);

} // namespace editmodifierpreference
