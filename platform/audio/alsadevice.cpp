/*
 * Finds the PCMs that ALSA offers and runs one as a threaded audio device. listPcms asks query
 * about each name, and the AlsaPcmInfo filled there is what a device is constructed from. startIO
 * opens the streams, writes silence ahead and starts the thread; loop then reads input, runs the
 * cycle and writes output, round after round. The loop uses the two stream handles without a lock,
 * so they are set before the thread starts and closed after stopThread. Without BRISEL_HAVE_ALSA
 * the same methods report that nothing is available.
 */
#include "platform/audio/alsadevice.h"

#include "platform/sys/clock.h"

#ifdef BRISEL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::audio {

namespace {
// A wait for the PCM that lets the thread see a stop request.
constexpr int kAlsaWaitMs = 100;
// Playback runs two periods ahead of the cycle that fills it.
constexpr uint32_t kAlsaPeriods = 2;
} // namespace

#ifdef BRISEL_HAVE_ALSA

namespace {

// alsa-lib reports every PCM that does not open on stderr; a listing asks
// many of them, so its messages are not shown.
void alsaQuiet(const char*, int, const char*, int, const char*, ...) {}

void alsaSilence()
{
    // A local static is initialised once even when several threads arrive together, so the handler
    // is installed a single time.
    static const bool once = [] {
        snd_lib_error_set_handler(&alsaQuiet);
        return true;
    }();
    (void)once;
}

int alsaOpen(snd_pcm_t** handle, const std::string& name, snd_pcm_stream_t stream, int mode,
             const AlsaConfig* config)
{
    alsaSilence();
    // With a configuration of its own the name is looked up in that tree, otherwise in the
    // library's global one.
    if (config && config->tree())
        return snd_pcm_open_lconf(handle, name.c_str(), stream, mode, static_cast<snd_config_t*>(config->tree()));
    return snd_pcm_open(handle, name.c_str(), stream, mode);
}

// One direction of a PCM: its channels, rates and period sizes; false when
// it does not open or takes no float samples even through conversion.
bool alsaQueryStream(const std::string& name, snd_pcm_stream_t stream, const AlsaConfig* config, bool hardware,
                     uint32_t& channels, std::vector<double>& rates, uint32_t& minFrames, uint32_t& maxFrames)
{
    snd_pcm_t* handle = nullptr;
    // Opened without blocking, so a PCM in use by someone else fails at once instead of holding up
    // the query.
    if (alsaOpen(&handle, name, stream, SND_PCM_NONBLOCK, config) < 0)
        return false;
    snd_pcm_hw_params_t* params = nullptr;
    // The memory is on this function's stack and needs no free, but must not be used after the
    // return.
    snd_pcm_hw_params_alloca(&params);
    bool ok = snd_pcm_hw_params_any(handle, params) >= 0;
    unsigned int lo = 0, hi = 0;
    ok = ok && snd_pcm_hw_params_get_channels_min(params, &lo) >= 0 &&
         snd_pcm_hw_params_get_channels_max(params, &hi) >= 0 && lo >= 1;
    if (ok) {
        // A card runs with all its channels; a plug-in PCM, which mixes or
        // converts whatever it is given, as a stereo device when it can.
        if (hardware)
            channels = std::min<uint32_t>(hi, kAlsaMaxChannels);
        else
            channels = lo <= 2 && hi >= 2 ? 2 : lo;
        // A range of 1 to 32 channels gives 2, a mono PCM gives 1, and one that needs at least 4
        // gives 4. That last value comes from lo without a cap, so the limit is tested here.
        ok = channels <= kAlsaMaxChannels;
    }
    rates.clear();
    // Each rate is tested by itself and leaves the parameters as they were. The result keeps the
    // order of kAlsaRates, which query relies on when it picks the first.
    for (double r : kAlsaRates)
        if (ok && snd_pcm_hw_params_test_rate(handle, params, unsigned(r), 0) == 0)
            rates.push_back(r);
    snd_pcm_uframes_t pmin = 0, pmax = 0;
    int dir = 0;
    if (ok && snd_pcm_hw_params_get_period_size_min(params, &pmin, &dir) >= 0 &&
        snd_pcm_hw_params_get_period_size_max(params, &pmax, &dir) >= 0) {
        minFrames = uint32_t(std::clamp<snd_pcm_uframes_t>(pmin, kAlsaMinFrames, kAlsaMaxFrames));
        // The lower bound is minFrames, so the range is never reversed: if the PCM's largest
        // period is below kAlsaMinFrames, both ends become kAlsaMinFrames.
        maxFrames = uint32_t(std::clamp<snd_pcm_uframes_t>(pmax, minFrames, kAlsaMaxFrames));
    } else {
        ok = false;
    }
    // Reached on success and failure alike, so the handle is closed in one place.
    snd_pcm_close(handle);
    return ok && !rates.empty();
}

std::string alsaCardText(int card, bool longName)
{
    char* text = nullptr;
    // The library allocates the text and the caller frees it. On failure the card is named by its
    // number, such as "Card 1".
    if ((longName ? snd_card_get_longname(card, &text) : snd_card_get_name(card, &text)) < 0 || !text)
        return std::string("Card ") + std::to_string(card);
    std::string s = text;
    free(text);
    return s;
}

} // namespace

