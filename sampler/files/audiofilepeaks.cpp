/*
 * Reduces a sample to a minimum and a maximum byte per stretch of frames and keeps the result in a
 * cache file. getPeaks is the way in: it tries readPeakFile, then writePeakFile, which computes
 * every channel and fills the caller's arrays as it goes, and last computeEveryChannel with no
 * file. Both computing paths end in computePeaks, which reads the sample from frame 0 for each
 * channel. For a negative channel getPeaks fills one run of count bytes after another, channel by
 * channel.
 */
#include "platform/fs/folders.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstfilestream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int32_t kPeakTag = 0x46464950; // "PIFF" read little-endian
constexpr int32_t kPeakVersion = 100;
// Sixteen 32-bit words: the seven values writePeakFile stores and its nine zeros, (7 + 9) * 4 =
// 64. The first channel's pairs start here.
constexpr int32_t kPeakHeaderSize = 64;
constexpr int32_t kPeakMaxChannels = 11;
constexpr int32_t kPeakFileType = 0x5045414B; // 'PEAK'
constexpr int64_t kPeakBlockFrames = 8192;

uint8_t peakMaxByte(float p)
{
    if (p <= 0) return 0;
    if (p > 1) return 255;
    return uint8_t(p * 255);
}

// The magnitude of the negative side, truncated: -0.25 gives 63 (from 63.75), and a minimum at or
// above zero gives 0.
uint8_t peakMinByte(float n)
{
    if (n >= 0) return 0;
    if (n < -1) return 255;
    return uint8_t(-n * 255);
}

// FNV-1a: the cache names a sample by its path.
uint64_t peakPathHash(const char* text)
{
    uint64_t h = 14695981039346656037ull;
    for (const char* p = text; *p; ++p) {
        // The cast keeps a byte above 127 from being sign-extended into the hash's upper bits.
        h ^= uint8_t(*p);
        h *= 1099511628211ull;
    }
    return h;
}

// Nanosecond modification time; false when the item is missing.
bool peakModified(const char* path, struct timespec& out)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return false;
    out = st.st_mtim;
    return true;
}

bool peakLater(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

VstPath AudioFile::peakFilePath() const
{
    std::string cache = platform::fs::cacheFolder(true);
    // An empty path makes getPeaks work without a cache file.
    if (cache.empty() || path.isEmpty() || path.isUrl()) return VstPath();
    std::string images = cache + "/Images";
    if (!platform::fs::makeFolders(images, 0700)) return VstPath();
    char name[VstPath::kMaxText] = {};
    path.getFileName(name);
    char hash[17];
    // Hashing the whole path keeps samples of one name in different folders apart; 16 digits and
    // the terminator fill the 17 bytes.
    snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(peakPathHash(path.getCString())));
    std::string full = images + "/" + hash + "-" + name + ".peak";
    return full.size() < size_t(VstPath::kMaxText) ? VstPath(full.c_str()) : VstPath();
}

// Bounds and frame count carry over from block to block, so a peak may span reads: at 20000 frames
// a peak the first is stored during the third block of 8192. If the frames run out early, the
// unfinished peak is dropped, the remaining entries keep what the caller put there, and the result
// is still true.
bool AudioFile::computePeaks(uint8_t* minOut, uint8_t* maxOut, int32_t count, int64_t framesPerPeak, int32_t channel)
{
    if (!minOut || !maxOut || count <= 0 || !handler) return false;
    if (framesPerPeak <= 0) framesPerPeak = 1;
    const bool wasOpen = (state & kStateOpen) != 0;
    if (!wasOpen && !open(1)) return false;
    // Only a direct call with -1 averages the channels; computeEveryChannel and writePeakFile pass
    // channel numbers from 0.
    const bool mixed = channel == -1 && channels > 1;
    const int32_t readChannel = channel < 0 ? 0 : channel;
    std::vector<float> work(static_cast<size_t>(kPeakBlockFrames));
    std::vector<float> all(mixed ? size_t(kPeakBlockFrames * channels) : 0);
    bool ok = seekFrame(0) >= 0;
    int32_t index = 0;
    int64_t taken = 0;
    float lo = 1;
    float hi = -1;
    while (ok && index < count) {
        int64_t got;
        if (mixed) {
            got = readFloat(kPeakBlockFrames, all.data());
            for (int64_t f = 0; f < got; ++f) {
                float sum = 0;
                for (int32_t c = 0; c < channels; ++c)
                    sum += all[size_t(f * channels + c)];
                work[size_t(f)] = sum / float(channels);
            }
        } else {
            got = readFloatChannel(kPeakBlockFrames, work.data(), readChannel);
        }
        if (got <= 0) break;
        for (int64_t f = 0; f < got && index < count; ++f) {
            lo = std::min(lo, work[size_t(f)]);
            hi = std::max(hi, work[size_t(f)]);
            if (++taken == framesPerPeak) {
                minOut[index] = peakMinByte(lo);
                maxOut[index] = peakMaxByte(hi);
                ++index;
                taken = 0;
                lo = 1;
                hi = -1;
            }
        }
    }
    // An already open file stays open, with its read position moved.
    if (!wasOpen) close();
    return ok;
}

bool AudioFile::computeEveryChannel(
    uint8_t* minOut, uint8_t* maxOut, int32_t count, int64_t framesPerPeak, int32_t channel)
{
    if (channel >= 0) return computePeaks(minOut, maxOut, count, framesPerPeak, channel);
    for (int32_t c = 0; c < channels; ++c)
        if (!computePeaks(
                minOut + size_t(c) * size_t(count), maxOut + size_t(c) * size_t(count), count, framesPerPeak, c))
            return false;
    return true;
}

