/*
 * Binds the values of the waveform page to the focused zone. refresh copies the zone into the
 * values, while an edited value arrives through update, is written to the zone by valueEdited or
 * loopValueEdited, and mostly ends in another refresh. The visible range exists twice, as two
 * values and as the navigation's area, and the navigating flag stops each from answering the
 * other. The views get snapshots from pushWaveViews and borrow displayFile, which belongs to
 * waveSource and is given up before that zone's audio changes.
 */
#include "sampler/editor/controllers/vswaveloopeditorcontroller.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The position of a text is the loop mode written to the zone, so the order must not change. Modes
// 1 and 2 are the ones refresh treats as looping. The null ends the list, as addStrings gets no
// count.
const char* const kWaveLoopModes1[] = { " --- OFF --- ", "Loop Until Release", "Loop Once", "Play Until End",
                                        "Play Reverse", nullptr };
const char* const kWaveLoopModes2[] = { " --- OFF --- ", "Continuous", "Single", nullptr };

// The upper bound of the frame values until setWaveSource knows the sample, and the cap for longer
// 64-bit frame counts.
constexpr int32_t kWaveLoopIntMax = 2147483647;

} // namespace

VsWaveLoopEditorController::VsWaveLoopEditorController(BriselEditor* editor)
    : VsEditorController(editor)
    , navigation(new VsNavigation(this))
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    navigation->scaleY = 1.0;
    navigation->zoomStepX = 0.01;
    // Values made through these helpers also join the activator, which refresh switches with the
    // presence of a zone. Those added directly further down, such as the visible range, are not
    // switched by it.
    auto addFrames = [this](int32_t tag, const char* name) {
        activator.add(addIntValue(0, kWaveLoopIntMax, this, tag, name));
    };
    auto addButton = [this](int32_t tag, const char* name) { activator.add(addBoolValue(this, tag, name)); };
    auto addPush = [this](int32_t tag, const char* name) { activator.add(addPushValue(this, tag, name)); };
    auto addModes = [this](int32_t tag, const char* name, const char* const* texts) {
        auto* list = static_cast<UStringListValue*>(addStringListValue(this, tag, name));
        list->addStrings(texts);
        activator.add(list);
    };
    addFrames(kTagStartOffset, "startOffset");
    addPush(kTagSelectStartOffset, "selectStartOffset");
    addFrames(kTagEndOffset, "endOffset");
    addPush(kTagSelectEndOffset, "selectEndOffset");
    addFrames(kTagLength, "length");
    activator.add(addIntValue(0, 32768, this, kTagRangeStart, "rangeStart"));
    // Loop tags are kTagLoopFirst + 5 * loop + field, with the fields 0 start, 1 end, 2 mode, 3
    // fade and 4 tune. So +7 is the mode of the second loop; loopValueEdited and refresh count on
    // this layout.
    addModes(kTagLoopFirst + 2, "modeLoop1", kWaveLoopModes1);
    addModes(kTagLoopFirst + 7, "modeLoop2", kWaveLoopModes2);
    addFrames(kTagLoopFirst, "startLoop1");
    addFrames(kTagLoopFirst + 5, "startLoop2");
    addPush(kTagSelectStartLoop1, "selectStartLoop1");
    addPush(kTagSelectStartLoop2, "selectStartLoop2");
    addFrames(kTagLoopFirst + 1, "endLoop1");
    addFrames(kTagLoopFirst + 6, "endLoop2");
    addPush(kTagSelectEndLoop1, "selectEndLoop1");
    addPush(kTagSelectEndLoop2, "selectEndLoop2");
    addFrames(kTagLoopFirst + 3, "fadeLoop1");
    addFrames(kTagLoopFirst + 8, "fadeLoop2");
    activator.add(addIntValue(-100, 100, this, kTagLoopFirst + 4, "tuneLoop1"));
    activator.add(addIntValue(-100, 100, this, kTagLoopFirst + 9, "tuneLoop2"));
    addButton(kTagSelectedLoopA, "selectedLoopA");
    addButton(kTagSelectedLoopB, "selectedLoopB");
    addButton(kTagShowAllChannel, "showAllChannel");
    char name[32];
    for (int32_t c = 0; c < 6; ++c) {
        std::snprintf(name, sizeof name, "showChannel%d", int(c));
        addButton(kTagShowChannel0 + c, name);
    }
    addButton(kTagSelectLoop1, "selectLoop1");
    addButton(kTagSelectLoop2, "selectLoop2");
    addButton(kTagPlayLoop1, "playLoop1");
    addButton(kTagPlayLoop2, "playLoop2");
    addIntValue(0, 100, this, kTagWaveVisibleLeft, "waveVisibleLeft");
    addIntValue(0, 100, this, kTagWaveVisibleRight, "waveVisibleRight");
    addBoolValue(this, kTagWaveSnapToZero, "waveSnapToZero")->setValue(1);
    addPushValue(this, kTagOpenContextMenu, "openContextMenu");
    // Comes last because refresh looks values up by tag and uses several of them without a null
    // test.
    refresh();
}

