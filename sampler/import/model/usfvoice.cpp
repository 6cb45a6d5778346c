/*
 * Holds up to two counted samples and answers a zone's playback values from them. The getters for
 * root key, tuning, range and loop look at the zone's own field first, where a marker value means
 * "not given", and then fall back to a held sample, which selectSample picks where a channel is
 * asked. Samples enter through addSample and leave through removeSample, which keep the array
 * packed and the use counts even. Stereo can be one sample with two channels or two samples with
 * one each, and the channel arguments cover both.
 */
#include "sampler/import/model/usfvoice.h"

#include "sampler/import/model/usfsamp.h"

#include <algorithm>
#include <cstring>
#include <string>

UsfVoice::~UsfVoice()
{
    clear();
}

// Gives back this voice's count and then deletes only a sample without a parent that has no counts
// left. The sample is read after release(), so that call must leave the object alive.
void UsfVoice::releaseSample(UsfSamp* sample)
{
    sample->release();
    if (sample->getParent() == nullptr && sample->useCount <= 0)
        delete sample;
}

UsfSamp* UsfVoice::newSample()
{
    // Checked before the allocation: addSample ignores a sample it has no room for, and nothing
    // would own it then.
    if (sampleCount >= kMaxSamples)
        return nullptr;
    auto* sample = new UsfSamp;
    addSample(sample);
    return sample;
}

void UsfVoice::addSample(UsfSamp* sample)
{
    if (sample == nullptr || sampleCount >= kMaxSamples)
        return;
    sample->retain();
    samples[sampleCount++] = sample;
}

void UsfVoice::removeSample(int32_t index)
{
    if (index < 0 || index >= sampleCount)
        return;
    // The slot is closed before the release, so the array never keeps a sample that may be
    // deleted. Removing index 0 of two moves the other there, and it then answers for the whole
    // voice.
    UsfSamp* gone = samples[index];
    for (int32_t i = index; i + 1 < sampleCount && i + 1 < kMaxSamples; ++i)
        samples[i] = samples[i + 1];
    samples[--sampleCount] = nullptr;
    releaseSample(gone);
}

UsfSamp* UsfVoice::getSample(int32_t index) const
{
    if (index < 0 || index >= sampleCount)
        return nullptr;
    return samples[index];
}

int32_t UsfVoice::getChannelCount() const
{
    int32_t sum = 0;
    for (int32_t i = 0; i < sampleCount; ++i)
        sum += samples[i]->channels;
    return sum;
}

bool UsfVoice::isSingleStereo() const
{
    return sampleCount == 1 && samples[0]->channels == 2;
}

// A single sample counts unless it is mono. Two must agree in length, range, rate and loop type;
// their loop points matter only when the type is above 0.
bool UsfVoice::isStereoPair() const
{
    if (getChannelCount() == 1)
        return false;
    if (sampleCount == 1)
        return true;
    if (sampleCount != 2)
        return false;
    const UsfSamp& a = *samples[0];
    const UsfSamp& b = *samples[1];
    if (a.frameCount != b.frameCount || a.start != b.start || a.end != b.end || a.sampleRate != b.sampleRate
        || a.loopType != b.loopType)
        return false;
    return a.loopType <= 0 || (a.loopStart == b.loopStart && a.loopEnd == b.loopEnd);
}

void UsfVoice::setLoop(int32_t first, int32_t last)
{
    loopStart = first;
    loopEnd = last;
}

// Of two samples the second answers channel 1; a single stereo sample answers both channels, and
// channel -1 gets the first sample. The range check is skipped while the samples report no
// channels.
const UsfSamp* UsfVoice::selectSample(int32_t channel) const
{
    int32_t channels = getChannelCount();
    if (channels > 0 && channel >= channels)
        return nullptr;
    if (sampleCount == 2 && channel == 1)
        return samples[1];
    return sampleCount > 0 ? samples[0] : nullptr;
}

