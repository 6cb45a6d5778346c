/*
 * Builds the pool of voices with the memory blocks they work in, ties programs to the 16 slots,
 * and passes requests and program changes between the main and the render thread. Requests travel
 * as atomic flags or queue entries that the render side picks up later, so the setters here return
 * before a note has stopped or a voice has changed. Program changes go through a handshake: a
 * finished block publishes a mask of slots and raises a count, a service takes both and reports
 * the count back, and a waiting block wakes on that report. Slots on one program share its key map
 * build and its bus, so changing the program of one slot can move the bus of others.
 */
#include "sampler/engine/vstsamplervoices.h"

#include "platform/sys/memory.h"

#include "sampler/engine/triggerrules.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoicemath.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/streaming/sampleaudiostream.h"
#include "sampler/voicedata/alternate.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

// The kind decides what the fields mean: a is a key for one notice, a controller or a parameter
// index for another. Fields a kind has no use for are ignored, and an unknown kind reaches no
// editor call.
void VsEditorNotice::deliverTo(IVsEditor& editor) const
{
    switch (kind) {
    case kNotePlayed: editor.notePlayed(channel, a, b, on); break;
    case kShowKey: editor.showKey(channel, a, b, on); break;
    case kShowPitchBend: editor.showPitchBend(channel, value); break;
    case kShowModWheel: editor.showModWheel(channel, value); break;
    case kShowPedal: editor.showPedal(channel, a, on); break;
    case kReleaseAllKeys: editor.releaseAllKeys(); break;
    case kLearnController: editor.learnController(channel, a, value); break;
    case kParameterChanged: editor.parameterChanged(a, value); break;
    default: break;
    }
}

namespace {

// The engine's answer to a voice whose zone has too many voices on a key.
void vstVoicesRetriggerKey(VstSamplerVoiceEngine* engine, VstSample* zone, int32_t key, int32_t channel)
{
    // The constructor stores its own this pointer as owner, which is what makes the cast back
    // valid here and in the two callbacks below. An engine without an owner simply skips the call.
    if (engine && engine->owner)
        static_cast<VstSamplerVoices*>(engine->owner)->releaseQuietestSameZone(zone, channel, key);
}

void vstVoicesForgetHeldNote(VstSamplerVoiceEngine* engine, Voice* voice)
{
    if (engine && engine->owner)
        static_cast<VstSamplerVoices*>(engine->owner)->forgetHeldNote(voice);
}

bool vstVoicesKeepsSilentHeldVoice(VstSamplerVoiceEngine* engine, int32_t channel)
{
    // Without an owner the answer is false, the same as for a slot that watches no held voices.
    return engine && engine->owner && static_cast<VstSamplerVoices*>(engine->owner)->slotWatchesHeldVoices(channel);
}

} // namespace

