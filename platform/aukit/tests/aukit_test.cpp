/*
 * Runs a small ramp-writing unit through its component entry, mostly by way of TestHost, and
 * checks the statuses, render counts, samples and events that come back. RampUnit records what
 * reaches it, and its samples encode time, frame, element and channel, so a wrong value shows
 * where it came from. Tests that need a unit build their own host, open it, and initialise it
 * before rendering; rampOf then reaches the unit's records. The construction mode, host identity
 * and environment variables belong to the whole process, so the tests that change them restore or
 * clear them before they end.
 */
#include "platform/aukit/component.h"
#include "platform/aukit/musicdevice.h"
#include "platform/aukit/testhost/testhost.h"
#include "platform/sys/fpmode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace aukit = platform::aukit;

namespace {

// A unit with two stereo outputs that writes a ramp per element and records
// what the kit handed it.
class RampUnit : public aukit::MusicDevice
{
public:
    // Static because the failure has to be chosen before the host constructs the unit.
    static inline int constructionMode = 0; // 1 bad_alloc, 2 KitError, 3 runtime_error
    static inline int live = 0;

    explicit RampUnit(aukit::ComponentInstance* instance)
        : MusicDevice(instance, 0, 2)
    {
        if (constructionMode == 1)
            throw std::bad_alloc();
        if (constructionMode == 2)
            throw aukit::KitError { -4242 };
        if (constructionMode == 3)
            throw std::runtime_error("no");
        // Counted only once the throws are behind: no destructor runs for an object whose
        // constructor threw, so counting earlier would leave live too high.
        ++live;
        // Gives the unit parameters 0 to 3; the tests use 4 and 9 as ids that must be refused.
        Globals().useIndexedParameters(4);
    }
    ~RampUnit() override { --live; }

    // Fills both elements in one call, so the second can be read at the same time stamp without
    // another render. A sample is time + frame + 1000 * element + 100 * channel: at time 32, frame
    // 31 of element 1, channel 1 is 32 + 31 + 1000 + 100 = 1163.
    aukit::Status Render(uint32_t&, const aukit::TimeStamp& time, uint32_t frames) override
    {
        ++renders;
        // Sampled inside the render because the mode is expected to be on only here; the test
        // checks that it is off again afterwards.
        flushToZeroSeen = platform::sys::flushToZeroActive();
        for (uint32_t e = 0; e < 2; ++e) {
            aukit::OutputElement* out = GetOutput(e);
            // The channel buffers are written only after this succeeds. A refusal ends the whole
            // render, even if element 0 is already written.
            if (!out->prepareBuffer(frames))
                return aukit::kGenericFailure;
            for (uint32_t c = 0; c < out->channelCount(); ++c)
                for (uint32_t f = 0; f < frames; ++f)
                    out->channelBuffer(c)[f] = float(time.sampleTime) + f + 1000.0f * e + 100.0f * c;
        }
        return aukit::kNoErr;
    }
    void RenderSettingsChanged(double rate, uint32_t frames) override
    {
        // One entry per notification, so a test can count the calls as well as read the values.
        settings.push_back({ rate, frames });
    }
    aukit::Status HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t d1, uint8_t d2, uint32_t frame) override
    {
        midi.push_back({ status, channel, d1, d2, frame });
        return aukit::kNoErr;
    }

    void Idle() override { ++idles; }

    int renders = 0;
    int idles = 0;
    bool flushToZeroSeen = false;
    std::vector<std::pair<double, uint32_t>> settings;
    std::vector<std::array<uint32_t, 5>> midi;
};

// Turns the exception being handled into a status by rethrowing it, so it may run only inside a
// catch handler; with no current exception the bare throw would end the process. It knows only
// runtime_error, so the distinct statuses expected for bad_alloc and KitError have to come from
// the kit and not from here.
aukit::Status rampUnitException()
{
    try {
        throw;
    } catch (const std::runtime_error&) {
        return -77;
    } catch (...) {
        return aukit::kGenericFailure;
    }
}

aukit::Status rampUnitEntry(aukit::ComponentCall* call, void* storage)
{
    return aukit::dispatchEntry<RampUnit, aukit::MusicDevice>(call, storage, &rampUnitException);
}

aukit::ComponentDescription rampUnitDescription()
{
    aukit::ComponentDescription d;
    d.type = aukit::fourCharCode("aumu");
    d.subtype = aukit::fourCharCode("Ramp");
    d.manufacturer = aukit::fourCharCode("Test");
    return d;
}

