/*
 * Plays one note. startEntry opens the zone's stream, sets routing, modulation and gains, fills
 * the first window of frames and picks a kernel; each block then runs beginRender, the kernel and
 * endRender, alone through render or several voices at once through renderGroup. A render and a
 * kill on different threads meet through voiceBits and the killing flag, each raising its own
 * before reading the other's. The voice holds its zone past endOfSample until kill, which must
 * come before the next start, because startEntry clears the zone pointer without giving back its
 * count.
 */
#include "sampler/engine/vstsamplervoice.h"

#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/engine/voicer.h"
#include "sampler/engine/vskernelfilters.h"
#include "sampler/engine/vstsamplerrenderdata.h"
#include "sampler/engine/vstsamplervoicemath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/streaming/sampleaudiostream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Denormals flushed while a kernel runs: filter and shaper tails would
// otherwise crawl through them.
class VstSamplerVoiceFlushToZero
{
public:
#if defined(__SSE__)
    VstSamplerVoiceFlushToZero()
        : saved(_mm_getcsr())
    {
        // Bit 0x8000 flushes denormal results to zero and 0x0040 reads denormal inputs as zero.
        // The other control bits stay as the thread had them.
        _mm_setcsr(saved | 0x8040u);
    }
    // Gives the thread its own floating-point mode back, as code outside the kernels may depend on
    // it.
    ~VstSamplerVoiceFlushToZero() { _mm_setcsr(saved); }

private:
    unsigned int saved;
#endif
};

// Shaping rows of the zone (offset, range, function and user curve).
enum : int32_t {
    kVsvShapeNote = 0,
    kVsvShapeNote2 = 1,
    kVsvShapeVelo = 2,
    kVsvShapeVelo2 = 3,
    kVsvShapeVelocityOff = 4,
    kVsvShapePitch = 5,
    kVsvShapePitch2 = 6,
    kVsvShapeMod = 7,
    kVsvShapeMod2 = 8,
    // The first of four rows, 9 to 12, one for each controller source. They only select a user
    // curve table; offset, range and function come from the zone's ctrlShaping fields.
    kVsvCurveRowCtrl1 = 9,
};

// The shaping functions' tables, by function number as the editor lists them:
// the same for every voice, so kept once.
struct VsvCurveTables
{
    VsvCurveTables()
    {
        static constexpr int32_t kCurveWaves[10] = { kLfoLinearRamp, kLfoCubic, kLfoInvertedCubic,
            kLfoRaisedCosine, kLfoTriangle, kLfoSquarePulse, kLfoDelayedRamp, kLfoPulse15, kLfoPulse30,
            kLfoSineComplex };
        // Numbers 10 to 15 have no wave of their own and take the linear ramp, so every value of
        // func & 15 finds a table.
        for (int32_t i = 0; i < 16; ++i)
            tables[i] = lfoTable(i < 10 ? kCurveWaves[i] : kLfoLinearRamp);
    }
    const float* tables[16] = {};
};

const VsvCurveTables& vsvCurveTables()
{
    static const VsvCurveTables curves;
    return curves;
}

// A shaping curve's value: through the row's own table where the zone has
// one, else the function's. Inline, with the tables fetched once, for a
// note's start, which reads twelve of them.
[[gnu::always_inline]] inline float vsvModCurve(
    const VsvCurveTables& curves, float x, int32_t func, float offset, float range, const uint16_t* table)
{
    // The factor is 1/65535, which brings a 16-bit entry to 0..1 before the range scales it. An
    // offset of 0.5 adds 2 * 0.5 - 1 = 0 and so shifts nothing; the mask keeps the index within
    // 128 entries for any x that converts.
    if (table) {
        const float y = float(range * table[int32_t(x * 127.0f) & 127] * 1.5259021896696422e-05);
        return y + 2.0f * offset - 1.0f;
    }
    // The table covers one side only, and a negative input mirrors it with the sign turned. With
    // range 1 and offset 0.5, x = 0.5 reads entry 2048, while x = -0.25 gives minus entry 1024.
    // From full scale on, the range itself is returned, so the table's end is never passed.
    const float* t = curves.tables[func & 15];
    const float a = x * range;
    float v;
    if (a >= 0)
        v = a >= 1.0f ? range : t[int32_t(a * 4096.0f) & 4095];
    else
        v = a <= -1.0f ? -range : -t[int32_t(-a * 4096.0f) & 4095];
    return v + 2.0f * offset - 1.0f;
}

// Shaping row `row` (0..8) of the zone at x.
template <int32_t row>
[[gnu::always_inline]] inline float vsvCurveInput(const VsvCurveTables& curves, const VstSample& zone, float x)
{
    // The row is a template argument, so a wrong one fails to build; curveInput, which takes it at
    // run time, has to clamp instead.
    static_assert(row >= 0 && row < VstSampleParameters::kShapingSources);
    return vsvModCurve(curves, x, zone.shapingFunction[row], zone.shaping[row].offset, zone.shaping[row].range,
        zone.getCurveTable(row));
}

} // namespace

VstSamplerVoice::VstSamplerVoice(VstSamplerVoiceEngine* owningEngine, SampleAudioStream::ISampleAudioStream* s)
    : VstSamplerVoice(owningEngine, s, nullptr, nullptr, VsVoicePartsMemory {})
{
}

VstSamplerVoice::VstSamplerVoice(VstSamplerVoiceEngine* owningEngine, SampleAudioStream::ISampleAudioStream* s,
                                 float* narrow, float* wide, const VsVoicePartsMemory& parts)
    : Voice(nullptr, 0)
    , engine(owningEngine)
{
    lfo2.setRetrigger(false);
    vsvCurveTables(); // built here, not at a start on the event thread
    // Narrow serves one or two channels and wide the larger counts. Both must be given; otherwise
    // the voice allocates a single buffer of full size that stands for both, and only that one is
    // the voice's to delete.
    if (narrow && wide) {
        narrowWindow = narrow;
        wideWindow = wide;
        readBuffer = narrow;
    } else {
        ownWindow = new float[kReadBufferFloats];
        std::memset(ownWindow, 0, sizeof(float) * kReadBufferFloats);
        readBuffer = narrowWindow = wideWindow = ownWindow;
    }
    readWindow = readBuffer;
    for (int32_t c = 0; c < kMaxChannels; ++c)
        filterTap[c].store(kTapLow, std::memory_order_relaxed);
    // Memory from a pool is only recorded here. The prepare methods construct the parts in it when
    // a note first needs them, so until then the part pointers are null.
    if (parts.envelopes && parts.envelopePoints && parts.filterStages && parts.stepEnvelope) {
        partsMemory = parts;
    } else {
        // A voice of its own (not of a pool's) has its parts from the start.
        envelopeParts = new VsVoiceEnvelopes;
        filterEnvelope = &envelopeParts->filterEnvelope;
        ampEnvelope = &envelopeParts->ampEnvelope;
        filterStages = (new VsVoiceFilterStages)->stages;
        stepEnvelope = new StepEnvelopeProcessor(nullptr, 44100.0, 120.0);
    }
    volume = 1.0;
    // The base must never recompute this class's gains.
    setPanMode(false, true, true);
    stream = CmRef<SampleAudioStream::ISampleAudioStream>::adopt(s ? s : SampleAudioStream::createStream());
    // Null when the stream is of another kind, so diskStream has to be tested before use.
    diskStream = dynamic_cast<SampleAudioStream::SampleAudioStreamNewDs*>(stream.get());
}