std::shared_ptr<const AlsaConfig> AlsaConfig::fromText(const std::string& text)
{
    alsaSilence();
    // A counted reference to the global tree rather than the library's
    // variable: the library is opened on first call, so only its functions
    // are reached.
    snd_config_t* global = nullptr;
    if (snd_config_update_ref(&global) < 0 || !global)
        return nullptr;
    snd_config_t* top = nullptr;
    // The text is loaded into a copy, so the global tree other PCMs are opened with does not
    // change. The reference is needed only while copying.
    const int copied = snd_config_copy(&top, global);
    snd_config_unref(global);
    if (copied < 0)
        return nullptr;
    snd_input_t* in = nullptr;
    if (snd_input_buffer_open(&in, text.data(), ssize_t(text.size())) < 0) {
        snd_config_delete(top);
        return nullptr;
    }
    // Adds the definitions of the text to those already copied, so the result knows the system's
    // PCMs as well as the new ones.
    const int loaded = snd_config_load(top, in);
    snd_input_close(in);
    if (loaded < 0) {
        snd_config_delete(top);
        return nullptr;
    }
    std::shared_ptr<AlsaConfig> config(new AlsaConfig);
    // From here the config owns the tree and its destructor deletes it; the failure paths above
    // delete it themselves.
    config->top = top;
    return config;
}

AlsaConfig::~AlsaConfig()
{
    if (top)
        snd_config_delete(static_cast<snd_config_t*>(top));
}

bool AlsaDevice::available()
{
    return true;
}

// Asks each direction separately and merges the answers. Returns false only when neither direction
// is usable.
bool AlsaDevice::query(const std::string& name, AlsaPcmInfo& info, const AlsaConfig* config)
{
    // Cleared first because listPcms passes the same object for one name after another.
    info = AlsaPcmInfo();
    info.key = name;
    const bool hardware = name.compare(0, 3, "hw:") == 0;
    // "hw:0,0" is examined under its own name, which shows what the card itself can do, but is
    // later opened as "plughw:0,0", which converts sample formats.
    info.openName = hardware ? "plug" + name : name;
    info.displayName = name;
    std::vector<double> playRates, captureRates;
    uint32_t playMin = kAlsaMinFrames, playMax = kAlsaMaxFrames, capMin = kAlsaMinFrames, capMax = kAlsaMaxFrames;
    const bool plays = alsaQueryStream(name, SND_PCM_STREAM_PLAYBACK, config, hardware, info.playbackChannels, playRates,
                                       playMin, playMax);
    const bool captures = alsaQueryStream(name, SND_PCM_STREAM_CAPTURE, config, hardware, info.captureChannels, captureRates,
                                          capMin, capMax);
    // A query can set the channel count and fail afterwards, so the count of a failed side is put
    // back to 0.
    if (!plays)
        info.playbackChannels = 0;
    if (!captures)
        info.captureChannels = 0;
    if (!plays && !captures)
        return false;
    // Both sides run at one rate with one period size: what both take.
    if (plays && captures) {
        for (double r : playRates)
            if (std::find(captureRates.begin(), captureRates.end(), r) != captureRates.end())
                info.rates.push_back(r);
        // The overlap of both ranges: 64 to 4096 for playback and 128 to 2048 for capture give 128
        // to 2048.
        info.minFrames = std::max(playMin, capMin);
        info.maxFrames = std::min(playMax, capMax);
        if (info.rates.empty() || info.minFrames > info.maxFrames) {
            // No common ground: the device plays only.
            info.captureChannels = 0;
            info.rates = playRates;
            info.minFrames = playMin;
            info.maxFrames = playMax;
        }
    } else {
        info.rates = plays ? playRates : captureRates;
        info.minFrames = plays ? playMin : capMin;
        info.maxFrames = plays ? playMax : capMax;
    }
    // Taken before the sort below, so this is the first usable rate in the order of kAlsaRates and
    // not the lowest. The list is not empty here, as a direction without rates counts as unusable.
    info.rate = info.rates.front();
    // The clamp needs minFrames not above maxFrames, which both branches above ensure.
    info.frames = std::clamp(kAlsaDefaultFrames, info.minFrames, info.maxFrames);
    std::sort(info.rates.begin(), info.rates.end());
    return true;
}

