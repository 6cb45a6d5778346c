#pragma once
#include "framework/base/cmref.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/engine/slotvoicelist.h"
#include "sampler/engine/vskernels.h"
#include "sampler/engine/voice.h"
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vsvoicefilter.h"
#include "sampler/engine/vsvoicekernel.h"
#include "sampler/engine/vsvoicemodmatrix.h"
#include "sampler/streaming/sampleaudiostream.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

class VoiceGroup;
struct VoiceGroupEntry;
struct VsPrefetchQueue;
class VstSample;
class VstSamplerRenderData;

// The zone a note starts and its crossfade gain.
struct VsVoiceEntry
{
    VstSample* zone = nullptr;
    float gain = 1.0f;
};

// What a voice reads from its engine at start and while it plays. The engine
// owns it and fills the current key-map entry before each start; the voice
// only reads it (the per-channel tables are written between blocks).
struct VstSamplerVoiceEngine
{
    VstSamplerRenderData* render = nullptr;
    // The entry a voice started alone (start) plays.
    VstSample* entryZone = nullptr;
    float entryGain = 1.0f;
    bool hasEntry = false;
    double volumeSensitivity = 0; // the instrument's "Volume Sensitivity"
    double masterVolume = 1.0;    // 2 x "M. Volume"
    int32_t outputCount = 2;
    int32_t margin = 3;           // interpolation margin of the quality in use
    int32_t quality = 2;          // resampling quality: 0 linear, 2 cubic, others three-point
    double tempo = 120.0;
    // Asked when a zone has more voices on a key than its limit: the engine
    // releases or frees the quietest of them. Null: nothing happens.
    void (*retriggerKey)(VstSamplerVoiceEngine* engine, VstSample* zone, int32_t key, int32_t channel) = nullptr;
    // Told by a voice that is being stolen. Null: nothing happens.
    void (*forgetHeldNote)(VstSamplerVoiceEngine* engine, Voice* voice) = nullptr;
    // Asked before a voice whose key is still held ends because it can no
    // longer sound: true keeps it, for a slot whose zones look at the voices
    // holding a key (legato, second strikes, zones played at note-off).
    // Null: nothing looks, and the voice ends.
    bool (*keepsSilentHeldVoice)(VstSamplerVoiceEngine* engine, int32_t channel) = nullptr;
    void* owner = nullptr; // the engine behind the hooks
    // The instrument's mask of the program slots that had a voice rendering
    // in the current block (the editor's MIDI lamps); null: none kept.
    std::atomic<uint32_t>* activeSlots = nullptr;
    // The instrument's mask of the outputs ever routed to (one bit each, the
    // last for that one and all after); null: none kept.
    std::atomic<uint64_t>* routedOutputs = nullptr;
    void noteRouted(int32_t output) const
    {
        if (!routedOutputs)
            return;
        const uint64_t bit = uint64_t(1) << std::clamp(output, 0, 63);
        if (!(routedOutputs->load(std::memory_order_relaxed) & bit))
            routedOutputs->fetch_or(bit, std::memory_order_relaxed);
    }
    // Routing: the instrument's per-channel output override (negative: none),
    // its mono outputs (outputCount flags, or null), whether program effects
    // are in use, and the program slot whose buses each channel uses.
    int32_t channelOutput[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const bool* monoOutputs = nullptr;
    bool programEffectsInUse = false;
    int32_t busSlot[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t lastKey[16] = {};
    bool portamento[16] = {true, true, true, true, true, true, true, true, true, true, true, true, true, true,
        true, true};
    uint8_t controllers[16][128] = {};
    float channelVolume[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float channelPan[16] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
        0.5f, 0.5f};
};

// The larger state a voice needs only once it plays, in three parts: the
// envelope players, the vendor filter's stages and the step envelope. A pool
// keeps each part in mapped memory the system backs only once a voice has
// built it there, at a start that uses it; a voice that never played costs
// no memory for them, one without the vendor filter none for its stages.
struct VsVoiceEnvelopes
{
    // `spill`: room for both players' longer envelopes (kSpillPoints), or
    // null for room of their own.
    static constexpr int32_t kSpillPoints = 2 * MultiPointEnvelope::kMaxPoints;
    explicit VsVoiceEnvelopes(MpePoint* spill = nullptr)
        : filterEnvelope(44100.0, spill)
        , ampEnvelope(44100.0, spill ? spill + MultiPointEnvelope::kMaxPoints : nullptr)
    {
    }
    MPEProcessor filterEnvelope;
    MPEProcessor ampEnvelope;
};

struct VsVoiceFilterStages
{
    VsVoiceFilter stages[6];
};

// Where a pool's voice builds its parts: each null or of its part's size,
// aligned for it, in zero pages.
struct VsVoicePartsMemory
{
    void* envelopes = nullptr;
    // The envelope players' spill room, touched only by longer envelopes.
    void* envelopePoints = nullptr;
    void* filterStages = nullptr;
    void* stepEnvelope = nullptr;
};

// One playing note of the sampler: one zone read from its stream on a key
// with a velocity, through its envelopes, LFOs, filter and modulation rows.
// All set-up is done in start; render only runs the kernel chosen there.
// Constructed on the main thread with everything it will need, so nothing is
// allocated afterwards. Render thread: render; event thread: start, release,
// fadeOut, controller inputs; kill may come from another thread and waits,
// without a time limit, for a render call in progress to finish.
// On a cache line's start, so that what a block reads of it takes the fewest
// lines.
class alignas(64) VstSamplerVoice : public Voice
{
public:
    static constexpr int32_t kWindowLength = 128;
    // The room a reader of frames where they lie gives the stream to copy
    // them into where they do not lie in one page (holdPlainFrames).
    static constexpr int32_t kPlainRoomFrames = 4104;
    static constexpr int32_t kReadBufferFloats = 1048;
    // The window of one or two channels: 131 frames.
    static constexpr int32_t kNarrowWindowFloats = 262;
    static constexpr int32_t kMaxChannels = 8;

    // Takes the one reference of `stream`; null makes a disk stream.
    VstSamplerVoice(VstSamplerVoiceEngine* engine, SampleAudioStream::ISampleAudioStream* stream = nullptr);
    // A pool's voice: from the start as after useWindows and useParts, with
    // no window or parts of its own made first.
    VstSamplerVoice(VstSamplerVoiceEngine* engine, SampleAudioStream::ISampleAudioStream* stream, float* narrow,
                    float* wide, const VsVoicePartsMemory& parts);
    ~VstSamplerVoice() override;

    void render(float** inputs, float** outputs, int32_t frames, int32_t blockOffset) override;
    // Whether render may play this voice through the group kernel.
    bool canRenderGrouped() const { return hasGroupedKernel() && groupKernel() != nullptr; }
    // Whether the engine may hold the voice's block back for a group: the
    // voice's kernel is the one the group kernel plays, present or not.
    bool waitsForGroup() const { return hasGroupedKernel(); }
    // Voices of one key work alike through a block, so a group of them runs
    // its loop's lanes in step: the sample the filter next follows its
    // controls on (a first block restarts the count), and whether the
    // release has begun (its amplitude moves). Unfiltered voices follow no
    // controls: they sort after all those.
    // The voices a key's whole groups leave over meet in the order: whether the release has begun, whether the voice steps a frame
    // and a half a sample or more (such voices read the file's frames where
    // they lie, the others their windows: each kind takes its own form of
    // the loop), then the key's phase. Unfiltered voices keep to their key's
    // order after all those.
    // A filter that no envelope moves follows the same controls at every
    // tick, so its phase matters little: such voices share a key (the
    // released ones another) and fill its groups in the order of their
    // steps (an eighth of an octave an order), so that a group's lanes read
    // their frames alike (their windows' ends come as seldom, and pairs that
    // read the file's frames where they lie are not joined by slow ones).
    // After all the others.
    static constexpr int32_t kPitchOrders = 64;
    void groupKeys(int32_t& key, int32_t& order) const
    {
        if (groupsUnfiltered) {
            key = 66;
            order = 132 + (released ? 1 : 0);
            return;
        }
        if (groupsByPitch) {
            const int32_t pitch = groupPitch();
            key = 67 + (released ? 1 : 0);
            order = 134 + pitch + (released ? kPitchOrders : 0);
            return;
        }
        const int32_t phase = groupPhase();
        key = phase + (released ? 33 : 0);
        order = phase + (positionStep >= 1.5f ? 33 : 0) + (released ? 66 : 0);
    }
    int32_t groupKey() const
    {
        int32_t key = 0;
        int32_t order = 0;
        groupKeys(key, order);
        return key;
    }
    int32_t groupOrder() const
    {
        int32_t key = 0;
        int32_t order = 0;
        groupKeys(key, order);
        return order;
    }
    // The step's octave and its first three bits below, from a sixteenth
    // of a frame a sample (below: 0) to sixteen frames (above: the last).
    int32_t groupPitch() const
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &positionStep, sizeof(bits));
        const int32_t pitch = positionStep > 0.0f ? int32_t(bits >> 20) - ((127 - 4) << 3) : 0;
        return std::clamp(pitch, 0, kPitchOrders - 1);
    }
    int32_t groupPhase() const
    {
        return (voiceBits.load(std::memory_order_relaxed) & kVoiceFirstBlock) ? 0
                                                                              : std::min<int32_t>(peakCounter, 32);
    }
    // render of a whole block for up to kVsKernelGroup voices, each one's
    // samples added after the one's before; through the group kernel when
    // they can take it.
    static void renderGroup(VstSamplerVoice* const* voices, int32_t count, float** outputs, int32_t frames);
    // Starts on the engine's entry fields (a voice started alone, as tests
    // and benchmarks do); the engine's notes call startEntry.
    void start(int32_t key, double velocity, int32_t extra) override;
    // Starts the zone of a key-map entry with its crossfade gain; no entry
    // (null) ends the voice at once.
    void startEntry(const VsVoiceEntry* entry, int32_t key, double velocity);
    bool release() override;
    bool fadeOut() override;
    void kill() override;
    void setVolume(double v) override;
    void setPan(double p) override;
    void setPitchBend(double x) override;
    void setModWheel(double x) override;
    void controlChange(int32_t number, int32_t value) override;
    void setPressure(double x) override;

