#include "sampler/streaming/sampleaudiostream.h"

#include "sampler/files/vstsamplememory.h"
#include "sampler/streaming/isampleaudiostreamsource.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace SampleAudioStream {

ISampleAudioStream* createStream() { return new SampleAudioStreamNewDs; }

ISampleAudioStream* createStream(float* keptWindow)
{
    return keptWindow ? new SampleAudioStreamNewDs(keptWindow) : new SampleAudioStreamNewDs;
}

SampleAudioStreamNewDs::SampleAudioStreamNewDs()
{
    window = gSampleMemory->allocateFloats(kWindowFloats + kSlackValues);
    if (window)
        std::fill(window + kWindowFloats, window + kWindowFloats + kSlackValues, 0.0f);
    dest = new SampleAudioFileNewDs::DestData;
}

SampleAudioStreamNewDs::SampleAudioStreamNewDs(float* keptWindow)
    : window(keptWindow)
    , ownWindow(false)
{
    dest = new SampleAudioFileNewDs::DestData;
}

SampleAudioStreamNewDs::~SampleAudioStreamNewDs()
{
    close();
    if (ownWindow)
        gSampleMemory->freeFloats(window);
    dest->release();
}

bool SampleAudioStreamNewDs::useWindow(float* floats)
{
    if (!floats || source)
        return false;
    if (ownWindow)
        gSampleMemory->freeFloats(window);
    window = floats;
    ownWindow = false;
    return true;
}

void SampleAudioStreamNewDs::close()
{
    held.forget();
    quickEnd = quickLimit = plainJump = kNoQuick;
    source = nullptr;
    if (file) file->release();
    file = nullptr;
}

bool SampleAudioStreamNewDs::open(ISampleAudioStreamSource* s)
{
    close();
    flags = loopOffset = loopCount = loopIndex = lastEnd = nextPrefetch = plainTail = plainFrom = 0;
    loopTune = 0;
    pageWait = nullptr;
    pageWaitGaveUp = false;
    quickEnd = quickLimit = plainJump = plainFloor = passedJump = unrolledEnd = kNoQuick;
    acrossJump = false;
    plainFile = false;
    windowStart = windowEnd = 0;
    if (!s || !window) return false;
    SampleAudioFileNewDs* f = s->getStream();
    if (!f || f->getChannels() <= 0) return false;
    source = s;
    file = f;
    file->addRef();
    if (file->isBackward()) nextPrefetch = file->getPageCount() - 1;
    channels = file->getChannels();
    gridFile = file->getFrameSize() > 0 && file->getFrameSize() / channels <= 2;
    windowFrames = kWindowStride / channels;
    roomFrames = kWindowFloats / channels;
    dest->init(file, window, kWindowFloats, 0);
    plainFile = channels == 1 && dest->readsS16() && !file->isBackward();
    int32_t from = file->isBackward() ? file->getPlayEnd() : file->getPlayStart();
    prefetch(from / file->getFramesPerPage(), 0);
    if (SampleAudioLoop* l = file->getLoop(0); l && l->isActive()) {
        flags |= kLooping;
    } else if (SampleAudioLoop* r = file->getLoop(1); r && r->isActive()) {
        loopIndex = 1;
        flags |= kLooping;
    }
    return true;
}

void SampleAudioStreamNewDs::prefetch(int32_t a, int32_t d)
{
    if (!file->isBackward() && a < nextPrefetch) return;
    if (d == 0) d = 2 * file->getPreloadPages();
    const int32_t count = file->getPageCount();
    int32_t first, last;
    if (file->isBackward() && a > 0) {
        first = a - 1;
        last = std::max(0, a - 1 - d);
    } else {
        first = std::min(count, a + 1);
        last = std::min(count, a + 1 + d);
        nextPrefetch = first + (last - first) / 2;
    }
    if (first == last) return;
    // Offline the render reads ahead itself (see waitForPage).
    if (readsPagesHere() && SampleAudioFileNewDs::Manager::instance().readPagesHere(file, first, last)) return;
    file->requestPages(0, 0xFFFFFFFFu - uint32_t(first), first, last, SampleAudioFileNewDs::kJobCacheOnly);
}

inline void SampleAudioStreamNewDs::prefetchAhead(int32_t frame, int32_t fpp)
{
    // Most fills are short of the next prefetch point: told without a division.
    if (file->isBackward() || int64_t(frame) >= int64_t(nextPrefetch) * fpp)
        prefetch(frame / fpp, 0);
}

bool SampleAudioStreamNewDs::fillWindow(int32_t w)
{
    return fillFrom(w * windowFrames, windowFrames);
}

