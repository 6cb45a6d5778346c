/*
 * Streams a sample file as pages held in a shared cache. A new play range or loop direction leads
 * to updatePreload, which works out the pages to keep, unlocks others and locks the new ones.
 * Locks, unlocks and read-ahead go as requests to the scheduler; a Job then reads missing pages
 * through SourceData and changes their use counts. Readers get a page either converted to floats
 * through DestData or as raw bytes through holdPage. lockBits records the pages this file has
 * locked, one bit a page, so the geometry has to be up to date before the bits are used.
 */
#include "sampler/streaming/sampleaudiofilenewds.h"

#include "framework/core/fdefaults.h"
#include "platform/optlibs/intfloatconverter.h"
#include "platform/sys/clock.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/streaming/isampleaudiostreamsource.h"
#include "sampler/streaming/sampleaudiostream.h"
#include "synthcommon/cache/cachers.h"
#include "synthcommon/tools/static_mem_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using DsFile = SampleAudioFileNewDs;

// The keys of jobs and of cached pages

namespace {

// The job key: {file number, first page, sequence}.
class DsJobKey : public FUnknownImplementation<synthcommon::IKey>
{
public:
    DsJobKey(uint32_t f, uint32_t p, uint8_t s)
        : fileNumber(f)
        , firstPage(p)
        , sequence(s)
    {
    }
    synthcommon::IKey* share() override
    {
        addRef();
        return this;
    }
    // The sign is seen from the other key: negative when other is the smaller one. The cast is
    // unchecked, so other has to be a DsJobKey.
    int32_t compare(synthcommon::IKey* other) override
    {
        auto* o = static_cast<DsJobKey*>(other);
        auto t = std::make_tuple(fileNumber, firstPage, sequence);
        auto u = std::make_tuple(o->fileNumber, o->firstPage, o->sequence);
        return u < t ? -1 : t < u ? 1 : 0;
    }
    // Different keys may share a hash, {1, 5, 0} and {1, 4, 1} both give 142, so equality is for
    // compare to settle.
    uint32_t hash() override { return fileNumber * 137u + firstPage + sequence; }
    // The pool's blocks are made for one DsJobKey, so another size gets null. As the operator is
    // noexcept, null makes the new expression yield null without running the constructor.
    static void* operator new(size_t size) noexcept
    {
        if (size != sizeof(DsJobKey)) return nullptr;
        return synthcommon::static_mem_pool<DsJobKey>::allocate();
    }
    static void operator delete(void* block)
    {
        if (block) synthcommon::static_mem_pool<DsJobKey>::deallocate(block);
    }
    uint32_t fileNumber;
    uint32_t firstPage;
    uint8_t sequence;
};

std::atomic<uint32_t> gDsLockSequence { 0 };

// Never zero: that is the sequence of jobs that take no lock.
uint8_t dsNextLockSequence()
{
    // 1 to 255, then 1 again.
    return uint8_t(gDsLockSequence.fetch_add(1) % 255 + 1);
}

// Created at module load, before any manager.
[[maybe_unused]] const bool gDsPoolsMade = [] {
    synthcommon::static_mem_pool<DsFile::Key>::instance();
    synthcommon::static_mem_pool<DsJobKey>::instance();
    return true;
}();

} // namespace

// The sign is seen from the other key here too: in one file, page 7 compared with an other of page
// 4 gives -1.
int32_t DsFile::Key::compare(synthcommon::IKey* other)
{
    auto* o = static_cast<Key*>(other);
    if (o->data.fileNumber != data.fileNumber) return o->data.fileNumber < data.fileNumber ? -1 : 1;
    if (o->data.page != data.page) return o->data.page < data.page ? -1 : 1;
    return 0;
}

// Unlike compare, this checks the type, and data stays as it was when other is null or of another
// kind.
bool DsFile::Key::assign(synthcommon::IKey* other)
{
    auto* o = dynamic_cast<Key*>(other);
    if (!o) return false;
    data = o->data;
    return true;
}

void* DsFile::Key::operator new(size_t size) noexcept
{
    if (size != sizeof(Key)) return nullptr;
    return synthcommon::static_mem_pool<Key>::allocate();
}

void DsFile::Key::operator delete(void* block)
{
    if (block) synthcommon::static_mem_pool<Key>::deallocate(block);
}

void DsFile::Key::preallocate(uint32_t count) { synthcommon::static_mem_pool<Key>::preallocate(count); }

