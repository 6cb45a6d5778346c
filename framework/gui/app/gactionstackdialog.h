#pragma once
#include "framework/gui/app/gactionstackdef.h"
#include "framework/gui/app/gactionstacktable.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>

class CmStack;
class GAction;
class GActionProcessor;
class UDrawDevice;

class GActionStackView;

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
