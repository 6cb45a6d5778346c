/*
 * Connects a MIDI device's first input and output to the ports stored in the studio settings under
 * the device's name. Activation looks up each side separately through the stored device and port
 * texts, and deactivation drops the connections of both. The settings themselves are only read
 * here.
 */
#include "player/app/pmididevice.h"

#include "framework/base/cmstring.h"
#include "player/app/pmidisetupview.h"
#include "player/app/pmidisetupviewshared.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pstudio.h"

CM_IMPLEMENT_CLASS(PMidiDevice, PDevice)

PMidiDevice::PMidiDevice(const char* name, const char* title)
    : PDevice(name, title)
{
}

CmObject* PMidiDevice::createView(int32_t kind)
{
    return kind == 100 ? new PMidiSetupView(this) : nullptr;
}

PPort* PMidiDevice::findStoredPort(const char* deviceName, bool inputSide)
{
    // Null stands for every failure: no studio or registry, a missing setting, or an ID that
    // cannot be built or is not valid.
    if (!gStudio || !gPortRegistry)
        return nullptr;
    auto* deviceText = cmCast<CmString>(gStudio->getSettingObject(deviceName, inputSide ? midisetupview::kInputDeviceKey : midisetupview::kOutputDeviceKey));
    auto* portText = cmCast<CmString>(gStudio->getSettingObject(deviceName, inputSide ? midisetupview::kInputPortKey : midisetupview::kOutputPortKey));
    if (!deviceText || !portText)
        return nullptr;
    FTypes::String id;
    // The input side's source is an output of the model: letter I.
    if (!makePortID(id, deviceText->text(), portText->text(), inputSide) || !isValidPortID(id.text()))
        return nullptr;
    return gPortRegistry->findPort(id.text(), false);
}

bool PMidiDevice::activatePorts()
{
    PDevice::activatePorts();
    if (PPort* source = findStoredPort(getName().text(), true))
        if (PPort* input = getInput(0)) {
            // Clearing first leaves the stored port as the only source. This happens only once
            // that port is found, so a failed lookup keeps the existing connections.
            input->disconnectAll();
            input->connect(source);
        }
    if (PPort* destination = findStoredPort(getName().text(), false))
        if (PPort* output = getOutput(0)) {
            output->disconnectAll();
            output->connect(destination);
        }
    return true;
}

bool PMidiDevice::deactivatePorts()
{
    PDevice::deactivatePorts();
    // Disconnects everything on the port, not just the connection made from the settings.
    if (PPort* input = getInput(0))
        input->disconnectAll();
    if (PPort* output = getOutput(0))
        output->disconnectAll();
    return true;
}
