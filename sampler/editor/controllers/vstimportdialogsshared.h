#pragma once
#include <cstdint>

// What the import and mapping dialogs share.
namespace importdialogs {
// Modal dialogs of the editor run with this window style.
inline constexpr int32_t kImportDialogStyle = 8192;

} // namespace importdialogs