VsWaveLoopEditorController::~VsWaveLoopEditorController()
{
    // Views and editor must stop reporting here before the members that update uses are gone.
    for (auto& view : waveViews)
        view.first->removeDependent(this);
    waveViews.clear();
    if (editor) {
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
        if (VstSampler* sampler = editor->getSampler())
            sampler->auditionStop();
    }
    if (displayFile)
        displayFile->release();
    // The navigation is reference counted and may outlive this release, so it must forget its
    // listener first.
    navigation->listener = nullptr;
    navigation->release();
}

// Without an application controller no modifier counts as held, and edits take their plain form.
int32_t VsWaveLoopEditorController::modifiers() { return gController ? gController->getKeyModifiers() : 0; }

// Asked for anew at each use, since the focus can move. waveSource, in contrast, is the zone that
// displayFile was opened for.
VstSample* VsWaveLoopEditorController::focusedZone() const
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    return sampler ? sampler->getCurrentSample() : nullptr;
}

int32_t VsWaveLoopEditorController::selectedLoopOf(const VstSamplerPatch* patch)
{
    if (!patch)
        return 0;
    // Each kind other than 1 counts as the first loop, so the result can be used as a loop index
    // directly.
    return patch->editedLoopKind == 1 ? 1 : 0;
}

IController* VsWaveLoopEditorController::getController(const char* name)
{
    if (name && !std::strcmp(name, "navigation"))
        return navigation;
    return nullptr;
}

UView* VsWaveLoopEditorController::createControl(FViewNode* node, CmObject*)
{
    const char* name = node ? node->getName() : nullptr;
    if (!name || (std::strcmp(name, "waveloopview") && std::strcmp(name, "wavexscaleview") && std::strcmp(name, "overview")))
        return nullptr;
    EditorViewRequest request;
    request.rect = node->getRect();
    request.page = this;
    IWavePageView* face = nullptr;
    CControl* view = makeEditorView(name, request, face);
    if (!view)
        return nullptr;
    // As a dependent of the view, the page hears of its destruction and can take it off the list.
    view->addDependent(this);
    waveViews.emplace_back(view, face);
    face->setWaveAudio(displayFile, displayFile);
    // A view made after the zone was chosen starts from it, not from an
    // empty page.
    if (!std::strcmp(name, "overview"))
        restoreArea();
    else
        refresh();
    // restoreArea does nothing for a program without a stored area, so the new view gets its state
    // here in any case.
    pushWaveViews(false);
    return view;
}

void VsWaveLoopEditorController::pushWaveViews(bool audioToo)
{
    if (waveViews.empty())
        return;
    WavePageState state;
    state.visibleLeft = getValueOf(kTagWaveVisibleLeft);
    state.visibleRight = getValueOf(kTagWaveVisibleRight);
    state.channel = shownChannel;
    state.snapToZero = getValueOf(kTagWaveSnapToZero) > 0;
    state.maximumSpan = kMaxVisibleSpan;
    if (displayFile && displayFile->getSampleRate() > 0)
        state.sampleRate = displayFile->getSampleRate();
    // The markers are taken from waveSource and not from the focused zone, so they belong to the
    // same zone as the audio on show.
    if (VstSample* zone = waveSource) {
        state.zoneStart = int32_t(zone->sampleStart);
        state.zoneEnd = int32_t(zone->sampleEnd);
        for (int32_t n = 0; n < 2; ++n) {
            const VstSampleLoop& loop = zone->activeLoop(n == 1);
            // A loop that is off is reported as 0 to 0, whatever bounds the zone still stores for
            // it.
            state.loopStart[n] = loop.mode != 0 ? int32_t(loop.start) : 0;
            state.loopEnd[n] = loop.mode != 0 ? int32_t(loop.end) : 0;
        }
        state.editedLoop = selectedLoopOf(zone->getPatch());
    }
    for (auto& view : waveViews) {
        if (audioToo)
            view.second->setWaveAudio(displayFile, displayFile);
        view.second->setWaveState(state);
    }
}

bool VsWaveLoopEditorController::hearsZoneNotice(int32_t notice, const VstSample* zone) const
{
    // The shown zone's, and a change of every zone's audio.
    return zone ? zone == waveSource && notice != IVstSamplerHost::kNoticeRefreshSampleFiles
                : notice == IVstSamplerHost::kNoticeBeforeAudioChange;
}

void VsWaveLoopEditorController::zoneNotice(int32_t notice, VstSample* zone)
{
    // The shown file goes before its zone's audio changes or the zone goes;
    // the next refresh opens it again.
    if (!hearsZoneNotice(notice, zone))
        return;
    // The views borrow the file, so they let go of it before the release that may destroy it.
    for (auto& view : waveViews)
        view.second->setWaveAudio(nullptr, nullptr);
    if (displayFile) {
        displayFile->release();
        displayFile = nullptr;
    }
    // With the source cleared, setWaveSource sees a change even when the same zone comes back, and
    // so opens the file again.
    waveSource = nullptr;
}

