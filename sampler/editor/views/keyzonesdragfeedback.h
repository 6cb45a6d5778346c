#pragma once
#include "sampler/editor/views/keyimportfeedback.h"

#include <vector>

class KeyZonesView;
class VstSampler;

// What import items dragged over the key-zone view will become: the
// pointer's height and the modifiers pick the mapping (chromatic blocks of 1
// to 13 keys, white or black keys, a stack or velocity layers on one key),
// drawn as outlined key ranges while the drag moves. The drop posts the
// import with the options of the last drawing.
class KeyZonesDragFeedback : public KeyImportFeedback
{
public:
    // Takes over the reference to the items.
    using KeyImportFeedback::KeyImportFeedback;

    void drawDecoration(UDragPack* package, UView* view, const FTypes::Point& where) override;

    // The mapping for a view-local point and the modifier word (1 Shift,
    // 4 Command), kept in the options.
    void chooseMapping(KeyZonesView* view, const FTypes::Point& where, int32_t modifiers);
    // What the last drawing marked, in view coordinates: one rectangle per
    // block or layer.
    const std::vector<FTypes::Rect>& getMarkedRects() const { return marked; }
    // Draws the chosen mapping over the view through a port on it.
    void drawShapes(KeyZonesView* view);

private:
    std::vector<FTypes::Rect> marked;
};