// Page data read from the source

DsFile::SourceData::SourceData(DsFile* f)
    : file(f)
{
}

DsFile::SourceData::~SourceData() { gSampleMemory->freeBytes(buffer); }

// Replaces the bytes held so far. framesRead is cleared before the work, so a failed allocation or
// read leaves an object that counts as empty.
int32_t DsFile::SourceData::read(int32_t page)
{
    gSampleMemory->freeBytes(buffer);
    buffer = nullptr;
    framesRead = 0;
    // Only the frames the file has from the page on: most samples of a
    // General MIDI bank are shorter than one page, and their readers stop at
    // framesRead.
    const int64_t bytes = file->pageBytesOf(page);
    Manager& m = Manager::instance();
    // The frames a reader holds where they lie may end with the page's:
    // the slack behind them (values a float wide at most) is the buffer's.
    constexpr int64_t kSlack = SampleAudioStream::ISampleAudioStream::kSlackValues * int64_t(sizeof(float));
    // After a failed allocation handleOverload decides: true tries again, false ends the loop with
    // a null buffer.
    for (;;) {
        buffer = static_cast<uint8_t*>(gSampleMemory->allocateBytes(bytes + kSlack));
        if (buffer || !m.handleOverload(2)) break;
    }
    // Just the slack is cleared: the bytes before it are for the read below, and a reader running
    // past the last frame finds zeros.
    if (buffer) std::memset(buffer + bytes, 0, size_t(kSlack));
    m.notePageRead();
    if (!buffer) return 0;
    int64_t got = file->readPageBytes(page, buffer, bytes);
    framesRead = got > 0 ? int32_t(got) : 0;
    return framesRead;
}

// Settles the format once, so that receive only has to switch on reader. A null file leaves
// channels at 0, which makes receive refuse every page.
void DsFile::DestData::init(DsFile* f, float* b, int32_t cap, int32_t offset)
{
    file = f;
    buffer = b;
    capacity = cap;
    channels = f ? f->getChannels() : 0;
    capacityFrames = channels > 0 ? cap / channels : 0;
    frameSize = f ? f->getFrameSize() : 0;
    reader = Reader::none;
    if (channels > 0) {
        const bool big = f->isBigEndian();
        // The bytes of one value decide: a stereo frame of 6 bytes gives 3 and so a 24-bit reader.
        // Widths outside 1 to 4 leave Reader::none, and receive then reports no frames.
        switch (frameSize / channels) {
        case 1: reader = f->getSampleFormat() != 0 ? Reader::s8 : Reader::u8; break;
        case 2: reader = big ? Reader::s16Swapped : Reader::s16; break;
        case 3: reader = big ? Reader::s24be : Reader::s24le; break;
        case 4:
            if (f->getSampleFormat() == AudioFile::kFloat) reader = big ? Reader::f32be : Reader::f32;
            else reader = big ? Reader::s32be : Reader::s32;
            break;
        default: break;
        }
    }
    pageOffset = offset;
    destOffset = 0;
    framesCopied = 0;
}

// Converts the page's frames from pageOffset on, behind the destOffset frames already in the
// buffer. False means that a needed object is missing; true may still come with framesCopied 0, as
// when the page ends before pageOffset or the buffer is full.
bool DsFile::DestData::receive(synthcommon::IData* source)
{
    // Reset first, since readPageFromCache takes its result from this field.
    framesCopied = 0;
    auto* src = static_cast<SourceData*>(source);
    IntFloatConverter* c = SampleAudioFile::getConverter();
    if (!src || !src->buffer || !file || !buffer || !c || channels <= 0) return false;
    // With room for 256 frames, 56 of them filled, pageOffset 100 and 250 frames read, end is
    // min(300, 250), so 150 frames are converted.
    int32_t end = std::min(pageOffset + capacityFrames - destOffset, src->framesRead);
    int32_t n = end - pageOffset;
    if (n <= 0) return true;
    framesCopied = n;
    const uint8_t* from = src->buffer + int64_t(pageOffset) * frameSize;
    float* to = buffer + int64_t(destOffset) * channels;
    const int32_t values = n * channels;
    switch (reader) {
    case Reader::s16: c->readS16(from, to, values, 1.0f); break;
    case Reader::s16Swapped: c->readS16Swapped(from, to, values, 1.0f); break;
    case Reader::s8: c->readS8(from, to, values, 1.0f); break;
    case Reader::u8: c->readU8(from, to, values, 1.0f); break;
    case Reader::s24le: c->readS24LE(from, to, values, 1.0f); break;
    case Reader::s24be: c->readS24BE(from, to, values, 1.0f); break;
    case Reader::s32: c->readS32(from, to, values, 1.0f, 0); break;
    case Reader::s32be: c->readS32BE(from, to, values, 1.0f, 0); break;
    case Reader::f32: c->readFloat(from, to, values, 1.0f); break;
    case Reader::f32be: c->readFloatBE(from, to, values, 1.0f); break;
    case Reader::none: framesCopied = 0; break;
    }
    return true;
}

