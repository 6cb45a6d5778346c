/*
 * Shows, auditions and loads one audio file by way of a preview zone that the node makes in the
 * sampler's pool. Sample info and playback both go through getPreviewZone, which builds the zone
 * on the first successful call and hands back the same one afterwards. The node has to give that
 * zone back to the pool, in releaseSample or on destruction. Loading does not use it: the import
 * goes to the function that handles audio and program nodes together.
 */
#include "sampler/browser/audiofilenode.h"

#include "framework/files/fnpath.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/audiofilenodesshared.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/rex/rexfile.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplespool.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

AudioFileNode::AudioFileNode(BrowserNode* parent, FPath* path)
    : FileNode(parent, path, nullptr)
{
    subNodeLevel = kLevelNever;
}

AudioFileNode::AudioFileNode(const AudioFileNode& other)
    : FileNode(other)
{
    // A copy makes its own preview zone: the pool counts each zone once.
}

AudioFileNode::~AudioFileNode()
{
    if (previewZone && previewZone->getPool()) previewZone->getPool()->deleteSample(previewZone);
}

int32_t AudioFileNode::queryInterface(const FUID& id, void** object)
{
    // The cast to each interface happens here because each interface base sits at its own address
    // within the node. Other ids fall through to the base class.
    if (audiofilenodes::audioNodeQuery<ISampleNode>(this, id, object) || audiofilenodes::audioNodeQuery<IImportItem>(this, id, object))
        return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

// Returns null without a sampler, a native path or a pool, or when a loop cannot be rendered.
// previewZone stays null then, so a later call tries again.
VstSample* AudioFileNode::getPreviewZone()
{
    if (previewZone) return previewZone;
    VstSampler* sampler = importSamplerOf(this);
    auto* native = cmCast<FNPath>(path);
    if (!sampler || !native || !sampler->getSamplePool()) return nullptr;
    VstPathFromFNPath file(*native);
    FTypes::String extension;
    native->getExtension(extension);
    if (extension.text() && (strcasecmp(extension.text(), "rex") == 0 || strcasecmp(extension.text(), "rx2") == 0)) {
        // Sliced loops play from a rendering; without the slice decoder
        // there is none and nothing is shown.
        FTypes::String text = native->getNativePath();
        // The name is built from a hash of the path, so the same loop gets the same temporary file
        // each time.
        const std::string rendered = std::filesystem::temp_directory_path().string() + "/brisel-preview-"
            + std::to_string(std::hash<std::string>()(text.text() ? text.text() : "")) + ".aif";
        if (!renderRexFile(file, VstPath(rendered.c_str()))) return nullptr;
        file.setRaw(rendered.c_str());
    }
    previewZone = sampler->getSamplePool()->newSample(nullptr);
    if (!previewZone) return nullptr;
    previewZone->setDefaults();
    previewZone->setSamplePath(&file);
    previewSampler = sampler;
    return previewZone;
}

bool AudioFileNode::getSampleInfo(SampleInfo& info)
{
    return fillSampleInfo(info, getPreviewZone(), true);
}

bool AudioFileNode::playPreview(VstSampler* sampler, float start, float volume, int32_t flag)
{
    return playZonePreview(getPreviewZone(), sampler, start, volume, flag);
}

void AudioFileNode::releaseSample(VstSampler* sampler)
{
    (void)sampler;
    if (previewZone && previewZone->getPool()) previewZone->getPool()->deleteSample(previewZone);
    // Cleared so that the destructor does not delete the zone a second time and the next preview
    // makes a new one.
    previewZone = nullptr;
}

bool AudioFileNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    return loadSelectedNodes(pending, rest, options);
}
