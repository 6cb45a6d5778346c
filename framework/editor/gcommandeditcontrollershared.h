#pragma once
#include <cstdint>
#include <string>

struct UKeyCode;

// What the key command dialog and its two informers share.
namespace commandeditcontroller {
std::string keyEditKeyText(const UKeyCode& key);

std::string keyEditCategoryTitle(const char* category);

} // namespace commandeditcontroller