// Jobs of the streaming threads

DsFile::Job::Job(DsFile* f, int32_t first, int32_t fl, int32_t n)
    : file(f)
    , firstPage(first)
    , count(n)
    , flags(fl)
    , useDelta((fl & kJobLock) ? 1 : (fl & kJobUnlock) ? -1 : 0)
    , sequence((fl & kJobLock) ? dsNextLockSequence() : 0)
{
    // The job keeps a reference of its own, so the file is still there when a streaming thread
    // gets to it; the destructor gives it back.
    file->addRef();
}

DsFile::Job::~Job() { file->release(); }

// Brings each page of the run into the cache if it is not there yet, then applies useDelta to it.
// Both arguments are ignored, and the result also counts pages skipped for want of a key.
int32_t DsFile::Job::execute(int32_t, int32_t)
{
    synthcommon::Cache::ICache* cache = Manager::instance().getCache();
    int32_t visited = 0;
    for (int32_t p = firstPage; p < firstPage + count; ++p, ++visited) {
        synthcommon::IKey* key = file->makePageKey(uint32_t(p));
        if (!key) continue;
        if (cache) {
            if (!cache->contains(key)) {
                auto* data = new SourceData(file);
                data->read(p);
                // The data goes in even when the read failed, as a page of 0 frames, which
                // holdPage turns away.
                cache->insert(key, data, true);
                data->release();
            }
            // One call for each step: a useDelta of 2 makes two calls with false, -1 makes one
            // with true, and 0, a cache-only job, makes none.
            for (int32_t i = 0; i < std::abs(useDelta); ++i)
                cache->adjustUse(key, useDelta <= 0);
        }
        key->release();
    }
    // Comes after the inserts, so that a render woken by it finds the pages.
    Manager::instance().notePagesCached();
    return visited;
}

// Folds one lock or unlock of the other job into this one: an unlock merged into a job with
// useDelta 1 leaves 0, so the pages are still read but their use stays the same. The page run
// remains this job's own.
void DsFile::Job::merge(synthcommon::IJob* other)
{
    auto* o = dynamic_cast<Job*>(other);
    if (!o) return;
    if (o->flags & kJobLock) ++useDelta;
    else if (o->flags & kJobUnlock) --useDelta;
}

// The sequence keeps lock jobs for the same first page apart, while jobs without a lock share
// {file, page, 0}. The number of pages is not part of the key.
synthcommon::IKey* DsFile::Job::getKey()
{
    return new DsJobKey(uint32_t(file->getFileNumber()), uint32_t(firstPage), sequence);
}

// The streamed file

DsFile::SampleAudioFileNewDs(const VstPath* path, int32_t number, int32_t disk, ISampleAudioStreamSource* z)
    : SampleAudioFile(path, 193)
    , manager(Manager::instance())
    , fileNumber(number)
    , diskId(disk)
    , zone(z)
    , readLock(std::make_shared<std::mutex>())
{
    loops[0] = new SampleAudioLoop;
    loops[1] = new SampleAudioLoop;
    updateGeometry();
}

// Takes the sibling's file number, so both use the same cached pages, and its readLock, because
// both move the position of one stream.
DsFile::SampleAudioFileNewDs(const SampleAudioFileNewDs& sibling, ISampleAudioStreamSource* z)
    : SampleAudioFile(sibling, true)
    , manager(sibling.manager)
    , fileNumber(sibling.fileNumber)
    , diskId(sibling.getDiskId())
    , zone(z)
    , readLock(sibling.readLock)
{
    identity[0] = sibling.identity[0];
    identity[1] = sibling.identity[1];
    loops[0] = new SampleAudioLoop;
    loops[1] = new SampleAudioLoop;
    updateGeometry();
}

