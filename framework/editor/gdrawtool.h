#pragma once
#include "framework/editor/gtool.h"

// Direct manipulation under a cross-hair.
class GDrawTool : public GTool
{
    CM_DECLARE_IDENTITY(GDrawTool, GTool)
public:
    GDrawTool() { toolFlags = kCrossHair; }
    explicit GDrawTool(GViewer* view);
    GDrawTool(const GDrawTool&) = default;
    GDrawTool* clone() const override { return new GDrawTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    UCursor* getCursor(const UPoint& where) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;
    int32_t getSelectionKinds() override { return 1; }
    bool isDrawingTool() override { return true; }
    const char* getName() override { return "Draw Tool"; }
    static const char* getModifierSetName() { return "Draw Tool"; }
};
