#pragma once
#include "framework/gui/skins/ucolorthemeview.h"
#include "framework/gui/views/upanel.h"

// The editor's window: the current theme's view and a Close button. Closes
// itself when the skin changes.
class UColorThemePanel : public UPanel, public ISkinDependent
{
public:
    UColorThemePanel();
    UColorThemePanel(const UColorThemePanel& other);
    UColorThemePanel* clone() const override { return new UColorThemePanel(*this); }

    void update(CmObject* sender, int32_t message) override;
    void skinChanged() override;
    UColorThemeView* getThemeView() const;

    CM_DECLARE_IDENTITY(UColorThemePanel, UPanel)
};
