#pragma once
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"

#include <cstdint>
#include <vector>

class UCustomGroupView;
class UWindowController;

// The controller of a floating item's window: answers "isFloatingItem" and
// "floating", adds the customise menu to the window's context menu and
// passes everything else on to the settings. Closes its window when the
// settings go.
class UFloatingItemController : public CmObject, public UDelegatingController
{
public:
    explicit UFloatingItemController(UExtCustomViewSettings* settings = nullptr);
    UFloatingItemController(const UFloatingItemController&) = delete;
    UFloatingItemController& operator=(const UFloatingItemController&) = delete;
    ~UFloatingItemController() override;
    UFloatingItemController* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    int32_t notify(FMessage* message) override;
    bool checkCondition(const char* term) override;
    IController* getController(const char* name) override;
    void update(CmObject* sender, int32_t message) override;

    UExtCustomViewSettings* getSettings() const { return settings; }

    CM_DECLARE_IDENTITY(UFloatingItemController, CmObject)

private:
    UExtCustomViewSettings* settings = nullptr;
    UWindowController* windowController = nullptr;
};
