#pragma once
#include "player/devicesui/ppresetinformer.h"

#include <cstdint>

// The browser's tree: a filter narrows it to banks and presets whose names
// contain the text (any case); a matching bank shows all its presets.
class PPresetChoiceInformer : public PPresetInformerBase
{
    CM_DECLARE_CLASS_UNREGISTERED(PPresetChoiceInformer, PPresetInformerBase)
public:
    // Takes the idle pass while it lives.
    PPresetChoiceInformer(PPresetBank* bank, PDeviceNode* node);
    PPresetChoiceInformer(const PPresetChoiceInformer& other);
    ~PPresetChoiceInformer() override;

    // The filter every browser shares while the program runs.
    static const FString& getFilter();
    void setFilter(const char* text);

    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    PDeviceNode* findDeviceNode(GTreeEntry* entry) override;
    // The filter field's value: its text becomes the filter.
    void update(CmObject* sender, int32_t message) override;

    int32_t countVisiblePresets(PPresetBank* bank);
    // A new PBrowsePreset, or null.
    PBrowsePreset* getVisiblePreset(PPresetBank* bank, int32_t n);
    // The entry of the node's current preset, or null.
    GTreeEntry* findActivePreset();
    // Opens the tree as far as the filter asks (the top level without one,
    // everything with one), selects and reveals the current preset's entry
    // (else the first entry) in every viewer, then posts "WantFocus".
    void showActivePreset();

    // Selection moves load a preset 100 ms after the last one and open a
    // folder after 600 ms; the idle pass checks.
    static constexpr int32_t kLoadDelay = 100;
    static constexpr int32_t kOpenDelay = 601;
    void selectionChanged(CmObject* viewer) override;
    void noteSelectionChange(int32_t now);
    // "Idle": one idle step at the controller's clock over the viewers' first
    // selected entry. "WantFocus": the viewers take the keyboard focus in turn.
    int32_t receiveMessage(FMessage* message) override;
    // A double click on an entry (a single one only selects: the idle pass
    // loads after the pause).
    bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind) override;
    // True when something was loaded or opened.
    bool idleStep(int32_t now, GTreeEntry* selected);
    bool isSelectionPending() const { return selectionPending; }
    // A click on an entry: the current preset closes the browser; another
    // loads (and with a double click closes); a folder opens or closes.
    bool entryClicked(GTreeEntry* entry, bool doubleClick);
    // Posts "closeWindow" to the first viewer's window.
    void closeBrowser();
    int32_t countCloseRequests() const { return closeRequests; }

private:
    GTreeEntry* firstSelectedEntry();
    // Redraws the viewers; with sizes also their content sizes.
    void refreshViewers(bool sizes);
    bool selectionPending = false;
    int32_t lastInput = 0;
    int32_t closeRequests = 0;
    bool isNamedByFilter(PPresetBank* bank);
    void collectMatching(PPresetBank* bank, CmContainer& list);
    PPresetBank* rootBank() const;

    PDeviceNode* node = nullptr;
};
