#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/uview.h"

#include <string>
#include <vector>

class FPresetList;
class UPresetOptionMenu;
class UPresetListValue;
class UStringList;
class UValue;

// The controller through which views built from a skin find a preset value,
// its store, remove and rename actions and the preset menu control.
class UPresetController : public CmObject, public IController
{
    CM_DECLARE_IDENTITY(UPresetController, CmObject)
public:
    // Takes over the creator's reference to the value.
    explicit UPresetController(UPresetListValue* value);
    UPresetController(const UPresetController& other);
    ~UPresetController() override;
    UPresetController* clone() const override { return new UPresetController(*this); }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    // "store preset", "remove preset", "rename preset" and "preset list".
    CmObject* findValue(const char* name) override;
    // A preset option menu for a node named "preset control".
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;

    UPresetListValue* getPresetValue() const { return presetValue; }

private:
    UValue* makeAction(UValue*& slot);

    UPresetListValue* presetValue = nullptr;
    UValue* storeValue = nullptr;
    UValue* removeValue = nullptr;
    UValue* renameValue = nullptr;
};

// A framed group of a preset menu with "Store" and "Remove" buttons.
class UPresetView : public UView
{
    CM_DECLARE_IDENTITY(UPresetView, UView)
public:
    enum : int32_t {
        kStoreTag = 1000,
        kRemoveTag = 1001,
    };

    UPresetView(const FTypes::Point& position, UPresetListValue* value, bool large);
    // Over a new object-form value of the pool's in-memory list of that name.
    UPresetView(const FTypes::Point& position, CmObject* target, const char* listName, bool large);
    UPresetView(const UPresetView& other) = default;
    UPresetView* clone() const override { return new UPresetView(*this); }

    UPresetOptionMenu* getOptionMenu() const { return optionMenu; }
    void update(CmObject* sender, int32_t message) override;

    static FTypes::Rect sizeFor(bool large, int32_t m0, int32_t m1, int32_t m3);

private:
    void build(UPresetListValue* value, bool large);

    UPresetOptionMenu* optionMenu = nullptr;
};

// Deletes and renames the presets of a list on a copy; OK applies the edits.
// A folder list's edits are recorded and done on its files only on OK, so
// Cancel leaves every file as it was.
class UOrganizePresetsDialog : public UModalDialog
{
    CM_DECLARE_IDENTITY(UOrganizePresetsDialog, UModalDialog)
public:
    enum : int32_t {
        kOKTag = 96547,
        kCancelTag = 96548,
        kRenameTag = 96549,
        kDeleteTag = 96550,
    };

    UOrganizePresetsDialog(FPresetList* list, const char* title);
    UOrganizePresetsDialog(const UOrganizePresetsDialog& other);
    ~UOrganizePresetsDialog() override;
    UOrganizePresetsDialog* clone() const override { return new UOrganizePresetsDialog(*this); }

    void update(CmObject* sender, int32_t message) override;

    UStringList* getListView() const { return listView; }
    FPresetList* getCopy() const { return copy; }
    void renameSelected();
    void deleteSelected();
    void applyToList();

private:
    struct Edit
    {
        bool remove;
        std::string name;
        std::string newName;
    };

    FPresetList* list = nullptr;
    FPresetList* copy = nullptr;
    UStringList* listView = nullptr;
    std::vector<Edit> edits;
};
