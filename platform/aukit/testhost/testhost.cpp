/*
 * Drives a unit, and optionally its view, through their entry points by filling in a ComponentCall
 * for each request, the way a host would. Initialising sizes one sample buffer per output channel,
 * rendering fills those buffers or collects the unit's own pointers, and the accessors then read
 * the result. So the order is open, initialise, render, read; closing drops the buffers.
 * Separately, a scoped temporary home redirects the XDG config and data folders for as long as it
 * lives, and clears away homes left by ended processes.
 */
#include "platform/aukit/testhost/testhost.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::aukit {

TestHost::TestHost(ComponentEntry entry, const ComponentDescription& description)
    : UnitHost(entry, description)
{
}

// The view goes first because it was created with a handle to the unit, which must still exist
// while the view shuts down.
TestHost::~TestHost()
{
    closeView();
    close();
}

void TestHost::setIdentity(const std::string& bundleIdentifier, const std::string& version, const std::string& vendor)
{
    HostIdentity id;
    id.bundleIdentifier = bundleIdentifier;
    id.version = version;
    id.vendor = vendor;
    id.canDo = { "editFile", "openFileSelector", "KorvelundRewireSlaveMode" };
    setHostIdentity(id);
}

// `rendered` holds pointers into `outputs`, so both are emptied together. With `outputs` empty, a
// later render answers kUninitialized until the unit is initialised again.
Status TestHost::close()
{
    outputs.clear();
    rendered.clear();
    return UnitHost::close();
}

// Opens in two steps: the first call makes the view instance and fills its storage, the second
// attaches it to the open unit and the host window. One view at a time; a second request fails
// without touching the first.
Status TestHost::openView(ComponentEntry viewEntryPoint, uint64_t hostWindow, float x, float y)
{
    if (!isOpen())
        return kUninitialized;
    if (isViewOpen() || !viewEntryPoint)
        return kGenericFailure;
    ComponentCall o;
    o.selector = kSelectOpen;
    o.instance = &viewInstance;
    Status s = viewEntryPoint(&o, nullptr);
    // An entry that reports success but leaves no storage still counts as a failure. `viewEntry`
    // has not been assigned at this point, so clearing the storage is the whole cleanup.
    if (s != kNoErr || !viewInstance.storage) {
        viewInstance.storage = nullptr;
        return s != kNoErr ? s : kGenericFailure;
    }
    viewEntry = viewEntryPoint;
    ComponentCall create;
    create.selector = kSelectCreateView;
    create.unit = unit();
    create.window = hostWindow;
    create.x = x;
    create.y = y;
    s = viewEntry(&create, viewInstance.storage);
    // The instance already exists here, so a failed creation has to close it. The caller gets the
    // creation's status, not that of the close.
    if (s != kNoErr)
        closeView();
    return s;
}

Status TestHost::closeView()
{
    if (!isViewOpen())
        return kNoErr;
    ComponentCall c;
    c.selector = kSelectClose;
    c.instance = &viewInstance;
    Status s = viewEntry(&c, viewInstance.storage);
    // Cleared whatever the entry answered, so a failed close is not tried a second time by the
    // destructor.
    viewInstance.storage = nullptr;
    return s;
}

// Buffers are laid out only after the unit has initialised, from the formats it then reports. Two
// stereo outputs at 1156 frames give two entries of two 1156-float vectors, with a matching
// pointer for each channel in `rendered`. An output whose format cannot be read gets no channels.
Status TestHost::initialize()
{
    Status s = UnitHost::initialize();
    if (s != kNoErr)
        return s;
    uint32_t maxFrames = 0;
    uint32_t size = 4;
    getProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, &maxFrames, size);
    const uint32_t n = elementCount(kScopeOutput);
    outputs.assign(n, {});
    rendered.assign(n, {});
    for (uint32_t e = 0; e < n; ++e) {
        StreamFormat f;
        if (streamFormat(kScopeOutput, e, f) == kNoErr)
            outputs[e].assign(f.channelsPerFrame, std::vector<float>(maxFrames, 0.0f));
        for (const std::vector<float>& channel : outputs[e])
            rendered[e].push_back(channel.data());
    }
    return kNoErr;
}

// A failed query reads as no elements.
uint32_t TestHost::elementCount(uint32_t scope)
{
    uint32_t n = 0;
    uint32_t size = 4;
    return getProperty(kPropertyElementCount, scope, 0, &n, size) == kNoErr ? n : 0;
}

