// Frames per second that streams deliver, read in 256-frame blocks:
// - from the streaming cache: 64 voices, each on a file whose every page is
//   locked in the cache before the clock starts;
// - through the streaming engine: 8 voices on files of 30 s, far longer than
//   their preload, read as fast as the request thread and the executers bring
//   the pages in (the files themselves come from the system's page cache).
// Every read must succeed and deliver the file's frames: a block is checked
// against the values written, and a failed read ends the run with an error.
#include "sampler/streaming/isampleaudiostreamsource.h"
#include "sampler/streaming/sampleaudiofilenewds.h"
#include "sampler/streaming/sampleaudiostream.h"
#include "synthcommon/cache/icache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kDsBenchBlock = 256;
constexpr int32_t kDsBenchRate = 48000;

class DsBenchZone : public ISampleAudioStreamSource
{
public:
    SampleAudioFileNewDs* getStream() override { return file; }
    int32_t getChannelCount() override { return 1; }
    double getPlayStart() const override { return 0; }
    double getPlayEnd() const override { return double(frames - 1); }
    int32_t getPreloadMinimum() const override { return 0; }
    int32_t getKeyLow() const override { return 36; }
    int32_t getKeyHigh() const override { return 72; }
    int32_t getRootKey() const override { return 60; }
    int32_t getCoarseTune() const override { return 0; }
    int32_t getOctave() const override { return 5; }
    uint32_t getZoneFlags() const override { return 2; }
    double getPreloadSeconds() const override { return 0.7; }
    SampleAudioFileNewDs* file = nullptr;
    int32_t frames = 0;
};

// The 16-bit value of frame i of voice `index`'s file.
int16_t dsBenchValue(int32_t i, int32_t index)
{
    return int16_t((i * 7 + index) % 30000 - 15000);
}

