#pragma once
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <string>

class GCommandCategory;
class GCommandManager;
class GMacroCommand;
class UView;

// The rows of the macro panel's macro list: the macros of the category "Macro".
class GMacroCommandListDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(GMacroCommandListDef, UMatrixDef)
public:
    GMacroCommandListDef(GCommandManager* manager, UView* dependentView);
    GMacroCommandListDef(const GMacroCommandListDef& other) = default;
    ~GMacroCommandListDef() override;
    GMacroCommandListDef* clone() const override { return new GMacroCommandListDef(*this); }

    void viewAttached() override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // A double click on a row names its macro in place.
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    // The in-place text: the focused macro takes it as title and name.
    void update(CmObject* sender, int32_t message) override;
    const char* getRowText(int32_t row) override;

    GMacroCommand* macroAt(int32_t row) const;
    int32_t countMacros() const;
    // Opens the in-place name field on the row; false without a macro there.
    bool activateCell(int32_t row);
    GCommandCategory* getMacros() const { return macros; }
    void setMacros(GCommandCategory* category) { macros = category; }

private:
    GCommandManager* manager = nullptr;
    UView* dependentView = nullptr;
    GCommandCategory* macros = nullptr;
};
