/*
 * Builds and edits the tree of sample zones and folders that makes up a sampler's programs, and
 * loads, unloads, selects, names and finds what is in it. Most operations recurse through the
 * children and then walk the patch's own zones. Public edits take an update or notify argument so
 * that only the outermost call reports to the host. Zones are held in position order and leave
 * through one release path, which clears the play slots' key maps before a zone is freed. Quick
 * controls refer to patches by path name, so the tree binds or refreshes them again when folders
 * come and go or a name changes. Every call to the host is guarded, so a detached tree works
 * without one.
 */
#include "sampler/model/vstsamplerpatch.h"

#include "sampler/voicedata/alternate.h"
#include "sampler/voicedata/pitchpattern.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/streaming/sampleaudiofilenewds.h"
#include "platform/sys/byteorder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

void vstPatchDefaultCurves(double records[VstSamplerPatch::kCurveRecords][4])
{
    for (int32_t i = 0; i < VstSamplerPatch::kCurveRecords; ++i) {
        records[i][0] = 0.0;
        records[i][1] = 0.0;
        records[i][2] = 1.0;
        records[i][3] = 1.0;
    }
    const double first[4] = { 0.25, 1.0, 0.5, 1.0 };
    const double second[4] = { 0.0, 1.0, 0.005, 1.0 };
    std::memcpy(records[0], first, sizeof first);
    std::memcpy(records[1], second, sizeof second);
}

// Finds patches for the quick controls of a program by their path names.
class VstPatchProgramLookup : public IVsProgramLookup
{
public:
    explicit VstPatchProgramLookup(VstSamplerPatch* top)
        : top(top)
    {
    }
    VstSamplerPatch* findProgram(const char* url) override
    {
        // An unusable or empty name finds nothing. Without this check findPatchByPath would answer
        // the top patch itself for an empty path.
        if (!top || !url || !url[0]) return nullptr;
        VstPath path;
        if (!path.setText(url)) return nullptr;
        return top->findPatchByPath(path);
    }
    // Writes the names from below the top patch down to the program, in the form findProgram reads
    // back. A longer path is cut to size - 1 characters and still ends in a zero.
    bool getProgramUrl(VstSamplerPatch* program, char* buffer, int32_t size) override
    {
        if (!program || !buffer || size <= 0) return false;
        VstPath path;
        program->getPathNames(path);
        const char* text = path.getCString();
        if (!text) return false;
        std::snprintf(buffer, size_t(size), "%s", text);
        return true;
    }
    bool contains(VstSamplerPatch* outer, VstSamplerPatch* inner) override
    {
        // A patch counts as containing itself; below that the search goes through all levels of
        // folders.
        return outer && inner && (outer == inner || outer->containsChild(inner, true));
    }

private:
    VstSamplerPatch* top;
};

} // namespace

// Makes an empty patch. It records its parent but does not enter itself in the parent's child
// list; newFolder and replaceChild do that. A missing or empty name becomes "Default".
VstSamplerPatch::VstSamplerPatch(IVstSamplerHost* host, VstSamplesPool* samples, VstSamplerPatch* above,
    const char* text)
    : parent(above)
    , pool(samples)
    , sampler(host)
{
    vstPatchDefaultCurves(curveRecords);
    VoiceGroupPool* nodes = host ? host->getVoiceNodePool() : nullptr;
    // The groups share one block: a bank makes hundreds of patches.
    auto* groups = static_cast<VoiceGroup*>(::operator new(sizeof(VoiceGroup) * kVoiceGroups));
    // Placement new builds the groups inside the shared block, so voiceGroups[0] is also the
    // block's address. The destructor depends on that to free it.
    for (int32_t g = 0; g < kVoiceGroups; ++g) {
        voiceGroups[g] = new (groups + g) VoiceGroup(nodes, 16);
        voiceGroups[g]->setMode(1);
    }
    quickControls = new VsUserParamSet();
    quickControls->setDefaults();
    std::snprintf(nameText, sizeof nameText, "%s", text && text[0] ? text : "Default");
    // Stays null for a patch without a parent, and also when the parent has no tree root; users of
    // treeRoot then fall back to the patch at hand.
    treeRoot = above ? above->treeRoot : nullptr;
}

VstSamplerPatch::~VstSamplerPatch()
{
    // Goes first and is set to null, because removeAll ends in bindQuickControls, which returns at
    // once when there is no set to bind.
    delete quickControls;
    quickControls = nullptr;
    removeAll(false);
    // The address of the shared block is kept before the loop clears the pointers. Each group is
    // destroyed in place and the block is freed once; deleting the groups one by one would be
    // invalid.
    VoiceGroup* groups = voiceGroups[0];
    for (VoiceGroup*& group : voiceGroups) {
        group->~VoiceGroup();
        group = nullptr;
    }
    ::operator delete(groups);
    delete pitchPattern;
    delete alternate;
    delete insertEffects;
    delete programEffects;
}

void VstSamplerPatch::patchChanged(bool recheck)
{
    if (sampler) sampler->patchChanged(this, recheck);
}

void VstSamplerPatch::dropKeyMaps()
{
    // Play slots play programs, not folders, so a change in a nested folder has to clear the maps
    // of the program above it.
    if (sampler) sampler->dropProgramKeyMaps(getProgramPatch());
}

// The one way zones leave the model: through the pool when there is one, otherwise by dropping the
// reference. The zone must already be out of the list and out of the key maps.
void VstSamplerPatch::releaseZone(VstSample* zone)
{
    if (!zone) return;
    if (pool)
        pool->deleteSample(zone);
    else
        zone->release();
}