VstSamplerVoices::VstSamplerVoices(VstSampler* owner, int32_t count, StreamMaker makeStream, void* streamContext)
    : Voicer(owner, 0)
    , VstSamplerRenderData(owner ? owner->getStoredSampleRate() : 44100.0,
          owner ? std::max(1, owner->getOutputCount(0)) : 2)
    , instrument(owner)
{
    // The count is raised to 1 before the blocks are sized, so a request for 0 or fewer voices
    // still gives a pool of one and no empty mappings.
    count = std::max(1, count);
    // A playing voice's block reads about 4 KB of its own: its fields, its
    // envelopes, its stream and its window.
    constexpr int64_t kVoiceBlockBytes = 4096;
    // The cache size is turned into a number of voices: 1 MiB gives 1048576 / 4096 = 256. The
    // limit to INT32_MAX keeps the cast to 32 bits from overflowing.
    const int64_t cacheBytes = platform::sys::coreCacheBytes(int64_t(1) << 20);
    cachedVoices = int32_t(std::min<int64_t>(cacheBytes / kVoiceBlockBytes, INT32_MAX));
    legatoFilter = std::make_unique<MPEProcessor>(44100.0);
    legatoAmp = std::make_unique<MPEProcessor>(44100.0);
    setMultiChannel(true);
    gainSmoothingTime = instrument ? instrument->getSmoothingTime() : 0.05f;
    setStealMode(kStealQuietest);
    voiceEngine.owner = this;
    voiceEngine.render = this;
    voiceEngine.retriggerKey = vstVoicesRetriggerKey;
    voiceEngine.forgetHeldNote = vstVoicesForgetHeldNote;
    voiceEngine.keepsSilentHeldVoice = vstVoicesKeepsSilentHeldVoice;
    // These are pointers into the instrument, not copies, so the instrument has to outlive the
    // voices that use them. Both are null when there is no instrument.
    voiceEngine.activeSlots = instrument ? &instrument->activeSlotCell() : nullptr;
    voiceEngine.routedOutputs = instrument ? &instrument->routedOutputCell() : nullptr;
    voiceEngine.hasEntry = false;

    // The pool's windows in two mapped blocks: a voice that never played
    // costs no memory for them, and one of one or two channels only its
    // narrow window.
    narrowWindows = std::make_unique<WindowBlock>(size_t(count), size_t(VstSamplerVoice::kNarrowWindowFloats));
    wideWindows = std::make_unique<WindowBlock>(size_t(count), size_t(VstSamplerVoice::kReadBufferFloats));
    // The voices' parts likewise, each built at the first start that uses it.
    auto floatsOf = [](size_t bytes) { return (bytes + 63) / 64 * 16; };
    // floatsOf rounds a size up to whole 64-byte units and counts them in floats: 100 bytes give
    // (100 + 63) / 64 * 16 = 32 floats, or 128 bytes. Since a mapping starts on a page boundary,
    // each voice's part then starts on a multiple of 64 bytes, enough for the types tested here. A
    // type with a stricter alignment needs larger units.
    static_assert(alignof(VsVoiceEnvelopes) <= 64 && alignof(VsVoiceFilterStages) <= 64 &&
        alignof(StepEnvelopeProcessor) <= 64 && alignof(MpePoint) <= 64);
    voiceEnvelopes = std::make_unique<WindowBlock>(size_t(count), floatsOf(sizeof(VsVoiceEnvelopes)));
    voiceEnvelopePoints = std::make_unique<WindowBlock>(size_t(count),
        floatsOf(sizeof(MpePoint) * size_t(VsVoiceEnvelopes::kSpillPoints)));
    voiceFilterStages = std::make_unique<WindowBlock>(size_t(count), floatsOf(sizeof(VsVoiceFilterStages)));
    voiceStepEnvelopes = std::make_unique<WindowBlock>(size_t(count), floatsOf(sizeof(StepEnvelopeProcessor)));
    streamWindows = std::make_unique<WindowBlock>(size_t(count),
        size_t(SampleAudioStream::SampleAudioStreamNewDs::kWindowFloats),
        size_t(SampleAudioStream::ISampleAudioStream::kSlackValues));
    for (int32_t i = 0; i < count; ++i) {
        // A stream made here reads through the block's window from the start:
        // one of its own would be allocated only to be dropped, 4 KB a voice.
        SampleAudioStream::ISampleAudioStream* stream = makeStream
            ? makeStream(streamContext)
            : SampleAudioStream::createStream(streamWindows->at(size_t(i)));
        // The voice gets bare pointers into the blocks and owns none of them. Where a mapping
        // could not be made, at() gives null and the voice is handed null for that part.
        auto* voice = new VstSamplerVoice(&voiceEngine, stream, narrowWindows->at(size_t(i)),
            wideWindows->at(size_t(i)), {voiceEnvelopes->at(size_t(i)), voiceEnvelopePoints->at(size_t(i)),
            voiceFilterStages->at(size_t(i)), voiceStepEnvelopes->at(size_t(i))});
        // This matters for a stream from makeStream, which knows nothing of the block until now.
        // One made by createStream gets the same window a second time.
        if (voice->stream && streamWindows->at(size_t(i)))
            voice->stream->useWindow(streamWindows->at(size_t(i)));
        addVoice(voice);
    }
    // The slots do not silence the engine themselves: from the main thread
    // that is a request (requestAllNotesOff).
    slots = std::make_unique<VstSamplerSlots>(nullptr, instrument ? instrument->getSamplePool() : nullptr, count);
    for (int32_t s = 0; s < kSlots; ++s) {
        lastKey[s] = 36;
        voiceEngine.lastKey[s] = 36;
        alternationValue[s].store(0, std::memory_order_relaxed);
        busSlot[s].store(s, std::memory_order_relaxed);
        // Without an instrument slot s starts on program number s. endedProgram starts equal to
        // it, so a take before the first program change reads valid numbers.
        slotProgramNumber[s].store(instrument ? instrument->getChannelProgram(s) : s, std::memory_order_relaxed);
        endedProgram[s].store(slotProgramNumber[s].load(std::memory_order_relaxed), std::memory_order_relaxed);
        for (auto& k : keySwitchKeys[s]) k.store(0, std::memory_order_relaxed);
        setSustainEnabled(s, true);
        setSostenutoEnabled(s, true);
        setSoftEnabled(s, true);
        channels[s].volume = 1.0;
    }
    if (instrument) {
        VstSamplerPatch* bound[kSlots];
        for (int32_t s = 0; s < kSlots; ++s)
            bound[s] = instrument->getChannelPatch(s);
        // The slots must exist and have their programs before recomputeBusSlots runs further down,
        // because that compares the programs of the slots with one another.
        rebuildSlotMaps(bound);
    }
    setDrumKitSlots(instrument ? instrument->getDrumKitSlots() : nullptr);
    if (instrument) {
        noteOffVeloToNoteOne.store((instrument->getOptionFlags() & VstSampler::kOptionNoteOffVeloToNoteOne) != 0);
        ignoreProgramChange.store((instrument->getOptionFlags() & VstSampler::kOptionIgnoreProgramChange) != 0);
    }
    recomputeBusSlots();
    softPedalFactor = 0.85;
    // The limit is half of the pool: 128 voices made give a limit of 64.
    setMaxVoices(count / 2);
    setFreeFinishedOnly(true);
    setVoicesReportEnd(true);
    refreshOutputs();
    // This has to follow the voice loop, since it walks the pool to bind the buses. It is a
    // virtual call inside a constructor, so it runs this class's version even when a derived class
    // overrides it.
    setSampleRate(sampleRate, instrument ? instrument->getBlockSize() : kDefaultBlockSize);
    frameCounter = 1000;
}