VstSamplerVoice::~VstSamplerVoice()
{
    // Has to come first: it waits for a running render, which may still be reading the window and
    // the parts freed below.
    kill();
    delete[] ownWindow;
    destroyParts();
}

void VstSamplerVoice::destroyParts()
{
    // Whether partsMemory is set decides how the parts end. Parts in given memory only have their
    // destructors run, because that memory belongs to someone else; parts of the voice's own are
    // deleted.
    const bool own = !partsMemory.envelopes;
    if (envelopeParts) {
        if (own)
            delete envelopeParts;
        else
            envelopeParts->~VsVoiceEnvelopes();
    }
    if (filterStages) {
        // filterStages points at the stages array, not at the object holding it. The cast back is
        // right only while that array is the first member of VsVoiceFilterStages.
        auto* p = reinterpret_cast<VsVoiceFilterStages*>(filterStages);
        if (own)
            delete p;
        else
            p->~VsVoiceFilterStages();
    }
    if (stepEnvelope) {
        if (own)
            delete stepEnvelope;
        else
            stepEnvelope->~StepEnvelopeProcessor();
    }
    envelopeParts = nullptr;
    filterEnvelope = ampEnvelope = nullptr;
    filterStages = nullptr;
    stepEnvelope = nullptr;
}

void VstSamplerVoice::useParts(const VsVoicePartsMemory& memory)
{
    // Incomplete memory is refused, and so is a second set: parts may already be constructed in
    // the first.
    if (!memory.envelopes || !memory.envelopePoints || !memory.filterStages || !memory.stepEnvelope ||
        partsMemory.envelopes)
        return;
    // Must run before partsMemory is replaced, since destroyParts reads it to choose between
    // delete and a bare destructor call.
    destroyParts();
    partsMemory = memory;
}

void VstSamplerVoice::prepareEnvelopes()
{
    // Does nothing for a voice with its own parts or one already prepared, so startEntry can call
    // it for each note and construct only once.
    if (envelopeParts || !partsMemory.envelopes)
        return;
    envelopeParts =
        new (partsMemory.envelopes) VsVoiceEnvelopes(static_cast<MpePoint*>(partsMemory.envelopePoints));
    filterEnvelope = &envelopeParts->filterEnvelope;
    ampEnvelope = &envelopeParts->ampEnvelope;
}

void VstSamplerVoice::prepareFilterStages()
{
    if (!filterStages && partsMemory.filterStages)
        filterStages = (new (partsMemory.filterStages) VsVoiceFilterStages)->stages;
}

void VstSamplerVoice::prepareStepEnvelope()
{
    // Constructed with placeholder rate and tempo values; startEntry loads the zone's own envelope
    // into it afterwards.
    if (!stepEnvelope && partsMemory.stepEnvelope)
        stepEnvelope = new (partsMemory.stepEnvelope) StepEnvelopeProcessor(nullptr, 44100.0, 120.0);
}

void VstSamplerVoice::useWindows(float* narrow, float* wide)
{
    if (!narrow || !wide)
        return;
    // The old window's frames are not carried over, so this belongs between notes, not under a
    // sounding one.
    delete[] ownWindow;
    ownWindow = nullptr;
    narrowWindow = narrow;
    wideWindow = wide;
    readBuffer = narrow;
    readWindow = readBuffer;
}

float VstSamplerVoice::modCurve(float x, int32_t func, float offset, float range, const uint16_t* table) const
{
    return vsvModCurve(vsvCurveTables(), x, func, offset, range, table);
}

float VstSamplerVoice::curveInput(int32_t shaping, float x) const
{
    // The callers name rows 0..8; held there, which optimised builds
    // cannot otherwise tell.
    shaping = std::clamp(shaping, 0, VstSampleParameters::kShapingSources - 1);
    return modCurve(x, zone->shapingFunction[shaping], zone->shaping[shaping].offset, zone->shaping[shaping].range,
        zone->getCurveTable(shaping));
}

void VstSamplerVoice::updateKeyPitch()
{
    if (!zone)
        return;
    // Uses pitchKey rather than key: during a glide the two differ, and the pitch has to start
    // from the previous note.
    keyPitch = voiceKeyPitch((zone->flags & VstSample::kFlagNoTranspose) != 0, pitchKey, zone->rootKey, detune,
        zone->tuneFine, float(zone->coarse), float(zone->octave));
}

void VstSamplerVoice::setupFilter()
{
    if (!zone)
        return;
    const uint32_t b = bits();
    const int32_t n = channels;
    static constexpr uint8_t kTaps[4] = {kTapLow, kTapHigh, kTapBand, kTapNotch};
    const uint8_t chosen = kTaps[zone->filterType & 3];
    auto setTap = [this](int32_t c, uint8_t tap) { filterTap[c].store(tap, std::memory_order_relaxed); };
    const bool on = (b & kVoiceFilterOn) != 0;
    // Above two channels every channel gets a tap and a cleared shaper state. Up to two, taps
    // change only with the filter on, and a stereo 24 dB or a vendor filter leaves them as they
    // were.
    if (n > 2) {
        for (int32_t c = 0; c < n; ++c) {
            if (on && !(b & kVoiceVendorFilter))
                setTap(c, (b & kVoice24dB) ? uint8_t(kTapLadder) : chosen);
            shaperState[c] = 0;
        }
    } else if (on) {
        if (n == 2 && !(b & (kVoice24dB | kVoiceVendorFilter))) {
            setTap(0, chosen);
            setTap(1, chosen);
        } else if (n < 2 && !(b & kVoiceVendorFilter)) {
            setTap(0, (b & kVoice24dB) ? uint8_t(kTapLadder) : chosen);
        }
    }
    if (engine && engine->render) {
        const VsVoiceFilterSetup f = voiceFilterSetup(zone->getParameter(7), zone->getParameter(10), velocity,
            zone->getParameter(8), zone->filterType, b, *engine->render);
        // A playing voice's kernel reads these while another thread refreshes them.
        std::atomic_ref<float>(cutoffBase).store(f.cutoffBase, std::memory_order_relaxed);
        std::atomic_ref<float>(resonanceBase).store(f.resonanceBase, std::memory_order_relaxed);
        filterGainComp = f.filterGainComp;
    }
    // These products contain filterGainComp, which may just have changed. computeGains stores the
    // same two after changing the other factor, so whichever runs last leaves them up to date.
    std::atomic_ref<float>(panGainLeft).store(float(filterGainComp * gainLeft), std::memory_order_relaxed);
    std::atomic_ref<float>(panGainRight).store(float(filterGainComp * gainRight), std::memory_order_relaxed);
}

void VstSamplerVoice::computeGains(double p)
{
    // p runs from 0, left, to 1, right, and 0.5 gives both sides the plain volume. The spread is
    // scaled by the distance to the nearer edge, so q stays in 0..1 while spread and noise are at
    // most 1 in size. With p = 0.25, spread 0.4 and noise 0.5, q = 0.25 + 0.25 * 0.2 = 0.30, and
    // the gains are 1.4 and 0.6 times the volume.
    double q = p;
    const float zoneSpread = zone ? zone->getParameter(4) : 0.0f;
    spread = zoneSpread;
    if (zone && zoneSpread >= 1e-5f && !(zone->flags & VstSample::kFlagDcaBypass))
        q = p + std::min(p, 1.0 - p) * zoneSpread * spreadNoise;
    gainLeft = 2.0 * (1.0 - q) * volume;
    gainRight = 2.0 * q * volume;
    std::atomic_ref<float>(panGainLeft).store(float(filterGainComp * gainLeft), std::memory_order_relaxed);
    std::atomic_ref<float>(panGainRight).store(float(filterGainComp * gainRight), std::memory_order_relaxed);
}

