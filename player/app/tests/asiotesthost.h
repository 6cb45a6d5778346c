#pragma once
// A driver host for tests: records what the driver tells it, and lets a test
// hold the buffer switch to play a host that falls behind.
#include "platform/audio/scripteddevice.h"
#include "platform/thread/semaphore.h"
#include "player/app/asiodriver.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

struct AsioTestHost
{
    static AsioTestHost*& current()
    {
        static AsioTestHost* host = nullptr;
        return host;
    }

    AsioTestHost()
    {
        current() = this;
        callbacks.bufferSwitch = nullptr;
        callbacks.sampleRateDidChange = [](double) {};
        callbacks.asioMessage = [](int32_t selector, int32_t, void*, double*) -> intptr_t {
            AsioTestHost* h = current();
            if (selector >= 0 && selector < 32)
                h->messages[selector].fetch_add(1);
            return selector == kAsioSupportsTimeInfo ? 1 : 0;
        };
        callbacks.bufferSwitchTimeInfo = [](AsioTime* time, int32_t half, int32_t) -> AsioTime* {
            AsioTestHost* h = current();
            h->lastHalf.store(half);
            if (h->holdNext.exchange(false)) {
                h->entered->signal();
                h->gate->waitFor(10000);
            }
            // What a host writes: a constant on every output it has.
            for (int32_t c = 0; c < int32_t(h->outputs.size()); ++c) {
                auto* out = static_cast<float*>(h->outputs[size_t(c)].buffers[half]);
                for (int32_t i = 0; out && i < h->frames; ++i)
                    out[i] = 0.5f + float(c);
            }
            h->switches.fetch_add(1);
            return time;
        };
    }
    ~AsioTestHost() { current() = nullptr; }

    int32_t message(int32_t selector) const { return messages[selector].load(); }

    // Buffers for the first n outputs.
    int32_t createBuffers(int32_t n, int32_t size)
    {
        frames = size;
        outputs.assign(size_t(n), AsioBufferInfo());
        for (int32_t i = 0; i < n; ++i)
            outputs[size_t(i)].channelNum = i;
        return asioCreateBuffers(outputs.data(), n, size, &callbacks);
    }

    AsioCallbacks callbacks;
    std::vector<AsioBufferInfo> outputs;
    int32_t frames = 0;
    std::atomic<int32_t> messages[32] = {};
    std::atomic<int32_t> switches { 0 };
    std::atomic<int32_t> lastHalf { -1 };
    std::atomic<bool> holdNext { false };
    std::unique_ptr<platform::thread::Semaphore> entered = platform::thread::Semaphore::create(0);
    std::unique_ptr<platform::thread::Semaphore> gate = platform::thread::Semaphore::create(0);
};

// Installs scripted devices as the system's list, and leaves the driver closed.
struct AsioTestDevices
{
    std::vector<std::shared_ptr<platform::audio::ScriptedDevice>> devices;

    platform::audio::ScriptedDevice* add(const platform::audio::ScriptedDevice::Script& script)
    {
        devices.push_back(std::make_shared<platform::audio::ScriptedDevice>(script));
        return devices.back().get();
    }
    void install()
    {
        std::vector<std::shared_ptr<platform::audio::Device>> list(devices.begin(), devices.end());
        platform::audio::System::instance().setDevices(list);
    }
    ~AsioTestDevices()
    {
        asioCloseAllDevices();
        platform::audio::System::instance().setDevices({});
    }
};

// Selects the driver of that list name and opens it.
inline int32_t asioTestOpen(const char* listName, AsioDriverInfo* info = nullptr)
{
    char name[32];
    for (int32_t i = 0; asioGetDriverName(i, name, 32) == 0; ++i)
        if (strcmp(name, listName) == 0) {
            asioSelectDriver(i);
            AsioDriverInfo scratch;
            return asioInit(info ? info : &scratch);
        }
    return -1;
}

// Bounded: the real-time thread consumes on its own time.
template <class F>
bool asioTestWait(F done, int64_t ms = 10000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}