void VstSamplerPatch::setName(const char* text)
{
    if (!text) text = "";
    size_t n = std::strlen(text);
    // Longer names are cut to kNameSize - 1 bytes to leave room for the terminating zero.
    if (n > kNameSize - 1) n = kNameSize - 1;
    std::memcpy(nameText, text, n);
    nameText[n] = 0;
    VstSamplerPatch* program = getProgramPatch();
    // The new name changes the path of this patch and of everything below it, so the program's
    // quick controls renew their stored paths. The set lives on the program, even when a nested
    // folder was renamed.
    if (program->quickControls) {
        VstPatchProgramLookup lookup(program->treeRoot ? program->treeRoot : program);
        program->quickControls->refreshPaths(program, lookup);
    }
    if (sampler) sampler->patchNameChanged(program);
}

void VstSamplerPatch::getName(char* buffer) const
{
    // Copies the whole fixed-size field, so the buffer must hold kNameSize bytes however short the
    // name is.
    if (buffer) std::memcpy(buffer, nameText, kNameSize);
}

// Climbs until the parent is the host's root patch or there is no parent. In root > program >
// folder, the folder and the program both answer the program, and the root answers itself. Without
// a host the topmost patch is the answer.
VstSamplerPatch* VstSamplerPatch::getProgramPatch()
{
    VstSamplerPatch* p = this;
    VstSamplerPatch* rootPatch = sampler ? sampler->getRootPatch() : nullptr;
    while (p->parent && p->parent != rootPatch)
        p = p->parent;
    return p;
}

// Inserts the zone by its position value and makes this patch its owner. A null zone, one already
// in the list, or one beyond kMaxZones is left out without a report, so a caller that must know
// has to check indexOfSample.
void VstSamplerPatch::addSample(VstSample* zone)
{
    if (!zone || zoneCount >= kMaxZones) return;
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i] == zone) return;
    zone->setPatch(this);
    // Zones that arrive after setAlwaysInRam was called take on the setting here.
    if (alwaysInRam) zone->state |= VstSample::kStateWholeSample;
    int32_t at = zoneCount;
    for (int32_t i = 0; i < zoneCount; ++i) {
        // The new zone goes in front of an equal position. With zones at 0, 1, 2 and a new one at
        // 1, it lands at index 1 and the former 1 and 2 move to 2 and 3.
        if (zones[i]->position >= zone->position) {
            at = i;
            break;
        }
    }
    for (int32_t i = zoneCount; i > at; --i)
        zones[i] = zones[i - 1];
    zones[at] = zone;
    ++zoneCount;
    // Closes gaps and ties: after every insertion position equals index, which the next insertion
    // and moveSample build on.
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->position = i;
}

// Without release the zone stays alive and the caller takes it over; createFolderPerSample and
// moveSample put it straight into a list again. A zone that is not in this patch's own list is
// ignored, even if a folder below holds it.
void VstSamplerPatch::removeSample(VstSample* zone, bool release)
{
    const int32_t at = indexOfSample(zone);
    if (at < 0) return;
    for (int32_t i = at; i + 1 < zoneCount; ++i) {
        zones[i] = zones[i + 1];
        zones[i]->position = i;
    }
    zones[--zoneCount] = nullptr;
    if (release) {
        // The host lets go of its current zone before the zone can be freed.
        if (sampler && sampler->getCurrentSample() == zone) sampler->setCurrentSample(nullptr);
        // The play slots' maps may still hold the zone: they go before it does.
        dropKeyMaps();
        releaseZone(zone);
    }
}

// Empties the patch's own list; folders are left to removeAllChildren.
void VstSamplerPatch::removeAllSamples(bool notify)
{
    if (zoneCount > 0) dropKeyMaps();
    VstSample* current = sampler ? sampler->getCurrentSample() : nullptr;
    bool currentFound = false;
    const int32_t count = zoneCount;
    // The count drops to zero before any host call, so code called back from a notice sees an
    // empty patch and not a half-released list.
    zoneCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        VstSample* zone = zones[i];
        zones[i] = nullptr;
        // The current zone is put off to the end, so that the host can drop it before its release.
        // It gets no removal notice; setCurrentSample(nullptr) tells the host instead.
        if (zone == current) {
            currentFound = true;
            continue;
        }
        if (notify && sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeZoneRemoved, zone);
        releaseZone(zone);
    }
    if (currentFound) {
        sampler->setCurrentSample(nullptr);
        releaseZone(current);
    }
}

// With update the key maps are dropped before, and the patch change reported after, the whole
// subtree is done. The recursion passes false so that this happens once.
void VstSamplerPatch::deleteSelectedSamples(bool notifyEach, bool update)
{
    if (update) dropKeyMaps();
    // Runs backwards because removeSample closes the gap: zones still to be visited keep their
    // index.
    for (int32_t i = zoneCount - 1; i >= 0; --i) {
        VstSample* zone = zones[i];
        if (!zone->isSelected()) continue;
        if (notifyEach && sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeZoneRemoved, zone);
        removeSample(zone, true);
    }
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->deleteSelectedSamples(notifyEach, false);
    if (update) patchChanged(false);
}

// Removes either the selection or everything. Only a patch that ends up with no zones and no
// folders also loses its effects, quick-control settings, category and name.
void VstSamplerPatch::clearPatch(bool selectionOnly)
{
    if (selectionOnly) {
        deleteSelection(true);
    } else {
        // The controls let go of their targets before the patches and zones they may point to are
        // removed.
        if (quickControls) quickControls->resolveAll(nullptr);
        removeAll(true);
    }
    // Matters after a selection-only clear, since removeAll has already deleted the alternate and
    // set it to null.
    if (alternate) alternate->reset();
    if (zoneCount == 0 && childCount == 0) {
        if (programEffects) programEffects->clear();
        if (insertEffects) insertEffects->clear();
        if (quickControls) quickControls->setDefaults();
        category = 0;
        // Only a direct child of the tree root has a program number. The third child has index 2
        // and becomes "Program 3"; other patches become "Default".
        const int32_t at = (treeRoot && parent == treeRoot) ? treeRoot->indexOfChild(this) : -1;
        if (at >= 0) {
            char text[kNameSize];
            std::snprintf(text, sizeof text, "Program %d", int(at + 1));
            setName(text);
        } else {
            setName("Default");
        }
    }
    patchChanged(false);
}

