// Reads a plug-in information file: the whole input is the file. What was
// read is stored again and must read back the same.
#include "framework/xml/fattributes.h"
#include "sampler/pluginui/vstpluginfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VSTPluginInfo info;
    if (!info.loadFromBytes(data, size))
        return 0;
    if (info.countLinks() > VSTPluginInfo::kMaxListEntries
        || int32_t(info.monoOutputNames.size()) > VSTPluginInfo::kMaxListEntries)
        abort();
    auto* list = new FAttributes;
    info.storeAttributes(*list);
    VSTPluginInfo again;
    again.loadAttributes(*list);
    list->release();
    if (again.countLinks() != info.countLinks() || again.numStereoOutputs != info.numStereoOutputs
        || again.classId != info.classId || again.stereoOutputNames.size() != info.stereoOutputNames.size())
        abort();
    return 0;
}
