/*
 * Connects the options page to the sampler, to the toolkit's global input modes and to the stored
 * settings. The constructor creates the page's values under tags, and refresh() fills them from
 * the sampler. An edit comes back through update() to valueEdited(), which picks the action by
 * tag. An idle handler polls memory figures, the voice peak and learned MIDI controllers. The
 * controller table exists from the start, but its view is created on request, so code that uses
 * the view checks for null.
 */
#include "sampler/editor/controllers/vsoptionseditorcontroller.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "platform/sys/memory.h"
#include "platform/vst2/vst2.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/editor/controllers/vsoptionseditorcontrollershared.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/cpresetcontroller.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// In these three lists the position of a row is the mode number given to the toolkit and written
// to the settings. Reordering rows would change the meaning of settings already stored. The null
// entry ends each list.
const char* const kKnobModeRows[] = { "Circular", "Relative Circular", "Linear", nullptr };
const char* const kSliderModeRows[] = { "Jump", "Touch", "Ramp", "Relative", nullptr };
const char* const kValueBoxModeRows[] = { "Text Input on Left-Click", "Increment/Decrement on Left/Right-Click",
    "Increment/Decrement on Left-Click and Drag", nullptr };

} // namespace

namespace optionseditor {

// Without a controller the time stays at 0, so elapsed times come out as 0 and an interval test
// doesn't fire. The first memory reading in refresh() therefore depends on memoryRead and not on
// the clock.
int64_t optionsTicks()
{
    return gController ? int64_t(gController->getTicks()) : 0;
}

// The fallback is returned both when there is no settings pool and when the pool reports no such
// key, so callers needn't tell the two apart.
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

} // namespace optionseditor

