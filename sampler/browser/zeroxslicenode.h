/*
 * Declares the browser node for one slice, which answers as a sample and as an import item.
 */
#pragma once
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <vector>

class VstSample;
class ZeroXFile;

// One slice of a groove file.
class ZeroXSliceNode : public BrowserNode, public ISampleNode, public IImportItem
{
public:
    // grooveFile is read during construction only; later uses fetch it from the parent, which must
    // be the ZeroXFileNode.
    ZeroXSliceNode(BrowserNode* parent, ZeroXFile* grooveFile, int32_t sliceIndex);
    ZeroXSliceNode(const ZeroXSliceNode& other);
    ~ZeroXSliceNode() override;
    // The copy starts without a zone and makes its own when first asked.
    ZeroXSliceNode* clone() const override { return new ZeroXSliceNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    // Overridden here so that the interface bases and the node share the one counter in
    // BrowserNode.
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
    // Index of the marker the slice starts at; the next marker ends it.
    int32_t sliceIndex = 0;
    // Null until getSliceZone makes it. It lives in the sampler's pool, and the destructor removes
    // it there.
    VstSample* sliceZone = nullptr;
    VstSampler* zoneSampler = nullptr;
};
