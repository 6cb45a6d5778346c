#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"

#include <cstdint>

class UMenu;

// The macro page ("macro"): eight knobs for the current zone's filter and
// amplifier envelope (attack, decay, sustain, release), written to the
// focus program like the sound page does, and one menu of quick settings
// for the render quality, the edit mode and the RAM preload. Main thread.
class VsMacroController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsMacroController, VsEditorController)
public:
    enum : int32_t { kTagOptions = 0, kTagEnvFirst = 1, kTagEnvLast = 8 };
    // Tags of the options menu's items.
    enum : int32_t {
        kItemHighQuality = 0,
        kItemMidQuality = 1,
        kItemLowQuality = 2,
        kItemEditAbsolute = 4,
        kItemEditRelative = 5,
        kItemHighStreaming = 7,
        kItemVeryVeryLowStreaming = 11,
    };

    explicit VsMacroController(BriselEditor* editor);
    ~VsMacroController() override;
    VsMacroController(const VsMacroController&) = delete;
    VsMacroController& operator=(const VsMacroController&) = delete;
    VsMacroController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    void refreshOptions();
    void refreshEnvelopes();
    UMenu* getOptionsMenu() const;
    // The zone parameter behind an envelope knob's tag.
    static int32_t parameterOf(int32_t tag);

private:
    void optionChosen(int32_t tag);

    bool pushing = false;
};