// Valid only while the host is open and was made with rampUnitEntry, since the cast is unchecked.
// After close it gives null, and earlier results dangle.
RampUnit* rampOf(aukit::TestHost& host) { return static_cast<RampUnit*>(host.unit()); }

} // namespace

// Each failing mode must give its own status, leave the host closed and leave no live unit. The
// final open and close then show that the same entry works when nothing throws.
TEST(AukitEntry, ConstructionFailuresBecomeStatusesAndStoreNothing)
{
    struct Case
    {
        int mode;
        aukit::Status expected;
    } cases[] = { { 1, aukit::kOutOfMemory }, { 2, -4242 }, { 3, -77 } };
    for (const Case& c : cases) {
        RampUnit::constructionMode = c.mode;
        aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
        EXPECT_EQ(host.open(), c.expected) << c.mode;
        EXPECT_FALSE(host.isOpen());
        EXPECT_EQ(RampUnit::live, 0);
    }
    // The mode is static and would make later tests fail to open. The checks in the loop are
    // EXPECTs, which do not leave the test, so a failed one still lets this line run.
    RampUnit::constructionMode = 0;
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    EXPECT_EQ(host.open(), aukit::kNoErr);
    EXPECT_EQ(RampUnit::live, 1);
    EXPECT_EQ(host.close(), aukit::kNoErr);
    EXPECT_EQ(RampUnit::live, 0);
}

TEST(AukitEntry, AnUnknownExceptionWithoutTranslatorIsGenericFailure)
{
    try {
        throw 5;
    } catch (...) {
        // Called inside the handler because it examines the current exception. An int matches no
        // known exception type, and null means there is no translator to ask.
        EXPECT_EQ(aukit::statusOfCurrentException(nullptr), aukit::kGenericFailure);
    }
}

// Sends render calls by hand, because the selector, frame count and buffer list each have to be
// wrong in turn while the rest stays acceptable.
TEST(AukitRender, RefusesBeforeInitialiseAndBeyondTheMaximumFrames)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    ASSERT_EQ(host.setMaxFrames(256), aukit::kNoErr);
    aukit::ComponentCall c;
    aukit::AudioBuffer b[2];
    aukit::BufferList list { 2, b };
    aukit::TimeStamp t;
    c.selector = aukit::kSelectRender;
    c.time = &t;
    // 64 is within the maximum of 256, so the missing initialise is the only reason to refuse.
    c.frames = 64;
    c.buffers = &list;
    EXPECT_EQ(host.call(c), aukit::kUninitialized);
    ASSERT_EQ(host.initialize(), aukit::kNoErr);
    // One frame above the maximum of 256, the smallest count that must be refused.
    c.frames = 257;
    EXPECT_EQ(host.call(c), aukit::kTooManyFramesToProcess);
    // Both refusals must happen before the unit's own Render is reached.
    EXPECT_EQ(rampOf(host)->renders, 0);
    // The element is stereo, so one buffer does not match its two channels; 16 frames keeps the
    // size from being the cause.
    list.count = 1;
    c.frames = 16;
    EXPECT_EQ(host.call(c), aukit::kFormatNotSupported);
}

TEST(AukitRender, OneRenderPerTimeStampServesEveryElementUnderFlushToZero)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    ASSERT_EQ(host.initialize(), aukit::kNoErr);
    ASSERT_EQ(host.render(32), aukit::kNoErr);
    ASSERT_EQ(host.render(32), aukit::kNoErr);
    RampUnit* unit = rampOf(host);
    // Two blocks with two elements read in each would give 4 if every read rendered again; 2 shows
    // that the second element shares the first one's render.
    EXPECT_EQ(unit->renders, 2);
    EXPECT_TRUE(unit->flushToZeroSeen);
    // The mode is per thread, so it must be put back for the caller once the render returns.
    EXPECT_FALSE(platform::sys::flushToZeroActive());
    // The first block covers times 0 to 31, so the second starts at 32.
    EXPECT_EQ(host.output(0, 0)[0], 32.0f);
    EXPECT_EQ(host.output(1, 1)[31], 32.0f + 31 + 1000 + 100);
}

