/*
 * Turns one sample record into the named values that a skin displays. The constructor creates the
 * values; showInfo fills them for the current selection and settles the state: no record or name,
 * a record with zero channels, or a sample to show. Name and state are written every time. The
 * other values are written only for a sample to show; otherwise they keep their earlier contents
 * and are disabled.
 */
#include "sampler/browser/sampleinfocontroller.h"

#include "sampler/browserbase/browsernode.h"
#include "sampler/files/platformutils.h"

#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uvalue.h"

#include <cfloat>
#include <cstdio>

// The values are added in the order of the tag enum, since a tag is also a position; a new value
// needs the same place in both.
SampleInfoController::SampleInfoController(VstSampler* owner)
    : sampler(owner)
{
    const int32_t kMax = 2147483647;
    addStringValue(nullptr, kName, "name");
    addIntValue(0, 2, nullptr, kState, "state");
    addBoolValue(nullptr, kHasLoop, "hasLoop");
    addStringValue(nullptr, kChannels, "channels");
    addIntValue(0, kMax, nullptr, kSampleSize, "sampleSize");
    addIntValue(0, kMax, nullptr, kSampleRate, "sampleRate");
    addIntValue(0, kMax, nullptr, kSize, "size");
    if (auto* length = cmCast<UFloatValue>(addFloatValue(0.0f, FLT_MAX, nullptr, kLength, "length")))
        length->setDecimals(2);
    addStringValue(nullptr, kPitch, "pitch");
    addStringValue(nullptr, kTune, "tune");
    addIntValue(0, kMax, nullptr, kLoopStart, "loopStart");
    addIntValue(0, kMax, nullptr, kLoopEnd, "loopEnd");
    addStringValue(nullptr, kLoopTitle, "loopTitle");
}

void SampleInfoController::showInfo(const SampleInfo* info, const char* name)
{
    int32_t state = kStateNone;
    if (!info || !name) {
        name = "No Selection";
    } else {
        state = kStateNoData;
        if (info->channels != 0) {
            char text[64];
            if (info->channels == 2)
                std::snprintf(text, sizeof(text), "Stereo");
            else if (info->channels == 1)
                std::snprintf(text, sizeof(text), "Mono");
            else
                std::snprintf(text, sizeof(text), "%d Channels", int(info->channels));
            // A chosen single channel replaces the text made from the channel count.
            if (info->channelChoice == 1)
                std::snprintf(text, sizeof(text), "Left Ch.");
            else if (info->channelChoice == 2)
                std::snprintf(text, sizeof(text), "Right Ch.");
            setTextOf(kChannels, text);
            setValueOf(kSampleSize, info->bitsPerSample);
            setValueOf(kSampleRate, int32_t(info->sampleRate));
            // A last frame before the first tells nothing: no frames.
            const uint64_t frames = info->lastFrame >= info->firstFrame
                ? uint64_t(info->lastFrame) - info->firstFrame + 1 : 0;
            // Shifting by 13 divides bits by 8192, giving units of 1024 bytes: 44100 frames in
            // 16-bit stereo are 1411200 bits, shown as 172.
            const uint64_t kilobytes = (frames * info->channels * info->bitsPerSample) >> 13;
            setValueOf(kSize, int32_t(std::min<uint64_t>(kilobytes, 2147483647u)));
            setFloatOf(kLength, info->sampleRate > 0 ? float(double(frames) / info->sampleRate) : 0.0f);
            char note[16] = {};
            getNoteName(info->rootKey, note, sizeof(note));
            std::snprintf(text, sizeof(text), "Pitch: %s (%d)", note, int(info->rootKey));
            setTextOf(kPitch, text);
            std::snprintf(text, sizeof(text), "Tune: %.2f", info->tune / 100.0);
            setTextOf(kTune, text);
            const bool loop = info->loopMode == 1;
            setValueOf(kHasLoop, loop ? 1 : 0);
            if (loop) {
                // Positions are counted from the first frame, and the end has one added: with
                // firstFrame 100, a loop from 150 to 199 shows 50 and 100.
                setValueOf(kLoopStart, int32_t(info->loopStart - info->firstFrame));
                setValueOf(kLoopEnd, int32_t(info->loopEnd - info->firstFrame + 1));
                setTextOf(kLoopTitle, "----Loop Info----");
            } else {
                setTextOf(kLoopTitle, "----No Loop----");
                setValueOf(kLoopStart, 0);
                setValueOf(kLoopEnd, 0);
            }
            state = kStateShown;
            setEnabledOf(kLoopStart, loop);
            setEnabledOf(kLoopEnd, loop);
        }
    }
    setTextOf(kName, name);
    setValueOf(kState, state);
    // Walks the tags by number, so kHasLoop to kLoopTitle must stay consecutive. For a shown
    // sample the two loop positions are skipped, because they were already set to follow the loop
    // flag.
    for (int32_t tag = kHasLoop; tag <= kLoopTitle; ++tag)
        if (state != kStateShown || (tag != kLoopStart && tag != kLoopEnd))
            setEnabledOf(tag, state == kStateShown);
}
