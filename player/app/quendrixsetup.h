#pragma once
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/views/upanel.h"

#include <cstdint>
#include <vector>

class QuendrixMidi;
class UMatrixView;
class UValue;
class VstPlug;
class VstPlugHost;

// What the preferences dialog asks of the audio side: the driver set-up
// (driver names, the current driver, its outputs and control panel, stop
// and start) and the audio processor's routing of plug-in outputs onto
// driver outputs. The audio side installs one while it exists (normal mode);
// without one the player runs without its own audio (ReWire mode). Main
// thread.
class IQuendrixSetupAudio
{
public:
    virtual int32_t getDriverCount() = 0;
    virtual void getDriverName(int32_t index, FString& name) = 0;
    // -1 when none is selected.
    virtual int32_t getCurrentDriverIndex() = 0;
    // False when the driver cannot be opened.
    virtual bool selectDriver(int32_t index) = 0;
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual void showControlPanel() = 0;
    virtual double getSampleRate() = 0;
    virtual int32_t getOutputCount() = 0;
    virtual void getOutputName(int32_t channel, FString& name) = 0;
    virtual bool isOutputActive(int32_t channel) = 0;
    // The routing of the current plug-in and driver.
    virtual void saveRouting() = 0;
    virtual void loadRouting() = 0;
    // Activates the outputs the routing uses.
    virtual void applyRouting() = 0;
    // The driver output a plug-in output goes to, -1 for none.
    virtual int32_t getRoute(int32_t pluginOutput) = 0;
    virtual void setRoute(int32_t pluginOutput, int32_t driverOutput) = 0;
    // The object whose change notices announce routing changes, or null.
    virtual CmObject* getRoutingTable() = 0;

protected:
    ~IQuendrixSetupAudio() = default;
};

void setQuendrixSetupAudio(IQuendrixSetupAudio* audio);
IQuendrixSetupAudio* getQuendrixSetupAudio();

// The tempo and time signature the dialog last set, for the whole process:
// 120 and 4/4 at start.
struct QuendrixTempo
{
    int32_t tempo = 120;
    int32_t numerator = 4;
    int32_t denominator = 4;
};
QuendrixTempo& currentQuendrixTempo();

// The routing matrix: one row per plug-in output with its name, its channel
// label and the driver output it goes to; a click in the third column picks
// the driver output from a pop-up menu. Main thread.
class VstPlugRoutingDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(VstPlugRoutingDef, UMatrixDef)
public:
    VstPlugRoutingDef(VstPlug* plug, IQuendrixSetupAudio* audio);
    VstPlugRoutingDef(const VstPlugRoutingDef& other) = default;
    VstPlugRoutingDef* clone() const override { return new VstPlugRoutingDef(*this); }

    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;

    // "%02d: %s" for each output channel of the driver.
    void rebuildDriverOutputs();
    // Routes the row to the driver output; false when it was routed there.
    bool chooseDriverOutput(int32_t row, int32_t driverOutput);
    int32_t countRows() const { return int32_t(outputNames.size()); }
    const char* getOutputName(int32_t row) const;
    const char* getChannelLabel(int32_t row) const;
    // The driver output text of the row's route, "" when it has none.
    const char* getRouteText(int32_t row) const;
    int32_t countDriverOutputs() const { return int32_t(driverOutputs.size()); }
    const char* getDriverOutput(int32_t index) const;
    // The system palette index a channel label is drawn on.
    static int32_t paletteIndexOf(const char* label);

private:
    IQuendrixSetupAudio* audio;
    std::vector<FString> outputNames;
    std::vector<FString> labels;
    std::vector<FString> driverOutputs;
};

// The controller of the preferences dialog (template "QuendrixSetup"): the
// driver, its control panel and routing, the MIDI input and its reset, the
// hybrid ReWire mode for the next start, tempo and time signature. Settings
// of group "Quendrix". Main thread.
class QuendrixSetup : public FController
{
    CM_DECLARE_IDENTITY(QuendrixSetup, FController)
public:
    enum : int32_t {
        kDriverTag = 1000,
        kControlPanelTag = 1001,
        kMidiInputTag = 1002,
        kMidiResetTag = 1003,
        kTempoTag = 1004,
        kNumeratorTag = 1005,
        kDenominatorTag = 1006,
        kCloseTag = 1007,
        kHybridModeTag = 1008,
    };
    static constexpr const char* kSettingsGroup = "Quendrix";
    static constexpr const char* kTemplateName = "QuendrixSetup";
    // The template with single quotes; turned to double ones before use.
    static const char* const kTemplateText;

    // Any of them may be null.
    QuendrixSetup(VstPlugHost* host, VstPlug* plug, QuendrixMidi* midi);
    QuendrixSetup(const QuendrixSetup&) = delete;
    QuendrixSetup& operator=(const QuendrixSetup&) = delete;
    ~QuendrixSetup() override;
    QuendrixSetup* clone() const override { return nullptr; }

    CmObject* findValue(const char* name) override { return values.findValue(name); }
    // "asioMode": the audio side exists.
    bool checkCondition(const char* term) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;

    void fillDriverList();
    void switchDriver(int32_t index);
    void refreshRouting();
    void setDialog(UWindow* window) { dialog = window; }
    UValueContainer& getValues() { return values; }
    VstPlugRoutingDef* getRoutingDef() const { return routingDef; }
    // The template text with double quotes.
    static FString templateText();

private:
    UValueContainer values;
    UWindow* dialog = nullptr;
    UMatrixView* matrix = nullptr;
    VstPlugRoutingDef* routingDef = nullptr;
    IQuendrixSetupAudio* audio;
    VstPlugHost* host;
    VstPlug* plug;
    QuendrixMidi* midi;
};

// The preferences window: the template built for a new controller.
class QuendrixSetupDialog : public UPanel
{
    CM_DECLARE_CLASS_UNREGISTERED(QuendrixSetupDialog, UPanel)
public:
    QuendrixSetupDialog(VstPlugHost* host, VstPlug* plug, QuendrixMidi* midi);
    QuendrixSetupDialog(const QuendrixSetupDialog& other) = default;
};
