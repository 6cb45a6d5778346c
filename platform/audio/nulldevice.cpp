#include "platform/audio/nulldevice.h"
#include "platform/audio/sampleblocks.h"

#include "platform/fs/savetemporary.h"
#include "platform/sys/clock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform::audio {

namespace {

constexpr uint32_t kClockedMinFrames = 32;
constexpr uint32_t kClockedMaxFrames = 4096;
constexpr uint32_t kClockedFrames = 512;
constexpr uint32_t kClockedChannels = 2;
constexpr int64_t kNullPollNanos = 1000000;
constexpr size_t kWavWriteBytes = 256 * 1024;

bool wavWriteAllAt(int fd, const void* data, size_t size, uint64_t offset)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size) {
        ssize_t n = ::pwrite(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Writes that skip the page cache: the file is read back rarely and right
// after its fsync if at all, and copying it into the cache, writing the cache
// back and evicting the file it replaces cost the render more than the write.
constexpr size_t kWavDirectAlign = 4096;

bool wavSetDirect(int fd, bool on)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    const int want = on ? (flags | O_DIRECT) : (flags & ~O_DIRECT);
    return want == flags || ::fcntl(fd, F_SETFL, want) == 0;
}

void wavPut32(uint8_t* at, uint32_t v)
{
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

// RIFF with a WAVE_FORMAT_IEEE_FLOAT "fmt " chunk, a "fact" chunk and "data".
constexpr size_t kWavHeaderSize = 58;

void wavHeader(uint8_t* h, uint64_t frames, uint32_t channels, uint32_t rate)
{
    uint32_t dataBytes = uint32_t(frames * channels * 4);
    memcpy(h, "RIFF", 4);
    wavPut32(h + 4, uint32_t(kWavHeaderSize - 8 + dataBytes));
    memcpy(h + 8, "WAVEfmt ", 8);
    wavPut32(h + 16, 18);
    h[20] = 3; // IEEE float
    h[21] = 0;
    h[22] = uint8_t(channels);
    h[23] = 0;
    wavPut32(h + 24, rate);
    wavPut32(h + 28, rate * channels * 4);
    h[32] = uint8_t(channels * 4);
    h[33] = 0;
    h[34] = 32;
    h[35] = 0;
    h[36] = 0; // no extension
    h[37] = 0;
    memcpy(h + 38, "fact", 4);
    wavPut32(h + 42, 4);
    wavPut32(h + 46, uint32_t(frames));
    memcpy(h + 50, "data", 4);
    wavPut32(h + 54, dataBytes);
}

// The hidden temporary a render writes beside its target: this and six
// letters or digits.
constexpr const char* kWavTemporaryPrefix = ".wavwriter-";

bool wavIsTemporary(const std::string& name)
{
    const size_t prefix = std::strlen(kWavTemporaryPrefix);
    if (name.size() != prefix + 6 || name.compare(0, prefix, kWavTemporaryPrefix) != 0)
        return false;
    for (size_t i = prefix; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::string wavFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string wavNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int64_t framesToNanos(uint64_t frames, double rate)
{
    return rate > 0 ? int64_t(double(frames) * 1e9 / rate) : 0;
}

NullDevice::NullDevice()
    : ThreadedDevice(System::kNullDeviceName, "Brisel", kTransportVirtual, 0, kClockedChannels, 44100,
                     kClockedMinFrames, kClockedMaxFrames, kClockedFrames)
{
}

NullDevice::~NullDevice()
{
    stop();
}

int32_t NullDevice::startIO()
{
    startThread();
    return kNoError;
}

void NullDevice::stopIO()
{
    stopThread();
}

void NullDevice::loop()
{
    platform::sys::Clock& clock = platform::sys::currentClock();
    const int64_t origin = clock.nowNanos();
    uint64_t frames = 0;
    while (!stopping()) {
        const int64_t due = origin + framesToNanos(frames, cycleRate());
        const int64_t now = clock.nowNanos();
        if (now < due) {
            // Short naps: a test clock may jump at any time.
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<int64_t>(due - now, kNullPollNanos)));
            continue;
        }
        TimeStamp stamp;
        stamp.hostNanos = due;
        stamp.sampleTime = double(frames);
        runCycle(stamp);
        frames += cycleFrames();
    }
}

WavFileWriter::WavFileWriter(std::string target, uint64_t frameLimit, double rate)
    : ThreadedDevice(System::kWavWriterName, "Brisel", kTransportVirtual, 0, kClockedChannels, rate,
                     kClockedMinFrames, kClockedMaxFrames, kClockedFrames),
      path(std::move(target)),
      limit(frameLimit)
{
}

WavFileWriter::~WavFileWriter()
{
    stop();
    if (fd >= 0)
        discard();
}

void WavFileWriter::endWhenQuiet(uint64_t from, float level, uint64_t quietFrames)
{
    quietFrom = from;
    quietLevel = level;
    quietLength = quietFrames;
}

uint64_t WavFileWriter::maxFrames(uint32_t channels)
{
    return channels ? (uint64_t(UINT32_MAX) - (kWavHeaderSize - 8)) / (uint64_t(channels) * 4) : 0;
}

bool WavFileWriter::waitFinished(int64_t ms)
{
    std::unique_lock<std::mutex> hold(endLock);
    ended.wait_for(hold, std::chrono::milliseconds(std::max<int64_t>(ms, 0)),
                   [this] { return finished() || failed(); });
    return finished();
}

void WavFileWriter::wakeWaiters()
{
    // Taken so that a waiter between its test and its wait hears this.
    { std::lock_guard<std::mutex> hold(endLock); }
    ended.notify_all();
}

bool WavFileWriter::flushPending(uint64_t end)
{
    auto* bytes = reinterpret_cast<uint8_t*>(pending.get());
    const auto out = size_t(end - fileOffset);
    const uint64_t next = handed.load(std::memory_order_relaxed);
    // Every block still waits for its write only when the disk is slower
    // than the render: then the cycles wait for it, without a lock.
    while (next - taken.load(std::memory_order_acquire) >= uint64_t(kBlocks)
           && writeError.load(std::memory_order_acquire) == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (const int error = writeError.load(std::memory_order_acquire)) {
        errno = error;
        return false;
    }
    const auto at = size_t(next % kBlocks);
    // Whole aligned blocks at an aligned offset go out direct; the rest (the
    // header's first write, the last one) through the cache.
    Write& w = writes[at];
    w.offset = fileOffset;
    w.bytes = out;
    w.direct = direct.load(std::memory_order_relaxed) && fileOffset % kWavDirectAlign == 0
        && out % kWavDirectAlign == 0;
    if (w.direct)
        copyPastCaches(blocks[at].get(), bytes + pendingStart, out);
    else
        std::memcpy(blocks[at].get(), bytes + pendingStart, out);
    handed.store(next + 1, std::memory_order_release);
    fileOffset = end;
    // The rest goes to the front, ending where it ended on a float's place.
    const size_t rest = pendingBytes - out;
    const size_t start = (sizeof(float) - rest % sizeof(float)) % sizeof(float);
    if (rest)
        memmove(bytes + start, bytes + pendingStart + out, rest);
    pendingStart = start;
    pendingBytes = rest;
    return true;
}

bool WavFileWriter::writeBlock(uint64_t offset, const uint8_t* data, size_t bytes, bool pastCache)
{
    if (pastCache) {
        if (wavSetDirect(fd, true) && wavWriteAllAt(fd, data, bytes, offset))
            return true;
        if (errno != EINVAL)
            return false;
        // A file system that takes no direct writes after all gets them all
        // through the cache, this one again.
        direct.store(false, std::memory_order_relaxed);
    }
    return wavSetDirect(fd, false) && wavWriteAllAt(fd, data, bytes, offset);
}

void WavFileWriter::writeLoop()
{
    for (;;) {
        const uint64_t next = taken.load(std::memory_order_relaxed);
        if (handed.load(std::memory_order_acquire) == next) {
            std::unique_lock<std::mutex> hold(writeLock);
            writeWanted.wait_for(hold, std::chrono::milliseconds(1), [&] {
                return writerQuit.load() || handed.load(std::memory_order_acquire) != next;
            });
            if (writerQuit.load())
                return;
            continue;
        }
        const auto at = size_t(next % kBlocks);
        const Write w = writes[at];
        errno = 0;
        if (writeError.load(std::memory_order_relaxed) == 0
            && !writeBlock(w.offset, blocks[at].get(), w.bytes, w.direct))
            writeError.store(errno ? errno : EIO, std::memory_order_release);
        taken.store(next + 1, std::memory_order_release);
    }
}

bool WavFileWriter::drainWrites()
{
    if (!writer.joinable())
        return taken.load() == handed.load();
    // The last writes go out at once, not at the thread's next look.
    {
        std::lock_guard<std::mutex> hold(writeLock);
    }
    writeWanted.notify_all();
    while (taken.load(std::memory_order_acquire) != handed.load() && writeError.load() == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (const int error = writeError.load()) {
        errno = error;
        return false;
    }
    return true;
}

void WavFileWriter::stopWriter()
{
    if (!writer.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(writeLock);
        writerQuit.store(true);
    }
    writeWanted.notify_all();
    writer.join();
}

void WavFileWriter::fail(const char* what, int error)
{
    failure = std::string(what) + " (" + strerror(error) + ")";
    broken.store(true, std::memory_order_release);
}

bool WavFileWriter::open()
{
    if (fd >= 0)
        return true;
    if (done.load() || failed())
        return false;
    const uint64_t most = maxFrames(outputChannels());
    if (limit > most) {
        failure = "is longer than a WAV file can hold (" + std::to_string(limit) + " frames, at most "
            + std::to_string(most) + ")";
        broken.store(true, std::memory_order_release);
        return false;
    }
    // Renaming over a folder fails only at the end, and over a device or
    // pipe it would replace the node. A file its owner made read-only is
    // theirs to keep, as most tools keep it.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
        failure = S_ISDIR(st.st_mode) ? "is a folder"
            : S_ISREG(st.st_mode)     ? platform::fs::readOnlyRefusal(st.st_mode)
                                      : "is not a regular file";
        broken.store(true, std::memory_order_release);
        return false;
    }
    const std::string folder = wavFolderOf(path);
    // The folder is held from here: the file is renamed and removed inside
    // it, wherever it is moved, and a folder moved or removed meanwhile
    // ends the render.
    folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string pattern = (folder == "/" ? std::string() : folder) + "/" + kWavTemporaryPrefix + "XXXXXX";
    fd = folderFd < 0 ? -1 : platform::fs::createLockedTemporary(pattern, 0);
    if (fd < 0) {
        const int error = errno;
        closeFolder();
        struct stat there {};
        if ((error == ENOENT || error == ENOTDIR) && (::stat(folder.c_str(), &there) != 0 || !S_ISDIR(there.st_mode)))
            failure = "cannot be written (its folder " + folder + " does not exist)";
        else
            failure = std::string("cannot be written (") + strerror(error) + ")";
        broken.store(true, std::memory_order_release);
        return false;
    }
    folderPath = folder;
    folderStat = {};
    ::fstat(folderFd, &folderStat);
    temporary = wavNameOf(pattern);
    uint8_t header[kWavHeaderSize];
    wavHeader(header, 0, outputChannels(), uint32_t(cycleRate()));
    if (!wavWriteAllAt(fd, header, sizeof header, 0)) {
        const int error = errno ? errno : EIO;
        discard();
        fail("cannot be written", error);
        return false;
    }
    // The file's blocks are set aside at once where the file system can:
    // writing into them costs the kernel less than growing the file page by
    // page. A refusal changes nothing; the writes still tell a full disk.
    // A file that may end when it falls quiet gets them up to where it may.
    if (const uint64_t most = std::min(limit, quietFrom); most && most != UINT64_MAX)
        (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(kWavHeaderSize + most * outputChannels() * sizeof(float)));
    struct stat made {};
    if (fstat(fd, &made) == 0)
        platform::fs::removeStaleTemporaries(folder, wavIsTemporary, int64_t(made.st_mtime),
                                             platform::fs::kLockedTemporaryMinimumAge);
    written.store(0);
    loudest.store(0.0f);
    // Room for a whole cycle after anything short of a write's worth, behind
    // the start's few bytes. Zeroed: a cycle that finds the device stopping
    // leaves its part as it was.
    pending =
        std::make_unique<float[]>(kWavWriteBytes / sizeof(float) + size_t(kClockedMaxFrames) * outputChannels() + 1);
    pendingStart = 0;
    pendingBytes = 0;
    fileOffset = kWavHeaderSize;
    const size_t held = kWavWriteBytes + size_t(kClockedMaxFrames) * outputChannels() * sizeof(float) + sizeof(float);
    const size_t blockBytes = (held + kWavDirectAlign - 1) / kWavDirectAlign * kWavDirectAlign;
    for (auto& block : blocks) {
        block.reset(static_cast<uint8_t*>(std::aligned_alloc(kWavDirectAlign, blockBytes)));
        if (!block) {
            discard();
            fail("cannot be written", ENOMEM);
            return false;
        }
    }
    direct.store(wavSetDirect(fd, true) && wavSetDirect(fd, false), std::memory_order_relaxed);
    handed.store(0);
    taken.store(0);
    writeError.store(0);
    writerQuit.store(false);
    return true;
}

int32_t WavFileWriter::startIO()
{
    if (done.load() || !open())
        return done.load() ? kIllegalOperation : kDeviceFailed;
    if (!writer.joinable())
        writer = std::thread([this] { writeLoop(); });
    startThread();
    return kNoError;
}

void WavFileWriter::stopIO()
{
    stopThread();
    if (fd >= 0)
        discard();
}

void WavFileWriter::discard()
{
    stopWriter();
    ::close(fd);
    fd = -1;
    ::unlinkat(folderFd, temporary.c_str(), 0);
    closeFolder();
}

void WavFileWriter::closeFolder()
{
    if (folderFd >= 0)
        ::close(folderFd);
    folderFd = -1;
}

std::string WavFileWriter::folderFault() const
{
    const char* change = platform::fs::heldFolderChange(folderFd, folderPath, folderStat);
    return change ? "its folder " + folderPath + " was " + change + " during the render" : std::string();
}

bool WavFileWriter::failOnFolder(const char* what)
{
    const std::string fault = folderFault();
    if (fault.empty())
        return false;
    discard();
    failure = std::string(what) + " (" + fault + ")";
    broken.store(true, std::memory_order_release);
    return true;
}

bool WavFileWriter::finish()
{
    errno = 0;
    const bool drained = drainWrites();
    const int error = errno ? errno : EIO;
    stopWriter();
    if (!drained) {
        discard();
        fail("cannot be written", error);
        return false;
    }
    uint8_t header[kWavHeaderSize];
    wavHeader(header, written.load(), outputChannels(), uint32_t(cycleRate()));
    errno = 0;
    if (!wavSetDirect(fd, false) || ::pwrite(fd, header, sizeof header, 0) != ssize_t(sizeof header)
        || ::fsync(fd) != 0) {
        const int error = errno ? errno : EIO;
        discard();
        fail("cannot be written", error);
        return false;
    }
    // Renamed while open and locked: until it is in place it is a render's.
    // The file takes the mode an older one of the name had, else the one the
    // user's new files get; it was private while unfinished.
    ::fchmod(fd, platform::fs::saveFileMode(path));
    if (failOnFolder("cannot be put in place"))
        return false;
    if (::renameat(folderFd, temporary.c_str(), folderFd, wavNameOf(path).c_str()) != 0) {
        const int error = errno;
        discard();
        fail("cannot be put in place", error);
        return false;
    }
    ::close(fd);
    fd = -1;
    closeFolder();
    return true;
}

void WavFileWriter::loop()
{
    runLoop();
    wakeWaiters();
}

void WavFileWriter::runLoop()
{
    uint64_t frames = 0;
    const uint32_t channels = outputChannels();
    const uint64_t most = maxFrames(channels);
    float peak = 0.0f;
    // The frames at the end of what was written that are all below the quiet level.
    uint64_t quietRun = 0;
    while (!stopping()) {
        TimeStamp stamp;
        stamp.hostNanos = framesToNanos(frames, cycleRate());
        stamp.sampleTime = double(frames);
        // The cycle renders straight into the file's next bytes, which are
        // not copied again before their write.
        BufferList& out = outputList();
        float* const next = pending.get() + (pendingStart + pendingBytes) / sizeof(float);
        void* const own = out.count ? out.buffers[0].data : nullptr;
        if (own)
            out.buffers[0].data = next;
        runCycle(stamp);
        if (own)
            out.buffers[0].data = own;
        uint64_t take = cycleFrames();
        if (limit)
            take = std::min<uint64_t>(take, limit - frames);
        if (take > most - frames) {
            discard();
            failure = "is longer than a WAV file can hold (" + std::to_string(most) + " frames)";
            broken.store(true, std::memory_order_release);
            return;
        }
        if (out.count == 0 || !own) {
            discard();
            failure = "gets no output to write";
            broken.store(true, std::memory_order_release);
            return;
        }
        const float* samples = next;
        const size_t count = size_t(take) * channels;
        peak = peakOfSamples(samples, count, peak);
        bool quiet = false;
        if (quietFrom != UINT64_MAX) {
            size_t loud = count;
            while (loud > 0 && std::fabs(samples[loud - 1]) < quietLevel)
                --loud;
            quietRun = loud == 0 ? quietRun + take : (count - loud) / channels;
            quiet = frames + take >= quietFrom && quietRun >= quietLength;
        }
        // Blocks go out in large writes, not one call each. A write ends
        // where the file's offset is a multiple of the write size, though the
        // header's 58 bytes put the samples off that step: the page cache
        // then takes each write in whole large pages.
        pendingBytes += count * sizeof(float);
        const uint64_t end = fileOffset + pendingBytes;
        const uint64_t step = end / kWavWriteBytes * kWavWriteBytes;
        const bool last = (limit && frames + take >= limit) || quiet;
        const bool flush = last || step > fileOffset;
        if (flush && !flushPending(last ? end : step)) {
            const int error = errno ? errno : EIO;
            discard();
            fail("cannot be written", error);
            return;
        }
        // Looked at with each write: a render into a folder that is gone
        // would be lost at its end.
        if (flush && failOnFolder("cannot be written"))
            return;
        loudest.store(peak, std::memory_order_release);
        frames += take;
        written.store(frames, std::memory_order_release);
        if (last) {
            bool ok = finish();
            done.store(ok, std::memory_order_release);
            return;
        }
    }
}

} // namespace platform::audio
