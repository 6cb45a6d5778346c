// Frames per second streamed by 256 voices, each reading its own file, from a
// cold page cache: every pass opens the files afresh, so the pages come from
// disk through the request thread and the executer while the voices read.
#include "synthcommon/audiofilesupport/newdiskstreaming/isampleaudiostreamsource.h"
#include "synthcommon/audiofilesupport/newdiskstreaming/sampleaudiostream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kDsBenchVoices = 256;
// Two seconds at the 48000 Hz written into the file header.
constexpr int32_t kDsBenchFrames = 48000 * 2;
constexpr int32_t kDsBenchBlock = 256;

// Answers the stream's questions with fixed values for a mono zone over the whole file. The file
// pointer is filled in once the manager has opened it.
class DsBenchZone : public ISampleAudioStreamSource
{
public:
    SampleAudioFileNewDs* getStream() override { return file; }
    int32_t getChannelCount() override { return 1; }
    double getPlayStart() const override { return 0; }
    double getPlayEnd() const override { return kDsBenchFrames - 1; }
    int32_t getPreloadMinimum() const override { return 0; }
    int32_t getKeyLow() const override { return 36; }
    int32_t getKeyHigh() const override { return 72; }
    int32_t getRootKey() const override { return 60; }
    int32_t getCoarseTune() const override { return 0; }
    int32_t getOctave() const override { return 5; }
    uint32_t getZoneFlags() const override { return 2; }
    double getPreloadSeconds() const override { return 0.7; }
    SampleAudioFileNewDs* file = nullptr;
};

// Appends the low n bytes of v, least significant first, as RIFF needs: 48000 in 4 bytes gives 80
// BB 00 00.
void dsBenchPut(std::string& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string dsBenchWave(const std::string& folder, int index)
{
    std::string data;
    // A sawtooth from -15000 to 14999, shifted by the file index so that the files differ.
    for (int32_t i = 0; i < kDsBenchFrames; ++i)
        dsBenchPut(data, uint32_t(uint16_t(int16_t((i * 7 + index) % 30000 - 15000))), 2);
    std::string w = "RIFF";
    // The size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // header make 36, plus 192000 of samples.
    dsBenchPut(w, uint32_t(36 + data.size()), 4);
    w += "WAVEfmt ";
    dsBenchPut(w, 16, 4);
    dsBenchPut(w, 1, 2);
    dsBenchPut(w, 1, 2);
    dsBenchPut(w, 48000, 4);
    dsBenchPut(w, 96000, 4);
    dsBenchPut(w, 2, 2);
    dsBenchPut(w, 16, 2);
    w += "data";
    dsBenchPut(w, uint32_t(data.size()), 4);
    w += data;
    std::string path = folder + "/voice" + std::to_string(index) + ".wav";
    // The temporary stream closes at the end of this statement, so the file is written out before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(w.data(), std::streamsize(w.size()));
    return path;
}

void BM_StreamColdCache(benchmark::State& state)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/ds-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string folder = made;
    std::vector<std::string> paths;
    for (int v = 0; v < kDsBenchVoices; ++v)
        paths.push_back(dsBenchWave(folder, v));
    auto& manager = SampleAudioFileNewDs::Manager::instance();
    std::vector<float> block(kDsBenchBlock);
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh cache: stop and start again.
        manager.stop();
        // Sized up front and not grown, as openFile and open are given addresses of its elements.
        std::vector<DsBenchZone> zones(kDsBenchVoices);
        std::vector<SampleAudioStream::ISampleAudioStream*> streams;
        for (int v = 0; v < kDsBenchVoices; ++v) {
            zones[size_t(v)].file = manager.openFile(paths[size_t(v)].c_str(), &zones[size_t(v)]);
            streams.push_back(SampleAudioStream::createStream());
            streams.back()->open(&zones[size_t(v)]);
        }
        state.ResumeTiming();
        // The voices advance together, one block apiece before the position moves on. The last
        // position is 95488, so a pass reads 374 blocks per voice, 24510464 frames in total.
        for (int32_t pos = 0; pos + kDsBenchBlock < kDsBenchFrames - 100; pos += kDsBenchBlock) {
            for (auto* s : streams)
                s->read(block.data(), pos, kDsBenchBlock);
            frames += int64_t(kDsBenchBlock) * kDsBenchVoices;
        }
        state.PauseTiming();
        // Streams go before the files their zones refer to, and both before zones leaves scope.
        for (auto* s : streams)
            s->release();
        for (auto& z : zones)
            manager.closeFile(z.file);
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    // With an error code, remove_all reports a file system failure there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

// The pass count is fixed, so the library does not repeat the costly setup until a time target is
// met.
BENCHMARK(BM_StreamColdCache)->Unit(benchmark::kMillisecond)->Iterations(2);
