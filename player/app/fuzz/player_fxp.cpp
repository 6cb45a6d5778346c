// Program and bank files over any bytes, read into the sine test instrument:
// whatever the record says, the reader stays inside the bytes and hands the
// instrument only what fits it.
#include "framework/files/fmemorystream.h"
#include "platform/vst2/testplugin/vst2sine.h"
#include "player/app/vstplughost.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VstPlugHost host;
    VstPlug* plug = host.loadPluginEntry("Sine", &vst2SineMain);
    if (!plug)
        abort();
    FMemoryStream program(const_cast<uint8_t*>(data), int32_t(size));
    plug->readProgram(program);
    FMemoryStream bank(const_cast<uint8_t*>(data), int32_t(size));
    plug->readBank(bank);
    if (program.tell() > int64_t(size) || bank.tell() > int64_t(size))
        abort();
    return 0;
}
