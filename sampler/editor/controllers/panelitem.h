#pragma once
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"

#include <vector>

class UBaseView;
class UValue;
class VstPanelController;

// One floating panel: a skin template shown in a window of its own, opened
// and closed through its two-state value (1 while open).
class PanelItem : public CmObject
{
    CM_DECLARE_IDENTITY(PanelItem, CmObject)
public:
    static constexpr uint32_t kDefaultWindowStyle = 8402;

    PanelItem(VstPanelController* owner, const char* name, IController* controller, uint32_t windowStyle);
    ~PanelItem() override;
    PanelItem(const PanelItem&) = delete;
    PanelItem& operator=(const PanelItem&) = delete;
    PanelItem* clone() const override { return nullptr; }

    UValue* stateValue = nullptr;
    FString name;
    IController* controller = nullptr;
    UBaseView* view = nullptr;
    uint32_t windowStyle = kDefaultWindowStyle;
    VstPanelController* owner = nullptr;
};
