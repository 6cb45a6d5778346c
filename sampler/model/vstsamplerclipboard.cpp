/*
 * Copies, cuts and pastes selected zones in two forms at once: exchange text for the system
 * clipboard and a private patch tree that keeps what the text cannot hold. A paste looks for this
 * instance's token in the text to choose between importing it and merging the private tree. Edits
 * of a single program first snapshot it into a second patch, and undo swaps that patch with the
 * live program. Zone parameters travel separately, through one spare zone taken from the pool.
 */
#include "sampler/model/vstsamplerclipboard.h"

#include "sampler/files/platformclipboard.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplerxml.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/alternate.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <random>

namespace {

// A token no other clipboard (of this or another process) is likely to hold,
// so a paste can tell its own text from another instance's without showing
// an address.
std::string vstClipboardToken()
{
    // Two draws fill the upper and lower half of 64 bits. The zero-padded format makes that 16 hex
    // digits at any value, which fits the buffer with its terminator.
    std::random_device device;
    const uint64_t value = (uint64_t(device()) << 32) ^ uint64_t(device());
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

void vstClipboardSetTreeRoot(VstSamplerPatch* patch, VstSamplerPatch* root)
{
    patch->setTreeRoot(root);
    for (int32_t c = 0; c < patch->getChildCount(); ++c)
        vstClipboardSetTreeRoot(patch->getChild(c), root);
}

bool vstClipboardHasEffects(const VsEffectSlots* slots)
{
    return slots && slots->getEffectCount() > 0;
}

void vstClipboardCopyEffects(VsEffectSlots* from, VsEffectSlots* to)
{
    VstMemoryStream buffer;
    // A failed write returns before the target is touched. After a good one the stream has to go
    // back to its start, or the read would begin behind the data.
    if (!from->writeChunk(buffer)) return;
    buffer.rewind();
    to->readChunk(buffer);
}

} // namespace

VstSamplerClipboard::VstSamplerClipboard(IVstSamplerHost* host, VstSamplesPool* samples)
    : sampler(host)
    , pool(samples)
    , originator(VstExchangeXml::originatorLine(vstClipboardToken().c_str()))
{
    copyPatch = new VstSamplerPatch(host, samples, nullptr, "Default");
    undoPatch = new VstSamplerPatch(host, samples, nullptr, "Default");
    systemClipboard = new PlatformClipboard();
}

VstSamplerClipboard::~VstSamplerClipboard()
{
    // The patches are given up by release, but the parameter zone came from the pool and goes back
    // there, so the pool has to outlive this object.
    if (copyPatch) copyPatch->release();
    if (undoPatch) undoPatch->release();
    if (systemClipboard) systemClipboard->release();
    if (parameterZone && pool) pool->deleteSample(parameterZone);
}

// On success the caller owns the text and frees it with delete[], as paste does. Without a
// clipboard, or when no text comes back, the result is 0.
int32_t VstSamplerClipboard::getSystemText(char** text)
{
    if (!text) return 0;
    *text = nullptr;
    if (!systemClipboard) return 0;
    const int32_t n = systemClipboard->getText(text);
    return n > 0 && *text ? n : 0;
}

bool VstSamplerClipboard::canPaste()
{
    // Any system text counts here, whatever it contains; only paste finds out whether it can be
    // imported.
    if (systemClipboard && systemClipboard->hasText()) return true;
    return copyPatch && copyPatch->getTotalSampleCount() > 0;
}

void VstSamplerClipboard::copyProgram(VstSamplerPatch* patch)
{
    // The former snapshot is dropped before any check, so a call that cannot take a new one, such
    // as with a null patch, leaves nothing to undo.
    undoPatch->resetToDefaults(false);
    snapshotIndex = -1;
    if (!patch || !sampler) return;
    sampler->setEditFlags(true);
    VstSamplerPatch* program = patch->getProgramPatch();
    if (program->getSampleCount() > 0 || program->getChildCount() > 0) {
        VstSamplerPatch* root = sampler->getRootPatch();
        const int32_t slot = root ? root->indexOfChild(program) : -1;
        // Only a direct child of the root in slots 0 to 127 can be restored, because undo puts the
        // snapshot back by its slot index.
        if (slot >= 0 && slot < 128) {
            sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, nullptr);
            snapshotIndex = slot;
            undoPatch->copyFrom(*program);
            undoPatch->sortByPitch();
        }
    }
    sampler->setEditFlags(false);
}