inline bool SampleAudioStreamNewDs::fillFrom(int32_t start, int32_t frames)
{
    const int32_t end = int32_t(std::min<int64_t>(int64_t(start) + frames, file->getFrames()));
    const int32_t fpp = file->getFramesPerPage();
    quickEnd = unrolledEnd = kNoQuick;
    windowStart = windowEnd = start;
    dest->capacityFrames = frames; // the reader converts no more than the fill
    int32_t f = start;
    while (f < end) {
        // Fills mostly begin in the page the one before began in: its number
        // is kept, and the division made only on leaving it or when the page
        // size changed. Below frame 0 the quotient rounds up; it is not kept.
        if (fpp != fillPageFrames || f < fillPageStart || f - fillPageStart >= fpp) {
            fillPage = f / fpp;
            fillPageStart = fillPage * fpp;
            fillPageFrames = f >= 0 ? fpp : 0;
        }
        dest->pageOffset = f - fillPageStart;
        dest->destOffset = f - start;
        int32_t got = file->readPageFromCache(fillPage, dest);
        if (got <= 0 && mayWait()) got = waitForPage(fillPage);
        if (got <= 0) {
            SampleAudioFileNewDs::Manager::instance().reportDropout();
            windowEnd = windowStart; // nothing trustworthy is held
            return false;
        }
        f += got;
        windowEnd = std::min(f, end);
    }
    if (file->isBackward()) mirrorWindow();
    return true;
}

int32_t SampleAudioStreamNewDs::waitForPage(int32_t page)
{
    // A page that does not come in this time is not coming (a read error, a
    // stopped streaming thread): the stream reads as it would live from then on.
    constexpr auto kLongest = std::chrono::seconds(5);
    // The most urgent request there is, asked again now and then: a full
    // queue refuses it, and a cache short of room may let the page go.
    constexpr auto kAskAgain = std::chrono::milliseconds(50);
    constexpr int64_t kRefusedMicros = 50;
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    const bool offline = pageWait->offline;
    // Offline nothing waits for this thread: it reads the page itself. On one
    // core the way through the streaming threads and back costs several
    // thread switches a page.
    int32_t got = 0;
    if (offline && manager.readPageHere(file, page) && (got = file->readPageFromCache(page, dest)) > 0)
        return got;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto longest = start + kLongest;
    // Ahead of the clock the render waits no longer than it is ahead, and
    // takes no lock: the streaming threads' wake takes one, so the request
    // waits for their next look, a millisecond at most.
    const auto until
        = offline ? longest : std::min(longest, Clock::time_point(std::chrono::nanoseconds(pageWait->until)));
    auto asked = start - kAskAgain;
    bool queued = false;
    if (offline)
        manager.beginPageWait();
    else
        manager.beginPageWaitWithoutLock();
    auto now = start;
    for (; now < until; now = Clock::now()) {
        if (!queued || now - asked >= kAskAgain) {
            queued = file->requestPage(0, 0xFFFFFFFFu, page, SampleAudioFileNewDs::kJobCacheOnly);
            asked = now;
            if (offline)
                if (SampleAudioFileNewDs::StreamingScheduler* scheduler = manager.getScheduler())
                    scheduler->wake();
        }
        const uint64_t seen = manager.getCachedCount();
        if ((got = file->readPageFromCache(page, dest)) > 0) break;
        if (!manager.isRunning()) break;
        const auto left
            = std::chrono::duration_cast<std::chrono::microseconds>(std::min(asked + kAskAgain, until) - now).count();
        const int64_t micros = queued ? std::max<int64_t>(left, 1) : kRefusedMicros;
        if (offline)
            manager.waitForCached(seen, micros);
        else
            manager.waitForCachedWithoutLock(seen, micros);
    }
    if (offline)
        manager.endPageWait();
    else
        manager.endPageWaitWithoutLock();
    pageWait->waited += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    if (got <= 0 && (now >= longest || !manager.isRunning())) pageWaitGaveUp = true;
    return std::max(got, 0);
}

void SampleAudioStreamNewDs::mirrorWindow()
{
    int32_t n = windowEnd - windowStart;
    for (int32_t i = 0; i < n / 2; ++i)
        for (int32_t c = 0; c < channels; ++c)
            std::swap(window[i * channels + c], window[(n - 1 - i) * channels + c]);
}