VsOptionsEditorController::VsOptionsEditorController(BriselEditor* editor)
    : VsEditorController(editor)
{
    // Registers for the editor's messages, which update() answers by refreshing the page. The
    // destructor has to undo this while the editor pointer is still set.
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kMidiController, this, 0);
    diskStreaming = new DiskStreamingOptionsController(editor);
    // This first reference to the table belongs to the controller and is given up in the
    // destructor. createControl() adds another for the view.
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
    addPushValue(this, kTagResetAlerts, "resetAlertMsg");
    addBoolValue(this, kTagShowSampleKeyboard, "showSampleKeyboard");

    // The toolkit's modes start from the settings; they are global states.
    const int32_t tips = optionseditor::optionsSetting("General", "ShowToolTips", gToolTipCollection.getFlags() & 1);
    // Bit 0 of the flags switches tooltips; the other bits are carried over unchanged.
    gToolTipCollection.setFlags(tips ? gToolTipCollection.getFlags() | 1 : gToolTipCollection.getFlags() & ~1);
    addBoolValue(this, kTagShowToolTips, "showToolTips")->setValue(tips ? 1 : 0);
    gKnobMode = int16_t(optionseditor::optionsSetting("General", "Knob Mode", gKnobMode));
    addValue(new UStringListValue(kKnobModeRows), this, kTagKnobMode, "knobMode")->setValue(gKnobMode);
    gSliderMode = int16_t(optionseditor::optionsSetting("General", "Slider Mode", gSliderMode));
    addValue(new UStringListValue(kSliderModeRows), this, kTagSliderMode, "sliderMode")->setValue(gSliderMode);
    UValueBox::setMouseMode(2);
    UValueBox::setMouseMode(optionseditor::optionsSetting("General", "ValueBox Mode", 2));
    addValue(new UStringListValue(kValueBoxModeRows), this, kTagValueBoxMode, "valueboxMode")
        ->setValue(UValueBox::getMouseMode());

    addValue(new VsKeyValue(0), this, kTagResetKeySwitchKey, "resetKeySwitchKey");
    addBoolValue(this, kTagRouteToProgFx, "routeAutomaticallyToProgFX")
        ->setValue(optionseditor::optionsSetting("General", "Route automatically to Prog-FX", 1) ? 1 : 0);
    // The engine took its curve from the settings as it was made, and may be
    // rendering now: the page shows that curve and leaves the voices alone.
    const bool cubic = voices ? voices->getVolumeCurve() == 3
                              : optionseditor::optionsSetting("General", "Midi Volume Curve", 3) == 3;
    // A ticked box stands for curve 3 and a clear one for curve 1, as valueEdited() writes them.
    // The stored setting decides here just when there are no voices to ask.
    addBoolValue(this, kTagVolumeCurve, "midiVolumeCurve")->setValue(cubic ? 1 : 0);
    addIntDefValue(10, 100, 100, this, kTagQuality, "quality");
    addBoolValue(this, kTagFullQualityExport, "fullQualityExport");
    auto* resampling = new UMenu;
    resampling->addItem("Fast", 0);
    resampling->addItem("Good", 1);
    resampling->addItem("Best", 2);
    // The item tags 0 to 2 are the numbers passed to setResamplingQuality(), and valueEdited()
    // ignores anything outside them.
    addValue(new UMenuValue(resampling, false), this, kTagResampling, "resamplingQuality");
    resampling->release();
    addIntDefValue(5, 200, 5, this, kTagSmoothVolume, "smoothVolume");
    // The memory text and the meter below have no target, because they are displays:
    // refreshMemory() writes them and no edit of them is handled.
    addStringValue(nullptr, kTagMemoryText, "totalMemoryFree");
    displayVirtualMemory = optionseditor::optionsSetting("General", "displayVirtualMemory", 0) == 1;
    addBoolValue(this, kTagPhysVirt, "physVirtMemory")->setValue(displayVirtualMemory ? 1 : 0);
    addFloatValue(0.0f, 100.0f, nullptr, kTagMemoryMeter, "memoryMeter");
    addIntDefValue(0, 1024, 0, this, kTagVoicesMax, "VoicesAllocatedMax");
    addPushValue(this, kTagVoicesMaxReset, "VoicesAllocatedMaxReset");
    addIntValue(0, 64, this, kTagMono, "outputsMono");
    addIntValue(0, 64, this, kTagStereo, "outputsStereo");
    addIntValue(0, 12, this, kTagSurround, "outputs51");
    addPushValue(this, kTagOutputsApply, "outputsApply");
    addPushValue(this, kTagOutputsReset, "outputsReset");
    addPushValue(this, kTagOutputsCancel, "outputsCancel");
    addBoolValue(this, kTagMixdown, "Mixdown");
    addBoolValue(this, kTagOpenKeyCommands, "openKeyCommand");
    addPushValue(this, kTagResetControllers, "resetMidiControllers");
    // The learn switch comes from the settings and is pushed into the sampler here, so it takes
    // effect when the page is constructed and not at the first click.
    const bool learn = optionseditor::optionsSetting("Midi", "midiLearn", 0) != 0;
    if (sampler)
        sampler->setMidiLearn(learn);
    addBoolValue(this, kTagMidiLearn, "midiLearn")->setValue(learn ? 1 : 0);
    addBoolValue(this, kTagUseGlobalTempo, "useGlobalTempo");
    if (auto* tempo = dynamic_cast<UFloatValue*>(addFloatValue(1.0f, 300.0f, this, kTagGlobalTempo, "globalTempo")))
        tempo->setDecimals(1);
    auto* split = new VsKeyValue(60);
    // The split key is limited to 21..72 and starts at 60. The refresh() at the end then replaces
    // that start value with the sampler's own, if there is a sampler.
    split->setMin(21);
    split->setMax(72);
    addValue(split, this, kTagStealKeySplit, "stealModeKeySplit")->setValue(60);
    addIntDefValue(0, 8, 3, this, kTagStealKeyCount, "stealModeKeyCount")->setValue(3);
    // This has to come last, since refresh() looks the values up by tag and they must all have
    // been added.
    refresh();
}

VsOptionsEditorController::~VsOptionsEditorController()
{
    // Idle handling stops first, so that no idle message arrives while the members it uses are
    // being released. removeIdleTimer() also calls into diskStreaming, which must therefore still
    // exist.
    removeIdleTimer();
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    // The view may outlive this controller, so it must not keep it as a dependent. If the view
    // went first, update() has already cleared the pointer.
    if (matrixView)
        matrixView->removeDependent(this);
    presets->decRef();
    diskStreaming->decRef();
    table->release();
}