// One call per voice fetches both sort keys, where groupKey and groupOrder would take two. The
// kGroupKeys tag is stored along with them.
void VstSamplerVoices::takeGroupKeys(Voice* const* voices, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i) {
        int32_t key = 0;
        int32_t order = 0;
        asSamplerVoice(voices[i])->groupKeys(key, order);
        voices[i]->setSortKeys(key, order, kGroupKeys);
    }
}

void VstSamplerVoices::renderTogether(Voice* const* voices, int32_t count, float**, float** outputs,
    int32_t frames)
{
    // The kernels work on at most kVsKernelGroup voices at once, so a larger render group must not
    // compile.
    static_assert(kRenderGroup <= kVsKernelGroup);
    VstSamplerVoice* group[kRenderGroup];
    // The local array holds kRenderGroup voices. Voices past that number are not rendered by this
    // call, so a caller with more has to split them into groups.
    count = std::min(count, int32_t(kRenderGroup));
    for (int32_t i = 0; i < count; ++i)
        group[i] = asSamplerVoice(voices[i]);
    VstSamplerVoice::renderGroup(group, count, outputs, frames);
}

void VstSamplerVoices::prepareTogether(Voice* const* voices, int32_t count, int32_t stage) const
{
    VstSamplerVoice* group[kRenderGroup];
    count = std::clamp(count, 0, int32_t(kRenderGroup));
    for (int32_t i = 0; i < count; ++i)
        group[i] = asSamplerVoice(voices[i]);
    // The stage carries two choices. From kPrepareLater upwards the prefetches go through the
    // queue, and the remainder by kPrepareLater picks what is fetched: 0 means the voices
    // themselves, anything else their data.
    VsPrefetchQueue* const queue = stage >= kPrepareLater ? &prefetchQueue : nullptr;
    if (stage % kPrepareLater == 0)
        VstSamplerVoice::prefetchGroupVoices(group, count, queue);
    else
        VstSamplerVoice::prefetchGroupData(group, count, queue);
    // The queue is sealed once per group, after its last prefetch. finishTogether flushes what is
    // still queued when the groups are through.
    if (queue)
        queue->seal();
}

namespace {
// One flag for the whole process, read once in each WindowBlock constructor. Changing it has no
// effect on blocks that exist already.
std::atomic<bool> gGuardedWindowEnds {false};
} // namespace

void VstSamplerVoices::WindowBlock::guardEnds(bool guarded)
{
    gGuardedWindowEnds.store(guarded, std::memory_order_relaxed);
}