void VstSamplerVoice::start(int32_t newKey, double newVelocity, int32_t)
{
    // The engine leaves the zone and gain of the note in its entry fields before calling. Without
    // an entry, startEntry gets null and ends the voice at once.
    VsVoiceEntry entry;
    if (engine) {
        entry.zone = engine->entryZone;
        entry.gain = engine->entryGain;
    }
    startEntry(engine && engine->hasEntry ? &entry : nullptr, newKey, newVelocity);
}

void VstSamplerVoice::startEntry(const VsVoiceEntry* entry, int32_t newKey, double newVelocity)
{
    // Lifts the flag that the last kill left raised; while it is up, beginRender turns every
    // render away.
    killing.store(false, std::memory_order_seq_cst);
    prepareEnvelopes();
    velocity = newVelocity;
    level = 1.0;
    gainTrim = 1.0f;
    framesRendered = 0;
    // kVoiceFirstBlock keeps endIfSilentForGood from ending the voice before it has played, and
    // dropping kVoiceRendering lets fadeOut see that nothing has sounded yet.
    voiceBits.store((bits() & ~(kVoiceRendering | kVoiceFadingOut | kVoiceReleasePending)) | kVoiceFirstBlock,
        std::memory_order_release);
    zone = nullptr;
    if (!engine || !entry || !readBuffer) {
        endOfSample();
        return;
    }
    const double s = engine->volumeSensitivity;
    // Sensitivity s blends a fixed gain with one that follows velocity. With s = 0.6 and velocity
    // 0.5 the factor is 0.4 + 0.3 = 0.7; with s = 0 velocity has no effect.
    velocityGain = float(entry->gain * (1.0 - s + s * newVelocity));
    zone = entry->zone;
    int32_t sounding = 0;
    if (zone) {
        // Both counts are taken together and kill gives both back. The early exits below leave
        // zone set for that reason, so a voice that never sounded is still counted until it is
        // killed.
        zone->incRef();
        countedKey = uint8_t(newKey & 127);
        sounding = zone->keyVoices[countedKey].fetch_add(1, std::memory_order_seq_cst);
    }
    if (!zone || zone->isMuted()) {
        endOfSample();
        return;
    }
    channels = zone->getChannelCount();
    // The kernels hold state for at most eight channels.
    if (channels < 1 || channels > kMaxChannels) {
        endOfSample();
        return;
    }
    // Chosen anew for each note, because the previous zone may have had another channel count.
    readBuffer = channels <= 2 ? narrowWindow : wideWindow;
    readWindow = readBuffer;
    if (!stream || !stream->open(zone) || !stream->isOpen()) {
        endOfSample();
        return;
    }
    stream->waitForPages(engine->render ? &engine->render->pageWait : nullptr);

    // sounding is the count before this note. With an overlapCount of 2, the second and third
    // notes on a key pass freely, and the fourth finds 3 sounding and calls retriggerKey.
    if (sounding >= 1 && sounding > zone->overlapCount && engine->retriggerKey)
        engine->retriggerKey(engine, zone, countedKey, channel);

    voiceGroup = zone->getVoiceGroupRecord();
    // Without an entry the group is forgotten as well, so leaveVoiceGroup never removes something
    // that was not added.
    groupEntry = voiceGroup ? voiceGroup->add(this) : nullptr;
    if (!groupEntry)
        voiceGroup = nullptr;
    if (state == kFinished) { // the group took this very voice
        endOfSample();
        return;
    }

    const bool rawPlay = (zone->flags & VstSample::kFlagRawPlay) != 0;
    const bool filterOn = !rawPlay && !(zone->flags & VstSample::kFlagDcfBypass);
    // The bits of the previous note are cleared first, as the lines below only add. The zone's
    // flags are bypass flags, hence the negated tests.
    uint32_t b = bits() & ~(kVoiceFilterEnvelope | kVoiceAmpEnvelope | kVoiceRawPlay | kVoiceFilterOn |
                             kVoiceVendorFilter | kVoice24dB);
    if (!(zone->flags & VstSample::kFlagEnv1Bypass))
        b |= kVoiceFilterEnvelope;
    if (!(zone->flags & VstSample::kFlagEnv2Bypass))
        b |= kVoiceAmpEnvelope;
    b |= voiceFilterBits(rawPlay, filterOn, zone->filterVendor, zone->filterSlope);
    voiceBits.store(b, std::memory_order_release);

    // Routing: direct outputs, or one of the program's effect buses.
    busLeft = busRight = nullptr;
    const int32_t ch = channel & 15;
    VsVoiceRoutingInput route;
    // At least one output is assumed, so that outputCount - 1 in the fallback below is a valid
    // index.
    route.outputCount = std::max(1, engine->outputCount);
    route.monoOutputs = engine->monoOutputs;
    route.channelOutput = engine->channelOutput[ch];
    route.zoneOutput = zone->output;
    route.channels = channels;
    route.rawPlay = rawPlay;
    route.oneShotRawPlay = zone->isOneShot();
    route.programEffectsInUse = engine->programEffectsInUse;
    VstSamplerPatch* program = zone->getPatch() ? zone->getPatch()->getProgramPatch() : nullptr;
    if (program) {
        velocityGain *= program->programGain;
        VsEffectSlots* inserts = program->getInsertEffects(false, true);
        VsEffectSlots* sends = program->getProgramEffects(false);
        if (inserts && sends) {
            route.hasEffectSlots = true;
            for (int32_t i = 0; i < 4; ++i) {
                VsEffect* e = inserts->getEffect(i);
                route.insertSlotOn[i] = e && e->isActive();
            }
            route.firstSlotOutput = sends->getOutput(0);
        }
    }
    const VsVoiceRouting routing = voiceRouting(route);
    std::copy(routing.outputIndex, routing.outputIndex + kMaxChannels, outputIndex);
    if (engine->render && routing.bus != VsVoiceRouting::kDirect) {
        const int32_t v = engine->busSlot[ch] & 15;
        busLeft = routing.bus == VsVoiceRouting::kInsertBus ? engine->render->getInsertBus(v, routing.insertSlot)
                                                             : engine->render->getProgramBusLeft(v);
        // The right bus starts one block after the left, as the render data lays them out. This
        // depends on render->blockSize being the size the buses were allocated with.
        if (busLeft) {
            busRight = busLeft + engine->render->blockSize;
        } else {
            // The buses are not there (yet): the voice plays into the first pair.
            outputIndex[0] = 0;
            outputIndex[1] = std::min(1, route.outputCount - 1);
        }
    }
    for (const int32_t o : outputIndex)
        engine->noteRouted(o);

    // The matrix outlives a note. Without this reset, the last note's modulation would leak into
    // the sample start evaluated below and into the first block.
    for (int32_t t : { int32_t(VsVoiceModMatrix::kTargetPitch), int32_t(VsVoiceModMatrix::kTargetCutoff),
             int32_t(VsVoiceModMatrix::kTargetResonance), int32_t(VsVoiceModMatrix::kTargetVolume),
             int32_t(VsVoiceModMatrix::kTargetVolume2), int32_t(VsVoiceModMatrix::kTargetPan),
             int32_t(VsVoiceModMatrix::kTargetAttack), int32_t(VsVoiceModMatrix::kTargetRelease),
             int32_t(VsVoiceModMatrix::kTargetSampleStart) })
        mod.target(t) = 0;
    for (int32_t src : { int32_t(VsVoiceModMatrix::kSourceNoise), int32_t(VsVoiceModMatrix::kSourceLfo1),
             int32_t(VsVoiceModMatrix::kSourceLfo2), int32_t(VsVoiceModMatrix::kSourceFilterEnvelope),
             int32_t(VsVoiceModMatrix::kSourceStepEnvelope) })
        mod.source(src) = 0;
    mod.source(VsVoiceModMatrix::kSourceAmpEnvelope) = 1.0f;
    mod.source(VsVoiceModMatrix::kSourceOutput) = 0;
    smoothGainLeft = smoothGainRight = 0;

    spreadNoise = 0;
    const float zoneSpread = zone->getParameter(4);
    // A random number is drawn only when the zone spreads, so notes on other zones do not advance
    // the generator.
    if (zoneSpread >= 1e-5f && !(zone->flags & VstSample::kFlagDcaBypass))
        spreadNoise = 2.0 * noise.next() - 1.0;
    filterGainComp = 1.0f;
    computeGains(pan);

    endPosition = float(zone->getPlayEnd());
    key = uint8_t(newKey & 127);
    pitchKey = key;
    const VstSampleLoop& firstLoop = zone->activeLoop(false);
    loopMode = firstLoop.mode;
    modUsage = zone->modulationMask;
    double s0 = zone->getPlayStart();

    // Raw play skips the whole modulation setup, so these counts have to be zero here or the last
    // note's rows would still apply.
    rowCount = 0;
    blockPitchRows = 0;
    usedAmountCount = 0;
    if (!rawPlay) {
        velocity4 = float(std::pow(newVelocity, 4.0));
        rowCount = uint8_t(std::clamp(zone->activeRowCount, 0, int32_t(kVoiceMaxRows)));
        mod.bindRows(zone->activeSources, zone->activeAmounts, zone->activeDestinations, rowCount);
        usedAmountCount = uint8_t(std::clamp(zone->activeConstantCount, 0, 24));
        std::memcpy(usedAmounts, zone->activeConstants, usedAmountCount);
        mod.setAmounts(zone->modValues, VsVoiceModMatrix::kRows);
        // When voiceRowsMoveBlockPitch accepts the rows and the zone has no glide, they are
        // counted in blockPitchRows and rowCount drops to 0. The kernel choice below then sees a
        // voice without rows, which is also a condition for rendering it in a group.
        if (rowCount > 0 && !(modUsage & VstSample::kModGlide) &&
            voiceRowsMoveBlockPitch(zone->activeSources, zone->activeAmounts, zone->activeDestinations, rowCount)) {
            blockPitchRows = rowCount;
            rowCount = 0;
            modUsage &= ~uint32_t(VstSample::kModPitch);
        }
        const VsvCurveTables& curves = vsvCurveTables();
        for (int32_t j = 0; j < 4; ++j) {
            // Controllers are scaled in 128ths, so 64 gives 0.5 and 127 stays just below 1.
            // controlChange scales the same way, and a held controller gives the same value at the
            // start and on a later change.
            const float x = engine->controllers[ch][zone->controllers[j] & 127] / 128.0f;
            mod.source(VsVoiceModMatrix::kSourceController1 + j) = vsvModCurve(curves, x, zone->ctrlShapingFunction[j],
                zone->ctrlShapingOffset[j], zone->ctrlShapingRange[j], zone->getCurveTable(kVsvCurveRowCtrl1 + j));
        }
        if (b & kVoiceFilterOn) {
            if (b & kVoiceVendorFilter) {
                prepareFilterStages();
                // Six stages: channels past the sixth play unfiltered.
                const int32_t stages = vendorFilterStageCount(channels);
                const double rate = engine->render ? engine->render->sampleRate : 44100.0;
                const float v = zone->getParameter(11);
                // The parameter is split into four equal parts: 0.6 falls in the third and gives
                // type 2, and from 0.75 up it is type 3.
                const int32_t type = v < 0.25f ? 0 : v < 0.5f ? 1 : v < 0.75f ? 2 : 3;
                for (int32_t i = 0; i < stages; ++i) {
                    filterStages[i].init(float(rate), float(1.0 / rate));
                    filterStages[i].setType(type);
                    filterStages[i].setVariant(zone->filterSlope >= 0.5f ? 1 : 0);
                }
            }
            // Filter memory from the previous note would sound as a click at the start of this
            // one, so both filter states are cleared before setupFilter.
            std::memset(fourPoleState, 0, sizeof(fourPoleState));
            std::fill(std::begin(svf), std::end(svf), SvfState {});
            if ((b & kVoice24dB) && channels <= 2)
                for (int32_t c = 0; c < channels; ++c)
                    fourPoleState[9][c] = 1.0f / 3.0f;
            setupFilter();
        }
        // 2^31 lies beyond every int32_t frame number, so a voice in this loop mode never reaches
        // its end position. An empty loop keeps the zone's own end.
        if (loopMode == 1 && firstLoop.end > firstLoop.start)
            endPosition = 2147483648.0f;
        mod.source(VsVoiceModMatrix::kSourceAftertouch) = 0;
        mod.target(VsVoiceModMatrix::kTargetPitch) = 0;
        mod.source(VsVoiceModMatrix::kSourceNoteOffVelocity) = float(releaseVelocity);
        const float k = float(key) / 128.0f;
        const VstSample& z = *zone;
        mod.source(VsVoiceModMatrix::kSourceNoteOn) = vsvCurveInput<kVsvShapeNote>(curves, z, k);
        mod.source(VsVoiceModMatrix::kSourceNoteOn2) = vsvCurveInput<kVsvShapeNote2>(curves, z, k);
        mod.source(VsVoiceModMatrix::kSourceVelocity) = vsvCurveInput<kVsvShapeVelo>(curves, z, float(newVelocity));
        mod.source(VsVoiceModMatrix::kSourceVelocity2) = vsvCurveInput<kVsvShapeVelo2>(curves, z, velocity4);
        mod.source(VsVoiceModMatrix::kSourcePitchWheel) = vsvCurveInput<kVsvShapePitch>(curves, z, float(pitchBend));
        mod.source(VsVoiceModMatrix::kSourcePitchWheel2) =
            vsvCurveInput<kVsvShapePitch2>(curves, z, float(pitchBend));
        mod.source(VsVoiceModMatrix::kSourceModWheel) = vsvCurveInput<kVsvShapeMod>(curves, z, float(modWheel));
        mod.source(VsVoiceModMatrix::kSourceModWheel2) = vsvCurveInput<kVsvShapeMod2>(curves, z, float(modWheel));

        mod.source(VsVoiceModMatrix::kSourceGlide) = 0;
        glideDirection = 0;
        const double rate = engine->render ? engine->render->sampleRate : 44100.0;
        const int32_t lastKey = engine->lastKey[ch];
        const VsVoiceGlide g = voiceGlide(zone->getParameter(18), key, lastKey, engine->portamento[ch], rate);
        glideDistance = g.distance;
        glideStep = g.step;
        glideDirection = g.direction;
        // The pitch starts at the previous key; the voice stays its note's,
        // which its note-off looks for.
        if (g.direction != 0)
            pitchKey = uint8_t(g.startKey & 127);

        lfo1.setWaveform(uint16_t(zone->lfo1Waveform));
        lfo1.setFade(zone->lfo1Delay);
        lfo2.setWaveform(uint16_t(zone->lfo2Waveform));
        lfo2.setFade(zone->lfo2Delay);
        lfo1.startFade();
        lfo2.startFade();

        if (zone->getFilterEnvelope())
            filterEnvelope->loadFrom(*zone->getFilterEnvelope());
        if (b & kVoiceFilterEnvelope)
            filterEnvelope->seek(0);
        // Has to precede the load: on a voice with given memory stepEnvelope is null until this
        // call.
        if (modUsage & VstSample::kModStepEnvelope)
            prepareStepEnvelope();
        if ((modUsage & VstSample::kModStepEnvelope) && zone->getStepEnvelope()) {
            stepEnvelope->loadFrom(zone->getStepEnvelope());
            stepEnvelope->rewind();
        }
        if ((modUsage & VstSample::kModSampleStart) && rowCount > 0) {
            // The matrix is evaluated early, because the start frame is needed before the first
            // window is read. A negative result wraps up by one: with a preload minimum of 4000
            // frames, -0.25 becomes 0.75 and moves the start by 3000.
            mod.evaluate();
            float v = mod.target(VsVoiceModMatrix::kTargetSampleStart);
            if (v < 0)
                v += 1.0f;
            const double add = double(zone->getPreloadMinimum()) * v;
            if (add > 0)
                s0 += add;
        } else if ((zone->state & VstSample::kStateEngine) && zone->mode2 == 2) {
            s0 += zone->getPreloadMinimum();
        }
    }
    if (zone->getAmpEnvelope())
        ampEnvelope->loadFrom(*zone->getAmpEnvelope());
    if (rawPlay || !(b & kVoiceAmpEnvelope))
        ampEnvelope->seek(0);

    const int32_t margin = std::clamp(engine->margin, 0, 3);
    // Leaves at least two frames before the end and never goes below 0. With an end of 1000 and a
    // wanted start of 5000, the note begins at frame 998.
    const int32_t startFrame = int32_t(std::max(0.0, std::min(s0, double(endPosition) - 2.0)));
    windowPosition = 0;
    // Runs ahead of the window by the margin, keeping the rule that window frame j is stream frame
    // fetchPosition - windowMargin + j. refillWindow reads from startFrame, so frame 0 matches.
    fetchPosition = startFrame + margin;
    updateKeyPitch();
    const double rate = engine->render ? engine->render->sampleRate : 44100.0;
    const double tune = engine->render ? engine->render->globalTune : 0.0;
    basePitch = float(keyPitch + tune + getStreamPitchOffset());
    rateRatio = float((engine->render ? engine->render->pitchRateFactor : 1.0) * zone->rateRatio);
    // basePitch counts octaves, so 1.0 doubles the step: with a rateRatio of 1, each output frame
    // advances the stream by two.
    positionStep = float(std::exp2(double(basePitch)) * rateRatio);
    refillWindow(startFrame);
    voiceBits.fetch_and(~uint32_t(kVoiceFadingOut), std::memory_order_acq_rel);
    shaperState[0] = shaperState[1] = 0;
    // The guard starts each note as on a new voice: its sign would
    // otherwise carry every block the voice played before, and a note a
    // block shorter in one render would leave all later notes on the voice
    // a hair apart from the other render.
    antiDenormal = 1e-9f;
    const float smoothing = engine->render ? engine->render->gainSmoothingTime : 0.05f;
    // The change per frame that crosses a full unit in the smoothing time: 0.05 s at 48000 is 2400
    // frames, so 1/2400.
    gainSlew = float(1.0 / (double(smoothing) * rate));

    VsKernelChoiceInput in;
    in.rawPlay = rawPlay;
    in.oneShotRawPlay = zone->isOneShot();
    in.modUsage = modUsage;
    in.voiceBits = bits();
    in.rowCount = rowCount;
    in.rowSources = zone->activeSources;
    in.rowAmounts = zone->activeAmounts;
    in.rowDestinations = zone->activeDestinations;
    in.filterVendor = zone->filterVendor;
    in.filterDb = zone->filterSlope;
    in.kernelGroup = zone->kernelGroup;
    kernel = chooseVoiceKernel(in, kernel);
    renderKernel = vsRenderKernelFor(kernel, bits(), channels, rowCount);
    const bool unfiltered = renderKernel != nullptr && renderKernel == kernelTable(kernelTableBlock(0), 0);
    // Only mono voices without matrix rows qualify, and only with the fast 12 dB kernel or the
    // unfiltered one. renderGroup falls back to single kernels when one of its voices does not
    // fit.
    const bool groupable = channels == 1 && rowCount == 0 &&
                           (renderKernel == specialKernel(VsSpecialKernel::fast12dB) || unfiltered);
    groupedKernel = groupable ? renderKernel : nullptr;
    groupsUnfiltered = groupable && unfiltered;
    // As the kernels take the envelope's depth.
    const float amount = std::atomic_ref<float>(zone->filterEnvAmount).load(std::memory_order_relaxed);
    // The stored amount is centred on 0.5: 0.5 gives depth 0 and 1.0 gives 1. A filter envelope of
    // depth 0 moves nothing, so such a voice counts like one without it.
    const float depth = float(2.0 * double(amount) - 1.0);
    groupsByPitch = groupable && !unfiltered && (!(bits() & kVoiceFilterEnvelope) || depth == 0.0f);
    // For these four kernels the smoothed gains start at their final value instead of the zeros
    // set above. Parameter 3 sets how far squared velocity matters: at 1.0 and velocity 0.5 the
    // factor is 1 - (1 - 0.25) = 0.25.
    if (kernel.special == VsSpecialKernel::rawPlay || kernel.special == VsSpecialKernel::rawPlaySends ||
        kernel.special == VsSpecialKernel::singleModRow || kernel.special == VsSpecialKernel::singleModRowSends) {
        const double v2 = newVelocity * newVelocity;
        const double a = velocityGain * getMasterVolume() * zone->effectiveGain * gainTrim *
                         (1.0 - zone->getParameter(3) * (1.0 - v2));
        const double zonePan = zone->getParameter(1);
        smoothGainLeft = float(a * panGainLeft * (1.0 - zonePan));
        smoothGainRight = float(a * panGainRight * zonePan);
        if (kernel.special == VsSpecialKernel::singleModRow || kernel.special == VsSpecialKernel::singleModRowSends)
            ampEnvelope->seek(0);
    }
}

