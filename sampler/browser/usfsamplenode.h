/*
 * Declares the browser leaf for one channel of a library zone, which can be queried for its sample
 * data, played and imported.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbasenode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

class UsfProg;

// One sample (channel) of a model zone.
class UsfSampleNode : public UsfBaseNode, public ISampleNode, public IImportItem
{
public:
    UsfSampleNode(BrowserNode* parent, const char* name, int32_t channel, UsfProg* zone);
    UsfSampleNode* clone() const override { return new UsfSampleNode(*this); }

    // Hands out the sample and import interfaces with a reference added, then leaves other ids to
    // the base class.
    int32_t queryInterface(const FUID& id, void** object) override;
    // The base class and both interfaces share this one reference count.
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    const char* getTypeName() const override { return "Sample"; }
    const char* getIconName() const override { return "sampleIcon"; }
    bool openInImporter(UsfImport* importer) override;

    bool getSampleInfo(SampleInfo& info) override;
    bool playPreview(VstSampler* sampler, float start, float volume, int32_t flag) override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    UsfProg* getZone() const { return zone; }
    int32_t getChannel() const { return channel; }

    CM_DECLARE_IDENTITY(UsfSampleNode, UsfBaseNode)

private:
    // Index into the samples of the zone's voice. The listing creates nodes for 0 and 1.
    int32_t channel = 0;
    // Points into the loaded program's model and is not freed here. Copies of the node share it,
    // so the model must outlive them.
    UsfProg* zone = nullptr;
};
