#pragma once
#include <cstdint>
#include <string>

// What the part merger and the multi-part node share.
namespace multigiganode {
std::string gigaFileName(const std::string& path);

} // namespace multigiganode
