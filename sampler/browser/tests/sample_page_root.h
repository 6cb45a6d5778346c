#pragma once
// The import page as the zone nodes reach it: the root's controller, which
// answers the sampler and counts the refreshes of the sample information.
#include "sampler/browser/importpageaccess.h"
#include "sampler/browserbase/browsernode.h"

#include <cstdint>

class VstSampler;

namespace browsertest {

class SamplePage : public CmObject
{
public:
    explicit SamplePage(VstSampler* sampler)
        : sampler(sampler)
    {
    }
    SamplePage* clone() const override { return new SamplePage(sampler); }
    VstSampler* sampler;
    int32_t refreshes = 0;
};

// A new page over the sampler set as a new root's controller, and its
// access installed for the nodes.
inline void attachSamplePage(VstSampler* sampler, SamplePage*& page, RootNode*& root)
{
    page = new SamplePage(sampler);
    root = new RootNode(nullptr, "root");
    root->setObject("ImportController", page);
    ImportPageAccess access;
    access.getSampler = [](CmObject* c) { return static_cast<SamplePage*>(c)->sampler; };
    access.refreshSampleInfo = [](CmObject* c) { ++static_cast<SamplePage*>(c)->refreshes; };
    setImportPageAccess(access);
}

inline void detachSamplePage(SamplePage*& page, RootNode*& root)
{
    setImportPageAccess(ImportPageAccess());
    root->setObject("ImportController", nullptr);
    root->release();
    page->decRef();
    root = nullptr;
    page = nullptr;
}

} // namespace browsertest