bool VstSamplerVoice::refillWindow(int32_t first)
{
    // The window and the frames kept for the interpolation: at most 131
    // frames of 8 channels, the buffer's size.
    const int32_t margin = engine ? std::clamp(engine->margin, 0, 3) : 0;
    const bool read = fetchSamples(readBuffer, first, kWindowLength + margin);
    readWindow = readBuffer;
    // A pointer to the following window belongs to the old position, so a jump has to drop it.
    nextWindow = nullptr;
    windowMargin = uint8_t(margin);
    noteWindowGrid(channels, true);
    return read;
}

void VstSamplerVoice::followMargin(int32_t margin)
{
    // The kernels keep and read the window by the engine's margin of the
    // block: one laid out by another (a note started before the engine's
    // first block, a quality changed under a sounding release) would skip or
    // repeat frames at its next change. Window frame j stays stream frame
    // fetchPosition - windowMargin + j; a larger margin reads the frames it
    // adds after the window.
    const int32_t old = windowMargin;
    const int32_t held = (kWindowLength + old) * channels;
    // A window read in place lies in the stream's memory. Its frames are brought into the voice's
    // buffer first, because the added ones must follow directly behind them.
    if (readWindow != readBuffer)
        std::memmove(readBuffer, readWindow, sizeof(float) * size_t(held));
    readWindow = readBuffer;
    nextWindow = nullptr;
    if (margin > old) {
        // Reading on would overflow the frame number. Nothing has changed in position or margin,
        // so the old layout still holds and the next block comes here again.
        if (fetchPosition > std::numeric_limits<int32_t>::max() - kWindowLength - margin)
            return;
        // fetchSamples overwrites fetchedOnGrid with the answer for the few added frames. The
        // whole window is on the grid only if the held part was too, so the old values are kept
        // and combined.
        const bool heldOnGrid = fetchedOnGrid;
        const bool windowWasOnGrid = windowOnGrid;
        fetchSamples(readBuffer + held, fetchPosition + kWindowLength, margin - old);
        fetchedOnGrid = heldOnGrid && fetchedOnGrid;
        windowOnGrid = windowWasOnGrid && fetchedOnGrid;
    }
    // Going from margin 2 to 3 at fetchPosition 1002, the window holds frames 1000 to 1129, the
    // read adds 1130, and the position becomes 1003; 1003 - 3 is still 1000. A smaller margin only
    // lowers the two numbers.
    fetchPosition += margin - old;
    windowMargin = uint8_t(margin);
}