// Estimates 1000 bytes per zone: 1048 zones make 1,048,000, below 1,048,576, and get 1 MiB, while
// 1049 zones get 2 MiB. A null patch gets 1 MiB.
int64_t VstSamplerClipboard::initialBufferSize(const VstSamplerPatch* patch)
{
    constexpr int64_t kMiB = 1 << 20;
    return patch && int64_t(patch->getTotalSampleCount()) * 1000 > kMiB ? 2 * kMiB : kMiB;
}

// Several source folders can share one target, because unmarked folders are flattened. Limits,
// preload flags and the name are overwritten on each call, so the last caller wins; effects are
// copied only into a target without any, so the first source that has some wins.
void VstSamplerClipboard::takeProgramObjects(VstSamplerPatch* from, VstSamplerPatch* into)
{
    into->alwaysPreload = from->alwaysPreload;
    into->alwaysInRam = from->alwaysInRam;
    for (int32_t g = 0; g < VstSamplerPatch::kVoiceGroups; ++g) {
        VoiceGroup* source = from->getVoiceGroup(g);
        VoiceGroup* target = into->getVoiceGroup(g);
        if (source && target) target->setLimit(source->getLimit());
    }
    if (from->alternate) {
        VstMemoryStream buffer;
        if (from->alternate->write(buffer)) {
            buffer.rewind();
            into->getAlternate(true)->read(buffer);
        }
    }
    if (vstClipboardHasEffects(from->insertEffects) && !vstClipboardHasEffects(into->insertEffects))
        vstClipboardCopyEffects(from->insertEffects, into->getInsertEffects(true, true));
    if (vstClipboardHasEffects(from->programEffects) && !vstClipboardHasEffects(into->programEffects))
        vstClipboardCopyEffects(from->programEffects, into->getProgramEffects(true));
    if (from->quickControls) {
        VstMemoryStream buffer;
        if (from->quickControls->writeChunk(buffer)) {
            buffer.rewind();
            into->getQuickControls(true)->readChunk(buffer);
        }
    }
    into->setName(from->name());
}

void VstSamplerClipboard::writeFolder(VstSamplerPatch* patch, VstSamplerPatch* into, std::string& text)
{
    // An unmarked folder writes no tag, yet its selected zones are still written, into the nearest
    // marked level above it.
    if (patch->isMarked()) {
        text += "<folder name=\"";
        VstExchangeXml::appendEscaped(text, patch->name());
        text += "\">";
    }
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        if (!zone->isSelected() || !zone->getSamplePath()) continue;
        // The text gets the region before the copy is made, so a zone that finds no room in the
        // patch tree is still in the text.
        VstExchangeXml::appendRegion(text, *zone);
        VstSample* copy = pool ? pool->newSample(into) : nullptr;
        if (!copy) continue;
        copy->copyFrom(*zone, false);
        copy->setSelected(false);
        // Copies are numbered by their place in the target, not in the source: if zones 0 and 2
        // are selected, an empty target gives them positions 0 and 1.
        copy->position = into->getSampleCount();
        if (into->getSampleCount() < VstSamplerPatch::kMaxZones)
            into->addSample(copy);
        else
            pool->deleteSample(copy);
    }
    for (int32_t c = 0; c < patch->getChildCount(); ++c) {
        VstSamplerPatch* child = patch->getChild(c);
        VstSamplerPatch* level = into;
        if (child->isMarked()) {
            // When no folder can be had, the child's zones land in the current level instead of
            // being lost.
            if (VstSamplerPatch* folder = into->newFolder()) level = folder;
        }
        writeFolder(child, level, text);
    }
    // Runs after the children, so this patch's own name and limits replace those left by unmarked
    // children sharing the same target.
    takeProgramObjects(patch, into);
    if (patch->isMarked()) text += "</folder>\r";
}

