#pragma once
#include <cstdint>

// What the theme editor's list source and its panel share.
namespace colorthemeeditor {
const char* themeEditorText(int32_t which);

enum { kTitleText, kCloseText, kAddText, kRenameText, kNameText };

} // namespace colorthemeeditor
