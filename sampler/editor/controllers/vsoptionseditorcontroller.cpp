#include "sampler/editor/controllers/vsoptionseditorcontroller.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/base/cmstring.h"
#include "platform/sys/memory.h"
#include "platform/vst2/vst2.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/controllers/vsplexorcontroller.h"
#include "sampler/files/platformutils.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char* const kPageSizeRows[] = { "16kB", "24kB", "32kB", "64kB", "128kB", nullptr };
const char* const kKnobModeRows[] = { "Circular", "Relative Circular", "Linear", nullptr };
const char* const kSliderModeRows[] = { "Jump", "Touch", "Ramp", "Relative", nullptr };
const char* const kValueBoxModeRows[] = { "Text Input on Left-Click", "Increment/Decrement on Left/Right-Click",
    "Increment/Decrement on Left-Click and Drag", nullptr };

// One memory alert at a time for the whole process, and the manager's
// overload count it has seen last (the count is process-wide too).
bool gOptionsMemoryAlertOpen = false;
int32_t gOptionsOverloadsSeen = 0;

VsMidiControllerDef::MenuChooser gOptionsMenuChooser = nullptr;

int64_t optionsTicks()
{
    return gController ? int64_t(gController->getTicks()) : 0;
}

int32_t optionsSetting(const char* group, const char* key, int32_t fallback)
{
    int32_t v = fallback;
    if (!gDefaultPool || !gDefaultPool->getInt(group, key, v))
        return fallback;
    return v;
}

void optionsStore(const char* group, const char* key, int32_t value)
{
    if (gDefaultPool)
        gDefaultPool->setInt(group, key, value);
}

VstSamplesPool* optionsPool(BriselEditor* editor)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    return sampler ? sampler->getSamplePool() : nullptr;
}

} // namespace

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
    checkMemoryAlert();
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
    refreshStatistics();
}

int32_t DiskStreamingOptionsController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        const int64_t now = optionsTicks();
        if (nextRefresh < 0 || now >= nextRefresh) {
            nextRefresh = now + kRefreshMs;
            idle();
        }
        return 1;
    }
    if (message && message->isName("GetToolTip")) {
        auto* control = dynamic_cast<UControl*>(message->getObject("control"));
        auto* result = dynamic_cast<CmString*>(message->getObject("result"));
        if (!control || !result || !control->getValue() || control->getValue() != findValueByTag(kTagPreload))
            return 0;
        const char* format = control->getTooltip();
        char text[512];
        std::snprintf(text, sizeof text, format && *format ? format : "%d KB", int(preloadKilobytes()));
        static_cast<FString&>(*result) = text;
        return 1;
    }
    return CmObject::receiveMessage(message);
}

void DiskStreamingOptionsController::installIdleTimer()
{
    if (installed || !gController)
        return;
    gController->addIdleHandler(this);
    installed = true;
}

void DiskStreamingOptionsController::removeIdleTimer()
{
    if (!installed || !gController)
        return;
    gController->removeIdleHandler(this);
    installed = false;
}

int32_t DiskStreamingOptionsController::preloadKilobytes()
{
    float seconds = 0.0f;
    if (auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload)))
        seconds = preload->getValueFloat();
    int32_t row = getValueOf(kTagPageSize);
    row = row < 0 ? 0 : (row > 4 ? 4 : row);
    const double pageBytes = SampleAudioFileNewDs::Manager::kPageSizes[row];
    const int64_t pages = int64_t(double(seconds) * 44100.0 * 2.0 * 2.0 / pageBytes + 0.9999);
    return int32_t(pages * int64_t(pageBytes) / 1024);
}

