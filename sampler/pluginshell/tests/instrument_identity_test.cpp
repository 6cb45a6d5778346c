/*
 * Checks what the instrument tells a host about itself: names and ids, parameter texts, program
 * names, saved state, time info, number formatting, the voice limit and its editor views. A test
 * first sets up a Bundle, or a bare TemporaryHome for the case without one, then opens a TestHost
 * on an entry point and questions the unit behind it. Where a value must be steered or a callback
 * observed, the host is opened on a subclass that answers from its own fields and logs the calls
 * it receives. Host identity and module hooks outlive a single host, so the tests that set them
 * put them back at the end.
 */
#include "plugin_test_support.h"

#include "sampler/pluginshell/cauview.h"

#include <gtest/gtest.h>

#include <cstring>

namespace plugintest {

namespace {

// Answers the global parameters the display texts read, and records what
// the saved state hands back.
class IdentityTestSampler : public VstSamplerEdit
{
public:
    using VstSamplerEdit::VstSamplerEdit;
    // Only indexes 0 to 2 have a slot in values; the range check keeps every other index, negative
    // ones included, from reading outside the array.
    float getParameter(int32_t index) override { return index >= 0 && index < 3 ? values[index] : 0.0f; }
    int32_t beginLoadProgram(VstPatchChunkInfo* info) override
    {
        // The record is copied because the pointer is only known to be good during the call, while
        // the test looks at it after the restore has returned.
        loadedInfos.push_back(*info);
        return 0;
    }
    // Hands out a pointer into the member vector, which keeps ownership. Assigning to chunk may
    // move the bytes, so the pointer must be used before the next assignment.
    int32_t getChunk(void** data, bool) override
    {
        *data = chunk.data();
        return int32_t(chunk.size());
    }
    int32_t setChunk(void* data, int32_t size, bool) override
    {
        // Each call appends its own copy, so the length of the list tells how many restores
        // reached the chunk step and earlier entries stay comparable.
        restoredChunks.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        return 1;
    }
    // Sets the gain directly, without passing through setParameter, so values[0] and the gain can
    // disagree on purpose.
    void setMaster(float gain) { masterVolume = gain; }

