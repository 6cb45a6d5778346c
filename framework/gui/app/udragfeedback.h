#pragma once
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"

// A text label beside the pointer, in the current scheme's label font,
// background and frame; an empty text draws nothing. Subclasses fill the
// text and may draw more in drawDecoration.
class UStandardDragFeedback : public IDragFeedback
{
public:
    UStandardDragFeedback();

    void show(UDragPack* package, UView* target) override;
    void hide(UDragPack* package, UView* target) override;
    void move(UDragPack* package, UView* target, const FTypes::Point& where) override;
    virtual void drawDecoration(UDragPack* /*package*/, UView* /*view*/, const FTypes::Point& /*where*/) {}

    // Lines split at line feeds, the first one's bottom-left at the pointer
    // plus the offset, clamped into the view's top-left corner.
    void drawLabel(const FTypes::Point& where, UView* view);
    const FTypes::Rect& getDrawnArea() const { return drawnArea; }
    void setText(const char* text) { this->text = text ? text : ""; }

protected:
    FTypes::String text;
    UFont font;
    UBrush brush;
    UPen pen;
    FTypes::Point offset { 2, -2 };
    FTypes::Rect drawnArea;
};