bool VstSamplerVoice::fetchSamples(float* destination, int32_t position, int32_t count)
{
    // Cleared first, so a closed stream cannot leave the last read's answer standing.
    fetchedOnGrid = false;
    if (!stream || !stream->isOpen())
        return false;
    const bool read = stream->read(destination, position, count);
    fetchedOnGrid = stream->lastReadOnGrid();
    return read;
}

bool VstSamplerVoice::fetchInPlace(int32_t position, int32_t count, int32_t kept)
{
    nextWindow = nullptr;
    // A null answer leaves readWindow as it was, and the false return tells the caller that no new
    // frames are there.
    const float* at = stream ? stream->readInPlace(position, count, kept) : nullptr;
    if (!at)
        return false;
    readWindow = at;
    fetchedOnGrid = stream->lastReadOnGrid();
    // If the stream grants the following stretch too, its address is worked out now: count frames
    // further, times the channels, as frames are interleaved.
    if (stream->takeNextInPlace(count)) {
        nextWindow = at + int64_t(count) * channels;
        nextKept = kept;
    }
    return true;
}

static_assert(VstSamplerVoice::kPlainRoomFrames == SampleAudioStream::SampleAudioStreamNewDs::kPlainFrames);

const int16_t* VstSamplerVoice::holdPlainFrames(int32_t kept, int32_t count, int16_t* room)
{
    // The position is set back by the frames already kept, so the held stretch begins at the
    // window's first frame and not at the next one to fetch.
    return stream ? stream->holdPlain(fetchPosition - kept, count, room) : nullptr;
}

