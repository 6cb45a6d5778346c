#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fattributeset.h"
#include "framework/gui/views/utransparentwindow.h"

#include <cstdint>

class FString;
class GManipulator;
class GSelection;
class GViewer;
class UDrawPort;
class URubberBand;
class UView;

// Commits a finished manipulation in place of the viewer or the tool.
class GInterpreter
{
public:
    virtual ~GInterpreter() = default;
    virtual bool interpret(GManipulator* manipulator) = 0;
};

// Told every step of a manipulation; the manipulator owns its hooks.
class GManipulationHook : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(GManipulationHook, CmObject)
public:
    GManipulationHook() = default;
    GManipulationHook(const GManipulationHook&) = default;
    virtual void onManipulation(GManipulator* /*manipulator*/, const UPoint& /*where*/) {}
};

// The text a string-feedback label shows for a point.
class IManipulationTextProvider
{
public:
    virtual ~IManipulationTextProvider() = default;
    virtual bool getText(UView* view, const UPoint& where, FString& text) = 0;
};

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

// A press that was handled at once: performed or not.
class GNullManipulator : public GManipulator, public GInterpreter
{
    CM_DECLARE_IDENTITY(GNullManipulator, GManipulator)
public:
    explicit GNullManipulator(bool performed = true);
    GNullManipulator(const GNullManipulator& other);
    GNullManipulator* clone() const override { return new GNullManipulator(*this); }

    bool perform() override { return wasPerformed(); }
    bool interpret(GManipulator*) override { return wasPerformed(); }
    virtual bool wasPerformed() const { return phase > 0; }
};

// A rubber band from the press point; on release the objects inside are
// selected, or toggled while Command is held.
class GSelectManipulator : public GManipulator
{
    CM_DECLARE_IDENTITY(GSelectManipulator, GManipulator)
public:
    GSelectManipulator() = default;
    GSelectManipulator(GViewer* viewer, const UPoint& press, GSelection* selection);
    // Shares the band; only the original deletes it.
    GSelectManipulator(const GSelectManipulator& other);
    ~GSelectManipulator() override;
    GSelectManipulator* clone() const override { return new GSelectManipulator(*this); }

    bool track() override;
    bool perform() override;
    virtual bool getRect(FTypes::Rect& out) const;

private:
    URubberBand* band = nullptr;
    bool ownsBand = false;
};

// Drags edges of an object (and of the selected ones) with rubber bands;
// the release sends "Edit" / "Size" with the new and old rectangles.
class GSizeManipulator : public GManipulator
{
    CM_DECLARE_IDENTITY(GSizeManipulator, GManipulator)
public:
    enum : int32_t {
        kLeft = 0x1,
        kTop = 0x2,
        kRight = 0x4,
        kBottom = 0x8,
        kSizeSelection = 0x10,
        kAlternative = 0x20,
        kNoSnapping = 0x40,
        kSnappedEdges = 0x80,
        kCancellable = 0x100,
    };

    GSizeManipulator() = default;
    GSizeManipulator(GViewer* viewer, const UPoint& press, int32_t options, const FTypes::Rect& objectRect,
                     const FTypes::Rect& limit, CmObject* object);
    GSizeManipulator(const GSizeManipulator& other);
    GSizeManipulator* clone() const override { return new GSizeManipulator(*this); }

    bool track() override;
    bool perform() override;
    bool isSnapEnabled() override;
    virtual void getNewRect(FTypes::Rect& out) const { out = newRect; }
    virtual void getOldRect(FTypes::Rect& out) const { out = oldRect; }

    void addObject(CmObject* object) { additional.add(object); }
    void setCommonLimit(const FTypes::Rect& r) { commonLimit = r; }
    int32_t getDeltaX() const;
    int32_t getDeltaY() const;
    static bool isCommonPositionDown();
    // The bands while tracking runs (null otherwise).
    const CmArray* getBands() const { return bands; }

private:
    int16_t bandOptions() const;

    int32_t options = 0;
    UPoint offset;
    UPoint pressCopy;
    URect oldRect;
    URect newRect;
    URect limit;
    URect commonLimit;
    CmObject* object = nullptr;
    CmArray additional;
    CmArray* bands = nullptr;
};

// The hooks and kinds made on these, for the callers of this header.
#include "framework/editor/gcrosshaircursormaniphook.h"
#include "framework/editor/gdirectmanipulator.h"
#include "framework/editor/glinemanipulator.h"
#include "framework/editor/gstringfeedbackmaniphook.h"
