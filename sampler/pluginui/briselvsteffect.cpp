#include "sampler/pluginui/briselvsteffect.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uonlinehelp.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/plugin/vsteffectadapter.h"
#include "sampler/pluginui/editoridlepump.h"
#include "sampler/pluginui/engineservicepump.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/pluginui/vstplugineditor.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The manual the help request opens: "documentation/Brisel.pdf" in the
// module's Contents folder (or the user's language's "Brisel_<code>.pdf").
constexpr const char* kBriselVstManual = "Brisel";

bool briselVstHasManual(VstSampler* in)
{
    const char* dir = in->getDirectory();
    if (!dir)
        return false;
    struct stat st {};
    const std::string path = std::string(dir) + UOnlineHelp::kManualFolder + "/" + kBriselVstManual + ".pdf";
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class BriselVstEffect;
// The instances with an open editor, for the toolkit's loops to idle their hosts.
std::vector<BriselVstEffect*> briselVstOpenEditors;

// The module's one service of the instances' engines, for hosts that neither
// idle nor keep an editor open.
EngineServicePump& briselVstService()
{
    static EngineServicePump service(EditorIdlePump::dispatchLock());
    return service;
}

void wakeBriselVstService() { briselVstService().wake(); }

class BriselVstEffect : public VstEffectAdapter, private EngineServicePump::Target
{
public:
    explicit BriselVstEffect(audioMasterCallback host)
        : VstEffectAdapter(host, &BriselPluginEntry)
    {
    }

    // The service and the pump go before the instrument and the editor they serve.
    ~BriselVstEffect() override
    {
        if (VstSampler* in = getInstrument())
            in->setServiceWake(nullptr);
        briselVstService().remove(this);
        pump.reset();
        std::erase(briselVstOpenEditors, this);
        if (briselVstOpenEditors.empty())
            UController::setLoopStepHook(nullptr);
    }

protected:
    // Opened through this entry the instrument is a VST plug-in, not a kit unit.
    void opened() override
    {
        if (auto* edit = dynamic_cast<VstSamplerEditor*>(getEditor()))
            edit->setPluginFormat(0);
        briselVstService().add(this);
        getInstrument()->setServiceWake(&wakeBriselVstService);
    }

    // The engine's service: the host's idle calls, the toolkit's timer and
    // the editor's own all count.
    uint64_t serviceCount() override { return getInstrument()->getServiceCount(); }
    // Off the host's thread. Parameter changes the service kept waiting
    // are made by the host's next call or block, not here: a zone edit
    // meets the notes that play it on the host's threads alone.
    void service() override { getInstrument()->serviceEngine(false); }
    // A block's program changes: its render may be waiting for them.
    bool changesPending() override { return getInstrument()->programChangesPending(); }
    void serviceChanges() override { getInstrument()->applyHandedProgramChanges(); }

    // Every host call but the audio thread's events keeps the pump out.
    std::recursive_mutex* dispatchLock() override { return &EditorIdlePump::dispatchLock(); }

    // The open editor is served by the host's idle calls, or by the pump
    // while the host sends none.
    void editorOpened() override
    {
        if (!pump)
            pump = std::make_unique<EditorIdlePump>([this] {
                editorIdle();
                // Loops a waiting host call ended: the toolkit runs on.
                editorLoopsEnded();
            });
        pump->start();
        hostThread = std::this_thread::get_id();
        if (std::find(briselVstOpenEditors.begin(), briselVstOpenEditors.end(), this) == briselVstOpenEditors.end())
            briselVstOpenEditors.push_back(this);
        UController::setLoopStepHook(&BriselVstEffect::idleHosts);
    }

    void editorClosing() override
    {
        if (pump)
            pump->stop();
        std::erase(briselVstOpenEditors, this);
        if (briselVstOpenEditors.empty())
            UController::setLoopStepHook(nullptr);
    }

    // The host waits for the editor's loop to return: it idles meanwhile, and
    // may close the editor from there (a termination asked for). On the
    // pump's thread the host is not to be called, and it cannot idle: a host
    // call waiting for the pump's pass ends the pass's loops instead.
    static void idleHosts()
    {
        const std::vector<BriselVstEffect*> open = briselVstOpenEditors;
        for (BriselVstEffect* effect : open) {
            if (std::find(briselVstOpenEditors.begin(), briselVstOpenEditors.end(), effect)
                == briselVstOpenEditors.end())
                continue;
            if (effect->hostThread == std::this_thread::get_id())
                effect->callHost(audioMasterIdle);
            else if (effect->pump && effect->pump->isOnItsThread() && isHostCallWaiting())
                effect->endEditorLoops();
        }
    }

    void endEditorLoops() override
    {
        if (gController && !gController->isQuitting()) {
            gController->requestQuit();
            endedLoops = true;
        }
    }

    void editorLoopsEnded() override
    {
        if (endedLoops && gController)
            gController->withdrawQuit();
        endedLoops = false;
    }

    void hostIdled() override
    {
        if (pump)
            pump->hostIdled();
    }

    // A key the host passes on: its character, its virtual key and the
    // published modifier bits, whose Command and Control are the toolkit's
    // Control and Command.
    bool editorKey(int32_t character, intptr_t virtualKey, float modifiers, bool down) override
    {
        auto* editor = dynamic_cast<VSTPluginEditor*>(getEditor());
        if (!editor || !editor->isEditorOpen())
            return false;
        const int32_t bits = int32_t(modifiers);
        uint8_t toolkit = uint8_t(bits & (MODIFIER_SHIFT | MODIFIER_ALTERNATE));
        if (bits & MODIFIER_CONTROL)
            toolkit |= UKeyCode::kCommand;
        if (bits & MODIFIER_COMMAND)
            toolkit |= UKeyCode::kControl;
        const UKeyCode key(uint8_t(character), uint8_t(virtualKey), toolkit);
        return down ? editor->keyDown(key) : editor->keyUp(key);
    }

    // Help and the wheel; the about box is the host's own.
    intptr_t vendorSpecific(intptr_t code, void* ptr, float option) override
    {
        VstSampler* in = getInstrument();
        if (code == vstFourCC("?Hel"))
            return briselVstHasManual(in) ? 1 : 0;
        if (code == vstFourCC("SHel"))
            return briselVstHasManual(in) && UOnlineHelp::openManual(kBriselVstManual) ? 1 : 0;
        if (code == vstFourCC("Whee")) {
            auto* editor = dynamic_cast<VSTPluginEditor*>(getEditor());
            return editor && isEditorOpen() && editor->onWheel(option) ? 1 : 0;
        }
        return VstEffectAdapter::vendorSpecific(code, ptr, option);
    }

private:
    std::unique_ptr<EditorIdlePump> pump;
    std::thread::id hostThread;
    bool endedLoops = false;
};

} // namespace

VstSampler* briselVstInstrument(AEffect* effect)
{
    VstEffectAdapter* adapter = VstEffectAdapter::of(effect);
    return adapter ? adapter->getInstrument() : nullptr;
}

bool isBriselVstServiceRunning() { return briselVstService().isRunning(); }

void stopBriselVstService() { briselVstService().stop(); }

extern "C" AEffect* BriselVstPluginMain(audioMasterCallback host)
{
    // Some hosts open instances on several threads at once. The first makes
    // what all instances share (the module's application, its pages' lists,
    // the settings pool) and every open and close changes it: each holds the
    // module's one lock, as every other host call does.
    const auto held = VstEffectAdapter::lockForHostCall(EditorIdlePump::dispatchLock(), true);
    return VstEffectAdapter::start(std::make_unique<BriselVstEffect>(host));
}