void VstSamplerClipboard::writeXml(VstSamplerPatch* patch)
{
    if (systemClipboard) systemClipboard->clear();
    copyPatch->resetToDefaults(false);
    // A null patch means the whole tree, starting at the root.
    VstSamplerPatch* written = patch ? patch : (sampler ? sampler->getRootPatch() : nullptr);
    std::string text;
    try {
        // Grows as needed; the start size only spares copying for big trees.
        text.reserve(size_t(initialBufferSize(patch)));
        VstExchangeXml::appendHeader(text, originator);
        if (written) writeFolder(written, copyPatch, text);
        VstExchangeXml::appendFooter(text);
    } catch (const std::bad_alloc&) {
        lastText.clear();
        return;
    }
    lastText = text;
    if (systemClipboard) systemClipboard->putText(text.c_str());
}

void VstSamplerClipboard::clearPrograms(VstSamplerPatch* patch, bool snapshot)
{
    if (systemClipboard) systemClipboard->clear();
    // Has to come before the clearing, while the zones still exist. With a null patch it only
    // drops the former snapshot, so clearing all programs cannot be undone.
    if (snapshot) copyProgram(patch);
    if (patch) {
        patch->clearPatch(true);
        return;
    }
    VstSamplerPatch* root = sampler ? sampler->getRootPatch() : nullptr;
    if (!root) return;
    for (int32_t i = 0; i < root->getChildCount() && i < 128; ++i) {
        VstSamplerPatch* program = root->getChild(i);
        program->deleteSelection(true);
        if (program->alternate) program->alternate->reset();
        char name[VstSamplerPatch::kNameSize];
        // Names count from 1, so slot 0 becomes "Program 1".
        std::snprintf(name, sizeof name, "Program %d", int(i + 1));
        program->setName(name);
    }
    sampler->rebindAllChannels();
}

void VstSamplerClipboard::cut(VstSamplerPatch* patch, bool snapshot)
{
    if (systemClipboard) systemClipboard->clear();
    // The zones are copied out first, because the next call deletes them from the program.
    writeXml(patch);
    clearPrograms(patch, snapshot);
}

void VstSamplerClipboard::paste(VstSamplerPatch* patch, const VstZoneRanges* ranges, bool replaceSelection,
    bool takeName)
{
    VstZoneRanges range { -1, -1, 0, 127 };
    if (ranges) range = *ranges;
    VstSamplerPatch* target = patch ? patch : (sampler ? sampler->getCurrentProgram() : nullptr);
    char* text = nullptr;
    const int32_t length = getSystemText(&text);
    if (length > 0) {
        // Text from another instance or program: read it. Our own text: the
        // copy patch holds the same, with everything the text cannot carry.
        const bool own = std::strstr(text, originator.c_str()) != nullptr;
        bool done = false;
        if (!own && target) {
            const int32_t key = sampler ? sampler->getSelectedKey() : -1;
            // A selected key overrides the caller's key range: with key 60 selected, both ends
            // become 60. The velocity range stays as given.
            if (key >= 0 && key <= 127) range.keyLow = range.keyHigh = key;
            copyProgram(target);
            done = target->importXml(text, length, &range, true) != 0;
        }
        delete[] text;
        // An import that yields nothing falls through to the private copy, as our own text does.
        if (done) return;
    }
    if (!copyPatch || !target) return;
    // Taken before the selection is deleted, so undo also brings back the zones that the paste
    // replaces.
    copyProgram(target);
    if (replaceSelection) target->deleteSelection(true);
    target->deselectAll();
    VstSamplerPatch* destination = target;
    // Zones go to a marked child folder if the target itself is not marked; otherwise they go
    // straight into the target.
    if (!target->isMarked() && target->getChildCount() > 0) {
        if (VstSamplerPatch* marked = target->findMarkedChild()) destination = marked;
    }
    destination->mergeFrom(*copyPatch, range.keyLow, takeName);
    if (sampler) {
        sampler->patchChanged(target, false);
        if (VstSample* first = destination->getFirstSelectedSample(true)) sampler->setCurrentSample(first);
        sampler->syncCurrentSample();
    }
}