    float values[3] = { 0.5f, 0.5f, 0.0f };
    std::vector<uint8_t> chunk;
    std::vector<VstPatchChunkInfo> loadedInfos;
    std::vector<std::vector<uint8_t>> restoredChunks;
};

// An instrument with an editor object, for the view.
class IdentityTestEditedSampler : public VstSamplerEdit
{
public:
    // The editor is made in the constructor so that getEditorObject already has one to return when
    // a view is created for the unit.
    explicit IdentityTestEditedSampler(aukit::ComponentInstance* instance)
        : VstSamplerEdit(instance)
    {
        editor = new PluginGUIEditor(this);
    }
};

// Gives null unless the host was opened with the entry for IdentityTestSampler, so callers must
// pair the two.
IdentityTestSampler* identityOf(aukit::TestHost& host) { return dynamic_cast<IdentityTestSampler*>(host.unit()); }

// The callback reads this through its user pointer on every call, so changing a field changes the
// next answer without setting the callbacks again.
struct IdentityTestTransport
{
    bool playing = true;
    double sample = 4096;
};

// Reports changed and cycling as true whatever the state, so with playing set all three transport
// flags are due together. The last two outputs are left unwritten.
aukit::Status identityTestTransport(
    void* user, bool* playing, bool* changed, double* sample, bool* cycling, double*, double*)
{
    auto* t = static_cast<IdentityTestTransport*>(user);
    *playing = t->playing;
    *changed = true;
    *sample = t->sample;
    *cycling = true;
    return aukit::kNoErr;
}

} // namespace

// The answers here come from the product class, while the id table also compares it with the
// narrower base rules.
TEST(InstrumentIdentity, NamesVersionsAndIds)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    char text[kVstTextSize];
    ASSERT_TRUE(s->getProductString(text));
    EXPECT_STREQ(text, "Brisel 3");
    ASSERT_TRUE(s->getEffectName(text));
    EXPECT_STREQ(text, "Brisel 3");
    ASSERT_TRUE(s->getVendorString(text));
    EXPECT_STREQ(text, "Korvelund");
    EXPECT_EQ(s->getVendorVersion(), 30500593);
    EXPECT_EQ(s->getUniqueID(), aukit::fourCharCode("VsSr"));
    EXPECT_EQ(s->getNumMidiInputChannels(), 16);
    EXPECT_EQ(s->canDo("midiProgramNames"), 1);
    EXPECT_EQ(s->canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(s->canDo("sendVstEvents"), -1);
    // Programs are chunks from the start, which is why the saved state test finds a chunk stored
    // without switching anything on.
    EXPECT_EQ(s->getFlags() & CPlugIn::kProgramsAreChunksFlag, CPlugIn::kProgramsAreChunksFlag);

    // The two kinds of id are accepted independently: one row passes as both, "Bris" only as a
    // chunk, and the last row as neither.
    struct Case
    {
        const char* id;
        bool plugin;
        bool chunk;
    } cases[] = {
        { "VsSr", true, false }, { "VsSz", true, false }, { "Wq57", true, true }, { "Bris", false, true },
        { "VsXr", false, false },
    };
    for (const Case& c : cases) {
        // fourCharCode takes an array of five characters, four letters and the terminator, but the
        // table holds plain pointers. The cast restores the array type, so a row's id must be
        // exactly four letters long.
        const int32_t id = int32_t(aukit::fourCharCode(*reinterpret_cast<const char(*)[5]>(c.id)));
        EXPECT_EQ(s->isAcceptedPluginId(id), c.plugin) << c.id;
        EXPECT_EQ(s->isAcceptedChunkId(id), c.chunk) << c.id;
        EXPECT_EQ(BriselSamplerID().isPluginId(id), c.plugin) << c.id;
    }
    // The base id class refuses an id that the product's class accepts, though both know the
    // "Bris" chunk.
    EXPECT_FALSE(VstSamplerID().isPluginId(aukit::fourCharCode("VsSz")));
    EXPECT_TRUE(VstSamplerID().isChunkId(aukit::fourCharCode("Bris")));
}

TEST(InstrumentIdentity, TheBundleNamesTheDirectoryAndTheSettingsGroup)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    // Stops the test on null, since building a std::string from a null pointer on the next step
    // would be undefined.
    ASSERT_TRUE(s->getDirectory());
    EXPECT_EQ(std::string(s->getDirectory()), bundle.bundle + "/Contents/");
    ASSERT_TRUE(s->getSettingsGroup());
    EXPECT_STREQ(s->getSettingsGroup()->getName(), "Brisel 3");
    EXPECT_FALSE(s->openSettingsGroup());
}

// TemporaryHome takes the place of Bundle, so there is no directory to report and the group falls
// back to the name without its number.
TEST(InstrumentIdentity, WithoutABundleTheGroupIsTheProductsName)
{
    aukit::TemporaryHome home;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    EXPECT_EQ(instrumentOf(host)->getDirectory(), nullptr);
    EXPECT_STREQ(instrumentOf(host)->getSettingsGroup()->getName(), "Brisel");
}

// The subclass feeds exact values to the texts, so no rounding in the real parameter storage gets
// in the way.
TEST(InstrumentIdentity, ParameterTexts)
{
    Bundle bundle;
    aukit::TestHost host(&entryOf<IdentityTestSampler>, description());
    ASSERT_EQ(host.open(), 0);
    IdentityTestSampler* s = identityOf(host);
    char text[kVstTextSize];
    // The text is (value - 0.5) * 400, rounded to the nearest whole cent. 0.50390625 is 0.5 +
    // 1/256, giving 1.5625 and so "2"; truncation would show "1". The negative twin checks that
    // rounding is symmetric.
    struct Case
    {
        float tune;
        const char* display;
    } tunes[] = { { 0.5f, "0" }, { 1.0f, "200" }, { 0.0f, "-200" }, { 0.50390625f, "2" }, { 0.49609375f, "-2" } };
    for (const Case& c : tunes) {
        s->values[1] = c.tune;
        s->getParameterDisplay(1, text);
        EXPECT_STREQ(text, c.display) << c.tune;
    }
    // 0.426 as a percentage is 42.6, which rounds up to 43.
    s->values[2] = 0.426f;
    s->getParameterDisplay(2, text);
    EXPECT_STREQ(text, "43");
    s->getParameterDisplay(0, text);
    EXPECT_STREQ(text, "0.0dB");
    // Volume text follows the gain, not values[0], which stays at 0.5 here. A gain of zero has no
    // finite decibel value, so a symbol stands where the number would be.
    s->setMaster(0.0f);
    s->getParameterDisplay(0, text);
    EXPECT_STREQ(text, "-\xB0 dB");
    s->getParameterDisplay(9, text);
    EXPECT_STREQ(text, "?");
    // Indexes from 128 up belong to the channels' zone parameters, and they get the same "?" as an
    // unused global index.
    s->getParameterDisplay(128 + 5, text);
    EXPECT_STREQ(text, "?");
    s->getParameterLabel(1, text);
    EXPECT_STREQ(text, "Cent");
    s->getParameterName(1, text);
    EXPECT_STREQ(text, "M. Tune");
    s->getParameterName(4, text);
    EXPECT_STREQ(text, "not Used");
}

