/*
 * Answers for one font index and one brush index with objects of its own and hands other indices
 * to UDialogScheme. The colour of the brush index is read from that same brush, so the two cannot
 * differ.
 */
#include "sampler/editor/controllers/briseldialogscheme.h"

#include "framework/core/fstartup.h"
#include "framework/gui/controls/ubitmapscrollbar.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/upatternvalue.h"
#include "framework/gui/views/udrawport.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/pluginshell/pluginmodule.h"

BriselDialogScheme::BriselDialogScheme(UScheme* parent)
    : UDialogScheme(parent)
{
}

const UColor& BriselDialogScheme::getColor(int32_t index) const
{
    return index == kDialogBrush ? brush.getColor() : UDialogScheme::getColor(index);
}

UBrush& BriselDialogScheme::getBrush(int32_t index)
{
    return index == kDialogBrush ? brush : UDialogScheme::getBrush(index);
}

UFont& BriselDialogScheme::getFont(int32_t index)
{
    return index == kDialogFont ? font : UDialogScheme::getFont(index);
}

UView* BriselDialogScheme::createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                                         const char* title)
{
    // Calls the UScheme version by name and so passes over the one in UDialogScheme; calling the
    // direct base instead would bring back its handling of controls.
    return UScheme::createControl(kind, frame, style, value, title);
}
