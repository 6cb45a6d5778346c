#pragma once
#include "framework/core/geditmodifiers.h"
#include "framework/editor/gpreference.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UMatrixView;
class UStringList;
class UTextDisplay;

// The copy of the main pool taken before stored assignments were first read:
// the registered defaults. Null until then.
extern GEditModifierPool* gEditModifierDefaults;

// The cells of the action table: the action's name and its keys.
class PToolActionDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(PToolActionDef, UMatrixDef)
public:
    PToolActionDef() = default;
    PToolActionDef(const PToolActionDef& other) = default;
    PToolActionDef* clone() const override { return new PToolActionDef(*this); }
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // Not counted.
    void setModifiers(GEditModifiers* set) { modifiers = set; }
    GEditModifiers* getModifiers() const { return modifiers; }
    // The text of column 1: the keys, or "(none)".
    static void cellText(GEditModifiers* set, int32_t column, int32_t row, FTypes::String& text);

private:
    GEditModifiers* modifiers = nullptr;
};

// The page of the edit modifiers: the sets on the left, their actions and
// keys on the right, the keys held now, and "Assign", which gives the
// selected action the keys held while it is pressed.
class GEditModifierView : public UView
{
    CM_DECLARE_IDENTITY(GEditModifierView, UView)
public:
    enum : int32_t {
        kCategoryTag = 1000,
        kAssignTag = 1001,
    };

    GEditModifierView() = default;
    GEditModifierView(const FTypes::Rect& rect, GEditModifierPool* pool);
    GEditModifierView(const GEditModifierView& other) = default;
    GEditModifierView* clone() const override { return new GEditModifierView(*this); }

    void fillCategories();
    void update(CmObject* sender, int32_t message) override;
    void onIdle(int64_t now) override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;

    UStringList* getCategoryList() const { return categories; }
    UMatrixView* getTable() const { return table; }
    PToolActionDef* getDefinition() const { return definition; }
    UTextDisplay* getReadout() const { return readout; }
    int32_t getCurrentModifiers() const { return currentModifiers; }

private:
    void assign();

    GEditModifierPool* pool = nullptr;
    UStringList* categories = nullptr;
    PToolActionDef* definition = nullptr;
    int32_t currentModifiers = 0;
    UTextDisplay* readout = nullptr;
    UMatrixView* table = nullptr;
};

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
