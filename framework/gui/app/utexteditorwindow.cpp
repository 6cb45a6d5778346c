/*
 * Builds a document window around one text editor, using the same helpers as the panel. It stores
 * no pointer to the editor; setFont(), getEditor() and the model comparison look at the first
 * subview, so a view inserted before the editor would hide it from them.
 */
#include "framework/gui/app/utexteditorwindow.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/utexteditorwindows.h"
#include "framework/gui/app/utexteditorwindowsshared.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/values/uvalue.h"

#include <climits>

CM_IMPLEMENT_CLASS(UTextEditorWindow, UDocWindow)

UTextEditorWindow::UTextEditorWindow(const FTypes::Rect& r, const char* title, UTextEditorBuffer* buffer,
                                     int32_t editorStyle, const UFont* font)
    : UDocWindow(r, texteditorwindows::kTextEditorWindowStyle, title)
{
    texteditorwindows::addFillingEditor(this, buffer, editorStyle, font);
}

void UTextEditorWindow::setFont(const UFont& font)
{
    // Without an editor the font is dropped, not kept for later.
    if (UTextEditorView* editor = getEditor())
        editor->setFont(font);
}

UTextEditorView* UTextEditorWindow::getEditor() const
{
    return texteditorwindows::firstEditorOf(this);
}

int32_t UTextEditorWindow::receiveMessage(FMessage* message)
{
    if (message && message->isName("ModelCompare"))
        return texteditorwindows::editorShowsModel(this, message) ? 1 : 0;
    return UDocWindow::receiveMessage(message);
}
