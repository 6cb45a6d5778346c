#pragma once
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utexteditordialog.h"
#include "framework/gui/app/utexteditorpanel.h"
#include "framework/gui/draw/ufont.h"

#include <cstdint>

class UTextEditorBuffer;
class UTextEditorView;

// A document window holding one text editor view that fills it.
class UTextEditorWindow : public UDocWindow
{
public:
    // A new buffer when none is given; the font when one is given.
    UTextEditorWindow(const FTypes::Rect& frame, const char* title, UTextEditorBuffer* buffer, int32_t editorStyle,
                      const UFont* font);
    UTextEditorWindow() = default;

    void setFont(const UFont& font);
    // "ModelCompare": whether the editor shows the "Model" buffer.
    int32_t receiveMessage(FMessage* message) override;
    UTextEditorView* getEditor() const;

    CM_DECLARE_CLASS(UTextEditorWindow, UDocWindow)
};
