/*
 * Edits a text in a modal dialog and plugs the shell's clipboard and this dialog into the text
 * editors' services. A caller sets font and text, runs the dialog, then asks isCancelled() before
 * getText(). The dialog keeps its own copy of the text, which fills the editor in onAttach() and
 * is read back when OK arrives in update(), so the result outlasts the editor's attachment.
 * installServices() must run before text views can reach the services defined here.
 */
#include "framework/gui/app/utexteditordialog.h"

#include "framework/base/cmstring.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/utexteditorwindowsshared.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <climits>

CM_IMPLEMENT_CLASS(UTextEditorDialog, UModalDialog)

namespace {

constexpr int32_t kTextEditorDialogStyle = 4097;

// The shell's side of the text editors.
class UTextEditShellServices : public UTextEditServices
{
public:
    void putClipboardText(const char* text) override
    {
        if (!gClipboard) {
            UTextEditServices::putClipboardText(text);
            return;
        }
        gClipboard->removeAll();
        // A null text is stored as an empty string, yet goes on to the base class unchanged.
        auto* s = new CmString(text ? text : "");
        gClipboard->add(s);
        s->release();
        // Other programs paste the text whether or not the converters know strings.
        UTextEditServices::putClipboardText(text);
    }
    bool getClipboardText(FString& out) override
    {
        // The first clipboard item that yields a CmString wins; the base class is asked only when
        // none does or there is no gClipboard.
        if (gClipboard)
            for (int32_t i = 0; i < gClipboard->getCount(); ++i)
                if (auto* s = cmCast<CmString>(gClipboard->getItem(i, "CmString"))) {
                    out = s->text();
                    return true;
                }
        return UTextEditServices::getClipboardText(out);
    }
    bool editTextModally(const FTypes::Rect& size, const char* title, const UFont& font, FString& text) override
    {
        auto* dialog = new UTextEditorDialog(size, title, 0);
        dialog->setFont(font);
        dialog->setText(text.text());
        dialog->runModal();
        const bool confirmed = !dialog->isCancelled();
        if (confirmed)
            text = dialog->getText();
        // getText() points into the dialog's own string, so the release must come after the copy
        // into the caller's text, which a cancelled run leaves untouched.
        dialog->release();
        return confirmed;
    }
};

UTextEditShellServices gTextEditShellServices;

} // namespace

UTextEditorDialog::UTextEditorDialog(const FTypes::Rect& r, const char* title, int32_t editorStyle)
    : UModalDialog(r, kTextEditorDialogStyle, title)
{
    UScheme* scheme = getScheme();
    const int32_t margin = scheme->getMetric(0);
    const int32_t buttonHeight = scheme->getMetric(1);
    URect area(0, 0, r.getWidth(), r.getHeight());
    // With a margin of 10, a 300 by 200 frame gives the editor 10,10 to 290,190.
    area.inset(margin, margin);
    editor = new UTextEditorView(area, editorStyle | UTextEditorView::kFrame);
    editor->setAttachment(texteditorwindows::kTextEditorAttachAll);
    addView(editor);
    // Child layout is off during the resize, or the editor, attached on all sides, would stretch
    // into the room meant for the buttons.
    setNoChildLayout(true);
    sizeToFit(margin, buttonHeight + 2 * margin);
    setNoChildLayout(false);
    addButtons(1, -1);
    setSizeLimits(URect(200, 150, INT_MAX, INT_MAX));
}

void UTextEditorDialog::setText(const char* t)
{
    text = t ? t : "";
    if (editor && editor->isTextAttached())
        editor->setText(text.text());
}

void UTextEditorDialog::takeEditorText()
{
    // Once detached the stored text stands, so getText() after closing still gives what OK took.
    if (!editor || !editor->isTextAttached())
        return;
    CmBuffer bytes;
    editor->getText(bytes);
    text = bytes.getData() ? reinterpret_cast<const char*>(bytes.getData()) : "";
}

const char* UTextEditorDialog::getText()
{
    takeEditorText();
    return text.text();
}

void UTextEditorDialog::setFont(const UFont& f)
{
    font = f;
    if (editor && editor->isTextAttached())
        editor->setFont(font);
}

bool UTextEditorDialog::onAttach(UView* parent)
{
    const bool result = UModalDialog::onAttach(parent);
    if (editor) {
        editor->setFont(font);
        editor->setText(text.text());
        UWindowServices::get().setFocus(editor);
    }
    return result;
}

void UTextEditorDialog::update(CmObject* sender, int32_t message)
{
    auto* v = cmCast<UValue>(sender);
    if (!v) {
        UModalDialog::update(sender, message);
        return;
    }
    // A button's release tells its value again.
    if (v->getValue() <= 0)
        return;
    const int32_t tag = v->getTag();
    if (tag != 1 && tag != -1)
        return;
    if (editor)
        editor->onBlur();
    // Cancel skips this, so cancelled keeps its initial true.
    if (tag == 1) {
        // Read back while the editor still holds the text.
        takeEditorText();
        cancelled = false;
    }
    close();
}

void UTextEditorDialog::installServices()
{
    UTextEditServices::set(&gTextEditShellServices);
}

void UTextEditorDialog::removeServices()
{
    UTextEditServices::set(nullptr);
}