bool DiskStreamingOptionsController::checkMemoryAlert()
{
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    const int32_t count = manager.getOverloadCount();
    if (count == gOptionsOverloadsSeen || gOptionsMemoryAlertOpen)
        return false;
    gOptionsMemoryAlertOpen = true;
    const int32_t kinds = SampleAudioFileNewDs::Manager::getOverloadKinds();
    if ((kinds & 2) && (kinds & 4)) {
        UAlert::show("Memory limit reached.\nAny attempt to save now may corrupt the project.\nPlease restart the "
                     "application.",
            "OK");
    } else if (kinds & 2) {
        UAlert::show("Memory limit reached.\n\nIn order to avoid this message try reducing the \"Preload Time into "
                     "RAM\"\nsetting on the Options page.\n\nPlease try to save the project and restart the "
                     "application.\n",
            "OK");
    } else if (optionsSetting("DiskStreaming", "DontWarnForMemoryOverload", 0) != 1) {
        char text[640];
        std::snprintf(text, sizeof text,
            "The maximum allowed memory usage has been reached.\n\nIn order to complete the task %s has raised "
            "this limit for you.\nSee \"Memory Max.\" on the Options page.\n\nThe increased \"Memory Max.\" "
            "setting will be saved as a new default when %s quits.",
            kProductName, kProductName);
        bool dontShowAgain = false;
        UAlert::ask(text, "OK", nullptr, nullptr, &dontShowAgain);
        optionsStore("DiskStreaming", "DontWarnForMemoryOverload", dontShowAgain ? 1 : 0);
    }
    // What was counted while the alert was open goes with it.
    gOptionsOverloadsSeen = manager.getOverloadCount();
    gOptionsMemoryAlertOpen = false;
    return true;
}

void DiskStreamingOptionsController::refreshStatistics()
{
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    if (!manager.isRunning())
        return;
    synthcommon::Cache::ICache* cache = manager.getCache();
    if (!cache)
        return;
    setValueOf("audioFileCount", manager.getOpenFileCount());
    const double pageBytes = manager.getPageSizeInBytes();
    const uint32_t locked = cache->getLockedPages();
    setValueOf("preloadPoolSize", int32_t(double(locked) * pageBytes / 1048576.0 + 0.5));
    VstSamplesPool* pool = optionsPool(editor);
    const int32_t lockedMb = int32_t(manager.pagesToMb(locked));
    const int32_t room = int32_t(manager.pagesToMb(cache->getTotalPages())) - (pool ? pool->getCacheSizeMb() : 0);
    setValueOf("preloadMeter", room > 0 ? std::min(100, 100 * lockedMb / room) : 0);
    int32_t scale = 500;
    const int32_t jobs = manager.getQueueLoad(scale, nullptr, 0);
    if (auto* count = dynamic_cast<UIntValue*>(UValueContainer::findValue("jobsCount"))) {
        count->setMax(std::max(scale, jobs));
        count->setValue(jobs);
    }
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

int32_t VsMidiControllerDef::getRowTarget(int32_t row) const
{
    return receiver && row >= 0 && row < getRowCount() ? receiver->getTarget(row) : -1;
}

void VsMidiControllerDef::fillAssignMenu(UMenu* menu)
{
    menu->removeAll();
    menu->addItem("Not assigned", 0);
    char text[64];
    for (int32_t c = 0; c < 128; ++c) {
        std::snprintf(text, sizeof text, "%d. %s", int(c), vsMidiControllerName(c));
        menu->addItem(text, c + 1);
    }
}

void VsMidiControllerDef::setMenuChooser(MenuChooser chooser) { gOptionsMenuChooser = chooser; }

bool VsMidiControllerDef::updateRowCount()
{
    if (view)
        view->setRowCount(getRowCount());
    return true;
}

bool VsMidiControllerDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    char text[128];
    if (cellText(column, row, text, sizeof text) && text[0])
        port.drawStringInRect(text, rect, 1, 4);
    return true;
}

