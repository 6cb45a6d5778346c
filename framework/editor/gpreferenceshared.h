#pragma once
#include <cstdint>

class FDefaults;
class FString;

// What the preferences and their values share.
namespace preference {
FDefaults* groupOf(const FString& group);

int32_t dialogMetric(int32_t index);

} // namespace preference
