#pragma once
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "platform/aukit/testhost/testhost.h"
#include "platform/ui/headless.h"
#include "platform/vst2/vst2.h"
#include "sampler/pluginshell/cauview.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace pluginuitest {

namespace aukit = platform::aukit;

// The program's one headless backend, set before the first instrument makes
// the module's application object, with the GUI hooks installed.
inline platform::ui::HeadlessBackend& pluginUIHeadless()
{
    static platform::ui::HeadlessBackend* ui = [] {
        auto backend = std::make_unique<platform::ui::HeadlessBackend>();
        platform::ui::HeadlessBackend* raw = backend.get();
        platform::ui::setBackend(std::move(backend));
        installPluginUIHooks();
        return raw;
    }();
    return *ui;
}

// What a host's event loop does for the toolkit: every waiting event to the
// event layer.
inline void pluginUIPump()
{
    platform::ui::Event event;
    while (pluginUIHeadless().nextEvent(event, 0))
        if (gEventHandler)
            gEventHandler->handleEvent(event);
}

// Moves the virtual clock, then handles what fell due.
inline void pluginUIAdvance(uint32_t ms)
{
    pluginUIHeadless().advance(ms);
    pluginUIPump();
}

// A host window of the headless backend; its native id.
inline uint64_t pluginUIHostWindow(int32_t width = 1000, int32_t height = 700)
{
    platform::ui::WindowSpec window;
    window.frame = { 50, 40, width, height };
    const uint64_t w = pluginUIHeadless().createWindow(window);
    return pluginUIHeadless().getNativeId(w);
}

// Windows the backend holds that live inside the given host window.
inline int32_t pluginUIChildWindowsOf(uint64_t hostNative)
{
    int32_t n = 0;
    for (uint64_t w : pluginUIHeadless().getStacking()) {
        platform::ui::HeadlessBackend::WindowRecord r;
        if (pluginUIHeadless().getWindowRecord(w, r) && r.desc.foreignParent == hostNative)
            ++n;
    }
    return n;
}

// The editor object of the instrument a host opened.
inline VstSamplerEditor* pluginUIEditorOf(aukit::TestHost& host)
{
    auto* instrument = dynamic_cast<VstSamplerEdit*>(host.unit());
    return instrument ? dynamic_cast<VstSamplerEditor*>(instrument->getEditorObject()) : nullptr;
}

// An editor that counts the notes it is told of and the threads they came on.
class CountingEditor : public VstSamplerEditor
{
public:
    using VstSamplerEditor::VstSamplerEditor;

    void notePlayed(int32_t channel, int32_t key, int32_t velocity, bool on) override
    {
        VstSamplerEditor::notePlayed(channel, key, velocity, on);
        ++notes;
        if (std::this_thread::get_id() != mainThread)
            ++offMain;
    }

    static VstSamplerEditor* make(VstSampler* instrument) { return new CountingEditor(instrument); }

    std::atomic<int32_t> notes { 0 };
    std::atomic<int32_t> offMain { 0 };
    std::thread::id mainThread = std::this_thread::get_id();
};

// An opened instrument made through the module's entry, whose program 0
// takes zones on small WAVE files; the editor is a counting one.
class PluginUIFixture : public plugintest::VoiceEngineFixture
{
protected:
    PluginUIFixture()
        : VoiceEngineFixture(&BriselPluginEntry)
    {
        pluginUIHeadless();
        setPluginEditorFactory(&CountingEditor::make);
    }
    ~PluginUIFixture() override { setPluginEditorFactory(nullptr); }

    CountingEditor* editor() { return static_cast<CountingEditor*>(pluginUIEditorOf(host)); }
    CAUView* view() { return static_cast<CAUView*>(static_cast<aukit::ViewComponent*>(host.viewStorage())); }
};

// A VST host that answers only the process level: the one a test sets here
// before it makes an instance, or on a thread that names its own (as a host
// that answers by thread does: 2 on its audio thread, 1 on its GUI thread,
// 4 on the thread of an export) that one.
inline std::atomic<intptr_t>& processLevelAnswer()
{
    static std::atomic<intptr_t> level { kVstProcessLevelOffline };
    return level;
}

// This thread's own answer, -1 where it answers as the others.
inline intptr_t& threadProcessLevelAnswer()
{
    static thread_local intptr_t level = -1;
    return level;
}

inline intptr_t processLevelHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode != audioMasterGetCurrentProcessLevel)
        return 0;
    return threadProcessLevelAnswer() >= 0 ? threadProcessLevelAnswer() : processLevelAnswer().load();
}

// The first frame where two stereo renders (left and right) differ, -1 where
// none does; 0 where their lengths do.
template <class Render>
int64_t firstDifference(const Render& a, const Render& b)
{
    if (a.left.size() != b.left.size() || a.right.size() != b.right.size())
        return 0;
    for (size_t i = 0; i < a.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return int64_t(i);
    return -1;
}

// One block as a host hands it over: its MIDI events, then the render.
inline void processBlock(AEffect* e, const std::vector<VstMidiEvent>& events, float** outputs, int32_t frames)
{
    std::vector<char> list(vstEventsSize(int32_t(std::max<size_t>(events.size(), 1))));
    auto* records = reinterpret_cast<VstEvents*>(list.data());
    records->numEvents = int32_t(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        vstEventRecords(records)[i] = reinterpret_cast<VstEvent*>(const_cast<VstMidiEvent*>(&events[i]));
    e->dispatcher(e, effProcessEvents, 0, 0, records, 0);
    e->processReplacing(e, nullptr, outputs, frames);
}

} // namespace pluginuitest