bool VstSamplerPatch::selectAllSamples()
{
    bool changed = false;
    // The call stands left of the || so that it runs for each visible child. With changed on the
    // left, the children after the first change would be skipped. Hidden folders and all below
    // them stay as they are.
    for (int32_t c = 0; c < childCount; ++c)
        if (!children[c]->isHidden()) changed = children[c]->selectAllSamples() || changed;
    for (int32_t i = 0; i < zoneCount; ++i) {
        if (!zones[i]->isSelected()) {
            zones[i]->setSelected(true);
            changed = true;
        }
    }
    return changed;
}

namespace {

// Tests for overlap, not for containment, with both ends included. A zone on keys 36 to 48 meets a
// rectangle of keys 48 to 60, because 36 <= 60 and 48 >= 48; the velocities must overlap too.
bool vstPatchInRectangle(const VstSample& zone, int32_t kl, int32_t kh, int32_t vl, int32_t vh)
{
    return zone.keyLow <= kh && zone.keyHigh >= kl && zone.velocityLow <= vh && zone.velocityHigh >= vl;
}

} // namespace

// Changes only zones that touch the rectangle and leaves the rest as they were. A notice goes out
// only for a zone whose state really changes.
void VstSamplerPatch::selectSamplesInRange(int32_t kl, int32_t kh, int32_t vl, int32_t vh, bool select)
{
    for (int32_t c = 0; c < childCount; ++c)
        if (!children[c]->isHidden()) children[c]->selectSamplesInRange(kl, kh, vl, vh, select);
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (!vstPatchInRectangle(*zone, kl, kh, vl, vh) || zone->isSelected() == select) continue;
        zone->setSelected(select);
        if (sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeSelectionChanged, zone);
    }
}

void VstSamplerPatch::setSelectionToRange(int32_t kl, int32_t kh, int32_t vl, int32_t vh, bool select)
{
    for (int32_t c = 0; c < childCount; ++c)
        if (!children[c]->isHidden()) children[c]->setSelectionToRange(kl, kh, vl, vh, select);
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        // Unlike selectSamplesInRange, zones outside the rectangle get the opposite state, so the
        // rectangle replaces the earlier selection instead of adding to it.
        const bool want = vstPatchInRectangle(*zone, kl, kh, vl, vh) ? select : !select;
        if (zone->isSelected() == want) continue;
        zone->setSelected(want);
        if (sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeSelectionChanged, zone);
    }
}

bool VstSamplerPatch::deselectAllSamples()
{
    bool changed = false;
    // Hidden folders are included here, unlike in selectAllSamples, so no selected zone remains
    // out of sight.
    for (int32_t c = 0; c < childCount; ++c)
        changed = children[c]->deselectAllSamples() || changed;
    for (int32_t i = 0; i < zoneCount; ++i) {
        if (zones[i]->isSelected()) {
            zones[i]->setSelected(false);
            changed = true;
        }
    }
    return changed;
}

int32_t VstSamplerPatch::getTotalSampleCount() const
{
    int32_t total = zoneCount;
    for (int32_t i = 0; i < childCount; ++i)
        total += children[i]->getTotalSampleCount();
    return total;
}

int64_t VstSamplerPatch::getAudioSize(bool recursive) const
{
    int64_t total = 0;
    // The product is taken in 64 bits, as large sets can pass 2 GiB. Zones without a stream count
    // as nothing.
    for (int32_t i = 0; i < zoneCount; ++i)
        if (SampleAudioFileNewDs* s = zones[i]->getStream()) total += s->getFrames() * int64_t(s->getFrameSize());
    if (recursive)
        for (int32_t c = 0; c < childCount; ++c)
            total += children[c]->getAudioSize(true);
    return total;
}

int32_t VstSamplerPatch::indexOfSample(const VstSample* zone) const
{
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i] == zone) return i;
    return -1;
}

VstSample* VstSamplerPatch::getSample(int32_t index) const
{
    return index >= 0 && index < zoneCount ? zones[index] : nullptr;
}

// Numbers the zones of the subtree with the folders first and the patch's own zones last. With
// folders of 3 and 2 zones, index 4 is zone 1 of the second folder, and index 6 leaves 6 - 3 - 2 =
// 1, the patch's own zone 1. An index past the end answers null.
VstSample* VstSamplerPatch::getSampleAt(int32_t flatIndex) const
{
    if (flatIndex < 0) return nullptr;
    for (int32_t c = 0; c < childCount; ++c) {
        const int32_t n = children[c]->getTotalSampleCount();
        if (flatIndex < n) return children[c]->getSampleAt(flatIndex);
        flatIndex -= n;
    }
    return getSample(flatIndex);
}

// Looks at the patch's own zones before the folders, so the result can differ from getSampleAt(0).
VstSample* VstSamplerPatch::getFirstSample(bool recursive) const
{
    if (zoneCount > 0) return zones[0];
    if (recursive)
        for (int32_t c = 0; c < childCount; ++c)
            if (VstSample* zone = children[c]->getFirstSample(true)) return zone;
    return nullptr;
}

VstSample* VstSamplerPatch::getFirstSelectedSample(bool recursive) const
{
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i]->isSelected()) return zones[i];
    if (recursive)
        for (int32_t c = 0; c < childCount; ++c)
            if (VstSample* zone = children[c]->getFirstSelectedSample(true)) return zone;
    return nullptr;
}

