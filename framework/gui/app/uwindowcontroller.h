#pragma once
#include "framework/core/fcontroller.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <memory>

class IWindowShape;
class UIntValue;
class UStringValue;
class UValue;
class UWindow;

// The controller of a window: offers its standard values by name to the
// views built from the skin and turns their changes into window operations,
// and window messages back into value changes.
class UWindowController : public FController
{
public:
    UWindowController();
    UWindowController(const UWindowController& other);
    ~UWindowController() override;

    int32_t notify(FMessage* message) override;
    CmObject* findValue(const char* name) override;
    virtual UWindow* getWindow();
    void update(CmObject* sender, int32_t message) override;
    UWindowController* clone() const override { return new UWindowController(*this); }

    void setOwner(IController* c) { owner = c; }
    IController* getOwner() const { return owner; }
    UValue* getMaximizeValue() const { return maximize; }

    CM_DECLARE_IDENTITY(UWindowController, FController)

protected:
    UValue* minimize = nullptr;
    UValue* maximize = nullptr;
    UValue* closeValue = nullptr;
    UStringValue* titleValue = nullptr;
    UIntValue* opacity = nullptr;
    IController* owner = nullptr;
};
