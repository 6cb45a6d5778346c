#include "sampler/editor/controllers/vsoptionseditorcontroller.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "platform/sys/memory.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsplexorcontroller.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "synthcommon/audiofilesupport/newdiskstreaming/sampleaudiofilenewds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char* const kPageSizeRows[] = { "16kB", "24kB", "32kB", "64kB", "128kB", nullptr };

VstSamplesPool* optionsPool(BriselEditor* editor)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    return sampler ? sampler->getSamplePool() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

SystemMemoryInfo::SystemMemoryInfo()
{
    const long page = sysconf(_SC_PAGESIZE);
    pageSize = page > 0 ? uint64_t(page) : 4096;
    platform::sys::MemoryFigures figures;
    if (platform::sys::memoryFigures(figures))
        totalBytes = uint64_t(figures.total);
}

bool SystemMemoryInfo::update()
{
    platform::sys::MemoryFigures f;
    if (!platform::sys::memoryFigures(f) || f.total <= 0)
        return true;
    totalBytes = uint64_t(f.free + f.inactive + f.activeWired);
    freeBytes = uint64_t(f.free);
    freeAndInactiveBytes = totalBytes - uint64_t(f.activeWired);
    usedFraction = float(totalBytes - freeBytes) / float(totalBytes);
    activeFraction = float(f.activeWired) / float(totalBytes);
    return true;
}

// ---------------------------------------------------------------------------

DiskStreamingOptionsController::DiskStreamingOptionsController(BriselEditor* e)
    : editor(e)
{
    UValue* preload = addFloatDefValue(0.1f, 60.0f, 0.7f, this, kTagPreload, "ramPreload");
    if (auto* f = dynamic_cast<UFloatValue*>(preload))
        f->setDecimals(1);
    addIntDefValue(100, 4096, 4096, this, kTagTotal, "totalMemory");
    const int32_t physical = int32_t(SampleAudioFileNewDs::Manager::instance().getPhysicalMemoryMb());
    addIntDefValue(10, physical > 10 ? physical : 100000, 100, this, kTagCache, "cacheSize");
    addBoolValue(this, kTagApply, "apply")->setEnabled(false);
    addBoolValue(this, kTagCancel, "cancel")->setEnabled(false);
    addIntValue(0, 100000, nullptr, 0, "audioFileCount");
    addIntValue(0, 100000000, nullptr, 0, "preloadPoolSize");
    addIntValue(0, 100, nullptr, 0, "preloadMeter");
    addBoolValue(this, 4, "openAdvancedPage");
    addValue(new UStringListValue(kPageSizeRows), this, kTagPageSize, "pageSize")
        ->setValue(SampleAudioFileNewDs::Manager::instance().getPageSizeIndex());
    addIntValue(0, 500, nullptr, 0, "jobsCount");
    refreshMemoryValues();
}

void DiskStreamingOptionsController::refreshMemoryValues()
{
    VstSamplesPool* pool = optionsPool(editor);
    if (!pool)
        return;
    if (auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload)))
        preload->setFloatValue(float(pool->getPreloadTime()));
    if (getValueOf(kTagTotal) != pool->getTotalMemoryMb())
        setValueOf(kTagTotal, pool->getTotalMemoryMb());
    if (getValueOf(kTagCache) != pool->getCacheSizeMb())
        setValueOf(kTagCache, pool->getCacheSizeMb());
}

void DiskStreamingOptionsController::update(CmObject* sender, int32_t message)
{
    if (message != kChanged || !sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    switch (value->getTag()) {
    case kTagPreload:
    case kTagTotal:
    case kTagCache:
    case kTagPageSize:
        edited[value->getTag()] = true;
        setEnabledOf(kTagApply, true);
        setEnabledOf(kTagCancel, true);
        break;
    case kTagApply:
        if (!value->getValue())
            break;
        setEnabledOf(kTagApply, false);
        setEnabledOf(kTagCancel, false);
        if (gController && (gController->getKeyModifiers() & UKeyCode::kCommand) && gDefaultPool) {
            float seconds = 0.0f;
            if (auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload)))
                seconds = preload->getValueFloat();
            gDefaultPool->setInt("DiskStreaming", "PreloadIntoRamMs", int32_t(seconds * 1000.0f + 0.5f));
        }
        applyRequested = true;
        break;
    case kTagCancel:
        if (!value->getValue())
            break;
        setEnabledOf(kTagApply, false);
        setEnabledOf(kTagCancel, false);
        for (bool& e : edited)
            e = false;
        refreshMemoryValues();
        break;
    default:
        break;
    }
}

