/*
 * Decides which program each MIDI channel plays and carries that choice to the voices, the sample
 * loader, the effect flags and the editor. channelPrograms holds a slot number per channel and
 * programs the patch in each slot. setChannelProgram is the central path: it drops the old key
 * map, stores the slot, moves the focus, loads samples, binds the program and recomputes the
 * effect flags. MIDI program changes reach it from serviceEngine through applyProgramChanges,
 * under programSwitchLock. Samples have to be loaded before a bind and unloaded only after the
 * render has let go of the old map, so the order of these steps matters.
 */
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/files/loadfileinfo.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Whether some zone of the patch or its folders passes the test.
template <class Test>
bool focusAnyZone(const VstSamplerPatch* patch, const Test& test)
{
    // A null patch passes no test, so callers and the recursion below can hand in a child without
    // checking it.
    if (!patch)
        return false;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i)
        if (const VstSample* zone = patch->getSample(i); zone && test(*zone))
            return true;
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        if (focusAnyZone(patch->getChild(i), test))
            return true;
    return false;
}

// Any number below zero counts as the program bus; output 0 does not.
bool focusRoutedToProgramBus(const VstSample& zone) { return zone.output < 0; }

// One send above zero is enough; a send at exactly zero does not count.
bool focusSendsToGlobalBus(const VstSample& zone)
{
    for (int32_t i = 0; i < VstSample::kSends; ++i)
        if (zone.getSend(i) > 0.0f)
            return true;
    return false;
}

} // namespace

// Does nothing without voices or with a channel out of range, so callers need no check of their
// own. A null program is passed on to the voices as it is.
void VstSampler::engineBindChannel(int32_t channel, VstSamplerPatch* program, bool force)
{
    if (!voices || channel < 0 || channel >= kMidiChannels)
        return;
    // A MIDI change being carried out leaves the number the render thread
    // keeps: it may have recorded a later change meanwhile.
    if (!applyingMidiPrograms)
        voices->setSlotProgramNumber(channel, channelPrograms[channel]);
    voices->bindSlotProgram(channel, program, force);
}

void VstSampler::engineDropKeyMap(int32_t channel)
{
    if (voices && channel >= 0 && channel < kMidiChannels)
        voices->getSlots().invalidateSlotKeyMap(channel);
}

// Call this before a read that replaces zones. A null program drops the maps of all channels;
// otherwise only those of the channels playing it. When no channel was affected, the wait for the
// render is skipped.
void VstSampler::dropKeyMapsBeforeRead(VstSamplerPatch* program)
{
    bool dropped = false;
    for (int32_t c = 0; c < kMidiChannels; ++c)
        if (!program || getChannelPatch(c) == program) {
            engineDropKeyMap(c);
            dropped = true;
        }
    // A block that took a map before the drop ends before the read frees
    // the zones it holds; every later block takes the empty map.
    if (dropped)
        VstRenderGuard::synchronize();
}

void VstSampler::setSmoothingTime(float seconds)
{
    // std::clamp would let a NaN through, because every comparison with it is false. A value that
    // is not finite therefore leaves the current time in place.
    if (!std::isfinite(seconds))
        return;
    smoothingTime.store(std::clamp(seconds, kMinSmoothingTime, kMaxSmoothingTime), std::memory_order_relaxed);
}

int32_t VstSampler::getStealSplitKey() const
{
    // Without a pool the getter reports 60, and the setter has nowhere to keep a key and ignores
    // it. The keep count works the same way, with 3.
    return voiceGroupPool ? voiceGroupPool->getSplitKey() : 60;
}

int32_t VstSampler::getStealKeepCount() const
{
    return voiceGroupPool ? voiceGroupPool->getKeepCount() : 3;
}

void VstSampler::setStealSplitKey(int32_t key)
{
    // Clamped while still 32 bits wide. Narrowed first, 65600 would become 64 and pass as a valid
    // key; this way it ends at 127.
    if (voiceGroupPool)
        voiceGroupPool->setSplitKey(int16_t(std::clamp(key, 0, 127)));
}

