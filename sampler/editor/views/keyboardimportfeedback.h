#pragma once
#include "sampler/editor/views/keyimportfeedback.h"

#include <utility>
#include <vector>

class KeyboardView;
class VstSampler;

// What import items dragged over the on-screen keyboard will become: the
// pointer's row and the modifiers pick the mapping (chromatic blocks of 1 to
// 72 keys, white or black keys, a stack or velocity layers on one key), and
// the target keys are outlined while the drag moves. The drop posts the
// import with the options of the last drawing.
class KeyboardImportFeedback : public KeyImportFeedback
{
public:
    // Takes over the reference to the items.
    KeyboardImportFeedback(ImportItems* items, VstSampler* sampler);

    void drawDecoration(UDragPack* package, UView* view, const FTypes::Point& where) override;

    // The mapping for a point of the keyboard and the modifier word
    // (1 Shift, 4 Command), kept in the options.
    void chooseMapping(KeyboardView* keyboard, const FTypes::Point& where, int32_t modifiers);
    // The key ranges the last drawing outlined or filled, low and high key.
    const std::vector<std::pair<int32_t, int32_t>>& getMarkedRanges() const { return marked; }

    // Draws the chosen mapping over the keyboard through a port on the view.
    void drawShapes(KeyboardView* keyboard, UView* view);

private:
    std::vector<std::pair<int32_t, int32_t>> marked;
};
