#pragma once
#include <cstdint>

class CmObject;
class UValue;

// What the preset widgets share.
namespace presetwidgets {
UValue* newActionValue(CmObject* target, int32_t tag);

} // namespace presetwidgets
