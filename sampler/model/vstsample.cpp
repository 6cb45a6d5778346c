/*
 * Keeps a zone's parameters, its audio stream and the state derived from both in step. Audio goes
 * from a pool path through loadAudio, which opens the stream, fits offsets and loops to its length
 * and sends them on. The setters for sources, destinations and sends end in updateModulationState,
 * which folds the parameters into one mask and then has chooseKernelGroup pick a render kernel
 * from the filter settings and channel count. Loop and offset setters store the value first, then
 * tell the stream or reload it. Stream and path belong to the pool when there is one, so they go
 * back through it.
 */
#include "sampler/model/vstsample.h"

#include "framework/core/ftypesstring.h"
#include "framework/files/fnpath.h"
#include "framework/files/fpath.h"
#include "framework/files/furl.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/streaming/sampleaudiofilenewds.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The two wave-shaper base curves every zone's shaper table is made from.
float gVstSampleShaperA[2048];
// Both curves are written once by fillShaperBase and then only read. setFatness takes the positive
// half of a zone's table from B and the negative half, mirrored, from A.
float gVstSampleShaperB[2048];

// Maps 0..1 to 0..127, rounding fractions up. The 0.99999 instead of 1 leaves exact steps where
// they are: 1/127 gives 1.99999 and so 1, while 0.5 gives 64.49999 and so 64.
int32_t vstSampleToInt127(float value)
{
    if (value >= 1.0f) return 127;
    if (value <= 0.0f) return 0;
    return int32_t(std::floor(double(value) * 127.0 + 0.99999));
}

} // namespace

void VstSample::fillShaperBase()
{
    // A static's guard: every zone passes here, and call_once costs hundreds
    // of instructions a call even once done.
    static const bool filled = [] {
        // At i = 0 both curves are 0. At i = 1024, a is 0.5 and b about 0.101, so A is about 0.899
        // and B, averaged with the straight line, about 0.699. Below a = 0.001, reached for the
        // last two entries, b is taken as 0.
        for (int32_t i = 0; i < 2048; ++i) {
            double a = double(2048 - i) / 2048.0;
            double b = a < 0.001 ? 0.0 : std::pow(10.0, std::log(a) + 1.0) * a * 0.1;
            gVstSampleShaperA[i] = float(1.0 - b);
            gVstSampleShaperB[i] = float(0.5 * (1.0 - b + double(i) / 2048.0));
        }
        return true;
    }();
    (void)filled;
}

VstSample::VstSample(VstSamplesPool* owner, double rate, int32_t frames)
    : hostSampleRate(rate)
    , blockSize(frames)
    , pool(owner)
{
    // The defaults must be in place before rebuildActiveRows, which packs its lists from the
    // modulation rows.
    setDefaults();
    rateRatio = 1.0;
    fillShaperBase();
    rebuildActiveRows();
}

VstSample::~VstSample()
{
    // With a pool, the stream goes back through it; a zone without one releases its stream itself.
    if (stream) {
        if (pool)
            pool->closeStream(stream);
        else
            stream->release();
        stream = nullptr;
    }
    gSampleMemory->freeFloats(shaperTable);
    shaperTable = nullptr;
    if (samplePath) {
        // Same ownership rule as for the stream, except that a pool already closing gets no path
        // back: the pointer is just dropped.
        if (!pool)
            samplePath->release();
        else if (!pool->isClosing())
            pool->releasePath(samplePath);
        samplePath = nullptr;
    }
    for (int32_t row = 0; row < kCurveRows; ++row) {
        delete modCurves[row];
        modCurves[row] = nullptr;
    }
}

double VstSample::getPreloadSeconds() const
{
    // A zone without a pool answers a fixed 1.6 seconds.
    return pool ? pool->getPreloadTime() : 1.6;
}

void VstSample::setName(const char* text)
{
    if (text) VstSampleParameters::setName(text);
}

void VstSample::getName(char* buffer) const
{
    // Copies the whole fixed-size name array whatever the text's length, so the buffer must hold
    // at least sizeof name bytes.
    if (buffer) std::memcpy(buffer, name, sizeof name);
}

void VstSample::setHostSampleRate(double rate)
{
    hostSampleRate = rate;
    // File frames per host frame: a 48000 Hz file on a 44100 Hz host gives about 1.088. Without a
    // stream the ratio is 1, and loadAudio works it out again once the file is open.
    rateRatio = (stream && rate > 0) ? double(stream->getSampleRate()) / rate : 1.0;
}

void VstSample::setSelected(bool on)
{
    flags = on ? (flags | kFlagSelected) : (flags & ~uint32_t(kFlagSelected));
}

void VstSample::setMuted(bool on)
{
    muteWord = on ? (muteWord | kMuteMuted) : (muteWord & ~uint32_t(kMuteMuted));
}