void VstSampler::setStealKeepCount(int32_t count)
{
    if (voiceGroupPool)
        voiceGroupPool->setKeepCount(int16_t(std::clamp(count, 0, int32_t(VoiceGroupPool::kUsable))));
}

// The entry point for callers that may run without voices: applyEngineSettings uses the pointer
// unchecked.
void VstSampler::engineSettingsChanged()
{
    if (voices)
        applyEngineSettings();
}

void VstSampler::applyEngineSettings()
{
    voices->setIgnoreProgramChange((optionFlags & kOptionIgnoreProgramChange) != 0);
    voices->setNoteOffVeloToNoteOne((optionFlags & kOptionNoteOffVeloToNoteOne) != 0);
    voices->setRenderQuality(renderQuality);
    voices->setResamplingQuality(resamplingQuality);
    // Solo has to be known for all channels before the first one is muted, hence two loops. With
    // solo on channels 2 and 5, those two sound and the rest are muted; with no solo anywhere,
    // nothing is muted here.
    bool anySolo = false;
    for (int32_t c = 0; c < kMidiChannels; ++c)
        anySolo = anySolo || channelRecords[kRecordSolo][c] > 0;
    for (int32_t c = 0; c < kMidiChannels; ++c) {
        voices->setSlotMidiChannel(c, channelRecords[kRecordInputChannel][c]);
        voices->setSlotKeyRange(c, channelRecords[kRecordKeyLow][c], channelRecords[kRecordKeyHigh][c]);
        voices->setSlotVelocityRange(c, channelRecords[kRecordVelocityLow][c], channelRecords[kRecordVelocityHigh][c]);
        voices->setSlotTranspose(c, channelRecords[kRecordTranspose][c]);
        voices->setVelocityCurve(c, channelRecords[kRecordVelocityCurve][c], nullptr);
        voices->setSlotMuted(c, anySolo && channelRecords[kRecordSolo][c] <= 0);
    }
}

void VstSampler::engineRetuneZone(VstSample* zone)
{
    if (voices)
        voices->refreshZonePitch(zone);
}

void VstSampler::engineUpdateZoneFilter(VstSample* zone)
{
    if (voices)
        voices->refreshZoneFilter(zone);
}

void VstSampler::engineRebuildKeyMaps(VstSamplerPatch* program)
{
    if (voices)
        voices->rebindProgram(program);
}

// A direct quick control: the caller is on the thread that delivers events.
void VstSampler::engineControlChange(int32_t channel, int32_t controller, int32_t value)
{
    if (voices)
        voices->controlChange(channel, controller, value, 0);
}

void VstSampler::applyProgramChanges(bool onHostThread)
{
    if (!voices)
        return;
    // Left unset on purpose of speed or not, an entry is read further down only where changed has
    // the channel's bit.
    int32_t programs[kMidiChannels];
    uint64_t handed = 0;
    uint32_t changed = voices->takeEndedProgramChanges(programs, handed);
    // The host's thread runs between its calls: what it has sent so far,
    // the block it renders next included, is due.
    if (onHostThread && voices->takeProgramChanged()) {
        // Adds the channels changed since and overwrites the whole array with the current slot
        // numbers. If the first call handed over 3 for a channel and its slot now holds 7, only 7
        // is applied.
        changed |= voices->takeProgramChangedChannels();
        for (int32_t c = 0; c < kMidiChannels; ++c)
            programs[c] = voices->getSlotProgramNumber(c);
    }
    // serviceEngine calls in with this lock already held, which works because the mutex is
    // recursive. It is taken only when some bit is set, so a call with nothing to do does not wait
    // for it.
    std::unique_lock<std::recursive_mutex> switching(programSwitchLock, std::defer_lock);
    if (changed)
        switching.lock();
    for (int32_t c = 0; c < kMidiChannels; ++c) {
        if (!(changed & (uint32_t(1) << c)))
            continue;
        const int32_t program = programs[c];
        // A number outside the program slots, or the one already playing, is passed over. It still
        // counts as applied in the call after the loop.
        if (program != channelPrograms[c] && program >= 0 && program < kProgramSlots) {
            applyingMidiPrograms = true;
            setChannelProgram(c, program, false, true);
            applyingMidiPrograms = false;
        }
    }
    // Comes last, when the switches for this batch have been made, and runs even when there were
    // none.
    voices->markProgramChangesApplied(handed);
}