std::vector<std::string> AlsaDevice::cardSnapshot()
{
    alsaSilence();
    std::vector<std::string> cards;
    // Starting from -1 asks for the first card; the library sets -1 again after the last one.
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0)
        cards.push_back(std::to_string(card) + ":" + alsaCardText(card, false));
    return cards;
}

std::vector<AlsaPcmInfo> AlsaDevice::listPcms(const std::function<bool(const std::string&)>& skip)
{
    alsaSilence();
    std::vector<AlsaPcmInfo> list;
    AlsaPcmInfo info;
    // A name that skip claims is not opened. It is still listed, with its key set and the
    // remaining fields from query at their defaults, so the caller can match it by key.
    auto ask = [&](const std::string& name) {
        if (!skip || !skip(name))
            return query(name, info);
        info = AlsaPcmInfo();
        info.key = name;
        return true;
    };
    if (ask("default")) {
        info.displayName = "ALSA Default";
        list.push_back(info);
    }
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        const std::string ctlName = "hw:" + std::to_string(card);
        // A card whose control does not open is passed over; the others are still listed.
        if (snd_ctl_open(&ctl, ctlName.c_str(), SND_CTL_NONBLOCK) < 0)
            continue;
        const std::string cardName = alsaCardText(card, false);
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            // The PCM's own name, from whichever direction answers.
            std::string pcmName;
            snd_pcm_info_t* pcm = nullptr;
            snd_pcm_info_alloca(&pcm);
            for (snd_pcm_stream_t stream : { SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE }) {
                // The structure carries both the question and the answer, so device, subdevice and
                // direction are set again for each round.
                snd_pcm_info_set_device(pcm, unsigned(device));
                snd_pcm_info_set_subdevice(pcm, 0);
                snd_pcm_info_set_stream(pcm, stream);
                if (pcmName.empty() && snd_ctl_pcm_info(ctl, pcm) >= 0)
                    pcmName = snd_pcm_info_get_name(pcm);
            }
            const std::string name = ctlName + "," + std::to_string(device);
            // A PCM that takes neither direction at the moment is left out of the list.
            if (!ask(name))
                continue;
            // When the PCM has no name or repeats the card's, the card name stands alone;
            // otherwise the two are joined as "Card: PCM".
            info.displayName = pcmName.empty() || pcmName == cardName ? cardName : cardName + ": " + pcmName;
            list.push_back(info);
        }
        snd_ctl_close(ctl);
    }
    return list;
}

AlsaDevice::AlsaDevice(const AlsaPcmInfo& pcm, std::shared_ptr<const AlsaConfig> configuration)
    : ThreadedDevice(pcm.displayName.c_str(), "ALSA", kTransportOther, pcm.captureChannels, pcm.playbackChannels,
                     pcm.rate, pcm.minFrames, pcm.maxFrames, pcm.frames),
      info(pcm),
      config(std::move(configuration))
{
    // The formats are the rates the PCM takes, each with its channel count.
    const Scope sides[2] = { Scope::Input, Scope::Output };
    const uint32_t counts[2] = { pcm.captureChannels, pcm.playbackChannels };
    for (int s = 0; s < 2; ++s) {
        // A side without channels gets no format list.
        if (!counts[s])
            continue;
        std::vector<StreamFormat> formats;
        for (double r : pcm.rates)
            formats.push_back(floatFormat(r, counts[s]));
        // The size is given in bytes, not in formats.
        define(sides[s], prop::kPhysicalFormats, formats.data(), uint32_t(formats.size() * sizeof(StreamFormat)),
               false);
    }
}

AlsaDevice::~AlsaDevice()
{
    // Stopped here because, once this destructor is done, the base class can no longer reach this
    // class's overrides or its handles.
    stop();
}