Status TestHost::streamFormat(uint32_t scope, uint32_t element, StreamFormat& format)
{
    uint32_t size = sizeof format;
    return getProperty(kPropertyStreamFormat, scope, element, &format, size);
}

Status TestHost::setStreamFormat(uint32_t scope, uint32_t element, const StreamFormat& format)
{
    return setProperty(kPropertyStreamFormat, scope, element, &format, sizeof format);
}

std::vector<uint32_t> TestHost::layoutTags(uint32_t element, Status* status)
{
    uint32_t size = 0;
    bool writable = false;
    Status s = getPropertyInfo(kPropertySupportedLayoutTags, kScopeOutput, element, size, writable);
    std::vector<uint32_t> tags;
    if (s == kNoErr) {
        // The size is in bytes and a tag takes four: 12 bytes make room for 3 tags.
        tags.resize(size / 4);
        s = getProperty(kPropertySupportedLayoutTags, kScopeOutput, element, tags.data(), size);
        if (s != kNoErr)
            tags.clear();
    }
    if (status)
        *status = s;
    return tags;
}

Status TestHost::sendMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t offset)
{
    ComponentCall c;
    c.selector = kSelectMidiEvent;
    c.midi[0] = status;
    c.midi[1] = data1;
    c.midi[2] = data2;
    c.offset = offset;
    return call(c);
}

Status TestHost::startNote(uint32_t group, float pitch, float velocity, uint32_t offset, uint32_t& noteId)
{
    NoteParams p;
    p.pitch = pitch;
    p.velocity = velocity;
    ComponentCall c;
    c.selector = kSelectStartNote;
    c.group = group;
    c.noteId = &noteId;
    c.offset = offset;
    c.note = &p;
    return call(c);
}

Status TestHost::stopNote(uint32_t group, uint32_t noteId, uint32_t offset)
{
    ComponentCall c;
    c.selector = kSelectStopNote;
    c.group = group;
    c.noteIdIn = noteId;
    c.offset = offset;
    return call(c);
}

Status TestHost::setParameter(uint32_t id, float value)
{
    ComponentCall c;
    c.selector = kSelectSetParameter;
    c.id = id;
    c.value = value;
    return call(c);
}

Status TestHost::getParameter(uint32_t id, float& value)
{
    ComponentCall c;
    c.selector = kSelectGetParameter;
    c.id = id;
    c.valueOut = &value;
    return call(c);
}

// Renders the outputs one after another, up to `readElements`, all with the same time stamp. The
// first failing output ends the call, and the time then does not advance.
Status TestHost::render(uint32_t frames, float fill)
{
    if (outputs.empty())
        return kUninitialized;
    std::vector<AudioBuffer>& buffers = renderBuffers;
    for (uint32_t e = 0; e < outputs.size() && e < readElements; ++e) {
        auto& channels = outputs[e];
        buffers.assign(channels.size(), AudioBuffer {});
        for (size_t ch = 0; ch < channels.size(); ++ch) {
            // More frames than the buffer holds makes it grow, which may move its samples; the
            // pointers in `rendered` are therefore taken again after the call.
            if (channels[ch].size() < frames)
                channels[ch].resize(frames);
            // Prefilling with a known value lets a caller tell samples the unit wrote from those
            // it left alone. When unit buffers are read, the data pointers stay null instead,
            // leaving the unit to put in its own.
            if (!readsUnitBuffers) {
                std::fill(channels[ch].begin(), channels[ch].end(), fill);
                buffers[ch].data = channels[ch].data();
            }
            buffers[ch].bytes = uint32_t(frames * sizeof(float));
        }
        BufferList list;
        list.count = uint32_t(buffers.size());
        list.buffers = buffers.data();
        uint32_t flags = 0;
        ComponentCall c;
        c.selector = kSelectRender;
        c.element = e;
        c.renderFlags = &flags;
        c.time = &time;
        c.frames = frames;
        c.buffers = &list;
        Status s = call(c);
        if (s != kNoErr)
            return s;
        // Takes the pointer as the unit left it, which may differ from the one passed in. A null
        // one falls back to the host's buffer.
        for (size_t ch = 0; ch < channels.size() && ch < rendered[e].size(); ++ch)
            rendered[e][ch] = buffers[ch].data ? buffers[ch].data : channels[ch].data();
    }
    time.sampleTime += frames;
    // Idle work belongs to the main thread. A render from another thread leaves it undone, so the
    // main thread has to call idle() itself. Here the idle status becomes the result of the
    // render.
    if (std::this_thread::get_id() == mainThread)
        return idle();
    return kNoErr;
}