    void endOfSample();
    // Plays from the engine's windows (narrow: one or two channels, of
    // kNarrowWindowFloats; wide: kReadBufferFloats) instead of its own. The
    // engine keeps them in one block for all voices, whose pages the system
    // backs only once a voice has played.
    void useWindows(float* narrow, float* wide);
    // Builds its parts, at the first start that uses each, in `memory`
    // instead of its own. Only before the voice first starts.
    void useParts(const VsVoicePartsMemory& memory);
    bool hasEnvelopes() const { return ampEnvelope != nullptr; }
    bool fetchSamples(float* destination, int32_t position, int32_t count);
    // The next `count` frames from position, after the `kept` frames the
    // window ends with, read where the stream holds them all (readWindow then
    // points there); false: nothing read.
    bool fetchInPlace(int32_t position, int32_t count, int32_t kept);
    // The file's 16-bit frames from the first of the window read now (the
    // `kept` frames before fetchPosition), `count` of them, where the
    // stream holds them plain in one cached page or copies them into `room`
    // (kPlainRoomFrames, the caller's until then): read there until
    // releasePlainFrames (the reads in place then end with the window read
    // at that time) or letGoPlainFrames (nothing read). Null: not so.
    const int16_t* holdPlainFrames(int32_t kept, int32_t count, int16_t* room);
    void releasePlainFrames();
    void letGoPlainFrames();
    // Sets windowOnGrid for the window just filled (frames of `frameChannels`);
    // kept: whether the frames kept from the last window were on the grid.
    void noteWindowGrid(int32_t frameChannels, bool kept)
    {
        windowOnGrid = kept && fetchedOnGrid && frameChannels == 1;
    }
    // Every block asks these, most voices of the disk stream, whose own
    // calls then inline.
    bool isStreamOpen() { return diskStream ? diskStream->isOpen() : stream && stream->isOpen(); }
    double getStreamPitchOffset()
    {
        if (!isStreamOpen())
            return 0.0;
        return diskStream ? diskStream->getLoopTune() : stream->getLoopTune();
    }
    bool isStreamAtEnd() { return diskStream ? diskStream->isFinished() : !stream || stream->isFinished(); }
    void updateKeyPitch();
    void setupFilter();
    float modCurve(float x, int32_t func, float offset, float range, const uint16_t* table) const;
    double getMasterVolume() const { return engine ? engine->masterVolume : 1.0; }
    double getTempo() const { return engine && engine->tempo > 0 ? engine->tempo : 120.0; }
    // Points the four send pairs at the engine's send buffers and, with
    // clear, zeroes them (buses just made are zero already).
    void bindSendBuffers(int32_t blockLength, bool clear = true);