bool VstSampler::programChangesPending() const { return voices && voices->programChangesPending(); }

void VstSampler::idle()
{
    chunkMemory.reset();
    serviceEngine();
}

void VstSampler::serviceEngine(bool onHostThread)
{
    // Counted before the lock is asked for, so a call that is still waiting is already included.
    serviceCount.fetch_add(1, std::memory_order_relaxed);
    // The host's parameter calls, on threads of their own, change the zones
    // the editor reads here: both under the one lock, which the calls only
    // try (a change they cannot make now is made once it is free).
    std::lock_guard<std::recursive_mutex> switching(programSwitchLock);
    deliverEditorChanges();
    if (!voices)
        return;
    // Zero or less means that there is no request.
    const float rate = voices->takeEffectRateRequest();
    if (rate > 0)
        setEffectSampleRate(rate);
    IVsEditor* editor = getEditor();
    // The notices are taken out even when no editor is open, so old ones do not wait for the next
    // editor to open.
    for (VsEditorNotice n = voices->takeEditorNotice(); n.kind != VsEditorNotice::kNone; n = voices->takeEditorNotice())
        if (editor)
            n.deliverTo(*editor);
    applyProgramChanges(onHostThread);
    // Retries what an earlier unload had to leave loaded because the render or a voice still held
    // it. While loads are held, the retry waits too.
    if (leftProgramsLoaded.load(std::memory_order_relaxed) && !loadedProgramsHold)
        unloadLeftPrograms();
}

VstSamplerPatch* VstSampler::getChannelPatch(int32_t channel) const
{
    if (channel < 0 || channel >= kMidiChannels)
        return nullptr;
    return getProgramSlot(channelPrograms[channel]);
}

// force treats the slot as changed although the number is the same, which replaceProgramSlot needs
// when a slot has received another patch. selectAll has an effect only on the focus channel.
void VstSampler::setChannelProgram(int32_t channel, int32_t slot, bool force, bool selectAll)
{
    if (channel < 0 || channel >= kMidiChannels)
        return;
    // Taken before channelPrograms is overwritten below; afterwards the old slot number is gone.
    const bool differs = slot != channelPrograms[channel];
    if (channel == focusChannel && differs && rootPatch)
        rootPatch->clearMarks();
    // Must come before updateLoadedPrograms. The unload in there waits while the render lacks the
    // newest map; without this drop the old map would still be the newest, and the program just
    // left could be unloaded while the render plays from it.
    if (force || differs)
        engineDropKeyMap(channel);
    channelPrograms[channel] = slot;
    VstSamplerPatch* program = getProgramSlot(slot);
    if (channel == focusChannel) {
        focusPatch = program;
        if (program && selectAll)
            program->selectAllSamples();
        currentSample = program ? program->getFirstSelectedSample(false) : nullptr;
        // focusPatch already equals the focus channel's program, so syncFocus does not switch
        // programs and call back into this method. It only looks for a zone when none is selected.
        syncFocus();
    }
    updateLoadedPrograms();
    // The flag is only raised here; a program with all its samples does not lower it.
    if (program && samplePool && samplePool->programMissesSamples(program))
        samplePool->setMissingSamplesFlag(true);
    // A dropped key map is rebuilt here: bound without force, a channel set
    // again to the program it plays would stay silent.
    engineBindChannel(channel, program, force || differs);
    // The editor asks getReportedChannel which channel's program it shows.
    if (getEditor()) {
        // Holds a channel only while the editor is being told and goes back to -1 right after.
        reportedChannel = channel;
        tellEditor(IVsEditor::kNotifyProgramChanged);
        reportedChannel = -1;
    }
    updateGlobalEffectFlag();
    updateProgramEffectFlags();
}

