/*
 * Renders one audio block: voices play into the output buffers or into effect buses, and the
 * effect stages then mix those buses into the outputs. process settles the render rate, clears the
 * buses, runs the voices through Voicer::process and hands over to routeEffects. There the order
 * is insert slots, program effects, sends and finally global effects, because each stage reads
 * what the one before it has written. At a reduced rate both steps work on shorter buffers, which
 * process stretches to the full block at the end. outputsUsed records which outputs took part in
 * the block.
 */
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/vseffect.h"

#include <cstring>

// Adds instead of copying, so several programs can share an output. Null buffers are skipped, and
// so is a buffer added to itself, which would double its level.
void VstSamplerVoices::addInto(float* target, const float* source, int32_t frames)
{
    if (!target || !source || target == source)
        return;
    for (int32_t i = 0; i < frames; ++i)
        target[i] += source[i];
}

// An output number after the routing rules: outside 0..n-1 (the unassigned
// value, or a channel output beyond a reduced output count) routes nothing.
VstSamplerVoices::ProgramRoute VstSamplerVoices::outputPair(int32_t o, int32_t n)
{
    ProgramRoute r;
    if (o < 0 || o >= n)
        return r;
    r.left = o;
    // The right side is the next output and wraps at the end: with n = 8, output 7 pairs with 0. A
    // mono output, or n = 1, yields the same index twice, so both channels are added into one
    // buffer.
    r.right = monoOutputs && monoOutputs[o] ? o : (o + 1) % n;
    outputsUsed[r.left] = true;
    outputsUsed[r.right] = true;
    voiceEngine.noteRouted(r.left);
    voiceEngine.noteRouted(r.right);
    return r;
}

void VstSamplerVoices::setRenderPace(RenderPace pace)
{
    renderPace = pace;
    pageWait.offline = pace == RenderPace::Offline;
}