int32_t UsfVoice::getRootKey() const
{
    if (rootKey >= 0)
        return rootKey;
    return sampleCount > 0 ? samples[0]->rootKey : 0;
}

// Negative tunes are valid, so the marker is a large number instead of -1. Without an override, a
// sample tune of 30 with an offset of 10 answers 20.
int32_t UsfVoice::getFineTune() const
{
    if (fineTune < kNoFineTune)
        return fineTune;
    return sampleCount > 0 ? samples[0]->tune - samples[0]->tuneOffset : 0;
}

// An override is returned before a sample is selected, so it holds for whichever channel is asked.
// Frame 0 is a real start; in getEnd, 0 means "not given".
int32_t UsfVoice::getStart(int32_t channel) const
{
    if (start >= 0)
        return start;
    const UsfSamp* s = selectSample(channel);
    return s != nullptr ? s->start : 0;
}

int32_t UsfVoice::getEnd(int32_t channel) const
{
    if (end != 0)
        return end;
    const UsfSamp* s = selectSample(channel);
    return s != nullptr ? s->end : 0;
}

int32_t UsfVoice::getLoopStart(int32_t channel) const
{
    if (loopStart >= 0)
        return loopStart;
    const UsfSamp* s = selectSample(channel);
    return s != nullptr ? s->loopStart : 0;
}

int32_t UsfVoice::getLoopEnd(int32_t channel) const
{
    if (loopEnd >= 0)
        return loopEnd;
    const UsfSamp* s = selectSample(channel);
    return s != nullptr ? s->loopEnd : 0;
}

int32_t UsfVoice::getLoopTune(int32_t channel) const
{
    if (loopTune != 0)
        return loopTune;
    const UsfSamp* s = selectSample(channel);
    return s != nullptr ? s->loopTune : 0;
}

int32_t UsfVoice::getLoopType(int32_t channel) const
{
    if (loopType != 0)
        return loopType;
    const UsfSamp* s = selectSample(channel);
    return s != nullptr ? s->loopType : 0;
}

int32_t UsfVoice::getFrameCount(int32_t channel) const
{
    if (channel < 0) {
        int32_t largest = 0;
        for (int32_t i = 0; i < sampleCount; ++i)
            largest = std::max(largest, samples[i]->frameCount);
        return largest;
    }
    const UsfSamp* s = selectSample(channel);
    return s != nullptr ? s->frameCount : 0;
}

int32_t UsfVoice::getSampleRate() const
{
    return sampleCount > 0 ? int32_t(samples[0]->sampleRate) : 0;
}

int32_t UsfVoice::getBitsPerSample() const
{
    return sampleCount > 0 ? samples[0]->bitsPerSample : 0;
}

int64_t UsfVoice::getDataSize() const
{
    if (sampleCount == 0)
        return 0;
    // Widened before multiplying, so long samples do not overflow 32 bits. The longer length
    // counts for both: mono 16-bit samples of 1000 and 900 frames give 1000 * 2 * 16 / 8 = 4000
    // bytes.
    return int64_t(getFrameCount(-1)) * getChannelCount() * samples[0]->bitsPerSample / 8;
}

bool UsfVoice::isExternal() const
{
    return sampleCount > 0 && samples[0]->isExternal();
}

bool UsfVoice::isConverted() const
{
    if (sampleCount == 0)
        return false;
    for (int32_t i = 0; i < sampleCount; ++i) {
        if (!samples[i]->isConverted())
            return false;
    }
    return true;
}

void UsfVoice::setConverted(bool on)
{
    for (int32_t i = 0; i < sampleCount; ++i)
        samples[i]->setConverted(on);
}

