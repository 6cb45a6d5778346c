#pragma once
#include "framework/gui/views/uview.h"
#include "player/devices/pdevice.h"
#include "player/devicesui/pportsetupdef.h"

#include <cstdint>
#include <utility>
#include <vector>

class PMergedMidiInput;
class PMidiInput;
class PMidiOutput;
class PPortValue;

// The MIDI port table with one more column: whether a source feeds
// "All MIDI Inputs".
class PMidiPortMatrixDef : public PPortSetupDef
{
    CM_DECLARE_IDENTITY(PMidiPortMatrixDef, PPortSetupDef)
public:
    enum : int32_t { kAllInputsColumn = 6 };

    explicit PMidiPortMatrixDef(const PPortQuery& query);
    PMidiPortMatrixDef(const PMidiPortMatrixDef& other) = default;
    PMidiPortMatrixDef* clone() const override { return new PMidiPortMatrixDef(*this); }

    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    PMergedMidiInput* getMergedInput() const { return mergedInput; }

private:
    PMergedMidiInput* mergedInput = nullptr;
};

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

// The same menus laid out one below the other with names and tooltips.
class PMidiCustomSetupView : public PMidiSetupView
{
public:
    // texts: (name, tooltip) per menu.
    PMidiCustomSetupView(PDevice* device, const std::vector<std::pair<const char*, const char*>>& texts,
                         int32_t style, int32_t titleWidth);
    ~PMidiCustomSetupView() override = default;
};
