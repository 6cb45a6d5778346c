#pragma once
#include <cstddef>
#include <cstdint>

// Tunables and limits of the built-in effects.
constexpr int32_t kFXNumParams = 12;
// The wrapper hands 100-byte buffers for names and display texts.
constexpr size_t kFXTextSize = 100;
constexpr float kFXDefaultSampleRate = 44100.0f;
// Rates outside this range are brought into it, so every buffer keeps a sane
// length; a rate that is not a positive number is refused.
constexpr float kFXMinSampleRate = 100.0f;
constexpr float kFXMaxSampleRate = 768000.0f;
// A tempo giving more samples per beat than this is refused with the rest of
// the bad tempos, so delay lengths stay finite.
constexpr float kFXMaxSamplesPerBeat = 1.0e9f;
constexpr float kFXDenormal = 1.0e-8f;
constexpr int32_t kFXHighestId = 110;
