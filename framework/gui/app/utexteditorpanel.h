#pragma once
#include "framework/gui/app/utexteditordialog.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/upanel.h"

#include <cstdint>

class UTextEditorBuffer;
class UTextEditorView;

// A panel holding one text editor view that fills it, on a white background.
class UTextEditorPanel : public UPanel
{
public:
    UTextEditorPanel(const FTypes::Rect& frame, const char* title, UTextEditorBuffer* buffer, int32_t editorStyle,
                     const UFont* font);
    UTextEditorPanel() = default;

    void setFont(const UFont& font);
    // "ModelCompare" as the window; "MLTEFocusBugWorkaround" blurs the editor.
    int32_t receiveMessage(FMessage* message) override;
    UTextEditorView* getEditor() const;

    CM_DECLARE_CLASS(UTextEditorPanel, UPanel)
};
