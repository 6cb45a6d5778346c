/*
 * Drives the plug-in editor inside a window of the headless backend and checks what surrounds its
 * content: wheel routing, idle timing, size changes, deferred redraws, skin reload and the
 * reported format. The fixture opens the view and keeps the editor's window for the tests, which
 * act through the editor and then read either the window, the backend's record of it or the small
 * recording objects below. Injected events reach the toolkit only once they are pumped. The last
 * two tests do without the fixture and set up the backend, the bundle and the instrument
 * themselves.
 */
#include "pluginui_test_support.h"

#include "framework/base/cmref.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <cstring>

namespace pluginuitest {

namespace {

// A view that takes the wheel, or declines it when told to.
class ShellWheelView : public UView
{
public:
    ShellWheelView(const FTypes::Rect& frame, bool wants, bool takes)
        : UView(frame)
        , wants(wants)
        , takes(takes)
    {
    }
    // Messages are told apart by name. "WantsWheel" is answered with 0 for yes and -1 for no;
    // "Wheel" with 1 to end the walk or 0 to let it go on to the parent.
    int32_t receiveMessage(FMessage* message) override
    {
        if (std::strcmp(message->getName(), "WantsWheel") == 0)
            return wants ? 0 : -1;
        if (std::strcmp(message->getName(), "Wheel") == 0) {
            // Recorded before the answer is chosen, so a view that refuses the wheel still shows
            // that it was asked.
            distances.push_back(int32_t(message->getInt("Distance")));
            return takes ? 1 : 0;
        }
        return UView::receiveMessage(message);
    }

    bool wants;
    bool takes;
    std::vector<int32_t> distances;
};

// Counts the controller's idle passes.
class ShellIdleCounter : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (std::strcmp(message->getName(), "Idle") == 0)
            ++passes;
        return 0;
    }
    int32_t passes = 0;
};

class PluginShell : public PluginUIFixture
{
protected:
    // The base fixture has to open the instrument before a view can be opened on it. A fatal
    // failure here skips the test body, but TearDown still runs. The closing pump handles the
    // events left by opening, so that a test starts with an empty queue.
    void SetUp() override
    {
        PluginUIFixture::SetUp();
        ASSERT_EQ(host.openView(&BriselViewEntry, pluginUIHostWindow(), 0, 0), 0);
        window = editor()->getEditorWindow();
        ASSERT_NE(window, nullptr);
        pluginUIPump();
    }
    // Reverse order of SetUp: the view closes while the instrument is still there.
    void TearDown() override
    {
        host.closeView();
        PluginUIFixture::TearDown();
    }
    // The pointer over the point of the editor's window.
    void pointAt(int32_t x, int32_t y)
    {
        platform::ui::Event move;
        move.type = platform::ui::EventType::mouseMove;
        // The event names the editor's own platform window, so x and y count from that window and
        // not from the host's.
        move.window = window->getPlatformWindow();
        move.x = x;
        move.y = y;
        pluginUIHeadless().inject(move);
        pluginUIPump();
    }

    // Borrowed from the editor; a test that makes the editor open again has to fetch it anew.
    UWindow* window = nullptr;
};

} // namespace

