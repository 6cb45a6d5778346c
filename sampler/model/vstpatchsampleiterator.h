#pragma once

class VstSample;
class VstSamplerPatch;

// Walks every zone of a tree, depth first, children before a patch's own
// zones. Keeps its cursors in the patches: one walk per tree at a time.
class VstPatchSampleIterator
{
public:
    explicit VstPatchSampleIterator(VstSamplerPatch* top);
    VstSample* next();

private:
    VstSamplerPatch* top;
    VstSamplerPatch* current;
    VstSamplerPatch* parent;
};