// For changes that touch many slots or channels at once, such as insertProgramSlot. All channels
// are bound in one call, and the effect flags and the editor follow once the focus is settled.
void VstSampler::rebindAllChannels()
{
    // The zones are loaded before a key map that holds them reaches the render.
    updateLoadedPrograms();
    if (voices) {
        // The array has one entry per MIDI channel while the voices have kSlots slots; the build
        // stops if the two counts ever part.
        static_assert(kMidiChannels == VstSamplerVoices::kSlots);
        VstSamplerPatch* bound[kMidiChannels];
        for (int32_t c = 0; c < kMidiChannels; ++c) {
            voices->setSlotProgramNumber(c, channelPrograms[c]);
            bound[c] = getChannelPatch(c);
        }
        voices->bindSlotPrograms(bound);
    }
    // The slot number is unchanged and force is off, so no key map is dropped. The call is made
    // for the focus: focusPatch and currentSample may still point into the patch this slot held
    // before.
    setChannelProgram(focusChannel, channelPrograms[focusChannel], false, false);
    updateGlobalEffectFlag();
    updateProgramEffectFlags();
    tellEditor(IVsEditor::kNotifyFocusChanged);
    tellEditor(IVsEditor::kNotifyProgramChanged);
}

// Makes room by rotation, without creating a patch: the one in the last slot is cleared and
// reused. With four slots A B C D, inserting at 1 gives A D B C, with D now empty. The channels
// keep their slot numbers, so one set to slot 2 played C before and plays B afterwards. Returns
// null, with nothing changed, when the slot is out of range or there is no last program.
VstSamplerPatch* VstSampler::insertProgramSlot(int32_t slot)
{
    if (slot < 0 || slot >= kProgramSlots || !rootPatch || !programs[kProgramSlots - 1])
        return nullptr;
    VstSamplerPatch* emptied = programs[kProgramSlots - 1];
    emptied->clearPatch(false);
    // Runs from the top down so that each entry is copied before it is overwritten; upwards, the
    // patch at slot would be spread over all later slots.
    for (int32_t s = kProgramSlots - 1; s > slot; --s)
        programs[s] = programs[s - 1];
    programs[slot] = emptied;
    // The children of rootPatch mirror programs slot by slot, and replaceProgramSlot reads them
    // back by that number.
    for (int32_t s = slot; s < kProgramSlots; ++s)
        rootPatch->replaceChild(s, programs[s]);
    // The drum kits move with their programs; one in the last slot is gone.
    for (int16_t& kit : drumKitSlots)
        if (kit >= slot)
            kit = kit == kProgramSlots - 1 ? int16_t(-1) : int16_t(kit + 1);
    drumKitsChanged();
    rebindAllChannels();
    return programs[slot];
}

void VstSampler::setFocusChannel(int32_t channel)
{
    if (channel == focusChannel || channel < 0 || channel >= kMidiChannels)
        return;
    if (rootPatch)
        rootPatch->clearMarks();
    // Set before setFocusPatch, whose syncFocus compares the patch with this channel's program.
    // With the old channel still in place it would search for the first channel playing the patch,
    // which can be a different one from the channel asked for.
    focusChannel = channel;
    setFocusPatch(getChannelPatch(channel));
    tellEditor(IVsEditor::kNotifyFocusChanged);
}

void VstSampler::setFocusPatch(VstSamplerPatch* patch)
{
    if (patch == focusPatch)
        return;
    // The editor redraws once, after the focus has settled.
    VsEditorUpdateLock lock(getEditor());
    focusPatch = patch;
    currentSample = patch ? patch->getFirstSelectedSample(false) : nullptr;
    tellEditor(IVsEditor::kNotifyProgramChanged);
    syncFocus();
    // When syncFocus finds a zone, changeCurrentSample has already told the editor. This covers a
    // patch that leaves no current zone.
    if (!currentSample)
        tellEditor(IVsEditor::kNotifySampleChanged);
}

bool VstSampler::changeCurrentSample(VstSample* zone)
{
    if (zone == currentSample)
        return false;
    // Set before syncFocus, which calls back into this method while there is no current sample.
    currentSample = zone;
    // syncFocus is left out for null because it would pick a zone at once and undo the clearing.
    if (zone)
        syncFocus();
    tellEditor(IVsEditor::kNotifySampleChanged);
    return true;
}

