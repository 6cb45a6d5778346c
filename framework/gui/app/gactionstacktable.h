#pragma once
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>

class GActionStackDef;
class GActionStackView;

// The history's table: a press in its cells drags the position line, and
// End, Home, the arrows and the page keys move it.
class GActionStackTable : public UStackView
{
    CM_DECLARE_IDENTITY(GActionStackTable, UStackView)
public:
    GActionStackTable(const FTypes::Rect& frame, GActionStackDef* def, GActionStackView* owner);
    // The table lives and dies with its history view, which is not copied.
    GActionStackTable* clone() const override { return nullptr; }

    bool onMouseDown(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;

private:
    GActionStackView* owner;
};
