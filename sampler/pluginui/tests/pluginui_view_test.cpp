/*
 * Drives the plug-in through a test host and a headless window backend, checking what the host's
 * view, the editor, the idle timer and the sampler do to each other. Most tests open a view in a
 * made-up host window, advance the backend's clock by hand so that idle passes run, then read the
 * state back from the editor or the backend. MIDI and renders go in through the host, and their
 * effect on the editor or the channel's program shows after an idle pass. The idle timer's use
 * count, the skin and the list of live instances are shared by the instances in the process, so
 * some tests open two hosts.
 */
#include "pluginui_test_support.h"

#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/platformclipboard.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace pluginuitest {

namespace {

using PluginView = PluginUIFixture;

bool viewAnyNonSilent(const std::vector<float>& samples)
{
    // The 1e-4 threshold is about -80 dB of full scale, so a tiny residue in a silent block does
    // not count as sound. An empty block gives false.
    for (float s : samples)
        if (std::fabs(s) > 1e-4f)
            return true;
    return false;
}

} // namespace

TEST_F(PluginView, TheHostsViewFindsTheEditorSizesItsPaneAndEmbedsTheChildWindow)
{
    ASSERT_NE(editor(), nullptr);
    void* found = nullptr;
    uint32_t size = sizeof found;
    ASSERT_EQ(host.getProperty(CPlugIn::kPropertyEditor, aukit::kScopeGlobal, 0, &found, size), 0);
    // The property hands back an untyped pointer, so the editor is cast to the base class first: a
    // base subobject can lie at another address than the whole object.
    EXPECT_EQ(found, static_cast<PluginGUIEditor*>(editor()));

    PluginGUIEditor::Rect* rect = nullptr;
    // The size is known before a view is opened, and the pane checked below must match it.
    EXPECT_EQ(editor()->getRect(&rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 580);
    EXPECT_EQ(rect->right, 800);

    const uint64_t window = pluginUIHostWindow();
    ASSERT_EQ(host.openView(&BriselViewEntry, window, 12, 30), 0);
    EXPECT_EQ(view()->getPaneWidth(), 800);
    EXPECT_EQ(view()->getPaneHeight(), 580);
    EXPECT_TRUE(view()->isContentEmbedded());
    EXPECT_EQ(editor()->getHostView(), static_cast<void*>(view()));
    // The window id travels inside a pointer value and is never dereferenced.
    EXPECT_EQ(editor()->getParentWindow(), reinterpret_cast<void*>(uintptr_t(window)));
    UWindow* child = editor()->getEditorWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isKindOf("UChildWindow"));
    platform::ui::HeadlessBackend::WindowRecord r;
    ASSERT_TRUE(pluginUIHeadless().getWindowRecord(child->getPlatformWindow(), r));
    // The backend's own record proves the embedding: the child hangs under the host's window at
    // the offset given to openView, 12 and 30.
    EXPECT_EQ(r.desc.foreignParent, window);
    EXPECT_EQ(r.frame.x, 12);
    EXPECT_EQ(r.frame.y, 30);
    EXPECT_EQ(r.frame.width, 800);
    EXPECT_EQ(r.frame.height, 580);
    EXPECT_TRUE(r.shown);
    EXPECT_GT(gEventHandler->getIdleTimerUsers(), 0);

    // Closing must undo both sides: the editor forgets its window and its view, and the timer
    // loses the uses it gained.
    EXPECT_EQ(host.closeView(), 0);
    EXPECT_EQ(editor()->getEditorWindow(), nullptr);
    EXPECT_EQ(editor()->getHostView(), nullptr);
    EXPECT_EQ(pluginUIChildWindowsOf(window), 0);
    EXPECT_EQ(gEventHandler->getIdleTimerUsers(), 0);
}

TEST_F(PluginView, TheSkinLoadsOnceHoweverOftenTheEditorOpens)
{
    const uint64_t window = pluginUIHostWindow();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(host.openView(&BriselViewEntry, window), 0);
        ASSERT_EQ(host.closeView(), 0);
    }
    EXPECT_EQ(UPluginEditor::getSkinLoadCount(), 1);
    // Once a skin is loaded the call succeeds whatever the path, and the count stays at 1.
    EXPECT_TRUE(UPluginEditor::loadSkinOnce("/nowhere/skin.krf"));
    EXPECT_EQ(UPluginEditor::getSkinLoadCount(), 1);
}

