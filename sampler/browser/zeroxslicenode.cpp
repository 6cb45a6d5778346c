/*
 * Stands for the stretch between two neighbouring markers of a groove file, which can be
 * inspected, previewed and imported like a sample. The node keeps just its slice index and gets
 * the groove object from its parent ZeroXFileNode when needed. Info and preview both go through
 * getSliceZone, which makes a zone in the sampler's pool once and keeps it until the node dies.
 * Import does not use that zone: it passes the file's path and the chosen indices to
 * importGrooveFile.
 */
#include "sampler/browser/zeroxslicenode.h"

#include "framework/files/fnpath.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/audiofilenodesshared.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplergroove.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/zeroxfile.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

VstZoneRanges audioNodeKeyRange(int32_t key)
{
    // Both key limits are the same key, so neighbouring slices lie on separate keys until
    // getSliceZone clamps them at 127.
    return VstZoneRanges{key, key, 0, 127};
}

} // namespace

ZeroXSliceNode::ZeroXSliceNode(BrowserNode* parent, ZeroXFile* grooveFile, int32_t sliceIndex)
    : BrowserNode(parent, "")
    , sliceIndex(sliceIndex)
{
    subNodeLevel = kLevelNever;
    // The groove object is used for the name alone and not stored. An index outside the markers
    // leaves the name empty.
    if (grooveFile && sliceIndex >= 0 && sliceIndex < int32_t(grooveFile->getMarkers().size()))
        setName(grooveFile->getMarkers()[size_t(sliceIndex)].name.c_str());
}

ZeroXSliceNode::ZeroXSliceNode(const ZeroXSliceNode& other)
    : BrowserNode(other)
    , sliceIndex(other.sliceIndex)
{
    // A copy makes its own slice zone: the pool counts each zone once.
}

ZeroXSliceNode::~ZeroXSliceNode()
{
    // The zone is removed through the pool that made it, not with a plain delete.
    if (sliceZone && sliceZone->getPool()) sliceZone->getPool()->deleteSample(sliceZone);
}

UBitmap* ZeroXSliceNode::getIcon() const
{
    return browserSkinIcon("sampleIcon");
}

int32_t ZeroXSliceNode::queryInterface(const FUID& id, void** object)
{
    if (audiofilenodes::audioNodeQuery<ISampleNode>(this, id, object) || audiofilenodes::audioNodeQuery<IImportItem>(this, id, object))
        return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

VstSample* ZeroXSliceNode::getSliceZone()
{
    if (sliceZone) return sliceZone;
    // Works only while the parent is the ZeroXFileNode. The early null returns leave sliceZone
    // unset, so a later call tries again.
    auto* file = cmCast<ZeroXFileNode>(getParent());
    ZeroXFile* groove = file ? file->getGrooveFile() : nullptr;
    VstSampler* sampler = importSamplerOf(this);
    if (!groove || !sampler || !sampler->getSamplePool()) return nullptr;
    FNPath* wave = groove->findWaveFile(false);
    if (!wave) return nullptr;
    VstPathFromFNPath wavePath(*wave);
    // The path from findWaveFile comes with a reference that must be given back; wavePath is used
    // from here on.
    wave->release();
    sliceZone = sampler->getSamplePool()->newSample(nullptr);
    if (!sliceZone) return nullptr;
    zoneSampler = sampler;
    sliceZone->setDefaults();
    // A base key of -1 means none is given and 36 stands in, so slice 3 lands on key 39. High
    // slices pile up on the last key: base 120 with slice 10 gives 130, clamped to 127.
    const int32_t key = std::clamp((groove->getBaseKey() == -1 ? 36 : groove->getBaseKey()) + sliceIndex, 0, 127);
    VstZoneRanges range = audioNodeKeyRange(key);
    if (sliceZone->setSampleFile(&wavePath, range, false, true)) {
        const auto& markers = groove->getMarkers();
        sliceZone->loadAudio(false);
        sliceZone->setLoopMode(0, 0);
        sliceZone->setLoopMode(1, 0);
        // A slice runs from its own marker to the next one. With markers at 0, 1000 and 2500,
        // slice 1 starts at 1000 and ends at 2500. The bounds tests keep a last marker without a
        // successor from reading past the list.
        if (size_t(sliceIndex) + 1 < markers.size()) sliceZone->setEndOffset(markers[size_t(sliceIndex) + 1].position);
        if (size_t(sliceIndex) < markers.size()) sliceZone->setStartOffset(markers[size_t(sliceIndex)].position);
        sliceZone->setZoneRange(range, key);
        sliceZone->unloadAudio(false);
    }
    return sliceZone;
}

bool ZeroXSliceNode::getSampleInfo(SampleInfo& info)
{
    return fillSampleInfo(info, getSliceZone(), false);
}

bool ZeroXSliceNode::playPreview(VstSampler* sampler, float start, float volume, int32_t flag)
{
    return playZonePreview(getSliceZone(), sampler, start, volume, flag);
}

bool ZeroXSliceNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    std::vector<int32_t> slices;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        auto* slice = cmCast<ZeroXSliceNode>(item);
        // Only slices of this node's own file can share one import call, as that call takes a
        // single path. With slices 0 and 2 of this file and slice 1 of another selected, slices
        // holds 0 and 2 and the other goes to rest.
        if (slice && slice->getParent() == getParent())
            slices.push_back(slice->getSliceIndex());
        else
            rest.add(item);
    }
    if (slices.empty() || !getParent()) return false;
    VstSamplerPatch* target = options.getTargetPatch();
    if (!target) return false;
    VstZoneRanges range = options.range;
    importGrooveFile(getParent()->getPath(), target, options.sampler, range, options.merge, &slices);
    return true;
}
