/*
 * Holds what a block's rendering reads: pitch tables filled once in the constructor, rate
 * constants, and float memory divided into runs of one block each. The constructor leaves
 * blockSize at 0, so no buffer exists until setSampleRate carves up the work block, and the
 * reduced and insert blocks refuse to allocate before that. Those two are made on demand;
 * setSampleRate remakes them at the new size if they were present. Pointers into a block die with
 * it, so any fetched before setSampleRate must be fetched again.
 */
#include "sampler/engine/vstsamplerrenderdata.h"

#include "sampler/files/vstsamplememory.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

float* vstRenderDataAllocate(int64_t count)
{
    float* p = gSampleMemory->allocateFloats(count);
    if (p)
        std::memset(p, 0, size_t(count) * sizeof(float));
    return p;
}

// up[i] = 2^(12i / 65536) and down[i] = 1 / up[i].
void vstRenderDataFillPitchTables(float* up, float* down)
{
    // 2^(12i / 65536) = 2^(3i / 16384) is 2^n times 2^(r / 16384)
    // with 3i = 16384n + r. An octave more doubles a power of two exactly,
    // so each of the 16384 steps of an octave is computed once and the four
    // entries on it are scaled by powers of two, to the same bits.
    constexpr int32_t kSteps = VstSamplerRenderData::kPitchTableSize / 4;
    // 3 * 10923 = 32769 = 2 * 16384 + 1, so multiplying by 10923 undoes the 3 modulo 16384.
    // Another table size would need another inverse.
    static_assert(VstSamplerRenderData::kPitchTableSize % 4 == 0 && 3 * 10923 % kSteps == 1);
    double powers[12], inverses[12];
    // 3i is at most 3 * 65535 = 196605, just under 12 * 16384, so n stays in 0..11.
    for (int32_t n = 0; n < 12; ++n) {
        powers[n] = std::ldexp(1.0, n);
        inverses[n] = std::ldexp(1.0, -n);
    }
    for (int32_t r = 0; r < kSteps; ++r) {
        const double f = std::exp2(double(r) / double(kSteps));
        const double g = 1.0 / f;
        // The entries with 3i = r modulo kSteps (10923 is the inverse of 3).
        for (int32_t i = int32_t(int64_t(r) * 10923 % kSteps); i < VstSamplerRenderData::kPitchTableSize; i += kSteps) {
            // The division leaves no remainder: r = 1 starts at i = 10923 with n = (32769 - 1) /
            // 16384 = 2, and the next i, 27307, gives n = 5.
            const int32_t n = (3 * i - r) / kSteps;
            up[i] = float(f * powers[n]);
            down[i] = float(g * inverses[n]);
        }
    }
}

} // namespace

VstSamplerRenderData::VstSamplerRenderData(double rate, int32_t outputCount)
    : outputs(outputCount > 0 ? outputCount : 1)
{
    pitchUp = new float[kPitchTableSize];
    pitchDown = new float[kPitchTableSize];
    vstRenderDataFillPitchTables(pitchUp, pitchDown);
    outputsUsed = new bool[size_t(outputs)]();
    // A rate of 0 or less keeps the 44100 defaults and avoids dividing by zero.
    if (rate > 0) {
        sampleRate = rate;
        inverseRate = 1.0 / rate;
        quarterTurnRate = 1.570796327 / rate;
    }
}

VstSamplerRenderData::~VstSamplerRenderData()
{
    releaseBuffers();
    delete[] outputsUsed;
    delete[] pitchUp;
    delete[] pitchDown;
}

void VstSamplerRenderData::releaseBuffers()
{
    gSampleMemory->freeFloats(workBlock);
    gSampleMemory->freeFloats(insertBlock);
    gSampleMemory->freeFloats(reducedBlock);
    workBlock = insertBlock = reducedBlock = nullptr;
    // These point into workBlock and must go null with it.
    groupRoom = nullptr;
    for (float*& p : scratch) p = nullptr;
    for (float*& p : sendBus) p = nullptr;
    for (float*& p : programBus) p = nullptr;
}

