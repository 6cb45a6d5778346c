#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/ihostview.h"
#include "sampler/pluginui/udrawcontext.h"
#include "sampler/pluginui/uhostpolygon.h"

#include <cstdint>

class UDrawDevice;

// A toolkit view that hosts one object of a component: the object draws
// through a drawing context and hears clicks, keys, wheel, focus, idle,
// attachment and size changes. Made by id through the host classes; owned by
// its parent view once placed. Main thread only.
class UHostView : public UView, public IHostView, public IHostView2, public IScheme
{
    CM_DECLARE_CLASS_ABSTRACT(UHostView, UView)
public:
    UHostView();
    UHostView(const UHostView&) = delete;
    UHostView& operator=(const UHostView&) = delete;
    ~UHostView() override;
    // A copy would share the hosted object without a reference of its own.
    UHostView* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // The toolkit's side.
    bool draw(const FTypes::Rect& update) override;
    using UView::redrawRect;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    int32_t receiveMessage(FMessage* message) override;
    void onFocus() override;
    void onBlur() override;
    void onIdle(int64_t now) override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    // The component's side.
    int32_t setHostedView(FUnknown* view) override;
    using UView::invalidRect;
    int32_t invalidRect(const ViewRect* rect) override;
    int32_t redrawRect(const ViewRect* rect) override;
    using UView::getMouseButtons;
    int32_t getMouseButtons(int32_t* buttons) override;
    using UView::getMousePosition;
    int32_t getMousePosition(int32_t* x, int32_t* y) override;
    using UView::getScheme;
    int32_t getScheme(IScheme** scheme) override;
    using UView::localToWindow;
    int32_t localToWindow(ViewPoint* point) override;
    using UView::localToGlobal;
    int32_t localToGlobal(ViewPoint* point) override;
    int32_t getColor(const char* name, uint32_t* rgb) override;
    int32_t getMetric(const char* name, int32_t* metric) override;
    int32_t getFontByName(const char* name, FUnknown** font) override;

    FUnknown* getHostedView() const { return hostedView; }

private:
    // The hosted object's interface of that id with a reference, or null.
    template <class T>
    T* askHosted() const;

    FUnknown* hostedView = nullptr;
    bool hostedAttached = false;
};
