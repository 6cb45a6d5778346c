/*
 * Sits between the instrument and the base voice engine: an override notes the call and its
 * arguments, then hands both on unchanged. While the base works, most overrides hold a depth
 * counter above zero, which makes calls coming back through the virtual methods leave no entry.
 * The entries and counters are plain members, so calls must come from one thread at a time, and a
 * test reads them once that thread is joined or idle. Including the header installs the factory
 * during static initialisation, before a test body runs.
 */
#pragma once
#include "sampler/pluginbase/vstplugtypes.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"

#include <atomic>
#include <memory>
#include <new>
#include <thread>

// The sampler's voice engine with a record of every call the instrument
// makes on it (with the calling thread), so tests can see what reached the
// engine and in which order. Calls the engine makes on itself are not
// recorded. The record is preallocated: recording never allocates.
class RecordingVoices : public VstSamplerVoices
{
public:
    enum class Call : int32_t
    {
        renderPace,
        sustainPedal,
        sostenutoPedal,
        softPedal,
        noteOn,
        noteOff,
        controlChange,
        releaseVelocity,
        midiEvent, // one host message, or one event of a list handed to processEvents
        process,
        killAllVoices,
        resetAll,
        sampleRate,
        pitchBend,
    };

    // The meaning of the fields depends on the call: process puts its frame count in data1,
    // sampleRate puts the rate in value and the frames in data1. Arguments a call does not have
    // stay 0.
    struct Record
    {
        Call call = Call::process;
        int32_t channel = 0;
        int32_t data1 = 0;
        int32_t data2 = 0;
        int32_t offset = 0;
        double value = 0;
        std::thread::id thread;
    };

    // Later calls are only counted as dropped, so a test that relies on a complete record should
    // also expect droppedCount() to be 0.
    static constexpr int32_t kRecordCapacity = 16384;

    RecordingVoices(VstSampler* instrument, int32_t count)
        : VstSamplerVoices(instrument, count)
        , records(new Record[kRecordCapacity])
    {
    }

    // Installed as the instruments' engine; can fail as an allocation would.
    static VstSamplerVoices* create(VstSampler* instrument, int32_t count)
    {
        int32_t failing = failures().load();
        // A failed exchange reloads the counter, so two threads never use up the same failure.
        // After failNextCreations(2) the first call takes 2 to 1 and throws, the second takes 1 to
        // 0 and throws, and the third finds 0 and builds an engine.
        while (failing > 0 && !failures().compare_exchange_weak(failing, failing - 1)) {
        }
        if (failing > 0)
            throw std::bad_alloc();
        return new RecordingVoices(instrument, count);
    }
    // Replaces what is left of an earlier count, for all instruments together; 0 cancels it.
    static void failNextCreations(int32_t n) { failures().store(n); }