void DiskStreamingOptionsController::idle()
{
    VstSamplesPool* pool = optionsPool(editor);
    if (!pool)
        return;
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload));
    if (!edited[kTagPreload] && preload && std::fabs(preload->getValueFloat() - pool->getPreloadTime()) >= 0.001)
        preload->setFloatValue(float(pool->getPreloadTime()));
    if (!edited[kTagCache] && getValueOf(kTagCache) != pool->getCacheSizeMb())
        setValueOf(kTagCache, pool->getCacheSizeMb());
    if (!edited[kTagTotal] && getValueOf(kTagTotal) != pool->getTotalMemoryMb())
        setValueOf(kTagTotal, pool->getTotalMemoryMb());
    if (!edited[kTagPageSize] && getValueOf(kTagPageSize) != manager.getPageSizeIndex())
        setValueOf(kTagPageSize, manager.getPageSizeIndex());
    if (applyRequested) {
        applyRequested = false;
        if (getValueOf(kTagCache) != pool->getCacheSizeMb() || getValueOf(kTagTotal) != pool->getTotalMemoryMb()) {
            pool->setMemorySizesMb(getValueOf(kTagTotal), getValueOf(kTagCache));
            edited[kTagCache] = edited[kTagTotal] = false;
        }
        if (getValueOf(kTagPageSize) != manager.getPageSizeIndex()) {
            edited[kTagPageSize] = false;
            manager.setPageSizeIndex(getValueOf(kTagPageSize));
        }
        if (preload)
            pool->setPreloadTime(preload->getValueFloat(), false);
        edited[kTagPreload] = false;
        refreshMemoryValues();
    }
}

int32_t DiskStreamingOptionsController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        idle();
        return 1;
    }
    return CmObject::receiveMessage(message);
}

// ---------------------------------------------------------------------------

VsMidiControllerDef::VsMidiControllerDef(VsMidiControllerMap* map, VsMidiControllerReceiver* r)
    : assignments(map ? map : &VsMidiControllerMap::shared())
    , receiver(r)
{
}

VsMidiControllerDef::~VsMidiControllerDef() { delete receiver; }

int32_t VsMidiControllerDef::getRowCount() const { return receiver ? receiver->getTargetCount() : 0; }

bool VsMidiControllerDef::cellText(int32_t column, int32_t row, char* text, int32_t size) const
{
    if (!receiver || row < 0 || row >= getRowCount() || size <= 0)
        return false;
    text[0] = 0;
    const int32_t target = receiver->getTarget(row);
    if (column == 0)
        std::snprintf(text, size_t(size), "%s", receiver->getTargetName(target));
    else if (column == 1) {
        const int32_t controller = assignments->findController(target);
        if (controller < 0)
            std::snprintf(text, size_t(size), "-");
        else
            std::snprintf(text, size_t(size), "%d. %s", int(controller), vsMidiControllerName(controller));
    }
    return true;
}

bool VsMidiControllerDef::assignRow(int32_t row, int32_t choice)
{
    if (!receiver || row < 0 || row >= getRowCount() || choice < 0 || choice > 128)
        return false;
    // Every controller that drove the target lets it go first.
    assignments->assign(receiver->getTarget(row), choice - 1);
    assignments->setChanged(true);
    return true;
}

// ---------------------------------------------------------------------------

VsOptionsEditorController::VsOptionsEditorController(BriselEditor* editor)
    : VsEditorController(editor)
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kMidiController, this, 0);
    diskStreaming = new DiskStreamingOptionsController(editor);
    table = new VsMidiControllerDef(nullptr,
        new VsMidiControllerReceiver(editor ? editor->getSampler() : nullptr));
    addBoolValue(this, kTagResetAlerts, "resetAlertMsg");
    addIntDefValue(10, 100, 100, this, kTagQuality, "quality");
    auto* resampling = new UMenu;
    resampling->addItem("Fast", 0);
    resampling->addItem("Good", 1);
    resampling->addItem("Best", 2);
    addValue(new UMenuValue(resampling, false), this, kTagResampling, "resamplingQuality");
    resampling->release();
    addStringValue(nullptr, kTagMemoryText, "totalMemoryFree");
    addBoolValue(this, kTagPhysVirt, "physVirtMemory");
    addFloatValue(0.0f, 100.0f, nullptr, kTagMemoryMeter, "memoryMeter");
    addIntValue(0, 64, this, kTagMono, "outputsMono");
    addIntValue(0, 64, this, kTagStereo, "outputsStereo");
    addIntValue(0, 12, this, kTagSurround, "outputs51");
    addBoolValue(this, kTagOutputsApply, "outputsApply");
    addBoolValue(this, kTagOutputsReset, "outputsReset");
    addBoolValue(this, kTagOutputsCancel, "outputsCancel");
    addBoolValue(this, kTagResetControllers, "resetMidiControllers");
    addBoolValue(this, kTagMixdown, "Mixdown");
    refresh();
}

VsOptionsEditorController::~VsOptionsEditorController()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    presets->decRef();
    diskStreaming->decRef();
    table->release();
}

