/*
 * Declares the manipulator that carries a resize from press to release: construct it with edges
 * and limits, add further objects or a common limit, then call track and, after it, perform. The
 * rectangles and deltas can be read while hooks are being notified as well as afterwards.
 */
#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/editor/gmanipulator.h"

#include <cstdint>

class GManipulator;
class GViewer;

// Drags edges of an object (and of the selected ones) with rubber bands;
// the release sends "Edit" / "Size" with the new and old rectangles.
class GSizeManipulator : public GManipulator
{
    CM_DECLARE_IDENTITY(GSizeManipulator, GManipulator)
public:
    // The low four bits name edges and can be combined, such as 0xC for the bottom right corner.
    // GSizeTool passes its own edge bits here unchanged, so these values must stay in step with
    // it.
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
    // Takes the place of limit while the "Common Position" keys are held.
    URect commonLimit;
    CmObject* object = nullptr;
    CmArray additional;
    CmArray* bands = nullptr;
};