int32_t SampleAudioStreamNewDs::readFrames(float* buffer, int32_t position, int32_t frames)
{
    if (!file || frames <= 0) return 0;
    const int64_t total = file->getFrames();
    const int32_t fpp = file->getFramesPerPage();
    if (!file->isBackward()) {
        const int32_t end = int32_t(std::min<int64_t>(int64_t(position) + frames, total));
        int32_t f = position;
        while (f < end) {
            if (f < windowStart || f >= windowEnd) {
                prefetch(f / fpp, 0);
                // From the frame wanted, not the aligned window it is in: a
                // loop's pass that jumps back then finds more of its frames
                // held, and the frames before it are not converted. Inside
                // the page, as the aligned window was: a page missing after
                // it takes nothing from this read.
                const int64_t pageEnd = (int64_t(f) / fpp + 1) * fpp;
                if (!fillFrom(f, int32_t(std::min<int64_t>(roomFrames, pageEnd - f)))) break;
            }
            int32_t n = std::min(end - f, windowEnd - f);
            if (n <= 0) break;
            std::memcpy(buffer, window + int64_t(f - windowStart) * channels, size_t(n) * channels * sizeof(float));
            buffer += int64_t(n) * channels;
            f += n;
        }
        return f - position;
    }
    const int32_t low = std::max(position - frames, 0);
    int32_t f = position;
    while (f > low) {
        if (f < windowStart || f >= windowEnd) {
            prefetch(f / fpp, 0);
            if (!fillWindow(f / windowFrames)) break;
        }
        int32_t held = windowEnd - windowStart;
        int32_t index = held - (f % windowFrames) - 1;
        int32_t n = std::min(f - low, held - index);
        if (n <= 0 || index < 0) break;
        std::memcpy(buffer, window + int64_t(index) * channels, size_t(n) * channels * sizeof(float));
        buffer += int64_t(n) * channels;
        f -= n;
    }
    return position - f;
}

void SampleAudioStreamNewDs::finish(float* buffer, int32_t frames)
{
    if (buffer && frames > 0) {
        int32_t c = source ? std::max(source->getChannelCount(), 1) : std::max(channels, 1);
        std::memset(buffer, 0, size_t(frames) * size_t(c) * sizeof(float));
    }
    flags |= kFinished;
}

// Reads frames from the file frame p (forward, or mirrored for a backward
// file); frames it cannot deliver are zero. Answers the frames delivered.
int32_t SampleAudioStreamNewDs::readPlain(float* out, int32_t p, int32_t n, int32_t c)
{
    int32_t got;
    if (file->isBackward()) {
        int32_t q = file->getPlayStart() + file->getPlayEnd() - p - 1;
        got = q > 0 ? readFrames(out, q, n) : 0;
    } else {
        got = readFrames(out, p, n);
    }
    if (got < n) std::memset(out + int64_t(got) * c, 0, size_t(n - got) * c * sizeof(float));
    return got;
}

bool SampleAudioStreamNewDs::read(float* buffer, int32_t position, int32_t frames)
{
    // A read that goes on from the last one and delivers the file's own
    // frames at the same loop offset lengthens the stretch of them.
    acrossJump = false;
    readFrom = position == lastEnd ? plainFrom : position;
    const int32_t offset = loopOffset;
    const bool ok = readCopying(buffer, position, frames);
    if (frames <= 0 || lastEnd != position + frames)
        plainFrom = lastEnd;
    else
        plainFrom = plainTail == frames && loopOffset == offset ? readFrom : lastEnd - plainTail;
    return ok;
}

void SampleAudioStreamNewDs::passJump(int32_t at, int32_t from, int32_t length)
{
    passedJump = at;
    passedFrom = std::min(from, at);
    passedLength = length;
}

