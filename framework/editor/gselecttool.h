/*
 * Declares the selection tool: a virtual createManipulator interprets each press, and static
 * functions manage the modifier keys, which are shared by all instances through a global pool
 * rather than stored in the tool.
 */
#pragma once
#include "framework/editor/gtool.h"

#include <cstdint>

// Selects, extends, drags and opens objects; empty space starts a rubber band.
class GSelectTool : public GTool
{
    CM_DECLARE_IDENTITY(GSelectTool, GTool)
public:
    // Starts without a view; createManipulator adopts the viewer it is given.
    GSelectTool() { toolFlags = kSelecting; }
    explicit GSelectTool(GViewer* view, bool crossHair = false);
    GSelectTool(const GSelectTool&) = default;
    GSelectTool* clone() const override { return new GSelectTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    void onMouseMove(const UPoint& where, bool inside) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;
    int32_t getSelectionKinds() override { return 1; }
    const char* getName() override { return "Select Tool"; }
    // exclusive decides whether an object that is already selected ends up as the only one.
    virtual void selectObject(CmObject* object, bool exclusive);

    void toggleSelection(CmObject* object);

    static void registerDragModifiers(int32_t copy, int32_t sharedCopy, int32_t constraint);
    static void setSelectModifier(const char* action, int32_t modifiers);
    static bool isSelectModifierDown(const char* action);
    static int32_t getCopyModifiers();
    static int32_t getSharedCopyModifiers();
    static int32_t getConstraintModifiers();
    static const char* getModifierSetName() { return "Select Tool"; }

protected:
    // Blocks in a tracking loop until the mouse moves or the button is released.
    GManipulator* clickObject(CmObject* object, bool toggle);
    void startDrag(CmObject* object);
};