    void setRenderPace(RenderPace pace) override
    {
        add(Call::renderPace, 0, int32_t(pace), 0, 0, 0);
        Nested n(*this);
        VstSamplerVoices::setRenderPace(pace);
    }
    void sustainPedal(int32_t c, int32_t value, int32_t offset) override
    {
        add(Call::sustainPedal, c, value, 0, offset, 0);
        Nested n(*this);
        VstSamplerVoices::sustainPedal(c, value, offset);
    }
    void sostenutoPedal(int32_t c, int32_t value, int32_t offset) override
    {
        add(Call::sostenutoPedal, c, value, 0, offset, 0);
        Nested n(*this);
        VstSamplerVoices::sostenutoPedal(c, value, offset);
    }
    void softPedal(int32_t c, int32_t value, int32_t offset) override
    {
        add(Call::softPedal, c, value, 0, offset, 0);
        Nested n(*this);
        VstSamplerVoices::softPedal(c, value, offset);
    }
    void noteOn(int32_t c, int32_t key, int32_t velocity, int32_t offset, int32_t extra) override
    {
        // The record has no integer field left for extra, so it goes into value, where a double
        // holds any int32_t exactly.
        add(Call::noteOn, c, key, velocity, offset, extra);
        Nested n(*this);
        VstSamplerVoices::noteOn(c, key, velocity, offset, extra);
    }
    void noteOff(int32_t c, int32_t key, int32_t offset, bool force) override
    {
        // force is passed on but not recorded.
        add(Call::noteOff, c, key, 0, offset, 0);
        Nested n(*this);
        VstSamplerVoices::noteOff(c, key, offset, force);
    }
    void controlChange(int32_t c, int32_t controller, int32_t value, int32_t offset) override
    {
        add(Call::controlChange, c, controller, value, offset, 0);
        Nested n(*this);
        VstSamplerVoices::controlChange(c, controller, value, offset);
    }
    void pitchBend(int32_t c, int32_t lsb, int32_t msb) override
    {
        add(Call::pitchBend, c, lsb, msb, 0, 0);
        Nested n(*this);
        VstSamplerVoices::pitchBend(c, lsb, msb);
    }
    void setReleaseVelocity(double v) override
    {
        add(Call::releaseVelocity, 0, 0, 0, 0, v);
        VstSamplerVoices::setReleaseVelocity(v);
    }
    void processEvents(const VstEvents* events) override
    {
        // An inner call would add nothing anyway, so the depth test just saves walking the list.
        if (events && depth == 0) {
            for (int32_t i = 0; i < events->numEvents; ++i) {
                const VstEvent* e = vstEventRecords(events)[i];
                if (!e || e->type != kVstMidiType)
                    continue;
                const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
                // The whole status byte lands in channel, so a note-on for the second MIDI channel
                // reads 0x91, not 1. The casts keep bytes in 0 to 255; as a signed char 0x90 would
                // be -112.
                add(Call::midiEvent, uint8_t(m->midiData[0]), uint8_t(m->midiData[1]), uint8_t(m->midiData[2]),
                    m->deltaFrames, 0);
            }
        }
        // Should the base pass the list on to midiEvent one by one, the raised depth keeps each
        // message from being recorded twice.
        Nested n(*this);
        VstSamplerVoices::processEvents(events);
    }
    void midiEvent(const VsMidiEvent& e) noexcept override
    {
        if (depth == 0)
            add(Call::midiEvent, e.status, e.data1, e.data2, e.offset, 0);
        Nested n(*this);
        VstSamplerVoices::midiEvent(e);
    }
    void process(float** inputs, float** outputs, int32_t frames) noexcept override
    {
        // Added before the block is rendered, so entries that follow it in the record were made
        // after this block began.
        add(Call::process, 0, frames, 0, 0, 0);
        Nested n(*this);
        VstSamplerVoices::process(inputs, outputs, frames);
    }
    void killAllVoices() override
    {
        add(Call::killAllVoices, 0, 0, 0, 0, 0);
        Nested n(*this);
        VstSamplerVoices::killAllVoices();
    }
    void resetAll() override
    {
        add(Call::resetAll, 0, 0, 0, 0, 0);
        Nested n(*this);
        VstSamplerVoices::resetAll();
    }
    void setSampleRate(double rate, int32_t frames) override
    {
        // The base constructor's own call comes before the record exists.
        if (records)
            add(Call::sampleRate, 0, frames, 0, 0, rate);
        VstSamplerVoices::setSampleRate(rate, frames);
    }

    int32_t recordCount() const { return count; }
    // index must lie in 0 to recordCount() - 1; nothing checks it.
    const Record& record(int32_t index) const { return records[index]; }
    // Calls that did not fit the record.
    int32_t droppedCount() const { return dropped; }
    // Old entries stay in the array, which is harmless because add sets every field of the entry
    // it reuses.
    void clearRecords()
    {
        count = 0;
        dropped = 0;
    }

private:
    // Must be created after add, which would otherwise see a raised depth and skip the outer call
    // too. It counts instead of setting a flag, so an inner guard that ends does not reopen
    // recording while the outer call still runs.
    struct Nested
    {
        explicit Nested(RecordingVoices& v)
            : owner(v)
        {
            ++owner.depth;
        }
        ~Nested() { --owner.depth; }
        RecordingVoices& owner;
    };

    static std::atomic<int32_t>& failures()
    {
        // A function's static is made on first use, so it is ready even for code that runs during
        // static initialisation.
        static std::atomic<int32_t> n { 0 };
        return n;
    }

    void add(Call call, int32_t channel, int32_t data1, int32_t data2, int32_t offset, double value)
    {
        // Tested ahead of the capacity, so inner calls never count as dropped.
        if (depth > 0)
            return;
        if (count >= kRecordCapacity) {
            ++dropped;
            return;
        }
        Record& r = records[count++];
        r.call = call;
        r.channel = channel;
        r.data1 = data1;
        r.data2 = data2;
        r.offset = offset;
        r.value = value;
        r.thread = std::this_thread::get_id();
    }

    std::unique_ptr<Record[]> records;
    int32_t count = 0;
    int32_t dropped = 0;
    int32_t depth = 0;
};

// Every instrument a test opens records its engine calls.
inline const bool gRecordingVoicesInstalled = (VstSampler::setVoiceEngineFactory(&RecordingVoices::create), true);
