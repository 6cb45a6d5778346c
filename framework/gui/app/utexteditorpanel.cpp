/*
 * Builds a panel around one text editor and answers messages on its behalf. Construction and
 * lookup go through the shared texteditorwindows helpers, and the editor is not stored:
 * getEditor() takes the first subview each time. So the editor must stay the first subview, or
 * setFont() and the messages miss it.
 */
#include "framework/gui/app/utexteditorpanel.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/utexteditorwindows.h"
#include "framework/gui/app/utexteditorwindowsshared.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/values/uvalue.h"

#include <climits>

CM_IMPLEMENT_CLASS(UTextEditorPanel, UPanel)

UTextEditorPanel::UTextEditorPanel(const FTypes::Rect& r, const char* title, UTextEditorBuffer* buffer,
                                   int32_t editorStyle, const UFont* font)
    : UPanel(r, texteditorwindows::kTextEditorWindowStyle, title)
{
    texteditorwindows::addFillingEditor(this, buffer, editorStyle, font);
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
    return texteditorwindows::firstEditorOf(this);
}

int32_t UTextEditorPanel::receiveMessage(FMessage* message)
{
    // The answer is final either way: a 0 is not passed on to UPanel.
    if (message && message->isName("ModelCompare"))
        return texteditorwindows::editorShowsModel(this, message) ? 1 : 0;
    if (message && message->isName("MLTEFocusBugWorkaround")) {
        if (UTextEditorView* editor = getEditor())
            editor->onBlur();
        return 1;
    }
    return UPanel::receiveMessage(message);
}
