// Gives the instrument's file adding the slice and sample-list imports.
#include "sampler/engine/vstsampler.h"
#include "sampler/import/rex/rexfile.h"
#include "sampler/import/rex/samplelist.h"
#include "sampler/model/vstsamplerpatch.h"

namespace {

// The pool is the program's own; without a program both are null and importRexFile answers 0.
int32_t rexImportHooksSlices(const VstPath& path, VstSamplerPatch* program, VstZoneRanges& ranges, bool append)
{
    return importRexFile(path, program, program != nullptr ? program->getPool() : nullptr, ranges, append);
}

struct RexImportHooksInstall
{
    RexImportHooksInstall()
    {
        VstSampler::FileImporters importers;
        importers.sliceFile = rexImportHooksSlices;
        importers.sampleList = readSampleList;
        VstSampler::setFileImporters(importers);
    }
};

// Constructed during static initialisation, so the importers are registered without an explicit
// call.
const RexImportHooksInstall rexImportHooksInstalled;

} // namespace