int32_t VstSample::outputChannelCount() const
{
    return pool ? pool->getOutputChannelCount() : 0;
}

void VstSample::setLegatoMode(int32_t mode)
{
    legatoMode = std::clamp(mode, 0, kMaxLegatoMode);
}

void VstSample::setOverlapCount(int32_t count)
{
    overlapCount = std::clamp(count, 0, kMaxOverlapCount);
}

void VstSample::notifyStreamChanged()
{
    if (stream) stream->setPlayRange((state & kStateWholeSample) != 0, true);
}

void VstSample::tellStreamLoop(int32_t index)
{
    // Without a stream the loop simply stays in the zone; loadAudio sends both loops of the active
    // set when it sets a stream up.
    if (!stream || !validLoopIndex(index)) return;
    const VstSampleLoop& loop = loopAt(index);
    SampleLoopDescription d;
    d.start = loop.start;
    d.end = loop.end;
    d.tune = loop.tune;
    d.fade = loop.fade;
    d.mode = loop.mode;
    stream->setLoop(&d, index);
}

bool VstSample::loadAudio(bool reload)
{
    // With reload set, an open stream is kept, not reopened: the code below fits the ranges again
    // and sends them to the same stream. A file is opened only when there is no stream.
    if (loaded && stream && !reload) return true;
    // loaded stays 0 on every failing way out. Together with kStateLoadTried that is what
    // isMissing reports, so the flag is set before anything can fail.
    loaded = 0;
    state = (state | kStateLoadTried) & ~uint32_t(kStateUnloaded);
    if (!reload && stream && pool) pool->closeStream(stream);
    if (samplePath && !samplePath->isEmpty() && pool) {
        // A memory shortage ends the attempt before a file is opened. With loaded at 0,
        // chooseKernelGroup falls back to group 0.
        if (gSampleMemory->takeOutOfMemory()) {
            chooseKernelGroup();
            return false;
        }
        if (!stream) {
            const char* text = samplePath->getCString();
            if (samplePath->isUrl()) {
                FUrl url(text);
                stream = pool->openStream(url, this);
            } else {
                FPath path(text, FPath::kFile);
                stream = pool->openStream(path, this);
            }
        }
        // A stream that did not open is given back at once. The next test counts on closeStream to
        // clear the pointer.
        if (stream && !(stream->getState() & AudioFile::kStateOpen)) pool->closeStream(stream);
        if (stream) {
            channelCount = stream->getChannels();
            const int64_t n = stream->getFrames();
            // A file cut short would play its notes short or silent: it is
            // told as a sample that did not load.
            if (n <= 0 || stream->isCutShort()) {
                pool->closeStream(stream);
                chooseKernelGroup();
                return false;
            }
            // Offsets are frame indexes, so the last valid one is n - 1. With 1000 frames an end
            // of 5000 becomes 999, and a start and end of 0, as resetLoopsAndOffsets leaves them,
            // become 0 to 999.
            const double last = double(n - 1);
            if (sampleStart >= last) sampleStart = 0;
            if (sampleEnd >= double(n)) sampleEnd = last;
            if (sampleStart >= sampleEnd || sampleEnd >= double(n)) {
                sampleStart = 0;
                sampleEnd = last;
            }
            rateRatio = hostSampleRate > 0 ? double(stream->getSampleRate()) / hostSampleRate : 1.0;
            if (!(state & kStateNoStreamSetup)) {
                // The reverse flag is derived anew from the active sustain loop, where mode 4
                // means reverse. It must be settled before the loops and the play range go to the
                // stream.
                state &= ~uint32_t(kStateReverse);
                // Loops of both sets are fitted to the file, so a later setLoopSet finds its pair
                // in range. An end before its start is pulled up to the start.
                for (VstSampleLoop& loop : loops) {
                    if (loop.start >= double(n)) loop.start = 0;
                    if (loop.end >= last) loop.end = last;
                    if (loop.end < loop.start) loop.end = loop.start;
                }
                if (loopAt(0).mode == 4) state |= kStateReverse;
                tellStreamLoop(0);
                tellStreamLoop(1);
                stream->setPlayRange((state & kStateWholeSample) != 0, true);
            }
            // Set before updateModulationState, because chooseKernelGroup at its end answers group
            // 0 for a zone that is not loaded.
            loaded = 1;
            updateModulationState();
            return true;
        }
    }
    if (loaded) updateModulationState();
    chooseKernelGroup();
    return loaded != 0;
}

bool VstSample::isSounding() const
{
    for (const std::atomic<uint16_t>& voices : keyVoices)
        if (voices.load(std::memory_order_seq_cst) != 0)
            return true;
    return false;
}