void VstSamplerVoice::releasePlainFrames()
{
    if (stream)
        stream->releasePlain(fetchPosition + kWindowLength, kWindowLength);
}

void VstSamplerVoice::letGoPlainFrames()
{
    if (stream)
        stream->letGoPlain();
}

inline VstSamplerVoice::EngineBlock VstSamplerVoice::engineBlock(const VstSamplerVoiceEngine* engine)
{
    // frames stays -1 unless the scratch runs and pitch tables exist. beginRender passes that on
    // as a frame count of -1, which means that no kernel may run.
    EngineBlock e {engine, 0, -1};
    if (!engine)
        return e;
    e.margin = std::clamp(engine->margin, 0, 3);
    const VstSamplerRenderData* data = engine->render;
    if (data && data->getScratch(0) && data->getPitchUpTable())
        e.frames = data->blockSize;
    return e;
}

bool VstSamplerVoice::beginRender(float** outputs, int32_t blockOffset, float**& target, int32_t& frames)
{
    return beginRender(outputs, blockOffset, target, frames, engineBlock(engine));
}

inline bool VstSamplerVoice::beginRender(float** outputs, int32_t blockOffset, float**& target, int32_t& frames,
    const EngineBlock& given)
{
    // The bit is raised before killing is read, and kill does the opposite: it raises killing,
    // then reads the bit. With sequentially consistent order at least one side sees the other, so
    // a zone is never taken from under a kernel. Swapping these two steps would break that.
    voiceBits.fetch_or(kVoiceRenderRunning, std::memory_order_seq_cst);
    if (killing.load(std::memory_order_seq_cst)) {
        voiceBits.fetch_and(~uint32_t(kVoiceRenderRunning), std::memory_order_seq_cst);
        return false;
    }
    // endOfSample clears kVoiceRenderRunning itself, so this exit leaves nothing for endRender to
    // do.
    if (!isStreamOpen() || !zone) {
        endOfSample();
        return false;
    }
    // A group's voices share one engine, whose values the group read once.
    const EngineBlock e = given.engine == engine ? given : engineBlock(engine);
    if (e.margin != windowMargin) [[unlikely]]
        followMargin(e.margin);
    // Only start and endOfSample clear the bit, never while a render runs:
    // once set it needs no second locked write each block.
    if (!(voiceBits.load(std::memory_order_relaxed) & kVoiceRendering))
        voiceBits.fetch_or(kVoiceRendering, std::memory_order_acq_rel);
    // Marks the voice's channel as active. The plain load first spares the locked write when
    // another voice has already set the bit.
    if (std::atomic<uint32_t>* slots = engine ? engine->activeSlots : nullptr) {
        const uint32_t bit = uint32_t(1) << (channel & 31);
        if (!(slots->load(std::memory_order_relaxed) & bit))
            slots->fetch_or(bit, std::memory_order_relaxed);
    }
    // Zeroed for each block: endRender takes a level that is still 0 as a sign that the voice
    // added nothing.
    level = 0;
    if (modUsage & VstSample::kModSends)
        for (int32_t i = 0; i < 8; ++i)
            sendOut[i] = sendBase[i] ? sendBase[i] + blockOffset : nullptr;
    // A voice on a bus plays into busOut instead of the outputs. busOut is a member, so target
    // stays valid after this call returns.
    target = outputs;
    if (busLeft) {
        busOut[0] = busLeft + blockOffset;
        busOut[1] = busRight + blockOffset;
        target = busOut;
    }
    // The engine's runs hold one block: a longer call is cut to it.
    frames = renderKernel && e.frames >= 0 ? std::clamp(frames, 0, e.frames) : -1;
    return true;
}

// Inline: the group's loop calls it for each of its voices.
inline void VstSamplerVoice::endRender(int32_t frames)
{
    // A count of -1 means no kernel ran, and must not move the total back.
    framesRendered += std::max(frames, 0);
    // The tiny guard value changes sign each block, so that its offsets cancel out and do not
    // build up.
    antiDenormal = -antiDenormal;
    // Silent blocks only: a voice that added anything is not done.
    if (level == 0.0 && frames > 0 && state == kActive) [[unlikely]]
        endIfSilentForGood();
    // Comes last: once the bit is down, a waiting kill goes on and may drop the zone.
    voiceBits.fetch_and(~uint32_t(kVoiceRenderRunning), std::memory_order_seq_cst);
}

