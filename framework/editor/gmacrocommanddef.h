#pragma once
#include "framework/editor/gmacrocommandlistdef.h"
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>
#include <string>

class GMacroCommand;

// The rows of the commands of the macro selected in the macro list.
class GMacroCommandDef : public UMatrixDef
{
public:
    explicit GMacroCommandDef(GMacroCommandListDef* macroList);
    GMacroCommandDef(const GMacroCommandDef& other) = default;
    UMatrixDef* clone() const override { return UMatrixDef::clone(); }

    void viewAttached() override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // The macro list's view changed its selection.
    void update(CmObject* sender, int32_t message) override;
    GMacroCommand* getSelectedMacro() const;

private:
    GMacroCommandListDef* macroList = nullptr;
};