// Treats the channel buttons as one group with at most one on. The loop needs the tags from
// kTagShowAllChannel to the sixth channel to be a single run; -1 matches none of them and clears
// the group.
void VsWaveLoopEditorController::setChannelValues(int32_t onTag)
{
    for (int32_t t = kTagShowAllChannel; t <= kTagShowChannel0 + 5; ++t)
        setValueOf(t, t == onTag ? 1 : 0);
}

void VsWaveLoopEditorController::refresh()
{
    VstSample* zone = focusedZone();
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    // The activator goes first, as the loop and channel enabling further down narrows what it has
    // switched on.
    activator.setEnabled(zone != nullptr);
    setChannelValues(-1);
    if (!zone) {
        setWaveSource(nullptr);
        if (sampler)
            sampler->auditionStop();
        setValueOf(kTagStartOffset, 0);
        setValueOf(kTagEndOffset, 0);
        return;
    }
    setValueOf(kTagSelectedLoopA, zone->loopSet == 0 ? 1 : 0);
    setValueOf(kTagSelectedLoopB, zone->loopSet == 1 ? 1 : 0);
    // audition reads the loop's frames once, so a playing loop has to be started again for a
    // changed start or end to be heard.
    if (getValueOf(kTagPlayLoop1) > 0)
        audition(0, true);
    else if (getValueOf(kTagPlayLoop2) > 0)
        audition(1, true);
    if (VstSamplerPatch* patch = zone->getPatch()) {
        setValueOf(kTagSelectLoop1, selectedLoopOf(patch) == 0 ? 1 : 0);
        setValueOf(kTagSelectLoop2, selectedLoopOf(patch) == 1 ? 1 : 0);
    }
    // Precedes the filling of the values because it sets their maxima to this sample's frame
    // count.
    setWaveSource(zone);
    setValueOf(kTagStartOffset, int32_t(zone->sampleStart));
    setValueOf(kTagEndOffset, int32_t(zone->sampleEnd));
    // Both offsets are part of the sample: 100 to 199 is a length of 100.
    setValueOf(kTagLength, int32_t(zone->sampleEnd - zone->sampleStart) + 1);
    setValueOf(kTagRangeStart, zone->startRange);
    for (int32_t n = 0; n < 2; ++n) {
        const VstSampleLoop& loop = zone->activeLoop(n == 1);
        const int32_t base = kTagLoopFirst + 5 * n;
        setValueOf(base + 2, loop.mode);
        setValueOf(base, int32_t(loop.start));
        setValueOf(base + 1, int32_t(loop.end));
        setValueOf(base + 3, loop.fade);
        // A stored tune of 0.025 shows as 30; loopValueEdited divides by the same 1200 on the way
        // back.
        setValueOf(base + 4, int32_t(std::lround(loop.tune * 1200.0)));
        const bool looping = loop.mode == 1 || loop.mode == 2;
        // Field 2, the mode, is left out so that a loop that is off can be switched on again.
        for (int32_t k : { 0, 1, 3, 4 })
            setEnabledOf(base + k, looping);
        setEnabledOf(kTagPlayLoop1 + n, looping);
    }
    const int32_t channelTag = kTagShowChannel0 + shownChannel;
    // Relies on setWaveSource having enabled just the channels this zone has. A shownChannel of -1
    // means all channels.
    if (shownChannel >= 0 && shownChannel < 6 && findValueByTag(channelTag)->isEnabled())
        setValueOf(channelTag, 1);
    else
        setValueOf(kTagShowAllChannel, 1);
    pushWaveViews(false);
}

void VsWaveLoopEditorController::setWaveSource(VstSample* zone)
{
    // The file is opened only when the zone changes. A repeated call with the same zone keeps it
    // and works out the ranges and enabling anew.
    if (zone != waveSource) {
        waveSource = zone;
        if (displayFile) {
            displayFile->release();
            displayFile = nullptr;
        }
        const VstPath* path = zone ? zone->getSamplePath() : nullptr;
        if (path && !path->isEmpty()) {
            displayFile = new AudioFile(path, 1);
            // A file that could not be opened has no handler. It is dropped, and the frame and
            // channel counts below then come from the zone.
            if (!displayFile->getHandler()) {
                displayFile->release();
                displayFile = nullptr;
            }
        }
    }
    frames = 0;
    if (displayFile)
        frames = int32_t(std::min<int64_t>(displayFile->getFrames(), kWaveLoopIntMax));
    else if (zone && zone->getStream())
        frames = int32_t(std::min<int64_t>(zone->getStream()->getFrames(), kWaveLoopIntMax));
    // The lower limit of 1 keeps the scroll range above zero for a sample of a single frame.
    if (zone && frames > 0)
        navigation->setScrollRange(std::max(1, frames / 2));
    const int32_t frameTags[] = { kTagWaveVisibleLeft, kTagWaveVisibleRight, kTagStartOffset, kTagEndOffset,
                                  kTagLength,          kTagLoopFirst,        kTagLoopFirst + 1, kTagLoopFirst + 3,
                                  kTagLoopFirst + 5,   kTagLoopFirst + 6,    kTagLoopFirst + 8 };
    for (int32_t tag : frameTags)
        if (UValue* v = findValueByTag(tag))
            v->setMax(zone ? frames : 0);
    // Needs the new maxima, since it sets the visible range as fractions of them.
    syncFromNavigation();
    const int32_t channels = displayFile ? displayFile->getChannels() : zone ? zone->channelCount : 0;
    for (int32_t c = 0; c < 6; ++c)
        setEnabledOf(kTagShowChannel0 + c, zone && c < channels);
    setEnabledOf(kTagShowAllChannel, zone && channels >= 1);
    pushWaveViews(true);
}

