#pragma once
#include <cstdint>
#include <string>

// The sampler's zone, patch, globals and bank chunks share one version count,
// raised whenever a writer added something. Writers write kChunkVersion;
// readers accept kOldestChunkVersion and later and test a field's presence
// against the version that added it.

// Current writers.
inline constexpr int32_t kChunkVersion = 4128;
// The first version readers accept: its paths and names are fixed-size fields
// and a zone chunk fills 4096 bytes whatever its size says.
inline constexpr int32_t kOldestChunkVersion = 4105;
// Zone trigger fields (lows, highs, controllers, conditions, joins).
inline constexpr int32_t kChunkVersionTriggers = 4107;
// A patch's curve-record and voice-group counts, as two 16-bit values.
inline constexpr int32_t kChunkVersionPatchCounts = 4108;
// A zone's boost, key-off decay and voice priority.
inline constexpr int32_t kChunkVersionBoost = 4109;
// A zone's curve list; a program's pitch-pattern item.
inline constexpr int32_t kChunkVersionCurves = 4110;
// The zone body the current reader reads (older ones go to the legacy reader).
inline constexpr int32_t kChunkVersionZoneBody = 4111;
// The three shaping values of each zone controller.
inline constexpr int32_t kChunkVersionControllerShaping = 4112;
// The effect slots and everything that came with them: a zone's mute word,
// preload, "LFO Bypass", voice modes and sends; a patch's group modes and
// alternation; the globals' channel records and output configuration.
inline constexpr int32_t kChunkVersionEffectSlots = 4113;
// A zone's unloaded-on-request flag.
inline constexpr int32_t kChunkVersionUnloadOnRequest = 4114;
// A program's quick-control chunk.
inline constexpr int32_t kChunkVersionQuickControls = 4115;
// Patch readers seek to the end the frame notes, past what they did not read.
inline constexpr int32_t kChunkVersionFramedPatch = 4116;
// A zone's trigger logic.
inline constexpr int32_t kChunkVersionTriggerLogic = 4117;
// The bank name in the globals.
inline constexpr int32_t kChunkVersionBankName = 4118;
// A program's gain.
inline constexpr int32_t kChunkVersionProgramGain = 4119;
// The globals' tail after the bank name shortened by 16 bytes, so the trailer
// starts at offset 824 again.
inline constexpr int32_t kChunkVersionShorterGlobalsTail = 4120;
// The disk-streaming cache size in the globals.
inline constexpr int32_t kChunkVersionCacheSize = 4122;

// Why a chunk of a version older than kOldestChunkVersion is refused:
// "has version 4104, older than any we read (4105)".
inline std::string oldChunkVersionText(int32_t version)
{
    return "has version " + std::to_string(version) + ", older than any we read ("
        + std::to_string(kOldestChunkVersion) + ")";
}