void dsBenchPut(std::string& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string dsBenchWave(const std::string& folder, int32_t index, int32_t frames)
{
    std::string data;
    data.reserve(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i)
        dsBenchPut(data, uint32_t(uint16_t(dsBenchValue(i, index))), 2);
    std::string w = "RIFF";
    dsBenchPut(w, uint32_t(36 + data.size()), 4);
    w += "WAVEfmt ";
    dsBenchPut(w, 16, 4);
    dsBenchPut(w, 1, 2);
    dsBenchPut(w, 1, 2);
    dsBenchPut(w, kDsBenchRate, 4);
    dsBenchPut(w, kDsBenchRate * 2, 4);
    dsBenchPut(w, 2, 2);
    dsBenchPut(w, 16, 2);
    w += "data";
    dsBenchPut(w, uint32_t(data.size()), 4);
    w += data;
    std::string path = folder + "/voice" + std::to_string(index) + ".wav";
    std::ofstream(path, std::ios::binary).write(w.data(), std::streamsize(w.size()));
    return path;
}

bool dsBenchCached(SampleAudioFileNewDs* file, int32_t first, int32_t last)
{
    synthcommon::Cache::ICache* cache = SampleAudioFileNewDs::Manager::instance().getCache();
    if (!cache)
        return false;
    for (int32_t p = first; p <= last; ++p) {
        synthcommon::IKey* k = file->makePageKey(uint32_t(p));
        const bool held = cache->contains(k);
        k->release();
        if (!held)
            return false;
    }
    return true;
}

// Waits up to ten seconds for the pages to come in.
bool dsBenchWaitForPages(SampleAudioFileNewDs* file, int32_t first, int32_t last)
{
    for (int i = 0; i < 100000; ++i) {
        if (dsBenchCached(file, first, last))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// The block read from `pos` holds the file's frames.
bool dsBenchBlockHolds(const std::vector<float>& block, int32_t pos, int32_t index)
{
    for (int32_t k : {0, kDsBenchBlock / 2, kDsBenchBlock - 1})
        if (std::fabs(block[size_t(k)] * 32768.0f - float(dsBenchValue(pos + k, index))) > 0.5f)
            return false;
    return true;
}

// Voices on their files, opened and closed with the object; the files are
// written once into a temporary folder.
class DsBenchVoices
{
public:
    DsBenchVoices(int32_t voices, int32_t frames)
        : zones(size_t(voices))
    {
        char pattern[] = "/tmp/ds-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        auto& manager = SampleAudioFileNewDs::Manager::instance();
        for (int32_t v = 0; v < voices && !folder.empty(); ++v) {
            DsBenchZone& z = zones[size_t(v)];
            z.frames = frames;
            z.file = manager.openFile(dsBenchWave(folder, v, frames).c_str(), &z);
            streams.push_back(SampleAudioStream::createStream());
        }
    }
    ~DsBenchVoices()
    {
        for (auto* s : streams)
            s->release();
        for (auto& z : zones) {
            if (z.file) {
                z.file->unlockAllPages();
                SampleAudioFileNewDs::Manager::instance().closeFile(z.file);
            }
        }
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    bool opened() const
    {
        for (const auto& z : zones)
            if (!z.file)
                return false;
        return !folder.empty();
    }
    // Every stream back at its start, with the first half second (inside
    // the preload) in the cache.
    bool rewind()
    {
        for (size_t v = 0; v < zones.size(); ++v) {
            if (!streams[v]->open(&zones[v]))
                return false;
            SampleAudioFileNewDs* f = zones[v].file;
            const int32_t last = std::min(kDsBenchRate / 2 / f->getFramesPerPage(), f->getPageCount() - 1);
            if (!dsBenchWaitForPages(f, 0, last))
                return false;
        }
        return true;
    }

    std::string folder;
    std::vector<DsBenchZone> zones;
    std::vector<SampleAudioStream::ISampleAudioStream*> streams;
};

void dsBenchFromCache(benchmark::State& state)
{
    constexpr int32_t kVoices = 64;
    constexpr int32_t kFrames = kDsBenchRate * 2;
    DsBenchVoices voices(kVoices, kFrames);
    if (!voices.opened()) {
        state.SkipWithError("the files did not open");
        return;
    }
    for (auto& z : voices.zones) {
        z.file->setPlayRange(true, true); // every page locked in the cache
        if (!dsBenchWaitForPages(z.file, 0, z.file->getPageCount() - 1)) {
            state.SkipWithError("the pages did not come into the cache");
            return;
        }
    }
    std::vector<float> block(kDsBenchBlock);
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = voices.rewind();
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("a stream did not open");
            return;
        }
        // Short of the end, where the stream fades out.
        for (int32_t pos = 0; pos + kDsBenchBlock < kFrames - 100; pos += kDsBenchBlock) {
            for (int32_t v = 0; v < kVoices; ++v) {
                if (!voices.streams[size_t(v)]->read(block.data(), pos, kDsBenchBlock) ||
                    !dsBenchBlockHolds(block, pos, v)) {
                    state.SkipWithError("a read did not deliver the file's frames");
                    return;
                }
            }
            frames += int64_t(kDsBenchBlock) * kVoices;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void dsBenchThroughEngine(benchmark::State& state)
{
    constexpr int32_t kVoices = 8;
    constexpr int32_t kFrames = kDsBenchRate * 30;
    DsBenchVoices voices(kVoices, kFrames);
    if (!voices.opened()) {
        state.SkipWithError("the files did not open");
        return;
    }
    for (auto& z : voices.zones)
        z.file->setPlayRange(false, true); // the preload locked, the rest streamed
    std::vector<float> block(kDsBenchBlock);
    int64_t frames = 0;
    int64_t waits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = voices.rewind();
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("a stream did not open");
            return;
        }
        for (int32_t pos = 0; pos + kDsBenchBlock < kFrames - 100; pos += kDsBenchBlock) {
            for (int32_t v = 0; v < kVoices; ++v) {
                // A page the engine has not brought in yet would be a dropout:
                // the reader waits for it as a slower player would.
                SampleAudioFileNewDs* f = voices.zones[size_t(v)].file;
                const int32_t fpp = f->getFramesPerPage();
                if (!dsBenchCached(f, pos / fpp, (pos + kDsBenchBlock - 1) / fpp)) {
                    ++waits;
                    if (!dsBenchWaitForPages(f, pos / fpp, (pos + kDsBenchBlock - 1) / fpp)) {
                        state.SkipWithError("the engine did not bring a page in");
                        return;
                    }
                }
                if (!voices.streams[size_t(v)]->read(block.data(), pos, kDsBenchBlock) ||
                    !dsBenchBlockHolds(block, pos, v)) {
                    state.SkipWithError("a read did not deliver the file's frames");
                    return;
                }
            }
            frames += int64_t(kDsBenchBlock) * kVoices;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["waits"] = double(waits);
}

} // namespace

BENCHMARK(dsBenchFromCache)->Unit(benchmark::kMillisecond)->Iterations(3);
// One pass: a second would find the pages of the first still cached.
BENCHMARK(dsBenchThroughEngine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
