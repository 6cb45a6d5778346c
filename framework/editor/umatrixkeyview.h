#pragma once
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>

class CmContainer;
class PKeyWindowDef;
class UColumnList;

// A table of key bindings in which pressing a key selects its first row.
class UMatrixKeyView : public UMatrixView
{
    CM_DECLARE_IDENTITY(UMatrixKeyView, UMatrixView)
public:
    UMatrixKeyView(const FTypes::Rect& frame, uint64_t style, PKeyWindowDef* definition, UColumnList* columns,
                   CmContainer* keys);
    UMatrixKeyView(const UMatrixKeyView& other) = default;
    UMatrixKeyView* clone() const override { return new UMatrixKeyView(*this); }

    bool onKeyDown(const UKeyCode& key) override;

private:
    CmContainer* keys = nullptr;
};