DsFile::~SampleAudioFileNewDs()
{
    close();
    for (SampleAudioLoop*& l : loops) {
        if (l) l->release();
        l = nullptr;
    }
}

// The unlocking comes before the count drops, as its requests need a living file. It clears the
// bits, so another pass at count 1 queues nothing more.
int32_t DsFile::decRef()
{
    // Only the last holder sees 1, so nobody else can release meanwhile.
    if (getRefCount() == 1) unlockAllPages();
    return SampleAudioFile::decRef();
}

int32_t DsFile::getPageSizeInBytes() const { return Manager::instance().getPageSizeInBytes(); }

// A page of 32768 bytes holds 8192 frames of 4 bytes. A file of 10000 frames then has 2 pages, and
// so has one of exactly 8192, whose second page is empty. The + 1 also gives an empty file one
// page.
void DsFile::updateGeometry()
{
    int32_t frameBytes = getFrameSize() > 0 ? getFrameSize() : 1;
    framesPerPage = std::max(1, getPageSizeInBytes() / frameBytes);
    int64_t pages = getFrames() / framesPerPage + 1;
    pageCount = int32_t(std::min<int64_t>(pages, INT32_MAX));
}

// Frames before 0 fall on page 0 and frames past the end on the last page.
int32_t DsFile::pageOf(int64_t frame) const
{
    if (frame < 0) frame = 0;
    return int32_t(std::min<int64_t>(pageCount - 1, frame / framesPerPage));
}

void DsFile::openForStreaming()
{
    if (!(getState() & kStateOpen)) open(193);
    // Hundreds of files stay open to be read a page at a time: none keeps a
    // read buffer of its own. A zone sharing the file opens it while the
    // streaming threads may read it: under the reads' lock.
    if (AudioFileHandler* h = getHandler())
        if (VstFileStream* s = h->getStream()) {
            std::lock_guard<std::mutex> guard(*readLock);
            s->dropReadBuffers();
        }
    // Has to follow the opening, since frame count and frame size come from the open file, and the
    // bits below need one entry per page.
    updateGeometry();
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    lockBits.assign(size_t(pageCount), false);
}

void DsFile::closeForStreaming()
{
    unlockAllPages();
    close();
}

// With 8192 frames a page, page 1 of a 10000-frame file has 1808 left, at 4 bytes each 7232 bytes.
// The lower bound of one frame keeps the size above 0 for an empty page or a closed file.
int64_t DsFile::pageBytesOf(int32_t page)
{
    std::lock_guard<std::mutex> guard(*readLock);
    const int64_t fpp = framesPerPage;
    const int64_t left = (getState() & kStateOpen) ? getFrames() - int64_t(page) * fpp : 0;
    return std::clamp<int64_t>(left, 1, fpp) * std::max(1, getFrameSize());
}

// Seek and read are one step under the lock: a sibling's read in between would move the shared
// stream. A job that comes after the file was closed gets 0.
int64_t DsFile::readPageBytes(int32_t page, void* buffer, int64_t bytes)
{
    std::lock_guard<std::mutex> guard(*readLock);
    if (!(getState() & kStateOpen)) return 0;
    if (seekFrame(int64_t(page) * framesPerPage) < 0) return 0;
    return readBytes(bytes, buffer);
}

synthcommon::IKey* DsFile::makePageKey(uint32_t page) { return new Key(uint32_t(fileNumber), page); }

DsFile::SourceData* DsFile::newSourceData() { return new SourceData(this); }

int32_t DsFile::readFramesFromCache(int32_t page, float* buffer, int32_t capacity, int32_t offset)
{
    DestData dest;
    dest.init(this, buffer, capacity, offset);
    if (readPageFromCache(page, &dest) <= 0) return 0;
    int32_t ch = getChannels();
    return ch > 0 ? std::min(getFramesPerPage(), capacity / ch) : 0;
}

DsFile::DestData* DsFile::newDestData(float* buffer, int32_t capacity, int32_t destOffset)
{
    auto* d = new DestData;
    d->init(this, buffer, capacity, 0);
    // Set after init, which puts destOffset back to 0.
    d->destOffset = destOffset;
    return d;
}

// Trims the run to the file: with 10 pages, a run of 5 from page 8 becomes 2.
DsFile::Job* DsFile::newJob(int32_t firstPage, int32_t f, int32_t count)
{
    if (firstPage < 0 || firstPage >= pageCount || count <= 0) return nullptr;
    return new Job(this, firstPage, f, std::min(count, pageCount - firstPage));
}

