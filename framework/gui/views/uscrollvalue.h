#pragma once
#include "framework/gui/values/uintvalue.h"

#include <cstdint>

// Snaps scroll positions to units (rows of varying height, say). Mode 0: the
// allowed position for a requested one; 1: the start of the unit at or
// before it; 2: the start of the next unit.
class IScrollPositionMapper
{
public:
    virtual ~IScrollPositionMapper() = default;
    virtual int32_t mapPosition(int32_t position, int32_t mode) = 0;
};

// One scrolling axis: the position in scroll units within its range, the
// size of the visible part (-1 unknown), a line and a page step, and the
// throttle of repeated automatic scrolling. Scroll views, bars, the wheel and
// page keys all move a position only through this value. Main thread.
class UScrollValue : public UIntValue
{
public:
    UScrollValue();
    UScrollValue(const UScrollValue& other) = default;

    // Through the mapper (mode 0) when one is installed and the position changes.
    void setValue(int32_t position) override;
    int32_t getViewSize() const { return viewSize; }
    // Announces a change only when the size differs.
    void setViewSize(int32_t size);
    // With a mapper: the size of the unit at the current position.
    int32_t getLineStep() const;
    int32_t getPageStep() const { return pageStep; }
    // Stored as 1 when not positive; no notice.
    void setLineStep(int32_t step) { lineStep = step > 0 ? step : 1; }
    void setPageStep(int32_t step) { pageStep = step > 0 ? step : 1; }
    // Not owned.
    void setPositionMapper(IScrollPositionMapper* mapper) { positionMapper = mapper; }
    IScrollPositionMapper* getPositionMapper() const { return positionMapper; }
    // Whether a repeated automatic step is due on the controller's clock; the
    // next one is due after 50 ms at speed 1 and 500 ms at speed 0.
    bool checkRepeat(double speed);

    CM_DECLARE_CLASS(UScrollValue, UIntValue)

private:
    int32_t viewSize = -1;
    int32_t lineStep = 0;
    int32_t pageStep = 0;
    IScrollPositionMapper* positionMapper = nullptr;
    uint32_t repeatDue = 0;
    uint32_t repeatInterval = 0;
};