TEST_F(PluginView, FiftyOpenAndCloseCyclesLeaveNoWindowBehind)
{
    const uint64_t window = pluginUIHostWindow();
    const size_t windowsBefore = pluginUIHeadless().getStacking().size();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(host.openView(&BriselViewEntry, window, float(i), 0), 0) << i;
        ASSERT_NE(editor()->getEditorWindow(), nullptr) << i;
        // Lets idle passes run while the window is up, so each close follows a live editor and not
        // just a fresh one.
        pluginUIAdvance(40);
        ASSERT_EQ(host.closeView(), 0) << i;
    }
    EXPECT_EQ(editor()->getEditorWindow(), nullptr);
    EXPECT_EQ(pluginUIChildWindowsOf(window), 0);
    // Compares against the count from before the loop: growth fails, a smaller count does not.
    EXPECT_LE(pluginUIHeadless().getStacking().size(), windowsBefore);
}

TEST_F(PluginView, AnEditorThatIsOpenRefusesASecondOpenAndKeepsItsWindow)
{
    const uint64_t window = pluginUIHostWindow();
    ASSERT_EQ(host.openView(&BriselViewEntry, window), 0);
    UWindow* first = editor()->getEditorWindow();
    // This goes straight to the editor, bypassing the view. The refusal must leave the first
    // window in place, with no second child under the host's window.
    EXPECT_FALSE(editor()->openEditor(reinterpret_cast<void*>(uintptr_t(window))));
    EXPECT_EQ(editor()->getEditorWindow(), first);
    EXPECT_EQ(pluginUIChildWindowsOf(window), 1);
}

TEST_F(PluginView, ClosingOneOfTwoOpenEditorsStopsTheSharedIdleTimerForBoth)
{
    aukit::TestHost other(&BriselPluginEntry, plugintest::description());
    ASSERT_EQ(other.open(), 0);
    const uint64_t w1 = pluginUIHostWindow();
    const uint64_t w2 = pluginUIHostWindow();
    ASSERT_EQ(host.openView(&BriselViewEntry, w1), 0);
    ASSERT_EQ(other.openView(&BriselViewEntry, w2), 0);
    // Each open editor holds two uses: its view and its shown child window.
    EXPECT_EQ(gEventHandler->getIdleTimerUsers(), 4);

    // The count falls from 4 to 0, not to 2, although the second editor still has its window.
    ASSERT_EQ(host.closeView(), 0);
    EXPECT_EQ(gEventHandler->getIdleTimerUsers(), 0);
    EXPECT_NE(pluginUIEditorOf(other)->getEditorWindow(), nullptr) << "the other editor stays open";
    ASSERT_EQ(other.closeView(), 0);
    EXPECT_EQ(gEventHandler->getIdleTimerUsers(), 0) << "never below none";

    // The next view runs the timer again.
    ASSERT_EQ(other.openView(&BriselViewEntry, w2), 0);
    // Counting starts again from zero, so one open editor gives 2: its view and its child window.
    EXPECT_EQ(gEventHandler->getIdleTimerUsers(), 2);
    ASSERT_EQ(other.closeView(), 0);
}

TEST_F(PluginView, ANotePlayedWhileTheEditorIsOpenReachesItAtTheNextIdlePassOnTheMainThread)
{
    ASSERT_EQ(host.openView(&BriselViewEntry, pluginUIHostWindow()), 0);
    ASSERT_EQ(host.sendMidi(0x90, 64, 100, 0), 0);
    // A render on the audio thread gives no idle call.
    std::thread audio([this] { EXPECT_EQ(host.render(256), 0); });
    // Joining first means the render has finished, so the zero below cannot be a matter of timing.
    audio.join();
    EXPECT_EQ(editor()->notes.load(), 0) << "nothing reaches the editor from the render";

    pluginUIAdvance(40);
    EXPECT_EQ(editor()->notes.load(), 1);
    // Counts notes delivered on a thread other than the main one.
    EXPECT_EQ(editor()->offMain.load(), 0);
    EXPECT_EQ(editor()->getLastNoteKey(), 64);
    EXPECT_EQ(editor()->getLastNoteVelocity(), 100);
}

