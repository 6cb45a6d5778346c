// What writing a render's file costs: the WAV file writer alone, its cycles'
// output filled by a callback that costs next to nothing, `seconds` of 44.1 kHz
// stereo float frames into a fresh temporary beside the target, then the
// header, fsync and the rename over the file the iteration before left (as a
// render that replaces its file). The time is the process's CPU time (the
// writer works on its own thread, the benchmark's thread waits), kernel time
// included; cpu_us_per_audio_second is that over the row's audio.
#include "platform/audio/nulldevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Every sample of the cycle holds the client's level.
int32_t wavBenchFillProc(platform::audio::Device&, const platform::audio::TimeStamp&, const platform::audio::BufferList*,
                         const platform::audio::TimeStamp*, platform::audio::BufferList* output,
                         const platform::audio::TimeStamp*, void* client)
{
    const float level = *static_cast<const float*>(client);
    if (output)
        for (uint32_t b = 0; b < output->count; ++b) {
            auto* out = static_cast<float*>(output->buffers[b].data);
            for (uint32_t i = 0; i < output->buffers[b].bytes / sizeof(float); ++i)
                out[i] = level;
        }
    return 0;
}

void wavWriterBench(benchmark::State& state)
{
    char pattern[] = "/tmp/wavwriterbenchXXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const int64_t seconds = state.range(0);
    const auto frames = uint64_t(seconds * 44100);
    float level = 0.25f;
    for (auto _ : state) {
        platform::audio::WavFileWriter writer(folder + "/out.wav", frames);
        writer.addIOProc(&wavBenchFillProc, &level);
        const bool done = writer.start() == platform::audio::kNoError && writer.waitFinished(600000);
        writer.stop();
        if (!done) {
            state.SkipWithError(writer.getFailure().c_str());
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const double audio = double(seconds) * double(state.iterations());
    state.counters["cpu_us_per_audio_second"] =
        benchmark::Counter(audio * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(wavWriterBench)->ArgName("seconds")->Arg(11)->Arg(72)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
