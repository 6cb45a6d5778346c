#pragma once
#include "framework/base/cmbuffer.h"
#include "framework/base/cmhashtable.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class FFileType;
class UMenu;
class UScrollView;
class UTextEditorArea;
class UTextEditorView;

// The document of a text editor: 8-bit text stored with its terminating zero
// (the fill position counts it) and a caret offset. At most one view shows
// it at a time; the link is not counted. Main thread.
class UTextEditorBuffer : public CmBuffer
{
public:
    UTextEditorBuffer() = default;
    // The copy is shown by no view.
    UTextEditorBuffer(const UTextEditorBuffer& other);

    // Buffer form, then the cursor and two zeros.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    // "Data" (the bytes with their zero) and "Cursor".
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // The text; "" for a buffer never filled.
    const char* getText() const;
    void setText(const char* text);

    // The bound view shows the buffer's text.
    void updateView();
    // Takes the bound view's text and selection start; answers the cursor.
    int32_t updateFromView();

    UTextEditorView* getView() const { return view; }
    void setView(UTextEditorView* v) { view = v; }
    void clearView() { view = nullptr; }
    int32_t getCursor() const { return cursor; }
    void setCursor(int32_t c) { cursor = c; }

    CM_DECLARE_CLASS(UTextEditorBuffer, CmBuffer)

private:
    UTextEditorView* view = nullptr;
    int32_t cursor = 0;
};
