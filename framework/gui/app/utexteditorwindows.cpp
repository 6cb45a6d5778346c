/*
 * Creates, finds and compares the editor that a text window or panel shows. addFillingEditor()
 * puts it into the window, and the two other functions rely on it being the first subview.
 */
#include "framework/gui/app/utexteditorwindows.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/utexteditorwindowsshared.h"
#include "framework/gui/lists/utexteditor.h"

#include <climits>

namespace texteditorwindows {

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

bool editorShowsModel(const UView* window, FMessage* message)
{
    UTextEditorView* editor = firstEditorOf(window);
    auto* v = editor ? cmCast<UTextEditorValue>(editor->getValue()) : nullptr;
    // Compares identity, not contents: two buffers with the same text do not match. Without an
    // editor or a UTextEditorValue the answer is false.
    return v && message->getObject("Model") == v->getBuffer();
}

} // namespace texteditorwindows
