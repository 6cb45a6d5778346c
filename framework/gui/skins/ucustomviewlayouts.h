#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/skins/ucustomlayoutitem.h"

#include <cstdint>
#include <vector>

class UCustomViewSettings;
class UExtCustomView;
class UIDescription;
class UMenu;
class UValue;
class UValueContainer;

// The settings definitions whose names begin with one prefix, of which the
// user picks one through the "Layout" menu; the choice is kept under the
// prefix, key "Layout". Controls bound to "customview.visible." and an item
// of any of the layouts follow whichever layout is shown.
class UCustomViewLayouts : public CmObject, public IController
{
public:
    UCustomViewLayouts(const char* name = nullptr);
    UCustomViewLayouts(const UCustomViewLayouts&) = delete;
    UCustomViewLayouts& operator=(const UCustomViewLayouts&) = delete;
    ~UCustomViewLayouts() override;
    UCustomViewLayouts* clone() const override { return nullptr; }

    // Null when no definition's name begins with the prefix.
    static UCustomViewLayouts* createFromDescription(UIDescription* description, const char* prefix);

    const char* getName() const { return name.text(); }
    int32_t countLayouts() const { return int32_t(layouts.size()); }
    UCustomLayoutItem* getLayout(int32_t index) const { return layouts[size_t(index)]; }
    // Takes over the caller's reference.
    void addLayout(UCustomLayoutItem* layout) { layouts.push_back(layout); }

    // The chosen layout: the stored one, else the first default, else the first.
    UCustomLayoutItem* findCurrentLayout() const;
    // New settings (one reference) of the chosen layout, bound to the values.
    UCustomViewSettings* createCurrentSettings();
    UMenu* buildMenu();
    void switchTo(int32_t index);
    // The settings shown now, or null.
    UCustomViewSettings* getCurrentSettings() const;
    void setView(UExtCustomView* shown, IController* controller);
    UExtCustomView* getView() const { return view; }
    void storeChoice();

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    CmObject* findValue(const char* name) override;
    int32_t receiveMessage(FMessage* message) override;

    CM_DECLARE_IDENTITY(UCustomViewLayouts, CmObject)

private:
    bool declaresItem(const char* itemName) const;
    void bindValues(UCustomViewSettings* settings);

    FString name;
    std::vector<UCustomLayoutItem*> layouts;
    UValueContainer* values = nullptr;
    UExtCustomView* view = nullptr;
    IController* controller = nullptr;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/skins/uextcustomview.h"
