/*
 * Drives the instrument's entry point and the view's entry point as a host would, and checks
 * opening, closing, refusals and property answers. The module set-up, its hooks and the instance
 * count are shared by the whole process, so tests that watch the set-up undo it first with
 * exitPluginModule, and tests that install hooks put empty ones back at their end. Where a Bundle
 * is used it is built before the host, so the host is destroyed while the bundle folder still
 * exists.
 */
#include "plugin_test_support.h"

#include "framework/core/fexception.h"
#include "framework/files/fnpath.h"
#include "sampler/pluginshell/cauview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>

namespace plugintest {

namespace {

// Counts runs of the createApplication hook, which belongs to the set-up, so it must stay at 1
// while two instances open.
int entryTestApplications = 0;
std::vector<VstSampler*> entryTestInstances;

// The add and remove hooks keep a list of the live instances, so its size can be compared with
// getInstanceCount after each open and close.
void entryTestInstallRecorders()
{
    PluginModuleHooks h;
    h.createApplication = [](const char* name) {
        EXPECT_STREQ(name, "Brisel 3");
        ++entryTestApplications;
    };
    h.addInstance = [](VstSampler* s) { entryTestInstances.push_back(s); };
    h.removeInstance = [](VstSampler* s) { std::erase(entryTestInstances, s); };
    setPluginModuleHooks(h);
}

} // namespace

TEST(PluginEntry, OpensAndTheSecondInstanceSkipsTheModuleSetUp)
{
    exitPluginModule(); // the set-up runs once per process; these tests watch it run
    Bundle bundle;
    entryTestInstallRecorders();
    aukit::TestHost first(&VstSamplerEditEntry, description());
    aukit::TestHost second(&VstSamplerEditEntry, description());
    ASSERT_EQ(first.open(), 0);
    EXPECT_TRUE(isPluginModuleSetUp());
    EXPECT_EQ(pluginBundlePath(), bundle.bundle);
    ASSERT_EQ(second.open(), 0);
    EXPECT_EQ(entryTestApplications, 1);
    EXPECT_EQ(Brisel::getInstanceCount(), 2);
    EXPECT_EQ(entryTestInstances.size(), 2u);
    // Closing one host must take out one instance only: both counts go from 2 to 1, and the second
    // host stays usable until its own close.
    EXPECT_EQ(first.close(), 0);
    EXPECT_EQ(Brisel::getInstanceCount(), 1);
    EXPECT_EQ(entryTestInstances.size(), 1u);
    EXPECT_EQ(second.close(), 0);
    EXPECT_EQ(Brisel::getInstanceCount(), 0);
    setPluginModuleHooks({});
}

TEST(PluginEntry, OutOfMemoryWhileOpeningAnswersMinus108AndLeavesNoInstance)
{
    Bundle bundle;
    // One failure is armed, so the first open below meets it and the second open of the same host
    // succeeds. That shows a failed open leaves the host reusable.
    RecordingVoices::failNextCreations(1);
    aukit::TestHost host(&VstSamplerEditEntry, description());
    EXPECT_EQ(host.open(), aukit::kOutOfMemory);
    EXPECT_FALSE(host.isOpen());
    EXPECT_EQ(host.componentInstance().storage, nullptr);
    EXPECT_EQ(Brisel::getInstanceCount(), 0);
    EXPECT_EQ(host.open(), 0);
    EXPECT_EQ(Brisel::getInstanceCount(), 1);
}

TEST(PluginEntry, AFrameworkExceptionAnswersItsCode)
{
    exitPluginModule(); // the set-up runs once per process; these tests watch it run
    Bundle bundle;
    PluginModuleHooks h;
    // This hook runs inside the set-up. The exception must not leave the entry point; its code,
    // -4711, comes back as the status of open.
    h.createSchemes = [] { throw FException(-4711, "no scheme"); };
    setPluginModuleHooks(h);
    aukit::TestHost host(&VstSamplerEditEntry, description());
    EXPECT_EQ(host.open(), -4711);
    EXPECT_FALSE(host.isOpen());
    EXPECT_EQ(Brisel::getInstanceCount(), 0);
    setPluginModuleHooks({});
}

TEST(PluginEntry, LimitsAreRaisedOnlyWhenTheCodeRunsFromABundle)
{
    exitPluginModule(); // the set-up runs once per process; these tests watch it run
    rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // The soft limit is lowered to 64 so that a raise can be seen whatever the process started
    // with. A lower limit is left alone, hence the min further down: 256 becomes 64, while 32
    // stays 32.
    if (before.rlim_cur > 64) {
        rlimit lower = before;
        lower.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
    }
    {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0); // the test program lies in no bundle
        rlimit now {};
        getrlimit(RLIMIT_NOFILE, &now);
        EXPECT_EQ(now.rlim_cur, std::min<rlim_t>(before.rlim_cur, 64));
        EXPECT_EQ(pluginBundlePath(), "");
        std::unique_ptr<FNPath> skin(getSkinFilePath());
        ASSERT_TRUE(skin);
    }
    // Without this the second open would find the set-up already done and skip it, and the limit
    // would stay low.
    exitPluginModule();
    {
        Bundle bundle;
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        rlimit now {};
        getrlimit(RLIMIT_NOFILE, &now);
        // The soft limit can go no higher than the hard one, so the smaller of the two is
        // expected. The hard limit must stay as it was.
        EXPECT_EQ(now.rlim_cur, std::min<rlim_t>(kPluginOpenFileLimit, now.rlim_max));
        EXPECT_EQ(now.rlim_max, before.rlim_max);
    }
    setrlimit(RLIMIT_NOFILE, &before);
}

