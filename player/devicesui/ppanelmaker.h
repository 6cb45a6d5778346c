#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/windows/uwindowfactory.h"
#include "player/devices/pstudio.h"
#include "player/devicesui/ppanelstrip.h"

#include <cstdint>
#include <vector>

class UMenu;
class UView;

// One registered device panel: makes its view on request and is the window
// factory through which the window manager finds and re-creates it.
class PPanelMaker : public UWindowFactory
{
    CM_DECLARE_IDENTITY(PPanelMaker, UWindowFactory)
public:
    using CreateView = CmObject* (*)(int32_t argument);

    PPanelMaker(const char* name, int32_t argument, CreateView createView, bool translateTitle);
    PPanelMaker(const PPanelMaker& other);
    ~PPanelMaker() override;
    PPanelMaker* clone() const override { return new PPanelMaker(*this); }

    const char* getFactoryId() override { return name.text(); }
    bool isFactoryOf(UWindow* window) override;
    bool includeInLayouts(UWindow*, CmObject*) override { return true; }
    UWindow* createWindow(CmObject* context) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t compare(const CmObject* other) const override;

    // Closes the open view's window and leaves the window manager.
    void closeView();
    UWindow* getWindow() const;

    const FString& getName() const { return name; }
    int32_t getArgument() const { return argument; }
    bool translatesTitle() const { return translateTitle; }
    UView* getView() const { return view; }

private:
    friend class PDevicePanels;
    FString name;
    int32_t argument = 0;
    UView* view = nullptr;
    CreateView createView = nullptr;
    bool translateTitle = false;
};

// The studio's device panels: registered makers, the strip, the panel menu
// and the listeners told when a panel window opens or closes ("Device Panel
// OpenClose"). Installed as the studio's panel face. Main thread.
class PDevicePanels : public CmObject, public IStudioPanels
{
public:
    static constexpr int32_t kMenuTagBase = 0x12000;

    PDevicePanels();
    ~PDevicePanels() override;

    bool registerPanel(const char* name, int32_t argument, PPanelMaker::CreateView createView, bool translateTitle);
    // A null name matches any name.
    bool unregisterPanel(const char* name, int32_t argument);
    int32_t countPanels() const { return int32_t(panels.size()); }
    bool getPanelName(int32_t index, FTypes::String& out) const;
    UWindow* getPanelWindow(const char* name) const;
    void buildPanelMenu(UMenu* menu);
    UWindow* openPanel(PPanelMaker* maker, bool show);
    UWindow* togglePanelAt(int32_t index);
    UWindow* togglePanelNamed(const char* name);
    void panelClosed(PPanelMaker* maker);
    void addPanelListener(CmObject* listener);
    void removePanelListener(CmObject* listener);
    PPanelStrip* getPanelStrip() const { return panelStrip; }
    PPanelMaker* getMaker(int32_t index) const;

    // IStudioPanels.
    void togglePanel(int32_t index) override { togglePanelAt(index); }
    void togglePanel(const char* name) override { togglePanelNamed(name); }
    void showPanelStrip() override;
    void closePanelStrip() override;
    void removeAllPanels() override;

    void update(CmObject* sender, int32_t message) override;

private:
    void rebuildStrip();
    void tellListeners(PPanelMaker* maker, UWindow* window);

    std::vector<PPanelMaker*> panels;
    std::vector<CmObject*> panelListeners;
    PPanelStrip* panelStrip = nullptr;
};

// The panels of the studio, made on first use and installed into it.
PDevicePanels* getDevicePanels();
// Drops the panels (tests start over).
void resetDevicePanels();

// The name of a standard channel-strip or transport value; empty for other ids.
const char* standardValueName(int32_t id);