bool SampleAudioStreamNewDs::readCopying(float* buffer, int32_t position, int32_t frames)
{
    // Frames from the file and silence keep the file's grid; the end fade
    // and loop crossfades leave it.
    readOnGrid = gridFile && file;
    quickEnd = quickLimit = kNoQuick;
    if (frames <= 0) return !(flags & kFinished);
    if ((flags & kFinished) || !source || !file || !window || !buffer) {
        finish(buffer, frames);
        return false;
    }
    const int32_t c = channels;
    lastEnd = position + frames;
    plainTail = 0;
    int32_t p = position - loopOffset;
    const int32_t e = file->getPlayEnd();
    if (p > e || (p == e && !(flags & kLooping))) {
        finish(buffer, frames);
        return false;
    }
    float* out = buffer;
    int32_t left = frames;
    bool delivered = false;

    if (!(flags & kLooping) && int64_t(p) + frames >= int64_t(e) - 66) {
        int32_t r = e - p;
        if (r > 64) {
            int32_t n = std::min(left, r - 64);
            if (readPlain(out, p, n, c) > 0) delivered = true;
            out += int64_t(n) * c;
            left -= n;
            p += n;
            r = 64;
        }
        if (left > 0) {
            int32_t n = std::min(left, r);
            if (n > 0) {
                if (readPlain(out, p, n, c) > 0) delivered = true;
                readOnGrid = false;
                float gain = float(r) / 64.0f;
                for (int32_t i = 0; i < n; ++i, gain -= 1.0f / 64.0f)
                    for (int32_t k = 0; k < c; ++k)
                        out[int64_t(i) * c + k] *= gain;
                out += int64_t(n) * c;
                left -= n;
            }
            if (left > 0) std::memset(out, 0, size_t(left) * c * sizeof(float));
        }
        if (!delivered && frames > 0 && r > 0) {
            flags |= kFinished;
            return false;
        }
        return true;
    }

    if (file->isBackward() || !(flags & kLooping)) {
        const int32_t got = readPlain(out, p, left, c);
        if (got == 0) {
            flags |= kFinished;
            return false;
        }
        plainTail = got == left && !file->isBackward() ? left : 0;
        return true;
    }

    // The common read of a looping voice: a stretch short of the loop's fade
    // region (released: of its end) is one plain read, and one copy when the
    // window holds it.
    if (SampleAudioLoop* L = file->getLoop(loopIndex); L && L->isActive()) {
        const bool released = (flags & kReleased) && !(flags & kInRegion);
        if (int64_t(p) + frames <= (released ? L->loopEnd : L->fadeRegionStart)) {
            flags &= ~kInRegion;
            loopTune = p >= L->loopStart ? L->tune : 0;
            if (p >= windowStart && p + frames <= windowEnd) {
                std::memcpy(out, window + int64_t(p - windowStart) * c, size_t(frames) * c * sizeof(float));
                plainTail = frames;
            } else if (readPlain(out, p, frames, c) == frames) {
                plainTail = frames;
            }
            return true;
        }
    }

    // The frames since the last jump or crossfade are the file's own at the
    // loop offset the read ends at (plainTail).
    int32_t tail = 0;
    const bool forward = !file->isBackward();
    // A held voice in a loop whose every pass lies in the window (its plain
    // frames; the crossfade's come from its buffer): the passes the loop
    // below would make, without its questions each time.
    if (SampleAudioLoop* L = file->getLoop(loopIndex); L && L->isActive() && !L->repeatsOnce() &&
        !(flags & kReleased) && L->loopLength > 0) {
        const int32_t fadeStart = L->fadeRegionStart;
        const int32_t fadeEnd = L->fadeRegionEnd;
        const int32_t landing = fadeEnd - L->loopLength;
        const bool fades = L->fadeBuffer && L->fadeLength > 0;
        if (forward && (fades || fadeStart == fadeEnd) && fadeStart <= fadeEnd && p < fadeEnd &&
            p >= L->loopStart && landing >= L->loopStart && std::min(p, landing) >= windowStart &&
            fadeStart <= windowEnd) {
            while (left > 0) {
                if (p >= fadeEnd) {
                    flags &= ~kInRegion;
                    const int32_t at = position + (frames - left);
                    passJump(at, tail == frames - left ? readFrom : at - tail, L->loopLength);
                    p -= L->loopLength;
                    loopOffset += L->loopLength;
                    ++loopCount;
                    tail = 0;
                    continue;
                }
                int32_t n;
                if (p < fadeStart) {
                    flags &= ~kInRegion;
                    n = std::min(left, fadeStart - p);
                    std::memcpy(out, window + int64_t(p - windowStart) * c, size_t(n) * c * sizeof(float));
                    tail += n;
                } else {
                    flags |= kInRegion;
                    readOnGrid = false;
                    n = std::min(left, fadeEnd - p);
                    std::memcpy(out, L->fadeBuffer + int64_t(p - fadeStart) * c, size_t(n) * c * sizeof(float));
                    tail = 0;
                }
                out += int64_t(n) * c;
                left -= n;
                p += n;
            }
            loopTune = L->tune;
            plainTail = tail;
            return true;
        }
    }
    auto plain = [&](int32_t n) {
        // A short loop's passes mostly lie in the window: copied from there
        // without the way through readPlain and readFrames.
        if (forward && n > 0 && p >= windowStart && p <= windowEnd - n) {
            std::memcpy(out, window + int64_t(p - windowStart) * c, size_t(n) * c * sizeof(float));
            tail += n;
            return n;
        }
        const int32_t got = readPlain(out, p, n, c);
        tail = got == n ? tail + n : 0;
        return got;
    };
    while (left > 0) {
        loopTune = 0;
        SampleAudioLoop* L = file->getLoop(loopIndex);
        if (!L || !L->isActive() || !(flags & kLooping)) {
            flags &= ~kLooping;
            loopTune = 0;
            if (plain(left) == 0 && !delivered) {
                flags |= kFinished;
                return false;
            }
            plainTail = tail;
            return true;
        }
        if ((flags & kReleased) && !(flags & kInRegion)) {
            if (p < L->loopEnd) {
                if (p >= L->loopStart) loopTune = L->tune;
                int32_t n = std::min(left, L->loopEnd - p);
                if (plain(n) > 0) delivered = true;
                out += int64_t(n) * c;
                left -= n;
                p += n;
                continue;
            }
            flags &= ~kReleased;
            loopIndex = 1;
            SampleAudioLoop* R = file->getLoop(1);
            if (R && R->isActive() && R->loopEnd >= p) {
                loopCount = 0;
            } else {
                flags &= ~kLooping;
            }
            continue;
        }
        if (p < L->fadeRegionEnd) {
            if (L->fadeBuffer && L->fadeLength > 0 && p >= L->fadeRegionStart) {
                flags |= kInRegion;
                readOnGrid = false;
                loopTune = L->tune;
                int32_t n = std::min(left, L->fadeRegionEnd - p);
                std::memcpy(out, L->fadeBuffer + int64_t(p - L->fadeRegionStart) * c,
                    size_t(n) * c * sizeof(float));
                delivered = true;
                tail = 0;
                out += int64_t(n) * c;
                left -= n;
                p += n;
            } else {
                flags &= ~kInRegion;
                if (p >= L->loopStart) loopTune = L->tune;
                int32_t n = std::min(left, L->fadeRegionStart - p);
                if (n <= 0) n = std::min(left, L->fadeRegionEnd - p);
                if (plain(n) > 0) delivered = true;
                out += int64_t(n) * c;
                left -= n;
                p += n;
            }
            continue;
        }
        flags &= ~kInRegion;
        if (!L->repeatsOnce() || loopCount == 0) {
            // The frames before the jump, as far as they are the file's own.
            const int32_t at = position + (frames - left);
            passJump(at, tail == frames - left ? readFrom : at - tail, L->loopLength);
            p -= L->loopLength;
            loopOffset += L->loopLength;
            ++loopCount;
            loopTune = L->tune;
            tail = 0;
            continue;
        }
        if (loopIndex == 0) {
            loopIndex = 1;
            SampleAudioLoop* R = file->getLoop(1);
            if (R && R->isActive() && R->loopEnd >= p) {
                loopCount = 0;
                continue;
            }
        }
        flags &= ~(kLooping | kInRegion);
        loopTune = 0;
        if (plain(left) > 0) delivered = true;
        plainTail = tail;
        return true;
    }
    plainTail = tail;
    return true;
}

