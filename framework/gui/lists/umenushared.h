#pragma once
#include <cstdint>

class CmObject;

// What menu items and menus share.
namespace menu {
bool uMenuIsBar(const CmObject* parent);

} // namespace menu
