#pragma once
#include <cstdint>

// What the effect values and controllers share.
namespace effectscontroller {
// Texts of an effect parameter; the effect writes at most this many bytes.
inline constexpr int32_t kEffectTextBytes = 100;

} // namespace effectscontroller
