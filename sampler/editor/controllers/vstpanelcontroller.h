#pragma once
#include "framework/core/fcontroller.h"
#include "framework/base/fstring.h"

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

// Opens and closes the editor's floating panels ("panels"). A skin switch
// bound to a panel's name toggles it and shows its state; closing a
// panel's window by hand turns the switch off. Main thread.
class VstPanelController : public FController
{
    CM_DECLARE_IDENTITY(VstPanelController, FController)
public:
    VstPanelController() = default;
    // Closes every panel, then lets the items go.
    ~VstPanelController() override;
    VstPanelController* clone() const override { return nullptr; }

    // A window style of 0 takes the default.
    void addPanel(const char* name, IController* controller, uint32_t windowStyle = 0);
    // False when no panel has the name; true otherwise, also when it was
    // open or could not be opened.
    bool showPanel(const char* name);
    void closeAllPanels(bool refresh);
    bool isPanelOpen(const char* name) const;
    int32_t countPanels() const { return int32_t(items.size()); }

    // The first panel's state value, which then reports to this controller.
    CmObject* findValue(const char* name) override;
    void update(CmObject* sender, int32_t message) override;
    // "showPanel" with the text "name".
    int32_t receiveMessage(FMessage* message) override;

private:
    PanelItem* findItem(const char* name) const;
    bool openPanel(PanelItem* item);
    void closePanel(PanelItem* item, bool refresh);

    std::vector<PanelItem*> items;
};