void VstSample::reloadAudio()
{
    // Refreshes a loaded zone only; it never opens a file for one that was unloaded or failed to
    // load.
    if (loaded && stream) loadAudio(true);
}

void VstSample::unloadAudio(bool markUnloaded)
{
    loaded = 0;
    // Without the tried flag isMissing stays false, so a zone unloaded on purpose does not count
    // as one whose file is missing.
    state &= ~uint32_t(kStateLoadTried);
    if (markUnloaded) state |= kStateUnloaded;
    if (stream && pool) pool->closeStream(stream);
    chooseKernelGroup();
}

void VstSample::replaceSamplePath(const VstPath* path)
{
    VstPath* old = samplePath;
    // The new path is acquired before the old one is released: the argument may be the zone's own
    // samplePath, which must still be there to be read.
    samplePath = pool ? pool->acquirePath(path, false) : nullptr;
    if (old) {
        if (pool)
            pool->releasePath(old);
        else
            old->release();
    }
}

bool VstSample::setSamplePath(const VstPath* path)
{
    // Read before unloadAudio clears the flag. A zone whose load was tried before loads the new
    // file now; any other just keeps the path and answers true.
    const bool tried = (state & kStateLoadTried) != 0;
    unloadAudio(true);
    state &= ~uint32_t(kStateUnloaded);
    replaceSamplePath(path);
    if (tried) return loadAudio(false);
    return true;
}

bool VstSample::setSampleFile(const VstPath* path, VstZoneRanges& ranges, bool skipFileInfo, bool applyFileInfo)
{
    if (!path || path->isEmpty()) return false;
    // Audio is not loaded here: the import sets path, name, ranges and header data. A missing file
    // answers false, but path, name and ranges have changed by then.
    unloadAudio(true);
    state &= ~uint32_t(kStateUnloaded);
    replaceSamplePath(path);

    char fileName[VstPath::kMaxText] = {};
    path->getFileName(fileName);
    // Cuts at the last dot only, so "Kick.01.wav" becomes "Kick.01".
    if (char* dot = std::strrchr(fileName, '.')) *dot = 0;
    FTypes::String converted = nativeToSystemText(fileName);
    VstSampleParameters::setName(converted.text());

    if (ranges.keyLow != -2) {
        // Any negative key but -2 becomes 36, and the caller sees it through the reference. The
        // zone then covers that single key, which is also its root: 60 gives 60 to 60 with root
        // 60.
        if (ranges.keyLow < 0) ranges.keyLow = 36;
        const int32_t key = std::min(ranges.keyLow, 127);
        keyLow = keyHigh = rootKey = key;
        velocityLow = ranges.velocityLow;
        velocityHigh = std::max(ranges.velocityLow, ranges.velocityHigh);
        position = 0;
    }
    updateModulationState();

    AudioFile* file = new AudioFile(path, 0);
    // A missing file gets a handler for writing; only an existing one read its header.
    bool ok = file->getHandler() != nullptr && file->getPath().exists();
    if (ok) {
        if (!skipFileInfo) {
            // readFileInfo resets the loops and with them mode 3, without which isOneShot is
            // false. The earlier answer is kept and put back afterwards, over a loop mode taken
            // from the file.
            const bool wasOneShot = isOneShot();
            readFileInfo(applyFileInfo, applyFileInfo, file);
            if (wasOneShot) setOneShot(true);
        }
        flags |= kFlagSelected;
    }
    file->release();
    return ok;
}