const float* SampleAudioStreamNewDs::readInPlace(int32_t position, int32_t frames, int32_t before)
{
    // The next stretch of a voice that reads in place, inside what the last
    // read left checked: kept frames at most what it delivered lie in the
    // window behind the position.
    acrossJump = false;
    const bool continues = position == lastEnd && frames > 0 && before >= 0 && before <= plainTail;
    if (continues && int64_t(position) + frames <= int64_t(quickEnd)) {
        lastEnd = position + frames;
        plainTail = frames;
        plainFrom = lastEnd - frames;
        readOnGrid = gridFile;
        if (quickLoop)
            loopTune = position >= quickTuneFrom ? quickTune : 0;
        return window + int64_t(position - before - loopOffset - windowStart) * channels;
    }
    // Past the window but inside the checked stretch: only the fill is new.
    if (continues && before + frames <= roomFrames && int64_t(position) + frames <= int64_t(quickLimit)) {
        const int32_t p = position - loopOffset;
        prefetchAhead(p >= windowStart && p < windowEnd ? windowEnd : p, file->getFramesPerPage());
        if (!fillFrom(p - before, roomFrames) || p + frames > windowEnd) {
            quickLimit = kNoQuick;
            return nullptr;
        }
        readOnGrid = gridFile;
        lastEnd = position + frames;
        plainTail = frames;
        plainFrom = lastEnd - frames;
        if (quickLoop)
            loopTune = position >= quickTuneFrom ? quickTune : 0;
        quickEnd = int32_t(std::min<int64_t>(quickLimit, int64_t(windowEnd) + loopOffset));
        return window; // the fill began at the first kept frame
    }
    // A read that goes on past the checked stretch may cross a loop's jump.
    if (continues && quickLimit != kNoQuick && int64_t(position) + frames > int64_t(quickLimit))
        if (const float* across = readAcrossJump(position, frames, before))
            return across;
    return readInPlaceChecked(position, frames, before);
}

