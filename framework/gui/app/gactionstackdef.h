#pragma once
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

class GAction;
class GActionProcessor;
class UDrawDevice;

// The rows of the edit history: the redo stack's steps, newest first, then
// the undo stack's, and the current position between the undone and the
// done ones (a row index, -1 when nothing is undone).
class GActionStackDef : public UMatrixDef
{
public:
    GActionStackDef(GActionProcessor* processor, int32_t position);
    GActionStackDef(const GActionStackDef& other) = default;

    int32_t getRowCount() const;
    GAction* entryAt(int32_t row) const;
    int32_t getPosition() const { return position; }
    void setPosition(int32_t row) { position = row; }
    // Only columns 0 and 1 of a row with a step are drawn.
    bool drawCell(UDrawDevice& port, const FTypes::Rect& r, int32_t column, int32_t row) override;
    // The table's position keys, also while its cells hold the focus.
    bool onKey(const UKeyCode& key) override;

    CM_DECLARE_CLASS_UNREGISTERED(GActionStackDef, UMatrixDef)

private:
    GActionProcessor* processor = nullptr;
    int32_t position = -1;
};
