#include "platform/audio/nulldevice.h"

#include "platform/sys/clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::audio {

namespace {

constexpr uint32_t kClockedMinFrames = 32;
constexpr uint32_t kClockedMaxFrames = 4096;
constexpr uint32_t kClockedFrames = 512;
constexpr uint32_t kClockedChannels = 2;
constexpr int64_t kNullPollNanos = 1000000;

bool wavWriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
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
}

bool WavFileWriter::waitFinished(int64_t ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!finished()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int32_t WavFileWriter::startIO()
{
    if (done.load())
        return kIllegalOperation;
    std::string folder = path;
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    std::string pattern = folder + "/.wavwriter-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    fd = mkstemp(name.data());
    if (fd < 0)
        return kDeviceFailed;
    temporary = name.data();
    uint8_t header[kWavHeaderSize];
    wavHeader(header, 0, outputChannels(), uint32_t(cycleRate()));
    if (!wavWriteAll(fd, header, sizeof header)) {
        discard();
        return kDeviceFailed;
    }
    written.store(0);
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
    ::close(fd);
    fd = -1;
    ::unlink(temporary.c_str());
}

bool WavFileWriter::finish()
{
    uint8_t header[kWavHeaderSize];
    wavHeader(header, written.load(), outputChannels(), uint32_t(cycleRate()));
    bool ok = ::pwrite(fd, header, sizeof header, 0) == ssize_t(sizeof header) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    fd = -1;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void WavFileWriter::loop()
{
    uint64_t frames = 0;
    while (!stopping()) {
        TimeStamp stamp;
        stamp.hostNanos = framesToNanos(frames, cycleRate());
        stamp.sampleTime = double(frames);
        runCycle(stamp);
        uint64_t take = cycleFrames();
        if (limit)
            take = std::min<uint64_t>(take, limit - frames);
        const BufferList& out = outputList();
        if (out.count == 0 || !wavWriteAll(fd, out.buffers[0].data, size_t(take) * outputChannels() * 4)) {
            discard();
            return;
        }
        frames += take;
        written.store(frames, std::memory_order_release);
        if (limit && frames >= limit) {
            bool ok = finish();
            done.store(ok, std::memory_order_release);
            return;
        }
    }
}

} // namespace platform::audio