bool AudioFile::readPeakFile(const VstPath& peakPath, uint8_t* minOut, uint8_t* maxOut, int32_t count, int32_t channel)
{
    struct timespec sampleTime, peakTime;
    // The file must be strictly newer: an equal time counts as outdated, since the sample may have
    // changed after the peaks were taken.
    if (!peakModified(path.getCString(), sampleTime) || !peakModified(peakPath.getCString(), peakTime)
        || !peakLater(peakTime, sampleTime))
        return false;
    VstFileStream s(&peakPath);
    if (!s.open(kVstOpenRead)) return false;
    s.setBigEndian(false);
    int32_t header[7] = {};
    for (int32_t& h : header)
        if (!s.readInt32(h)) return false;
    const int32_t storedChannels = header[3];
    const int32_t storedCount = header[4];
    const int64_t framesPerPeak = frames / count;
    // A file for another sample length, peak count or channel set is outdated.
    if (header[0] != kPeakTag || header[2] != kPeakHeaderSize || storedChannels < 1 || storedChannels > kPeakMaxChannels
        || storedChannels != channels || storedCount != count || header[5] != int32_t(framesPerPeak))
        return false;
    // Two bytes a peak for each channel: two channels of 100 peaks need 64 + 2 * 2 * 100 = 464
    // bytes.
    if (s.getSize() < kPeakHeaderSize + int64_t(storedChannels) * 2 * storedCount) return false;
    std::vector<uint8_t> pairs(size_t(count) * 2);
    for (int32_t c = 0; c < storedChannels; ++c) {
        if (channel >= 0 && c != channel) continue;
        if (s.seek(kPeakHeaderSize + int64_t(c) * 2 * count, 0) < 0 || !s.readBytes(pairs.data(), 2 * count))
            return false;
        const size_t at = channel < 0 ? size_t(c) * size_t(count) : 0;
        for (int32_t i = 0; i < count; ++i) {
            minOut[at + size_t(i)] = pairs[size_t(i) * 2];
            maxOut[at + size_t(i)] = pairs[size_t(i) * 2 + 1];
        }
    }
    return true;
}

bool AudioFile::writePeakFile(const VstPath& peakPath, uint8_t* minOut, uint8_t* maxOut, int32_t count, int32_t channel)
{
    // The same division as in readPeakFile, whose header check compares the result; count must not
    // be zero.
    const int64_t framesPerPeak = frames / count;
    VstFileStream s(&peakPath);
    s.setCreator(AudioFileHandler::kCreator);
    s.setFileType(kPeakFileType);
    if (!s.open(kVstOpenWrite)) return false;
    s.setBigEndian(false);
    bool ok = s.writeInt32(kPeakTag) && s.writeInt32(kPeakVersion) && s.writeInt32(kPeakHeaderSize)
        && s.writeInt32(channels) && s.writeInt32(count) && s.writeInt32(int32_t(framesPerPeak)) && s.writeInt32(-1);
    for (int i = 0; ok && i < 9; ++i)
        ok = s.writeInt32(0);
    // Every channel is written, so any later request is served by the file.
    std::vector<uint8_t> lo(static_cast<size_t>(count)), hi(static_cast<size_t>(count)), pairs(size_t(count) * 2);
    for (int32_t c = 0; ok && c < channels; ++c) {
        // computePeaks leaves entries past the last full peak alone; without the clearing they
        // would hold the previous channel's values.
        std::fill(lo.begin(), lo.end(), 0);
        std::fill(hi.begin(), hi.end(), 0);
        ok = computePeaks(lo.data(), hi.data(), count, framesPerPeak, c);
        for (int32_t i = 0; ok && i < count; ++i) {
            pairs[size_t(i) * 2] = lo[size_t(i)];
            pairs[size_t(i) * 2 + 1] = hi[size_t(i)];
        }
        ok = ok && s.writeBytes(pairs.data(), 2 * int64_t(count));
        if (ok && (channel < 0 || c == channel)) {
            const size_t at = channel < 0 ? size_t(c) * size_t(count) : 0;
            memcpy(minOut + at, lo.data(), size_t(count));
            memcpy(maxOut + at, hi.data(), size_t(count));
        }
    }
    if (!ok) {
        s.discard();
        return false;
    }
    return s.close();
}

bool AudioFile::getPeaks(uint8_t* minOut, uint8_t* maxOut, int32_t count, int32_t channel)
{
    if (count <= 0 || !minOut || !maxOut || !handler || channels <= 0 || channel >= channels) return false;
    const size_t bytes = size_t(count) * size_t(channel < 0 ? channels : 1);
    memset(minOut, 0, bytes);
    memset(maxOut, 0, bytes);
    // More peaks than frames would make frames / count zero, as 50 / 100 does. Each frame becomes
    // one peak instead, the entries past the last frame stay 0, and nothing is cached.
    if (count > frames) return computeEveryChannel(minOut, maxOut, count, 1, channel);
    VstPath peakPath = peakFilePath();
    if (!peakPath.isEmpty()) {
        if (readPeakFile(peakPath, minOut, maxOut, count, channel)) return true;
        // A read that failed midway may already have filled some channels.
        memset(minOut, 0, bytes);
        memset(maxOut, 0, bytes);
        if (writePeakFile(peakPath, minOut, maxOut, count, channel)) return true;
        memset(minOut, 0, bytes);
        memset(maxOut, 0, bytes);
    }
    return computeEveryChannel(minOut, maxOut, count, frames / count, channel);
}
