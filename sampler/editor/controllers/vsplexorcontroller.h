#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/voicedata/ipresetlist.h"

#include <string>

class CPresetController;

// The 128 short MIDI controller names, by controller number.
const char* vsMidiControllerName(int32_t controller);

// The trigger-rule page ("plexor"): edits the current zone's rule (three
// conditions with bounds, four play-if terms, three operators and a
// bracketing, zone parameters 212..226, 230 and 255), shows it as a
// formula and keeps rules as "Plexor" presets. Main thread.
class VsPlexorController : public VsEditorController, public IPresetTarget
{
    CM_DECLARE_IDENTITY(VsPlexorController, VsEditorController)
public:
    enum : int32_t {
        kTagCondition = 0,
        kTagMin = 3,
        kTagMax = 6,
        kTagPlayIf1 = 9,
        kTagPlayIf = 10,
        kTagBool = 13,
        kTagFormula = 16,
        kTagLogic = 17,
    };
    // Condition sources beside the controller numbers 0..120.
    enum : int32_t { kKeyboardRange = 121, kKeySwitch = 122, kSecondStrike = 123 };

    explicit VsPlexorController(BriselEditor* editor);
    ~VsPlexorController() override;
    VsPlexorController(const VsPlexorController&) = delete;
    VsPlexorController& operator=(const VsPlexorController&) = delete;
    VsPlexorController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    IController* getController(const char* name) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;

    // The rule of the current zone into the values.
    void readRule();
    // The formula text from the values.
    std::string buildFormula();
    CPresetController* getPresets() const { return presets; }

private:
    void valueEdited(UValue* value);
    void setParameter(int32_t p, int32_t v, int32_t range);
    int32_t zoneValue(int32_t p, int32_t range);
    void showBoundsAsNotes(int32_t condition);
    void keySwitchUpdate();
    std::string itemText(int32_t tag);

    CPresetController* presets;
};
