/*
 * Declares a tool that keeps no state of its own: a clone is a plain copy, and what belongs to one
 * drag lives in the manipulator that createManipulator() returns for the press.
 */
#pragma once
#include "framework/editor/gtool.h"

// Draws a line.
class GLineTool : public GTool
{
    CM_DECLARE_IDENTITY(GLineTool, GTool)
public:
    GLineTool() = default;
    explicit GLineTool(GViewer* view);
    GLineTool(const GLineTool&) = default;
    GLineTool* clone() const override { return new GLineTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    UCursor* getCursor(const UPoint& where) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;
    const char* getName() override { return "Curve Tool"; }
    static const char* getModifierSetName() { return "Curve Tool"; }
};
