#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/skins/ucustomviewlayouts.h"

#include <cstdint>
#include <vector>

class UCustomViewSettings;
class UExtCustomView;
class UIDescription;
class UMenu;
class UValue;
class UValueContainer;

// A custom view whose settings are the layout the user chose among the
// layouts; its context menu offers the "Layout" menu as well.
class UExtCustomView : public UCustomView
{
public:
    // The layouts gain a reference.
    UExtCustomView(UCustomViewLayouts* layouts, IController* controller, const FTypes::Rect& frame);
    UExtCustomView(const UExtCustomView&) = delete;
    UExtCustomView& operator=(const UExtCustomView&) = delete;
    ~UExtCustomView() override;
    UExtCustomView* clone() const override { return nullptr; }

    int32_t receiveMessage(FMessage* message) override;
    UCustomViewLayouts* getLayouts() const { return layouts; }

    CM_DECLARE_IDENTITY(UExtCustomView, UCustomView)

private:
    UCustomViewLayouts* layouts = nullptr;
};