// A host that hands the unit no buffers reads the unit's own: the same
// frames, with nothing filled or copied into the host's buffers.
TEST(AukitRender, AHostWithoutBuffersReadsTheUnitsOwn)
{
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "the unit's buffers" : "the host's buffers");
        aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
        ASSERT_EQ(host.open(), aukit::kNoErr);
        ASSERT_EQ(host.initialize(), aukit::kNoErr);
        host.setReadsUnitBuffers(own);
        // After the second block the ramp starts at 32, so a 7 left by the fill cannot pass for a
        // rendered sample.
        ASSERT_EQ(host.render(32, 7.0f), aukit::kNoErr);
        ASSERT_EQ(host.render(32, 7.0f), aukit::kNoErr);
        for (uint32_t e = 0; e < 2; ++e)
            for (uint32_t c = 0; c < host.outputChannels(e); ++c) {
                const float* frames = host.outputData(e, c);
                ASSERT_NE(frames, nullptr);
                // Comparing addresses, not samples, tells whose memory was read, because both ways
                // deliver the same values.
                EXPECT_EQ(frames == host.output(e, c).data(), !own);
                for (uint32_t f = 0; f < 32; ++f)
                    ASSERT_EQ(frames[f], 32.0f + f + 1000.0f * e + 100.0f * c) << e << " " << c << " " << f;
                // The host's own buffer is neither filled nor written.
                if (own) {
                    EXPECT_EQ(host.output(e, c)[0], 0.0f);
                }
            }
    }
}

// A host that plays only the first element reads only that one: the unit
// still renders once a block, and the others keep their last frames.
TEST(AukitRender, AHostReadingTheFirstElementLeavesTheOthersAsTheyWere)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    ASSERT_EQ(host.initialize(), aukit::kNoErr);
    ASSERT_EQ(host.render(32), aukit::kNoErr);
    // Set between the two blocks, so element 1 has frames from the first block to keep.
    host.setReadElements(1);
    ASSERT_EQ(host.render(32), aukit::kNoErr);
    EXPECT_EQ(rampOf(host)->renders, 2);
    for (uint32_t c = 0; c < host.outputChannels(0); ++c)
        EXPECT_EQ(host.output(0, c)[5], 32.0f + 5 + 100.0f * c);
    // Still the block at time 0: frame 5 of channel 0 is 1005. A second read would give 1037, and
    // a fill alone 1.
    for (uint32_t c = 0; c < host.outputChannels(1); ++c)
        EXPECT_EQ(host.output(1, c)[5], 5 + 1000.0f + 100.0f * c);
}

// The idle call is the host's main thread between renders: the test host
// gives it after a render on its own thread, not after one on another.
TEST(AukitRender, TheIdleCallFollowsRendersOnTheHostsThreadOnly)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    aukit::ComponentCall can;
    can.selector = aukit::kSelectCanDo;
    // The selector travels in the 32-bit id field; going through uint16_t keeps a negative value
    // from being sign-extended. The yes or no answer comes back as the status, 1 or 0.
    can.id = uint32_t(uint16_t(aukit::kSelectIdle));
    EXPECT_EQ(host.call(can), 1);
    ASSERT_EQ(host.initialize(), aukit::kNoErr);
    RampUnit* unit = rampOf(host);
    ASSERT_EQ(host.render(32), aukit::kNoErr);
    EXPECT_EQ(unit->idles, 1);
    // The thread that built the host counts as its main thread, so this render must not bring an
    // idle call. EXPECT is used because ASSERT would only leave the lambda.
    std::thread audio([&] { EXPECT_EQ(host.render(32), aukit::kNoErr); });
    // The counters are plain ints, so they may be read only after the join.
    audio.join();
    EXPECT_EQ(unit->renders, 2);
    EXPECT_EQ(unit->idles, 1);
    EXPECT_EQ(host.idle(), aukit::kNoErr);
    EXPECT_EQ(unit->idles, 2);
}

TEST(AukitProperties, RenderSettingsReachTheUnitAtInitialiseAndNoChangeWhileInitialised)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    RampUnit* unit = rampOf(host);
    EXPECT_EQ(host.setSampleRate(48000.0), aukit::kNoErr);
    EXPECT_EQ(host.setMaxFrames(512), aukit::kNoErr);
    // One entry for each of the two setters; the ASSERT also guards the index below.
    ASSERT_EQ(unit->settings.size(), 2u);
    EXPECT_EQ(unit->settings[1], (std::pair<double, uint32_t>(48000.0, 512)));
    ASSERT_EQ(host.initialize(), aukit::kNoErr);
    // Initialising reports the settings once more, although nothing changed since the last call.
    EXPECT_EQ(unit->settings.size(), 3u);
    EXPECT_EQ(host.setSampleRate(96000.0), aukit::kInitialized);
    EXPECT_EQ(host.setMaxFrames(1024), aukit::kInitialized);
    // Zero is reported as a bad value even while the unit is initialised, unlike 1024 above, which
    // is refused for the state alone.
    EXPECT_EQ(host.setMaxFrames(0), aukit::kInvalidPropertyValue);
    aukit::StreamFormat f;
    ASSERT_EQ(host.streamFormat(aukit::kScopeOutput, 1, f), aukit::kNoErr);
    EXPECT_EQ(f.sampleRate, 48000.0);
    f.channelsPerFrame = 0;
    EXPECT_EQ(host.setStreamFormat(aukit::kScopeOutput, 1, f), aukit::kFormatNotSupported);
    // The unit has two outputs, so 1 is the last valid element.
    EXPECT_EQ(host.streamFormat(aukit::kScopeOutput, 2, f), aukit::kInvalidElement);
    EXPECT_EQ(host.uninitialize(), aukit::kNoErr);
    EXPECT_EQ(host.setSampleRate(96000.0), aukit::kNoErr);
    // The new rate arrives with the old maximum of 512: the 1024 refused earlier left no trace.
    EXPECT_EQ(unit->settings.back(), (std::pair<double, uint32_t>(96000.0, 512)));
}

