#pragma once
#include <string>

class UScheme;

// What the file selector, its dialog and its added window share.
namespace fileselector {
bool selectorIsFolder(const std::string& path);

std::string selectorJoin(const std::string& folder, const std::string& name);

UScheme* selectorScheme();

} // namespace fileselector
