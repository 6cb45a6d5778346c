/*
 * Turns calls on the voice engine into entries of one array, allocated at construction and
 * released in the destructor. The recording methods all go through add, which squeezes their
 * arguments into the same few fields, so the meaning of data1, data2 and value depends on the
 * entry's call. Appending allocates nothing and takes no lock; count and dropped are plain
 * integers, so calls from two threads must not overlap. A counter shared by all instances can make
 * constructions throw instead.
 */
#include "sampler/engine/vstsamplervoices_standin.h"

#include "sampler/engine/vstplugtypes.h"

#include <atomic>
#include <new>

namespace {

std::atomic<int32_t> standInFailingCreations { 0 };

} // namespace

void VstSamplerVoices::failNextCreations(int32_t n) { standInFailingCreations.store(n); }

VstSamplerVoices::VstSamplerVoices(int32_t voiceCount)
    : voiceCount(voiceCount)
{
    // Takes one from the counter while it is positive; a failed exchange reloads failing and tries
    // again. With 2 set, the first two constructions see 2 and 1 and throw, and the third sees 0
    // and goes on.
    int32_t failing = standInFailingCreations.load();
    while (failing > 0 && !standInFailingCreations.compare_exchange_weak(failing, failing - 1)) {
    }
    // Throws before the array exists: the destructor does not run for an object whose constructor
    // threw, so nothing may be owned yet.
    if (failing > 0)
        throw std::bad_alloc();
    records = new Record[kRecordCapacity];
}

VstSamplerVoices::~VstSamplerVoices() { delete[] records; }

void VstSamplerVoices::add(Call call, int32_t channel, int32_t data1, int32_t data2, int32_t offset, double value)
{
    // A full array keeps its earliest entries; later calls only raise dropped.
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

void VstSamplerVoices::setProcessLevel(int32_t level) { add(Call::processLevel, 0, level, 0, 0, 0); }

void VstSamplerVoices::sustainPedal(int32_t channel, int32_t value, int32_t offset)
{
    add(Call::sustainPedal, channel, value, 0, offset, 0);
}

void VstSamplerVoices::sostenutoPedal(int32_t channel, int32_t value, int32_t offset)
{
    add(Call::sostenutoPedal, channel, value, 0, offset, 0);
}

void VstSamplerVoices::softPedal(int32_t channel, int32_t value, int32_t offset)
{
    add(Call::softPedal, channel, value, 0, offset, 0);
}

void VstSamplerVoices::noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t offset, int32_t zoneHint)
{
    // The zone hint travels in value, as the integer fields are taken; a double holds any int32_t
    // exactly.
    add(Call::noteOn, channel, key, velocity, offset, zoneHint);
}

void VstSamplerVoices::noteOff(int32_t channel, int32_t key, int32_t offset)
{
    add(Call::noteOff, channel, key, 0, offset, 0);
}

void VstSamplerVoices::controlChange(int32_t channel, int32_t controller, int32_t value, int32_t offset)
{
    add(Call::controlChange, channel, controller, value, offset, 0);
}

void VstSamplerVoices::setReleaseVelocity(double velocity) { add(Call::releaseVelocity, 0, 0, 0, 0, velocity); }

int32_t VstSamplerVoices::processEvents(const VstEvents* events)
{
    if (!events)
        return 0;
    for (int32_t i = 0; i < events->numEvents && i < 2; ++i) {
        const VstEvent* e = events->events[i];
        if (!e || e->type != kVstMidiType)
            continue;
        const VstMidiEvent* m = reinterpret_cast<const VstMidiEvent*>(e);
        // The whole status byte goes into channel, so a note-on for the third MIDI channel is kept
        // as 0x92, or 146. The casts keep bytes from 0x80 up from turning negative.
        add(Call::midiEvent, uint8_t(m->midiData[0]), uint8_t(m->midiData[1]), uint8_t(m->midiData[2]),
            m->deltaFrames, 0);
    }
    return 1;
}

void VstSamplerVoices::process(float** outputs, int32_t frames)
{
    (void)outputs;
    add(Call::process, 0, frames, 0, 0, 0);
}

void VstSamplerVoices::killAllVoices() { add(Call::killAllVoices, 0, 0, 0, 0, 0); }

void VstSamplerVoices::resetAll() { add(Call::resetAll, 0, 0, 0, 0, 0); }

void VstSamplerVoices::setSampleRate(float rate) { add(Call::sampleRate, 0, 0, 0, 0, rate); }

void VstSamplerVoices::setBlockSize(int32_t frames) { add(Call::blockSize, 0, frames, 0, 0, 0); }

void VstSamplerVoices::setVelocityCurve(int32_t curve) { add(Call::velocityCurve, 0, curve, 0, 0, 0); }

void VstSamplerVoices::setIgnoreProgramChange(bool ignore) { add(Call::ignoreProgramChange, 0, ignore, 0, 0, 0); }