TEST(InstrumentIdentity, ProgramNamesAndTheirChanges)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    EXPECT_FALSE(s->takeProgramChanged()); // the engine's creation cleared it
    s->setProgramName("A name longer than sixty-three characters goes in cut to the room there is.");
    // Asking also clears the flag, so the second call is false until something changes again.
    EXPECT_TRUE(s->takeProgramChanged());
    EXPECT_FALSE(s->takeProgramChanged());
    char name[VstSampler::kNameSize];
    s->getProgramName(name);
    // The buffer holds kNameSize bytes, and the cut leaves room for the terminator.
    EXPECT_EQ(std::strlen(name), 63u);

    MidiProgramName record;
    // The slot comes from the record and is counted from 0, while the default name counts from 1:
    // index 5 reads "Program 6". The return value is the number of programs, or 0 when the request
    // is refused.
    record.thisProgramIndex = 5;
    EXPECT_EQ(s->getMidiProgramName(3, &record), 128);
    EXPECT_STREQ(record.name, "Program 6");
    EXPECT_EQ(record.midiProgram, 5);
    EXPECT_EQ(record.midiBankMsb, -1);
    EXPECT_EQ(record.parentCategoryIndex, -1);
    // Slots end at 127 and channels at 15, so 128 and 16 are the first refused values; a null
    // record is refused as well.
    record.thisProgramIndex = 128;
    EXPECT_EQ(s->getMidiProgramName(3, &record), 0);
    record.thisProgramIndex = 0;
    EXPECT_EQ(s->getMidiProgramName(16, &record), 0);
    EXPECT_EQ(s->getMidiProgramName(0, nullptr), 0);
    EXPECT_EQ(s->getCurrentMidiProgram(2, &record), 2); // channel c plays program slot c
    EXPECT_STREQ(record.name, "Program 3");
    MidiKeyName key;
    // No zone has been added to any program, so there is nothing to name a key after.
    EXPECT_FALSE(s->getMidiKeyName(0, &key));

    // This too is cleared by asking, and channel 16 is out of range.
    EXPECT_TRUE(s->midiProgramsChanged(4));
    EXPECT_FALSE(s->midiProgramsChanged(4));
    EXPECT_FALSE(s->midiProgramsChanged(16));
}

