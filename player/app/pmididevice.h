#pragma once
#include "player/devices/pdevice.h"

#include <cstdint>
#include <utility>
#include <vector>

// A device with one MIDI input and one MIDI output whose connections come
// from its stored settings at every activation.
class PMidiDevice : public PDevice
{
    CM_DECLARE_CLASS(PMidiDevice, PDevice)
public:
    static constexpr const char* kNotConnected = "Not Connected";

    explicit PMidiDevice(const char* name = "MIDI Device", const char* title = nullptr);
    PMidiDevice(const PMidiDevice& other) = default;

    CmObject* createView(int32_t kind) override;
    bool activatePorts() override;
    bool deactivatePorts() override;
    UBitmap* getIcon() override { return nullptr; }

    // The stored source (input side) or destination, when it is registered.
    PPort* findStoredPort(const char* deviceName, bool inputSide);
};
