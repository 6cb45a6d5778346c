#pragma once
#include "framework/base/urect.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <string>
#include <vector>

class UDriverLog;

// The root of a view-tree scene: it stands for a window until windows exist.
// It draws on the scene's device, counts as shown, draws at once unless
// deferred, and collects what its tree invalidates (window coordinates).
class UDriverRootView : public UView
{
public:
    UDriverRootView(UDrawDevice* device, int32_t width, int32_t height);

    bool isVisible() const override { return flags & kVisible; }
    bool isUpdateDeferred() const override { return deferred; }
    bool addWindowOffset(FTypes::Point& p) const override;
    bool invalidRect(const FTypes::Rect& r) override;
    bool validRect(const FTypes::Rect& r) override;

    // The deferred road: background, then every view that meets the update
    // rectangle, bottom to top. Each view's draw goes to the log as
    // "draw NAME left top right bottom" with its update rectangle in its frame coordinates.
    void drawUpdate(const FTypes::Rect& update, UDriverLog& log);

    void setDeferred(bool state) { deferred = state; }
    const std::vector<URect>& getInvalidRects() const { return invalid; }
    void clearInvalidRects() { invalid.clear(); }

private:
    bool deferred = false;
    std::vector<URect> invalid;
};

// Logs what a control's value tells its target, with the clock:
// "value NAME VALUE at TICKS".
class UDriverValueTarget : public CmObject
{
public:
    UDriverValueTarget(const std::string& name, UDriverLog& log)
        : name(name)
        , log(&log)
    {
    }
    void update(CmObject* sender, int32_t message) override;

protected:
    std::string name;
    UDriverLog* log;
};
