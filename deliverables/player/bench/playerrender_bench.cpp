// What a render costs apart from its voices, through the player's whole
// output path: the instrument hosted by the player's host in this process,
// played by the player's audio processor, ASIO set-up and driver on the WAV
// file writer, which writes a 44.1 kHz float file as `quendrix --render`
// does. Every iteration renders `seconds` of audio into a fresh file, the
// audio started and stopped around it; the time is the process's CPU time
// (the writer renders on its own thread, the benchmark's waits).
//
// playerFixedCostBench: no note at all (sparse 0), or a sparse song of one
// note a second held half a second on channel 1 (sparse 1), of a looped
// 16-bit sine zone over every key. The rows of 1 and 11 seconds differ by
// ten seconds of audio; their start and stop are alike. cpu_us_per_audio_second
// is the row's CPU time over its audio.
//
// playerBufferBench: the same songs a buffer an iteration, on a stereo device
// the benchmark cycles itself: the path from the device's cycle to its
// interleaved frames (time info, MIDI, the instrument's block with its 18
// outputs, the routing, the driver's copies), without the file, its thread,
// or the audio's start and stop.
#include "platform/audio/nulldevice.h"
#include "platform/audio/scripteddevice.h"
#include "platform/aukit/testhost/testhost.h"
#include "platform/ui/headless.h"
#include "player/app/quendrixaudio.h"
#include "player/app/vstplughost.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/voicedata/multipointenvelope.h"

#include "sampler/kernels/bench/benchsinezone.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kPlayerBenchRate = 44100.0;

// The sparse song as a drain: a note-on at the first buffer of every second
// of audio, its note-off at the buffer that crosses the half second.
struct PlayerBenchSong : IQuendrixMidiDrain
{
    explicit PlayerBenchSong(bool notes)
        : notes(notes)
    {
        setQuendrixMidiDrain(this);
    }
    ~PlayerBenchSong() { setQuendrixMidiDrain(nullptr); }

    int32_t drainEvents(VstEvent* const* records, int32_t maximum) override
    {
        return drainEventsBefore(records, maximum, 0, 0, 0);
    }
    int32_t drainEventsBefore(VstEvent* const* records, int32_t maximum, double, double, int32_t frames) override
    {
        const int64_t second = int64_t(kPlayerBenchRate);
        const int64_t first = frame % second;
        frame += frames;
        if (!notes || maximum < 1)
            return 0;
        uint8_t status = 0;
        if (first < frames)
            status = 0x90;
        else if (first < second / 2 && first + frames >= second / 2)
            status = 0x80;
        if (!status)
            return 0;
        auto* midi = reinterpret_cast<VstMidiEvent*>(records[0]);
        midi->midiData[0] = char(status);
        midi->midiData[1] = 60;
        midi->midiData[2] = status == 0x90 ? 100 : 0;
        return 1;
    }
    void clearNoteTable() override { frame = 0; }

    bool notes;
    int64_t frame = 0;
};

struct PlayerBenchRig
{
    platform::aukit::TemporaryHome home;
    std::unique_ptr<VstPlugHost> host;
    VstPlug* plug = nullptr;

    bool open()
    {
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        host = std::make_unique<VstPlugHost>();
        plug = host->loadPluginEntry("plugin", &BriselVstPluginMain);
        VstSampler* sampler = plug ? briselVstInstrument(plug->getEffect()) : nullptr;
        if (!sampler)
            return false;
        VstSamplerPatch* program = sampler->getProgramSlot(0);
        const std::string file = home.path() + "/sine.wav";
        filesWriteBytes(file, audioWave(1, 1, 44100, 16, benchSineSample()));
        benchAddSineZone(sampler->getSamplePool(), program, file);
        sampler->getSamplePool()->waitForStreaming(2000);
        sampler->setChannelProgram(0, 0, true, false);
        return true;
    }

    ~PlayerBenchRig()
    {
        host.reset();
        platform::ui::setBackend(nullptr);
    }

    // One render of `frames` into the home's file; false when it failed.
    bool render(uint64_t frames, float& peak)
    {
        auto writer = std::make_shared<platform::audio::WavFileWriter>(home.path() + "/render.wav", frames);
        platform::audio::System::instance().setDevices({ writer });
        const QuendrixAudioStart start = startPlayerAudio(plug, nullptr);
        const bool done = start.started && writer->waitFinished(600000);
        stopPlayerAudio();
        peak = writer->peak();
        platform::audio::System::instance().setDevices({});
        return done;
    }
};

void playerFixedCostBench(benchmark::State& state)
{
    const bool sparse = state.range(0) != 0;
    const int64_t seconds = state.range(1);
    PlayerBenchRig rig;
    if (!rig.open()) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    PlayerBenchSong song(sparse);
    const auto frames = uint64_t(seconds * int64_t(kPlayerBenchRate));
    float peak = 0;
    for (auto _ : state) {
        if (!rig.render(frames, peak)) {
            state.SkipWithError("the render did not finish");
            return;
        }
    }
    if (sparse != (peak > 0)) {
        state.SkipWithError(sparse ? "the sparse song's notes did not play" : "the empty render was not silent");
        return;
    }
    const double audio = double(seconds) * double(state.iterations());
    state.counters["audio_seconds_per_cpu_second"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_audio_second"] =
        benchmark::Counter(audio * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void playerBufferBench(benchmark::State& state)
{
    const bool sparse = state.range(0) != 0;
    PlayerBenchRig rig;
    if (!rig.open()) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    PlayerBenchSong song(sparse);
    platform::audio::ScriptedDevice::Script script;
    script.name = "Bench Device";
    script.rate = kPlayerBenchRate;
    auto device = std::make_shared<platform::audio::ScriptedDevice>(script);
    platform::audio::System::instance().setDevices({ device });
    const QuendrixAudioStart start = startPlayerAudio(rig.plug, nullptr);
    bool cycled = start.started && QuendrixAudio::getInstance();
    const int32_t block = cycled ? QuendrixAudio::getInstance()->getBlockSize() : 0;
    float peak = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        if (!cycled || !device->cycle()) {
            cycled = false;
            break;
        }
        frames += uint64_t(block);
        const float* out = device->lastOutput();
        peak = std::max(peak, std::fabs(out ? out[0] : 0.0f));
    }
    stopPlayerAudio();
    platform::audio::System::instance().setDevices({});
    if (!cycled) {
        state.SkipWithError("the device did not run");
        return;
    }
    if (sparse != (peak > 0)) {
        state.SkipWithError(sparse ? "the sparse song's notes did not play" : "the empty song was not silent");
        return;
    }
    const double audio = double(frames) / kPlayerBenchRate;
    state.counters["audio_seconds_per_cpu_second"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_audio_second"] =
        benchmark::Counter(audio * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(playerBufferBench)->ArgNames({ "sparse" })->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(playerFixedCostBench)
    ->ArgNames({ "sparse", "seconds" })
    ->ArgsProduct({ { 0, 1 }, { 1, 11 } })
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