void VsOptionsEditorController::refresh()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    if (!sampler)
        return;
    VstSamplerVoices* voices = sampler->getVoices();
    setValueOf(kTagQuality, int32_t((voices ? voices->getRequestedQuality() : sampler->getRenderQuality()) * 100.0 + 1e-6));
    setValueOf(kTagResampling, sampler->getResamplingQuality());
    setValueOf(kTagMono, sampler->getOutputCount(1));
    setValueOf(kTagStereo, sampler->getOutputCount(2));
    setValueOf(kTagSurround, sampler->getOutputCount(6));
    refreshMemory();
}

void VsOptionsEditorController::refreshMemory()
{
    static SystemMemoryInfo info;
    info.update();
    const uint64_t shown = displayVirtualMemory ? info.freeAndInactiveBytes : info.freeBytes;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(shown) / (1024.0 * 1024.0));
    if (auto* memory = static_cast<UStringValue*>(findValueByTag(kTagMemoryText)))
        memory->setText(text);
    if (UValue* meter = findValueByTag(kTagMemoryMeter))
        meter->setNormalized(displayVirtualMemory ? info.activeFraction : info.usedFraction);
}

void VsOptionsEditorController::configureOutputs(int32_t mono, int32_t stereo, int32_t surround)
{
    if (VstSampler* sampler = editor ? editor->getSampler() : nullptr)
        sampler->setOutputCounts(mono, stereo, surround);
    refresh();
}

void VsOptionsEditorController::update(CmObject* sender, int32_t message)
{
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == 1001)
            refresh();
        return;
    }
    if (message == kChanged && sender && sender->isKindOf("UValue"))
        valueEdited(static_cast<UValue*>(sender));
}

void VsOptionsEditorController::valueEdited(UValue* value)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    if (!sampler)
        return;
    const int32_t v = value->getValue();
    switch (value->getTag()) {
    case kTagResetAlerts:
        if (gDefaultPool) {
            gDefaultPool->setInt("import", "DontAskForSearch", 0);
            gDefaultPool->setInt("import", "DontAskForBankLoading", 0);
            gDefaultPool->setInt("browser", "DontAskForMove", 0);
            gDefaultPool->setInt("edit", "DontAskForDelete", 0);
            gDefaultPool->setInt("search", "DontAskForExtensionSwap", 0);
            gDefaultPool->setInt("DiskStreaming", "DontWarnForMemoryOverload", 0);
        }
        break;
    case kTagQuality:
        sampler->setRenderQuality(float(v) * 0.01f);
        break;
    case kTagResampling:
        if (v >= 0 && v <= 2)
            sampler->setResamplingQuality(v);
        break;
    case kTagPhysVirt:
        displayVirtualMemory = v == 1;
        if (gDefaultPool)
            gDefaultPool->setInt("General", "displayVirtualMemory", v);
        refreshMemory();
        break;
    case kTagOutputsApply:
        if (v >= 1)
            configureOutputs(getValueOf(kTagMono), getValueOf(kTagStereo), getValueOf(kTagSurround));
        break;
    case kTagOutputsReset:
        if (v >= 1)
            configureOutputs(4, 4, 1);
        break;
    case kTagOutputsCancel:
        if (v >= 1)
            refresh();
        break;
    case kTagResetControllers:
        if (v) {
            VsMidiControllerMap::shared().setDefaults();
            VsMidiControllerMap::shared().setChanged(true);
        }
        break;
    case kTagMixdown:
        sampler->setProcessLevel(v > 0 ? 4 : 0);
        break;
    default:
        break;
    }
}

CmObject* VsOptionsEditorController::findValue(const char* name)
{
    if (CmObject* own = UValueContainer::findValue(name))
        return own;
    if (CmObject* fromEditor = editor ? editor->findValue(name) : nullptr)
        return fromEditor;
    return diskStreaming->findValue(name);
}

IController* VsOptionsEditorController::getController(const char* name)
{
    if (name && !std::strcmp(name, "presets"))
        return presets;
    if (name && !std::strcmp(name, "diskStreaming"))
        return diskStreaming;
    return nullptr;
}

bool VsOptionsEditorController::checkCondition(const char* condition)
{
    if (condition && !std::strcmp(condition, "DiskStreaming_V2"))
        return true;
    return editor ? editor->checkCondition(condition) : false;
}

bool VsOptionsEditorController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    if (code == kApplyPreset) {
        if (auto* preset = item ? dynamic_cast<VsMidiControllerPreset*>(item->getObject()) : nullptr) {
            VsMidiControllerMap::shared().copyFromPreset(*preset);
            VsMidiControllerMap::shared().setChanged(true);
        }
    } else if (code == kStorePreset && item) {
        auto* preset = new VsMidiControllerPreset;
        VsMidiControllerMap::shared().copyToPreset(*preset);
        item->setObject(preset);
    }
    return true;
}
