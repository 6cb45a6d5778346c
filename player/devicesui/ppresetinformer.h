#pragma once
#include "framework/base/fstring.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"

#include <cstdint>

class PDeviceNode;
class PPresetBank;

// One preset as a tree entry: its bank (not retained), name and local index.
class PBrowsePreset : public CmObject
{
    CM_DECLARE_CLASS(PBrowsePreset, CmObject)
public:
    PBrowsePreset() = default;
    PBrowsePreset(PPresetBank* bank, const char* name, int32_t index);
    PBrowsePreset(const PBrowsePreset& other) = default;

    PPresetBank* bank = nullptr;
    FString name;
    int32_t index = 0;
};

// The tree of a device's preset banks: banks, their sub-banks and presets.
class PPresetInformerBase : public GTreeInformer
{
    CM_DECLARE_CLASS_UNREGISTERED(PPresetInformerBase, GTreeInformer)
public:
    PPresetInformerBase(CmObject* root, uint32_t flags);
    PPresetInformerBase(const PPresetInformerBase& other);
    ~PPresetInformerBase() override;

    bool getObjectName(CmObject* object, FString& name) override;
    int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon) override;
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;

    // The node presets of the entry are loaded into.
    virtual PDeviceNode* findDeviceNode(GTreeEntry* entry);
    PPresetBank* findBank(GTreeEntry* entry);
    bool loadBrowsePreset(GTreeEntry* entry);
    bool isCurrentPreset(GTreeEntry* entry);

protected:
    // Sub-banks, then one PBrowsePreset per preset, each with a reference.
    void addBankChildren(PPresetBank* bank, CmContainer& list);
    CmObject* root = nullptr;
};

// The editable tree of the bank editor; edits follow the "Enable Edit" box.
class PDeviceBankInformer : public PPresetInformerBase
{
    CM_DECLARE_CLASS_UNREGISTERED(PDeviceBankInformer, PPresetInformerBase)
public:
    explicit PDeviceBankInformer(PDeviceNode* device);
    PDeviceBankInformer(const PDeviceBankInformer& other) = default;

    void setEditable(bool on);
    bool isEditable() const { return editable; }

    bool renameObject(CmObject* object, const char* newName) override;
    bool canRename(CmObject* object) override;
    // 1 deleted, -1 refused (not editable, entries of different parents, nothing removed).
    int32_t deleteEntries(CmContainer& entries) override;

private:
    bool editable = false;
};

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

// Accepts the entry of the current preset.
class ActivePresetFilter : public GTreeFilter
{
public:
    explicit ActivePresetFilter(PPresetInformerBase* informer)
        : informer(informer)
    {
    }
    bool matches(GTreeEntry* entry) override { return informer && informer->isCurrentPreset(entry); }

private:
    PPresetInformerBase* informer;
};

// Case-insensitive containment.
bool presetNameMatches(const char* name, const char* filter);
