#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/skins/ucustomsettingsitem.h"
#include "framework/gui/views/uview.h"
#include "framework/xml/fattributes.h"

#include <cstdint>
#include <vector>

class IController;
class UIDescription;
struct UKeyCode;
class UMenu;
class UMenuItem;

// The model of a customisable view: its items in display order, variants,
// the hidden flags and the order the user chose, kept in the settings under
// the settings' name, key "Setup", and as presets. The view showing them
// gets only the shown items, in this order. As a controller the settings
// pass every question on to the controller of the view's window.
class UCustomViewSettings : public CmObject,
                            public IPresetStorage,
                            public ICustomViewContent,
                            public UDelegatingController
{
public:
    // Tags of the customise menu.
    enum : int32_t {
        kShowAllTag = 1001,
        kFirstVariantTag = 1002,
        kDefaultTag = 2001,
        kFirstPresetTag = 2002,
        kSetupTag = 2023,
        kMaxMenuPresets = 21,
    };

    enum : uint16_t {
        kGrouping = 0x1,
        kReorder = 0x2,
        kSizeWindow = 0x4,
        kExtended = 0x8,
        kNoMenu = 0x10,
        kVertical = 0x20,
        kCommands = 0x80,
        kDefaultLayout = 0x100,
        kSeparators = 0x200,
    };

    explicit UCustomViewSettings(const char* name = nullptr, const char* title = nullptr);
    UCustomViewSettings(const UCustomViewSettings& other);
    ~UCustomViewSettings() override;

    // The settings the skin declares under the name; null when none does.
    static UCustomViewSettings* createFromDescription(UIDescription* description, const char* name);

    const char* getName() const { return name.text(); }
    const char* getTitle() const { return title.text(); }
    uint16_t getStyle() const { return style; }
    void setStyle(uint16_t bits) { style = bits; }
    int32_t countItems() const { return int32_t(items.size()); }
    UCustomSettingsItem* getItem(int32_t index) const { return items[size_t(index)]; }
    int32_t countVariants() const { return int32_t(variants.size()); }
    int16_t getCurrentVariant() const { return currentVariant; }
    // Takes over the caller's reference.
    void addItem(UCustomSettingsItem* item);
    UCustomSettingsItem* findItem(const char* itemName) const;

    virtual bool prepare() { return true; }
    virtual bool isItemEnabled(UCustomSettingsItem* item);
    virtual void clearView();
    virtual void restoreState();
    virtual void saveState();
    virtual FAttributes* storePreset(CmObject* object);
    virtual bool loadPreset(CmObject* object, FAttributes* attributes);
    virtual void buildItems();
    virtual void setItemVisible(UCustomSettingsItem* item, bool visible);
    virtual UView* createItemView(UCustomSettingsItem* item, IController* controller);
    virtual void updateValues() {}
    virtual bool getItemKey(UCustomSettingsItem* /*item*/, UKeyCode& /*key*/) { return false; }

    // The controller face: a holder's reference and the settings themselves.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }

    // "Customize View": the items, "Show All", "Default", the variants, the
    // first presets and "Setup..." when the skin has the dialog.
    UMenu* buildMenu();
    void handleMenuItem(UMenuItem* item);
    void handleMenuTag(int32_t tag);
    // False without a view or controller.
    bool popupMenu(const FTypes::Point& where);
    // The customise dialog over these settings, run modally.
    void runSetupDialog();
    // Each item other than the anchor goes right before (after) it.
    void moveItemsBefore(UCustomSettingsItem* anchor, const std::vector<UCustomSettingsItem*>& moved);
    void moveItemsAfter(UCustomSettingsItem* anchor, const std::vector<UCustomSettingsItem*>& moved);
    int32_t receiveMessage(FMessage* message) override;
    int32_t customViewMessage(UCustomView* shown, FMessage* message) override;
    bool customViewMouseDown(UCustomView* shown, const FTypes::Point& p) override;
    // The menu to add to a window's context menu; null when the settings
    // offer none there.
    virtual UMenu* buildContextMenu() { return nullptr; }

    CmObject* makePreset(void* context) override { return storePreset(static_cast<CmObject*>(context)); }
    int32_t applyPreset(void* context, CmObject* preset) override;

    void customViewCreated(UCustomView* shown, IController* forController) override;
    void customViewAttached(UCustomView* shown) override;
    void customViewRemoved(UCustomView* shown) override;

    // The items' state: a list per item under its name ("Order", and
    // "Hidden" 1 for a hidden one).
    void storeItemState(FAttributes& list) const;
    // False (order untouched) when the stored order is damaged or moves a
    // fixed item; the hidden flags of listed items apply all the same.
    bool applyState(FAttributes& list);
    // The declared order and hidden flags.
    void restoreDefaults();
    void showAll();
    void selectVariant(int32_t index);
    void rebuild();

    // The view that shows the settings and the controller its items are
    // built for (attached while it is the delegate).
    void setView(UView* shown, IController* controller);
    UView* getView() const { return view; }
    IController* getDelegateController() const { return delegate; }
    // The named layouts these settings belong to, or null.
    CmObject* getLayoutsOwner() const { return layoutsOwner; }
    void setLayoutsOwner(CmObject* owner) { layoutsOwner = owner; }

    CM_DECLARE_CLASS(UCustomViewSettings, CmObject)

public:
    std::vector<UCustomSettingsItem*> items;
    std::vector<UCustomSettingsItem*> variants;
    FString name;
    FString title;
    uint16_t style = 0;
    int16_t currentVariant = -1;
    UView* view = nullptr;
    CmObject* layoutsOwner = nullptr;
};

// The titles of the customise menu's entries, translated once.
const char* customizeViewText();
const char* customizeSetupText();