void VstSample::readFileInfo(bool applyRange, bool applyRoot, AudioFile* file)
{
    AudioFile* own = nullptr;
    if (!file) {
        if (!samplePath || samplePath->isEmpty()) return;
        // Opened here only when the caller passed no file. own marks that case, so a caller's file
        // is not released at the end.
        own = file = new AudioFile(samplePath, 0);
    }
    // All four loops are reset before the header is looked at, so a file without instrument data
    // still clears the zone's loops.
    for (VstSampleLoop& loop : loops)
        loop.reset();
    const AudioFileInstrument* info = file->getInstrument();
    if (file->getHandler() && file->getPath().exists() && info->hasInstrument) {
        const int32_t root = info->rootKey;
        // A root outside 0..127 discredits the whole mapping: key and velocity ranges are then
        // left alone too, while loops and detune are still read.
        if (root >= 0 && root <= 127) {
            if (applyRoot) rootKey = root;
            if (applyRange) {
                setKeyRange(info->lowKey, info->highKey);
                // A velocity range counts only if it rises and ends at 126 or lower. A file that
                // says 0 to 127 thus leaves the zone's velocities as they are.
                if (info->lowVelocity <= 126 && info->highVelocity <= 126 && info->lowVelocity < info->highVelocity) {
                    velocityLow = info->lowVelocity;
                    velocityHigh = info->highVelocity;
                }
            }
        }
        VstSampleLoop& sustain = loopAt(0);
        VstSampleLoop& release = loopAt(1);
        if (info->sustainLoopMode == 1) {
            sustain.mode = 1;
            sustain.start = info->sustainLoopStart;
            sustain.end = info->sustainLoopEnd;
        }
        if (info->releaseLoopMode == 1) {
            release.mode = 1;
            // An empty release loop borrows the sustain loop when there is one: release 0 to 0
            // with sustain 1000 to 5000 gives a release loop of 1000 to 5000.
            if (info->releaseLoopStart < info->releaseLoopEnd || info->sustainLoopMode != 1) {
                release.start = info->releaseLoopStart;
                release.end = info->releaseLoopEnd;
            } else {
                release.start = info->sustainLoopStart;
                release.end = info->sustainLoopEnd;
            }
        } else if (info->sustainLoopMode == 1) {
            // With no release loop in the file, the sustain loop serves for the release as well.
            release.mode = 1;
            release.start = info->sustainLoopStart;
            release.end = info->sustainLoopEnd;
        }
        tellStreamLoop(0);
        tellStreamLoop(1);
        // Detune -100..100 maps to 0..1 with 0.5 as no detune: 50 gives 0.75 and -100 gives 0.
        if (applyRoot && info->detune >= -100 && info->detune <= 100) tuneFine = float(info->detune) / 200.0f + 0.5f;
    }
    if (own) own->release();
}

void VstSample::setWholeSamplePreload(bool on)
{
    state = on ? (state | kStateWholeSample) : (state & ~uint32_t(kStateWholeSample));
    // The flag reaches the stream through setPlayRange, which the reload calls; a zone not loaded
    // passes it on when it loads.
    if (loaded) reloadAudio();
}

void VstSample::setOffsets(double start, double end, int32_t range)
{
    // Without a stream there is no length to check against, so the values are stored as given and
    // loadAudio fits start and end later. Unchanged values end here too, which spares a reload.
    if ((start == sampleStart && end == sampleEnd && range == startRange) || !stream) {
        sampleStart = start;
        sampleEnd = end;
        startRange = range;
        return;
    }
    const double n = double(stream->getFrames());
    // With 1000 frames an end of 1200 becomes 999. A start at or past the end selects the whole
    // file, 0 to 999.
    if (end >= n) end = n - 1;
    if (start >= end) {
        start = 0;
        end = n - 1;
    }
    const double oldEnd = sampleEnd;
    if (double(range) > oldEnd) range = int32_t(oldEnd);
    sampleStart = start;
    sampleEnd = end;
    startRange = range;
    if (loaded) reloadAudio();
}

void VstSample::setStartOffset(double start)
{
    setOffsets(start, sampleEnd, startRange);
}

void VstSample::setEndOffset(double end)
{
    setOffsets(sampleStart, end, startRange);
}

void VstSample::setStartRange(int32_t frames)
{
    setOffsets(sampleStart, sampleEnd, std::clamp(frames, 0, int32_t(kMaxStartRange)));
}

void VstSample::setLoopSet(int32_t set)
{
    if (set != 0 && set != 1) return;
    // Set 1 makes index 0 and 1 mean loops 2 and 3, so the stream has to be told both again.
    loopSet = set;
    tellStreamLoop(0);
    tellStreamLoop(1);
}

void VstSample::setLoopStart(int32_t index, double frame)
{
    if (!validLoopIndex(index)) return;
    loopAt(index).start = frame;
    tellStreamLoop(index);
}

void VstSample::setLoopEnd(int32_t index, double frame)
{
    if (!validLoopIndex(index)) return;
    if (stream) {
        const double n = double(stream->getFrames());
        // With 1000 frames, 1000 becomes 999. Without a stream or with an empty one the frame is
        // kept as given.
        if (n != 0 && frame >= n) frame = n - 1;
    }
    loopAt(index).end = frame;
    tellStreamLoop(index);
}

void VstSample::setLoopTune(int32_t index, double tune)
{
    if (!validLoopIndex(index)) return;
    loopAt(index).tune = tune;
    tellStreamLoop(index);
}

void VstSample::setLoopFade(int32_t index, int32_t frames)
{
    if (!validLoopIndex(index)) return;
    loopAt(index).fade = frames;
    tellStreamLoop(index);
}

void VstSample::setLoopMode(int32_t index, int32_t mode)
{
    if (!validLoopIndex(index)) return;
    loopAt(index).mode = mode;
    // Entering or leaving mode 4 on the sustain loop changes the play direction. The flag differs
    // from the wanted value here, so the xor sets it right, and the reload sends the loops itself,
    // hence the return without tellStreamLoop.
    if (index == 0 && (mode == 4) != ((state & kStateReverse) != 0)) {
        state ^= kStateReverse;
        if (loaded) reloadAudio();
        return;
    }
    tellStreamLoop(index);
}