Status TestHost::idle()
{
    if (!isOpen())
        return kUninitialized;
    ComponentCall c;
    c.selector = kSelectIdle;
    return call(c);
}

uint32_t TestHost::outputChannels(uint32_t element) const
{
    return element < outputs.size() ? uint32_t(outputs[element].size()) : 0;
}

// Reads the host's own buffer, so samples a unit kept in its own memory show up only through
// outputData(). Indexes out of range throw std::out_of_range.
const std::vector<float>& TestHost::output(uint32_t element, uint32_t channel) const
{
    return outputs.at(element).at(channel);
}

const float* TestHost::outputData(uint32_t element, uint32_t channel) const
{
    return rendered.at(element).at(channel);
}

// The property's value is a pointer to a heap object that passes to the caller, hence the move and
// the delete. `state` keeps its old contents if the call fails or hands back no object.
Status TestHost::saveState(SavedState& state)
{
    SavedState* made = nullptr;
    uint32_t size = sizeof made;
    Status s = getProperty(kPropertySavedState, kScopeGlobal, 0, &made, size);
    if (s == kNoErr && made) {
        state = std::move(*made);
        delete made;
    }
    return s;
}

Status TestHost::restoreState(const SavedState& state)
{
    // The value handed over is the pointer itself, so its address and size are passed, not those
    // of the state. The state remains the caller's.
    const SavedState* p = &state;
    return setProperty(kPropertySavedState, kScopeGlobal, 0, &p, sizeof p);
}

namespace {

constexpr const char* kHomePrefix = "aukit-home-";

// The homes of test processes that were killed or crashed went without their
// destructor: each is named with its process, and the first home made in a
// folder removes there those whose process has ended.
void sweepHomesOfEndedProcesses(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Only the first caller for a folder gets past this, so each folder is scanned at most
        // once per process.
        if (!swept.insert(folder).second)
            return;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> ended;
    const size_t prefix = strlen(kHomePrefix);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix, kHomePrefix) != 0)
            continue;
        // Accepts only digits between the prefix and the next dash. In "aukit-home-4242-a1B2c3"
        // the prefix is 11 characters, the dash is at 15, and the owner is 4242. At most nine
        // digits keep the number within pid_t.
        const size_t dash = name.find('-', prefix);
        if (dash == std::string::npos || dash == prefix
            || name.find_first_not_of("0123456789", prefix) != dash || dash - prefix > 9)
            continue;
        const pid_t owner = pid_t(std::stol(name.substr(prefix, dash - prefix)));
        // Signal 0 only asks whether the process exists. Just ESRCH proves it gone; a refusal for
        // lack of permission means it is still running, so its home stays. Zero is excluded
        // because kill would take it as the caller's own process group.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH)
            ended.push_back(folder + "/" + name);
    }
    closedir(dir);
    // Removal waits until the folder has been read and closed, so entries do not vanish during the
    // listing. A home that cannot be removed is skipped.
    for (const std::string& home : ended) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
}

} // namespace

TemporaryHome::TemporaryHome()
{
    // A TMPDIR an earlier test left behind may be gone: /tmp then.
    const char* tmp = getenv("TMPDIR");
    for (const std::string& folder : { std::string(tmp && *tmp == '/' ? tmp : "/tmp"), std::string("/tmp") }) {
        sweepHomesOfEndedProcesses(folder);
        std::string pattern = folder + "/" + kHomePrefix + std::to_string(getpid()) + "-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (mkdtemp(buffer.data())) {
            root = buffer.data();
            break;
        }
    }
    // Copies the old values before anything is set, since setenv may invalidate what getenv
    // returned. The flag keeps a variable that was unset apart from one set to an empty string.
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME" }) {
        const char* old = getenv(name);
        saved.push_back({ name, { old != nullptr, old ? old : "" } });
    }
    // With no folder made, the environment stays as it was.
    if (root.empty())
        return;
    mkdir(configHome().c_str(), 0700);
    mkdir(dataHome().c_str(), 0700);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
}

// Puts the variables back before deleting the folder, so they do not point at a home that is
// already gone.
TemporaryHome::~TemporaryHome()
{
    for (const auto& [name, old] : saved) {
        if (old.first)
            setenv(name.c_str(), old.second.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    if (!root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
}

} // namespace platform::aukit
