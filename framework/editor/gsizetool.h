#pragma once
#include "framework/editor/gtool.h"

#include <cstdint>

// Drags an edge (or a corner) of the object under the press.
class GSizeTool : public GTool
{
    CM_DECLARE_IDENTITY(GSizeTool, GTool)
public:
    GSizeTool() { toolFlags = kSelecting; }
    GSizeTool(GViewer* view, int32_t edges);
    GSizeTool(const GSizeTool&) = default;
    GSizeTool* clone() const override { return new GSizeTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    UCursor* getCursor(const UPoint& where) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;

    int32_t getEdges() const { return edges; }
    // The edge of the set under the point of the rectangle (bits 1, 2, 4, 8; 0 none).
    static int32_t edgeAt(int32_t edges, const FTypes::Rect& r, const UPoint& where);

private:
    int32_t edges = 0;
};
