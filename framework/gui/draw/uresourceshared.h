#pragma once
#include <string>

class FPath;

// Where resources lie, for the resource and the bitmap resource.
namespace resource {
// The resource file's native path; empty when there is no Resources folder.
std::string resourceFilePath(const FPath* module, const std::string& relative);

bool resourceIsFile(const std::string& path);

} // namespace resource
