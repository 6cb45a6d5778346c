#pragma once
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>

class PDeviceNode;
class PPresetBank;

// The current preset of a device node as a global index over its bank tree;
// follows the bank's announced insertions and removals. The node is its
// target, so a chosen preset reaches the node. Main thread.
class PPresetChoiceValue : public UValue
{
    CM_DECLARE_CLASS(PPresetChoiceValue, UValue)
public:
    PPresetChoiceValue();
    PPresetChoiceValue(PDeviceNode* node, PPresetBank* bank, int32_t index);
    PPresetChoiceValue(const PPresetChoiceValue& other);
    ~PPresetChoiceValue() override;

    // Needs both bank and node.
    bool setBank(PPresetBank* bank, int32_t index);
    PPresetBank* getBank() const { return bank; }
    PDeviceNode* getNode() const { return node; }
    // Shown instead of the preset's name while not empty; null clears it.
    void setOverrideText(const char* text);

    void update(CmObject* sender, int32_t message) override;
    void setValue(int32_t index) override;
    int32_t getValue() const override { return current; }
    int32_t getMax() const override;
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;

    // The factory the device nodes use to make their choices.
    static CmObject* make(PDeviceNode* node, PPresetBank* bank, int32_t value);

private:
    int32_t current = 0;
    PDeviceNode* node = nullptr;
    PPresetBank* bank = nullptr;
    FTypes::String overrideText;
};