void VstSample::setOneShot(bool on)
{
    if (on)
        flags |= kFlagRawPlay;
    else
        flags &= ~uint32_t(kFlagRawPlay);
    // Switching off sets mode 1, whatever mode the loop had before one-shot was switched on.
    setLoopMode(0, on ? 3 : 1);
}

void VstSample::copyLoop(int32_t from, int32_t to)
{
    const VstSampleLoop& source = loopAt(from);
    VstSampleLoop& target = loopAt(to);
    target.start = source.start;
    target.end = source.end;
    target.fade = source.fade;
    target.tune = source.tune;
    // Only mode 1 survives the copy; every other mode, one-shot and reverse included, becomes 0.
    target.mode = source.mode == 1 ? 1 : 0;
    tellStreamLoop(to);
}

void VstSample::copyReleaseToSustain() { copyLoop(1, 0); }

void VstSample::copySustainToRelease() { copyLoop(0, 1); }

void VstSample::resetLoopsAndOffsets()
{
    for (VstSampleLoop& loop : loops)
        loop.reset();
    // Equal start and end make the next loadAudio take the whole file.
    sampleStart = 0;
    sampleEnd = 0;
}

void VstSample::setKeyRange(int32_t low, int32_t high)
{
    low = std::clamp(low, 0, 127);
    // The low key wins when the two are swapped: 72 and 60 give the single key 72.
    high = std::clamp(std::max(low, high), 0, 127);
    const bool changed = low != keyLow || high != keyHigh;
    keyLow = low;
    keyHigh = high;
    if (changed) notifyStreamChanged();
}

void VstSample::setZoneRange(const VstZoneRanges& ranges, int32_t newRootKey)
{
    // A negative root key asks to keep the zone's own.
    if (newRootKey >= 0) rootKey = std::min(newRootKey, 127);
    setKeyRange(ranges.keyLow, ranges.keyHigh);
    velocityLow = std::clamp(ranges.velocityLow, 0, 127);
    velocityHigh = std::clamp(std::max(velocityLow, ranges.velocityHigh), 0, 127);
}

void VstSample::moveKeyRange(int32_t newLow)
{
    if (newLow < 0) return;
    // Keeps the width and stops at the top: a zone of 60 to 71 moved to 120 would end at 131, so
    // it becomes 116 to 127.
    const int32_t width = keyHigh - keyLow;
    if (newLow + width < 128)
        setKeyRange(newLow, newLow + width);
    else
        setKeyRange(127 - width, 127);
}

void VstSample::updateCrossFadeState()
{
    // A key cross-fade does not count while the first trigger condition is 3; a velocity
    // cross-fade always does.
    if ((hasKeyCrossFade() && triggerCondition[0] != 3) || hasVelocityCrossFade())
        state |= kStateCrossFade;
    else
        state &= ~uint32_t(kStateCrossFade);
}

void VstSample::setKeyCrossFade(int32_t low, int32_t high)
{
    // The fade is cut to the zone's keys: 40 to 80 on a zone of 48 to 72 becomes 48 to 72. One
    // lying wholly outside ends up with low above high, which hasKeyCrossFade takes as none. A low
    // not below high switches it off as 0 to 0.
    if (low < high) {
        keyCrossFadeLow = uint8_t(std::clamp(std::max(low, keyLow), 0, 127));
        keyCrossFadeHigh = uint8_t(std::clamp(std::min(high, keyHigh), 0, 127));
    } else {
        keyCrossFadeLow = keyCrossFadeHigh = 0;
    }
    updateCrossFadeState();
}

void VstSample::setVelocityCrossFade(int32_t low, int32_t high)
{
    if (low < high) {
        velocityCrossFadeLow = uint8_t(std::clamp(std::max(low, velocityLow), 0, 127));
        velocityCrossFadeHigh = uint8_t(std::clamp(std::min(high, velocityHigh), 0, 127));
    } else {
        velocityCrossFadeLow = velocityCrossFadeHigh = 0;
    }
    updateCrossFadeState();
}

bool VstSample::overlaps(const VstSample& other) const
{
    // Bounds are inclusive, so zones of 48 to 60 and 60 to 72 overlap on key 60, provided their
    // velocities meet too.
    return keyLow <= other.keyHigh && other.keyLow <= keyHigh && velocityLow <= other.velocityHigh
        && other.velocityLow <= velocityHigh;
}