TEST(PluginEntry, VersionAndOwnProperties)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    aukit::ComponentCall c;
    c.selector = aukit::kSelectVersion;
    EXPECT_EQ(host.call(c), 0x30500);
    CPlugIn* plugin = nullptr;
    // The property's value is itself a pointer, so the size given and returned is that of a
    // pointer, 8 bytes in a 64-bit build.
    uint32_t size = sizeof plugin;
    ASSERT_EQ(host.getProperty(CPlugIn::kPropertyPlugIn, aukit::kScopeGlobal, 0, &plugin, size), 0);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(plugin, static_cast<CPlugIn*>(instrumentOf(host)));
    std::string* name = nullptr;
    size = sizeof name;
    ASSERT_EQ(host.getProperty(aukit::kPropertyElementName, aukit::kScopeOutput, 3, &name, size), 0);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "Output");
    // The host receives a string of its own and has to delete it.
    delete name;
    aukit::ComponentDescription view;
    instrumentOf(host)->GetUIComponentDescs(&view);
    EXPECT_EQ(view.type, aukit::fourCharCode("auvw"));
    EXPECT_EQ(view.subtype, aukit::fourCharCode("BRS3"));
    EXPECT_EQ(view.manufacturer, aukit::fourCharCode("Kvld"));
    EXPECT_EQ(instrumentOf(host)->GetNumCustomUIComponents(), 1u);
}

TEST(PluginEntry, RefusalsAnswerTheKitStatuses)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);

    // No editor yet.
    uint32_t size = 0;
    bool writable = false;
    EXPECT_EQ(host.getPropertyInfo(CPlugIn::kPropertyEditor, aukit::kScopeGlobal, 0, size, writable),
        aukit::kInvalidProperty);
    // Starts as a non-null value so that the null check below proves the refusal cleared it.
    PluginGUIEditor* editor = reinterpret_cast<PluginGUIEditor*>(1);
    EXPECT_EQ(instrumentOf(host)->GetProperty(CPlugIn::kPropertyEditor, aukit::kScopeGlobal, 0, &editor),
        aukit::kInvalidProperty);
    EXPECT_EQ(editor, nullptr);

    aukit::ParameterInfo info;
    size = sizeof info;
    // Id 0 is a valid parameter in the global scope; it is the input scope that makes this request
    // fail.
    EXPECT_EQ(host.getProperty(aukit::kPropertyParameterInfo, aukit::kScopeInput, 0, &info, size),
        aukit::kInvalidParameter);

    EXPECT_EQ(host.getPropertyInfo(aukit::kPropertyElementCount, 5, 0, size, writable), aukit::kInvalidScope);
    // Called directly, the method reports a refusal by throwing KitError, where the calls through
    // the host return a status. Not throwing at all is a failure too.
    try {
        instrumentOf(host)->CreateElement(5, 0);
        ADD_FAILURE() << "a scope above 4 was accepted";
    } catch (const aukit::KitError& e) {
        EXPECT_EQ(e.status, aukit::kInvalidScope);
    }

    ASSERT_EQ(host.initialize(), 0);
    aukit::StreamFormat f;
    ASSERT_EQ(host.streamFormat(aukit::kScopeOutput, 0, f), 0);
    f.channelsPerFrame = 1;
    // Not the group's width: refused as a format before the initialised check.
    EXPECT_EQ(host.setStreamFormat(aukit::kScopeOutput, 0, f), aukit::kFormatNotSupported);
    const aukit::StreamFormat old = f;
    // With the stereo width restored the format itself is acceptable, so the refusal now comes
    // from the unit being initialised.
    f.channelsPerFrame = 2;
    EXPECT_EQ(instrumentOf(host)->ChangeStreamFormat(aukit::kScopeOutput, 0, old, f), aukit::kInitialized);
}