// Copies the sampler's state into the page's values and overwrites whatever the fields held, which
// is also how Cancel drops output counts that were typed but not applied. Without a sampler the
// fields stay as they are.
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
    // The engine's flag says "ignore" while the page says "receive", so the value is inverted:
    // flag set gives 0, flag clear gives 1.
    setValueOf(kTagReceiveProgramChange, (flags & VstSampler::kOptionIgnoreProgramChange) ? 0 : 1);
    if (editor)
        setValueOf(kTagShowSampleKeyboard, editor->isShowSampleRange() ? 1 : 0);
    if (editor)
        setValueOf(kTagPatternFill, editor->isKeyzonePatternFill() ? 1 : 0);
    setValueOf(kTagQuality, int32_t((voices ? voices->getRequestedQuality() : sampler->getRenderQuality()) * 100.0 + 1e-6));
    setValueOf(kTagFullQualityExport, (flags & VstSampler::kOptionFullQualityExport) ? 1 : 0);
    setValueOf(kTagResampling, sampler->getResamplingQuality());
    // Seconds become whole milliseconds. The small addition keeps a product just below an integer
    // from being cut down: 34.99999 becomes 35 and not 34.
    setValueOf(kTagSmoothVolume, int32_t(sampler->getSmoothingTime() * 1000.0f + 1e-3f));
    if (voices)
        setValueOf(kTagResetKeySwitchKey, voices->getResetKeySwitchKey());
    setValueOf(kTagStealKeySplit, sampler->getStealSplitKey());
    setValueOf(kTagStealKeyCount, sampler->getStealKeepCount());
    if (auto* tempo = dynamic_cast<UFloatValue*>(findValueByTag(kTagGlobalTempo)))
        tempo->setFloatValue(sampler->getGlobalTempo());
    // The argument is the number of channels per output: 1 for mono, 2 for stereo and 6 for
    // surround.
    setValueOf(kTagMono, sampler->getOutputCount(1));
    setValueOf(kTagStereo, sampler->getOutputCount(2));
    setValueOf(kTagSurround, sampler->getOutputCount(6));
    // Reading the figures opens a system file; a refresh on every program
    // change would read it hundreds of times in a song.
    if (!memoryRead || optionseditor::optionsTicks() - lastMemoryRefresh >= kMemoryRefreshMs)
        refreshMemory();
    if (voices)
        setValueOf(kTagVoicesMax, voices->getPeakActiveCount());
}

// Text and meter are chosen by the same switch so that they describe the same kind of memory: free
// plus inactive bytes go with the active fraction, plain free bytes with the used fraction.
// Setting the time stamp here makes every caller restart the interval, so refresh() and the idle
// handler don't read the figures twice in a row.
void VsOptionsEditorController::refreshMemory()
{
    static SystemMemoryInfo info;
    info.update();
    memoryRead = true;
    lastMemoryRefresh = optionseditor::optionsTicks();
    const uint64_t shown = displayVirtualMemory ? info.freeAndInactiveBytes : info.freeBytes;
    char text[64];
    formatByteSize(text, sizeof text, double(shown));
    if (auto* memory = static_cast<UStringValue*>(findValueByTag(kTagMemoryText)))
        memory->setText(text);
    if (UValue* meter = findValueByTag(kTagMemoryMeter))
        meter->setNormalized(displayVirtualMemory ? info.activeFraction : info.usedFraction);
}

// The counts are read back afterwards, so the fields show what the sampler now holds, which need
// not be what was asked for.
void VsOptionsEditorController::configureOutputs(int32_t mono, int32_t stereo, int32_t surround)
{
    if (VstSampler* sampler = editor ? editor->getSampler() : nullptr)
        sampler->setOutputCounts(mono, stereo, surround);
    refresh();
}

// Reads the whole flag word, changes the given bit and writes the word back, so that the other
// options survive. For two of the flags the render quality is then set to its present value; the
// number stays the same and the call is made for the pass it starts.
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

