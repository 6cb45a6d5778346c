#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fattributeset.h"
#include "framework/editor/ginterpreter.h"
#include "framework/editor/gmanipulationhook.h"
#include "framework/editor/imanipulationtextprovider.h"
#include "framework/gui/views/utransparentwindow.h"

#include <cstdint>

class GSelection;
class GViewer;
class UDrawPort;
class URubberBand;
class UView;

// One mouse gesture in a viewer from the press to the release: a tool makes
// it, the viewer runs track, has it committed and deletes it. Main thread.
class GManipulator : public CmObject, public FAttributeSet
{
    CM_DECLARE_IDENTITY(GManipulator, CmObject)
public:
    enum : uint16_t { kBracket = 0x1 };
    enum : int32_t {
        kPhaseStart = 1,
        kPhaseStep = 2,
        kPhaseEnd = 3,
    };

    GManipulator() = default;
    GManipulator(GViewer* viewer, const UPoint& press = UPoint(), GSelection* selection = nullptr);
    GManipulator(const GManipulator& other);
    GManipulator& operator=(const GManipulator&) = delete;
    ~GManipulator() override;
    GManipulator* clone() const override { return new GManipulator(*this); }

    // Until the button is released: true when the manipulation happened.
    virtual bool track() { return true; }
    virtual bool perform();
    virtual GViewer* getViewer() { return viewer; }
    virtual void setViewer(GViewer* v) { viewer = v; }
    virtual bool isSnapEnabled() { return true; }

    // The manipulator owns the hook.
    void addHook(GManipulationHook* hook);
    void notify(const UPoint& where, int32_t phase, bool tellViewer);
    // Shows (phase 2) or takes away (phase 3) the string-feedback labels.
    void notifyLabels(bool show, const UPoint& where);
    // A new port (the caller releases it) over the view, or over the viewer.
    UDrawPort* getOverlayPort(UView* view);
    void eraseOverlay(const FTypes::Rect& r, UView* view);

    int32_t getPhase() const { return phase; }
    const UPoint& getPressPoint() const { return pressPoint; }
    GSelection* getSelection() const { return selection; }
    const CmArray& getHooks() const { return hooks; }
    // The viewer's held modifier bits now.
    static int32_t heldModifiers();
    // One step of a tracking loop: false once the button is up or the loop must stop.
    static bool trackStep(GViewer* viewer);

    GInterpreter* interpreter = nullptr;
    uint16_t manipulatorFlags = 0;

protected:
    GViewer* viewer = nullptr;
    GSelection* selection = nullptr;
    UPoint pressPoint;
    CmArray hooks;
    int32_t phase = 0;
    UOverlayDrawing overlay;
};

// The classes made on this one, for the callers of this header.
#include "framework/editor/gcrosshaircursormaniphook.h"
#include "framework/editor/gdirectmanipulator.h"
#include "framework/editor/glinemanipulator.h"
#include "framework/editor/gnullmanipulator.h"
#include "framework/editor/gselectmanipulator.h"
#include "framework/editor/gsizemanipulator.h"
#include "framework/editor/gstringfeedbackmaniphook.h"