// Brings focusChannel, focusPatch and currentSample into agreement: the focus patch has to be the
// focus channel's program or lie inside it. If it does not, the focus moves to the first channel
// whose program holds the patch. Failing that, the focus channel is switched to the slot that
// holds it, and failing that too, the focus returns to the channel's own program.
void VstSampler::syncFocus()
{
    VstSamplerPatch* program = getChannelPatch(focusChannel);
    if (!focusPatch)
        focusPatch = program;
    if (focusPatch != program && !findInTree(focusPatch, program)) {
        int32_t channel = -1;
        for (int32_t c = 0; c < kMidiChannels && channel < 0; ++c)
            if (VstSamplerPatch* p = getChannelPatch(c); p && findInTree(focusPatch, p))
                channel = c;
        if (channel >= 0) {
            VstSamplerPatch* keep = focusPatch;
            if (rootPatch)
                rootPatch->clearMarks();
            focusChannel = channel;
            focusPatch = keep;
            tellEditor(IVsEditor::kNotifyFocusChanged);
        } else {
            int32_t slot = -1;
            for (int32_t s = 0; s < kProgramSlots && slot < 0; ++s)
                if (programs[s] && findInTree(focusPatch, programs[s]))
                    slot = s;
            if (slot >= 0) {
                // setChannelProgram sets the focus to the slot's program, even when the patch was
                // a folder inside it, and runs syncFocus itself, so nothing is left to do here.
                setChannelProgram(focusChannel, slot, false, true);
                return;
            }
            focusPatch = program;
        }
    }
    // A folder inside the focus program stays the focus patch.
    if (!currentSample && focusPatch) {
        // A selected zone in the focus patch comes first, then the first zone of the whole
        // program. An empty folder can therefore stay in focus while the current sample lies
        // outside it.
        VstSample* zone = findFirstSelectedZone(focusPatch);
        if (!zone)
            zone = findFirstZone(focusPatch->getProgramPatch());
        if (zone)
            changeCurrentSample(zone);
    }
}

void VstSampler::ensureCurrentSampleInFocus()
{
    if (!focusPatch)
        return;
    if (currentSample) {
        // The current sample may lie anywhere in the program, not just in the focused folder. Only
        // when the program no longer holds it is it replaced, and then from the focus patch. The
        // editor is not told here.
        if (!patchContainsZone(focusPatch->getProgramPatch(), currentSample))
            currentSample = findFirstZone(focusPatch);
        return;
    }
    currentSample = findFirstZone(focusPatch);
}

// Returns whether the state really changed. With notify off, a caller can change many zones and
// tell the editor once by itself.
bool VstSampler::setSampleSelected(VstSample* zone, bool selected, bool notify)
{
    if (!zone)
        return false;
    const bool changed = zone->isSelected() != selected;
    zone->setSelected(selected);
    if (notify && changed)
        tellEditor(IVsEditor::kNotifySelectionChanged);
    return changed;
}

// A change in a folder is handled for the whole program it belongs to. Channels playing that
// program are bound with force: the pointer is the same as before, so a plain bind would not
// rebuild their maps. Does nothing while followUpHold is set.
void VstSampler::patchChanged(VstSamplerPatch* patch, bool reload)
{
    if (followUpHold || !patch)
        return;
    VstSamplerPatch* program = patch->getProgramPatch();
    if (program && program == focusPatch && currentSample && !patchContainsZone(program, currentSample)) {
        currentSample = nullptr;
        ensureCurrentSampleInFocus();
    }
    // Loaded before a key map that holds them reaches the render; while the
    // loads are held, the bank read that holds them binds every channel after.
    if (reload)
        updateLoadedPrograms();
    for (int32_t c = 0; c < kMidiChannels && !loadedProgramsHold; ++c)
        if (program && getChannelPatch(c) == program)
            engineBindChannel(c, program, true);
    updateGlobalEffectFlag();
    updateProgramEffectFlags();
}