TEST(AukitMidi, StatusIsSplitIntoKindAndChannelAndDataBytesAreIgnored)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    // 0x93 splits into kind 0x90 and channel 3. The unit is open but not initialised, and the
    // event is still delivered.
    EXPECT_EQ(host.sendMidi(0x93, 60, 100, 7), aukit::kNoErr);
    // 0x40 has its top bit clear, so it is a data byte and no status: accepted without an error,
    // but not passed on.
    EXPECT_EQ(host.sendMidi(0x40, 1, 2, 0), aukit::kNoErr);
    ASSERT_EQ(rampOf(host)->midi.size(), 1u);
    EXPECT_EQ(rampOf(host)->midi[0], (std::array<uint32_t, 5> { 0x90, 3, 60, 100, 7 }));
}

TEST(AukitState, RoundTripsParametersAndRefusesForeignOrShortState)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    ASSERT_EQ(host.setParameter(2, 0.25f), aukit::kNoErr);
    EXPECT_EQ(host.setParameter(4, 0.25f), aukit::kInvalidParameter);
    aukit::SavedState state;
    ASSERT_EQ(host.saveState(state), aukit::kNoErr);
    EXPECT_EQ(state.count("version"), 1u);
    // Moves the value away from the saved one; otherwise a restore that did nothing would pass.
    ASSERT_EQ(host.setParameter(2, 0.5f), aukit::kNoErr);
    EXPECT_EQ(host.restoreState(state), aukit::kNoErr);
    float v = 0;
    ASSERT_EQ(host.getParameter(2, v), aukit::kNoErr);
    EXPECT_EQ(v, 0.25f);

    // Each entry damages one thing in a good state, so a refusal can be traced to that damage.
    struct Case
    {
        const char* what;
        void (*spoil)(aukit::SavedState&);
    } cases[] = {
        { "no version", [](aukit::SavedState& s) { s.erase("version"); } },
        { "long version", [](aukit::SavedState& s) { s["version"].push_back(0); } },
        { "other subtype", [](aukit::SavedState& s) { s["subtype"][0] ^= 1; } },
        { "short data", [](aukit::SavedState& s) { s["data"].resize(3); } },
        { "count beyond data", [](aukit::SavedState& s) { s["data"].resize(s["data"].size() - 1); } },
    };
    for (const Case& c : cases) {
        // A fresh copy each time keeps one case's damage out of the next.
        aukit::SavedState spoilt = state;
        c.spoil(spoilt);
        EXPECT_EQ(host.restoreState(spoilt), aukit::kInvalidPropertyValue) << c.what;
    }
}