// The position counts in the list without the zone. Moving A to 1 in A, B, C first leaves B, C at
// 0 and 1, then puts A before C, giving B, A, C.
void VstSamplerPatch::moveSample(VstSample* zone, int32_t position)
{
    if (indexOfSample(zone) < 0) return;
    removeSample(zone, false);
    zone->position = position;
    addSample(zone);
}

void VstSamplerPatch::moveSampleToFront(VstSample* zone)
{
    moveSample(zone, 0);
}

void VstSamplerPatch::moveSampleToBack(VstSample* zone)
{
    // zoneCount is above every remaining position once the zone is taken out, so the zone is
    // appended.
    moveSample(zone, zoneCount);
}

// Acts on the selected zones of the whole subtree. On spans the fade over the zone's full key
// range, and 0, 0 takes it away. The folders are called without update, so the change is reported
// once.
void VstSamplerPatch::setKeyCrossFades(bool on, bool update)
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->setKeyCrossFades(on, false);
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (!zone->isSelected()) continue;
        if (on)
            zone->setKeyCrossFade(zone->keyLow, zone->keyHigh);
        else
            zone->setKeyCrossFade(0, 0);
    }
    if (update) patchChanged(false);
}

void VstSamplerPatch::setVelocityCrossFades(bool on, bool update)
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->setVelocityCrossFades(on, false);
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (!zone->isSelected()) continue;
        if (on)
            zone->setVelocityCrossFade(zone->velocityLow, zone->velocityHigh);
        else
            zone->setVelocityCrossFade(0, 0);
    }
    if (update) patchChanged(false);
}

void VstSamplerPatch::toggleKeyCrossFade(VstSample* zone)
{
    if (!zone) return;
    if (zone->hasKeyCrossFade())
        zone->setKeyCrossFade(0, 0);
    else
        zone->setKeyCrossFade(zone->keyLow, zone->keyHigh);
    patchChanged(false);
}

void VstSamplerPatch::toggleVelocityCrossFade(VstSample* zone)
{
    if (!zone) return;
    if (zone->hasVelocityCrossFade())
        zone->setVelocityCrossFade(0, 0);
    else
        zone->setVelocityCrossFade(zone->velocityLow, zone->velocityHigh);
    patchChanged(false);
}

void VstSamplerPatch::setZoneRanges(const VstZoneRanges& ranges, bool update)
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->setZoneRanges(ranges, false);
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i]->isSelected()) zones[i]->setZoneRange(ranges, -1);
    if (update) patchChanged(false);
}

// Only widens the range passed in, so the caller sets the start values. From low 127 and high 0,
// zones on 36 to 47 and 60 to 72 give 36 and 72; without zones the values stay unchanged.
void VstSamplerPatch::getKeyExtent(int32_t& low, int32_t& high) const
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->getKeyExtent(low, high);
    for (int32_t i = 0; i < zoneCount; ++i) {
        low = std::min(low, zones[i]->keyLow);
        high = std::max(high, zones[i]->keyHigh);
    }
}

// Adds the marks of all zones below to the caller's table and does not clear it first.
void VstSamplerPatch::markConditionKeys(uint8_t table[128]) const
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->markConditionKeys(table);
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->markTriggerKeys(table);
}

void VstSamplerPatch::markConditionKeysAlt(uint8_t table[128]) const
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->markConditionKeysAlt(table);
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->markTriggerVelocities(table);
}

// Works in two ways. Without an array the first zone on the key is answered and count becomes 1.
// With an array, zones are added from the incoming count on, and the result is the first zone that
// did not fit, or null when all did. With capacity 2, count 0 and three matches, two are stored
// and the third is answered. The caller sets count before the call.
VstSample* VstSamplerPatch::findSamplesForKey(int32_t key, int32_t& count, VstSample** out, int32_t capacity,
    bool recursive) const
{
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (key < zone->keyLow || key > zone->keyHigh) continue;
        if (!out) {
            count = 1;
            return zone;
        }
        // Stored while there is room; the first that finds the array full is answered.
        if (count < 0 || count >= capacity) return zone;
        out[count++] = zone;
    }
    if (recursive) {
        for (int32_t c = 0; c < childCount; ++c)
            if (VstSample* zone = children[c]->findSamplesForKey(key, count, out, capacity, true)) return zone;
    }
    return nullptr;
}

// The value belongs to the program, so folders read and write the one of the program above them.
int32_t VstSamplerPatch::getProgramValue()
{
    return getProgramPatch()->programValue;
}

void VstSamplerPatch::setProgramValue(int32_t value)
{
    getProgramPatch()->programValue = value;
}

void VstSamplerPatch::refreshSamples(bool flag, bool loopsAndTuning)
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->refreshSamples(flag, loopsAndTuning);
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (!zone->isSelected()) continue;
        // Old loops are cleared before the file information is read again, so none of them
        // outlasts the refresh.
        for (VstSampleLoop& loop : zone->loops)
            loop.reset();
        zone->unloadAudio(false);
        zone->loadAudio(false);
        zone->readFileInfo(false, loopsAndTuning, nullptr);
    }
    if (sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeRefreshSampleFiles, nullptr);
}

void VstSamplerPatch::resetLoops()
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->resetLoops();
    for (int32_t i = 0; i < zoneCount; ++i)
        for (VstSampleLoop& loop : zones[i]->loops)
            loop.reset();
}

void VstSamplerPatch::resetSelectedLoops()
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->resetSelectedLoops();
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i]->isSelected())
            for (VstSampleLoop& loop : zones[i]->loops)
                loop.reset();
}

// Sets or clears the bit without touching the other flags. Without recursive the folders below
// keep their own state.
void VstSamplerPatch::setFolderFlag(uint32_t bit, bool on, bool recursive)
{
    folderFlags = on ? (folderFlags | bit) : (folderFlags & ~bit);
    if (recursive)
        for (int32_t c = 0; c < childCount; ++c)
            children[c]->setFolderFlag(bit, on, true);
}