void VstSamplerVoices::process(float** inputs, float** outputs, int32_t frames) noexcept
{
    VstRenderGuard::Scope pass;
    // A block already begun is not begun again. The flag is cleared ahead of the early returns, so
    // the next call starts a new block whichever way this one ends.
    if (!blockBegun)
        beginBlock();
    blockBegun = false;
    if (frames <= 0 || !outputs)
        return;
    const int32_t n = this->outputs;

    if (renderRatio != currentRatio) {
        currentRatio = renderRatio;
        cutoffScale = renderRatioInverse;
        // Element 0 of a reduced buffer carries the last sample of the previous block. After a
        // ratio change that sample belongs to the old rate, so it is zeroed.
        if (currentRatio < 1.0)
            for (int32_t o = 0; o < n; ++o)
                if (float* h = getReducedBuffer(o))
                    h[0] = 0;
    }
    if (renderPace == RenderPace::Offline) {
        // The wait is the length of the block in milliseconds, rounded up by the added 1: 512
        // frames at 44100 give 11 + 1 = 12.
        if (instrument && instrument->getSamplePool())
            instrument->getSamplePool()->waitForStreaming(int32_t(1000.0 * frames / sampleRate) + 1);
        if (instrument && (instrument->getOptionFlags() & VstSampler::kOptionFullQualityExport)) {
            // Overrides the ratio taken above. With a renderRatio below 1.0 this happens again on
            // each such block, and because appliedRatio is set to 1.0 here too, the test for a
            // silent block below does not fire.
            currentRatio = 1.0;
            cutoffScale = 1.0;
            if (appliedRatio != 1.0) {
                requestEffectRate(sampleRate);
                appliedRatio = 1.0;
            }
        }
    }

    const bool globalInUse = instrument && instrument->areGlobalEffectsInUse();
    const bool programInUse = instrument && instrument->areProgramEffectsInUse();
    const bool insertsInUse = instrument && instrument->isAnyEffectStageInUse();
    // sendBus[0] heads one run of memory that holds the stereo send buses and the stereo program
    // buses, so a single memset clears them all.
    if ((globalInUse || programInUse) && sendBus[0])
        std::memset(sendBus[0], 0, sizeof(float) * size_t(blockSize) * (kSends * 2 + kProgramSlots * 2));
    if (insertsInUse && insertBlock)
        std::memset(insertBlock, 0, sizeof(float) * size_t(blockSize) * kInsertBuffers);

    if (currentRatio != appliedRatio) {
        // One silent block while the effects take the new rate.
        requestEffectRate(currentRatio * sampleRate);
        appliedRatio = currentRatio;
        return;
    }

    for (int32_t o = 0; o < n; ++o)
        outputsUsed[o] = false;
    float** target = outputs;
    int32_t rendered = frames;
    bool reduced = false;
    if (currentRatio < 1.0 && hasReducedBuffers()) {
        const int32_t m = int32_t(currentRatio * frames);
        // Very short blocks, or ratios close to 1.0, skip the reduction: 8 frames at 0.5 give m =
        // 4, and the voices then write straight to the outputs.
        if (m > 4 && m < frames - 4) {
            for (int32_t o = 0; o < n; ++o) {
                // Rendering starts at element 1 and leaves the carried sample in element 0, so
                // each buffer needs room for m + 1 floats.
                reducedOutputs[o] = getReducedBuffer(o) + 1;
                std::memset(reducedOutputs[o], 0, sizeof(float) * size_t(m));
            }
            // Uses the truncated m and not currentRatio, so pitch matches the frames really
            // rendered: 512 frames at 0.3 give m = 153 and a factor of about 3.35.
            pitchRateFactor = 1.0 / (double(m) / double(frames));
            const double scale = double(m) / double(frames);
            for (Voice* v = activeHead; v; v = v->nextVoice) {
                if (v->state != Voice::kActive)
                    continue;
                // Offsets were counted in full-rate frames. With 512 frames reduced to 256, a
                // start at frame 100 moves to 50.
                v->setStartOffset(int32_t(v->startOffset * scale));
                v->setReleaseOffset(int32_t(v->releaseOffset * scale));
            }
            target = reducedOutputs.get();
            rendered = m;
            reduced = true;
            // Every output takes the stretched result: the voices write
            // straight into the reduced buffers.
            for (int32_t o = 0; o < n; ++o) {
                outputsUsed[o] = true;
                voiceEngine.noteRouted(o);
            }
        }
    }
    voicesOutgrowCache = getActiveCount() > cachedVoices;
    Voicer::process(inputs, target, rendered);

    // Insert effects alone route too: the voices played into the insert buses.
    if (globalInUse || programInUse || insertsInUse)
        routeEffects(target, rendered);

    if (reduced) {
        pitchRateFactor = 1.0;
        const double r = double(rendered) / double(frames);
        for (int32_t o = 0; o < n; ++o) {
            float* h = getReducedBuffer(o);
            if (!outputsUsed[o] || !h || !outputs[o])
                continue;
            float* out = outputs[o];
            for (int32_t k = 0; k < frames; ++k) {
                const double x = k * r;
                const int32_t i = int32_t(x);
                // Linear interpolation between neighbours. With 256 rendered for 512 frames, the
                // last k = 511 gives x = 255.5 and reads h[255] and h[256], the last sample
                // written.
                out[k] += float(h[i] + (x - i) * (h[i + 1] - h[i]));
            }
            // Carries the final sample over, so the next block interpolates from it without a step
            // at the boundary.
            h[0] = h[rendered];
        }
    }
}