// Lighter than patchChanged: it rebuilds the maps of the patch's program but loads no samples and
// leaves focus and effect flags alone.
void VstSampler::invalidateKeyMaps(VstSamplerPatch* patch)
{
    VstSamplerPatch* program = patch ? patch->getProgramPatch() : nullptr;
    if (program)
        engineRebuildKeyMaps(program);
}

void VstSampler::setChannelOutput(int32_t channel, int32_t output)
{
    if (channel >= 0 && channel < kMidiChannels)
        channelOutputs[channel] = output;
}

// The voices take it at their next block, the sounding ones too.
void VstSampler::setChannelVolume(int32_t channel, float gain)
{
    // A negative or non-finite gain becomes 1.0, not silence: -0.5 is stored as 1.0, while 0 is
    // kept.
    if (channel >= 0 && channel < kMidiChannels)
        channelVolume[channel].store(std::isfinite(gain) && gain >= 0.0f ? gain : 1.0f, std::memory_order_relaxed);
}

void VstSampler::setProgramSlotName(int32_t slot, const char* text)
{
    if (VstSamplerPatch* program = getProgramSlot(slot))
        program->setName(text);
}

void VstSampler::setPatchName(VstSamplerPatch* patch, const char* text)
{
    if (patch)
        patch->setName(text);
}

void VstSampler::setSampleName(VstSample* zone, const char* text)
{
    if (zone)
        zone->setName(text);
}

// Expects the new patch to be in place already as a child of rootPatch and takes it over into
// programs. The channels on this slot are switched with force, since their slot number does not
// change.
void VstSampler::replaceProgramSlot(int32_t slot, bool select)
{
    if (slot < 0 || slot >= kProgramSlots || !rootPatch)
        return;
    VstSamplerPatch* program = rootPatch->getChild(slot);
    if (!program)
        return;
    programs[slot] = program;
    for (int32_t c = 0; c < kMidiChannels; ++c)
        if (channelPrograms[c] == slot)
            setChannelProgram(c, slot, true, select);
}

void VstSampler::programReplaced(int32_t slot, VstSamplerPatch* program)
{
    // Acts only when the patch really is the root's child at that slot, so a report about a folder
    // deeper down changes nothing.
    if (rootPatch && program && rootPatch->getChild(slot) == program)
        replaceProgramSlot(slot, false);
}

VstSample* VstSampler::findFirstZone(VstSamplerPatch* patch) const
{
    return patch ? patch->getFirstSample(true) : nullptr;
}

VstSample* VstSampler::findFirstSelectedZone(VstSamplerPatch* patch) const
{
    return patch ? patch->getFirstSelectedSample(true) : nullptr;
}

bool VstSampler::patchContainsZone(VstSamplerPatch* patch, VstSample* zone) const
{
    if (!patch || !zone)
        return false;
    if (patch->indexOfSample(zone) >= 0)
        return true;
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        if (patchContainsZone(patch->getChild(i), zone))
            return true;
    return false;
}

// Returns the step towards the patch, not the patch itself. If the patch lies in folder F, and F
// in folder E directly under root, the result is E. It is root when both are the same, and null
// when the patch is not in the tree or either pointer is null.
VstSamplerPatch* VstSampler::findInTree(VstSamplerPatch* patch, VstSamplerPatch* root) const
{
    if (!patch || !root)
        return nullptr;
    if (patch == root)
        return root;
    for (int32_t i = 0; i < root->getChildCount(); ++i) {
        VstSamplerPatch* child = root->getChild(i);
        if (findInTree(patch, child))
            return child;
    }
    return nullptr;
}

// The caller's array needs kProgramSlots entries; the bound in the parameter is not enforced. Slot
// numbers out of range are passed over because they would write outside it.
void VstSampler::playedProgramSlots(bool played[kProgramSlots]) const
{
    std::fill(played, played + kProgramSlots, false);
    for (int32_t c = 0; c < kMidiChannels; ++c)
        if (channelPrograms[c] >= 0 && channelPrograms[c] < kProgramSlots)
            played[channelPrograms[c]] = true;
}

