#pragma once
#include "framework/core/funknown.h"

#include <cstdint>


// What the audio file nodes share.
namespace audiofilenodes {
template <class Face, class Node>
bool audioNodeQuery(Node* node, const FUID& id, void** object)
{
    if (id != Face::iid) return false;
    node->addRef();
    *object = static_cast<Face*>(node);
    return true;
}

} // namespace audiofilenodes
