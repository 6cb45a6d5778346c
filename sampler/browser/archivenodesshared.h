#pragma once
#include <cstdint>

class FVstFileSystem;

// What the archive nodes share.
namespace archivenodes {
FVstFileSystem* archiveNodesFileSystem();

} // namespace archivenodes
