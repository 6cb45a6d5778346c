#pragma once
#include "framework/core/geditmodifiers.h"
#include "framework/editor/geditmodifierview.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/ptoolactiondef.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UMatrixView;
class UStringList;
class UTextDisplay;

// The copy of the main pool taken before stored assignments were first read:
// the registered defaults. Null until then.
extern GEditModifierPool* gEditModifierDefaults;

// The preference that stores the modifier assignments (as a preset entry and
// as the settings file "Edit Modifiers") and offers their page.
class GEditModifierPreference : public GPreference
{
    CM_DECLARE_CLASS(GEditModifierPreference, GPreference)
public:
    GEditModifierPreference();
    // Without working copy and view.
    GEditModifierPreference(const GEditModifierPreference& other);
    ~GEditModifierPreference() override;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    void resetToDefault() override;
    void applyEdit() override;
    UView* createView(const FTypes::Rect& rect) override;
    void closeEdit() override;
    bool getAttributeName(FString& out) const override;
    void storeDefaults() override;
    void loadDefaults() override;

    GEditModifierPool* getWorkingCopy() const { return workingCopy; }
    GEditModifierView* getView() const { return view; }

    // Adds the preference to the global preference manager ("Editing").
    static void registerPreference();

private:
    GEditModifierPool* workingCopy = nullptr;
    GEditModifierView* view = nullptr;
};
