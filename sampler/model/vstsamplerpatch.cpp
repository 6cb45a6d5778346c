#include "sampler/model/vstsamplerpatch.h"

#include "sampler/engine/data/alternate.h"
#include "sampler/engine/data/pitchpattern.h"
#include "sampler/engine/data/voicegroup.h"
#include "sampler/engine/data/vseffect.h"
#include "sampler/engine/data/xfadeenvelope.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplespool.h"

#include <cstdio>
#include <cstring>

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

} // namespace

VstSamplerPatch::VstSamplerPatch(IVstSamplerHost* host, VstSamplesPool* samples, VstSamplerPatch* above,
    const char* text)
    : parent(above)
    , pool(samples)
    , sampler(host)
{
    vstPatchDefaultCurves(curveRecords);
    VoiceGroupPool* nodes = host ? host->getVoiceNodePool() : nullptr;
    for (VoiceGroup*& group : voiceGroups) {
        group = new VoiceGroup(nodes, 16);
        group->setMode(1);
    }
    quickControls = new VsUserParamSet();
    quickControls->setDefaults();
    setName(text && text[0] ? text : "Default");
    treeRoot = above ? above->treeRoot : nullptr;
}

VstSamplerPatch::~VstSamplerPatch()
{
    delete quickControls;
    quickControls = nullptr;
    removeAll(false);
    for (VoiceGroup*& group : voiceGroups) {
        delete group;
        group = nullptr;
    }
    delete pitchPattern;
    delete alternate;
    delete insertEffects;
    delete programEffects;
}

void VstSamplerPatch::setName(const char* text)
{
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n > kNameSize - 1) n = kNameSize - 1;
    std::memcpy(nameText, text, n);
    nameText[n] = 0;
    if (sampler) sampler->patchNameChanged(getProgramPatch());
}

void VstSamplerPatch::getName(char* buffer) const
{
    if (buffer) std::memcpy(buffer, nameText, kNameSize);
}

VstSamplerPatch* VstSamplerPatch::getProgramPatch()
{
    VstSamplerPatch* p = this;
    VstSamplerPatch* rootPatch = sampler ? sampler->getRootPatch() : nullptr;
    while (p->parent && p->parent != rootPatch)
        p = p->parent;
    return p;
}

void VstSamplerPatch::addSample(VstSample* zone)
{
    if (!zone || zoneCount >= kMaxZones) return;
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i] == zone) return;
    zone->setPatch(this);
    if (alwaysInRam) zone->state |= VstSample::kStateWholeSample;
    int32_t at = zoneCount;
    for (int32_t i = 0; i < zoneCount; ++i) {
        if (zones[i]->position >= zone->position) {
            at = i;
            break;
        }
    }
    for (int32_t i = zoneCount; i > at; --i)
        zones[i] = zones[i - 1];
    zones[at] = zone;
    ++zoneCount;
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->position = i;
}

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
        if (sampler && sampler->getCurrentSample() == zone) sampler->setCurrentSample(nullptr);
        if (pool)
            pool->deleteSample(zone);
        else
            zone->release();
    }
}

void VstSamplerPatch::removeAllSamples(bool notify)
{
    if (sampler && zoneCount > 0) sampler->dropProgramKeyMaps(getProgramPatch());
    VstSample* current = sampler ? sampler->getCurrentSample() : nullptr;
    bool currentFound = false;
    const int32_t count = zoneCount;
    zoneCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        VstSample* zone = zones[i];
        zones[i] = nullptr;
        if (zone == current) {
            currentFound = true;
            continue;
        }
        if (notify && sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeZoneRemoved, zone);
        if (pool)
            pool->deleteSample(zone);
        else
            zone->release();
    }
    if (currentFound) {
        sampler->setCurrentSample(nullptr);
        if (pool)
            pool->deleteSample(current);
        else
            current->release();
    }
}

int32_t VstSamplerPatch::getTotalSampleCount() const
{
    int32_t total = zoneCount;
    for (int32_t i = 0; i < childCount; ++i)
        total += children[i]->getTotalSampleCount();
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
    return folder;
}

void VstSamplerPatch::removeAllChildren(bool notify)
{
    const int32_t count = childCount;
    childCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        VstSamplerPatch* child = children[i];
        children[i] = nullptr;
        child->removeAll(notify);
        child->release();
    }
}

void VstSamplerPatch::removeAll(bool notify)
{
    delete alternate;
    alternate = nullptr;
    removeAllSamples(notify);
    removeAllChildren(notify);
}

VstSamplerPatch* VstSamplerPatch::getChild(int32_t index) const
{
    return index >= 0 && index < childCount ? children[index] : nullptr;
}

VoiceGroup* VstSamplerPatch::getVoiceGroup(int32_t index) const
{
    return index >= 0 && index < kVoiceGroups ? voiceGroups[index] : nullptr;
}

// ---------------------------------------------------------------- zone walk

namespace {

void vstPatchResetWalk(VstSamplerPatch* patch)
{
    patch->walkCursor = 0;
    for (int32_t i = 0; i < patch->childCount; ++i) {
        patch->children[i]->walkPosition = i + 1;
        vstPatchResetWalk(patch->children[i]);
    }
}

} // namespace

VstPatchSampleIterator::VstPatchSampleIterator(VstSamplerPatch* start)
    : top(start)
    , current(start)
    , parent(nullptr)
{
    if (!top) return;
    vstPatchResetWalk(top);
    top->walkPosition = 0;
    // Descend to the first leaf: children come before a patch's own zones.
    while (current->childCount > 0) {
        parent = current;
        current = current->children[0];
    }
}

VstSample* VstPatchSampleIterator::next()
{
    while (current) {
        if (current->walkCursor < current->zoneCount) return current->zones[current->walkCursor++];
        if (current == top) {
            current = nullptr;
            break;
        }
        // Next sibling's subtree, else the parent's own zones.
        VstSamplerPatch* up = current->parent;
        const int32_t nextIndex = current->walkPosition; // 1-based position = index of the next sibling
        if (up && nextIndex < up->childCount) {
            current = up->children[nextIndex];
            while (current->childCount > 0)
                current = current->children[0];
        } else {
            current = up;
        }
        parent = current ? current->parent : nullptr;
    }
    return nullptr;
}
