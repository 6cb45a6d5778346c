#pragma once
#include "sampler/browser/kadriscriptnode.h"
#include "sampler/browser/vstfilenodes.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <vector>

class VstSample;
class ZeroXFile;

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

// A Zero-X groove file: its slices are its children.
class ZeroXFileNode : public FileNode, public IImportItem
{
public:
    ZeroXFileNode(BrowserNode* parent, FPath* path);
    ZeroXFileNode(const ZeroXFileNode& other);
    ~ZeroXFileNode() override;
    ZeroXFileNode* clone() const override { return new ZeroXFileNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    // One slice node between each two markers.
    void getSubNodes(CmContainer& out) override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    // Read once from the file; null when it cannot be read.
    ZeroXFile* getGrooveFile();

    CM_DECLARE_IDENTITY(ZeroXFileNode, FileNode)

private:
    ZeroXFile* grooveFile = nullptr;
    bool readTried = false;
};

// One slice of a groove file.
class ZeroXSliceNode : public BrowserNode, public ISampleNode, public IImportItem
{
public:
    ZeroXSliceNode(BrowserNode* parent, ZeroXFile* grooveFile, int32_t sliceIndex);
    ZeroXSliceNode(const ZeroXSliceNode& other);
    ~ZeroXSliceNode() override;
    ZeroXSliceNode* clone() const override { return new ZeroXSliceNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }
    const char* getTypeName() const override { return "Sample"; }
    UBitmap* getIcon() const override;

    bool getSampleInfo(SampleInfo& info) override;
    bool playPreview(VstSampler* sampler, float start, float volume, int32_t flag) override;
    // The selected slices of one groove file go in together.
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    int32_t getSliceIndex() const { return sliceIndex; }
    // A zone over the slice, made on first need.
    VstSample* getSliceZone();

    CM_DECLARE_IDENTITY(ZeroXSliceNode, BrowserNode)

private:
    int32_t sliceIndex = 0;
    VstSample* sliceZone = nullptr;
    VstSampler* zoneSampler = nullptr;
};

// The load of audio files, program files and sample lists picked together:
// audio files first, then the programs, through the editor's file import.
bool loadSelectedNodes(CmContainer& pending, CmContainer& rest, ImportOptions& options);