namespace {

// Slot i is in force when one of the zone's trigger conditions equals i + 5. The first slot on the
// wanted controller decides alone, in force or not. Entries are only set, never cleared, so calls
// for several zones add up in one table.
void vstSampleMarkTrigger(const VstSample& zone, uint8_t table[128], int32_t controller)
{
    for (int32_t i = 0; i < 3; ++i) {
        if (zone.triggerController[i] != controller) continue;
        for (uint8_t condition : zone.triggerCondition) {
            if (condition == i + 5) {
                const int32_t lo = vstSampleToInt127(zone.triggerLow[i]);
                const int32_t hi = vstSampleToInt127(zone.triggerHigh[i]);
                // Inclusive at both ends and within the table, as the conversion stays in 0..127:
                // 0.25 to 0.5 marks 32 to 64. A low above the high marks nothing.
                for (int32_t k = lo; k <= hi; ++k)
                    table[k] = 1;
                break;
            }
        }
        return;
    }
}

} // namespace

void VstSample::markTriggerKeys(uint8_t table[128]) const
{
    vstSampleMarkTrigger(*this, table, 122);
}

void VstSample::markTriggerVelocities(uint8_t table[128]) const
{
    vstSampleMarkTrigger(*this, table, 121);
}

// Packs the active rows to the front so that a reader walks activeRowCount entries. Must run after
// every change to a row's source, amount source or destination.
void VstSample::rebuildActiveRows()
{
    int32_t rows = 0;
    int32_t constants = 0;
    for (int32_t row = 0; row < kModRows; ++row) {
        if (!isModRowActive(row)) continue;
        activeSources[rows] = modSource[row];
        activeAmounts[rows] = modAmountSource[row];
        activeDestinations[rows] = modDestination[row];
        ++rows;
        // Sources 22 to 33 stand for the twelve entries of modValues, so source 25 is listed as 3.
        // A row can add two entries, for which activeConstants has room; duplicates are kept.
        if (modSource[row] >= 22 && modSource[row] <= 33) activeConstants[constants++] = uint8_t(modSource[row] - 22);
        if (modAmountSource[row] >= 22 && modAmountSource[row] <= 33)
            activeConstants[constants++] = uint8_t(modAmountSource[row] - 22);
    }
    activeRowCount = rows;
    activeConstantCount = constants;
}

void VstSample::setModSource(int32_t row, int32_t source)
{
    if (row < 0 || row >= kModRows || source < 0 || source > 34) return;
    modSource[row] = uint8_t(source);
    rebuildActiveRows();
    updateModulationState();
}

void VstSample::setModAmountSource(int32_t row, int32_t source)
{
    if (row < 0 || row >= kModRows || source < 0 || source > 34) return;
    modAmountSource[row] = uint8_t(source);
    rebuildActiveRows();
    updateModulationState();
}

void VstSample::setModDestination(int32_t row, int32_t destination)
{
    if (row < 0 || row >= kModRows || destination < 0 || destination > 21) return;
    modDestination[row] = uint8_t(destination);
    rebuildActiveRows();
    updateModulationState();
}

void VstSample::setModRow(int32_t row, int32_t source, float sourceValue, int32_t amountSource, float amountValue,
    int32_t destination)
{
    if (row < 0 || row >= kModRows) return;
    setModSource(row, source);
    // modValues is shared by all rows, not kept per row. If source and amount source name the same
    // constant, amountValue, stored last, wins for both, and other rows using that constant change
    // as well.
    if (source >= 22 && source <= 33) modValues[source - 22] = sourceValue;
    setModAmountSource(row, amountSource);
    if (amountSource >= 22 && amountSource <= 33) modValues[amountSource - 22] = amountValue;
    setModDestination(row, destination);
}

XFadeEnvelope* VstSample::getModCurve(int32_t row, bool create)
{
    if (row < 0 || row >= kCurveRows) return nullptr;
    // Curves are made on first request and owned by the zone, which deletes them in its
    // destructor.
    if (!modCurves[row] && create) modCurves[row] = new XFadeEnvelope(4);
    return modCurves[row];
}

bool VstSample::setModCurveTable(int32_t row, bool on)
{
    if (row < 0 || row >= kCurveRows || !modCurves[row]) return false;
    uint16_t* fresh = nullptr;
    if (on) {
        // The table is filled completely before replaceCurveTable puts it in place, since the
        // render thread may read it from then on. If memory runs out, the old table stays.
        // Switching off passes null.
        fresh = new (std::nothrow) uint16_t[kCurveTableSize]();
        if (!fresh) return false;
        modCurves[row]->fillTable(fresh);
    }
    replaceCurveTable(row, fresh);
    return true;
}

bool VstSample::modCurveTableExists(int32_t row) const
{
    return row >= 0 && row < kCurveRows && modCurveTables[row].load(std::memory_order_acquire) != nullptr;
}

