#pragma once
#include "framework/core/ftypesstring.h"

class FFileArchiveNode;

// What the archive and its nodes share.
namespace filearchive {
FTypes::String fileArchiveNameOf(const FFileArchiveNode* node);

} // namespace filearchive