// The render reads a zone's audio fields without a lock: a program left is
// unloaded only once no key map the render may still play from holds it,
// and a zone only once no voice holds it. What is left loaded is unloaded
// by a later service; a program chosen again meanwhile finds it loaded.
void VstSampler::unloadLeftPrograms()
{
    bool played[kProgramSlots];
    playedProgramSlots(played);
    bool reachable = false;
    // One channel whose render has not yet taken its newest map holds back every unload, as the
    // old map could lead to zones of any program left.
    for (int32_t c = 0; voices && c < kMidiChannels && !reachable; ++c)
        if (const VstSamplerChannel* slot = voices->getSlots().getSlot(c))
            reachable = !slot->renderHasNewestMap();
    bool kept = false;
    for (int32_t s = 0; s < kProgramSlots; ++s) {
        VstSamplerPatch* program = programs[s];
        // kept stands last so that one program with busy zones does not stop the unload of those
        // after it. reachable stands first so that nothing is unloaded while it is true.
        if (program && !played[s] && !program->isAlwaysPreload())
            kept = reachable || program->unloadSilentSamples() > 0 || kept;
    }
    leftProgramsLoaded.store(kept, std::memory_order_relaxed);
}

void VstSampler::updateLoadedPrograms()
{
    if (loadedProgramsHold)
        return;
    bool played[kProgramSlots];
    playedProgramSlots(played);
    // Programs no longer played give up their memory before the loads below ask for more.
    unloadLeftPrograms();
    VstSampleMemory::physicalMemorySize();
    // Streaming counts the load while it runs.
    SampleAudioFileNewDs::Manager& streaming = SampleAudioFileNewDs::Manager::instance();
    const VstLoadFileInfo::Scope files;
    streaming.beginLoad();
    for (int32_t s = 0; s < kProgramSlots; ++s) {
        VstSamplerPatch* program = programs[s];
        // Lower slots go first: if slot 3 does not fit, later slots are not tried. The loop is
        // left with break so that endLoad still matches beginLoad.
        if (program && (played[s] || program->isAlwaysPreload()) && !program->loadSamples(false, false))
            break; // out of sample memory
    }
    streaming.endLoad();
}

void VstSampler::updateProgramEffectFlags()
{
    bool programEffects = false;
    bool anyStage = false;
    for (int32_t c = 0; c < kMidiChannels && !programEffects; ++c) {
        VstSamplerPatch* program = getChannelPatch(c);
        if (!program)
            continue;
        if (VsEffectSlots* slots = program->getProgramEffects(false); slots && slots->isEffectActive())
            programEffects = anyStage = true;
    }
    // An active program effect has already settled both flags. Only without one are inserts, sends
    // and zones searched, and the first hit on any channel ends that search.
    if (!programEffects) {
        for (int32_t c = 0; c < kMidiChannels && !anyStage; ++c) {
            VstSamplerPatch* program = getChannelPatch(c);
            if (!program)
                continue;
            if (VsEffectSlots* slots = program->getInsertEffects(false, false);
                slots && (slots->isEffectActive() || slots->isSendActive()))
                anyStage = true;
            else if (focusAnyZone(program, focusRoutedToProgramBus))
                anyStage = true;
        }
    }
    programEffectsInUse = programEffects;
    anyStageInUse = anyStage;
    if (voices)
        voices->ensureProgramBuffers(anyStage);
}

// True when a global effect is active or when something a channel plays sends to the global bus.
// The walk through all zones comes last, as the costliest test. Without globalEffects the flag is
// false whatever the sends say.
void VstSampler::updateGlobalEffectFlag()
{
    bool inUse = false;
    if (globalEffects) {
        inUse = globalEffects->isEffectActive();
        for (int32_t c = 0; c < kMidiChannels && !inUse; ++c) {
            VstSamplerPatch* program = getChannelPatch(c);
            if (!program)
                continue;
            if (VsEffectSlots* slots = program->getInsertEffects(false, false); slots && slots->isSendActive())
                inUse = true;
            else if (focusAnyZone(program, focusSendsToGlobalBus))
                inUse = true;
        }
    }
    globalEffectsInUse = inUse;
}