TEST_F(PluginShell, TheEditorObjectAnswersAsThePluginEditor)
{
    EXPECT_TRUE(editor()->isTypeOf("VSTPluginEditor"));
    EXPECT_TRUE(editor()->isKindOf("UPluginEditor"));
    EXPECT_TRUE(editor()->isKindOf("CmObject"));
    EXPECT_STREQ(editor()->getClassName(), "VSTPluginEditor");
    EXPECT_EQ(editor()->getInstrument(), static_cast<CPlugIn*>(sampler));

    // An editor without an instrument still hands out a rectangle, but an empty one.
    VSTPluginEditor bare(nullptr);
    PluginGUIEditor::Rect* rect = nullptr;
    EXPECT_EQ(bare.getRect(&rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 0);
    EXPECT_EQ(rect->bottom, 0);
    EXPECT_EQ(bare.open(nullptr), 0) << "no editor of its own to open";
    EXPECT_FALSE(bare.embedContent(0, 0));
}

TEST_F(PluginShell, TheWheelGoesToTheViewUnderTheMouseThatWantsIt)
{
    // Three nested views: the point 35, 35 lies in all of them, while 80, 80 lies only in the
    // outermost.
    auto* refusing = new ShellWheelView(FTypes::Rect(0, 0, 100, 100), true, false);
    auto* taker = new ShellWheelView(FTypes::Rect(10, 10, 60, 60), true, true);
    auto* declining = new ShellWheelView(FTypes::Rect(20, 20, 40, 40), false, true);
    refusing->addView(taker);
    taker->addView(declining);
    window->addView(refusing);

    pointAt(35, 35);
    FTypes::Point seen;
    window->getMousePosition(seen);
    EXPECT_EQ(seen.x, 35);
    EXPECT_EQ(seen.y, 35);
    // The distance arrives as a whole number with its fraction cut off, so 2.7 is recorded as 2.
    EXPECT_TRUE(editor()->onWheel(2.7f));
    EXPECT_EQ(taker->distances, (std::vector<int32_t> { 2 }));
    EXPECT_TRUE(declining->distances.empty()) << "a view that declines the wheel is passed over";
    EXPECT_TRUE(refusing->distances.empty()) << "the taker stopped the walk up";

    pointAt(80, 80);
    EXPECT_FALSE(editor()->onWheel(-1.0f)) << "nobody on the way up takes it";
    EXPECT_EQ(refusing->distances, (std::vector<int32_t> { -1 }));
}

TEST_F(PluginShell, AnIdleCallBeforeTheNextDueTimeDoesNothing)
{
    ShellIdleCounter counter;
    // The counter lives on the stack, so it has to be removed again before the test returns.
    gController->addIdleHandler(&counter);
    // Makes a pass due at the present tick. The first idle call runs it; the second comes at the
    // same virtual time and finds nothing due.
    UController::setNextIdleTime(uint32_t(gController->getTicks()));
    editor()->idle();
    EXPECT_EQ(counter.passes, 1);
    editor()->idle();
    EXPECT_EQ(counter.passes, 1);
    EXPECT_FALSE(window->isUpdateDeferred()) << "the window's mode comes back";
    // Moves the clock without pumping events, so the second pass can come only from the idle call
    // that follows.
    pluginUIHeadless().advance(10);
    editor()->idle();
    EXPECT_EQ(counter.passes, 2);
    gController->removeIdleHandler(&counter);
}

TEST_F(PluginShell, ASizeChangeResizesTheChildWindow)
{
    editor()->setContentSize(640, 480);
    platform::ui::HeadlessBackend::WindowRecord r;
    // Read without a pump in between: the new size has to reach the backend within the call
    // itself.
    ASSERT_TRUE(pluginUIHeadless().getWindowRecord(window->getPlatformWindow(), r));
    EXPECT_EQ(r.frame.width, 640);
    EXPECT_EQ(r.frame.height, 480);
    PluginGUIEditor::Rect* rect = nullptr;
    editor()->getRect(&rect);
    EXPECT_EQ(rect->right, 640);
    EXPECT_EQ(rect->bottom, 480);
    editor()->setContentSize(800, 580);
}

TEST_F(PluginShell, WhileUpdatesAreSuspendedARedrawOnlyDefers)
{
    auto* child = static_cast<BriselChildWindow*>(window);
    EXPECT_EQ(child->getEditor(), editor());
    // suspendUpdates returns the state before the call, hence false here and true when the
    // suspension ends.
    EXPECT_FALSE(editor()->suspendUpdates(true));
    // Cleared first, so that the deferral seen below can come only from redrawWindow.
    window->setUpdateDeferred(false);
    child->redrawWindow(true);
    EXPECT_TRUE(window->isUpdateDeferred());
    EXPECT_TRUE(editor()->suspendUpdates(false));
    EXPECT_EQ(editor()->getSelectedKey(), -1) << "no keyboard view";
    EXPECT_EQ(editor()->askOutputConfiguration(1, 2, 3), 2);
    EXPECT_TRUE(editor()->fileLoaded(VstPath(), true));
}

TEST_F(PluginShell, ASkinReloadOpensTheEditorAgainInTheSameHostWindow)
{
    // The native id is taken before the reload, for comparison with the parent the backend
    // records. This local hides the fixture's host for the rest of the test.
    const uint64_t host = reinterpret_cast<uintptr_t>(editor()->getParentWindow());
    // Held until compared, so that the new window cannot take the old one's
    // address; let go before counting, as its host window goes with it.
    CmRef<UWindow> before = CmRef<UWindow>::retain(editor()->getEditorWindow());
    editor()->reloadSkin();
    ASSERT_NE(editor()->getEditorWindow(), nullptr);
    EXPECT_NE(editor()->getEditorWindow(), before.get());
    before.reset();
    EXPECT_EQ(pluginUIChildWindowsOf(host), 1);
    window = editor()->getEditorWindow();
}

namespace {

// An instrument whose host says it runs it as a ReWire device.
class ShellRewireSampler : public VstSamplerEdit
{
public:
    ShellRewireSampler()
        : VstSamplerEdit(nullptr)
    {
    }
    // Answers 1 for this one question and 0 for all others.
    int32_t canHostDo(const char* text) override { return std::strcmp(text, "KorvelundRewireSlaveMode") == 0 ? 1 : 0; }
};

} // namespace

TEST(PluginShellApplication, ThePluginFormatFollowsTheEntryAndTheHost)
{
    pluginUIHeadless();
    plugintest::Bundle bundle;
    ShellRewireSampler sampler;
    auto* own = dynamic_cast<VstSamplerEditor*>(sampler.getEditorObject());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getPluginFormat(), VstSamplerEditor::kFormatVst) << "made without the plug-in kit";
    EXPECT_EQ(sampler.getEditor(), static_cast<IVsEditor*>(own));
    // Built on the finished sampler, so a canHostDo call made from the editor's constructor
    // reaches the override above.
    VstSamplerEditor rewire(&sampler);
    EXPECT_EQ(rewire.getPluginFormat(), VstSamplerEditor::kFormatRewire);
    EXPECT_EQ(rewire.getHostMode(), IVsEditor::kHostModeRewireDevice);
}

TEST(PluginShellApplication, HostIdleWithoutInstancesDoesNothing)
{
    pluginUIHeadless();
    plugintest::Bundle bundle;
    aukit::TestHost host(&BriselPluginEntry, plugintest::description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_NE(getPluginApplication(), nullptr);
    // Closing the only instance leaves the application object in place with an empty list, which
    // is the state hostIdle has to cope with.
    ASSERT_EQ(host.close(), 0);
    EXPECT_TRUE(getPluginApplication()->getInstances().empty());
    getPluginApplication()->hostIdle();
    EXPECT_TRUE(getPluginApplication()->isStarted());
}

} // namespace pluginuitest