void VsWaveLoopEditorController::setVisible(int32_t left, int32_t right, bool notify)
{
    UValue* l = findValueByTag(kTagWaveVisibleLeft);
    UValue* r = findValueByTag(kTagWaveVisibleRight);
    // The right edge is set silently first, because the notice for the left edge reads it to work
    // out the zoom.
    r->setValue(right);
    l->setValue(left);
    if (notify)
        l->notifyTarget();
}

void VsWaveLoopEditorController::syncFromNavigation()
{
    // The navigation calls below can lead back here through update; the flag ends that circle.
    if (navigating)
        return;
    navigating = true;
    // A zoom of 75 gives z = 0.75 and so shows a quarter of the sample. With area.x at 0.5 the
    // values become 0.5 and 0.75 of their range.
    double z = double(navigation->getHorizontalZoomLevel()) / 100.0;
    // The upper limit keeps a small part of the sample visible, so the fraction 1 - z does not
    // reach zero.
    z = std::clamp(z, 0.0, 0.9999);
    navigation->scaleX = z;
    navigation->setHorizontalFraction(1.0 - z);
    VsNavigation::Area area = navigation->getArea();
    UValue* left = findValueByTag(kTagWaveVisibleLeft);
    UValue* right = findValueByTag(kTagWaveVisibleRight);
    left->setNormalized(float(area.x));
    right->setNormalized(float(std::min(1.0, area.x + 1.0 - z)));
    // A span over the limit keeps its left edge and pulls in the right one, and the zoom is then
    // derived back from it. If the limit is a quarter of the frames, d is 0.25 and the zoom 0.75.
    if (right->getValue() - left->getValue() > kMaxVisibleSpan && frames > 0) {
        right->setValue(left->getValue() + kMaxVisibleSpan);
        const double d = double(right->getValue() - left->getValue()) / double(frames);
        area.zoomX = 1.0 - d;
        navigation->scaleX = 1.0 - d;
        navigation->setHorizontalFraction(d);
        navigation->setArea(area, false);
    }
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    // The area is remembered per program, and restoreArea brings it back when that program gets
    // the focus again.
    if (VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr)
        areas[program] = area;
    navigating = false;
}

void VsWaveLoopEditorController::restoreArea()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!program)
        return;
    auto found = areas.find(program);
    if (found != areas.end())
        navigation->setArea(found->second, true);
}

void VsWaveLoopEditorController::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    for (auto it = waveViews.begin(); it != waveViews.end(); ++it)
        if (it->first == sender) {
            if (message == kDestroyed) {
                // The erase makes the iterator invalid, which is why the loop is left by the
                // return below and not continued.
                sender->removeDependent(this);
                waveViews.erase(it);
            }
            return;
        }
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == IVsEditor::kNotifySampleChanged) {
            // The waveform reads the zone's file: not for a page nobody sees.
            if (isShown())
                refresh();
            else
                deferRefresh();
        } else if (message == IVsEditor::kNotifyProgramChanged)
            restoreArea();
        return;
    }
    if (sender == navigation) {
        syncFromNavigation();
        VstSample* zone = focusedZone();
        // After zoneNotice has dropped the source, moving in the navigation brings the waveform
        // back once the zone has a stream.
        if (!waveSource && zone && zone->getStream())
            refresh();
        pushWaveViews(false);
        return;
    }
    // The kind is checked before the cast, and indexOf limits this to values held by this
    // controller.
    if (message == kChanged && sender->isKindOf("UValue") && indexOf(sender) >= 0) {
        valueEdited(static_cast<UValue*>(sender));
        pushWaveViews(false);
    }
}