VstSamplerVoices::WindowBlock::WindowBlock(size_t voices, size_t floatsPerVoice, size_t slack)
    : floats(floatsPerVoice)
{
    const size_t bytes = voices * floatsPerVoice * sizeof(float);
    // A length of 0 would make mmap fail. The block stays empty instead, and at() returns null for
    // it.
    if (bytes == 0)
        return;
    const size_t used = bytes + slack * sizeof(float);
    const bool guarded = gGuardedWindowEnds.load(std::memory_order_relaxed);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // With pages of 4096 bytes and 10000 bytes used, rounded is 12288. A guarded block then maps
    // 16384 bytes, the last page being the unreadable one, and its start moves up by 12288 - 10000
    // = 2288 bytes so that the used part ends right at that page.
    const size_t rounded = (used + page - 1) / page * page;
    mapped = guarded ? rounded + page : used;
    // Anonymous pages read as zero until written, so the windows and the slack behind them need no
    // clearing.
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Without a mapping the voices keep their own windows.
    if (p == MAP_FAILED)
        return;
    // The address from mmap is kept apart from base, which may be moved up below, because munmap
    // needs the original one.
    mapping = p;
    char* first = static_cast<char*>(p);
    if (guarded) {
        ::mprotect(first + rounded, page, PROT_NONE);
        // The block moves up against that page: its start then keeps only
        // the alignment of its size (a block of whole 64-byte parts, its
        // parts').
        first += rounded - used;
    }
    base = reinterpret_cast<float*>(first);
}

VstSamplerVoices::WindowBlock::~WindowBlock()
{
    if (mapping)
        ::munmap(mapping, mapped);
}

// Members are destroyed after this body but before the Voicer base, so voices left to the base
// would outlive their windows and key maps. The explicit Voicer:: calls bypass this class's
// killAllVoices, which would also run allNotesOff.
VstSamplerVoices::~VstSamplerVoices()
{
    // Voices give their zones back before the slots (and their key maps) go.
    Voicer::killAllVoices();
    // The voices go before their windows.
    Voicer::deleteVoices();
}

void VstSamplerVoices::setSampleRate(double rate, int32_t frames)
{
    // The buses were just made, zeroed: a voice binds them without clearing
    // them again (thousands of voices, one set of buses).
    VstSamplerRenderData::setSampleRate(rate, frames);
    // Voices in play also get the new rate in their LFOs and envelopes, while the free ones below
    // only take the buses. Both loops read the members blockSize and sampleRate, so the base call
    // above has to come first.
    for (Voice* v = activeHead; v; v = v->nextVoice) {
        VstSamplerVoice* sv = asSamplerVoice(v);
        sv->bindSendBuffers(blockSize, false);
        sv->lfo1.setSampleRate(sampleRate);
        sv->lfo2.setSampleRate(sampleRate);
        // A voice's envelopes are built at the first start that uses them, so a voice may have
        // none to update.
        if (sv->hasEnvelopes()) {
            sv->filterEnvelope->setSampleRate(sampleRate);
            sv->ampEnvelope->setSampleRate(sampleRate);
        }
    }
    for (Voice* v = freeList; v; v = v->nextVoice)
        asSamplerVoice(v)->bindSendBuffers(blockSize, false);
}

VstSamplerChannel* VstSamplerVoices::getSlot(int32_t slot) const { return slots->getSlot(slot); }

void VstSamplerVoices::refreshOutputs()
{
    // At least one output is kept, which the arrays below and the voices' routing rely on. Without
    // an instrument the present count stays.
    const int32_t n = instrument ? std::max(1, instrument->getOutputCount(0)) : std::max(1, outputs);
    setOutputCount(n);
    monoOutputs = std::make_unique<bool[]>(size_t(n));
    const uint8_t* single = instrument ? instrument->getSingleChannelFlags() : nullptr;
    // An output counts as mono only when its flag is exactly 1. With no flag table none of them
    // does.
    for (int32_t i = 0; i < n; ++i)
        monoOutputs[i] = single && single[i] == 1;
    reducedOutputs = std::make_unique<float*[]>(size_t(n));
    setBufferCounts(0, n);
    voiceEngine.outputCount = n;
    // The voices hold a bare pointer to the flags, and the assignment of monoOutputs above has
    // already freed the array it pointed to. No voice may render between that assignment and this
    // line.
    voiceEngine.monoOutputs = monoOutputs.get();
}

