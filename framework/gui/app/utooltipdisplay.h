#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fcontroller.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/app/utooltips.h"

#include <climits>
#include <cstdint>
#include <vector>

class UStringValue;
class UView;
class UWindow;

// A display that offers the tooltip of the view under the pointer as the
// text value "tipValue", for a status line of a skin. It registers itself
// with the collection and follows the pointer on idle passes.
class UToolTipDisplay : public FController, public IToolTipDisplay
{
    CM_DECLARE_IDENTITY(UToolTipDisplay, FController)
public:
    UToolTipDisplay();
    // A copy follows the same view but is not registered.
    UToolTipDisplay(const UToolTipDisplay& other);
    ~UToolTipDisplay() override;
    UToolTipDisplay* clone() const override { return new UToolTipDisplay(*this); }

    void tipViewChanged(UView* source, const FTypes::Point& p, UView* tipView) override;
    void releaseView() override;
    int32_t receiveMessage(FMessage* message) override;
    void update(CmObject* sender, int32_t message) override;
    // The point in the tracked view's coordinates; subclasses may compose another text.
    virtual void updateText(const FTypes::Point& p);
    CmObject* findValue(const char* name) override;

    // Only notifications from this view are taken; null takes all.
    void setSourceFilter(UView* view) { sourceFilter = view; }
    UView* getTrackedView() const { return trackedView; }
    UStringValue* getTipValue() const { return tipText; }
    const char* getText() const;

private:
    UView* sourceFilter = nullptr;
    UStringValue* tipText = nullptr;
    UView* trackedView = nullptr;
    FTypes::Point lastPosition;
    bool idleRegistered = false;
    bool registered = false;
};