// The caller has made sure that there is a focused zone, a source and a frame count; the zone is
// used here without a test.
void VsWaveLoopEditorController::loopValueEdited(int32_t tag, int32_t v)
{
    VstSample* zone = focusedZone();
    // For tag kTagLoopFirst + 7, n is 7 / 5 = 1 and the field is 7 - 5 = 2, the mode of the second
    // loop.
    const int32_t n = (tag - kTagLoopFirst) / 5;
    if (n != selectedLoopOf(zone->getPatch()))
        selectLoop(n, true);
    const VstSampleLoop& loop = zone->activeLoop(n == 1);
    switch (tag - kTagLoopFirst - 5 * n) {
    case 0:
        // A start beyond the end takes the end along first, so the bounds do not cross: with a
        // loop of 100 to 200, a start of 300 gives 300 to 300. A frame outside the sample is
        // ignored, and the refresh at the end shows the stored value again.
        if (v >= 0 && v < frames) {
            if (loop.end < v)
                zone->setLoopEnd(n, v);
            zone->setLoopStart(n, v);
            normalizeLoop(n);
        }
        break;
    case 1:
        if (v >= 0 && v < frames) {
            if (loop.start > v)
                zone->setLoopStart(n, v);
            zone->setLoopEnd(n, v);
            normalizeLoop(n);
        }
        break;
    case 2: {
        UWaitCursorScope wait(true);
        // Option extends the change to the selected zones and Command also copies sustain to
        // release; both can be held together. The focused zone gets the mode whether it is
        // selected or not.
        const int32_t mods = modifiers();
        if (mods & UKeyCode::kOption)
            setLoopModeOfSelection(n, v, (mods & UKeyCode::kCommand) != 0);
        zone->setLoopMode(n, v);
        if (mods & UKeyCode::kCommand)
            zone->copySustainToRelease();
        break;
    }
    case 3:
        if (v >= 0 && v <= 32767) {
            zone->setLoopFade(n, v);
            normalizeLoop(n);
        }
        break;
    case 4:
        zone->setLoopTune(n, double(v) / 1200.0);
        break;
    default:
        break;
    }
    refresh();
}

void VsWaveLoopEditorController::valueEdited(UValue* value)
{
    VstSample* zone = focusedZone();
    if (!zone)
        return;
    const int32_t tag = value->getTag();
    const int32_t v = value->getValue();
    if (tag >= kTagLoopFirst && tag < kTagLoopFirst + 10) {
        // Without an open source there is no frame count to check the bounds against, so loop
        // edits are dropped.
        if (waveSource && frames > 0)
            loopValueEdited(tag, v);
        return;
    }
    const int32_t mods = modifiers();
    switch (tag) {
    case kTagStartOffset: {
        int32_t s = v;
        // The start stays at least one frame before the end: with an end of 500 the highest start
        // is 499.
        if (s >= int32_t(zone->sampleEnd))
            s = int32_t(zone->sampleEnd) - 1;
        s = std::max(s, 0);
        int32_t range = zone->startRange;
        if (mods & UKeyCode::kOption)
            range = zone->startRange - (s - int32_t(zone->sampleStart));
        // Has to follow the Option case above, which needs the old start to keep the sum of start
        // and range. Moving the start from 1000 to 1200 turns a range of 500 into 300, so the sum
        // stays 1500.
        zone->setStartOffset(s);
        setRangeStart(range);
        normalizeLoop(0);
        normalizeLoop(1);
        refresh();
        break;
    }
    case kTagLength:
    case kTagEndOffset: {
        int32_t e = v;
        if (tag == kTagLength) {
            if (!waveSource || frames <= 0)
                break;
            int32_t length = v;
            if (length >= frames - int32_t(zone->sampleStart))
                length = frames - int32_t(zone->sampleStart) - 1;
            // The end is part of the length: a start of 100 and a length of 50 give 149. Lengths
            // under 2 count as 2.
            e = int32_t(zone->sampleStart) + std::max(length, 2) - 1;
        }
        if (e <= int32_t(zone->sampleStart))
            e = int32_t(zone->sampleStart) + 1;
        zone->setEndOffset(std::max(e, 0));
        setValueOf(kTagEndOffset, int32_t(zone->sampleEnd));
        // The range is given again unchanged so that setRangeStart can cut it to the new end.
        setRangeStart(zone->startRange);
        normalizeLoop(0);
        normalizeLoop(1);
        refresh();
        break;
    }
    case kTagRangeStart:
        setRangeStart(v);
        break;
    case kTagSelectStartOffset:
    case kTagSelectEndOffset:
        if (editor)
            editor->interpretCommand("Navigate", tag == kTagSelectStartOffset ? "Left" : "Right");
        break;
    case kTagSelectedLoopA:
    case kTagSelectedLoopB:
        // The two buttons form a group: clicking the active one would switch it off, so it is set
        // on again.
        if (v > 0) {
            zone->setLoopSet(tag - kTagSelectedLoopA);
            refresh();
        } else {
            value->setValue(1);
        }
        break;
    case kTagSelectLoop1:
    case kTagSelectLoop2: {
        const int32_t n = tag - kTagSelectLoop1;
        selectLoop(n, true);
        // With Command held, choosing a loop also empties it.
        if (mods & UKeyCode::kCommand) {
            zone->setLoopStart(n, 0);
            zone->setLoopEnd(n, 0);
            zone->setLoopFade(n, 0);
            refresh();
        }
        break;
    }
    case kTagPlayLoop1:
    case kTagPlayLoop2:
        // selectLoop may stop the playback and clear both play values, so the wanted state has to
        // come from v, which was read before.
        selectLoop(tag - kTagPlayLoop1, false);
        audition(tag - kTagPlayLoop1, v != 0);
        break;
    case kTagSelectStartLoop1:
    case kTagSelectEndLoop1:
    case kTagSelectStartLoop2:
    case kTagSelectEndLoop2:
        // Depends on the tag order: both buttons of the first loop lie below kTagSelectStartLoop2.
        selectLoop(tag < kTagSelectStartLoop2 ? 0 : 1, true);
        if (editor)
            editor->interpretCommand("Loop", tag == kTagSelectStartLoop1 || tag == kTagSelectStartLoop2
                                                 ? "Locate Start Loop"
                                                 : "Locate End Loop");
        break;
    case kTagShowAllChannel:
        if (v > 0) {
            shownChannel = -1;
            for (int32_t c = 0; c < 6; ++c)
                setValueOf(kTagShowChannel0 + c, 0);
        } else {
            value->setValue(1);
        }
        break;
    case kTagWaveVisibleLeft: {
        UValue* right = findValueByTag(kTagWaveVisibleRight);
        // A left edge dragged too far from the right one takes it along at the largest span.
        if (right->getValue() - v > kMaxVisibleSpan)
            right->setValue(v + kMaxVisibleSpan);
        if (frames > 0) {
            // Keeps syncFromNavigation from overwriting the values while the navigation follows
            // them. With edges at 0.2 and 0.5, d is 0.3 and the zoom 0.7.
            navigating = true;
            VsNavigation::Area area = navigation->getArea();
            area.x = value->getNormalized();
            const double d = double(right->getNormalized()) - double(value->getNormalized());
            area.zoomX = 1.0 - d;
            navigation->scaleX = 1.0 - d;
            navigation->setHorizontalFraction(d);
            navigation->setArea(area, false);
            navigating = false;
        }
        break;
    }
    case kTagWaveVisibleRight: {
        UValue* left = findValueByTag(kTagWaveVisibleLeft);
        if (v - left->getValue() > kMaxVisibleSpan)
            left->setValue(v - kMaxVisibleSpan);
        if (frames > 0) {
            navigating = true;
            // Here the fraction alone is passed on, unlike the left edge, which also moves the
            // area's x.
            navigation->setHorizontalFraction(double(value->getNormalized()) - double(left->getNormalized()));
            navigating = false;
        }
        break;
    }
    case kTagWaveSnapToZero:
        snapToZero = v > 0;
        break;
    case kTagOpenContextMenu:
        if (editor)
            editor->showSampleMenu(zone);
        // The value works as a push button and is cleared for the next click.
        value->setValue(0);
        break;
    default:
        if (tag > kTagShowChannel0 - 1 && tag < kTagShowChannel0 + 6) {
            // Same rule as for the other groups: one channel button stays on, and choosing another
            // clears the rest.
            if (v > 0) {
                shownChannel = tag - kTagShowChannel0;
                setChannelValues(tag);
            } else {
                value->setValue(1);
            }
        }
        break;
    }
}