// The idle message does the polling: first a learned controller, then memory if the interval has
// passed, then the voice peak. Each message, idle or not, still goes on to the base class.
int32_t VsOptionsEditorController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        // A value of -1 means nothing was caught, and it also covers a missing editor. Controller
        // 0 is a valid catch, hence the test for >= 0.
        const int32_t caught = editor ? editor->takeLearnedController() : -1;
        if (caught >= 0)
            assignLearnedController(caught);
        if (optionseditor::optionsTicks() - lastMemoryRefresh >= kMemoryRefreshMs)
            refreshMemory();
        VstSampler* sampler = editor ? editor->getSampler() : nullptr;
        if (VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr)
            setValueOf(kTagVoicesMax, voices->getPeakActiveCount());
    }
    return VsEditorController::receiveMessage(message);
}

// Gives a caught controller, 0..127, to the target in the focused table row. It returns true just
// when an assignment was made; without a view, with a row that has no target, or when the target
// already has this controller, nothing changes and no redraw is requested.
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
    // The table counts its choices one higher than the controller number, so controller 7 is
    // passed as 8.
    table->assignRow(row, controller + 1);
    redrawTable();
    return true;
}

// The flag prevents a second registration when this is called again. If there is no global
// controller yet, the flag stays false and a later call can still register.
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

// Builds the view for the node "midiControllers" and returns null for other names. While a view
// exists a second request gets null too, because matrixView can follow just one.
UView* VsOptionsEditorController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node || matrixView || std::strcmp(node->getName(), "midiControllers"))
        return nullptr;
    const FTypes::Rect rect = node->getRect();
    auto* columns = new UColumnList(2);
    // The 15 units taken from the first column go to the second, so a width of 300 splits into 135
    // and 165 and the sum is kept.
    columns->addColumn(rect.getWidth() / 2 - 15, "Target");
    columns->addColumn(rect.getWidth() / 2 + 15, "Midi CC");
    // The view is given a reference of its own, so that the table lives on for whichever of the
    // view and this controller goes last.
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
        // Clearing the pointer keeps redrawTable(), the learn code and the destructor away from a
        // view that is gone, and it lets createControl() build a new one.
        if (message == kDestroyed) {
            matrixView->removeDependent(this);
            matrixView = nullptr;
        }
        return;
    }
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        // A shown page refreshes at once. A hidden one puts the work off, so a run of these
        // messages doesn't refill fields that nobody sees.
        if (message == 1001) {
            if (isShown())
                refresh();
            else
                deferRefresh();
        }
        return;
    }
    if (message == kChanged && sender && sender->isKindOf("UValue"))
        valueEdited(static_cast<UValue*>(sender));
}

