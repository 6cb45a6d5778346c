#pragma once
#include "player/devices/pdevice.h"
#include "player/devicesui/pportsetupdef.h"

#include <cstdint>
#include <utility>
#include <vector>

// "MidiPort": the device behind the MIDI port setup window, made at start-up.
class PMidiPortSetupDevice : public PDevice
{
    CM_DECLARE_IDENTITY(PMidiPortSetupDevice, PDevice)
public:
    PMidiPortSetupDevice();
    PMidiPortSetupDevice(const PMidiPortSetupDevice& other) = default;
    PMidiPortSetupDevice* clone() const override { return new PMidiPortSetupDevice(*this); }

    // Kind 100: the port table in a container view.
    CmObject* createView(int32_t kind) override;
    // Asks first; "Reset" shows every system MIDI port under its own name.
    bool resetPorts() override;
    UBitmap* getIcon() override;
    const char* getTypeName() const override { return "MIDI"; }

    // Every MIDI port of the interfaces, visible or hidden.
    static PPortQuery makeQuery();
};
