#pragma once
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <vector>

class VstSample;

// An audio file (wave, aiff, rex, sd2): shown, auditioned and loaded as a zone.
class AudioFileNode : public FileNode, public ISampleNode, public IImportItem
{
public:
    // Takes over the path's reference.
    AudioFileNode(BrowserNode* parent, FPath* path);
    AudioFileNode(const AudioFileNode& other);
    ~AudioFileNode() override;
    AudioFileNode* clone() const override { return new AudioFileNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }
    const char* getTypeName() const override { return "Audio File"; }

    bool getSampleInfo(SampleInfo& info) override;
    bool playPreview(VstSampler* sampler, float start, float volume, int32_t flag) override;
    void releaseSample(VstSampler* sampler) override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    // A zone of the page's sampler over this file, made on first need.
    VstSample* getPreviewZone();

    CM_DECLARE_IDENTITY(AudioFileNode, FileNode)

private:
    VstSample* previewZone = nullptr;
    VstSampler* previewSampler = nullptr;
};