// Appends a folder that this patch owns and answers null when kMaxChildren is reached. The name
// counts on from the number of children, so a patch with two gets "Folder 3".
VstSamplerPatch* VstSamplerPatch::newFolder()
{
    if (childCount >= kMaxChildren) return nullptr;
    char text[kNameSize];
    std::snprintf(text, sizeof text, "Folder %d", int(childCount + 1));
    VstSamplerPatch* folder = new VstSamplerPatch(sampler, pool, this, text);
    children[childCount++] = folder;
    folder->treeRoot = treeRoot;
    folder->parent = this;
    std::memcpy(folder->curveRecords[0], curveRecords[0], sizeof curveRecords[0]);
    std::memcpy(folder->curveRecords[1], curveRecords[1], sizeof curveRecords[1]);
    // The tree has a new path, so the quick controls resolve their targets again.
    bindQuickControls();
    return folder;
}

// Moves every selected zone into a folder of its own, named after the zone. The loop runs from the
// back, so selected zones A, B, C end up in folders in the order C, B, A.
void VstSamplerPatch::createFolderPerSample()
{
    // Remembers which folders were there before. The moved zones are still selected, so going into
    // the new folders too would wrap each zone a second time.
    const int32_t before = childCount;
    for (int32_t i = zoneCount - 1; i >= 0; --i) {
        VstSample* zone = zones[i];
        if (!zone->isSelected()) continue;
        VstSamplerPatch* folder = newFolder();
        if (!folder) return;
        folder->setName(zone->name);
        removeSample(zone, false);
        // The zone is the only one in its new folder and starts at its front.
        zone->position = 0;
        folder->addSample(zone);
    }
    for (int32_t c = 0; c < before; ++c)
        children[c]->createFolderPerSample();
}

void VstSamplerPatch::removeChild(VstSamplerPatch* child)
{
    // The root patch keeps its children: closing the gap would move every later program to another
    // slot. Programs are exchanged with replaceChild instead.
    if (sampler && sampler->getRootPatch() == this) return;
    const int32_t at = indexOfChild(child);
    if (at < 0) return;
    for (int32_t i = at; i + 1 < childCount; ++i)
        children[i] = children[i + 1];
    children[--childCount] = nullptr;
    child->release();
    bindQuickControls();
}

void VstSamplerPatch::removeAllChildren(bool notify)
{
    const int32_t count = childCount;
    // As with the zones, the list is empty before anything is released.
    childCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        VstSamplerPatch* child = children[i];
        children[i] = nullptr;
        // A child that goes with its last reference empties itself, and
        // binds no quick controls it is about to delete.
        if (notify || child->getRefCount() > 1)
            child->removeAll(notify);
        child->release();
    }
    bindQuickControls();
}

// Removes marked folders with all they contain, and searches only the unmarked ones for marks
// further down. It runs backwards because removal closes the gap.
void VstSamplerPatch::removeMarkedChildren(bool notify)
{
    if (sampler && sampler->getRootPatch() == this) return;
    for (int32_t c = childCount - 1; c >= 0; --c) {
        VstSamplerPatch* child = children[c];
        if (!child->isMarked()) {
            child->removeMarkedChildren(notify);
            continue;
        }
        for (int32_t i = c; i + 1 < childCount; ++i)
            children[i] = children[i + 1];
        children[--childCount] = nullptr;
        // Emptied before the release, so that the contents go even when someone else still holds a
        // reference to the folder.
        child->removeAll(notify);
        child->release();
    }
}

void VstSamplerPatch::markAllChildren()
{
    for (int32_t c = 0; c < childCount; ++c) {
        // A hidden folder is skipped with its whole subtree, just as selectAllSamples skips it.
        if (children[c]->isHidden()) continue;
        children[c]->marked = 1;
        children[c]->markAllChildren();
    }
}

// Clears the marks of everything below and answers whether there were any. The patch's own mark is
// left alone.
bool VstSamplerPatch::clearMarks()
{
    bool any = false;
    for (int32_t c = 0; c < childCount; ++c) {
        if (children[c]->marked) any = true;
        children[c]->marked = 0;
        any = children[c]->clearMarks() || any;
    }
    return any;
}

VstSamplerPatch* VstSamplerPatch::getChild(int32_t index) const
{
    return index >= 0 && index < childCount ? children[index] : nullptr;
}

// Swaps the patch in one slot without moving the others. The former child is handed back
// unreleased, and the caller becomes responsible for it; null means nothing was exchanged.
VstSamplerPatch* VstSamplerPatch::replaceChild(int32_t index, VstSamplerPatch* patch)
{
    if (index < 0 || index >= childCount || !patch) return nullptr;
    VstSamplerPatch* former = children[index];
    children[index] = patch;
    patch->parent = this;
    // A patch without a tree root counts as the root itself.
    patch->treeRoot = treeRoot ? treeRoot : this;
    return former;
}

int32_t VstSamplerPatch::indexOfChild(const VstSamplerPatch* child) const
{
    for (int32_t i = 0; i < childCount; ++i)
        if (children[i] == child) return i;
    return -1;
}

bool VstSamplerPatch::containsChild(const VstSamplerPatch* child, bool deep) const
{
    for (int32_t i = 0; i < childCount; ++i) {
        if (children[i] == child) return true;
        if (deep && children[i]->containsChild(child, true)) return true;
    }
    return false;
}

// Null both for the last child and for a patch that is not a child here.
VstSamplerPatch* VstSamplerPatch::getChildAfter(const VstSamplerPatch* child) const
{
    const int32_t at = indexOfChild(child);
    return at >= 0 ? getChild(at + 1) : nullptr;
}

