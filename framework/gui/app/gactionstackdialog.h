#pragma once
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>

class CmStack;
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

class GActionStackView;

// The history's table: a press in its cells drags the position line, and
// End, Home, the arrows and the page keys move it.
class GActionStackTable : public UStackView
{
    CM_DECLARE_IDENTITY(GActionStackTable, UStackView)
public:
    GActionStackTable(const FTypes::Rect& frame, GActionStackDef* def, GActionStackView* owner);
    // The table lives and dies with its history view, which is not copied.
    GActionStackTable* clone() const override { return nullptr; }

    bool onMouseDown(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;

private:
    GActionStackView* owner;
};

// The modal "Edit History" dialog over a processor's stacks; "Edit" /
// "History" closes it again.
class GActionStackDialog : public UModalDialog
{
public:
    GActionStackDialog(GActionProcessor* processor);
    GActionStackDialog(const GActionStackDialog& other) = default;
    ~GActionStackDialog() override;

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    GActionStackView* getStackView() const { return view; }

    // Opens the dialog when the processor has anything to show; false otherwise.
    static bool showEditHistory(GActionProcessor* processor);
    static bool keepWindowsShown();

    CM_DECLARE_CLASS_UNREGISTERED(GActionStackDialog, UModalDialog)

private:
    void buildContent();

    GActionProcessor* processor = nullptr;
    GActionStackView* view = nullptr;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/app/gactionstackview.h"
