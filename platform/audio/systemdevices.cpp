// The default list of devices and the watcher that keeps it current: the
// only part of the system that knows its backends.
#include "platform/audio/alsadevice.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/jackdevice.h"
#include "platform/audio/nulldevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform::audio {

namespace {

constexpr const char* kJackKey = "jack";

std::string defaultClientName()
{
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                           : "Brisel";
}

} // namespace

void System::rebuild()
{
    std::vector<std::shared_ptr<Device>> next;
    auto reuse = [&](const std::string& key) -> std::shared_ptr<Device> {
        for (auto& d : devices)
            if (!d->isLost() && d->key() == key)
                return d;
        return nullptr;
    };
    auto add = [&](std::shared_ptr<Device> d) {
        if (d->deviceId == 0)
            d->deviceId = nextId++;
        next.push_back(std::move(d));
    };
    std::shared_ptr<Device> jack = reuse(kJackKey);
    if (!jack)
        jack = JackDevice::connect(clientName.empty() ? defaultClientName() : clientName);
    if (jack)
        add(jack);
    wantJack.store(!jack && JackDevice::available(), std::memory_order_release);
    // A PCM of ours that runs cannot be asked again (hardware opens once);
    // a card that went takes its device's PCM with it, which the device
    // then tells itself.
    auto running = [&](const std::string& key) {
        std::shared_ptr<Device> d = reuse(key);
        return d && d->isRunning();
    };
    for (const AlsaPcmInfo& info : AlsaDevice::listPcms(running)) {
        std::shared_ptr<Device> d = reuse(info.key);
        add(d ? d : std::make_shared<AlsaDevice>(info));
    }
    std::shared_ptr<Device> null = reuse(kNullDeviceName);
    add(null ? null : std::make_shared<NullDevice>());
    for (auto& d : devices)
        if (std::find(next.begin(), next.end(), d) == next.end()) {
            d->applyLost();
            retired.push_back(d);
        }
    devices = std::move(next);
}

void System::watch()
{
    std::vector<std::string> cards = AlsaDevice::cardSnapshot();
    std::unique_lock<std::mutex> hold(watchLock);
    while (!watchQuit) {
        watchWake.wait_for(hold, std::chrono::milliseconds(kWatchMillis));
        if (watchQuit)
            break;
        hold.unlock();
        std::vector<std::string> now = AlsaDevice::cardSnapshot();
        if (now != cards) {
            cards = std::move(now);
            markChanged();
        }
        if (wantJack.load(std::memory_order_acquire) && JackDevice::serverAnswers()) {
            wantJack.store(false, std::memory_order_release);
            markChanged();
        }
        hold.lock();
    }
}

} // namespace platform::audio
