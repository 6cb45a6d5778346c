#pragma once
#include "platform/audio/audiodevice.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

// An alsa-lib configuration: the system's own, with text of our own on top
// (tests define PCMs that need no kernel module). Null from fromText when
// the text does not parse or ALSA is not built in.
class AlsaConfig
{
public:
    static std::shared_ptr<const AlsaConfig> fromText(const std::string& text);
    ~AlsaConfig();
    AlsaConfig(const AlsaConfig&) = delete;
    AlsaConfig& operator=(const AlsaConfig&) = delete;
    void* tree() const { return top; } // snd_config_t, kept out of this header

private:
    AlsaConfig() = default;
    void* top = nullptr;
};

// What one PCM offers, as alsa-lib answers for it: its channels each way
// (0: that direction does not open), the standard rates it takes without
// conversion, and its period sizes.
struct AlsaPcmInfo
{
    // Unique among the devices: the name asked ("default", "hw:1,0").
    std::string key;
    // What is opened to run it: a hardware PCM through its "plughw" twin,
    // which converts the float samples to the card's own format.
    std::string openName;
    std::string displayName;
    uint32_t playbackChannels = 0;
    uint32_t captureChannels = 0;
    std::vector<double> rates;
    double rate = 0;
    uint32_t minFrames = 0;
    uint32_t maxFrames = 0;
    uint32_t frames = 0;
};

// Limits on what a query takes from a PCM that accepts almost anything.
constexpr uint32_t kAlsaMaxChannels = 64;
constexpr uint32_t kAlsaMinFrames = 16;
constexpr uint32_t kAlsaMaxFrames = 8192;
constexpr uint32_t kAlsaDefaultFrames = 512;
// The rates a query tries, in the order a device prefers them.
constexpr double kAlsaRates[] = { 44100, 48000, 88200, 96000, 176400, 192000, 32000, 22050 };

// An ALSA device: one PCM with its playback side as the outputs and its
// capture side as the inputs, float samples, a thread of its own that the
// device's periods pace. The capture side opens only while its stream is
// in use ('suse'). Xruns are recovered from, counted and told as 'over';
// a PCM that fails for good makes the device lost.
class AlsaDevice : public ThreadedDevice
{
public:
    explicit AlsaDevice(const AlsaPcmInfo& info, std::shared_ptr<const AlsaConfig> config = nullptr);
    ~AlsaDevice() override;

    static bool available();
    // Asks alsa-lib about one PCM; false when it opens in neither direction.
    // A hardware name ("hw:C,D") is asked as it is and opened as "plughw:C,D".
    static bool query(const std::string& name, AlsaPcmInfo& info, const AlsaConfig* config = nullptr);
    // "default", then every PCM of every card, as ALSA lists them. A PCM
    // that skip answers true for is listed by its key alone, unasked (one
    // that runs cannot be opened a second time).
    static std::vector<AlsaPcmInfo> listPcms(const std::function<bool(const std::string& key)>& skip = {});
    // The cards ALSA sees now, as "index:id" texts, for noticing a change.
    static std::vector<std::string> cardSnapshot();

    std::string key() const override { return info.key; }
    uint64_t periodsWritten() const { return periods.load(std::memory_order_acquire); }
    uint64_t xrunCount() const { return xruns.load(std::memory_order_acquire); }

protected:
    int32_t startIO() override;
    void stopIO() override;

private:
    void loop() override;
    bool openStream(bool capture, void*& handle);
    bool recover(void* handle, long error);
    void closeStreams();

    AlsaPcmInfo info;
    std::shared_ptr<const AlsaConfig> config;
    void* playback = nullptr; // snd_pcm_t
    void* capture = nullptr;
    std::atomic<uint64_t> periods { 0 };
    std::atomic<uint64_t> xruns { 0 };
};

} // namespace platform::audio