void VstSamplerVoices::post(int16_t kind, int32_t channel, int32_t a, int32_t b, bool on, float value)
{
    VsEditorNotice n;
    n.kind = kind;
    // The channel, a and b are narrowed to 16 bits, which is ample for keys and controllers, but a
    // parameter index passed as a has to fit as well.
    n.channel = int16_t(channel);
    n.a = int16_t(a);
    n.b = int16_t(b);
    n.on = on;
    n.value = value;
    notices.push(n); // a full queue drops the notice: the editor only shows it
}

// Requests from the main thread

void VstSamplerVoices::requestAllNotesOff() { allNotesOffRequested.store(true, std::memory_order_release); }

void VstSamplerVoices::refreshZonePitch(VstSample* zone)
{
    // The queue carries the bare zone pointer, so the zone has to live until the render thread has
    // taken the request. A null zone posts nothing.
    if (zone)
        refreshes.push({ zone, kRefreshPitch });
}

void VstSamplerVoices::refreshZoneFilter(VstSample* zone)
{
    if (zone)
        refreshes.push({ zone, kRefreshFilter });
}

// Slots

void VstSamplerVoices::recomputeBusSlots()
{
    // The bus of a slot is the lowest slot on the same program: if slots 2 and 5 share one, slot 5
    // gets bus 2. A slot without a program keeps its own number. The result is stored twice, as an
    // atomic for getBusSlot and as a plain copy for the voices.
    for (int32_t s = 0; s < kSlots; ++s) {
        VstSamplerPatch* p = slots->getSlot(s)->getProgram();
        int32_t b = s;
        for (int32_t t = 0; t < s && p; ++t) {
            if (slots->getSlot(t)->getProgram() == p) {
                b = t;
                break;
            }
        }
        busSlot[s].store(b, std::memory_order_relaxed);
        voiceEngine.busSlot[s] = b;
    }
}

void VstSamplerVoices::bindSlotProgram(int32_t slot, VstSamplerPatch* program, bool force)
{
    VstSamplerChannel* s = slots->getSlot(slot);
    if (!s)
        return;
    // The same program is rebuilt only with force, which is the way to pick up changes inside it.
    if (force || s->getProgram() != program) {
        s->rebuildKeyMap(program);
        // This finds its slots by comparing their current program, so it works only after
        // rebuildKeyMap has put the new one in place.
        refreshKeySwitchKeys(program);
    }
    // Other slots can be affected too. If slot 2 leaves a program it shared with slots 5 and 7,
    // both of those move from bus 2 to bus 5.
    recomputeBusSlots();
}

void VstSamplerVoices::rebuildSlotMaps(VstSamplerPatch* const* programs)
{
    for (int32_t s = 0; s < kSlots; ++s) {
        // The first slot on the same program, at most s itself.
        int32_t first = 0;
        // The search stops at s at the latest, as a program equals itself. For programs A, B, A
        // slot 2 finds first = 0 and copies, while slots 0 and 1 build their own.
        while (first < s && programs[first] != programs[s])
            ++first;
        VstSamplerChannel* target = slots->getSlot(s);
        if (!target)
            continue;
        // A first below s was handled earlier in this same loop, so the map copied is already the
        // new one.
        if (VstSamplerChannel* built = first == s ? nullptr : slots->getSlot(first))
            target->copyKeyMap(*built);
        else
            target->rebuildKeyMap(programs[s]);
    }
}

void VstSamplerVoices::bindSlotPrograms(VstSamplerPatch* const* programs)
{
    // The maps come first because refreshKeySwitchKeys looks for slots by their bound program. It
    // covers all slots on that program itself, hence one call per distinct program in the loop
    // below.
    rebuildSlotMaps(programs);
    // The key-switch keys of a program are the same on each of its slots.
    for (int32_t s = 0; s < kSlots; ++s)
        if (std::find(programs, programs + s, programs[s]) == programs + s)
            refreshKeySwitchKeys(programs[s]);
    recomputeBusSlots();
}

void VstSamplerVoices::rebindProgram(VstSamplerPatch* program)
{
    // The first slot on the program builds its map, the others copy it.
    VstSamplerChannel* built = nullptr;
    for (int32_t s = 0; s < kSlots; ++s) {
        VstSamplerChannel* slot = slots->getSlot(s);
        if (slot->getProgram() != program)
            continue;
        if (built) {
            slot->copyKeyMap(*built);
        } else {
            slot->rebuildKeyMap(program);
            built = slot;
        }
    }
    // When no slot plays the program, neither the marks nor the buses can have changed.
    if (!built)
        return;
    refreshKeySwitchKeys(program);
    recomputeBusSlots();
}