void VstSample::setSend(int32_t index, float level)
{
    if (index < 0 || index >= kSends) return;
    sends[index] = level;
    updateModulationState();
}

MultiPointEnvelope* VstSample::getEditEnvelope()
{
    if (!editEnvelope) editEnvelope = std::make_unique<MultiPointEnvelope>(MultiPointEnvelope::kMaxPoints);
    return editEnvelope.get();
}

void VstSample::selectEditEnvelope(bool amp)
{
    getEditEnvelope()->assign(amp ? ampEnvelope : filterEnvelope);
    // Records which of the two envelopes the edit envelope was last filled from.
    editEnvelopeIsAmp = amp ? 1 : 0;
}

VoiceGroup* VstSample::getVoiceGroupRecord() const
{
    if (!patch) return nullptr;
    VstSamplerPatch* program = patch->getProgramPatch();
    // Null without a patch, a program or a matching group; getVoiceGroupVoices turns that into 0.
    return program ? program->getVoiceGroup(voiceGroup) : nullptr;
}

int32_t VstSample::getVoiceGroupVoices() const
{
    VoiceGroup* group = getVoiceGroupRecord();
    return group ? group->getLimit() : 0;
}

float* VstSample::setFatness(float value)
{
    if (value > 0.001f) {
        if (!shaperTable) {
            shaperTable = gSampleMemory->allocateFloats(kShaperSize);
            // Leaves before fatness and the masks are touched, so the previous setting stays in
            // force.
            if (!shaperTable) return nullptr;
        }
        // Input zero lies between entries 2047 and 2048, and each half blends its base curve with
        // a straight line. For value 0.5 and i = 1024, entry 3072 is about 0.600 and entry 1023
        // about -0.699. At value 1 the line drops out.
        for (int32_t i = 0; i < 2048; ++i) {
            const float c = (1.0f - value) * float(i) / 2048.0f;
            shaperTable[2048 + i] = value * gVstSampleShaperB[i] + c;
            shaperTable[2047 - i] = -(value * gVstSampleShaperA[i] + c);
        }
        modulationMask |= kModFatness;
    } else {
        // The table is kept for later use when fatness goes off; the destructor frees it.
        modulationMask &= ~uint32_t(kModFatness);
    }
    modulationMaskCopy = modulationMask;
    fatness = value;
    return value > 0.001f ? shaperTable : nullptr;
}

void VstSample::updateModulationState()
{
    // Collected in a local and stored at the end, so the mask fields never hold a half-built
    // value.
    uint32_t mask = 0;
    bool filterEnv = false;
    ampEnvelopeActive = (flags & kFlagEnv2Bypass) ? 0 : 1;
    for (int32_t row = 0; row < kModRows; ++row) {
        // A row without a destination has no effect, so its sources must not switch on an LFO or
        // envelope.
        if (modDestination[row] == 0) continue;
        switch (modDestination[row]) {
        case 5: mask |= kModPitch; break;
        case 19: mask |= kModAttack; break;
        case 20: mask |= kModRelease; break;
        case 21: mask |= kModSampleStart; break;
        default: break;
        }
        for (uint8_t source : { modSource[row], modAmountSource[row] }) {
            switch (source) {
            case 12: filterEnv = true; break;
            case 1: mask |= kModLfo1; break;
            case 2: mask |= kModLfo2; break;
            case 17: mask |= kModNoise; break;
            case 34: mask |= kModStepEnvelope; break;
            default: break;
            }
        }
    }
    // Glide works through the pitch, so it needs the pitch bit even when no row modulates it.
    if (glide >= 1e-5f) mask |= kModPitch | kModGlide;
    if (fatness > 0.001f) mask |= kModFatness;
    // The bypass beats everything, even a row that uses source 12. Otherwise the envelope runs if
    // a row needs it or, with the filter on, if its amount is off the 0.5 centre by more than
    // 0.005: 0.6 starts it, 0.502 does not.
    if (flags & kFlagEnv1Bypass)
        filterEnv = false;
    else if (!(flags & kFlagDcfBypass) && (filterEnvAmount < 0.495f || filterEnvAmount > 0.505f))
        filterEnv = true;
    filterEnvelopeActive = filterEnv ? 1 : 0;
    filterActive = (flags & kFlagDcfBypass) ? 0 : 1;
    if (filterActive) mask |= kModFilter;
    for (int32_t i = 0; i < kSends; ++i)
        if (sends[i] > 0) mask |= kModSends;
    // Has to come after the rows, which may have set these bits.
    if (state & kStateLfoBypass) mask &= ~uint32_t(kModLfo1 | kModLfo2);
    modulationMask = mask;
    modulationMaskCopy = mask;
    // Last, because the choice reads filterActive set above.
    chooseKernelGroup();
}

