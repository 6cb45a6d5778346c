#include "platform/audio/alsadevice.h"

#include "platform/audio/nulldevice.h"

#ifdef BRISEL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform::audio {

namespace {
constexpr uint32_t kAlsaMinFrames = 32;
constexpr uint32_t kAlsaMaxFrames = 4096;
constexpr uint32_t kAlsaFrames = 512;
constexpr uint32_t kAlsaChannels = 2;
} // namespace

AlsaDevice::AlsaDevice(std::string name, const char* displayName)
    : ThreadedDevice(displayName, "ALSA", kTransportOther, 0, kAlsaChannels, 44100, kAlsaMinFrames, kAlsaMaxFrames,
                     kAlsaFrames),
      pcmName(std::move(name))
{
}

AlsaDevice::~AlsaDevice()
{
    stop();
}

#ifdef BRISEL_HAVE_ALSA

bool AlsaDevice::available()
{
    return true;
}

bool AlsaDevice::canOpen(const char* name)
{
    snd_pcm_t* handle = nullptr;
    if (snd_pcm_open(&handle, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(handle);
    return true;
}

std::vector<std::shared_ptr<Device>> AlsaDevice::listPlayback()
{
    std::vector<std::shared_ptr<Device>> list;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        char* cardName = nullptr;
        if (snd_card_get_name(card, &cardName) < 0)
            continue;
        std::string display = cardName;
        free(cardName);
        char pcm[32];
        snprintf(pcm, sizeof pcm, "plughw:%d,0", card);
        if (canOpen(pcm))
            list.push_back(std::make_shared<AlsaDevice>(pcm, display.c_str()));
    }
    return list;
}

int32_t AlsaDevice::startIO()
{
    snd_pcm_t* handle = nullptr;
    if (snd_pcm_open(&handle, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return kDeviceFailed;
    snd_pcm_uframes_t period = cycleFrames();
    int err = snd_pcm_set_params(handle, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, outputChannels(),
                                 unsigned(cycleRate()), 1, unsigned(double(period) * 2e6 / cycleRate()));
    if (err < 0) {
        snd_pcm_close(handle);
        return kDeviceFailed;
    }
    pcm = handle;
    periods.store(0);
    startThread();
    return kNoError;
}

void AlsaDevice::stopIO()
{
    stopThread();
    if (pcm) {
        snd_pcm_drop(static_cast<snd_pcm_t*>(pcm));
        snd_pcm_close(static_cast<snd_pcm_t*>(pcm));
        pcm = nullptr;
    }
}

void AlsaDevice::loop()
{
    auto* handle = static_cast<snd_pcm_t*>(pcm);
    uint64_t frames = 0;
    while (!stopping()) {
        TimeStamp stamp;
        stamp.hostNanos = framesToNanos(frames, cycleRate());
        stamp.sampleTime = double(frames);
        runCycle(stamp);
        const BufferList& out = outputList();
        const auto* data = static_cast<const float*>(out.count ? out.buffers[0].data : nullptr);
        snd_pcm_uframes_t left = cycleFrames();
        while (data && left && !stopping()) {
            snd_pcm_sframes_t n = snd_pcm_writei(handle, data, left);
            if (n < 0) {
                // An underrun is the hardware's overload report.
                if (n == -EPIPE)
                    notify(Scope::Global, prop::kOverload);
                if (snd_pcm_recover(handle, int(n), 1) < 0)
                    return;
                continue;
            }
            data += size_t(n) * outputChannels();
            left -= snd_pcm_uframes_t(n);
        }
        frames += cycleFrames();
        periods.fetch_add(1, std::memory_order_acq_rel);
    }
}

#else

bool AlsaDevice::available()
{
    return false;
}

bool AlsaDevice::canOpen(const char*)
{
    return false;
}

std::vector<std::shared_ptr<Device>> AlsaDevice::listPlayback()
{
    return {};
}

int32_t AlsaDevice::startIO()
{
    return kDeviceFailed;
}

void AlsaDevice::stopIO() {}

#endif

void System::useDefaultDevices()
{
    std::vector<std::shared_ptr<Device>> list = AlsaDevice::listPlayback();
    list.push_back(std::make_shared<NullDevice>());
    setDevices(std::move(list));
}

} // namespace platform::audio
