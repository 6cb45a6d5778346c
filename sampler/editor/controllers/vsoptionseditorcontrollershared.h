#pragma once
#include <cstdint>

// What the options page and the disk streaming options share.
namespace optionseditor {
int64_t optionsTicks();

int32_t optionsSetting(const char* group, const char* key, int32_t fallback);

void optionsStore(const char* group, const char* key, int32_t value);

} // namespace optionseditor