void VstSample::chooseKernelGroup()
{
    if (!loaded || !stream) {
        kernelGroup = 0;
        return;
    }
    // Rows are mono, stereo and any other channel count; columns depend on the filter. A stereo
    // file with the filter on, vendor 0 and slope 0.7 gives row 1, column 1 and so group 5; slope
    // 0.3 gives column 3 and group 4. Group 0 is also mono without filter, so it does not by
    // itself mean unloaded.
    static constexpr int32_t kTable[3][4] = { { 0, 2, 11, 1 }, { 3, 5, 10, 4 }, { 6, 8, 9, 7 } };
    const int32_t channels = stream->getChannels();
    const int32_t row = channels == 1 ? 0 : channels == 2 ? 1 : 2;
    int32_t column;
    if (!filterActive)
        column = 0;
    else if (filterVendor == 0 && filterSlope >= 0.5f)
        column = 1;
    else if (filterVendor == 1)
        column = 2;
    else
        column = 3;
    kernelGroup = kTable[row][column];
}

void VstSample::getInfoText(FTypes::String* text, bool withRoot, bool withFile) const
{
    if (!text) return;
    char low[16], high[16], line[VstPath::kMaxText + 64];
    getNoteName(keyLow, low, sizeof low);
    getNoteName(keyHigh, high, sizeof high);
    if (keyLow == keyHigh)
        std::snprintf(line, sizeof line, "\n-TKey %s  (%d)", low, int(keyLow));
    else
        std::snprintf(line, sizeof line, "\n-TLow Key %s  (%d) - High Key %s  (%d)", low, int(keyLow), high,
            int(keyHigh));
    text->append(line);
    if (velocityLow == velocityHigh)
        std::snprintf(line, sizeof line, "\n-TVelocity %d", int(velocityLow));
    else
        std::snprintf(line, sizeof line, "\n-TLow Velocity %d - High Velocity %d", int(velocityLow),
            int(velocityHigh));
    text->append(line);
    if (withRoot) {
        char root[16];
        getNoteName(rootKey, root, sizeof root);
        std::snprintf(line, sizeof line, "\n-TRoot Key %s  (%d)", root, int(rootKey));
        text->append(line);
    }
    if (withFile && stream) {
        // Stands for every file type that the switch does not name.
        const char* kind = "Aiff File";
        switch (stream->getFileType()) {
        case 2: kind = "Wave File"; break;
        case 3: kind = "SoundDesignerII File"; break;
        case 4: kind = "Rex File"; break;
        default: break;
        }
        const double rate = stream->getSampleRate();
        const double seconds = rate > 0 ? double(stream->getFrames()) / rate : 0.0;
        char size[64];
        formatByteSize(size, sizeof size, double(stream->getFrames()) * double(stream->getChannels()));
        std::snprintf(line, sizeof line, "\n-T%s - %.2f sec - %s", kind, seconds, size);
        text->append(line);
        char channels[32];
        const int32_t c = stream->getChannels();
        if (c == 1)
            std::snprintf(channels, sizeof channels, "Mono");
        else if (c == 2)
            std::snprintf(channels, sizeof channels, "Stereo");
        else
            std::snprintf(channels, sizeof channels, "%d Channels", int(c));
        std::snprintf(line, sizeof line, "\n-T%s - %d Hz - %d bits", channels, int(rate), int(stream->getBitsPerSample()));
        text->append(line);
        // Integer or float is told only for 32 bits, where both occur.
        if (stream->getBitsPerSample() == 32) text->append(stream->getSampleFormat() == 2 ? " Float" : " Int");
        if (samplePath && samplePath->getCString()) {
            const char* p = samplePath->getCString();
            const size_t n = std::strlen(p);
            // A long path keeps its first and last 64 bytes, so that volume and file name stay
            // visible: of 200 bytes the middle 72 are dropped.
            if (n > 128)
                std::snprintf(line, sizeof line, "\n-T%.64s...%s", p, p + n - 64);
            else
                std::snprintf(line, sizeof line, "\n-T%s", p);
            text->append(line);
        }
    }
}

VstSample* VstSample::clone() const
{
    if (!pool) return nullptr;
    VstSample* copy = pool->newSample(nullptr);
    if (copy) copy->copyFrom(*this, false);
    return copy;
}

void VstSample::copyFrom(const VstSample& source, bool parametersOnly)
{
    if (&source == this) return;
    VstMemoryStream buffer;
    // Copies by writing the source as a zone chunk into memory and reading it back, so a field
    // that write and read do not carry is not copied. If writing fails, this zone stays as it was.
    if (!const_cast<VstSample&>(source).write(buffer)) return;
    // Reading has to start at the beginning of the chunk just written.
    buffer.rewind();
    read(buffer, parametersOnly);
}
