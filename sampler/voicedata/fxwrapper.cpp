/*
 * Adapts an effect to the slot interface through a table built once in the constructor: callers
 * count named parameters only, and slotOf turns that count into the effect's own slot number. An
 * index outside the table never reaches the effect. The tempo is kept here because beats per
 * sample need both tempo and rate, so a change of either sends both again.
 */
#include "sampler/voicedata/fxwrapper.h"

#include "sampler/effects/fx.h"

#include <cmath>

FXWrapper::FXWrapper(std::unique_ptr<FX> fx) : effect(std::move(fx))
{
    char name[100];
    for (int32_t slot = 0; slot < kFXNumParams; ++slot) {
        // Cleared each time, so a slot that writes no name is not taken for the one before it.
        name[0] = 0;
        effect->getParameterName(slot, name, sizeof name);
        // Names at slots 0, 2 and 5 give the map 0, 2, 5: index 1 is then slot 2.
        if (name[0] != 0)
            visibleMap[visibleCount++] = uint8_t(slot);
    }
}

FXWrapper::~FXWrapper() = default;

int32_t FXWrapper::slotOf(int32_t index) const
{
    return index >= 0 && index < visibleCount ? visibleMap[index] : -1;
}

float FXWrapper::getParameter(int32_t index)
{
    int32_t slot = slotOf(index);
    return slot < 0 ? 0.0f : effect->getParameter(slot);
}

void FXWrapper::setParameter(int32_t index, float value)
{
    // Posted, so a block running now never sees the change half made.
    int32_t slot = slotOf(index);
    if (slot >= 0)
        effect->postParameter(slot, value);
}

void FXWrapper::getParameterName(int32_t index, char* text)
{
    if (!text)
        return;
    text[0] = 0;
    int32_t slot = slotOf(index);
    if (slot >= 0)
        effect->getParameterName(slot, text, kTextSize);
}

void FXWrapper::getParameterDisplay(int32_t index, char* text)
{
    if (!text)
        return;
    text[0] = 0;
    int32_t slot = slotOf(index);
    if (slot >= 0)
        effect->getParameterDisplay(slot, text, kTextSize);
}

// At 120 and 48000 Hz the second value is 120 / 2880000, about 0.0000417 beats a sample.
void FXWrapper::passTempo()
{
    // At the slot's rate, the rate the audio comes at; the effect ignores the
    // beats per sample of a rate that is not a positive number.
    effect->setTempo(float(tempo), float(tempo / (60.0 * double(sampleRate))));
}

void FXWrapper::setSampleRate(float rate, int32_t size)
{
    VsEffect::setSampleRate(rate, size);
    effect->setSampleRate(rate);
    passTempo();
}

void FXWrapper::process(float* pair[2], int32_t frames, double hostTempo, double songPosition)
{
    // A NaN differs from any tempo but fails the test above zero; infinity needs isfinite.
    if (hostTempo != tempo && hostTempo > 0.0 && std::isfinite(hostTempo)) {
        tempo = hostTempo;
        passTempo();
    }
    // Tested after the tempo, which a call without audio therefore still updates.
    if (!pair || !pair[0] || !pair[1] || frames <= 0)
        return;
    effect->process(pair, frames, songPosition, &state);
}

VsEffect* createEffectWrapper(const VsEffectRegistryEntry& entry)
{
    std::unique_ptr<FX> fx = createEffect(entry.factoryId, nullptr, 0, nullptr);
    // The wrapper's constructor calls the effect at once, so none must stop here.
    if (!fx)
        return nullptr;
    return new FXWrapper(std::move(fx));
}