VstSamplerPatch* VstSamplerVoices::getSlotProgram(int32_t slot) const
{
    VstSamplerChannel* s = slots->getSlot(slot);
    return s ? s->getProgram() : nullptr;
}

void VstSamplerVoices::refreshKeySwitchKeys(VstSamplerPatch* program)
{
    for (int32_t s = 0; s < kSlots; ++s) {
        if (!program || slots->getSlot(s)->getProgram() != program)
            continue;
        uint8_t marks[128] = {};
        program->markConditionKeys(marks);
        int32_t lowest = 0;
        bool found = false;
        for (int32_t k = 0; k < 128; ++k) {
            keySwitchKeys[s][k].store(marks[k] ? 1 : 0, std::memory_order_relaxed);
            if (marks[k] && !found) {
                lowest = k;
                found = true;
            }
        }
        // The alternation starts at the lowest marked key: with keys 24, 26 and 30 marked it is
        // 24. Without a marked key it is 0.
        alternationValue[s].store(lowest, std::memory_order_relaxed);
    }
}

void VstSamplerVoices::invalidateKeyMaps(VstSamplerPatch* program)
{
    for (int32_t s = 0; s < kSlots; ++s)
        if (slots->getSlot(s)->getProgram() == program)
            slots->invalidateSlotKeyMap(s);
}

void VstSamplerVoices::setSlotKeyRange(int32_t slot, int32_t low, int32_t high)
{
    // This only raises a flag. The new range is stored right away, while the playing notes stop
    // when the render thread next looks at its requests.
    requestAllNotesOff();
    if (VstSamplerChannel* s = slots->getSlot(slot)) {
        // Each end is clamped on its own: -5 becomes 0 and 200 becomes 127, so both fit the 16-bit
        // fields.
        s->keyRangeLow.store(int16_t(std::clamp(low, 0, 127)), std::memory_order_relaxed);
        s->keyRangeHigh.store(int16_t(std::clamp(high, 0, 127)), std::memory_order_relaxed);
    }
}

void VstSamplerVoices::setSlotVelocityRange(int32_t slot, int32_t low, int32_t high)
{
    requestAllNotesOff();
    if (VstSamplerChannel* s = slots->getSlot(slot)) {
        s->velocityRangeLow.store(int16_t(std::clamp(low, 0, 127)), std::memory_order_relaxed);
        s->velocityRangeHigh.store(int16_t(std::clamp(high, 0, 127)), std::memory_order_relaxed);
    }
}

void VstSamplerVoices::setSlotTranspose(int32_t slot, int32_t semitones)
{
    requestAllNotesOff();
    if (VstSamplerChannel* s = slots->getSlot(slot))
        s->transpose.store(int16_t(std::clamp(semitones, -127, 127)), std::memory_order_relaxed);
}

void VstSamplerVoices::setSlotMidiChannel(int32_t slot, int32_t channel)
{
    requestAllNotesOff();
    if (slot >= 0 && slot < kSlots)
        slots->setSlotMidiChannel(slot, channel);
}

void VstSamplerVoices::setResamplingQuality(int32_t quality)
{
    requestAllNotesOff();
    slots->setResamplingQuality(quality);
}

void VstSamplerVoices::resetSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    // Several of these setters ask for all notes off, but as the request is a single flag,
    // repeating it costs nothing. The slot's program and its mute state are left as they are.
    setSlotKeyRange(slot, 0, 127);
    setSlotVelocityRange(slot, 0, 127);
    setSlotTranspose(slot, 0);
    setSlotMidiChannel(slot, slot);
    setVelocityCurve(slot, 0, nullptr);
}

bool VstSamplerVoices::isSlotMuted(int32_t slot) const
{
    VstSamplerChannel* s = slots->getSlot(slot);
    return s && s->muted.load(std::memory_order_relaxed);
}

void VstSamplerVoices::setSlotMuted(int32_t slot, bool muted)
{
    if (VstSamplerChannel* s = slots->getSlot(slot))
        s->muted.store(muted, std::memory_order_relaxed);
}