bool VsMidiControllerDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey)
{
    (void)rect;
    (void)byKey;
    if (column != 1 || row < 0 || row >= getRowCount())
        return false;
    auto* menu = new UMenu;
    fillAssignMenu(menu);
    const int32_t current = assignments->findController(getRowTarget(row));
    int32_t tag = -1;
    bool chosen = false;
    if (gOptionsMenuChooser)
        chosen = gOptionsMenuChooser(menu, current + 1, tag);
    else if (gController) {
        FTypes::Point where;
        gController->getMousePosition(where);
        chosen = menu->popup(where, current + 1, &tag) >= 0;
    }
    menu->release();
    if (!chosen || tag < 0 || !assignRow(row, tag))
        return true;
    if (view)
        view->invalidate();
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
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;

    addBoolValue(this, kTagKeyActivatesSample, "keyActivatesSample");
    addBoolValue(this, kTagPatternFill, "keyzonePatternFill");
    addBoolValue(this, kTagMoveOnlyWithShift, "moveOnlyWithShift");
    addBoolValue(this, kTagReceiveController, "receiveMidiController");
    addBoolValue(this, kTagReceiveProgramChange, "receiveMidiProgramChange");
    addBoolValue(this, kTagNoteOffVelocity, "noteOffVeloToNoteOne");
    addBoolValue(this, kTagResetAlerts, "resetAlertMsg");
    addBoolValue(this, kTagShowSampleKeyboard, "showSampleKeyboard");

    // The toolkit's modes start from the settings; they are global states.
    const int32_t tips = optionsSetting("General", "ShowToolTips", gToolTipCollection.getFlags() & 1);
    gToolTipCollection.setFlags(tips ? gToolTipCollection.getFlags() | 1 : gToolTipCollection.getFlags() & ~1);
    addBoolValue(this, kTagShowToolTips, "showToolTips")->setValue(tips ? 1 : 0);
    gKnobMode = int16_t(optionsSetting("General", "Knob Mode", gKnobMode));
    addValue(new UStringListValue(kKnobModeRows), this, kTagKnobMode, "knobMode")->setValue(gKnobMode);
    gSliderMode = int16_t(optionsSetting("General", "Slider Mode", gSliderMode));
    addValue(new UStringListValue(kSliderModeRows), this, kTagSliderMode, "sliderMode")->setValue(gSliderMode);
    UValueBox::setMouseMode(2);
    UValueBox::setMouseMode(optionsSetting("General", "ValueBox Mode", 2));
    addValue(new UStringListValue(kValueBoxModeRows), this, kTagValueBoxMode, "valueboxMode")
        ->setValue(UValueBox::getMouseMode());

    addValue(new VsKeyValue(0), this, kTagResetKeySwitchKey, "resetKeySwitchKey");
    addBoolValue(this, kTagRouteToProgFx, "routeAutomaticallyToProgFX")
        ->setValue(optionsSetting("General", "Route automatically to Prog-FX", 1) ? 1 : 0);
    const bool cubic = optionsSetting("General", "Midi Volume Curve", 3) == 3;
    addBoolValue(this, kTagVolumeCurve, "midiVolumeCurve")->setValue(cubic ? 1 : 0);
    if (voices)
        voices->setVolumeCurve(cubic ? 3 : 1);
    addIntDefValue(10, 100, 100, this, kTagQuality, "quality");
    addBoolValue(this, kTagFullQualityExport, "fullQualityExport");
    auto* resampling = new UMenu;
    resampling->addItem("Fast", 0);
    resampling->addItem("Good", 1);
    resampling->addItem("Best", 2);
    addValue(new UMenuValue(resampling, false), this, kTagResampling, "resamplingQuality");
    resampling->release();
    addIntDefValue(5, 200, 5, this, kTagSmoothVolume, "smoothVolume");
    addStringValue(nullptr, kTagMemoryText, "totalMemoryFree");
    displayVirtualMemory = optionsSetting("General", "displayVirtualMemory", 0) == 1;
    addBoolValue(this, kTagPhysVirt, "physVirtMemory")->setValue(displayVirtualMemory ? 1 : 0);
    addFloatValue(0.0f, 100.0f, nullptr, kTagMemoryMeter, "memoryMeter");
    addIntDefValue(0, 1024, 0, this, kTagVoicesMax, "VoicesAllocatedMax");
    addBoolValue(this, kTagVoicesMaxReset, "VoicesAllocatedMaxReset");
    addIntValue(0, 64, this, kTagMono, "outputsMono");
    addIntValue(0, 64, this, kTagStereo, "outputsStereo");
    addIntValue(0, 12, this, kTagSurround, "outputs51");
    addBoolValue(this, kTagOutputsApply, "outputsApply");
    addBoolValue(this, kTagOutputsReset, "outputsReset");
    addBoolValue(this, kTagOutputsCancel, "outputsCancel");
    addBoolValue(this, kTagMixdown, "Mixdown");
    addBoolValue(this, kTagOpenKeyCommands, "openKeyCommand");
    addBoolValue(this, kTagResetControllers, "resetMidiControllers");
    const bool learn = optionsSetting("Midi", "midiLearn", 0) != 0;
    if (sampler)
        sampler->setMidiLearn(learn);
    addBoolValue(this, kTagMidiLearn, "midiLearn")->setValue(learn ? 1 : 0);
    addBoolValue(this, kTagUseGlobalTempo, "useGlobalTempo");
    if (auto* tempo = dynamic_cast<UFloatValue*>(addFloatValue(1.0f, 300.0f, this, kTagGlobalTempo, "globalTempo")))
        tempo->setDecimals(1);
    auto* split = new VsKeyValue(60);
    split->setMin(21);
    split->setMax(72);
    addValue(split, this, kTagStealKeySplit, "stealModeKeySplit")->setValue(60);
    addIntDefValue(0, 8, 3, this, kTagStealKeyCount, "stealModeKeyCount")->setValue(3);
    refresh();
}

