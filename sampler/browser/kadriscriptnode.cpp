/*
 * Turns a text sample list into a program on the first listing and offers one child per sample in
 * it. The program is kept in loadedProgram, so later listings only make new child nodes from it.
 */
#include "sampler/browser/kadriscriptnode.h"

#include "framework/files/fnpath.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/rex/samplelist.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

void KadriScriptNode::getSubNodes(CmContainer& out)
{
    VstSampler* sampler = importSamplerOf(this);
    // Without a sampler or path nothing is stored, so a later call tries again. Once a program is
    // stored, the list is not read a second time, even if it gave no samples.
    if (!loadedProgram && sampler && path) {
        FTypes::String text;
        path->getFullPath(text);
        auto* program = new VstSamplerPatch(sampler, sampler->getSamplePool(), nullptr, getName());
        if (auto* native = cmCast<FNPath>(path)) {
            VstPathFromFNPath list(*native);
            readSampleList(list, program, false, false);
        }
        loadedProgram = program;
    }
    if (!loadedProgram) return;
    for (int32_t i = 0; i < loadedProgram->getSampleCount(); ++i) {
        char name[80] = {};
        loadedProgram->getSample(i)->getName(name);
        out.add(new VstSampleNode(this, name, i));
    }
}

bool KadriScriptNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    return loadSelectedNodes(pending, rest, options);
}