    uint32_t bits() const { return voiceBits.load(std::memory_order_acquire); }
    VstSample* getZone() const { return zone; }
    VsKernelPick getKernelPick() const { return kernel; }
    int32_t getFramesRendered() const { return framesRendered; }

    // What a block reads of every voice comes first and together: a block
    // meets a thousand voices' state cold, and these fields then take a few
    // lines in a row instead of a score of lines far apart.
    std::atomic<uint32_t> voiceBits {kVoiceFadingOut};
    std::atomic<bool> killing {false}; // set by kill, cleared by start
    uint8_t rowCount = 0;
    // Rows that only move the pitch by values that hold for a block (the
    // wheels, controllers, the note's own values, constants): start takes
    // them out of rowCount, and the kernels add them to the block's pitch,
    // the step the per-sample rows would take every sample.
    uint8_t blockPitchRows = 0;
    uint8_t peakCounter = 0;
    uint8_t windowMargin = 0; // the engine's margin when the window was laid out
    uint32_t modUsage = 0;
    int32_t channels = 1;
    int32_t windowLength = kWindowLength;
    int32_t fetchPosition = 0;
    int32_t framesRendered = 0;
    int32_t loopMode = 0;
    VstSample* zone = nullptr;
    VstSamplerVoiceEngine* engine;
    CmRef<SampleAudioStream::ISampleAudioStream> stream;
    // The stream where it is a disk stream, else null: a block's questions
    // to it then go through no table and are answered inline.
    SampleAudioStream::SampleAudioStreamNewDs* diskStream = nullptr;
    MPEProcessor* filterEnvelope = nullptr;
    MPEProcessor* ampEnvelope = nullptr;
    VsRenderKernel renderKernel = nullptr; // what renders `kernel`; null plays nothing
    // renderKernel as start chose it when that was the fast 12 dB kernel or
    // the unfiltered table kernel for one channel without rows, else null: a
    // kernel set in its place afterwards is not grouped.
    VsRenderKernel groupedKernel = nullptr;
    // That groupedKernel is the unfiltered one.
    bool groupsUnfiltered = false;
    // That groupedKernel is the filtered one and no envelope moves its
    // cutoff (none, or one of no depth, as start found the zone).
    bool groupsByPitch = false;
    // A one-channel window whose every float its stream vouched for as a
    // converted 16-bit or 8-bit sample (or silence): its Catmull-Rom sums
    // are exact in single precision. And whether the last read was.
    bool windowOnGrid = false;
    bool fetchedOnGrid = false;
    uint8_t usedAmountCount = 0;
    float* readBuffer = nullptr;
    // The window the kernels read: readBuffer, or the stream's own window
    // when it held the frames (until the next fetch).
    const float* readWindow = nullptr;
    // The window after this one, which the stream gave with it (kept frames
    // of nextKept), or null.
    const float* nextWindow = nullptr;
    int32_t nextKept = 0;
    float* busLeft = nullptr;
    float* busRight = nullptr;
    float endPosition = 0;
    float windowPosition = 0;
    float keyPitch = 0;
    float positionStep = 1.0f;
    float rateRatio = 1.0f;
    float basePitch = 0;
    // The block's step and the pitch and rate it came from: a held pitch
    // takes it again without reading the pitch table.
    float blockStepPitch = std::numeric_limits<float>::quiet_NaN();
    float blockStepRate = 0;
    float blockStep = 1.0f;
    float gainTrim = 1.0f;
    float panGainLeft = 1.0f;
    float panGainRight = 1.0f;
    float velocityGain = 1.0f;
    float filterFrequency = 0;
    float filterDamping = 0;
    float gainSlew = 0;
    float antiDenormal = 1e-9f;
    float glideDistance = 0;
    float smoothGainLeft = 0;
    float smoothGainRight = 0;
    float cutoffBase = 0;
    float resonanceBase = 0;
    // Its targets and sources first: a block reads the pan's target and the
    // envelopes' sources there.
    VsVoiceModMatrix mod;
    // The first channel's output, filter tap and filter values in one line.
    alignas(64) int32_t outputIndex[kMaxChannels] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Per channel, which filter value is the output (an index, so that
    // setupFilter may change it from another thread while a kernel runs).
    enum : uint8_t { kTapLow = 0, kTapHigh = 1, kTapBand = 2, kTapNotch = 3, kTapLadder = 4 };
    std::atomic<uint8_t> filterTap[kMaxChannels] = {};
    float filterTapValue(int32_t c) const
    {
        switch (filterTap[c].load(std::memory_order_relaxed)) {
        case kTapHigh: return svf[c].high;
        case kTapBand: return svf[c].band;
        case kTapNotch: return svf[c].notch;
        case kTapLadder: return fourPoleState[8][c];
        default: return svf[c].low;
        }
    }
    // The 12 dB filter's values per channel, a channel's four side by side.
    struct SvfState
    {
        float notch = 0;
        float high = 0;
        float band = 0;
        float low = 0;
    };
    SvfState svf[kMaxChannels];

    // The rest: what only starts, controls and some kernels read.
    VsKernelPick kernel;
    // Into the parts; null until they are built.
    VsVoiceFilter* filterStages = nullptr;
    float* busOut[2] = {};
    float glideStep = 0;
    float glideDirection = 0;
    float filterGainComp = 1.0f;
    float velocity4 = 0.5f;
    // The 24 dB filter per channel: stage inputs of the previous sample
    // (kLadderIn + 0..3), stage outputs (kLadderOut + 1..4, the fourth is the
    // filter's output and the ladder tap) and the fed-back value.
    enum : int32_t { kLadderIn = 0, kLadderOut = 4, kLadderFeedbackTap = 9 };
    float fourPoleState[10][kMaxChannels] = {};
    // Its controls (cutoff 0..1, resonance 0..0.875), the pair the
    // coefficients were last computed from, and the coefficients.
    float ladderCutoff = 0;
    float ladderResonance = 0;
    float lastCutoff = 0;
    float lastResonance = 0;
    float ladderPole = 1.0f;
    float ladderGain = 0;
    float ladderFeedback = 0;
    // The vendor stages' controls last handed over: cutoff in Hz, resonance.
    float vendorCutoff = 0;
    float vendorResonance = 0;
    float shaperState[kMaxChannels] = {};
    VsLFO lfo1;
    VsLFO lfo2;
    VsNoiseSource noise;
    float* sendBase[8] = {};
    float* sendOut[8] = {};
    StepEnvelopeProcessor* stepEnvelope = nullptr;
    VoiceGroup* voiceGroup = nullptr;
    VoiceGroupEntry* groupEntry = nullptr;
    uint8_t usedAmounts[24] = {};
    uint8_t countedKey = 0; // the key whose zone counter this voice holds
    // The key its pitch starts from: its note's, or a glide's first.
    uint8_t pitchKey = 0;
    // Its node in its slot's list of voices (the engine's), while listed.
    SlotVoiceList::Node* slotNode = nullptr;

    // What renderGroup reads first of its voices: their block fields, then
    // their streams, envelope players and windows (the engine asks for a
    // later group's while one renders).
    // With a queue, the lines go there instead (whole lines: the group loop
    // asks for them).
    static void prefetchGroupVoices(VstSamplerVoice* const* voices, int32_t count, VsPrefetchQueue* queue = nullptr);
    static void prefetchGroupData(VstSamplerVoice* const* voices, int32_t count, VsPrefetchQueue* queue = nullptr);
    // The lines its engine queued for the block's later groups, asked for at
    // once: by a way through a group that does not take them a few at a time
    // (only the wide loop's run does), before its work.
    void askForQueuedLines() const;

private:
    // render's start: false when nothing more is due (the voice is killed
    // or has ended). Otherwise the outputs to add to, and the frames to
    // render (-1: none, for want of a kernel or the engine's buffers);
    // endRender follows.
    bool beginRender(float** outputs, int32_t blockOffset, float**& target, int32_t& frames);
    // What beginRender reads of the engine, the same for each voice of a
    // block's group: its interpolation margin, and the most frames it
    // renders (-1: its buffers are not there).
    struct EngineBlock
    {
        const VstSamplerVoiceEngine* engine;
        int32_t margin;
        int32_t frames;
    };
    static EngineBlock engineBlock(const VstSamplerVoiceEngine* engine);
    bool beginRender(float** outputs, int32_t blockOffset, float**& target, int32_t& frames, const EngineBlock& e);
    void endRender(int32_t frames);
    // Ends the voice when its amplitude envelope is a zero that nothing can
    // raise any more.
    void endIfSilentForGood();
    // canRenderGrouped but for the group kernel's presence.
    bool hasGroupedKernel() const { return groupedKernel != nullptr && renderKernel == groupedKernel; }
    float curveInput(int32_t shaping, float x) const;
    void leaveVoiceGroup();
    void computeGains(double p);
    bool refillWindow(int32_t first);
    // The window laid out again for the engine's new margin, holding the
    // stream frames it held.
    void followMargin(int32_t margin);

    float* narrowWindow = nullptr;
    float* wideWindow = nullptr;
    float* ownWindow = nullptr;
    // Build a part in the memory given if not yet done; no allocation.
    void prepareEnvelopes();
    void prepareFilterStages();
    void prepareStepEnvelope();
    void destroyParts();
    VsVoiceEnvelopes* envelopeParts = nullptr;
    VsVoicePartsMemory partsMemory; // the engine's; all null: the voice's own
};
