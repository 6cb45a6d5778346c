#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/iplugview.h"

#include <cstdint>

class UChildWindow;

// A toolkit view that hosts a component's own view: it passes on attachment
// to the window, idle time, wheel, keys, focus and size changes, and lets
// the component's view ask for a new size through its IPlugFrame face.
// Main thread only.
class UPlugView : public UView, public IPlugFrame
{
    CM_DECLARE_CLASS_ABSTRACT(UPlugView, UView)
public:
    // Takes over the reference that comes with the plug view.
    UPlugView(const FTypes::Rect& frame, const char* name, IPlugView* plugView);
    UPlugView(const UPlugView&) = delete;
    UPlugView& operator=(const UPlugView&) = delete;
    ~UPlugView() override;
    // A copy would share the plug view without a reference of its own.
    UPlugView* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // "Idle" and "Wheel"; nothing else is taken.
    int32_t receiveMessage(FMessage* message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    void onBlur() override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    // The hosted view asks for a new width and height: the view and every
    // ancestor grow by the difference, the ancestors' other subviews stay.
    int32_t resizeView(IPlugView* view, const ViewRect* rect) override;

    IPlugView* getPlugView() const { return plugView; }
    bool isPlugAttached() const { return plugAttached; }

private:
    // The plug view's extended face with a reference, or null.
    IPlugView2* queryPlugView2() const;

    IPlugView* plugView;
    bool plugAttached = false;
};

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

// A toolkit view for a component's view, taking over the reference that
// comes with it: a lent toolkit view comes back as itself, anything else is
// hosted by a new UPlugView sized by the view's wish. Null for null.
UView* wrapPlugView(IPlugView* plugView);

// The pointer form of a window of the windowing layer, as attachToWindow takes it.
void* plugWindowHandle(uint64_t platformWindow);
uint64_t plugWindowId(void* handle);
