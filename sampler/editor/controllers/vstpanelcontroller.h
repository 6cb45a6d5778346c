#pragma once
#include "framework/core/fcontroller.h"
#include "framework/base/fstring.h"
#include "sampler/editor/controllers/panelitem.h"

#include <vector>

class UBaseView;
class UValue;
class VstPanelController;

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