const float* SampleAudioStreamNewDs::readAcrossJump(int32_t position, int32_t frames, int32_t before)
{
    // Only where read() would take a held loop's passes from the window: a
    // loop without a crossfade, the read starting before its jump or at it,
    // the kept frames the file's own before it. A loop shorter than the read
    // is passed more than once.
    if (position != lastEnd || frames <= 0 || before < 0 || before > plainTail ||
        (flags & (kFinished | kReleased | kInRegion)) || !(flags & kLooping) || !source || !file || !window ||
        file->isBackward())
        return nullptr;
    SampleAudioLoop* L = file->getLoop(loopIndex);
    if (!L || !L->isActive() || L->repeatsOnce() || L->fadeRegionStart != L->fadeRegionEnd || L->loopLength <= 0)
        return nullptr;
    const int32_t jump = L->fadeRegionEnd;
    const int32_t length = L->loopLength;
    const int32_t landing = jump - length;
    const int32_t p = position - loopOffset;
    const int32_t beyond = p + frames - jump;
    const int32_t from = std::min(p - before, landing);
    if (beyond <= 0 || p > jump || beyond > kJumpFrames || p < L->loopStart || landing < L->loopStart ||
        p > file->getPlayEnd() || jump - from + kJumpFrames > roomFrames)
        return nullptr;
    const int32_t c = channels;
    if (unrolledEnd != jump || from < windowStart) {
        // Once a fill: the window ends at the jump, and the passes from
        // where it lands follow there, so every read across it is read
        // where it lies. A loop shorter than those frames repeats in them:
        // copied forward, from frames the copy has already written. A
        // window that does not hold the loop with room for them behind it
        // is filled again from the loop, or the kept frames before it.
        if ((from < windowStart || jump > windowEnd || jump - windowStart + kJumpFrames > roomFrames) &&
            (!fillFrom(from, roomFrames) || jump > windowEnd))
            return nullptr;
        windowEnd = jump;
        float* to = window + int64_t(jump - windowStart) * c;
        const float* landed = window + int64_t(landing - windowStart) * c;
        const int64_t count = int64_t(kJumpFrames) * c;
        if (length >= kJumpFrames) {
            std::memcpy(to, landed, size_t(count) * sizeof(float));
        } else {
            for (int64_t i = 0; i < count; ++i)
                to[i] = landed[i];
        }
        unrolledEnd = jump;
    }
    // The stream as read() leaves it after these frames, which pass the jump
    // `jumps` times, the last time `done` frames in, after a whole pass or
    // the frames up to the first jump; and the stretch up to the next jump
    // checked as the next read in place would check it.
    readOnGrid = gridFile;
    const int32_t first = jump - p;
    const int32_t jumps = (beyond + length - 1) / length;
    const int32_t done = first + (jumps - 1) * length;
    const int32_t since = jumps == 1 ? first : length;
    const int32_t tail = beyond - (jumps - 1) * length;
    passJump(position + done, since == done ? plainFrom : position + done - since, length);
    loopOffset += jumps * length;
    loopCount += jumps;
    lastEnd = position + frames;
    loopTune = L->tune;
    plainTail = tail;
    plainFrom = lastEnd - tail;
    takeChecked(L, L->fadeRegionStart);
    quickEnd = int32_t(std::min<int64_t>(quickLimit, int64_t(windowEnd) + loopOffset));
    acrossJump = true;
    return window + int64_t(p - before - windowStart) * c;
}

const float* SampleAudioStreamNewDs::readInPlaceChecked(int32_t position, int32_t frames, int32_t before)
{
    quickEnd = quickLimit = kNoQuick;
    // Only the reads read() makes plain from the file, and only where the
    // kept frames are the file's frames just before them.
    if (frames <= 0 || before < 0 || before + frames > roomFrames || position != lastEnd || plainTail < before ||
        (flags & kFinished) || !source || !file || !window || file->isBackward())
        return nullptr;
    const int32_t p = position - loopOffset;
    const int32_t first = p - before;
    if (first < 0 || p > file->getPlayEnd())
        return nullptr;
    SampleAudioLoop* L = nullptr;
    int64_t limit = 0;
    if (!plainStretch(L, limit))
        return nullptr;
    // A loop shorter than the reads has every read cross its jump.
    if (int64_t(p) + frames > limit)
        return L ? readAcrossJump(position, frames, before) : nullptr;
    if (first < windowStart || p + frames > windowEnd) {
        // The window starts at the kept frames, so the next read of this
        // length finds it filled as well; pages are asked for as read() would.
        prefetchAhead(p >= windowStart && p < windowEnd ? windowEnd : p, file->getFramesPerPage());
        if (!fillFrom(first, roomFrames) || p + frames > windowEnd)
            return nullptr;
    }
    readOnGrid = gridFile;
    lastEnd = position + frames;
    plainTail = frames;
    plainFrom = lastEnd - frames;
    if (L) {
        flags &= ~kInRegion;
        loopTune = p >= L->loopStart ? L->tune : 0;
    }
    takeChecked(L, limit);
    quickEnd = int32_t(std::min<int64_t>(quickLimit, int64_t(windowEnd) + loopOffset));
    return window + int64_t(first - windowStart) * channels;
}

bool SampleAudioStreamNewDs::plainStretch(SampleAudioLoop*& L, int64_t& limit) const
{
    L = nullptr;
    if (!(flags & kLooping)) {
        limit = int64_t(file->getPlayEnd()) - kPlainEndMargin;
        return true;
    }
    L = file->getLoop(loopIndex);
    if (!L || !L->isActive())
        return false;
    const bool released = (flags & kReleased) && !(flags & kInRegion);
    limit = released ? L->loopEnd : L->fadeRegionStart;
    return true;
}