bool VstSamplerVoices::isSoloed(int32_t slot) const
{
    if (slot < 0 || slot >= kSlots)
        return false;
    // Solo is not stored anywhere; it is worked out from the mute flags, copied here into the
    // plain array that isSlotSoloed takes.
    bool muted[kSlots];
    for (int32_t s = 0; s < kSlots; ++s)
        muted[s] = isSlotMuted(s);
    return isSlotSoloed(muted, slot);
}

void VstSamplerVoices::toggleSolo(int32_t slot, bool exclusive)
{
    if (slot < 0 || slot >= kSlots)
        return;
    requestAllNotesOff();
    bool muted[kSlots];
    for (int32_t s = 0; s < kSlots; ++s)
        muted[s] = isSlotMuted(s);
    toggleSlotSolo(muted, slot, exclusive);
    // The rule may change the flags of other slots as well as this one, so the whole array is
    // written back.
    for (int32_t s = 0; s < kSlots; ++s)
        setSlotMuted(s, muted[s]);
}

void VstSamplerVoices::setNoteOffVeloToNoteOne(bool on)
{
    noteOffVeloToNoteOne.store(on, std::memory_order_relaxed);
    // The option is kept in two places: the atomic for the engine and a bit in the instrument's
    // flags, from which the constructor reads it again. Only this bit is changed, the other
    // options pass through.
    if (instrument) {
        uint32_t flags = instrument->getOptionFlags();
        flags = on ? flags | VstSampler::kOptionNoteOffVeloToNoteOne : flags & ~VstSampler::kOptionNoteOffVeloToNoteOne;
        instrument->setOptionFlags(flags);
    }
}

void VstSamplerVoices::startCollectingPlayedZones()
{
    // The old marks are cleared before the flag goes up, so clearing cannot wipe out marks of the
    // new collection.
    for (int32_t s = 0; s < kSlots; ++s)
        slots->getSlot(s)->clearPlayedZones();
    collectPlayedZones.store(true, std::memory_order_release);
}

int32_t VstSamplerVoices::stopCollectingPlayedZones()
{
    // Collecting is switched off before the count, so notes started afterwards do not add to it.
    collectPlayedZones.store(false, std::memory_order_release);
    int32_t total = 0;
    for (int32_t s = 0; s < kSlots; ++s)
        total += slots->getSlot(s)->countPlayedZones();
    return total;
}

int32_t VstSamplerVoices::unloadUnplayedZones()
{
    for (int32_t s = 0; s < kSlots; ++s)
        slots->getSlot(s)->unloadUnplayedZones();
    // The result is 1 whatever happened, not the number of zones unloaded.
    return 1;
}

void VstSamplerVoices::clearPlayedZones()
{
    for (int32_t s = 0; s < kSlots; ++s)
        slots->getSlot(s)->clearPlayedZones();
}

void VstSamplerVoices::killAllVoices()
{
    Voicer::killAllVoices();
    allNotesOff();
}

void VstSamplerVoices::resetAll()
{
    frameCounter = 1000;
    allNotesOff();
    // One memset covers the send and the program buses, which relies on their stereo pairs lying
    // in one block that begins at sendBus[0], with blockSize floats per channel. The pointer is
    // tested because there may be no buses yet.
    if (sendBus[0])
        std::memset(sendBus[0], 0, sizeof(float) * size_t(blockSize) * (kSends * 2 + kProgramSlots * 2));
}

bool VstSamplerVoices::endBlockProgramChanges() noexcept
{
    // The exchange reads and empties the mask in one step. Bit s stands for slot s, so a change on
    // slot 3 alone reads as 8.
    const uint32_t changed = blockProgramChanges.exchange(0, std::memory_order_relaxed);
    if (!changed)
        return false;
    for (int32_t s = 0; s < kSlots; ++s)
        if (changed & (uint32_t(1) << s))
            endedProgram[s].store(slotProgramNumber[s].load(std::memory_order_relaxed), std::memory_order_relaxed);
    // The order counts: programs first, then the mask, then the count. The release lets whoever
    // takes the mask see the programs. Were the count raised before the mask, a taker could read
    // the new count with an empty mask and report a change as applied that it had not received.
    endedProgramChanges.fetch_or(changed, std::memory_order_release);
    programsHanded.fetch_add(1, std::memory_order_release);
    return true;
}