// Opens and configures one direction and hands out the handle only on success; on failure the
// handle is closed and result is left as it was.
bool AlsaDevice::openStream(bool isCapture, void*& result)
{
    snd_pcm_t* handle = nullptr;
    const snd_pcm_stream_t stream = isCapture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    if (alsaOpen(&handle, info.openName, stream, SND_PCM_NONBLOCK, config.get()) < 0)
        return false;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_uframes_t period = cycleFrames();
    // The "near" calls below write the sizes the PCM grants back into period and buffer. With
    // cycles of 512 frames the request is a period of 512 and a buffer of 1024.
    snd_pcm_uframes_t buffer = period * kAlsaPeriods;
    unsigned int rate = unsigned(cycleRate());
    const uint32_t channels = isCapture ? inputChannels() : outputChannels();
    // Each call narrows what the later ones can choose from, and the last one installs the
    // configuration. The rate is asked for exactly, so an unsupported one fails here.
    bool ok = snd_pcm_hw_params_any(handle, hw) >= 0 &&
              snd_pcm_hw_params_set_access(handle, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
              snd_pcm_hw_params_set_format(handle, hw, SND_PCM_FORMAT_FLOAT) >= 0 &&
              snd_pcm_hw_params_set_channels(handle, hw, channels) >= 0 &&
              snd_pcm_hw_params_set_rate(handle, hw, rate, 0) >= 0 &&
              snd_pcm_hw_params_set_period_size_near(handle, hw, &period, nullptr) >= 0 &&
              snd_pcm_hw_params_set_buffer_size_near(handle, hw, &buffer) >= 0 && snd_pcm_hw_params(handle, hw) >= 0;
    if (ok && !isCapture) {
        // Playback starts once its buffer holds what the cycles wrote ahead.
        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        // The threshold uses the granted buffer: 1024 less a cycle of 512 makes playback start at
        // 512 queued frames.
        ok = snd_pcm_sw_params_current(handle, sw) >= 0 &&
             snd_pcm_sw_params_set_start_threshold(handle, sw, buffer - cycleFrames()) >= 0 &&
             snd_pcm_sw_params(handle, sw) >= 0;
    }
    if (!ok || snd_pcm_prepare(handle) < 0) {
        snd_pcm_close(handle);
        return false;
    }
    result = handle;
    return true;
}

void AlsaDevice::closeStreams()
{
    // Goes over the addresses of the members so that each can be set to null, which makes a second
    // call do nothing.
    for (void** h : { &playback, &capture }) {
        if (!*h)
            continue;
        // Drops what is still queued instead of playing it out, so closing does not wait.
        snd_pcm_drop(static_cast<snd_pcm_t*>(*h));
        snd_pcm_close(static_cast<snd_pcm_t*>(*h));
        *h = nullptr;
    }
}

int32_t AlsaDevice::startIO()
{
    // Capture is opened only when the input stream is marked as used, so an unused input does not
    // occupy the PCM.
    uint32_t captureUsed = 0;
    readValue(Scope::Input, prop::kStreamUsage, &captureUsed, 4);
    if (outputChannels() > 0 && !openStream(false, playback))
        return kDeviceFailed;
    // Playback may already be open at this point, so a failure here has to close it.
    if (inputChannels() > 0 && captureUsed && !openStream(true, capture)) {
        closeStreams();
        return kDeviceFailed;
    }
    // Happens, for example, when a device has only inputs and none is in use: there would be
    // nothing to pace the loop.
    if (!playback && !capture)
        return kDeviceFailed;
    // One period of silence ahead, so the first cycle's output has room.
    if (playback) {
        // The vector counts samples and the write counts frames: 512 frames in stereo are 1024
        // floats.
        std::vector<float> silence(size_t(cycleFrames()) * outputChannels(), 0.0f);
        snd_pcm_writei(static_cast<snd_pcm_t*>(playback), silence.data(), cycleFrames());
    }
    // Playback starts by its threshold, while capture is started explicitly, after the silence is
    // queued.
    if (capture && snd_pcm_start(static_cast<snd_pcm_t*>(capture)) < 0) {
        closeStreams();
        return kDeviceFailed;
    }
    // Reset before the thread exists, since the loop adds to it.
    periods.store(0);
    startThread();
    return kNoError;
}

void AlsaDevice::stopIO()
{
    // The thread must be gone first, because the loop reads and writes through the handles closed
    // next.
    stopThread();
    closeStreams();
}

// An xrun is counted, told as an overload and recovered from; any other
// failure ends the device.
bool AlsaDevice::recover(void* handle, long error)
{
    auto* pcm = static_cast<snd_pcm_t*>(handle);
    // A suspended stream is treated as an xrun too, since sound was interrupted either way.
    if (error == -EPIPE || error == -ESTRPIPE) {
        xruns.fetch_add(1, std::memory_order_acq_rel);
        notify(Scope::Global, prop::kOverload);
    }
    // The last argument keeps the library from printing a message. Errors it cannot handle come
    // back negative.
    if (snd_pcm_recover(pcm, int(error), 1) < 0)
        return false;
    // Recovery can leave capture prepared but not running, so it is started again. If it was
    // resumed instead, the start fails but the state shows that it runs. Playback needs no such
    // step, as further writes bring it to its threshold.
    if (pcm == capture)
        return snd_pcm_start(pcm) >= 0 || snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING;
    return true;
}

void AlsaDevice::loop()
{
    auto* out = static_cast<snd_pcm_t*>(playback);
    auto* in = static_cast<snd_pcm_t*>(capture);
    const uint32_t frames = cycleFrames();
    // Sample time grows by one cycle per round; frames lost in an xrun are not added.
    uint64_t counted = 0;
    while (!stopping()) {
        // The input of the cycle first: its arrival paces a capture-only device.
        if (in && inputList().count) {
            // Samples are interleaved, so the first buffer holds all channels.
            auto* data = static_cast<float*>(inputList().buffers[0].data);
            uint32_t done = 0;
            while (done < frames && !stopping()) {
                // A read may return fewer frames than asked. After 200 of 512 stereo frames, the
                // next read asks for 312 and stores them from float 400 on.
                snd_pcm_sframes_t n = snd_pcm_readi(in, data + size_t(done) * inputChannels(), frames - done);
                if (n == -EAGAIN) {
                    // The wait has a time limit, so a silent PCM cannot keep the thread from
                    // noticing a stop.
                    snd_pcm_wait(in, kAlsaWaitMs);
                    continue;
                }
                if (n < 0) {
                    if (!recover(in, n)) {
                        markLost();
                        return;
                    }
                    // What was read before the error is kept, and the cycle is filled up from
                    // there.
                    continue;
                }
                done += uint32_t(n);
            }
        }
        // A stop can end the read early, and a cycle must not run on partly filled input.
        if (stopping())
            break;
        TimeStamp stamp;
        // Taken after the input has arrived and just before the cycle runs.
        stamp.hostNanos = platform::sys::currentClock().nowNanos();
        stamp.sampleTime = double(counted);
        runCycle(stamp);
        if (out && outputList().count) {
            const auto* data = static_cast<const float*>(outputList().buffers[0].data);
            uint32_t done = 0;
            while (done < frames && !stopping()) {
                // Same scheme as the read: the full buffer makes this wait, which paces a device
                // that only plays.
                snd_pcm_sframes_t n = snd_pcm_writei(out, data + size_t(done) * outputChannels(), frames - done);
                if (n == -EAGAIN) {
                    snd_pcm_wait(out, kAlsaWaitMs);
                    continue;
                }
                if (n < 0) {
                    if (!recover(out, n)) {
                        // The device cannot go on, so the thread ends by itself; the handles stay
                        // open until closeStreams.
                        markLost();
                        return;
                    }
                    continue;
                }
                done += uint32_t(n);
            }
        }
        counted += frames;
        periods.fetch_add(1, std::memory_order_acq_rel);
    }
}

#else

// Gives the same answer as text that could not be loaded.
std::shared_ptr<const AlsaConfig> AlsaConfig::fromText(const std::string&)
{
    return nullptr;
}

AlsaConfig::~AlsaConfig() = default;

bool AlsaDevice::available()
{
    return false;
}

bool AlsaDevice::query(const std::string&, AlsaPcmInfo&, const AlsaConfig*)
{
    return false;
}

std::vector<AlsaPcmInfo> AlsaDevice::listPcms(const std::function<bool(const std::string&)>&)
{
    return {};
}

std::vector<std::string> AlsaDevice::cardSnapshot()
{
    return {};
}

// Has a fixed shape of no inputs and two outputs at 44100; of the given PCM only its display name
// reaches the base class.
AlsaDevice::AlsaDevice(const AlsaPcmInfo& pcm, std::shared_ptr<const AlsaConfig> configuration)
    : ThreadedDevice(pcm.displayName.c_str(), "ALSA", kTransportOther, 0, 2, 44100, kAlsaMinFrames, kAlsaMaxFrames,
                     kAlsaDefaultFrames),
      info(pcm),
      config(std::move(configuration))
{
}

AlsaDevice::~AlsaDevice() = default;

int32_t AlsaDevice::startIO()
{
    // Fails without starting a thread, so stopIO and loop have nothing to do.
    return kDeviceFailed;
}

void AlsaDevice::stopIO() {}

void AlsaDevice::loop() {}

#endif

} // namespace platform::audio