TEST_F(PluginView, WithoutAnEditorAProgramChangeAppliesAtTheModuleTimersNextPassAndANoteSounds)
{
    EXPECT_TRUE(isPluginIdleTimerRunning());
    addZone(20000);
    bind(0, 0);
    // 0xC0 is a program change on the first channel, here to program 3. The render takes it in,
    // but the channel keeps slot 0 until the idle pass.
    ASSERT_EQ(host.sendMidi(0xC0, 3, 0, 0), 0);
    std::thread audio([this] { EXPECT_EQ(host.render(256), 0); });
    audio.join();
    EXPECT_EQ(sampler->getChannelPatch(0), sampler->getProgramSlot(0)) << "not before the pass";

    pluginUIAdvance(40);
    EXPECT_EQ(sampler->getChannelPatch(0), sampler->getProgramSlot(3));

    // The way back to program 0 needs its own render and idle pass, and the note is sent after
    // both so that it plays on slot 0.
    ASSERT_EQ(host.sendMidi(0xC0, 0, 0, 0), 0);
    ASSERT_EQ(host.render(256), 0);
    pluginUIAdvance(40);
    ASSERT_EQ(sampler->getChannelPatch(0), sampler->getProgramSlot(0));
    ASSERT_EQ(host.sendMidi(0x90, 60, 127, 0), 0);
    bool sounded = false;
    // Allows up to 8 blocks of 256 frames, 2048 in all, for the sound to appear, and stops at the
    // first audible one.
    for (int b = 0; b < 8 && !sounded; ++b) {
        ASSERT_EQ(host.render(256), 0);
        sounded = viewAnyNonSilent(host.output(0, 0));
    }
    EXPECT_TRUE(sounded);
    EXPECT_EQ(editor()->getEditorWindow(), nullptr) << "a render opens no editor";
    EXPECT_EQ(editor()->notes.load(), 1) << "the editor object hears of notes while closed";
}

TEST_F(PluginView, TheModuleSetUpFilledItsHooks)
{
    EXPECT_STREQ(getContentSetName(), "Brisel Content");
    ASSERT_NE(getFileSystem(), nullptr);
    EXPECT_EQ(static_cast<IVstFileSystem*>(getFileSystem()), vstFileSystem());
    EXPECT_TRUE(getFileSystem()->getFlags() & FVstFileSystem::kReadDescriptions);
    ASSERT_NE(getPluginApplication(), nullptr);
    EXPECT_TRUE(getPluginApplication()->isTypeOf("VSTPluginApplication"));
    EXPECT_EQ(gController->getMode(), UController::kPluginMode);
    EXPECT_EQ(gController->getBundleName(), "Brisel 3.component");
    const auto& live = getPluginApplication()->getInstances();
    EXPECT_NE(std::find(live.begin(), live.end(), static_cast<VstSampler*>(sampler)), live.end());
    EXPECT_EQ(editor()->getPluginFormat(), VstSamplerEditor::kFormatAudioUnit);
    EXPECT_EQ(editor()->getHostMode(), 2);
}

TEST_F(PluginView, AZoneCopiedInTheEditorPutsItsTextOnTheToolkitClipboard)
{
    addZone(1000);
    VstSamplerClipboard clipboard(sampler, sampler->getSamplePool());
    // Known text goes in first, so the comparison below cannot pass on something left from
    // earlier.
    pluginUIHeadless().setClipboardText("before");
    clipboard.writeXml(program);
    ASSERT_FALSE(clipboard.getLastText().empty());
    EXPECT_EQ(pluginUIHeadless().getClipboardText(), clipboard.getLastText());
    PlatformClipboard reader;
    char* text = nullptr;
    // The reader allocates the buffer and the caller frees it with delete[]. The length equals the
    // string's size, so it counts no terminator.
    const int32_t length = reader.getText(&text);
    EXPECT_EQ(length, int32_t(clipboard.getLastText().size()));
    delete[] text;
}

// Uses no fixture, because an instance held by the fixture would keep the module timer running.
TEST(PluginViewModule, TheLastInstanceStopsTheModuleTimer)
{
    pluginUIHeadless();
    plugintest::Bundle bundle;
    {
        aukit::TestHost a(&BriselPluginEntry, plugintest::description());
        ASSERT_EQ(a.open(), 0);
        aukit::TestHost b(&BriselPluginEntry, plugintest::description());
        ASSERT_EQ(b.open(), 0);
        EXPECT_TRUE(isPluginIdleTimerRunning());
        ASSERT_EQ(a.close(), 0);
        // One instance is left, so the timer goes on. The second is closed by its host's
        // destructor at the end of the scope.
        EXPECT_TRUE(isPluginIdleTimerRunning());
    }
    EXPECT_FALSE(isPluginIdleTimerRunning());
    EXPECT_EQ(getPluginInstanceCount(), 0);
    // The application object outlives the last instance, with an empty list.
    EXPECT_TRUE(getPluginApplication()->getInstances().empty());
}

} // namespace pluginuitest
