#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/gui/app/udragpack.h"

#include <cstdint>

class GManipulator;
class GViewer;
class UBitmap;
class UCursor;

// A named variant of a tool with its own icon and cursor (neither counted).
class GToolOption : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(GToolOption, CmObject)
public:
    GToolOption() = default;
    GToolOption(const char* name, int32_t tag, UBitmap* icon, UCursor* cursor);
    GToolOption(const GToolOption&) = default;

    FString name;
    int32_t tag = 0;
    UBitmap* icon = nullptr;
    UCursor* cursor = nullptr;
};

// Decides what a mouse press in a viewer does: it makes the manipulator that
// carries the gesture, gives the cursor and may carry options the viewer is
// told about ("ToolConfigure"). Main thread.
class GTool : public CmObject
{
    CM_DECLARE_IDENTITY(GTool, CmObject)
public:
    enum : uint32_t {
        kSelecting = 0x1,
        kHidden = 0x2,
        kCrossHair = 0x8,
    };

    GTool() = default;
    explicit GTool(GViewer* view);
    // Options cloned; no view and no modifiers at entry.
    GTool(const GTool& other);
    GTool* clone() const override { return new GTool(*this); }

    // The caller owns the manipulator.
    virtual GManipulator* createManipulator(GViewer* viewer, const UPoint& where);
    virtual bool performManipulation(GManipulator* manipulator);
    virtual void setView(GViewer* viewer);
    virtual GViewer* getView() const { return view; }
    virtual void onMouseMove(const UPoint& /*where*/, bool /*inside*/) {}
    // With a reference for the caller.
    virtual UCursor* getCursor(const UPoint& where);
    virtual UBitmap* getIcon();
    virtual const char* getTitle() { return nullptr; }
    virtual int32_t getSelectionKinds() { return 0; }
    virtual bool isEditingTool() { return true; }
    virtual bool isDrawingTool() { return false; }
    // The command name of category "Tool"; null for none.
    virtual const char* getName() { return nullptr; }
    virtual void setOptionTag(int32_t tag);

    void addOption(const char* name, int32_t tag, UBitmap* icon, UCursor* cursor);
    bool hasOption(const char* name, int32_t tag) const;
    int32_t getOptionIndex() const;
    void selectOption(int32_t index);
    int32_t getOptionTag() const { return optionTag; }
    int32_t countOptions() const { return options.getCount(); }
    GToolOption* getOption(int32_t index) const { return static_cast<GToolOption*>(options.at(index)); }
    bool setCursorKind(int32_t kind);
    int32_t getCursorKind() const { return cursorKind; }

    uint32_t toolFlags = 0;
    int32_t modifiersAtEntry = 0;

    // A skin bitmap of the current description; null without one.
    static UBitmap* getSkinBitmap(const char* name);

protected:
    // "ToolConfigure" to the viewer, unless the tag is -1.
    void configureView();

    GViewer* view = nullptr;
    CmLinkedList options;
    int32_t optionTag = 0;
    int32_t cursorKind = 0;
};

// What the held keys mean for a drag: copy, shared copy and constraint.
class GDragModifierCallback : public IModifierCallback
{
public:
    GDragModifierCallback(int32_t copy, int32_t sharedCopy, int32_t constraint)
        : copy(copy)
        , sharedCopy(sharedCopy)
        , constraint(constraint)
    {
    }
    bool isCopy(int32_t modifiers) override
    {
        return (copy != 0 && modifiers == copy) || (sharedCopy != 0 && modifiers == sharedCopy);
    }
    bool isConstrained(int32_t modifiers) override
    {
        return constraint != 0 && (modifiers & constraint) == constraint;
    }

private:
    int32_t copy;
    int32_t sharedCopy;
    int32_t constraint;
};

// Selects, extends, drags and opens objects; empty space starts a rubber band.
class GSelectTool : public GTool
{
    CM_DECLARE_IDENTITY(GSelectTool, GTool)
public:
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
    GManipulator* clickObject(CmObject* object, bool toggle);
    void startDrag(CmObject* object);
};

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