// Checks all direct children before going deeper, so a mark near the top wins over one nested in
// an earlier folder.
VstSamplerPatch* VstSamplerPatch::findMarkedChild() const
{
    for (int32_t c = 0; c < childCount; ++c)
        if (children[c]->isMarked()) return children[c];
    for (int32_t c = 0; c < childCount; ++c)
        if (VstSamplerPatch* found = children[c]->findMarkedChild()) return found;
    return nullptr;
}

// Puts the names from the topmost patch's child down to this patch in front of the text already in
// the path. Folder "Snare" in program "Kit" turns "kick" into "Kit/Snare/kick", and an empty path
// into "Kit/Snare/". The topmost patch is not named. If the result is too long the path stays as
// it was.
void VstSamplerPatch::getPathNames(VstPath& path) const
{
    std::string text = path.getCString() ? path.getCString() : "";
    for (const VstSamplerPatch* p = this; p && p->parent; p = p->parent)
        text = std::string(p->nameText) + "/" + text;
    if (text.size() < size_t(VstPath::kMaxText)) path.setText(text.c_str());
}

VstSamplerPatch* VstSamplerPatch::findChildByName(const char* text) const
{
    if (!text) return nullptr;
    for (int32_t c = 0; c < childCount; ++c)
        if (std::strcmp(children[c]->nameText, text) == 0) return children[c];
    return nullptr;
}

// Walks down one name at a time, the counterpart of getPathNames. Empty parts are skipped, so a
// leading, doubled or trailing slash does no harm. A path without any names answers this patch,
// and a name that is not found on the way ends in null.
VstSamplerPatch* VstSamplerPatch::findPatchByPath(const VstPath& path)
{
    const char* text = path.getCString();
    if (!text) return this;
    VstSamplerPatch* current = this;
    bool foundAny = false;
    std::string all(text);
    size_t i = 0;
    while (i <= all.size()) {
        size_t j = all.find('/', i);
        if (j == std::string::npos) j = all.size();
        const std::string part = all.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        if (VstSamplerPatch* child = current->findChildByName(part.c_str())) {
            current = child;
            foundAny = true;
            continue;
        }
        // Before the first match current is still this patch, so a path may begin with its own
        // name. A patch named "Default" passes over any unknown leading names; after a match every
        // name must be found.
        if (!foundAny && (part == current->nameText || std::strcmp(current->nameText, "Default") == 0)) continue;
        return nullptr;
    }
    return current;
}

// Empties the patch and restores voice limits, name, curves and gain. The effects and the category
// stay, unlike in clearPatch. The name is written directly, so the host gets no name notice.
void VstSamplerPatch::resetToDefaults(bool notify)
{
    removeAll(notify);
    for (VoiceGroup* group : voiceGroups)
        group->setLimit(16);
    std::snprintf(nameText, sizeof nameText, "Default");
    vstPatchDefaultCurves(curveRecords);
    programGain = 1.0f;
}

void VstSamplerPatch::unloadAllSamples(bool notify, bool markUnloaded)
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->unloadAllSamples(notify, markUnloaded);
    for (int32_t i = 0; i < zoneCount; ++i) {
        // The notice comes before the audio goes, while the zone still has it.
        if (notify && sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, zones[i]);
        zones[i]->unloadAudio(markUnloaded);
    }
    audioLoaded = 0;
}

// Keeps the audio of zones that are sounding and answers how many there are in the subtree. The
// patch counts as unloaded only when that number is 0.
int32_t VstSamplerPatch::unloadSilentSamples()
{
    int32_t kept = 0;
    for (int32_t c = 0; c < childCount; ++c)
        kept += children[c]->unloadSilentSamples();
    for (int32_t i = 0; i < zoneCount; ++i) {
        if (zones[i]->isSounding())
            ++kept;
        else
            zones[i]->unloadAudio(false);
    }
    if (kept == 0)
        audioLoaded = 0;
    return kept;
}

// Every match is taken out of keep, so afterwards the list holds only zones that were not found in
// this subtree. The caller passes a list it can spare. The result counts the zones given up for
// unloading.
int32_t VstSamplerPatch::unloadSamplesExcept(std::vector<VstSample*>& keep, bool notify, bool markUnloaded)
{
    int32_t unloaded = 0;
    for (int32_t c = 0; c < childCount; ++c)
        unloaded += children[c]->unloadSamplesExcept(keep, notify, markUnloaded);
    for (int32_t i = 0; i < zoneCount; ++i) {
        auto found = std::find(keep.begin(), keep.end(), zones[i]);
        if (found != keep.end()) {
            keep.erase(found);
            continue;
        }
        if (notify && sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, zones[i]);
        zones[i]->unloadAudio(markUnloaded);
        ++unloaded;
    }
    return unloaded;
}

void VstSamplerPatch::unloadSelectedSamples(bool notify, bool markUnloaded)
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->unloadSelectedSamples(notify, markUnloaded);
    for (int32_t i = 0; i < zoneCount; ++i) {
        if (!zones[i]->isSelected()) continue;
        if (notify && sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, zones[i]);
        zones[i]->unloadAudio(markUnloaded);
    }
}

// Counts either the zones unloaded on request or the missing ones, never both at once. Loaded
// zones are left out, and muted ones too with skipMuted.
int32_t VstSamplerPatch::countUnloadedSamples(bool onRequest, bool skipMuted) const
{
    int32_t count = 0;
    for (int32_t c = 0; c < childCount; ++c)
        count += children[c]->countUnloadedSamples(onRequest, skipMuted);
    for (int32_t i = 0; i < zoneCount; ++i) {
        const VstSample* zone = zones[i];
        if (zone->isLoaded() || (skipMuted && zone->isMuted())) continue;
        if (onRequest ? zone->isUnloadedOnRequest() : zone->isMissing()) ++count;
    }
    return count;
}

