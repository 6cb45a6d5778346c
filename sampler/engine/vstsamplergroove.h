#pragma once
#include <cstdint>
#include <vector>

class FPath;
class VstSampler;
class VstSamplerPatch;
struct VstZoneRanges;

// Imports the slices of a Zero-X groove file as zones of the program: one
// zone per slice on consecutive keys from the range's low key (or the file's
// base key), a new velocity layer after every 128 keys. slices, when given,
// picks the slices by index; the others still take their key. Answers the
// zones made. Main thread.
int32_t importGrooveFile(FPath* path, VstSamplerPatch* program, VstSampler* sampler, VstZoneRanges& range,
    bool merge, const std::vector<int32_t>* slices);
