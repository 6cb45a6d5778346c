#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/draw/ufont.h"

#include <cstdint>

class UTextEditorView;

// A modal dialog with a framed text editor and OK and Cancel: it edits a
// text handed in and out. Cancelled until OK is pressed.
class UTextEditorDialog : public UModalDialog
{
public:
    UTextEditorDialog(const FTypes::Rect& frame, const char* title, int32_t editorStyle);
    UTextEditorDialog() = default;
    UTextEditorDialog(const UTextEditorDialog& other) = default;

    void setText(const char* text);
    // The editor's text while attached, else the stored one.
    const char* getText();
    void setFont(const UFont& font);
    bool isCancelled() const { return cancelled; }
    UTextEditorView* getEditor() const { return editor; }

    void update(CmObject* sender, int32_t message) override;
    bool onAttach(UView* parent) override;

    // The text editors' clipboard goes through the process's clipboard, and
    // text views edit in place through this dialog; the controller installs
    // this while it lives.
    static void installServices();
    static void removeServices();

    CM_DECLARE_CLASS(UTextEditorDialog, UModalDialog)

private:
    void takeEditorText();

    UTextEditorView* editor = nullptr;
    UFont font;
    FString text;
    bool cancelled = true;
};
