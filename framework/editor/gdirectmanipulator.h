#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fattributeset.h"
#include "framework/editor/glinemanipulator.h"
#include "framework/editor/gmanipulator.h"
#include "framework/gui/views/utransparentwindow.h"

#include <cstdint>

class FString;
class GManipulator;
class GSelection;
class GViewer;
class UDrawPort;
class URubberBand;
class UView;

// Hands every mouse step to the viewer, which changes its objects at once.
class GDirectManipulator : public GManipulator
{
    CM_DECLARE_IDENTITY(GDirectManipulator, GManipulator)
public:
    enum : int32_t {
        kScroll = 0x1,
        kFreeVertical = 0x2,
        kFreeHorizontal = 0x4,
        kSnap = 0x8,
        kAxisLock = 0x10,
    };

    GDirectManipulator() = default;
    GDirectManipulator(GViewer* viewer, const UPoint& press, int32_t options, int32_t userValue);
    GDirectManipulator(const GDirectManipulator& other) = default;
    GDirectManipulator* clone() const override { return new GDirectManipulator(*this); }

    bool track() override;

    int32_t getOptions() const { return options; }
    int32_t getUserValue() const { return userValue; }

private:
    int32_t userValue = 0;
    int32_t options = 0;
    UPoint offset;
};
