#include "sampler/pluginui/briselvsteffect.h"

#include "framework/gui/app/uonlinehelp.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/plugin/vsteffectadapter.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/pluginui/vstplugineditor.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <sys/stat.h>

#include <memory>
#include <string>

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

class BriselVstEffect : public VstEffectAdapter
{
public:
    explicit BriselVstEffect(audioMasterCallback host)
        : VstEffectAdapter(host, &BriselPluginEntry)
    {
    }

protected:
    // Opened through this entry the instrument is a VST plug-in, not a kit unit.
    void opened() override
    {
        if (auto* edit = dynamic_cast<VstSamplerEditor*>(getEditor()))
            edit->setPluginFormat(0);
    }

    // Help and the wheel; the about box is the host's own.
    intptr_t vendorSpecific(intptr_t code, float option) override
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
        return VstEffectAdapter::vendorSpecific(code, option);
    }
};

} // namespace

VstSampler* briselVstInstrument(AEffect* effect)
{
    VstEffectAdapter* adapter = VstEffectAdapter::of(effect);
    return adapter ? adapter->getInstrument() : nullptr;
}

extern "C" AEffect* BriselVstPluginMain(audioMasterCallback host)
{
    return VstEffectAdapter::start(std::make_unique<BriselVstEffect>(host));
}