namespace {

const char* usfVoiceNameOf(const UsfSamp* sample)
{
    const char* name = sample->getName();
    return name != nullptr ? name : "";
}

// The name of a left channel without its mark: "Piano C3 L", "Piano-L" and
// "Flute(L)" all lose it, and then trailing blanks, down to one character.
std::string usfVoiceWithoutLeftMark(const char* name)
{
    std::string text(name);
    // The length check keeps a name that is just "L". Any other final capital L counts as the
    // mark, so "PianoL" also becomes "Piano".
    if (text.size() > 1 && text.back() == 'L') {
        text.pop_back();
        if (!text.empty() && text.back() == '-')
            text.pop_back();
    } else if (text.size() >= 4 && text.compare(text.size() - 3, 3, "(L)") == 0) {
        text.resize(text.size() - 3);
    }
    while (text.size() > 1 && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

// Picks a base name and perhaps a mark, then fits both into size. The terminator is written first,
// so a combination of channel and samples that has no name leaves an empty text and answers 0.
int32_t UsfVoice::makeSampleName(int32_t channel, char* buffer, int32_t size) const
{
    if (buffer == nullptr || size < 0)
        return 0;
    buffer[0] = 0;
    int32_t channels = getChannelCount();
    if (channels > 0 && channel >= channels)
        return 0;
    std::string name;
    const char* mark = nullptr;
    if (sampleCount == 0) {
        name = "dummy";
    } else if (channel < 0) {
        if (sampleCount == 1)
            name = usfVoiceNameOf(samples[0]);
        else if (sampleCount == 2)
            name = usfVoiceWithoutLeftMark(usfVoiceNameOf(samples[0]));
        else
            return 0;
    } else if (channel == 0 || channel == 1) {
        if (channels == 1) {
            name = usfVoiceNameOf(samples[0]);
        } else if (channels == 2 && sampleCount == 1) {
            name = usfVoiceNameOf(samples[0]);
            mark = channel == 0 ? "-L" : "-R";
        } else if (channels == 2 && sampleCount == 2) {
            name = usfVoiceNameOf(samples[channel]);
        } else {
            return 0;
        }
    } else {
        return 0;
    }

    // A size too small for the mark drops it; one too small for the index code
    // cuts the name plainly. Nothing is ever written past size characters.
    if (mark != nullptr && size < 2)
        mark = nullptr;
    // The mark's place is set aside first, so cutting never removes it. With size 10, channel 0 of
    // a stereo sample called "Grand Piano" and index 40, room is 8: six characters stay, 40
    // becomes "14" (1 * 36 + 4), and the result is "Grand 14-L".
    size_t room = size_t(size) - (mark != nullptr ? 2 : 0);
    if (name.size() > room) {
        if (room >= 2 && sampleCount > 0) {
            static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            // The default index is -1: the code is taken from a value in 0..1295.
            int32_t code = samples[0]->index % 1296;
            // The remainder of a negative index is not positive in C++ and could point before the
            // digits; -1 becomes 1295, which is "ZZ".
            if (code < 0)
                code += 1296;
            name.resize(room - 2);
            name += digits[code / 36];
            name += digits[code % 36];
        } else {
            name.resize(room);
        }
    }
    if (mark != nullptr)
        name += mark;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    usfMakeFileSafeName(buffer);
    return int32_t(name.size());
}

void UsfVoice::copyFrom(const UsfVoice& other)
{
    if (&other == this)
        return;
    rootKey = other.rootKey;
    start = other.start;
    end = other.end;
    loopStart = other.loopStart;
    loopEnd = other.loopEnd;
    loopTune = other.loopTune;
    loopType = other.loopType;
    fineTune = other.fineTune;
    loopFade = other.loopFade;
    // Both voices then share the samples, each with its own count.
    for (int32_t i = 0; i < other.sampleCount; ++i)
        addSample(other.samples[i]);
}

void UsfVoice::clear()
{
    // From the end, so nothing has to be shifted. The values set below match the field
    // initialisers in the class and must stay in step with them, since the getters test for these
    // markers.
    while (sampleCount > 0)
        removeSample(sampleCount - 1);
    rootKey = -1;
    start = -1;
    end = 0;
    loopStart = -1;
    loopEnd = -1;
    loopTune = 0;
    loopType = 0;
    fineTune = kNoFineTune;
    loopFade = 0;
}
