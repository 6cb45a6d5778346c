#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/controllers/vsnavigation.h"

#include <map>

class VstSample;
class VstSamplerPatch;

// The key-zone page ("keyzones"): makes the key-zone view ("keyzones") and
// the macro page's small copy ("macroKeyzones"), keeps the view's scroll and
// zoom in a navigation, hands that area to the view and the keyboard,
// remembers it and the key-zone lock per program, and forwards the editor's
// zone commands to the view. Main thread.
class VsKeyZonesController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsKeyZonesController, VsEditorController)
public:
    explicit VsKeyZonesController(BriselEditor* editor);
    ~VsKeyZonesController() override;
    VsKeyZonesController(const VsKeyZonesController&) = delete;
    VsKeyZonesController& operator=(const VsKeyZonesController&) = delete;
    VsKeyZonesController* clone() const override { return nullptr; }

    CmObject* findValue(const char* name) override;
    IController* getController(const char* name) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;

    VsNavigation* getNavigation() const { return navigation; }
    // The area of the view as the navigation now gives it.
    const VsNavigation::Area& getViewArea() const { return viewArea; }
    // Takes the current program's stored area.
    void takeProgramArea();

    // A scroll or zoom the view asks for: the navigation takes it, which
    // hands it back to the view and the keyboard.
    void setKeyZoneNavigation(const NavigationState& state);

    // Forwarders of the editor's zone commands; nothing without a view.
    void setLocked(bool on);
    void setProgramLocked(const VstSamplerPatch* program, bool on)
    {
        locks[program] = on;
        setLocked(on);
    }
    bool isLockedNow() const { return locked; }
    bool isLocked(VstSamplerPatch* program) const;
    void setPatternFill(bool on);
    void redraw();
    int32_t getRedrawCount() const { return redraws; }
    bool fitToZone(VstSamplerPatch* program, VstSample* zone);
    void moveSelectedZones(VstSamplerPatch* program, int32_t keyDelta, int32_t velocityDelta, bool moveRoots);
    void shiftSelectedZoneEdges(VstSamplerPatch* program, int32_t lowKey, int32_t highKey, int32_t lowVelocity,
                                int32_t highVelocity);
    bool wheel(const UPoint& where, float distance);
    IKeyZonesView* getKeyZonesView() const { return keyZonesView; }

private:
    void applyNavigation();

    VsNavigation* navigation;
    VsNavigation::Area viewArea;
    std::map<const VstSamplerPatch*, VsNavigation::Area> areas;
    std::map<const VstSamplerPatch*, bool> locks;
    IKeyZonesView* keyZonesView = nullptr;
    CControl* keyZonesControl = nullptr;
    // What the view shows, kept here: the view is gone when it is stored.
    bool patternFill = true;
    bool locked = false;
    int32_t redraws = 0;
};
