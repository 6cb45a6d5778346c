#pragma once
#include "framework/gui/app/gactionstackdialog.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>

class CmStack;
class GAction;
class GActionProcessor;
class GActionStackView;
class UDrawDevice;

// The list of the steps with the position line. Moving the line undoes or
// redoes every step it passes, one at a time.
class GActionStackView : public UView
{
    CM_DECLARE_IDENTITY(GActionStackView, UView)
public:
    GActionStackView(const FTypes::Rect& frame, GActionProcessor* processor);
    GActionStackView(const GActionStackView& other) = delete;
    GActionStackView& operator=(const GActionStackView&) = delete;
    GActionStackView* clone() const override { return nullptr; }

    GActionStackDef* getDef() const { return def; }
    GActionStackTable* getTable() const { return table; }
    void setPosition(int32_t row);
    void setPositionIfShown(int32_t row);
    // While a button is held: the line follows the pointer to the nearest row border.
    void trackMouse();

private:
    GActionProcessor* processor = nullptr;
    GActionStackDef* def = nullptr;
    GActionStackTable* table = nullptr;
};
