#pragma once
#include "framework/base/urect.h"

#include <cstdint>

class UView;

// What the editor and its window share.
namespace briseleditor {
// Fills the rectangle (in the view's frame or content coordinates) with the
// skin's "editorBack", or the view's background brush when the skin has none.
void briselPaintEditorBack(UView* view, const FTypes::Rect& update, bool frameCoordinates);

} // namespace briseleditor