void VstSamplerClipboard::undo()
{
    if (snapshotIndex < 0 || snapshotIndex > 127 || !undoPatch || !sampler) return;
    VstSamplerPatch* root = sampler->getRootPatch();
    VstSamplerPatch* program = root ? root->getChild(snapshotIndex) : nullptr;
    if (!program) return;
    sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, nullptr);
    // Key maps hold bare pointers to the program's zones, so they go before the samples are
    // unloaded and the program leaves the tree. The current sample is let go below if it belongs
    // to the same program.
    sampler->dropProgramKeyMaps(program);
    program->unloadAllSamples(true, false);
    if (sampler->getCurrentSample() && sampler->getCurrentSample()->getPatch()
        && program->getProgramPatch() == sampler->getCurrentSample()->getPatch()->getProgramPatch())
        sampler->setCurrentSample(nullptr);
    VstSamplerPatch* former = root->replaceChild(snapshotIndex, undoPatch);
    if (!former) return;
    VstSamplerPatch* restored = undoPatch;
    vstClipboardSetTreeRoot(restored, root->getTreeRoot() ? root->getTreeRoot() : root);
    restored->setParent(root);
    former->setParent(nullptr);
    vstClipboardSetTreeRoot(former, nullptr);
    // The replaced program becomes the new snapshot under the same slot index, so a second undo
    // brings it back and works as a redo.
    undoPatch = former;
    sampler->programReplaced(snapshotIndex, restored);
}

bool VstSamplerClipboard::copyParameters(VstSample* zone)
{
    // The former parameters are discarded even if the new zone is null, so copying from null
    // empties the parameter clipboard.
    if (parameterZone && pool) pool->deleteSample(parameterZone);
    parameterZone = nullptr;
    if (!zone || !pool) return false;
    parameterZone = pool->newSample(nullptr);
    if (parameterZone) parameterZone->copyFrom(*zone, true);
    return true;
}

void VstSamplerClipboard::applyParameters(VstSample* zone, VstSample* from)
{
    zone->copyFrom(*from, true);
}

void VstSamplerClipboard::applyToSelection(VstSamplerPatch* patch, VstSample* from)
{
    // Descends into every child folder, marked or not; only the selection of each zone decides.
    for (int32_t c = 0; c < patch->getChildCount(); ++c)
        applyToSelection(patch->getChild(c), from);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        if (zone->isSelected()) applyParameters(zone, from);
    }
}

bool VstSamplerClipboard::pasteParametersToZone(VstSample* zone)
{
    if (!parameterZone || !zone) return false;
    // The whole program is snapshotted even for a single zone, so undo restores it as one piece.
    copyProgram(zone->getPatch());
    applyParameters(zone, parameterZone);
    return true;
}

bool VstSamplerClipboard::pasteParametersToSelection(VstSamplerPatch* patch)
{
    if (!parameterZone || !patch) return false;
    copyProgram(patch);
    applyToSelection(patch, parameterZone);
    return true;
}

bool VstSamplerClipboard::resetParametersOfZone(VstSample* zone)
{
    if (!zone || !pool) return false;
    // A new zone from the pool supplies the default values and is returned once they are copied.
    // It is requested before the snapshot, so a failed request leaves the former undo state
    // intact.
    VstSample* fresh = pool->newSample(nullptr);
    if (!fresh) return false;
    copyProgram(zone->getPatch());
    applyParameters(zone, fresh);
    pool->deleteSample(fresh);
    return true;
}

bool VstSamplerClipboard::resetParametersOfSelection(VstSamplerPatch* patch)
{
    if (!patch || !pool) return false;
    VstSample* fresh = pool->newSample(nullptr);
    if (!fresh) return false;
    copyProgram(patch);
    // One fresh zone serves the entire selection, so it may be deleted only after the walk has
    // ended.
    applyToSelection(patch, fresh);
    pool->deleteSample(fresh);
    return true;
}