bool DsFile::requestPage(int32_t cls, uint32_t order, int32_t page, int32_t f)
{
    return requestPages(cls, order, page, page + 1, f);
}

bool DsFile::requestPages(int32_t cls, uint32_t order, int32_t first, int32_t last, int32_t f)
{
    StreamingScheduler* s = Manager::instance().getScheduler();
    // Without a scheduler the request counts as taken; false would keep requestUntilAccepted
    // looping.
    if (!s) return true;
    StreamingScheduler::Request r;
    r.file = this;
    r.first = first;
    r.last = last;
    r.priorityClass = cls;
    r.order = order;
    r.flags = f;
    return s->push(r);
}

// Lets go of the page held before, whatever the outcome, so a pointer from an earlier call with
// the same held must not be used after this one. On null, frames is 0 and nothing is held.
const uint8_t* DsFile::holdPage(int32_t page, int32_t& frames, HeldPage& held)
{
    frames = 0;
    held.letGo();
    synthcommon::Cache::ICache* cache = getCache();
    if (!cache || page < 0 || page >= pageCount) return nullptr;
    Key key { uint32_t(fileNumber), uint32_t(page) };
    const uint32_t generation = manager.getCacheGeneration();
    void* entry = nullptr;
    SourceData* data;
    // The remembered entry belongs to one cache, so a changed generation forces a full lookup. The
    // file is not compared: a HeldPage that moves to another file has to go through forget()
    // first.
    if (held.lastPage == page && held.lastGeneration == generation && held.last) {
        data = static_cast<SourceData*>(cache->holdAgain(&key, held.last, entry));
    } else {
        data = static_cast<SourceData*>(cache->hold(&key, entry));
        held.lastPage = page;
        held.lastGeneration = generation;
    }
    held.last = entry;
    if (!data) return nullptr;
    held.cache = cache;
    held.entry = entry;
    // A failed read leaves an entry without frames. It is already held at this point, so it has to
    // be let go before null is returned.
    if (!data->buffer || data->framesRead <= 0) {
        held.letGo();
        return nullptr;
    }
    frames = data->framesRead;
    return data->buffer;
}

bool DsFile::isPageLocked(int32_t page) const
{
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    return page >= 0 && size_t(page) < lockBits.size() && lockBits[size_t(page)];
}

// Both ends have to lie in 36 to 72: a zone from 48 to 60 is in, one from 30 to 60 is not. Locks
// and preloads of such zones are queued one priority class lower in number.
bool DsFile::isInMiddleKeyRange() const
{
    return zone && zone->getKeyLow() >= 36 && zone->getKeyHigh() <= 72;
}

// The fastest the zone's highest key moves through the file, in multiples of normal speed. With
// root key 60, high key 72 and a coarse tune of 60 at octave 0, the first factor is 2 and the
// second 1. The limit of 16 bounds the preload.
float DsFile::getHighestSpeed() const
{
    if (!zone || (zone->getZoneFlags() & 2)) return 1.0f;
    float s = std::pow(2.0f, float(zone->getKeyHigh() - zone->getRootKey()) / 12.0f)
        * std::pow(2.0f, float(zone->getCoarseTune() + 12 * zone->getOctave() - 60) / 12.0f);
    return std::min(s, 16.0f);
}

double DsFile::preloadSeconds() const { return zone ? zone->getPreloadSeconds() : 1.6; }

// Blocks until the request is taken, and its callers hold lockBitsLock meanwhile, so it is not for
// the render thread.
void DsFile::requestUntilAccepted(int32_t cls, int32_t first, int32_t last, int32_t f)
{
    // Forward or backward, the order ends as 0xFFFFFFFF minus first, so a range that starts at an
    // earlier page gets a higher order.
    uint32_t order = 0xFFFFFFFFu - uint32_t(std::min(first, last));
    if (last < first) order = 0xFFFFFFFFu - uint32_t(first);
    while (!requestPages(cls, order, first, last, f))
        FThread::sleep((f & kJobUnlock) ? 1 : 10);
}