// Follows the state out and back in. The log lengths at the end add up over all the restores, so
// adding or removing a restore here shifts the expected counts.
TEST(InstrumentIdentity, SavedStateCarriesTheChunkInfoAndTheChunkWhenProgramsAreChunks)
{
    Bundle bundle;
    aukit::TestHost host(&entryOf<IdentityTestSampler>, description());
    ASSERT_EQ(host.open(), 0);
    IdentityTestSampler* s = identityOf(host);
    aukit::SavedState state;
    ASSERT_EQ(host.saveState(state), 0);
    ASSERT_EQ(state.count("VstPatchChunkInfoKey"), 1u);
    EXPECT_EQ(state.count("VstChunkInfoKey"), 0u); // an empty chunk is not stored
    const auto& bytes = state["VstPatchChunkInfoKey"];
    // The size must be settled before the memcpy, which reads 64 bytes regardless.
    ASSERT_EQ(bytes.size(), 64u);
    VstPatchChunkInfo info;
    std::memcpy(&info, bytes.data(), 64);
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.pluginUniqueID, aukit::fourCharCode("VsSr"));
    // 128 global parameters plus 16 channels of 237 make 128 + 3792 = 3920.
    EXPECT_EQ(info.numElements, 3920);

    s->chunk = { 1, 2, 3 };
    ASSERT_EQ(host.saveState(state), 0);
    EXPECT_EQ(state["VstChunkInfoKey"], (std::vector<uint8_t> { 1, 2, 3 }));
    ASSERT_EQ(host.restoreState(state), 0);
    ASSERT_EQ(s->loadedInfos.size(), 1u);
    EXPECT_EQ(s->loadedInfos[0].numElements, 3920);
    ASSERT_EQ(s->restoredChunks.size(), 1u);
    EXPECT_EQ(s->restoredChunks[0], (std::vector<uint8_t> { 1, 2, 3 }));

    // Short and long records are read into a whole, zeroed one.
    state["VstPatchChunkInfoKey"].resize(6);
    ASSERT_EQ(host.restoreState(state), 0);
    EXPECT_EQ(s->loadedInfos.back().version, 1);
    EXPECT_EQ(s->loadedInfos.back().numElements, 0);
    // The record takes 64 of the 100 bytes and the rest is dropped. With every bit set, the field
    // reads -1.
    state["VstPatchChunkInfoKey"].assign(100, 0xFF);
    ASSERT_EQ(host.restoreState(state), 0);
    EXPECT_EQ(s->loadedInfos.back().future[11], -1);

    s->programsAreChunks(false);
    ASSERT_EQ(host.restoreState(state), 0);
    // The three earlier restores each delivered the chunk; this fourth one delivers only the info
    // record.
    EXPECT_EQ(s->restoredChunks.size(), 3u); // only the restores with programs as chunks
    // A state without a version is refused before anything is loaded, so the info count stays at
    // the four restores that went through.
    state.erase("version");
    EXPECT_EQ(host.restoreState(state), aukit::kInvalidPropertyValue);
    EXPECT_EQ(s->loadedInfos.size(), 4u);
}

// No tempo callback is set, so 120 is the instrument's own default, while the meter and clock
// values come from the host.
TEST(InstrumentIdentity, TimeInfoFollowsTheHostAndItsQuirks)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    IdentityTestTransport transport;
    aukit::HostCallbacks callbacks;
    callbacks.userData = &transport;
    callbacks.musicalTimeLocation = [](void*, uint32_t* delta, float* numerator, uint32_t* denominator,
                                        double* downbeat) {
        *delta = 300;
        *numerator = 7.9f;
        *denominator = 8;
        *downbeat = 16.0;
        return aukit::kNoErr;
    };
    callbacks.transportState = &identityTestTransport;
    ASSERT_EQ(host.setHostCallbacks(callbacks), 0);
    VstSamplerEdit* s = instrumentOf(host);
    constexpr int32_t kTransportFlags = kVstTransportChanged | kVstTransportPlaying | kVstTransportCycleActive;
    // Certain hosts get their transport answer ignored up to a given version. The second row shows
    // that case in the id does not matter. For logic, 6.4.1 is still affected and 6.5 is not; for
    // garageband, 1.0 is and 1.0.1 is not.
    struct Case
    {
        const char* id;
        const char* version;
        bool transport;
    } cases[] = {
        { "de.rezudo.logic", "6.4.1", false },
        { "DE.REZUDO.LOGIC", "6.4", false },
        { "de.rezudo.logic", "6.5", true },
        { "de.rezudo.logicaudio", "10.0", true },
        { "com.apple.garageband", "1.0", false },
        { "com.apple.garageband", "1.0.1", true },
        { "org.example.host", "0.1", true },
    };
    for (const Case& c : cases) {
        aukit::TestHost::setIdentity(c.id, c.version, "");
        VstTimeInfo* t = s->getTimeInfo(0);
        EXPECT_EQ(t->tempo, 120.0);
        EXPECT_EQ(t->timeSigNumerator, 7);
        EXPECT_EQ(t->timeSigDenominator, 8);
        EXPECT_EQ(t->samplesToNextClock, 300);
        EXPECT_EQ(t->barStartPos, 16.0);
        EXPECT_EQ(t->flags & (kVstBarsValid | kVstTimeSigValid | kVstClockValid),
            kVstBarsValid | kVstTimeSigValid | kVstClockValid);
        EXPECT_EQ(t->flags & kTransportFlags, c.transport ? kTransportFlags : 0) << c.id << " " << c.version;
        // A row without transport can follow one with it, so the position must be reset to 0 and
        // not keep the last 4096.
        EXPECT_EQ(t->samplePos, c.transport ? 4096.0 : 0.0);
    }
    // The transport still claims to be playing, but at position 0 that claim is not passed on. The
    // identity is still the last row's, whose transport is otherwise believed.
    transport.sample = 0.0;
    EXPECT_EQ(s->getTimeInfo(0)->flags & kVstTransportPlaying, 0);
    aukit::setHostIdentity({});
}

