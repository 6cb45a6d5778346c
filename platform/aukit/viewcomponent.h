#pragma once
#include "platform/aukit/kittypes.h"

// The base of a unit's editor view component. The host connects it to the
// unit it shows and asks it to build its contents at an offset in the host's
// window. Main thread.
namespace platform::aukit {

class ViewComponent
{
public:
    explicit ViewComponent(ComponentInstance* instance) : instance(instance) {}
    virtual ~ViewComponent() = default;
    ViewComponent(const ViewComponent&) = delete;
    ViewComponent& operator=(const ViewComponent&) = delete;

    virtual void PostConstructor() {}
    // Builds the view's contents; the connected unit is set.
    virtual Status CreateUI(float x, float y) = 0;

    MusicDevice* GetEditUnit() const { return unit; }
    // The native id of the host window the view shows in; 0 before CreateUI.
    uint64_t GetHostWindow() const { return hostWindow; }
    ComponentInstance* GetComponentInstance() const { return instance; }

    Status dispatch(ComponentCall& call)
    {
        switch (call.selector) {
        case kSelectCanDo:
            return call.id == uint32_t(uint16_t(kSelectCreateView)) ? 1 : 0;
        case kSelectVersion:
            return 0;
        case kSelectCreateView:
            unit = call.unit;
            hostWindow = call.window;
            return CreateUI(call.x, call.y);
        default:
            return kUnimplemented;
        }
    }

private:
    ComponentInstance* instance;
    MusicDevice* unit = nullptr;
    uint64_t hostWindow = 0;
};

} // namespace platform::aukit