bool VstSamplerVoices::noteAwaitsProgramChange(const VsMidiEvent& event) const noexcept
{
    const uint32_t changed = blockProgramChanges.load(std::memory_order_relaxed);
    // A note-on with velocity 0 is a note-off in MIDI and has no need to wait for a program.
    if (!changed || event.kind() != 0x90 || event.data2 == 0)
        return false;
    const int32_t c = multiChannel ? event.channel() : 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        // Several slots can listen on one channel; i counts through them, and a negative answer
        // ends the list.
        const int32_t s = slots->slotOfMidiChannel(c, i);
        if (s < 0)
            break;
        if (changed & (uint32_t(1) << s))
            return true;
    }
    return false;
}

uint32_t VstSamplerVoices::takeEndedProgramChanges(int32_t* programs, uint64_t& handed)
{
    // Read first: a hand-over after this is either in the mask taken below
    // or counted by the next take.
    handed = programsHanded.load(std::memory_order_acquire);
    const uint32_t changed = endedProgramChanges.exchange(0, std::memory_order_acq_rel);
    // All 16 entries are filled, but just those with their bit in the mask are changes. A block
    // ending during this loop may already show its newer program here; its bit then comes with the
    // next take.
    for (int32_t s = 0; s < kSlots; ++s)
        programs[s] = endedProgram[s].load(std::memory_order_relaxed);
    return changed;
}

void VstSamplerVoices::dropEndedProgramChange(int32_t slot)
{
    // Only the slot's bit goes. The count of hand-overs stays as it was, so a waiting block still
    // needs markProgramChangesApplied to go on.
    if (slot >= 0 && slot < kSlots)
        endedProgramChanges.fetch_and(~(uint32_t(1) << slot), std::memory_order_acq_rel);
}

void VstSamplerVoices::markProgramChangesApplied(uint64_t handed)
{
    uint64_t seen = programsApplied.load(std::memory_order_relaxed);
    // The count can only rise: with 5 applied, a late report of 4 changes nothing. A failed
    // exchange reloads seen, so the comparison is made again with the current value.
    while (seen < handed && !programsApplied.compare_exchange_weak(seen, handed)) {
    }
    // Only a waiting block is signalled: unanswered signals would pile up.
    if (programsAwaited.load(std::memory_order_seq_cst))
        programsAppliedSignal.release();
}

bool VstSamplerVoices::awaitProgramChanges(int32_t ms) noexcept
{
    // One deadline serves the whole loop, so waking up for an old signal does not lengthen the
    // wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The flag is set before the count is read, while the other side raises the count before it
    // reads the flag. With sequentially consistent order at least one side sees the other, so a
    // wake-up cannot be lost.
    programsAwaited.store(true, std::memory_order_seq_cst);
    bool applied = true;
    // A signal is only a reason to look again; the counts decide. One left over from an earlier
    // wait costs an extra turn of the loop.
    while (programsApplied.load(std::memory_order_seq_cst) < programsHanded.load(std::memory_order_acquire))
        if (!programsAppliedSignal.try_acquire_until(until)) {
            // The counts are compared once more after the timeout, since the change may have been
            // applied at the last moment.
            applied = !programChangesPending();
            break;
        }
    programsAwaited.store(false, std::memory_order_seq_cst);
    return applied;
}

void VstSamplerVoices::setSlotProgramNumber(int32_t slot, int32_t program)
{
    if (slot >= 0 && slot < kSlots)
        slotProgramNumber[slot].store(program, std::memory_order_relaxed);
}

int32_t VstSamplerVoices::getSlotProgramNumber(int32_t slot) const
{
    // A slot outside 0..15 gives -1.
    return slot >= 0 && slot < kSlots ? slotProgramNumber[slot].load(std::memory_order_relaxed) : -1;
}

void VstSamplerVoices::setDrumKitSlots(const int16_t* kitSlots)
{
    bool any = false;
    for (int32_t k = 0; k < 128; ++k) {
        // Slots 0..127 are accepted and other values become -1. A null table therefore clears
        // every entry and leaves drumKits false.
        const int16_t slot = kitSlots && kitSlots[k] >= 0 && kitSlots[k] < 128 ? kitSlots[k] : int16_t(-1);
        drumKitSlot[k].store(slot, std::memory_order_relaxed);
        any = any || slot >= 0;
    }
    // The flag is stored last with release order, so a thread that reads it with acquire also sees
    // the table written above.
    drumKits.store(any, std::memory_order_release);
}
