#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/utooltips.h"
#include "sampler/editor/controllers/vstooltipdisplay.h"

class BriselEditor;
class UView;
class UWindow;

// The editor's focus controller ("topEditor"): remembers the controls of
// the key and velocity bounds and the root key as the skin builds them, and
// gives one of them the keyboard focus on a "Focus" message.
class VsTopEditor : public FController
{
    CM_DECLARE_IDENTITY(VsTopEditor, FController)
public:
    enum : int32_t { kNoteLow, kNoteHigh, kVelocityLow, kVelocityHigh, kRootKey, kFocusCount };

    explicit VsTopEditor(BriselEditor* editor);
    VsTopEditor* clone() const override { return new VsTopEditor(editor); }

    CmObject* findValue(const char* name) override;
    UView* viewCreated(UView* view, FViewNode* node) override;
    int32_t receiveMessage(FMessage* message) override;
    void forgetViews();
    UView* getFocusView(int32_t which) const { return which >= 0 && which < kFocusCount ? views[which] : nullptr; }

private:
    BriselEditor* editor;
    UView* views[kFocusCount] = {};
};
