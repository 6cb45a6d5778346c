#pragma once
#include "framework/gui/views/uview.h"
#include "player/app/pmididevice.h"
#include "player/app/pmidiportmatrixdef.h"
#include "player/app/pmidiportsetupdevice.h"
#include "player/devices/pdevice.h"
#include "player/devicesui/pportsetupdef.h"

#include <cstdint>
#include <utility>
#include <vector>

class PMergedMidiInput;
class PMidiInput;
class PMidiOutput;
class PPortValue;

// The "MIDI Input" and "MIDI Output" menus of a device; nothing reaches the
// device until "Apply", which stores the choice and restarts its ports.
class PMidiSetupView : public UView
{
    CM_DECLARE_CLASS(PMidiSetupView, UView)
public:
    enum : int32_t {
        kInputTag = 1000,
        kOutputTag = 1001,
    };

    PMidiSetupView();
    explicit PMidiSetupView(PDevice* device);
    PMidiSetupView(const PMidiSetupView& other);
    ~PMidiSetupView() override;

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    PPortValue* getInputValue() const { return inputValue; }
    PPortValue* getOutputValue() const { return outputValue; }
    PMidiInput* getFakeInput() const { return fakeInput; }
    PMidiOutput* getFakeOutput() const { return fakeOutput; }

protected:
    PDevice* device = nullptr;
    PMidiOutput* fakeOutput = nullptr;
    PMidiInput* fakeInput = nullptr;
    PPortValue* outputValue = nullptr;
    PPortValue* inputValue = nullptr;
};

// The classes made on this one, for the callers of this header.
#include "player/app/pmidicustomsetupview.h"