void VstSamplerVoice::endIfSilentForGood()
{
    // Every frame it would add is the envelope's zero times its gains, so
    // ending it leaves the sums as they are; only the voices it no longer
    // holds a place among (stealing, limits) can differ.
    const uint32_t b = bits();
    if (!(b & kVoiceAmpEnvelope) || (b & kVoiceFirstBlock) || !ampEnvelope || !ampEnvelope->isSilentForGood())
        return;
    // A key still held can keep its silent voice if the engine asks for it; after note-off the
    // engine is not asked.
    const bool held = !released && !noteOffPending;
    if (held && engine && engine->keepsSilentHeldVoice && engine->keepsSilentHeldVoice(engine, channel))
        return;
    endOfSample();
}

void VstSamplerVoice::render(float**, float** outputs, int32_t frames, int32_t blockOffset)
{
    float** target = nullptr;
    if (!beginRender(outputs, blockOffset, target, frames))
        return;
    // Without a usable kernel or buffers the count is -1 and nothing is played, but endRender
    // below must still run to clear the running bit.
    if (frames >= 0) {
        VstSamplerVoiceFlushToZero flush;
        renderKernel(*this, target, frames);
    }
    endRender(frames);
}

// A prefetch has no effect the compiler can see: a function of nothing else
// would be found free of side effects and its calls dropped. The empty asm
// keeps them.
static inline void keepPrefetches()
{
    // Tells the compiler that memory may change here, which keeps calls to the surrounding
    // function from being removed.
    asm volatile("" ::: "memory");
}

// A line asked for now, or queued (whole lines).
static inline void askForLine(const void* at, VsPrefetchQueue* queue)
{
    if (queue)
        queue->add(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(at) & ~uintptr_t(63)));
    else
        __builtin_prefetch(at);
}

void VstSamplerVoice::askForQueuedLines() const
{
    if (engine && engine->render)
        engine->render->prefetchQueue.flush();
}

// Out of renderGroup's line, which then takes beginRender into its own.
__attribute__((noinline)) void VstSamplerVoice::prefetchGroupVoices(VstSamplerVoice* const* voices, int32_t count,
    VsPrefetchQueue* queue)
{
    keepPrefetches();
    for (int32_t i = 0; i < count; ++i) {
        // The fields a block reads lie together, from the voice's start to
        // the matrix's sources and targets.
        const char* const from = reinterpret_cast<const char*>(voices[i]);
        // Reaches 192 bytes, three cache lines, into the matrix. The members' order in the class
        // matters here: fields moved behind mod are no longer fetched ahead.
        const char* const to = reinterpret_cast<const char*>(&voices[i]->mod) + 192;
        for (const char* at = from; at < to; at += 64)
            askForLine(at, queue);
    }
}

__attribute__((noinline)) void VstSamplerVoice::prefetchGroupData(VstSamplerVoice* const* voices, int32_t count,
    VsPrefetchQueue* queue)
{
    keepPrefetches();
    for (int32_t i = 0; i < count; ++i) {
        const VstSamplerVoice& v = *voices[i];
        // The stream: the block reads its loop tune, state and plain hold.
        if (const auto* s = reinterpret_cast<const char*>(v.stream.get()))
            for (int32_t line = 0; line < 4; ++line)
                askForLine(s + 64 * line, queue);
        // The envelope players' first two lines (a held segment's block
        // reads the first, a sustain's the second too), and where the
        // window is read from.
        for (const MPEProcessor* e : {v.ampEnvelope, v.filterEnvelope})
            if (const auto* s = reinterpret_cast<const char*>(e)) {
                askForLine(s, queue);
                askForLine(s + 64, queue);
            }
        // A position outside the window means its frames will be replaced before they are read, so
        // asking for them would be wasted.
        if (v.windowPosition >= 0.0f && v.windowPosition < float(kWindowLength)) {
            const int32_t frames = kWindowLength + v.windowMargin;
            const float* const end = v.readWindow + frames * v.channels;
            const float* const at = v.readWindow + int32_t(v.windowPosition) * v.channels;
            if (v.channels == 1) {
                // One channel's window is nine lines at most: nine from the
                // position, or the last nine. A loop the position ends would
                // be mispredicted once a voice.
                const float* const from = std::min(at, end - 8 * 16);
                // 16 floats fill a 64-byte line. At position 100 with margin 3 the window has 131
                // floats, so the start is min(100, 131 - 128) = 3 and the nine requests go from
                // float 3 to float 131.
                for (int32_t line = 0; line < 9; ++line)
                    askForLine(from + 16 * line, queue);
            } else {
                for (const float* w = at; w < end; w += 16)
                    askForLine(w, queue);
            }
        }
    }
}

void VstSamplerVoice::renderGroup(VstSamplerVoice* const* voices, int32_t count, float** outputs, int32_t frames)
{
    count = std::clamp(count, 0, int32_t(kVsKernelGroup));
    // Each read only below count (or played).
    float** targets[kVsKernelGroup];
    int32_t counts[kVsKernelGroup];
    bool going[kVsKernelGroup];
    VstSamplerVoice* playing[kVsKernelGroup];
    float** playingTargets[kVsKernelGroup];
    int32_t played = 0;
    bool grouped = groupKernel() != nullptr;
    // Read once for the whole group; beginRender compares the engine pointer and reads again for a
    // voice that belongs to another.
    const EngineBlock engine = engineBlock(count > 0 ? voices[0]->engine : nullptr);
    for (int32_t i = 0; i < count; ++i) {
        counts[i] = frames;
        going[i] = voices[i]->beginRender(outputs, 0, targets[i], counts[i], engine);
        if (going[i] && counts[i] >= 0) {
            // The group kernel takes a single frame count, so every voice must have the same one
            // and a kernel fit for grouping. One misfit sends the whole group to single kernels,
            // while voices that backed off are merely left out.
            grouped = grouped && counts[i] == counts[0] && voices[i]->hasGroupedKernel();
            playing[played] = voices[i];
            playingTargets[played] = targets[i];
            ++played;
        }
    }
    {
        VstSamplerVoiceFlushToZero flush;
        // A single voice gains nothing from the group kernel and uses its own.
        if (grouped && played > 1) {
            groupKernel()(playing, playingTargets, played, counts[0]);
        } else {
            // Their kernels take nothing of the queue for the groups after.
            if (count > 0)
                voices[0]->askForQueuedLines();
            for (int32_t i = 0; i < count; ++i)
                if (going[i] && counts[i] >= 0)
                    voices[i]->renderKernel(*voices[i], targets[i], counts[i]);
        }
    }
    // Runs for each voice whose beginRender succeeded, even one that played no frames; a running
    // bit left up would make kill wait forever.
    for (int32_t i = 0; i < count; ++i)
        if (going[i])
            voices[i]->endRender(counts[i]);
}

