#pragma once
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>

class CmStack;
class GAction;
class GActionProcessor;
class UDrawPort;

// The rows of the edit history: the redo stack's steps, newest first, then
// the undo stack's, and the current position between the undone and the
// done ones (a row index, -1 when nothing is undone).
class GActionStackDef : public CmObject
{
public:
    GActionStackDef(GActionProcessor* processor, int32_t position);
    GActionStackDef(const GActionStackDef& other) = default;

    int32_t getRowCount() const;
    GAction* entryAt(int32_t row) const;
    int32_t getPosition() const { return position; }
    void setPosition(int32_t row) { position = row; }
    // The cell's look; 0 for a column other than 0 and 1 or a row without a step.
    int32_t drawCell(UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row);

    CM_DECLARE_CLASS_UNREGISTERED(GActionStackDef, CmObject)

private:
    GActionProcessor* processor = nullptr;
    int32_t position = -1;
};

// The list of the steps with the position line. Moving the line undoes or
// redoes every step it passes, one at a time. Until the stack table view
// takes it over, the view itself maps the keys: End, Home, the arrows and
// the page keys.
class GActionStackView : public UView
{
public:
    static constexpr int32_t kRowHeight = 16;

    GActionStackView(const FTypes::Rect& frame, GActionProcessor* processor);
    GActionStackView(const GActionStackView& other);
    ~GActionStackView() override;

    GActionStackDef* getDef() const { return def; }
    void setPosition(int32_t row);
    void setPositionIfShown(int32_t row);
    bool onKeyDown(const UKeyCode& key) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool draw(const FTypes::Rect& update) override;

    CM_DECLARE_CLASS_UNREGISTERED(GActionStackView, UView)

private:
    GActionProcessor* processor = nullptr;
    GActionStackDef* def = nullptr;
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
