#pragma once
#include "framework/core/geditmodifiers.h"
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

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
