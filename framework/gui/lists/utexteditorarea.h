#pragma once
#include "framework/base/urect.h"
#include "framework/gui/lists/utexteditorview.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class UTextEditorArea;
class UTextEditorView;

// The client of the editor's scroll view: it draws the lines, the selection
// and the caret, and takes the clicks.
class UTextEditorArea : public UView
{
public:
    UTextEditorArea(const FTypes::Rect& frame, UTextEditorView* editor);
    UTextEditorArea() = default;

    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    UTextEditorView* getEditor() const { return editor; }
    void forgetEditor() { editor = nullptr; }
    // Sized to the text, at least to the visible area.
    void updateSize();

    CM_DECLARE_CLASS(UTextEditorArea, UView)

private:
    UTextEditorView* editor = nullptr;
};
