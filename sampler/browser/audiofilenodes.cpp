#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/importpageaccess.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplergroove.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/zeroxfile.h"
#include "sampler/import/rex/rexfile.h"
#include "sampler/import/rex/samplelist.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <strings.h>

namespace {

template <class Face, class Node>
bool audioNodeQuery(Node* node, const FUID& id, void** object)
{
    if (id != Face::iid) return false;
    node->addRef();
    *object = static_cast<Face*>(node);
    return true;
}

VstZoneRanges audioNodeKeyRange(int32_t key)
{
    return VstZoneRanges{key, key, 0, 127};
}

} // namespace

// ---------------------------------------------------------------- audio files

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
    if (audioNodeQuery<ISampleNode>(this, id, object) || audioNodeQuery<IImportItem>(this, id, object))
        return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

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
    previewZone = nullptr;
}

bool AudioFileNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    return loadSelectedNodes(pending, rest, options);
}

// ---------------------------------------------------------------- groove files

ZeroXFileNode::ZeroXFileNode(BrowserNode* parent, FPath* path)
    : FileNode(parent, path, nullptr)
{
    subNodeLevel = kLevelLeaves;
}

ZeroXFileNode::ZeroXFileNode(const ZeroXFileNode& other)
    : FileNode(other)
    , grooveFile(other.grooveFile)
    , readTried(other.readTried)
{
    if (grooveFile) grooveFile->incRef();
}

ZeroXFileNode::~ZeroXFileNode()
{
    if (grooveFile) grooveFile->decRef();
}

int32_t ZeroXFileNode::queryInterface(const FUID& id, void** object)
{
    if (audioNodeQuery<IImportItem>(this, id, object)) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

ZeroXFile* ZeroXFileNode::getGrooveFile()
{
    if (!grooveFile && !readTried) {
        readTried = true;
        if (cmCast<FNPath>(path)) {
            grooveFile = new ZeroXFile;
            if (!grooveFile->read(path)) {
                grooveFile->decRef();
                grooveFile = nullptr;
            }
        }
    }
    return grooveFile;
}

void ZeroXFileNode::getSubNodes(CmContainer& out)
{
    ZeroXFile* groove = getGrooveFile();
    if (!groove) return;
    const int32_t m = int32_t(groove->getMarkers().size());
    for (int32_t i = 0; i < m - 1; ++i)
        out.add(new ZeroXSliceNode(this, groove, i));
}

bool ZeroXFileNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    VstSamplerPatch* target = options.getTargetPatch();
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        auto* node = cmCast<ZeroXFileNode>(item);
        if (!node) {
            rest.add(item);
            continue;
        }
        VstZoneRanges range = options.range;
        if (target) importGrooveFile(node->getPath(), target, options.sampler, range, options.merge, nullptr);
    }
    return true;
}

// ---------------------------------------------------------------- slices

ZeroXSliceNode::ZeroXSliceNode(BrowserNode* parent, ZeroXFile* grooveFile, int32_t sliceIndex)
    : BrowserNode(parent, "")
    , sliceIndex(sliceIndex)
{
    subNodeLevel = kLevelNever;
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
    if (sliceZone && sliceZone->getPool()) sliceZone->getPool()->deleteSample(sliceZone);
}

UBitmap* ZeroXSliceNode::getIcon() const
{
    return browserSkinIcon("sampleIcon");
}

int32_t ZeroXSliceNode::queryInterface(const FUID& id, void** object)
{
    if (audioNodeQuery<ISampleNode>(this, id, object) || audioNodeQuery<IImportItem>(this, id, object))
        return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

VstSample* ZeroXSliceNode::getSliceZone()
{
    if (sliceZone) return sliceZone;
    auto* file = cmCast<ZeroXFileNode>(getParent());
    ZeroXFile* groove = file ? file->getGrooveFile() : nullptr;
    VstSampler* sampler = importSamplerOf(this);
    if (!groove || !sampler || !sampler->getSamplePool()) return nullptr;
    FNPath* wave = groove->findWaveFile(false);
    if (!wave) return nullptr;
    VstPathFromFNPath wavePath(*wave);
    wave->release();
    sliceZone = sampler->getSamplePool()->newSample(nullptr);
    if (!sliceZone) return nullptr;
    zoneSampler = sampler;
    sliceZone->setDefaults();
    const int32_t key = std::clamp((groove->getBaseKey() == -1 ? 36 : groove->getBaseKey()) + sliceIndex, 0, 127);
    VstZoneRanges range = audioNodeKeyRange(key);
    if (sliceZone->setSampleFile(&wavePath, range, false, true)) {
        const auto& markers = groove->getMarkers();
        sliceZone->loadAudio(false);
        sliceZone->setLoopMode(0, 0);
        sliceZone->setLoopMode(1, 0);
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

// ---------------------------------------------------------------- selection load

bool loadSelectedNodes(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    std::vector<std::string> audio, programs;
    bool hasProgram = false, hasAudio = false;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        auto* node = cmCast<BrowserNode>(item);
        const bool isAudio = cmCast<AudioFileNode>(item) != nullptr;
        const bool isProgram = cmCast<VstProgramNode>(item) || cmCast<KadriScriptNode>(item);
        if (!node || (!isAudio && !isProgram)) {
            rest.add(item);
            continue;
        }
        auto* native = cmCast<FNPath>(node->getPath());
        if (!native) continue;
        FTypes::String text = native->getNativePath();
        if (!text.text()) continue;
        (isAudio ? audio : programs).push_back(text.text());
        if (native->getFileType().matches(BrowserFileTypes::program()))
            hasProgram = true;
        else if (isAudio)
            hasAudio = true;
    }
    std::vector<std::string> files = audio;
    files.insert(files.end(), programs.begin(), programs.end());
    if (files.empty() || !options.sampler) return false;
    VstSamplerPatch* target = options.getTargetPatch();
    VstZoneRanges range = options.range;
    auto* editor = dynamic_cast<BriselEditor*>(options.sampler->getEditor());
    if (!editor) return false;
    if (hasProgram) {
        const int32_t count = int32_t(programs.size());
        int32_t available = 128;
        VstSamplerPatch* p = options.merge ? (options.intoNewFolder ? target : (target ? target->getParent() : nullptr))
                                           : nullptr;
        if (p) {
            if (p == options.sampler->getRootPatch()) {
                available = 128;
                for (int32_t c = 0; c < p->getChildCount(); ++c)
                    if (p->getChild(c)->getChildCount() > 0 || p->getChild(c)->getSampleCount() > 0) --available;
            } else {
                available = 128 - p->getChildCount();
            }
        }
        if (available < count) {
            char text[300];
            std::snprintf(text, sizeof text,
                translateLiteral("Not enough Brisel programs available!\nYou are trying to load %d programs, but only %d "
                                 "folders are available!"),
                int(count), int(available));
            if (UAlert::ask(text, translateLiteral("Continue anyway"), translateLiteral("Cancel")) == 2) return true;
        }
    }
    const bool result = editor->importFiles(target, files, options.mappingMode, &range, options.useRootKey,
        options.merge, options.intoNewFolder);
    if (hasProgram && target) target->deselectAll();
    if (hasAudio && options.useRootKey && options.mappingMode <= 4 && options.keysPerSample == 1)
        options.mappingMode = -1;
    return result;
}