TEST(InstrumentIdentity, FloatToStringKeepsEightCharacters)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    // Eight characters include sign and point. 1234567 fills them with seven digits and the point;
    // 12345678 would need nine, and so would -1000000 with its sign, so both become "Huge!".
    // Shorter numbers spend what is left on decimals.
    struct Case
    {
        float value;
        const char* text;
    } cases[] = {
        { 1.5f, "1.500000" }, { 12345678.0f, "Huge!" }, { -3.25f, "-3.25000" }, { 0.0f, "0.000000" },
        { -1000000.0f, "Huge!" }, { 1234567.0f, "1234567." },
    };
    char text[16];
    for (const Case& c : cases) {
        instrumentOf(host)->float2string(c.value, text, 8);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    instrumentOf(host)->float2string(1.5f, text, 3);
    EXPECT_STREQ(text, "1.5");
}

// The voice count is taken from the settings once, when the instrument opens, and later changes to
// the setting do not reach it.
TEST(InstrumentIdentity, MaxVoicesIsReadAtOpeningAndWrittenBackAtClosing)
{
    Bundle bundle;
    VstSettingsGroup general("General");
    {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        EXPECT_EQ(voicesOf(host).getVoiceCount(), 512);
    }
    general.setInt("Max Voices", 64);
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    EXPECT_EQ(voicesOf(host).getVoiceCount(), 64);
    // Changed behind the open instrument's back. Closing writes the count in use, so 64 replaces
    // the 7.
    general.setInt("Max Voices", 7);
    host.close();
    int32_t written = 0;
    ASSERT_TRUE(general.getInt("Max Voices", written));
    EXPECT_EQ(written, 64);
}

TEST(PluginView, ViewsHoldTheIdleTimerUntilTheyGo)
{
    Bundle bundle;
    // Static, so the lambdas can reach it without a capture.
    static int timers = 0;
    PluginModuleHooks h;
    h.startIdleTimer = [] { ++timers; };
    h.stopIdleTimer = [] { --timers; };
    setPluginModuleHooks(h);
    aukit::TestHost host(&entryOf<IdentityTestEditedSampler>, description());
    ASSERT_EQ(host.open(), 0);
    aukit::ComponentInstance views[2];
    for (auto& v : views) {
        aukit::ComponentCall open;
        open.selector = aukit::kSelectOpen;
        open.instance = &v;
        // Opening has no storage to pass yet; it fills in v.storage, which the later calls on the
        // same view must hand back.
        ASSERT_EQ(CAUViewEntry(&open, nullptr), 0);
        aukit::ComponentCall create;
        create.selector = aukit::kSelectCreateView;
        create.unit = host.unit();
        create.x = 3;
        create.y = 4;
        ASSERT_EQ(CAUViewEntry(&create, v.storage), 0);
        // Storage is a void pointer to the ViewComponent, so the cast must go through that type
        // first; casting straight to CAUView would skip any pointer adjustment.
        EXPECT_EQ(static_cast<CAUView*>(static_cast<aukit::ViewComponent*>(v.storage))->getXOffset(), 3.0f);
    }
    EXPECT_EQ(timers, 2);
    PluginGUIEditor* editor = instrumentOf(host)->getEditorObject();
    // With two views on one editor, the one created last is the host view.
    EXPECT_EQ(editor->getHostView(), static_cast<void*>(static_cast<CAUView*>(static_cast<aukit::ViewComponent*>(views[1].storage))));
    for (auto& v : views) {
        aukit::ComponentCall close;
        close.selector = aukit::kSelectClose;
        close.instance = &v;
        ASSERT_EQ(CAUViewEntry(&close, v.storage), 0);
    }
    // Each view held one count, and the last to close also leaves the editor without a host view.
    EXPECT_EQ(timers, 0);
    EXPECT_EQ(editor->getHostView(), nullptr);
    // Drops the hooks so that views in later tests no longer touch this counter.
    setPluginModuleHooks({});
}

} // namespace plugintest
