#pragma once
#include "platform/aukit/component.h"
#include "platform/aukit/kittypes.h"
#include "platform/aukit/unithost.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// An in-process host that drives a unit through its component entry as a
// host does: identity, open, sample rate and maximum frames, initialise,
// elements, then blocks of MIDI, parameters and renders that read every
// output, then close. It owns one buffer per output channel.
// One thread, except sendMidi, which may come from one other thread.
namespace platform::aukit {

class TestHost : public UnitHost
{
public:
    TestHost(ComponentEntry entry, const ComponentDescription& description);
    ~TestHost(); // closes an open unit
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    static void setIdentity(const std::string& bundleIdentifier, const std::string& version, const std::string& vendor);

    Status close();
    // Initialises the unit and makes a buffer for every output channel.
    Status initialize();

    uint32_t elementCount(uint32_t scope);
    Status streamFormat(uint32_t scope, uint32_t element, StreamFormat& format);
    Status setStreamFormat(uint32_t scope, uint32_t element, const StreamFormat& format);
    // Empty when the element publishes none; the status says why.
    std::vector<uint32_t> layoutTags(uint32_t element, Status* status = nullptr);

    Status sendMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t offset);
    Status startNote(uint32_t group, float pitch, float velocity, uint32_t offset, uint32_t& noteId);
    Status stopNote(uint32_t group, uint32_t noteId, uint32_t offset);
    Status setParameter(uint32_t id, float value);
    Status getParameter(uint32_t id, float& value);

    // Renders the frames at the host's time, reads every output element into
    // the host's buffers (each pre-filled with `fill`) and moves time on.
    // Rendering on the thread that made the host, it then gives the unit its
    // idle call, as a host's main loop does between audio callbacks. After
    // the first render of a size it allocates nothing.
    Status render(uint32_t frames, float fill = 1.0f);
    // Whether render hands the unit no buffers and reads the unit's own, as
    // a host may (no fill, no copy), instead of its buffers pre-filled with
    // `fill` (the default: a test tells the samples the unit left alone).
    void setReadsUnitBuffers(bool reads) { readsUnitBuffers = reads; }
    // How many output elements render reads, from the first (all unless
    // set), as a host that plays only those; the others keep their last
    // frames.
    void setReadElements(uint32_t count) { readElements = count; }
    // The unit's main-thread idle call.
    Status idle();
    uint32_t outputChannels(uint32_t element) const;
    const std::vector<float>& output(uint32_t element, uint32_t channel) const;
    // The frames of the last render: the host's buffer, or the unit's when
    // the host reads those (valid until the next render).
    const float* outputData(uint32_t element, uint32_t channel) const;
    double sampleTime() const { return time.sampleTime; }

    // The unit's editor view: opens the view component through its entry and
    // has it build its contents in the host window (a native window id) at
    // the offset; closing destroys it. One view at a time.
    Status openView(ComponentEntry viewEntry, uint64_t hostWindow, float x = 0, float y = 0);
    Status closeView();
    bool isViewOpen() const { return viewInstance.storage != nullptr; }
    void* viewStorage() const { return viewInstance.storage; }

    Status saveState(SavedState& state);
    Status restoreState(const SavedState& state);

private:
    ComponentEntry viewEntry = nullptr;
    ComponentInstance viewInstance;
    TimeStamp time;
    std::vector<std::vector<std::vector<float>>> outputs; // element, channel, frame
    std::vector<AudioBuffer> renderBuffers;
    std::vector<std::vector<const float*>> rendered; // element, channel
    bool readsUnitBuffers = false;
    uint32_t readElements = UINT32_MAX;
    std::thread::id mainThread = std::this_thread::get_id();
};

// A temporary home for one test: XDG_CONFIG_HOME and XDG_DATA_HOME point
// into a fresh private folder, which is removed with what it holds, and the
// old values come back, when the object goes.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::string& path() const { return root; }
    std::string configHome() const { return root + "/config"; }
    std::string dataHome() const { return root + "/data"; }

private:
    std::string root;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

} // namespace platform::aukit
