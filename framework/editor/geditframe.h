#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>

class GEditController;
class GEditUnitController;
class GViewer;

// The main view of a unit: a click or a context-menu request in it makes the
// unit active; the viewers placed inside it join the unit.
class GEditFrame : public UView
{
    CM_DECLARE_IDENTITY(GEditFrame, UView)
public:
    GEditFrame() = default;
    GEditFrame(const FTypes::Rect& rect, GEditUnitController* unit);
    GEditFrame(const GEditFrame& other) = default;
    GEditFrame* clone() const override { return new GEditFrame(*this); }

    GEditUnitController* getUnitController() const { return unit; }
    GEditController* getEditController() const;
    bool onMouseDown(const FTypes::Point& p) override;
    int32_t receiveMessage(FMessage* message) override;
    GViewer* findViewerUnderMouse();

private:
    GEditUnitController* unit = nullptr;
};
