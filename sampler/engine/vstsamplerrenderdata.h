#pragma once
#include "sampler/engine/renderpace.h"
#include "sampler/streaming/sampleaudiostream.h"

#include <atomic>
#include <cstdint>

// Lines that the block's later groups of voices will read, asked for a few
// at a time from inside a group's loop (the wide one takes them) rather than
// all at once: a burst of requests waits on the core's few outstanding
// misses, and the loop's work behind it waits too. Render thread only.
struct VsPrefetchQueue
{
    static constexpr int32_t kLines = 512;
    // A loop asks for this many each turn; the entries past `count` it may
    // read point at the queue itself.
    static constexpr int32_t kPerTurn = 3;
    const char* lines[kLines + kPerTurn];
    int32_t next = 0;
    int32_t count = 0;

    void add(const void* line)
    {
        if (count < kLines)
            lines[count++] = static_cast<const char*>(line);
    }
    // Closes the queue for the loop's reads.
    void seal()
    {
        for (int32_t i = count; i < count + kPerTurn; ++i)
            lines[i] = reinterpret_cast<const char*>(lines);
    }
    // Asks for what is left at once, and empties the queue.
    void flush()
    {
        for (int32_t i = next; i < count; ++i)
            __builtin_prefetch(lines[i]);
        next = count = 0;
    }
};

// The render data the voice engine keeps for its voices and render kernels:
// the sample rate and its derived constants, the pitch tables, the global
// tune, the render speed (a quality option that renders voices at a reduced
// rate), the gain smoothing time, and the block's scratch, send, program and
// insert buses. The resampling quality and its interpolation margin are kept
// with the program slots (VstSamplerSlots), which set them together.
// Threads: every buffer is (re)allocated on the main thread (rate or block
// size change, quality change, first use of the insert buses); the render
// thread only reads the pointers and zeroes and mixes the buffers.
class VstSamplerRenderData
{
public:
    static constexpr int32_t kPitchTableSize = 65536;
    static constexpr int32_t kWorkBuffers = 62;
    static constexpr int32_t kScratchBuffers = 22;
    static constexpr int32_t kSends = 4;
    static constexpr int32_t kProgramSlots = 16;
    static constexpr int32_t kInsertSlots = 4;
    static constexpr int32_t kInsertBuffers = kProgramSlots * kInsertSlots * 2;
    static constexpr int32_t kDefaultBlockSize = 1024;
    // The frames each lane of the wide group loop may hold of its file
    // (VstSamplerVoice::kPlainRoomFrames), and its lanes.
    static constexpr int32_t kGroupRoomFrames = 4104;
    static constexpr int32_t kGroupRoomLanes = 8;

    // Scratch buffer use (buffers 0..21 of the work block).
    enum : int32_t {
        kScratchFilterEnvelope = 0,
        kScratchAmpEnvelope = 1,
        kScratchOnes = 2,
        kScratchZeros = 3,
        kScratchStepEnvelope = 4,
        kScratchNoise = 5,
        kScratchLfo1 = 6,
        kScratchLfo2 = 7,
        // The envelope runs of the second to eighth voice a group kernel
        // plays (the first uses the runs above).
        kScratchPairFilterEnvelope = 8,
        kScratchPairAmpEnvelope = 9,
        kScratchThirdFilterEnvelope = 10,
        kScratchThirdAmpEnvelope = 11,
        kScratchFourthFilterEnvelope = 12,
        kScratchFourthAmpEnvelope = 13,
        kScratchFifthFilterEnvelope = 14,
        kScratchFifthAmpEnvelope = 15,
        kScratchSixthFilterEnvelope = 16,
        kScratchSixthAmpEnvelope = 17,
        kScratchSeventhFilterEnvelope = 18,
        kScratchSeventhAmpEnvelope = 19,
        kScratchEighthFilterEnvelope = 20,
        kScratchEighthAmpEnvelope = 21,
    };

    VstSamplerRenderData(double rate, int32_t outputCount);
    VstSamplerRenderData(const VstSamplerRenderData&) = delete;
    VstSamplerRenderData& operator=(const VstSamplerRenderData&) = delete;
    virtual ~VstSamplerRenderData();

