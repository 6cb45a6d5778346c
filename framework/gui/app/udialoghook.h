#pragma once
#include "framework/gui/app/uprogresshook.h"

#include <cstdint>

class UMultiStepProgressDialog;
class UProgressDialog;
class UValue;

// Shows a progress dialog while its outermost begin/end bracket is open; the
// main bar is the progress target. The owner reads wasCanceledAtEnd after the
// last end.
class UDialogHook : public UProgressHook
{
public:
    // Makes the dialog at once (not shown); a message becomes its status line.
    UDialogHook(const char* title, const char* message, int32_t styleFlags);
    // Closes a dialog it still holds, shown or not.
    ~UDialogHook() override;

    virtual UProgressDialog* createDialog();

    void begin() override;
    void end() override;
    void setText(const char* text) override;
    void setCancelFlag(bool* flag) override;
    void setValue(int32_t n) override;
    void addValue(int32_t n) override;
    void setIndeterminate(bool state) override;

    UProgressDialog* getDialog() const { return dialog; }
    bool wasCanceledAtEnd() const { return canceledAtEnd; }

protected:
    // Makes no dialog: for subclasses that make their own.
    UDialogHook(const char* title, int32_t styleFlags);

    UProgressDialog* dialog = nullptr;
    std::string title;
    int32_t styleFlags;
    bool canceledAtEnd = false;
};