VsOptionsEditorController::~VsOptionsEditorController()
{
    removeIdleTimer();
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    if (matrixView)
        matrixView->removeDependent(this);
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
    const uint32_t flags = sampler->getOptionFlags();
    setValueOf(kTagKeyActivatesSample, (flags & VstSampler::kOptionKeyActivatesSample) ? 1 : 0);
    setValueOf(kTagMoveOnlyWithShift, (flags & VstSampler::kOptionMoveOnlyWithShift) ? 1 : 0);
    setValueOf(kTagReceiveController, (flags & VstSampler::kOptionReceiveMidiController) ? 1 : 0);
    setValueOf(kTagNoteOffVelocity, (flags & VstSampler::kOptionNoteOffVeloToNoteOne) ? 1 : 0);
    setValueOf(kTagReceiveProgramChange, (flags & VstSampler::kOptionIgnoreProgramChange) ? 0 : 1);
    if (editor)
        setValueOf(kTagShowSampleKeyboard, editor->isShowSampleRange() ? 1 : 0);
    setValueOf(kTagPatternFill, optionsSetting("keyzone", "PatternFill", 0) ? 1 : 0);
    setValueOf(kTagQuality, int32_t((voices ? voices->getRequestedQuality() : sampler->getRenderQuality()) * 100.0 + 1e-6));
    setValueOf(kTagFullQualityExport, (flags & VstSampler::kOptionFullQualityExport) ? 1 : 0);
    setValueOf(kTagResampling, sampler->getResamplingQuality());
    setValueOf(kTagSmoothVolume, int32_t(sampler->getSmoothingTime() * 1000.0f + 1e-3f));
    if (voices)
        setValueOf(kTagResetKeySwitchKey, voices->getResetKeySwitchKey());
    setValueOf(kTagStealKeySplit, sampler->getStealSplitKey());
    setValueOf(kTagStealKeyCount, sampler->getStealKeepCount());
    if (auto* tempo = dynamic_cast<UFloatValue*>(findValueByTag(kTagGlobalTempo)))
        tempo->setFloatValue(sampler->getGlobalTempo());
    setValueOf(kTagMono, sampler->getOutputCount(1));
    setValueOf(kTagStereo, sampler->getOutputCount(2));
    setValueOf(kTagSurround, sampler->getOutputCount(6));
    refreshMemory();
    if (voices)
        setValueOf(kTagVoicesMax, voices->getPeakActiveCount());
}

