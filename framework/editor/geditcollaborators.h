#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/upoint.h"
#include "framework/core/fcontroller.h"
#include "framework/editor/geditcontroller.h"
#include "framework/gui/app/udragpack.h"

#include <cstdint>

class GActionProcessorBase;
class GEditController;
class GManipulator;
class GViewer;
class UCursor;
class UView;

// These are the operations of tools, manipulators, drag feedback and the
// edit controllers that a viewer calls, each in the plain form a viewer
// needs before the editing classes are complete. A viewer without a tool,
// without an edit unit and without a drag in progress calls none of them.

// Decides what a mouse press in a viewer does. Main thread.
class GTool : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(GTool, CmObject)
public:
    enum : uint32_t { kCrossHair = 0x8 };

    GTool() = default;
    GTool(const GTool& other) = default;

    // The caller owns the manipulator.
    virtual GManipulator* createManipulator(GViewer* viewer, const UPoint& where);
    virtual bool performManipulation(GManipulator* manipulator);
    virtual void setView(GViewer* viewer) { view = viewer; }
    virtual void onMouseMove(const UPoint& /*where*/, bool /*inside*/) {}
    // With a reference for the caller; null keeps the arrow.
    virtual UCursor* getCursor(const UPoint& where);
    // Selection kinds the tool works on; 0 any.
    virtual int32_t getSelectionKinds() { return 0; }

    GViewer* getView() const { return view; }

    uint32_t toolFlags = 0;
    int32_t modifiersAtEntry = 0;

protected:
    GViewer* view = nullptr;
};

class GInterpreter
{
public:
    virtual ~GInterpreter() = default;
    virtual bool interpret(GManipulator* manipulator) = 0;
};

// Carries one mouse gesture from press to release. Main thread.
class GManipulator : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(GManipulator, CmObject)
public:
    enum : uint16_t { kBracket = 0x1 };

    explicit GManipulator(GViewer* viewer = nullptr)
        : viewer(viewer)
    {
    }
    GManipulator(const GManipulator& other) = default;

    // Until the button is released: true when the manipulation happened.
    virtual bool track() { return false; }
    virtual GViewer* getViewer() { return viewer; }
    virtual bool perform() { return false; }

    GInterpreter* interpreter = nullptr;
    uint16_t manipulatorFlags = 0;

protected:
    GViewer* viewer;
};

// What a viewer shows while something is dragged over it; the pack deletes it.
class GDragFeedback : public IDragFeedback
{
public:
    enum : uint32_t { kMoveCrossHair = 0x1 };

    GDragFeedback(GViewer* viewer, UDragPack* pack);
    void show(UDragPack*, UView*) override {}
    void hide(UDragPack*, UView*) override {}
    void move(UDragPack*, UView*, const FTypes::Point&) override {}

    GViewer* viewer;
    // The offset between the pressed point and the dragged items.
    UPoint extent;
    uint32_t feedbackFlags = 0;
};

// The modifier sets of dragging: Copy, Shared Copy and Constraint Direction.
class GSelectTool
{
public:
    static int32_t getCopyModifiers() { return 2; }
    static int32_t getSharedCopyModifiers() { return 3; }
    static int32_t getConstraintModifiers() { return 4; }
};