    // Main thread. A block size of 0 or less takes 1024. Allocation failure
    // leaves every buffer pointer null.
    void setSampleRate(double rate, int32_t frames);
    // q is the option "quality" / 100; the new ratio takes effect at the next block.
    void setRenderQuality(double q);
    // The left buffer of insert bus `pair` (0..3) of program slot `slot`; the
    // right one follows at block-size distance. Allocates on first call.
    float* getProgramBuffer(int32_t slot, int32_t pair, bool clear);
    void ensureProgramBuffers(bool needed);
    void setOutputCount(int32_t count);

    double getSampleRate() const { return sampleRate; }
    double getInverseRate() const { return inverseRate; }
    double getQuarterTurnRate() const { return quarterTurnRate; }
    const float* getPitchUpTable() const { return pitchUp; }
    const float* getPitchDownTable() const { return pitchDown; }
    // 2^octaves through the pitch tables (12 octaves either way, clamped).
    float pitchFactor(double octaves) const;
    double getRenderRatio() const { return renderRatio; }
    double getRenderRatioInverse() const { return renderRatioInverse; }
    double getRequestedQuality() const { return requestedQuality; }
    int32_t getBlockSize() const { return blockSize; }
    float* getScratch(int32_t index) const { return workBlock ? scratch[index] : nullptr; }
    // Where the wide group loop's lanes copy the frames they read in place
    // (kGroupRoomLanes rooms of kGroupRoomFrames, 66 KB): kept here rather
    // than on the stack of a host's audio thread, which may be small. Null
    // while the buffers are not allocated.
    int16_t* getGroupRoom() const { return groupRoom; }
    float* getSendLeft(int32_t send) const { return sendBus[send * 2]; }
    float* getSendRight(int32_t send) const { return sendBus[send * 2 + 1]; }
    float* getProgramBusLeft(int32_t slot) const { return programBus[slot * 2]; }
    float* getProgramBusRight(int32_t slot) const { return programBus[slot * 2 + 1]; }
    float* getInsertBus(int32_t slot, int32_t pair) const;
    float* getReducedBuffer(int32_t output) const;
    bool hasInsertBuses() const { return insertBlock != nullptr; }
    bool hasReducedBuffers() const { return reducedBlock != nullptr; }

    // Data the voices and kernels read directly.
    double sampleRate = 44100.0;
    double inverseRate = 1.0 / 44100.0;
    double quarterTurnRate = 1.570796327 / 44100.0;
    double globalTune = 0;
    double pitchRateFactor = 1.0;
    double requestedQuality = 1.0;
    double renderRatio = 1.0;
    double renderRatioInverse = 1.0;
    double currentRatio = 1.0;
    double cutoffScale = 1.0;
    double appliedRatio = 1.0;
    float gainSmoothingTime = 0.05f;
    int32_t blockSize = 0;
    RenderPace renderPace = RenderPace::AheadOfClock;
    // What the block's streams may wait for a page (VstSampler::process sets it).
    SampleAudioStream::SamplePageWait pageWait;
    // More voices play this block than the core's own cache holds the lines
    // of: their windows' reads and refills miss, while the frames of a
    // file, shared by its voices, stay cached.
    bool voicesOutgrowCache = false;
    // Filled and emptied while a block's groups render (the voicer's
    // prepareTogether and finishTogether), read by the group loop.
    mutable VsPrefetchQueue prefetchQueue;

protected:
    void allocateReducedBuffers();
    void allocateInsertBuses();
    void releaseBuffers();

    float* pitchUp = nullptr;
    float* pitchDown = nullptr;
    float* workBlock = nullptr;
    float* scratch[kScratchBuffers] = {};
    float* sendBus[kSends * 2] = {};
    float* programBus[kProgramSlots * 2] = {};
    // Made on first need by the thread that loads a program with insert
    // effects or sets the quality, while the render may be reading them.
    std::atomic<float*> insertBlock { nullptr };
    std::atomic<float*> reducedBlock { nullptr };
    int16_t* groupRoom = nullptr;
    bool* outputsUsed = nullptr;
    int32_t outputs = 2;
};
