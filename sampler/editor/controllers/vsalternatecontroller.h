#pragma once
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"

#include <cstdint>

class Alternate;
class UScrollView;
class VstSample;
class VstSamplerPatch;

// The alternate page ("alternate", also the panel "alternatePanel"): the
// current program's alternation steps as rows built from the skin template
// "alternate:slot", adding steps by hand or from the folders whose zones
// carry key-switch rules, removing and reordering them, and the model's
// direction, control keys and flags. Follows the model's current step on
// idle. Main thread.
class VsAlternateController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsAlternateController, VsEditorController)
public:
    enum : int32_t {
        kTagAddAutomatic = 0,
        kTagAdd = 1,
        kTagRemove = 2,
        kTagMoveUp = 3,
        kTagMoveDown = 4,
        kTagDownMode = 5,
        kTagUpMode = 6,
        kTagRandomMode = 7,
        kTagMinTime = 8,
        kTagResetKey = 9,
        kTagStopKey = 10,
        kTagStartKey = 11,
        kTagEnable = 12,
        kTagStop = 13,
        kTagModeKey = 14,
        kTagMode = 15,
        kTagTest = 16,
        // Row values, plus the row number.
        kTagStepSelect = 999,
        kTagStepName = 4999,
        kTagStepKeyswitch = 9999,
    };

    explicit VsAlternateController(BriselEditor* editor);
    ~VsAlternateController() override;
    VsAlternateController(const VsAlternateController&) = delete;
    VsAlternateController& operator=(const VsAlternateController&) = delete;
    VsAlternateController* clone() const override { return nullptr; }

    CmObject* findValue(const char* name) override;
    IController* getController(const char* name) override
    {
        (void)name;
        return nullptr;
    }
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    void refresh();
    void rebuildRows();
    // Appends steps for the key-switch zones of the program's folders; true
    // when any zone counted.
    bool addAutomatic(VstSamplerPatch* program, Alternate* model);
    int32_t getSelectedStep() const { return selectedStep; }
    // How many places show the list now (at most two).
    int32_t countLists() const { return (lists[0] ? 1 : 0) + (lists[1] ? 1 : 0); }
    // The rows the first list shows.
    int32_t countRows() const;
    UValueContainer& getRowValues() { return rowValues; }
    Alternate* getModel(bool create);
    // The key of a zone's first key-switch rule, -1 without one.
    static int32_t keySwitchOf(const VstSample* zone);

private:
    void valueEdited(UValue* value);
    void rowValueEdited(UValue* value);
    UValue* rowValue(const char* pattern, int32_t row, bool create);
    void scanFolder(VstSamplerPatch* folder, Alternate* model, bool& counted);
    void selectModelStep(Alternate* model, int32_t index);

    UValueContainer rowValues;
    UScrollView* lists[2] = { nullptr, nullptr };
    int32_t rowNumber = 0;
    int32_t selectedStep = 0;
};