// Applies one edited value, chosen by its tag. Without a sampler nothing is applied, not even the
// toolkit modes and stored settings. The three output counts have no case of their own: typing
// into them changes nothing in the sampler until Apply reads them.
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
        if (editor) {
            editor->setKeyzonePatternFill(v != 0);
            editor->notify(IVsEditor::kNotifySampleChanged);
        }
        break;
    case kTagMoveOnlyWithShift:
        setOptionFlag(VstSampler::kOptionMoveOnlyWithShift, v != 0);
        break;
    case kTagReceiveController:
        setOptionFlag(VstSampler::kOptionReceiveMidiController, v != 0);
        break;
    case kTagReceiveProgramChange:
        // Both the setting and the flag hold the inverse of the box: a cleared box (0) stores 1
        // and sets the ignore flag.
        optionseditor::optionsStore("General", "Ignore Midi Program Change", v == 0 ? 1 : 0);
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
        optionseditor::optionsStore("General", "Route automatically to Prog-FX", v);
        break;
    case kTagVolumeCurve:
        // Unlike the constructor, a click by the user does change the curve of the voices, and the
        // setting is stored even if there are none.
        optionseditor::optionsStore("General", "Midi Volume Curve", v ? 3 : 1);
        if (voices)
            voices->setVolumeCurve(v ? 3 : 1);
        break;
    case kTagKnobMode:
        gKnobMode = int16_t(v);
        optionseditor::optionsStore("General", "Knob Mode", v);
        break;
    case kTagSliderMode:
        gSliderMode = int16_t(v);
        optionseditor::optionsStore("General", "Slider Mode", v);
        break;
    case kTagValueBoxMode:
        UValueBox::setMouseMode(v);
        optionseditor::optionsStore("General", "ValueBox Mode", v);
        break;
    case kTagShowToolTips:
        optionseditor::optionsStore("General", "ShowToolTips", v);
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
            // The box is put back to 0 before the editor opens, so it works as a button and can be
            // pressed again. A report of that 0 would fail the test above and open nothing.
            value->setValue(0);
            openKeyCommandEditor(gCommandManagerOfModule());
        }
        break;
    case kTagMidiLearn:
        optionseditor::optionsStore("Midi", "midiLearn", v);
        sampler->setMidiLearn(v != 0);
        break;
    // The sampler takes the tempo and its switch in one call, so an edit of either sends both
    // current values.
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
        // The field is in milliseconds and the sampler works in seconds: 5 becomes 0.005.
        // refresh() converts the other way.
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
        // Percent becomes a fraction, so the field's range of 10..100 reaches the sampler as about
        // 0.1 to 1.0.
        sampler->setRenderQuality(float(v) * 0.01f);
        break;
    case kTagResampling:
        if (v >= 0 && v <= 2)
            sampler->setResamplingQuality(v);
        break;
    case kTagPhysVirt:
        // The member must change before refreshMemory() runs, since it selects the figures to
        // show. The call is direct, so the display follows the click without waiting for the
        // interval.
        displayVirtualMemory = v == 1;
        if (gDefaultPool)
            gDefaultPool->setInt("General", "displayVirtualMemory", v);
        refreshMemory();
        break;
    case kTagOutputsApply:
        // The counts are collected at this moment, so several fields can be edited and then take
        // effect together.
        if (v >= 1)
            configureOutputs(getValueOf(kTagMono), getValueOf(kTagStereo), getValueOf(kTagSurround));
        break;
    case kTagOutputsReset:
        // Reset applies its counts immediately: four mono, four stereo and one surround, with no
        // Apply needed after it.
        if (v >= 1)
            configureOutputs(4, 4, 1);
        break;
    case kTagOutputsCancel:
        if (v >= 1)
            refresh();
        break;
    case kTagResetControllers:
        if (v) {
            // The map is shared and not owned by this page. It is marked as changed after the
            // defaults are in, and the table, which displays it, has to be redrawn by hand.
            VsMidiControllerMap::shared().setDefaults();
            VsMidiControllerMap::shared().setChanged(true);
            redrawTable();
        }
        break;
    case kTagMixdown:
        sampler->setMixdown(v > 0);
        break;
    default:
        break;
    }
}

// A postponed refresh is made up for before a value is handed out, so a control doesn't start from
// old contents. The page's own names win over the editor's, and the disk streaming options are
// asked last.
CmObject* VsOptionsEditorController::findValue(const char* name)
{
    bringUpToDate();
    if (CmObject* own = UValueContainer::findValue(name))
        return own;
    if (CmObject* fromEditor = editor ? editor->findValue(name) : nullptr)
        return fromEditor;
    return diskStreaming->findValue(name);
}

// Both controllers remain owned by this object, which drops its references in the destructor; no
// reference is added for the caller here.
IController* VsOptionsEditorController::getController(const char* name)
{
    if (name && !std::strcmp(name, "presets"))
        return presets;
    if (name && !std::strcmp(name, "diskStreaming"))
        return diskStreaming;
    return nullptr;
}

// Answers two conditions itself and leaves the rest to the editor. The MIDI one is read from the
// sampler's flags at each call, so it follows the option's current state, and it is false without
// a sampler.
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

// Moves controller assignments between the shared map and a preset item. Applying an item whose
// object is missing or of another type leaves the map alone, yet the result is still true, so it
// doesn't tell a caller whether anything was applied.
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
        // Storing fills a newly made preset object from the map and puts it into the item,
        // replacing what the item held through setObject().
        auto* preset = new VsMidiControllerPreset;
        VsMidiControllerMap::shared().copyToPreset(*preset);
        item->setObject(preset);
    }
    return true;
}