void VsOptionsEditorController::refreshMemory()
{
    static SystemMemoryInfo info;
    info.update();
    lastMemoryRefresh = optionsTicks();
    const uint64_t shown = displayVirtualMemory ? info.freeAndInactiveBytes : info.freeBytes;
    char text[64];
    formatByteSize(text, sizeof text, double(shown));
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

void VsOptionsEditorController::setOptionFlag(uint32_t flag, bool on)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    if (!sampler)
        return;
    const uint32_t flags = sampler->getOptionFlags();
    sampler->setOptionFlags(on ? flags | flag : flags & ~flag);
    // The engine keeps copies of these two; its settings pass takes them.
    if (flag == VstSampler::kOptionIgnoreProgramChange || flag == VstSampler::kOptionNoteOffVeloToNoteOne)
        sampler->setRenderQuality(sampler->getRenderQuality());
}

void VsOptionsEditorController::redrawTable()
{
    if (matrixView)
        matrixView->invalidate();
}

int32_t VsOptionsEditorController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        const int32_t caught = editor ? editor->takeLearnedController() : -1;
        if (caught >= 0)
            assignLearnedController(caught);
        if (optionsTicks() - lastMemoryRefresh >= kMemoryRefreshMs)
            refreshMemory();
        VstSampler* sampler = editor ? editor->getSampler() : nullptr;
        if (VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr)
            setValueOf(kTagVoicesMax, voices->getPeakActiveCount());
    }
    return VsEditorController::receiveMessage(message);
}

bool VsOptionsEditorController::assignLearnedController(int32_t controller)
{
    if (!matrixView || controller < 0 || controller > 127)
        return false;
    const int32_t row = matrixView->getFocusRow();
    const int32_t target = table->getRowTarget(row);
    if (target < 0)
        return false;
    VsMidiControllerMap& map = VsMidiControllerMap::shared();
    if (map.findController(target) == controller)
        return false;
    table->assignRow(row, controller + 1);
    redrawTable();
    return true;
}

void VsOptionsEditorController::installIdleTimer()
{
    if (!idleInstalled && gController) {
        gController->addIdleHandler(this);
        idleInstalled = true;
    }
    diskStreaming->installIdleTimer();
}

void VsOptionsEditorController::removeIdleTimer()
{
    diskStreaming->removeIdleTimer();
    if (idleInstalled && gController) {
        gController->removeIdleHandler(this);
        idleInstalled = false;
    }
}

UView* VsOptionsEditorController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node || matrixView || std::strcmp(node->getName(), "midiControllers"))
        return nullptr;
    const FTypes::Rect rect = node->getRect();
    auto* columns = new UColumnList(2);
    columns->addColumn(rect.getWidth() / 2 - 15, "Target");
    columns->addColumn(rect.getWidth() / 2 + 15, "Midi CC");
    table->incRef();
    matrixView = new UMatrixView(rect, 0x38001A, table, columns);
    matrixView->addDependent(this);
    table->updateRowCount();
    refresh();
    return matrixView;
}