// Loads what is not loaded yet; zones unloaded on request are passed over unless force is set.
// Running out of memory stops the whole walk: false is handed up through all levels, and zones
// loaded so far stay loaded.
bool VstSamplerPatch::loadSamples(bool force, bool skipMuted)
{
    for (int32_t c = 0; c < childCount; ++c)
        if (!children[c]->loadSamples(force, skipMuted)) return false;
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (zone->isLoaded() || (skipMuted && zone->isMuted()) || (!force && zone->isUnloadedOnRequest())) continue;
        if (sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, zone);
        zone->loadAudio(false);
        if (gSampleMemory->takeOutOfMemory()) return false;
    }
    // Reached only after the whole subtree went through, so a patch whose loading broke off is not
    // marked here.
    audioLoaded = 1;
    return true;
}

bool VstSamplerPatch::loadSelectedSamples()
{
    for (int32_t c = 0; c < childCount; ++c)
        if (!children[c]->loadSelectedSamples()) return false;
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (!zone->isSelected() || zone->isLoaded()) continue;
        zone->loadAudio(false);
        if (gSampleMemory->takeOutOfMemory()) return false;
    }
    return true;
}

// Reads the file information again for selected zones that are loaded, where loadSelectedSamples
// takes those that are not. It stops in the same way when memory runs out.
bool VstSamplerPatch::reloadSelectedSamples(bool applyRange, bool applyRoot, bool /*unused*/)
{
    for (int32_t c = 0; c < childCount; ++c)
        if (!children[c]->reloadSelectedSamples(applyRange, applyRoot, false)) return false;
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        if (!zone->isSelected() || !zone->isLoaded()) continue;
        zone->readFileInfo(applyRange, applyRoot, nullptr);
        if (gSampleMemory->takeOutOfMemory()) return false;
    }
    return true;
}

// Removes the contents only. Effects, quick controls, voice groups and name stay, and the patch
// can be filled again.
void VstSamplerPatch::removeAll(bool notify)
{
    delete alternate;
    alternate = nullptr;
    removeAllSamples(notify);
    removeAllChildren(notify);
}

void VstSamplerPatch::deleteSelection(bool notify)
{
    deleteSelectedSamples(notify, true);
    removeMarkedChildren(notify);
}

void VstSamplerPatch::selectAll()
{
    selectAllSamples();
    markAllChildren();
}

bool VstSamplerPatch::deselectAll()
{
    // Both calls are made before their results are joined. In a single || expression a changed
    // zone would keep clearMarks from running.
    const bool zonesChanged = deselectAllSamples();
    const bool marksChanged = clearMarks();
    return zonesChanged || marksChanged;
}

// Turns the selection of every zone around, hidden folders included; folder marks are not changed.
void VstSamplerPatch::invertSelection()
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->invertSelection();
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->setSelected(!zones[i]->isSelected());
}

int32_t VstSamplerPatch::getSelectedCount() const
{
    int32_t count = 0;
    for (int32_t c = 0; c < childCount; ++c)
        count += children[c]->getSelectedCount();
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i]->isSelected()) ++count;
    return count;
}

// Works as a switch among this patch's own zones, not those in folders. With A, B, C all audible,
// solo on B mutes A and C. Any solo while something is muted makes all of them audible again, so
// changing the solo zone takes two calls.
void VstSamplerPatch::soloSample(VstSample* zone)
{
    if (!zone || indexOfSample(zone) < 0) return;
    bool anyMuted = false;
    for (int32_t i = 0; i < zoneCount; ++i)
        anyMuted = anyMuted || zones[i]->isMuted();
    if (zone->isMuted() || anyMuted) {
        for (int32_t i = 0; i < zoneCount; ++i)
            zones[i]->setMuted(false);
    } else {
        for (int32_t i = 0; i < zoneCount; ++i)
            zones[i]->setMuted(zones[i] != zone);
    }
}

void VstSamplerPatch::setMuted(bool on, bool selectedOnly)
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->setMuted(on, selectedOnly);
    for (int32_t i = 0; i < zoneCount; ++i)
        if (!selectedOnly || zones[i]->isSelected()) zones[i]->setMuted(on);
}

bool VstSamplerPatch::isAnyMuted() const
{
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i]->isMuted()) return true;
    for (int32_t c = 0; c < childCount; ++c)
        if (children[c]->isAnyMuted()) return true;
    return false;
}

void VstSamplerPatch::setRootKeyOfSelected(int32_t key)
{
    VstPatchSampleIterator walk(this);
    // The walk covers zones in folders too, and keys outside 0 to 127 are moved to the nearer end.
    while (VstSample* zone = walk.next())
        if (zone->isSelected()) zone->rootKey = std::clamp(key, 0, 127);
    patchChanged(false);
}

// Answers whether the mark changed, so that a caller can skip needless updates.
bool VstSamplerPatch::setMarked(bool on)
{
    const uint8_t want = on ? 1 : 0;
    if (marked == want) return false;
    marked = want;
    return true;
}

void VstSamplerPatch::setAlwaysPreload(bool on)
{
    alwaysPreload = on ? 1 : 0;
    // Zones the user unloaded on request stay unloaded, while muted ones are loaded. Switching the
    // option off unloads nothing.
    if (on) loadSamples(false, false);
}

// Sets the whole subtree; zones added to these patches later get the state from addSample.
void VstSamplerPatch::setAlwaysInRam(bool on)
{
    alwaysInRam = on ? 1 : 0;
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->setAlwaysInRam(on);
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->setWholeSamplePreload(on);
}

VoiceGroup* VstSamplerPatch::getVoiceGroup(int32_t index) const
{
    return index >= 0 && index < kVoiceGroups ? voiceGroups[index] : nullptr;
}