// Takes the range from the zone and moves the preload to fit it. Without force, an unchanged
// range, minimum and whole-range choice end it early, which spares the requests.
void DsFile::setPlayRange(bool keepWholeRange, bool force)
{
    updateGeometry();
    if (!zone) return;
    int32_t start = int32_t(zone->getPlayStart());
    int32_t end = int32_t(zone->getPlayEnd());
    int32_t minimum = zone->getPreloadMinimum();
    if (!force && start == playStart && end == playEnd && minimum == preloadMinimum
        && bool(flags & kFlagWholeRange) == keepWholeRange)
        return;
    // A closed file or an end before the start keeps the former range and preload.
    if ((getState() & kStateOpen) && end >= start) {
        flags = keepWholeRange ? (flags | kFlagWholeRange) : (flags & ~kFlagWholeRange);
        if (end > getFrames() - 1) end = int32_t(getFrames() - 1);
        playStart = std::max(start, 0);
        playEnd = end;
        preloadMinimum = minimum;
        updatePreload(false);
    }
}

// An equal description keeps the present loop object. Otherwise a new one is built in full and
// stored before the old one is released. Only loop 0 sets the file's direction.
bool DsFile::setLoop(const SampleLoopDescription* d, int32_t index)
{
    if (index < 0 || index > 1) return false;
    if (d && loops[index] && loops[index]->equals(*d)) return true;
    auto* loop = new SampleAudioLoop;
    loop->build(index, d, &getPath());
    SampleAudioLoop* old = loops[index];
    loops[index] = loop;
    if (old) old->release();
    if (index == 0) {
        int32_t before = flags;
        flags = loop->isBackward() ? (flags | kFlagBackward) : (flags & ~kFlagBackward);
        // A change of direction moves the preload to the other end of the range while start and
        // end stay the same, so the update has to be forced.
        if (before != flags) setPlayRange(flags & kFlagWholeRange, true);
    }
    return true;
}

// Works out the first and last page to keep, w and A, from the play range, the direction and the
// preload time. With onlyIfChanged it stops when the pages per second come out as before.
void DsFile::updatePreload(bool onlyIfChanged)
{
    if (!zone) return;
    // The lock is recursive because the unlocking and locking calls below take it again.
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    updateGeometry();
    float e = getHighestSpeed() * float(getSampleRate());
    // At normal speed, 44100 Hz and 8192 frames a page this is 44100 / 8193 + 1, cut to 6: the
    // pages one second of the fastest playing may need.
    int32_t n = std::max(0, int32_t(e / float(framesPerPage + 1) + 1));
    if (onlyIfChanged && n == preloadPages) return;
    preloadPages = n;
    int32_t start = playStart;
    int32_t end = playEnd;
    double s = preloadSeconds();
    // Frames played in the preload time at the highest speed, but at least the zone's minimum.
    int32_t t = std::max(preloadMinimum, int32_t(s * e));
    int32_t w, A;
    if (flags & kFlagWholeRange) {
        w = pageOf(start);
        A = pageOf(end);
    } else if (flags & kFlagBackward) {
        w = pageOf(int64_t(end) - t);
        A = pageOf(end);
    } else {
        w = pageOf(start);
        A = pageOf(int64_t(start) + t);
        // A last page of which less than half is needed is dropped. With 8192 frames a page and
        // start 0, 18000 frames end on page 2 but before its middle at 20480, so A becomes 1;
        // 22050 frames keep page 2.
        if (A > 0 && int64_t(start) + t < int64_t(framesPerPage) * (2 * int64_t(A) + 1) / 2) --A;
    }
    // Pages in both the old and the new range keep their bits, so neither call sends a request for
    // them.
    unlockPagesOutside(w, A);
    lockPreloadPages(w, A);
}

// The number of locked pages comes from the preload time at the plain sample rate, without the
// highest speed; b only says how far the pages behind them are warmed.
void DsFile::lockPreloadPages(int32_t a, int32_t b)
{
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    // The page count may have changed since the bits were last sized.
    if (lockBits.size() != size_t(pageCount)) lockBits.resize(size_t(pageCount), false);
    double n0 = preloadSeconds() * getSampleRate() / double(framesPerPage + 1) + 1;
    int32_t n = int32_t(std::min(n0, double(INT32_MAX)));
    n = std::min(std::max(n, 1), pageCount.load());
    int32_t end = std::min(pageCount.load(), a + n);
    Manager& m = Manager::instance();
    readAhead = Manager::kReadAhead[m.getPageSizeIndex()];
    // With a = 0, b = 4, 3 pages to lock and a read-ahead of 4, warmEnd is max(5, 4): pages 0 to 2
    // are locked and pages 3 and 4 only cached.
    int32_t warmEnd = std::max(b + 1, a + readAhead);
    lockPages(a, end - 1);
    // The pages past the locked ones up to warmEnd are only brought into the cache.
    const int32_t p = std::max(a, end);
    const bool middle = isInMiddleKeyRange();
    warmEnd = std::min(warmEnd, pageCount.load());
    if (p < warmEnd && m.isWarmEnabled()) {
        requestUntilAccepted(middle ? 1 : 2, p, warmEnd, kJobCacheOnly);
        m.addWarmPages(uint32_t(warmEnd - p));
    }
}

