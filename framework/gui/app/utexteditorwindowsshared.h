#pragma once
#include <cstdint>

class FMessage;
class UFont;
class UTextEditorBuffer;
class UTextEditorView;
class UView;
class UWindow;

// What the text editor's window, panel and dialog share.
namespace texteditorwindows {
inline constexpr uint32_t kTextEditorWindowStyle = 12539;

inline constexpr int16_t kTextEditorAttachAll = 0x100 | 0x200 | 0x400 | 0x800;

UTextEditorView* addFillingEditor(UWindow* window, UTextEditorBuffer* buffer, int32_t style, const UFont* font);

UTextEditorView* firstEditorOf(const UView* window);

// Whether the first subview edits the "Model" buffer of a "ModelCompare".
bool editorShowsModel(const UView* window, FMessage* message);

} // namespace texteditorwindows