TEST(PluginEntry, ParameterInfoNamesTheProductsParameters)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    // Ids from 128 on run in blocks of 237 parameters. The last case is 128 + 15 * 237 + 1 = 3684,
    // the second parameter of the sixteenth block.
    struct Case
    {
        uint32_t id;
        const char* name;
    } cases[] = { { 0, "M. Volume" }, { 2, "Volume Sensitivity" }, { 7, "not Used" }, { 128, "Volume" }, { 128 + 15 * 237 + 1, "Pan" } }; // zone parameters: the name zone
    for (const Case& c : cases) {
        aukit::ParameterInfo info;
        uint32_t size = sizeof info;
        ASSERT_EQ(host.getProperty(aukit::kPropertyParameterInfo, aukit::kScopeGlobal, c.id, &info, size), 0);
        EXPECT_STREQ(info.name, c.name) << c.id;
        ASSERT_TRUE(info.nameText);
        EXPECT_EQ(*info.nameText, c.name);
        delete info.nameText;
        EXPECT_EQ(info.flags, 0xC8000011u);
        EXPECT_EQ(info.maxValue, 1.0f);
    }
    // 3920 is 128 + 16 * 237, the first id past the sixteenth block.
    aukit::ParameterInfo info;
    uint32_t size = sizeof info;
    EXPECT_EQ(host.getProperty(aukit::kPropertyParameterInfo, aukit::kScopeGlobal, 3920, &info, size),
        aukit::kInvalidParameter);
}

TEST(PluginView, WithoutAnEditorTheViewAnswersNoConnectionAndStartsNoTimer)
{
    Bundle bundle;
    // Static, so the hook lambdas can use it without a capture. A start adds one and a stop takes
    // one away, so it is checked before the close as well as after it.
    static int timers = 0;
    PluginModuleHooks h;
    h.startIdleTimer = [] { ++timers; };
    h.stopIdleTimer = [] { --timers; };
    setPluginModuleHooks(h);
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    aukit::ComponentInstance viewInstance;
    // Open is sent with null storage because no view object exists yet. The entry leaves the
    // object in viewInstance.storage, which the later calls pass back.
    aukit::ComponentCall open;
    open.selector = aukit::kSelectOpen;
    open.instance = &viewInstance;
    ASSERT_EQ(CAUViewEntry(&open, nullptr), 0);
    aukit::ComponentCall create;
    create.selector = aukit::kSelectCreateView;
    EXPECT_EQ(CAUViewEntry(&create, viewInstance.storage), aukit::kNoConnection);
    // The first attempt named no unit at all. This one names an open unit that has no editor, and
    // the answer has to be the same.
    create.unit = host.unit();
    create.x = 10;
    EXPECT_EQ(CAUViewEntry(&create, viewInstance.storage), aukit::kNoConnection);
    EXPECT_EQ(timers, 0);
    aukit::ComponentCall close;
    close.selector = aukit::kSelectClose;
    close.instance = &viewInstance;
    EXPECT_EQ(CAUViewEntry(&close, viewInstance.storage), 0);
    EXPECT_EQ(timers, 0);
    setPluginModuleHooks({});
}

} // namespace plugintest
