// Exchange text over any bytes into a detached patch whose files never
// exist. Whatever was read writes a text that reads again with one zone
// per written region, and every zone goes back to the pool.
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplerxml.h"
#include "sampler/model/fuzz/modelfuzzpool.h"
#include "sampler/model/vstsamplespool.h"

#include <cstdlib>
#include <string>

namespace {

void exchangeXmlFuzzWrite(VstSamplerPatch& patch, std::string& text)
{
    for (int32_t c = 0; c < patch.getChildCount(); ++c)
        exchangeXmlFuzzWrite(*patch.getChild(c), text);
    for (int32_t i = 0; i < patch.getSampleCount(); ++i)
        if (patch.getSample(i)->getSamplePath()) VstExchangeXml::appendRegion(text, *patch.getSample(i));
}

int32_t exchangeXmlFuzzZonesWithPath(VstSamplerPatch& patch)
{
    int32_t n = 0;
    for (int32_t c = 0; c < patch.getChildCount(); ++c)
        n += exchangeXmlFuzzZonesWithPath(*patch.getChild(c));
    for (int32_t i = 0; i < patch.getSampleCount(); ++i)
        if (patch.getSample(i)->getSamplePath()) ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    IVstSamplerHost host;
    ModelFuzzPool pool;
    {
        VstSamplerPatch* patch = new VstSamplerPatch(&host, &pool, nullptr, "Fuzz");
        patch->importXml(reinterpret_cast<const char*>(data), int32_t(size), nullptr, false);
        const int32_t zones = exchangeXmlFuzzZonesWithPath(*patch);
        if (zones <= VstSamplerPatch::kMaxZones) {
            std::string text;
            VstExchangeXml::appendHeader(text, VstExchangeXml::originatorLine("fuzz"));
            exchangeXmlFuzzWrite(*patch, text);
            VstExchangeXml::appendFooter(text);
            VstSamplerPatch* again = new VstSamplerPatch(&host, &pool, nullptr, "Again");
            if (again->importXml(text.c_str(), int32_t(text.size()), nullptr, false) != 1) abort();
            // Every written region comes back as one zone.
            if (again->getTotalSampleCount() != zones) abort();
            again->release();
        }
        patch->release();
    }
    if (pool.getZoneCount() != 0) abort();
    return 0;
}