// Parts compare as numbers, so 10.0 is above 6.4.1 and 6.4.10 above 6.4.9, though plain text order
// says otherwise. A missing part counts as zero, which makes 1.0 equal to 1.
TEST(AukitHost, VersionTextsCompareByTheirNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        { "10.0", "6.4.1", 1 },
        { "6.4.1", "6.4.1", 0 },
        { "6.4", "6.4.1", -1 },
        { "6.5", "6.4.1", 1 },
        { "1.0", "1", 0 },
        { "", "1.0", -1 },
        { "6.4.10", "6.4.9", 1 },
    };
    for (const Case& c : cases) {
        const int r = aukit::compareVersionTexts(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign matters here.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    aukit::TestHost::setIdentity("org.example.host", "10.2.3", "Example");
    // One byte per part from the top, with the lowest left zero: 10.2.3 becomes 0x0A020300.
    EXPECT_EQ(aukit::hostBundleVersionNumber(), (10 << 24) | (2 << 16) | (3 << 8));
    EXPECT_EQ(aukit::hostIdentity().vendor, "Example");
    // The identity outlives the host objects, so it is cleared for the tests that follow.
    aukit::setHostIdentity({});
}

TEST(AukitHost, ParameterSetThroughTheHostEchoesIntoTheUnitAndTellsListeners)
{
    aukit::TestHost host(&rampUnitEntry, rampUnitDescription());
    ASSERT_EQ(host.open(), aukit::kNoErr);
    std::vector<aukit::ParameterEvent> events;
    // A lambda without captures, so it converts to a plain function pointer; the vector comes in
    // through the user pointer.
    auto listener = [](void* user, const aukit::ParameterEvent& e) {
        static_cast<std::vector<aukit::ParameterEvent>*>(user)->push_back(e);
    };
    ASSERT_TRUE(aukit::addParameterListener(listener, &events));
    EXPECT_EQ(aukit::setParameterThroughHost(*host.unit(), 1, aukit::kScopeGlobal, 0, 0.75f), aukit::kNoErr);
    EXPECT_EQ(aukit::setParameterThroughHost(*host.unit(), 9, aukit::kScopeGlobal, 0, 0.75f), aukit::kInvalidParameter);
    // Must run before events goes out of scope, or the kit would keep a pointer to a dead vector.
    // No ASSERT stands between adding and removing, so it is reached.
    aukit::removeParameterListener(listener, &events);
    float v = 0;
    ASSERT_EQ(host.getParameter(1, v), aukit::kNoErr);
    EXPECT_EQ(v, 0.75f);
    // One event, not two: the refused id 9 must tell the listeners nothing.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 1u);
    EXPECT_EQ(events[0].value, 0.75f);
}

// A process the tests kill keeps its home: the next home made in the same
// folder removes it, and no home of a process that still runs.
TEST(AukitHost, ATemporaryHomeRemovesTheHomesOfEndedProcessesAndNoOther)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/aukit-sweep-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    pid_t ended = 0;
    char* argv[] = { const_cast<char*>("true"), nullptr };
    ASSERT_EQ(posix_spawn(&ended, "/bin/true", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    // Reaps the child. Until then it would remain as a zombie whose process id still exists, and
    // could pass for running.
    ASSERT_EQ(waitpid(ended, &status, 0), ended);
    // A home's name carries its owner's process id. These three belong to an ended process, to
    // this running one, and to no stated process; only the first may be removed.
    const std::string left = folder + "/aukit-home-" + std::to_string(ended) + "-Ab12Cd";
    const std::string running = folder + "/aukit-home-" + std::to_string(getpid()) + "-Ef34Gh";
    const std::string unnamed = folder + "/aukit-home-Ij56Kl";
    // Nested folders, so removing a home has to be recursive.
    for (const std::string& home : { left, running, unnamed })
        fs::create_directories(home + "/Brisel 3.component/Contents");
    const char* before = getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv; later, before serves only to
    // tell set from unset.
    const std::string old = before ? before : "";
    setenv("TMPDIR", folder.c_str(), 1);
    std::string made;
    {
        aukit::TemporaryHome home;
        made = home.path();
    }
    if (before)
        setenv("TMPDIR", old.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // A search from position 0 that returns 0 means the path starts with this prefix.
    EXPECT_EQ(made.rfind(folder + "/aukit-home-" + std::to_string(getpid()) + "-", 0), 0u) << made;
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(unnamed));
    EXPECT_FALSE(fs::exists(made));
    std::error_code ignored;
    // The error_code form does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(folder, ignored);
}

TEST(AukitHost, TemporaryHomeRedirectsTheXdgFoldersAndPutsThemBack)
{
    const char* before = getenv("XDG_CONFIG_HOME");
    const std::string old = before ? before : "";
    std::string root;
    {
        aukit::TemporaryHome home;
        root = home.path();
        ASSERT_FALSE(root.empty());
        EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")), home.configHome());
        EXPECT_EQ(std::string(getenv("XDG_DATA_HOME")), home.dataHome());
        struct stat st;
        ASSERT_EQ(stat(root.c_str(), &st), 0);
        // Only the owner may read, write or enter the home.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    struct stat st;
    EXPECT_NE(stat(root.c_str(), &st), 0);
    const char* after = getenv("XDG_CONFIG_HOME");
    // Unset and set are compared apart from the text, so a variable that was unset must be unset
    // again.
    EXPECT_EQ(after != nullptr, before != nullptr);
    if (after) {
        EXPECT_EQ(std::string(after), old);
    }
}