void SampleAudioStreamNewDs::takeChecked(SampleAudioLoop* L, int64_t limit)
{
    quickLoop = L != nullptr;
    if (L) {
        quickTuneFrom = int32_t(std::min<int64_t>(int64_t(L->loopStart) + loopOffset, INT32_MAX));
        quickTune = L->tune;
    }
    // Later reads start at or before the play end, as the last one did.
    limit = std::min<int64_t>(limit, int64_t(file->getPlayEnd()) + 1);
    quickLimit = int32_t(std::min<int64_t>(limit + loopOffset, INT32_MAX));
    quickEnd = kNoQuick;
}

bool SampleAudioStreamNewDs::checkPlain(int32_t first)
{
    // A hold where no read in place has checked the stretch (a voice's first
    // window, or the one after a loop's jump, read through read()): the
    // checks that read would make from the last read's end, where the frames
    // from `first` on are the file's own at this loop offset. The window is
    // not filled: a read in place later fills it inside the stretch.
    if (first < plainFrom || (flags & kInRegion) || !source || !window || file->isBackward())
        return false;
    const int32_t p = lastEnd - loopOffset;
    if (first - loopOffset < 0 || p > file->getPlayEnd())
        return false;
    SampleAudioLoop* L = nullptr;
    int64_t limit = 0;
    if (!plainStretch(L, limit) || p > limit)
        return false;
    // The tune the last read left is the one a read from there would take.
    if (loopTune != (L && p >= L->loopStart ? L->tune : 0))
        return false;
    takeChecked(L, limit);
    return true;
}

bool SampleAudioStreamNewDs::takeNextInPlace(int32_t frames)
{
    // Inside the checked stretch, and on the same side of the loop's start
    // as the last read began, so that its tune holds for both.
    const int32_t from = lastEnd - plainTail;
    if (acrossJump || frames <= 0 || plainTail <= 0 || int64_t(lastEnd) + frames > int64_t(quickEnd))
        return false;
    if (quickLoop && quickTune != 0 && (from >= quickTuneFrom) != (lastEnd >= quickTuneFrom))
        return false;
    lastEnd += frames;
    plainTail = frames;
    plainFrom = lastEnd - frames;
    return true;
}

const int16_t* SampleAudioStreamNewDs::holdPlain(int32_t first, int32_t count, int16_t* room)
{
    if (!plainFile || held.cache || count <= 0 || first < 0 || (flags & kFinished) || first > lastEnd)
        return nullptr;
    // Frames before the last jump the reads passed are the pass before's:
    // where those were the file's own they are gathered with the rest.
    int32_t early = 0;
    if (first < passedJump) {
        if (first < passedFrom || passedJump - first >= count || passedJump - first > passedLength)
            return nullptr;
        early = passedJump - first;
    }
    const int32_t from = first + early;
    const int32_t rest = count - early;
    // Only inside the stretch the last read in place checked (up to
    // quickLimit every read in place delivers the file's own frames at this
    // loop offset), where the loop tune does not change.
    if (from < plainFloor || (quickLimit == kNoQuick && !checkPlain(from)))
        return nullptr;
    if (quickLoop && quickTune != 0 && from < quickTuneFrom && int64_t(from) + rest > quickTuneFrom)
        return nullptr;
    const int32_t f = from - loopOffset;
    const int32_t fpp = file->getFramesPerPage();
    if (f < 0 || fpp <= 0)
        return nullptr;
    int32_t before = rest;
    int32_t jump = kNoQuick;
    SampleAudioLoop* J = nullptr;
    if (int64_t(from) + rest > int64_t(quickLimit)) {
        if (!plainPasses(from, rest, J))
            return nullptr;
        jump = quickLimit;
        if (J)
            before = quickLimit - from;
    }
    const int32_t page = f / fpp;
    const int32_t offset = f - page * fpp;
    if (early == 0 && before == rest && offset + rest <= fpp) {
        int32_t frames = 0;
        const uint8_t* bytes = file->holdPage(page, frames, held);
        if (!bytes)
            return nullptr;
        if (offset + rest > frames) {
            held.letGo();
            return nullptr;
        }
        // The pages ahead are asked for as the fills of these frames would ask.
        prefetchAhead(f + rest, fpp);
        plainJump = jump;
        heldFrom = from;
        return reinterpret_cast<const int16_t*>(bytes) + offset;
    }
    if (count > kPlainFrames - kSlackValues || !room)
        return nullptr;
    if (early > 0 && !gatherPlain(room, passedJump - early - (loopOffset - passedLength), early))
        return nullptr;
    if (!gatherPlain(room + early, f, before))
        return nullptr;
    prefetchAhead(f + before, fpp);
    if (before < rest) {
        const int32_t start = J->loopStart;
        if (!gatherPlain(room + early + before, start, rest - before))
            return nullptr;
        prefetchAhead(start + rest - before, fpp);
    }
    plainJump = jump;
    heldFrom = from;
    return room;
}