// Brings a loop back inside the zone and fits its fade, writing just the parts that changed. With
// a zone of 0 to 1000 and a loop of 10 to 100 with fade 40, the start moves to 20 so that half the
// fade fits before it. A loop of 100 to 130 with the same fade has its fade cut to 30.
void VsWaveLoopEditorController::normalizeLoop(int32_t n)
{
    VstSample* zone = focusedZone();
    if (!zone || normalizing)
        return;
    // Guards against the value and zone setters below leading back here.
    normalizing = true;
    const VstSampleLoop& loop = zone->activeLoop(n == 1);
    const int32_t s0 = int32_t(zone->sampleStart);
    const int32_t s1 = int32_t(zone->sampleEnd);
    // Copied out because loop refers to the zone's own data, which the setters below change while
    // the old numbers are still compared.
    const int32_t s = int32_t(loop.start);
    const int32_t e = int32_t(loop.end);
    const int32_t f = loop.fade;
    int32_t start = s - f / 2 < 0 ? f / 2 : s;
    start = std::min(std::max(start, s0), s1);
    // Clamped to the zone first and then to the start, so the length cannot be negative; an empty
    // loop ends with a fade of 0.
    int32_t end = std::max(std::min(std::max(e, s0), s1), start);
    int32_t fade = f;
    const int32_t length = end - start;
    if (fade > s1 - s0)
        fade = length < fade ? length : s1 - s0;
    else if (fade > length)
        fade = length;
    fade = std::max(fade, 0);
    const int32_t base = kTagLoopFirst + 5 * n;
    if (start != s) {
        setValueOf(base, start);
        zone->setLoopStart(n, start);
    }
    if (end != e) {
        setValueOf(base + 1, end);
        zone->setLoopEnd(n, end);
    }
    if (fade != f) {
        setValueOf(base + 3, fade);
        zone->setLoopFade(n, fade);
    }
    normalizing = false;
}