PitchPattern* VstSamplerPatch::getPitchPattern(bool create)
{
    if (!pitchPattern && create) pitchPattern = new PitchPattern();
    return pitchPattern;
}

// Made on first demand and owned by the patch. removeAll deletes it, so a pointer must not be kept
// across a clear.
Alternate* VstSamplerPatch::getAlternate(bool create)
{
    if (!alternate && create) alternate = new Alternate();
    return alternate;
}

void VstSamplerPatch::bindQuickControls()
{
    if (!quickControls) return;
    VstSamplerPatch* program = getProgramPatch();
    // Paths start below the top of the tree, so the search begins there and not at this patch.
    VstPatchProgramLookup lookup(program->treeRoot ? program->treeRoot : program);
    quickControls->resolveAll(&lookup);
}

// The slots are made on demand at the host's rate and block size, or at 44100 and 1024 without a
// host.
VsEffectSlots* VstSamplerPatch::getInsertEffects(bool create, bool keepEmpty)
{
    if (!insertEffects && create) {
        insertEffects = new VsEffectSlots(4, 0);
        insertEffects->setSampleRate(sampler ? sampler->getEffectiveSampleRate() : 44100.0f,
            sampler ? sampler->getBlockSize() : 1024);
    }
    // An empty patch has nothing to send through its inserts, so plain callers get null although
    // the slots still exist. A caller that needs them anyway passes create or keepEmpty.
    if (insertEffects && zoneCount == 0 && childCount == 0 && !create && !keepEmpty) return nullptr;
    return insertEffects;
}

VsEffectSlots* VstSamplerPatch::getProgramEffects(bool create)
{
    if (!programEffects && create) {
        programEffects = new VsEffectSlots(4, 4);
        programEffects->setOutput(0, 0);
        programEffects->setSampleRate(sampler ? sampler->getEffectiveSampleRate() : 44100.0f,
            sampler ? sampler->getBlockSize() : 1024);
    }
    return programEffects;
}

VsUserParamSet* VstSamplerPatch::getQuickControls(bool create)
{
    if (!quickControls && create) {
        quickControls = new VsUserParamSet();
        quickControls->setDefaults();
    }
    return quickControls;
}

namespace {

// Checks the header of a VST preset file: five big-endian 32-bit words holding the magic, size,
// kind, version and plug-in id. Size and version are read only to reach the id. A short file,
// another kind, an id the host does not accept or a missing host answers false.
bool vstPatchPresetFile(const VstPath& path, IVstSamplerHost* sampler, int32_t kind)
{
    VstFileStream file(&path);
    if (!file.open(kVstOpenRead)) return false;
    file.setBigEndian(true);
    int32_t magic = 0, size = 0, fxKind = 0, version = 0, id = 0;
    const bool ok = file.readInt32(magic) && file.readInt32(size) && file.readInt32(fxKind)
        && file.readInt32(version) && file.readInt32(id);
    file.close();
    return ok && magic == int32_t(platform::sys::fourCharCode("CcnK")) && fxKind == kind && sampler
        && sampler->isAcceptedPluginId(id);
}

// Trims white space at both ends in place. "  Kit " is first cut to 5 characters, then start is 2
// and 5 - 2 + 1 = 4 bytes move, the terminating zero included. A text of blanks only becomes
// empty.
void vstPatchTrim(char* text)
{
    size_t n = std::strlen(text);
    // The cast is needed because isspace is undefined for the negative values that a plain char
    // can have above 127.
    while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1])))
        text[--n] = 0;
    size_t start = 0;
    while (text[start] && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start > 0) std::memmove(text, text + start, n - start + 1);
}

} // namespace

bool VstSamplerPatch::isProgramFile(const VstPath& path, IVstSamplerHost* sampler)
{
    return vstPatchPresetFile(path, sampler, int32_t(platform::sys::fourCharCode("FPCh")));
}

bool VstSamplerPatch::isBankFile(const VstPath& path, IVstSamplerHost* sampler)
{
    return vstPatchPresetFile(path, sampler, int32_t(platform::sys::fourCharCode("FBCh")));
}

// Trims the names of the patch, its folders and zones, and repairs sample paths with a blank after
// a backslash.
void VstSamplerPatch::cleanNames()
{
    vstPatchTrim(nameText);
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->cleanNames();
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        vstPatchTrim(zone->name);
        const VstPath* path = zone->getSamplePath();
        const char* text = path ? path->getCString() : nullptr;
        if (!text || !std::strstr(text, "\\ ")) continue;
        std::string cleaned;
        for (const char* p = text; *p; ++p) {
            cleaned += *p;
            if (p[0] == '\\' && p[1] == ' ') ++p;
        }
        VstPath fresh;
        // The zone keeps its old path if the cleaned text is not accepted.
        if (fresh.setText(cleaned.c_str())) zone->setSamplePath(&fresh);
    }
}

// Makes a copy with no parent that the caller owns; it uses the same host and zone pool as this
// patch.
VstSamplerPatch* VstSamplerPatch::clone() const
{
    VstSamplerPatch* copy = new VstSamplerPatch(sampler, pool, nullptr, "Default");
    copy->copyFrom(*this);
    return copy;
}

// Copies by writing the source to memory and reading it back, so what is copied is just what the
// file format carries. If writing fails, this patch is left untouched.
void VstSamplerPatch::copyFrom(const VstSamplerPatch& source)
{
    if (&source == this) return;
    VstMemoryStream buffer;
    // write is not a const method, hence the cast.
    if (!const_cast<VstSamplerPatch&>(source).write(buffer)) return;
    // Writing leaves the stream at its end; reading has to start at the front.
    buffer.rewind();
    if (sampler) sampler->setCopying(true);
    read(buffer);
    if (sampler) sampler->setCopying(false);
}