void VsOptionsEditorController::update(CmObject* sender, int32_t message)
{
    if (sender && sender == matrixView) {
        if (message == kDestroyed) {
            matrixView->removeDependent(this);
            matrixView = nullptr;
        }
        return;
    }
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
    VstSamplerVoices* voices = sampler->getVoices();
    switch (value->getTag()) {
    case kTagKeyActivatesSample:
        setOptionFlag(VstSampler::kOptionKeyActivatesSample, v != 0);
        break;
    case kTagPatternFill:
        optionsStore("keyzone", "PatternFill", v != 0 ? 1 : 0);
        if (editor)
            if (auto* kz = static_cast<VsKeyZonesController*>(editor->findControllerObject("keyzones", "VsKeyZonesController")))
                kz->setPatternFill(v != 0);
        if (editor)
            editor->notify(IVsEditor::kNotifySampleChanged);
        break;
    case kTagMoveOnlyWithShift:
        setOptionFlag(VstSampler::kOptionMoveOnlyWithShift, v != 0);
        break;
    case kTagReceiveController:
        setOptionFlag(VstSampler::kOptionReceiveMidiController, v != 0);
        break;
    case kTagReceiveProgramChange:
        optionsStore("General", "Ignore Midi Program Change", v == 0 ? 1 : 0);
        setOptionFlag(VstSampler::kOptionIgnoreProgramChange, v == 0);
        break;
    case kTagNoteOffVelocity:
        setOptionFlag(VstSampler::kOptionNoteOffVeloToNoteOne, v != 0);
        break;
    case kTagShowSampleKeyboard:
        if (editor)
            editor->setShowSampleRange(v > 0);
        break;
    case kTagRouteToProgFx:
        optionsStore("General", "Route automatically to Prog-FX", v);
        break;
    case kTagVolumeCurve:
        optionsStore("General", "Midi Volume Curve", v ? 3 : 1);
        if (voices)
            voices->setVolumeCurve(v ? 3 : 1);
        break;
    case kTagKnobMode:
        gKnobMode = int16_t(v);
        optionsStore("General", "Knob Mode", v);
        break;
    case kTagSliderMode:
        gSliderMode = int16_t(v);
        optionsStore("General", "Slider Mode", v);
        break;
    case kTagValueBoxMode:
        UValueBox::setMouseMode(v);
        optionsStore("General", "ValueBox Mode", v);
        break;
    case kTagShowToolTips:
        optionsStore("General", "ShowToolTips", v);
        gToolTipCollection.setFlags(v ? gToolTipCollection.getFlags() | 1 : gToolTipCollection.getFlags() & ~1);
        break;
    case kTagFullQualityExport:
        setOptionFlag(VstSampler::kOptionFullQualityExport, v != 0);
        break;
    case kTagVoicesMaxReset:
        if (voices) {
            voices->resetPeakActiveCount();
            setValueOf(kTagVoicesMax, voices->getPeakActiveCount());
        }
        break;
    case kTagOpenKeyCommands:
        if (v >= 1) {
            value->setValue(0);
            openKeyCommandEditor(gCommandManagerOfModule());
        }
        break;
    case kTagMidiLearn:
        optionsStore("Midi", "midiLearn", v);
        sampler->setMidiLearn(v != 0);
        break;
    case kTagGlobalTempo:
    case kTagUseGlobalTempo:
        if (auto* tempo = dynamic_cast<UFloatValue*>(findValueByTag(kTagGlobalTempo)))
            sampler->setGlobalTempo(tempo->getFloatValue(), getValueOf(kTagUseGlobalTempo) > 0);
        break;
    case kTagStealKeySplit:
        sampler->setStealSplitKey(v);
        break;
    case kTagStealKeyCount:
        sampler->setStealKeepCount(v);
        break;
    case kTagSmoothVolume:
        sampler->setSmoothingTime(float(v) / 1000.0f);
        break;
    case kTagResetKeySwitchKey:
        if (voices)
            voices->setResetKeySwitchKey(v);
        break;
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
            redrawTable();
        }
        break;
    case kTagMixdown:
        sampler->setProcessLevel(v > 0 ? kVstProcessLevelOffline : kVstProcessLevelUnknown);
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
    if (condition && !std::strcmp(condition, "IsReceiveMidiCC")) {
        VstSampler* sampler = editor ? editor->getSampler() : nullptr;
        return sampler && (sampler->getOptionFlags() & VstSampler::kOptionReceiveMidiController);
    }
    return editor ? editor->checkCondition(condition) : false;
}

bool VsOptionsEditorController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    if (code == kApplyPreset) {
        if (auto* preset = item ? dynamic_cast<VsMidiControllerPreset*>(item->getObject()) : nullptr) {
            VsMidiControllerMap::shared().copyFromPreset(*preset);
            VsMidiControllerMap::shared().setChanged(true);
            redrawTable();
        }
    } else if (code == kStorePreset && item) {
        auto* preset = new VsMidiControllerPreset;
        VsMidiControllerMap::shared().copyToPreset(*preset);
        item->setObject(preset);
    }
    return true;
}
