#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/editor/gmanipulator.h"

#include <cstdint>

class GManipulator;
class GSelection;
class GViewer;
class URubberBand;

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
