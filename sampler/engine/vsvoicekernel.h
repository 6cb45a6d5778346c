#pragma once
#include <cstdint>

// The sampler voice's choice of render kernel, made once per note: a table
// of 12 kernel groups (channel layout by filter kind) by 13 active-row counts,
// or one of eight special kernels for raw play, fast filtered voices and a
// voice whose only row drives the volume. Also the voice's filter-mode bits
// and the curve that shapes its modulation inputs.
enum : int32_t {
    kVoiceKernelGroups = 12,
    kVoiceKernelRowCounts = 13,
    kVoiceMaxRows = 12,
};

// voiceBits of the sampler voice.
enum : uint32_t {
    kVoiceRendering = 0x1,
    kVoiceFadingOut = 0x2,
    kVoiceRenderRunning = 0x4,
    kVoice24dB = 0x8,
    kVoiceVendorFilter = 0x10,
    kVoiceRawPlay = 0x20,
    kVoiceFilterOn = 0x40,
    kVoiceFilterEnvelope = 0x80,
    kVoiceAmpEnvelope = 0x100,
    kVoiceFirstBlock = 0x200,
    kVoiceReleasePending = 0x400,
};

// Modulation source and destination numbers the choice looks at.
enum : int32_t {
    kVoiceSourceOutput = 11,
    kVoiceSourceStepEnvelope = 34,
    kVoiceTargetVolume = 3,
    kVoiceTargetVolume2 = 18,
};

enum class VsSpecialKernel : int32_t {
    none = 0, // a table kernel
    rawPlay,
    rawPlaySends,
    fastVendorFilter,
    fast12dB,
    fast12dBSends,
    fast24dB,
    singleModRow,
    singleModRowSends,
};

struct VsKernelPick
{
    VsSpecialKernel special = VsSpecialKernel::rawPlay;
    int32_t group = 0; // table kernels only
    int32_t rows = 0;  // table kernels only

    bool operator==(const VsKernelPick& o) const
    {
        return special == o.special && (special != VsSpecialKernel::none || (group == o.group && rows == o.rows));
    }
};

struct VsKernelChoiceInput
{
    bool rawPlay = false;
    bool oneShotRawPlay = false; // raw play whose first loop of the active set is one-shot
    uint32_t modUsage = 0;       // the zone's modulation-usage mask
    uint32_t voiceBits = 0;
    int32_t rowCount = 0;
    const uint8_t* rowSources = nullptr;      // rowCount entries
    const uint8_t* rowAmounts = nullptr;      // rowCount entries
    const uint8_t* rowDestinations = nullptr; // rowCount entries
    int32_t filterVendor = 0;
    float filterDb = 0;
    int32_t kernelGroup = 0;
};

// Whether every one of `count` active rows drives the pitch alone and reads
// only sources that hold for a block (the wheels, aftertouch, the assigned
// controllers, the note's key and velocities, the constants): their sum is
// one pitch for the block, which the kernels without rows can take.
bool voiceRowsMoveBlockPitch(const uint8_t* sources, const uint8_t* amounts, const uint8_t* destinations,
    int32_t count);

// First match wins. A kernel group outside 0..11 keeps `previous`.
VsKernelPick chooseVoiceKernel(const VsKernelChoiceInput& in, VsKernelPick previous);

// Which table group renders a pick for a zone of `channels` channels: the
// group of its channel class (one, two, more) and of the filter the voice's
// bits prepared (none, 12 dB, 24 dB, vendor). A table pick names that group
// unless the zone changed in between; special picks without a registered
// kernel play through it too.
int32_t renderableKernelGroup(const VsKernelPick& pick, uint32_t voiceBits, int32_t channels = 1);

// The filter bits of a voice for its zone: raw play, filter on, vendor 1
// filter, 24 dB mode. "Filter Vendor" 2 plays through the 12 dB filter.
uint32_t voiceFilterBits(bool rawPlay, bool filterOn, int32_t filterVendor, float filterDb);

// Shapes one modulation input x with the curve function `func` (0..15, the
// shape tables of the LFOs), an offset and a range; a user table of 128
// 16-bit values replaces the function.
float voiceModCurve(float x, int32_t func, float offset, float range, const uint16_t* userTable);