void VstSamplerVoices::routeEffects(float** outputs, int32_t frames) noexcept
{
    if (!workBlock)
        return;
    const int32_t n = this->outputs;
    double position = 0;
    const double tempo = instrument ? instrument->getTempoAndPosition(position) : 120.0;
    const bool insertsInUse = instrument && instrument->isAnyEffectStageInUse();

    for (int32_t i = 0; i < kSlots; ++i) {
        VstSamplerPatch* program = slots->getSlot(i)->getRenderProgram();
        if (!program)
            continue;
        bool handled = false;
        // A program found in several slots is processed once, under its lowest slot, whose channel
        // output and bus then apply.
        for (int32_t j = 0; j < i && !handled; ++j)
            handled = slots->getSlot(j)->getRenderProgram() == program;
        if (handled)
            continue;
        const int32_t b = busSlot[i].load(std::memory_order_relaxed);
        VsEffectSlots* bank = program->getProgramEffects(false);
        VsEffectSlots* inserts = program->getInsertEffects(false, false);
        if (!bank)
            continue;
        const bool active = bank->isEffectActive();
        const bool feeds = bank->isSendActive();
        const bool insertsHere = insertsInUse && inserts && inserts->getEffectCount() > 0;

        int32_t o = instrument ? instrument->getChannelOutput(i) : -1;
        // Only a negative channel output falls back to the bank's own output, wrapped into range.
        // A channel output of n or more stays as it is, and outputPair gives it no route.
        if (o < 0)
            o = bank->getSlotCount() > 0 ? bank->getOutput(0) % n : -1;
        float* bus[2] = { getProgramBusLeft(b), getProgramBusRight(b) };
        float* pairOut[2] = {};
        const ProgramRoute direct = (active || feeds || insertsHere) ? outputPair(o, n) : ProgramRoute();
        if (direct.left >= 0) {
            pairOut[0] = outputs[direct.left];
            pairOut[1] = outputs[direct.right];
        }
        float* targetPair[2] = {};
        // Inserts play into the program bus when the program effects or sends will read it, and
        // otherwise straight into the outputs. With neither target there is nothing to do.
        if (active || feeds) {
            targetPair[0] = bus[0];
            targetPair[1] = bus[1];
        } else if (insertsHere && direct.left >= 0) {
            targetPair[0] = pairOut[0];
            targetPair[1] = pairOut[1];
        } else {
            continue;
        }
        if (insertsHere) {
            for (int32_t s = 0; s < VstSamplerRenderData::kInsertSlots; ++s) {
                float* in[2] = { getInsertBus(b, s), nullptr };
                if (!in[0])
                    continue;
                // The right channel of an insert bus lies one blockSize after the left.
                in[1] = in[0] + blockSize;
                inserts->processSlot(s, in, targetPair, frames, tempo, position);
            }
        }
        if (active)
            bank->process(bus, nullptr, frames, tempo, position);
        // Sends tap the bus after the program effects and leave it unchanged: a sample of 0.8 at
        // level 0.25 adds 0.2 to the send, and the full 0.8 still goes to the direct output below.
        if (feeds) {
            for (int32_t j = 0; j < kSends; ++j) {
                const float level = bank->getSendLevel(j);
                float* sl = getSendLeft(j);
                float* sr = getSendRight(j);
                for (int32_t k = 0; k < frames; ++k) {
                    sl[k] += level * bus[0][k];
                    sr[k] += level * bus[1][k];
                }
            }
        }
        if ((active || feeds) && direct.left >= 0) {
            addInto(pairOut[0], bus[0], frames);
            addInto(pairOut[1], bus[1], frames);
        }
    }

    VsEffectSlots* global = instrument ? instrument->getGlobalEffects() : nullptr;
    if (!global || !instrument->areGlobalEffectsInUse())
        return;
    // Runs after the slot loop because a send bus is complete only when every program has added
    // its share.
    for (int32_t j = 0; j < kSends; ++j) {
        // A negative output stays negative under %, so outputPair rejects it and the slot is
        // skipped.
        const ProgramRoute r = outputPair(global->getOutput(j) % n, n);
        if (r.left < 0)
            continue;
        float* in[2] = { getSendLeft(j), getSendRight(j) };
        float* out[2] = { outputs[r.left], outputs[r.right] };
        global->processSlot(j, in, out, frames, tempo, position);
    }
}
