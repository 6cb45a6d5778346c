#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/iplugview.h"

#include <cstdint>

class UChildWindow;

// A toolkit view lent to a component as a plug view, so that it can place it
// into a window of its own (through a child window inside that window).
class UHostPlugView : public IPlugView2, public CmObject
{
    CM_DECLARE_CLASS_ABSTRACT(UHostPlugView, CmObject)
public:
    // Takes over the caller's reference to the view.
    explicit UHostPlugView(UView* view);
    UHostPlugView(const UHostPlugView&) = delete;
    UHostPlugView& operator=(const UHostPlugView&) = delete;
    ~UHostPlugView() override;
    // A copy would share the view and the frame without references of its own.
    UHostPlugView* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    int32_t attachToWindow(void* window) override;
    int32_t detachFromWindow() override;
    int32_t idle() override { return kResultOk; }
    int32_t wheel(float) override { return kResultOk; }
    int32_t keyDown(int8_t character, uint8_t virtualKey, uint8_t modifiers) override;
    int32_t sizeChanged(const ViewRect* rect) override;
    int32_t focusChanged(bool state) override;
    int32_t getSize(ViewRect* rect) override;
    int32_t setFrame(IPlugFrame* frame) override;
    int32_t keyUp(int8_t character, uint8_t virtualKey, uint8_t modifiers) override;

    // Hands the view over with its reference and forgets it.
    UView* takeView();
    UView* getView() const { return view; }
    UChildWindow* getChildWindow() const { return childWindow; }

private:
    UChildWindow* childWindow = nullptr;
    UView* view;
    IPlugFrame* frame = nullptr;
};
