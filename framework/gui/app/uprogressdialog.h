#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <memory>

#include <cstdint>

class UControl;
class UTextView;
class UProgressBar;
class UValue;

// A small window that shows what long work is doing: a status line, a bar,
// optionally the remaining time and an Abort button. It runs no loop of its
// own: the worker drives its values on the main thread, and every change
// gives the event loop a short, rate-limited turn (keepAlive), so the dialog
// redraws and Abort, Escape and Command-period are noticed. Cancelling only
// sets the worker's flag. Only the owner closes it; showing and closing go
// through the controller's progress mode. Main thread.
class UProgressDialog : public UModalDialog
{
public:
    enum : int32_t {
        kTitleTag = 200,
        kInfoTag = 201,
        kTimeTag = 202,
        kProgressTag = 203,
        kStepBarTag = 204,
        kStepTag = 205,
        kAbortTag = 206,
    };
    enum : int32_t {
        kIndeterminate = 0x4,
        kShowTime = 0x10,
    };
    static constexpr uint32_t kNoEstimate = 0xffffffffu;

    UProgressDialog(const char* title, bool* cancelFlag, int32_t flags);
    UProgressDialog(const UProgressDialog& other) = delete;
    ~UProgressDialog() override;

    // A turn of the event loop, at most every 250 ms (every call while a
    // mouse button is held), else a redraw at most every 30 ms.
    static void keepAlive();
    // Tests: the turns taken so far, and a fresh start of both clocks.
    static int32_t getEventTurnCount();
    static int32_t getRedrawCount();
    static void resetKeepAlive();

    // The Abort value; the text lines follow their values themselves.
    void update(CmObject* sender, int32_t message) override;
    bool show() override;
    bool onMouseDown(const FTypes::Point& p) override { return UView::onMouseDown(p); }
    bool onMouseUp(const FTypes::Point& p) override { return UView::onMouseUp(p); }
    bool onKeyDown(const UKeyCode& key) override;
    // Close requests are refused: only the owner closes the dialog.
    virtual bool isAccessible() const { return false; }
    bool mayClose() override { return false; }
    void close() override;

    // The value of that name, or null.
    CmObject* findValue(const char* name) override;
    UValue* valueNamed(const char* name);
    virtual bool checkCondition(const char* term) const;
    virtual void updateEstimate();
    // The skin builder's hook for the views of a "ProgressDialog" template: a
    // UProgressBar named "progress" becomes the main bar, a control named
    // "abort" the abort control, hidden until there is a cancel flag.
    virtual UView* onViewCreated(UView* view, const char* nodeName);

    void setStatusText(const char* text);
    void setProgress(int32_t v);
    void setProgressMinimum(int32_t v);
    void setProgressMaximum(int32_t v);
    void setCancelFlag(bool* flag);
    void setBarStyle(int32_t bits);
    void updateTimeEstimate(float fraction);
    // The style of the skin's "ProgressDialog" template; -2 without one.
    static int32_t getTemplateStyle();

    bool isCanceled() const { return canceled; }
    bool* getCancelFlag() const { return cancelFlag; }
    UProgressBar* getMainBar() const { return mainBar; }
    UControl* getAbortControl() const { return abortControl; }
    uint32_t getLastEstimate() const { return lastEstimate; }
    int32_t getStyleFlags() const { return styleFlags; }
    UValueContainer& getValues() { return values; }

    CM_DECLARE_CLASS_ABSTRACT(UProgressDialog, UModalDialog)

protected:
    // For the multi-step dialog: the frame's height and its own values.
    UProgressDialog(const char* title, bool* cancelFlag, int32_t flags, int32_t height);
    UProgressBar* addBar(int32_t top, UValue* value);
    UTextView* addLine(int32_t top, int32_t bottom, int32_t tag, int32_t textStyle);
    void addAbortButton();
    void finishLayout();

    UProgressBar* mainBar = nullptr;
    UControl* abortControl = nullptr;
    int32_t estimateStart = 0;
    uint32_t lastEstimate = kNoEstimate;
    bool* cancelFlag = nullptr;
    bool canceled = false;
    UValueContainer values;
    int32_t styleFlags = 0;

private:
    void buildSingle();
    // The skin's "ProgressDialog" template as the dialog's content; false without one.
    bool buildFromTemplate();

    std::unique_ptr<IController> templateFace;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/app/umultistepprogressdialog.h"