void VstSamplerRenderData::setSampleRate(double rate, int32_t frames)
{
    if (rate > 0) {
        sampleRate = rate;
        inverseRate = 1.0 / rate;
        quarterTurnRate = 1.570796327 / rate;
    }
    blockSize = frames > 0 ? frames : kDefaultBlockSize;
    // Noted first, since releaseBuffers clears both pointers.
    const bool hadInsert = insertBlock != nullptr;
    const bool hadReduced = reducedBlock != nullptr;
    releaseBuffers();
    // The group loop's rooms follow the work buffers.
    static_assert(kGroupRoomLanes * kGroupRoomFrames % 2 == 0);
    // Two 16-bit frames fit in one float: 8 * 4104 / 2 = 16416 floats.
    constexpr int64_t kRoomFloats = int64_t(kGroupRoomLanes) * kGroupRoomFrames / 2;
    workBlock = vstRenderDataAllocate(int64_t(kWorkBuffers) * blockSize + kRoomFloats);
    if (!workBlock)
        return;
    groupRoom = reinterpret_cast<int16_t*>(workBlock + int64_t(kWorkBuffers) * blockSize);
    // Scratch, sends and program buses follow each other; the group kernel's
    // runs come last.
    float* p = workBlock;
    // The four loops hand out 8 + 8 + 32 + 14 = 62 runs, which must equal kWorkBuffers, as the
    // group room starts right behind them. Left and right runs are neighbours, so left + blockSize
    // is the right one.
    for (int32_t i = 0; i < kScratchPairFilterEnvelope; ++i) {
        scratch[i] = p;
        p += blockSize;
    }
    for (float*& s : sendBus) {
        s = p;
        p += blockSize;
    }
    for (float*& s : programBus) {
        s = p;
        p += blockSize;
    }
    for (int32_t i = kScratchPairFilterEnvelope; i < kScratchBuffers; ++i) {
        scratch[i] = p;
        p += blockSize;
    }
    float* ones = scratch[kScratchOnes];
    for (int32_t i = 0; i < blockSize; ++i) ones[i] = 1.0f;
    if (hadReduced)
        allocateReducedBuffers();
    if (hadInsert)
        allocateInsertBuses();
}

void VstSamplerRenderData::setOutputCount(int32_t count)
{
    if (count < 1 || count == outputs)
        return;
    delete[] outputsUsed;
    outputsUsed = new bool[size_t(count)]();
    outputs = count;
    // The block's size depends on the output count, so it is replaced; setOutputCount never
    // creates one that was not there.
    if (reducedBlock) {
        gSampleMemory->freeFloats(reducedBlock);
        reducedBlock = nullptr;
        allocateReducedBuffers();
    }
}

void VstSamplerRenderData::allocateReducedBuffers()
{
    if (reducedBlock || blockSize <= 0)
        return;
    // The stride is one frame longer than a block, and getReducedBuffer must use the same.
    reducedBlock = vstRenderDataAllocate(int64_t(outputs) * (blockSize + 1));
}

void VstSamplerRenderData::allocateInsertBuses()
{
    if (insertBlock || blockSize <= 0)
        return;
    insertBlock = vstRenderDataAllocate(int64_t(kInsertBuffers) * blockSize);
}

void VstSamplerRenderData::setRenderQuality(double q)
{
    requestedQuality = q;
    double ratio = q;
    // Written negated so that NaN also lands on 0.05. A q of 0.97 becomes 1.0, the full rate.
    if (!(ratio >= 0.05))
        ratio = 0.05;
    else if (ratio >= 0.95)
        ratio = 1.0;
    if (ratio < 1.0)
        allocateReducedBuffers();
    renderRatio = ratio;
    renderRatioInverse = 1.0 / ratio;
}

float* VstSamplerRenderData::getInsertBus(int32_t slot, int32_t pair) const
{
    if (!insertBlock || slot < 0 || slot >= kProgramSlots || pair < 0 || pair >= kInsertSlots)
        return nullptr;
    // Slot 2, pair 1 gives (2 * 4 + 1) * 2 = 18, so left is run 18 and right is run 19.
    return insertBlock + int64_t((slot * kInsertSlots + pair) * 2) * blockSize;
}

float* VstSamplerRenderData::getProgramBuffer(int32_t slot, int32_t pair, bool clear)
{
    allocateInsertBuses();
    float* left = getInsertBus(slot, pair);
    if (left && clear)
        std::memset(left, 0, size_t(blockSize) * 2 * sizeof(float));
    return left;
}

void VstSamplerRenderData::ensureProgramBuffers(bool needed)
{
    if (needed)
        allocateInsertBuses();
}

float* VstSamplerRenderData::getReducedBuffer(int32_t output) const
{
    if (!reducedBlock || output < 0 || output >= outputs)
        return nullptr;
    return reducedBlock + int64_t(output) * (blockSize + 1);
}

float VstSamplerRenderData::pitchFactor(double octaves) const
{
    const double steps = octaves * (double(kPitchTableSize) / 12.0);
    if (steps >= 0) {
        // Limited before the cast, so a huge pitch cannot overflow the integer. One octave is
        // 5461.33 steps, cut to entry 5461, a factor just under 2.
        const int64_t i = steps >= kPitchTableSize - 1 ? kPitchTableSize - 1 : int64_t(steps);
        return pitchUp[i];
    }
    const int64_t i = -steps >= kPitchTableSize - 1 ? kPitchTableSize - 1 : int64_t(-steps);
    return pitchDown[i];
}
