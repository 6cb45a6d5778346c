#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/iplugview.h"
#include "sampler/pluginui/uhostplugview.h"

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

// A toolkit view for a component's view, taking over the reference that
// comes with it: a lent toolkit view comes back as itself, anything else is
// hosted by a new UPlugView sized by the view's wish. Null for null.
UView* wrapPlugView(IPlugView* plugView);

// The pointer form of a window of the windowing layer, as attachToWindow takes it.
void* plugWindowHandle(uint64_t platformWindow);
uint64_t plugWindowId(void* handle);