// The bit is cleared once the request is taken, so each set bit is matched by one unlock.
void DsFile::unlockPagesOutside(int32_t a, int32_t b)
{
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    if (lockBits.size() != size_t(pageCount)) lockBits.resize(size_t(pageCount), false);
    for (int32_t i = 0; i < pageCount; ++i)
        if (lockBits[size_t(i)] && (i < a || i > b)) {
            requestUntilAccepted(1, i, i + 1, kJobUnlock);
            lockBits[size_t(i)] = false;
        }
}

bool DsFile::arePreloadPagesCached()
{
    synthcommon::Cache::ICache* cache = Manager::instance().getCache();
    // With no cache there is nothing to wait for.
    if (!cache) return true;
    // The holder may be sleeping in requestUntilAccepted, so waiting here could take long.
    std::unique_lock<std::recursive_mutex> guard(lockBitsLock, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    for (size_t p = 0; p < lockBits.size(); ++p) {
        if (!lockBits[p]) continue;
        synthcommon::IKey* key = makePageKey(uint32_t(p));
        // A missing key counts as not cached, so the caller asks again rather than relying on the
        // page.
        const bool cached = key && cache->contains(key);
        if (key) key->release();
        if (!cached) return false;
    }
    return true;
}

void DsFile::forgetLockedPages()
{
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    lockBits.assign(size_t(pageCount), false);
}

void DsFile::unlockAllPages()
{
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    for (size_t i = 0; i < lockBits.size(); ++i)
        if (lockBits[i]) {
            requestUntilAccepted(1, int32_t(i), int32_t(i) + 1, kJobUnlock);
            lockBits[i] = false;
        }
    // Also fits the size to the present page count.
    lockBits.assign(size_t(pageCount), false);
}

// Locks the pages of a to b, both included, that have no bit yet. Skipping the others keeps it to
// one lock per page, which a single unlock can undo.
void DsFile::lockPages(int32_t a, int32_t b)
{
    std::lock_guard<std::recursive_mutex> guard(lockBitsLock);
    if (lockBits.size() != size_t(pageCount)) lockBits.resize(size_t(pageCount), false);
    b = std::min(b, pageCount - 1);
    const bool middle = isInMiddleKeyRange();
    int32_t p = std::max(a, 0);
    while (p <= b) {
        // Unlocked neighbours go out as one request: with only page 2 locked, pages 0 to 3 give
        // the ranges [0, 2) and [3, 4).
        int32_t r = 0;
        while (p + r <= b && !lockBits[size_t(p + r)])
            ++r;
        if (r > 0) {
            requestUntilAccepted(middle ? 0 : 1, p, p + r, kJobLock);
            for (int32_t i = p; i < p + r; ++i)
                lockBits[size_t(i)] = true;
            p += r;
        } else {
            ++p;
        }
    }
}

// Asks for the pages behind those in use, in the playing direction, as cache-only work. The
// answers are ignored: with a full ring the request is simply dropped, and nothing here waits.
void DsFile::requestFollowingPages(int32_t a, int32_t b)
{
    if (!isInMiddleKeyRange() || (flags & kFlagWholeRange)) return;
    int32_t s = pageOf(playStart);
    int32_t lo, hi;
    if (flags & kFlagBackward) {
        hi = std::max(s, a - 1);
        lo = std::max(s, hi - preloadPages);
    } else {
        // With b = 3, 6 preload pages and a range of pages 0 to 20, lo is 2 and hi is 8, so seven
        // pages are asked for, both ends included.
        lo = std::max(s, b - 1);
        hi = std::min(pageOf(playEnd), lo + preloadPages);
    }
    for (int32_t i = lo; i <= hi; ++i)
        requestPage(2, 0xFFFFFFFFu - uint32_t(i), i, kJobCacheOnly);
}
