// A device description as the player reads it from its bundle: the reader
// must never accept more channels than it can hold, and every text stays
// within its 256 bytes.
#include "player/app/rewiredevicedesc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReWireDeviceDesc desc;
    desc.init();
    desc.parse(reinterpret_cast<const char*>(data), size);
    if (desc.numChannels < 0 || desc.numChannels > ReWireDeviceDesc::kMaxChannels)
        abort();
    for (const char* text : { desc.deviceName, desc.deviceDLLName, desc.deviceIPCName, desc.deviceSignature })
        if (strnlen(text, ReWireDeviceDesc::kTextSize) >= size_t(ReWireDeviceDesc::kTextSize))
            abort();
    for (int32_t i = 0; i < desc.numChannels; ++i)
        if (strnlen(desc.getChannel(i).name, ReWireDeviceDesc::kTextSize) >= size_t(ReWireDeviceDesc::kTextSize))
            abort();
    return 0;
}
