#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/editor/gtooloption.h"
#include "framework/gui/app/udragpack.h"

#include <cstdint>

class GManipulator;
class GViewer;
class UBitmap;
class UCursor;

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