void VsWaveLoopEditorController::setRangeStart(int32_t r)
{
    VstSample* zone = focusedZone();
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!zone || !program)
        return;
    const int32_t start = int32_t(zone->sampleStart);
    const int32_t end = int32_t(zone->sampleEnd);
    // The range has to end two frames before the zone does. From 100 to 500, a range of 450
    // becomes 398. In a very short zone the result is negative, and the clamp below makes it 0.
    if (r > 0 && r + start >= end - 2)
        r = end - 2 - start;
    r = std::clamp(r, 0, int32_t(VstSampleParameters::kMaxStartRange));
    {
        UWaitCursorScope wait(true);
        // In select edit mode just the selected zones follow, otherwise the whole program does.
        // The limit is taken from the focused zone, which is set last whatever its selection.
        const bool selectedOnly = !editor || editor->isSelectEditMode();
        VstPatchSampleIterator walk(program);
        for (VstSample* z = walk.next(); z; z = walk.next())
            if (z != zone && (!selectedOnly || z->isSelected()))
                z->setStartRange(r);
        zone->setStartRange(r);
    }
    // Shows what the zone holds after the call and not what was asked for.
    setValueOf(kTagRangeStart, zone->startRange);
}

void VsWaveLoopEditorController::setLoopModeOfSelection(int32_t n, int32_t mode, bool copy)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!program)
        return;
    VstPatchSampleIterator walk(program);
    // Walks the focused program and touches selected zones alone; the caller sets the focused one
    // itself.
    for (VstSample* z = walk.next(); z; z = walk.next())
        if (z->isSelected()) {
            z->setLoopMode(n, mode);
            if (copy)
                z->copySustainToRelease();
        }
}

void VsWaveLoopEditorController::audition(int32_t n, bool on)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    if (!sampler)
        return;
    // Stopping and clearing both buttons first means that one loop at most is marked as playing,
    // and that a call with on false is a plain stop.
    sampler->auditionStop();
    setValueOf(kTagPlayLoop1, 0);
    setValueOf(kTagPlayLoop2, 0);
    VstSample* zone = focusedZone();
    if (!on || !zone || !displayFile)
        return;
    const VstSampleLoop& loop = zone->activeLoop(n == 1);
    const int32_t start = int32_t(loop.start);
    const int32_t len = int32_t(loop.end) - start;
    const int32_t channels = displayFile->getChannels();
    if (len <= 0 || channels <= 0)
        return;
    // Holds one float per frame and channel: 100 frames in stereo take 200. The zeros make frames
    // that a short read leaves out silent.
    std::vector<float> data(size_t(len) * size_t(channels), 0.0f);
    displayFile->seekFrame(start);
    displayFile->readFloat(len, data.data());
    // The zone's volume parameter: half its linear gain.
    if (sampler->auditionData(data.data(), channels, 0, len, len, zone->getParameter(0), true))
        setValueOf(n == 0 ? kTagPlayLoop1 : kTagPlayLoop2, 1);
}

bool VsWaveLoopEditorController::doCommand(const char* category, const char* name)
{
    if (!category || !name || std::strcmp(category, "Navigate") != 0)
        return false;
    if (!std::strcmp(name, "Zoom In") || !std::strcmp(name, "Zoom Out")) {
        // Zooming goes through the navigation's own buttons, so a command takes the same path as a
        // click.
        navigation->setValueNotifyOf(!std::strcmp(name, "Zoom In") ? VsNavigation::kTagZoomInX
                                                                   : VsNavigation::kTagZoomOutX,
                                     1);
        return true;
    }
    if (!std::strcmp(name, "Zoom In Vertical") || !std::strcmp(name, "Zoom Out Vertical")) {
        UValue* zoom = navigation->findValueByTag(VsNavigation::kTagZoomY);
        zoom->setValueNotify(zoom->getValue() + (!std::strcmp(name, "Zoom In Vertical") ? 1 : -1));
        return true;
    }
    // False tells the caller that the command was not handled here.
    return false;
}

void VsWaveLoopEditorController::selectLoop(int32_t n, bool zoom)
{
    VstSample* zone = focusedZone();
    VstSamplerPatch* patch = zone ? zone->getPatch() : nullptr;
    if (!patch)
        return;
    // Changing to the other loop stops the playback; choosing the current one again lets it go on.
    if (selectedLoopOf(patch) != n)
        audition(n, false);
    patch->editedLoopKind = n;
    setValueOf(kTagSelectLoop1, n == 0 ? 1 : 0);
    setValueOf(kTagSelectLoop2, n == 1 ? 1 : 0);
    if (zoom)
        zoomToLoop();
}

void VsWaveLoopEditorController::zoomToLoop()
{
    VstSample* zone = focusedZone();
    if (!zone || !zone->getPatch())
        return;
    const VstSampleLoop& loop = zone->activeLoop(selectedLoopOf(zone->getPatch()) == 1);
    if (loop.end - loop.start <= 0)
        return;
    // Leaves the fade and 400 frames around the loop: 1000 to 3000 with fade 100 shows 500 to
    // 3500. The left edge goes last, so if the span is too long it is the right edge that gives
    // way and the loop's start stays in view.
    setValueNotifyOf(kTagWaveVisibleRight, int32_t(loop.end) + loop.fade + 400);
    setValueNotifyOf(kTagWaveVisibleLeft, std::max(int32_t(loop.start) - loop.fade - 400, 0));
}

