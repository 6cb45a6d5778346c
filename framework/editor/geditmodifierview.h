#pragma once
#include "framework/core/geditmodifiers.h"
#include "framework/editor/ptoolactiondef.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UMatrixView;
class UStringList;
class UTextDisplay;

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
