// The studio's stored device states over any bytes: records for a device that
// is present are loaded into it, the others kept for later, and a second
// write must succeed on whatever was accepted.
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "player/devices/phostpresets.h"
#include "player/devices/ppresetbank.h"
#include "player/devices/pstudio.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto* studio = new PStudio;
    auto* device = new PDevice("A", "A");
    if (!studio->addDevice(device, PDeviceNode::kKeepsState))
        abort();
    FMemoryStream in(const_cast<uint8_t*>(data), int32_t(size));
    {
        FNewArchive reader(&in, false);
        studio->readDeviceStates(reader);
    }
    FMemoryStream out;
    {
        FNewArchive writer(&out, true);
        if (!studio->writeDeviceStates(writer))
            abort();
    }
    studio->removeAllDevices();
    studio->decRef();

    // Preset banks are stored with their device's state: the same bytes as a bank record.
    FMemoryStream bank(const_cast<uint8_t*>(data), int32_t(size));
    FString name;
    FString id;
    int32_t storageType = 0;
    PHostPresets::readRecord(bank, name, storageType, id);
    return 0;
}
