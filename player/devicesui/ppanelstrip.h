#pragma once
#include "framework/gui/views/upanel.h"
#include "framework/gui/windows/uwindowfactory.h"

#include <cstdint>

class UView;
class UWindow;

// The floating "Devices" window with one button per registered panel.
class PPanelStrip : public UPanel
{
    CM_DECLARE_IDENTITY(PPanelStrip, UPanel)
public:
    static constexpr int32_t kFirstTag = 1000;

    PPanelStrip();
    PPanelStrip(const PPanelStrip& other) = default;
    PPanelStrip* clone() const override { return new PPanelStrip(*this); }

    // A button's value: toggles its panel.
    void update(CmObject* sender, int32_t message) override;
    UView* getColumn() const { return column; }

private:
    UView* column = nullptr;
};

// Lets the window manager find and re-create the strip.
class PPanelStripFactory : public UWindowFactory
{
    CM_DECLARE_IDENTITY(PPanelStripFactory, UWindowFactory)
public:
    PPanelStripFactory() = default;
    PPanelStripFactory(const PPanelStripFactory& other) = default;
    PPanelStripFactory* clone() const override { return new PPanelStripFactory; }

    const char* getFactoryId() override { return "PPanelStrip"; }
    bool isFactoryOf(UWindow* window) override;
    bool includeInLayouts(UWindow* window, CmObject*) override { return isFactoryOf(window); }
    UWindow* createWindow(CmObject* context) override;
};
