#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

class UDrawPort;
class UView;

// "port": draws on the bound view; every method fails while unbound.
class USDrawDevice : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USDrawDevice)
    USDrawDevice() = default;
    USDrawDevice(const USDrawDevice& other);
    ~USDrawDevice() override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;

    // A new drawing port of the view (with the view's scheme font), or none.
    void bind(UView* view);
    UDrawPort* getPort() const { return port; }

private:
    UDrawPort* port = nullptr;
};
