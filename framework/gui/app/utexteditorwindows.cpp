#include "framework/gui/app/utexteditorwindows.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <climits>

CM_IMPLEMENT_CLASS(UTextEditorWindow, UDocWindow)
CM_IMPLEMENT_CLASS(UTextEditorPanel, UPanel)
CM_IMPLEMENT_CLASS(UTextEditorDialog, UModalDialog)

namespace {

constexpr uint32_t kTextEditorWindowStyle = 12539;
constexpr int32_t kTextEditorDialogStyle = 4097;
constexpr int16_t kTextEditorAttachAll = 0x100 | 0x200 | 0x400 | 0x800;

UTextEditorView* addFillingEditor(UWindow* window, UTextEditorBuffer* buffer, int32_t style, const UFont* font)
{
    auto* editor = new UTextEditorView(URect(0, 0, window->getWidth(), window->getHeight()), buffer, style);
    if (font)
        editor->setFont(*font);
    window->addView(editor);
    editor->setAttachment(kTextEditorAttachAll);
    window->setFocusView(editor);
    return editor;
}

UTextEditorView* firstEditorOf(const UView* window)
{
    return cmCast<UTextEditorView>(window->getFirstSubview());
}

// Whether the first subview edits the "Model" buffer of a "ModelCompare".
bool editorShowsModel(const UView* window, FMessage* message)
{
    UTextEditorView* editor = firstEditorOf(window);
    auto* v = editor ? cmCast<UTextEditorValue>(editor->getValue()) : nullptr;
    return v && message->getObject("Model") == v->getBuffer();
}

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
        auto* s = new CmString(text ? text : "");
        gClipboard->add(s);
        s->release();
        // Other programs paste the text whether or not the converters know strings.
        UTextEditServices::putClipboardText(text);
    }
    bool getClipboardText(FString& out) override
    {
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
        dialog->release();
        return confirmed;
    }
};

UTextEditShellServices gTextEditShellServices;

} // namespace

// ---- UTextEditorWindow ----

UTextEditorWindow::UTextEditorWindow(const FTypes::Rect& r, const char* title, UTextEditorBuffer* buffer,
                                     int32_t editorStyle, const UFont* font)
    : UDocWindow(r, kTextEditorWindowStyle, title)
{
    addFillingEditor(this, buffer, editorStyle, font);
}

void UTextEditorWindow::setFont(const UFont& font)
{
    if (UTextEditorView* editor = getEditor())
        editor->setFont(font);
}

UTextEditorView* UTextEditorWindow::getEditor() const
{
    return firstEditorOf(this);
}

int32_t UTextEditorWindow::receiveMessage(FMessage* message)
{
    if (message && message->isName("ModelCompare"))
        return editorShowsModel(this, message) ? 1 : 0;
    return UDocWindow::receiveMessage(message);
}

// ---- UTextEditorPanel ----

UTextEditorPanel::UTextEditorPanel(const FTypes::Rect& r, const char* title, UTextEditorBuffer* buffer,
                                   int32_t editorStyle, const UFont* font)
    : UPanel(r, kTextEditorWindowStyle, title)
{
    addFillingEditor(this, buffer, editorStyle, font);
    UBrush white;
    white.color = UColor(1);
    setBackground(white);
}

void UTextEditorPanel::setFont(const UFont& font)
{
    if (UTextEditorView* editor = getEditor())
        editor->setFont(font);
}

UTextEditorView* UTextEditorPanel::getEditor() const
{
    return firstEditorOf(this);
}

int32_t UTextEditorPanel::receiveMessage(FMessage* message)
{
    if (message && message->isName("ModelCompare"))
        return editorShowsModel(this, message) ? 1 : 0;
    if (message && message->isName("MLTEFocusBugWorkaround")) {
        if (UTextEditorView* editor = getEditor())
            editor->onBlur();
        return 1;
    }
    return UPanel::receiveMessage(message);
}

// ---- UTextEditorDialog ----

UTextEditorDialog::UTextEditorDialog(const FTypes::Rect& r, const char* title, int32_t editorStyle)
    : UModalDialog(r, kTextEditorDialogStyle, title)
{
    UScheme* scheme = getScheme();
    const int32_t margin = scheme->getMetric(0);
    const int32_t buttonHeight = scheme->getMetric(1);
    URect area(0, 0, r.getWidth(), r.getHeight());
    area.inset(margin, margin);
    editor = new UTextEditorView(area, editorStyle | UTextEditorView::kFrame);
    editor->setAttachment(kTextEditorAttachAll);
    addView(editor);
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
