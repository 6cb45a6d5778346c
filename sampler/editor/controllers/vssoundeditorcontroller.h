#pragma once
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/voicedata/ipresetlist.h"

class CPresetController;
class UMenu;
class URadioValueGroup;
class VsSoundEnvelopeViews;

// A list of note values "1/1", "1/2", "1/4" ... down to 1/maximum.
class VsSyncValue : public UStringListValue
{
public:
    explicit VsSyncValue(int32_t maximum);
    // The entry of a denominator: the smallest n with 2^n >= d.
    static int32_t indexOf(int32_t denominator);
};

// Builds a menu from texts in order: "~-~" is a separator, every other text
// takes the next tag from 0.
UMenu* vsBuildTaggedMenu(const char* const* texts, int32_t count);

// The sound page ("sound"): the focused zone's envelopes, step envelope,
// filter type, play mode, voice group, legato and sends, and the switches of
// the page's sub-views. Envelope presets through its preset controller.
class VsSoundEditorController : public VsEditorController, public IPresetTarget
{
    CM_DECLARE_IDENTITY(VsSoundEditorController, VsEditorController)
public:
    enum : int32_t {
        kTagStepPoints = 100,
        kTagStepSnap = 101,
        kTagStepAbs = 102,
        kTagStepSync = 103,
        kTagStepTriplet = 104,
        kTagStepFreq = 105,
        kTagStepDenom = 106,
        kTagMpeSync = 201,
        kTagMpeTriplet = 202,
        kTagMpeLoop = 203,
        kTagMpeFill = 204,
        kTagMpeGridDenom = 205,
        kTagMpeEditMode = 206,
        kTagMpeFillPoints = 207,
        kTagFilterType = 208,
        kTagPlayMode = 209,
        kTagVoiceGroup = 210,
        kTagLegato = 212,
        kTagOverlap = 213,
        kTagSendLevel1 = 214,
        kTagVcaSelect = 1002,
        kTagVcfSelect = 1003,
        kTagStepView = 1004,
        kTagViewSwitch = 1005,
    };

    explicit VsSoundEditorController(BriselEditor* editor);
    ~VsSoundEditorController() override;
    VsSoundEditorController(const VsSoundEditorController&) = delete;
    VsSoundEditorController& operator=(const VsSoundEditorController&) = delete;
    VsSoundEditorController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    IController* getController(const char* name) override;
    CmObject* findValue(const char* name) override;
    bool checkCondition(const char* condition) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;
    // The envelope editors and the zoom bar (VsSoundEnvelopeViews).
    UView* createControl(FViewNode* node, CmObject* description) override;
    void valueChanged(CControl* control) override;
    VsSoundEnvelopeViews* getEnvelopeViews() const { return views; }
    int32_t getLastEnvelope() const { return lastEnvelope; }
    void setLastEnvelope(int32_t index) { lastEnvelope = index; }

    void refresh();
    void syncEnvelopeSelectors();
    void syncPlayModeMenu();

    // Change kinds the envelope editor reports with its edits.
    enum : int32_t {
        kEnvelopeEdited = 0,
        kEnvelopeEditBegins = 1,
        kEnvelopeLoopStart = 2,
        kEnvelopeLoopEnd = 3,
        kEnvelopeCurve = 4,
        kEnvelopeAttack = 5,
        kEnvelopeDecay = 6,
        kEnvelopeRelease = 7,
        kEnvelopeSustain = 8,
    };
    // The envelope editor changed envelope `index` (0 filter, 1 amplifier)
    // of the focused zone: the edit spreads to the program's zones and the
    // parameters it moved are reported to the host; then envelopeSettled.
    void envelopeEdited(int32_t index, int32_t kind);
    // What follows every notice of the envelope editor, also the ones that
    // carry no change: the macro page catches up, an empty loop is switched
    // off and the zoom bar follows the editor.
    void envelopeSettled(int32_t index);
    // The step editor changed the focused zone's step envelope.
    void stepEnvelopeEdited();
    // The envelope the page edits (the one the envelope view shows).
    int32_t getShownEnvelope() const { return lastEnvelope; }

    CPresetController* getPresets() const { return presets; }
    UMenu* getPlayModeMenu() const;

private:
    void valueEdited(UValue* value);
    // Reports p with the zone's value, inside a gesture when asked.
    void republish(int32_t p, bool gesture);
    void setZoneParameter(int32_t p, float value);
    bool selectedOnly() const;
    void forProgramZones(void (*fn)(VstSample*, int32_t), int32_t arg);
    template <class Visit>
    void forProgramZones(const Visit& visit);

    UValueActivator activator;
    CPresetController* presets = nullptr;
    URadioValueGroup* modulationGroup = nullptr;
    URadioValueGroup* mainGroup = nullptr;
    URadioValueGroup* envelopeKindGroup = nullptr;
    URadioValueGroup* fxGroup = nullptr;
    int32_t lastEnvelope = 1;
    VsSoundEnvelopeViews* views = nullptr;
};
