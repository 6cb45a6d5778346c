#pragma once
#include "platform/rewire/rewiresharedmemory.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::rewire {

class RWFrameSocket;

// A mixer for tests: listens on the library's socket, accepts one panel
// whose greeting carries the device's signature, creates the device's
// shared objects, sends messages to the panel and records the panel's, and
// posts requests as a mixer's device does. One thread of its own reads the
// socket; everything else is called from the test's thread.
class ReWireTestMixer
{
public:
    struct Options
    {
        std::string signature;
        std::string ipcName;
        int32_t channels = 2;
        int32_t frames = kDefaultFrames;
        int32_t events = kDefaultEvents;
    };
    struct Message
    {
        uint32_t signature = 0;
        uint32_t code = 0;
        uint32_t size = 0; // as the header says
        std::vector<uint8_t> bytes; // the whole message as it came
    };

    ReWireTestMixer();
    ~ReWireTestMixer();
    ReWireTestMixer(const ReWireTestMixer&) = delete;
    ReWireTestMixer& operator=(const ReWireTestMixer&) = delete;

    // Creates the shared objects and listens (a stale socket file is
    // replaced); false when either fails.
    bool start(const Options& options);
    // Closes the panel's connection and the socket and removes the objects.
    void stop();

    bool waitConnected(int64_t ms);
    bool isConnected();
    // Closes the panel's connection as a mixer that quits would.
    void dropConnection();

    // A message with the header filled in (total size = 12 + payload).
    bool send(uint32_t code, const void* payload = nullptr, uint32_t payloadBytes = 0);
    // A message exactly as given.
    bool sendRaw(const void* bytes, uint16_t size);
    bool sendAudioInfo(int32_t blockSize, float sampleRate);

    // Waits until `count` messages of the code have come; the last is copied.
    bool waitFor(uint32_t code, int64_t ms, int32_t count = 1, Message* last = nullptr);
    int32_t countReceived(uint32_t code);
    std::vector<Message> received();

    // One request: posted, performed within the time, outputs collected
    // into the buffers (may be null) and the served channels answered.
    bool request(const ReWireMixerRequest& request, int64_t timeoutMs, float* const* buffers = nullptr,
                 int32_t bufferCount = 0, uint32_t served[8] = nullptr);

    ReWireSharedMemory& memory() { return shared; }
    const std::string& socketPath() const { return path; }

private:
    void serve();
    void accept();
    void readClient();

    Options options;
    ReWireSharedMemory shared;
    std::string path;
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    std::unique_ptr<RWFrameSocket> client; // greeted and accepted
    std::unique_ptr<RWFrameSocket> candidate; // waiting for its greeting
    std::vector<Message> messages;
};

} // namespace platform::rewire