bool SampleAudioStreamNewDs::plainPasses(int32_t first, int32_t count, SampleAudioLoop*& to) const
{
    // Frames up to the jump of a loop without a crossfade, then on from its
    // start, as the reads would go on there (a loop played once, once).
    // Released, the reads go on at the loop's end in the release loop, or on
    // past the end where there is none.
    SampleAudioLoop* L = (flags & kLooping) && !(flags & kInRegion) ? file->getLoop(loopIndex) : nullptr;
    if (!L || !L->isActive() || int64_t(quickLimit) != int64_t(L->loopEnd) + loopOffset || first >= quickLimit)
        return false;
    to = L;
    if (flags & kReleased) {
        to = releaseLoopFrom(L->loopEnd);
        if (to ? to->loopEnd != L->loopEnd || to->tune != L->tune
               : L->tune != 0 || int64_t(first) + count > int64_t(file->getPlayEnd()) - kPlainEndMargin + loopOffset)
            return false;
    } else if (L->repeatsOnce() && loopCount != 0) {
        return false;
    }
    return !to || (to->fadeRegionStart == to->fadeRegionEnd && to->fadeRegionEnd == to->loopEnd &&
                      count <= to->loopLength && int64_t(quickLimit) + to->loopLength <= INT32_MAX);
}

SampleAudioLoop* SampleAudioStreamNewDs::releaseLoopFrom(int32_t p) const
{
    SampleAudioLoop* R = file->getLoop(1);
    return R && R->isActive() && R->loopEnd >= p ? R : nullptr;
}

bool SampleAudioStreamNewDs::gatherPlain(int16_t* to, int32_t f, int32_t n)
{
    const int32_t fpp = file->getFramesPerPage();
    while (n > 0) {
        const int32_t page = f / fpp;
        const int32_t offset = f - page * fpp;
        int32_t frames = 0;
        const uint8_t* bytes = file->holdPage(page, frames, held);
        const int32_t got = bytes ? std::min(n, frames - offset) : 0;
        if (got > 0)
            std::memcpy(to, reinterpret_cast<const int16_t*>(bytes) + offset, size_t(got) * sizeof(int16_t));
        held.letGo();
        if (got <= 0)
            return false;
        to += got;
        f += got;
        n -= got;
    }
    return true;
}

void SampleAudioStreamNewDs::releasePlain(int32_t end, int32_t frames)
{
    held.letGo();
    acrossJump = false;
    // As the reader's last read in place, of `frames` ending at end, leaves
    // the stream (the loop tune held over them).
    lastEnd = end;
    plainTail = frames;
    plainFrom = end - frames;
    readOnGrid = gridFile;
    const int32_t jump = plainJump;
    plainJump = kNoQuick;
    if (jump == kNoQuick || end <= jump)
        return;
    SampleAudioLoop* L = file->getLoop(loopIndex);
    if (flags & kReleased) {
        // The reads passed the loop's end, where a released stream leaves it.
        flags &= ~kReleased;
        loopIndex = 1;
        SampleAudioLoop* R = releaseLoopFrom(L->loopEnd);
        if (!R) {
            // On past the loop's end: the file's own frames at this offset,
            // up to its end's fade.
            flags &= ~kLooping;
            loopTune = 0;
            quickLoop = false;
            const int64_t limit = int64_t(file->getPlayEnd()) - kPlainEndMargin;
            quickLimit = int32_t(std::min<int64_t>(limit + loopOffset, INT32_MAX));
            quickEnd = kNoQuick;
            return;
        }
        loopCount = 0;
        L = R;
    }
    // The reads passed the loop's jump: the frames after it are the file's
    // own at the next loop offset, and the stretch a read in place there
    // would check is taken as checked (the window holds none of it).
    plainFloor = jump;
    passJump(jump, heldFrom, L->loopLength);
    loopOffset += L->loopLength;
    ++loopCount;
    loopTune = L->tune;
    plainTail = std::min(frames, end - jump);
    plainFrom = end - plainTail;
    quickLoop = true;
    quickTune = L->tune;
    quickTuneFrom = int32_t(std::min<int64_t>(int64_t(L->loopStart) + loopOffset, INT32_MAX));
    const int64_t limit = std::min<int64_t>(L->fadeRegionStart, int64_t(file->getPlayEnd()) + 1);
    quickLimit = int32_t(std::min<int64_t>(limit + loopOffset, INT32_MAX));
    quickEnd = kNoQuick;
}

} // namespace SampleAudioStream