bool VstSamplerVoice::release()
{
    if (!zone)
        return false;
    const bool ampOn = (bits() & kVoiceAmpEnvelope) != 0;
    // Mode 3 plays on regardless of note-off, and mode 4 does so without an amp envelope. True
    // still tells the caller that the note-off was taken.
    if (loopMode == 3 || (loopMode == 4 && !ampOn))
        return true;
    mod.source(VsVoiceModMatrix::kSourceNoteOffVelocity) =
        curveInput(kVsvShapeVelocityOff, float(releaseVelocity));
    if (!ampOn)
        ampEnvelope->release(true);
    // From here on the controller setters ignore changes unless the zone's flag allows them.
    released = true;
    if (bits() & kVoiceFadingOut)
        return true;
    if (!(bits() & kVoiceRawPlay))
        filterEnvelope->release(false);
    // With the amp envelope on, its release is only requested through the pending bit here;
    // without it, the envelope was released directly above.
    if (ampOn)
        voiceBits.fetch_or(kVoiceAmpEnvelope | kVoiceReleasePending, std::memory_order_acq_rel);
    if (stream && stream->isOpen() && loopMode != 4)
        stream->startRelease();
    const double rate = engine && engine->render ? engine->render->sampleRate : 44100.0;
    // Gains now move in 5 ms instead of the block's smoothing time: at 48000 that is 240 frames,
    // so 1/240 for each.
    gainSlew = float(1.0 / (double(0.005f) * rate));
    return true;
}

bool VstSamplerVoice::fadeOut()
{
    // A second call changes nothing, so the held note is forgotten once and the fade is not
    // restarted.
    if (bits() & kVoiceFadingOut)
        return true;
    if (engine && engine->forgetHeldNote)
        engine->forgetHeldNote(engine, this);
    voiceBits.fetch_or(kVoiceFadingOut, std::memory_order_acq_rel);
    // A voice that has been rendered fades through its amp envelope. One that has not yet sounded
    // has nothing to fade and finishes at once.
    if (bits() & kVoiceRendering) {
        voiceBits.fetch_or(0x502, std::memory_order_acq_rel);
        ampEnvelope->release(true);
    } else {
        finish();
        voiceBits.fetch_and(~uint32_t(kVoiceFadingOut), std::memory_order_acq_rel);
    }
    return true;
}

void VstSamplerVoice::kill()
{
    // Never take the zone away from a render call still running elsewhere:
    // announce the kill first, so a render starting now backs off, then wait
    // for one already past that check.
    killing.store(true, std::memory_order_seq_cst);
    // Gives way for about a thousand turns, then sleeps between looks so that a long render does
    // not cost a core. A call from inside this voice's own render would wait for itself and never
    // return.
    int32_t spins = 0;
    while (voiceBits.load(std::memory_order_seq_cst) & kVoiceRenderRunning) {
        if (++spins < 1000)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The stream reads the zone's sample, so it is closed while the zone is still held.
    if (stream && stream->isOpen())
        stream->close();
    leaveVoiceGroup();
    if (zone) {
        // The key counted at start: a glide changes `key` afterwards.
        zone->keyVoices[countedKey].fetch_sub(1, std::memory_order_seq_cst);
        // Comes after the key count is lowered, as this may drop the last reference to the zone.
        zone->decRef();
        zone = nullptr;
    }
}

void VstSamplerVoice::leaveVoiceGroup()
{
    // Both pointers are cleared afterwards, so endOfSample followed by kill removes the entry only
    // once.
    if (voiceGroup && groupEntry)
        voiceGroup->remove(groupEntry);
    voiceGroup = nullptr;
    groupEntry = nullptr;
}

void VstSamplerVoice::endOfSample()
{
    // The zone and its key count are kept, because this also runs inside a render, where other
    // code may still look at the zone. Only kill gives them back.
    finish();
    voiceBits.fetch_and(~uint32_t(kVoiceRendering | kVoiceFadingOut | kVoiceRenderRunning),
        std::memory_order_acq_rel);
    if (stream && stream->isOpen())
        stream->close();
    leaveVoiceGroup();
}

void VstSamplerVoice::bindSendBuffers(int32_t blockLength, bool clear)
{
    for (int32_t k = 0; k < 4; ++k) {
        float* buffer = engine && engine->render ? engine->render->getSendLeft(k) : nullptr;
        if (buffer && blockLength > 0) {
            // One call clears left and right together, as they lie next to each other. This needs
            // blockLength to be no more than the block size the buses were made for.
            if (clear)
                std::memset(buffer, 0, sizeof(float) * size_t(2 * blockLength));
            sendBase[2 * k] = buffer;
            sendBase[2 * k + 1] = buffer + blockLength;
        } else {
            sendBase[2 * k] = sendBase[2 * k + 1] = nullptr;
        }
    }
}

namespace {

// After note-off a zone takes controllers only with "Ctrl in Release".
bool vstSamplerVoiceControllersIgnored(const VstSamplerVoice& v)
{
    // Before note-off every change is taken. A released voice that has lost its zone ignores them
    // all, and that test also guards the flag read after it.
    return v.released && (!v.zone || !(v.zone->flags & VstSample::kFlagCtrlInRelease));
}

} // namespace

void VstSamplerVoice::setPitchBend(double x)
{
    if (!zone || vstSamplerVoiceControllersIgnored(*this))
        return;
    // Kept besides the shaped sources, because startEntry shapes the raw value again with the next
    // zone's curves.
    pitchBend = x;
    mod.source(VsVoiceModMatrix::kSourcePitchWheel) = curveInput(kVsvShapePitch, float(x));
    mod.source(VsVoiceModMatrix::kSourcePitchWheel2) = curveInput(kVsvShapePitch2, float(x));
}

void VstSamplerVoice::setModWheel(double x)
{
    if (!zone || vstSamplerVoiceControllersIgnored(*this))
        return;
    modWheel = x;
    mod.source(VsVoiceModMatrix::kSourceModWheel) = curveInput(kVsvShapeMod, float(x));
    mod.source(VsVoiceModMatrix::kSourceModWheel2) = curveInput(kVsvShapeMod2, float(x));
}

void VstSamplerVoice::controlChange(int32_t number, int32_t value)
{
    if (!zone || vstSamplerVoiceControllersIgnored(*this))
        return;
    const float x = float(value) / 128.0f;
    // The loop does not stop at the first match: a zone may name the same controller more than
    // once, and each of those sources has its own curve.
    for (int32_t j = 0; j < 4; ++j)
        if (zone->controllers[j] == number)
            mod.source(VsVoiceModMatrix::kSourceController1 + j) = modCurve(x, zone->ctrlShapingFunction[j],
                zone->ctrlShapingOffset[j], zone->ctrlShapingRange[j], zone->getCurveTable(kVsvCurveRowCtrl1 + j));
}

void VstSamplerVoice::setPressure(double x)
{
    mod.source(VsVoiceModMatrix::kSourceAftertouch) = float(x);
}

void VstSamplerVoice::setVolume(double v)
{
    const int32_t ch = channel & 15;
    // The engine's channel volume multiplies the given one, and the side gains are then worked out
    // anew from the pan in force.
    volume = (engine ? engine->channelVolume[ch] : 1.0) * v;
    computeGains(pan);
}

void VstSamplerVoice::setPan(double x)
{
    const int32_t ch = channel & 15;
    const float channelPan = engine ? engine->channelPan[ch] : 0.5f;
    // A channel pan off centre replaces the note's own. With x = 0.3, a channel pan of 0.5 leaves
    // 0.3, and one of 0.8 gives 0.8.
    pan = channelPan == 0.5f ? x : channelPan;
    // The new pan reaches the gains only through setVolume, which ends in computeGains. Without an
    // owner, or on a channel above 15, the volume becomes 0.
    setVolume(owner && channel <= 15 ? owner->getChannelVolume(channel) : 0.0);
}