void VsWaveLoopEditorController::zoomToOffsets()
{
    VstSample* zone = focusedZone();
    if (!zone || !zone->getPatch())
        return;
    const int32_t right = int32_t(zone->sampleEnd) + 6;
    const int32_t left = int32_t(zone->sampleStart) - 5;
    // A few frames of margin keep both markers off the edge: offsets of 100 and 500 give 95 to
    // 506.
    if (right <= left)
        return;
    setValueNotifyOf(kTagWaveVisibleRight, right);
    setValueNotifyOf(kTagWaveVisibleLeft, left);
}

void VsWaveLoopEditorController::zoomFull()
{
    if (!focusedZone() || !waveSource)
        return;
    // In a sample longer than the largest span, setting the left edge last shows the beginning.
    setValueNotifyOf(kTagWaveVisibleRight, frames);
    setValueNotifyOf(kTagWaveVisibleLeft, 0);
}

void VsWaveLoopEditorController::offsetsToLoop()
{
    VstSample* zone = focusedZone();
    if (!zone || !zone->getPatch())
        return;
    const VstSampleLoop& loop = zone->activeLoop(selectedLoopOf(zone->getPatch()) == 1);
    // Both bounds are read before the first setter runs, since loop refers to live zone data.
    const double start = loop.start;
    const double end = loop.end;
    zone->setStartOffset(start);
    zone->setEndOffset(end);
    refresh();
}

void VsWaveLoopEditorController::loopToOffsets()
{
    VstSample* zone = focusedZone();
    if (!zone || !zone->getPatch())
        return;
    const int32_t base = kTagLoopFirst + 5 * selectedLoopOf(zone->getPatch());
    const int32_t start = int32_t(zone->sampleStart);
    const int32_t end = int32_t(zone->sampleEnd);
    // Setting the values with a notice sends them through the loop edit, with its checks and fade
    // fitting. The start may drag the old end along, which the second call then puts right.
    setValueNotifyOf(base, start);
    setValueNotifyOf(base + 1, end);
}

void VsWaveLoopEditorController::selectAll()
{
    VstSample* zone = focusedZone();
    if (!zone || !zone->getPatch() || !waveSource || frames <= 0)
        return;
    const int32_t n = selectedLoopOf(zone->getPatch());
    // The loop is opened to the whole sample first and set again at the end, because the offset
    // edits fit it to the zone. With 1000 frames and offsets of 200 to 499, the edit of the start
    // cuts the loop's end to 499; the last call takes it to 999.
    zone->setLoopStart(n, 0);
    zone->setLoopEnd(n, frames - 1);
    setValueNotifyOf(kTagStartOffset, 0);
    setValueNotifyOf(kTagEndOffset, frames - 1);
    const int32_t base = kTagLoopFirst + 5 * n;
    const int32_t start = int32_t(zone->sampleStart);
    const int32_t end = int32_t(zone->sampleEnd);
    setValueNotifyOf(base, start);
    setValueNotifyOf(base + 1, end);
}

void VsWaveLoopEditorController::locate(int32_t kind)
{
    VstSample* zone = focusedZone();
    if (!zone || !zone->getPatch() || !waveSource || frames <= 0)
        return;
    const VstSampleLoop& loop = zone->activeLoop(selectedLoopOf(zone->getPatch()) == 1);
    int32_t x;
    switch (kind) {
    case kLocateLoopStart:
        x = int32_t(loop.start);
        break;
    case kLocateLoopEnd:
        x = int32_t(loop.end);
        break;
    case kLocateStart:
        x = int32_t(zone->sampleStart);
        break;
    case kLocateEnd:
        x = int32_t(zone->sampleEnd);
        break;
    default:
        // An unknown kind moves nothing and just brings the values up to date.
        refresh();
        return;
    }
    const int32_t span = getValueOf(kTagWaveVisibleRight) - getValueOf(kTagWaveVisibleLeft);
    // Half the current span, rounded, goes to each side of x, so the zoom stays about the same.
    // With a span of 100, x = 500 shows 450 to 550.
    const int32_t h = int32_t(double(span) * 0.5 + 0.5);
    int32_t left = x - h;
    int32_t right = x + h;
    // At an edge the window is shifted and not cut: x = 20 gives 0 to 100, and x = 980 of 1000
    // frames gives 900 to 1000.
    if (left < 0) {
        left = 0;
        right = 2 * h;
    }
    if (right > frames) {
        left -= right - frames;
        right = frames;
    }
    setVisible(left, right, true);
    refresh();
}

void VsWaveLoopEditorController::togglePlayLoop()
{
    VstSample* zone = focusedZone();
    if (!zone || !zone->getPatch())
        return;
    const int32_t n = selectedLoopOf(zone->getPatch());
    // The play button's value serves as the playing state, as audition sets it only after a
    // successful start.
    audition(n, getValueOf(n == 0 ? kTagPlayLoop1 : kTagPlayLoop2) == 0);
}
