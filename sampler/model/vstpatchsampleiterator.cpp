#include "sampler/model/vstpatchsampleiterator.h"

#include "sampler/model/vstsamplerpatch.h"

namespace {

void vstPatchResetWalk(VstSamplerPatch* patch)
{
    patch->walkCursor = 0;
    for (int32_t i = 0; i < patch->childCount; ++i) {
        patch->children[i]->walkPosition = i + 1;
        vstPatchResetWalk(patch->children[i]);
    }
}

} // namespace

VstPatchSampleIterator::VstPatchSampleIterator(VstSamplerPatch* start)
    : top(start)
    , current(start)
    , parent(nullptr)
{
    if (!top) return;
    vstPatchResetWalk(top);
    top->walkPosition = 0;
    // Descend to the first leaf: children come before a patch's own zones.
    while (current->childCount > 0) {
        parent = current;
        current = current->children[0];
    }
}

VstSample* VstPatchSampleIterator::next()
{
    while (current) {
        if (current->walkCursor < current->zoneCount) return current->zones[current->walkCursor++];
        if (current == top) {
            current = nullptr;
            break;
        }
        // Next sibling's subtree, else the parent's own zones.
        VstSamplerPatch* up = current->parent;
        const int32_t nextIndex = current->walkPosition; // 1-based position = index of the next sibling
        if (up && nextIndex < up->childCount) {
            current = up->children[nextIndex];
            while (current->childCount > 0)
                current = current->children[0];
        } else {
            current = up;
        }
        parent = current ? current->parent : nullptr;
    }
    return nullptr;
}
