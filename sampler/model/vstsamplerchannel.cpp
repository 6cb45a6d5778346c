/*
 * Sorts a program's zones into two lookup tables by key and velocity and swaps them under a
 * running render thread. A map is filled completely before an atomic exchange puts it in place,
 * and the one it displaces is freed only after the render guard has synchronized. Lookups apply
 * the slot's filters and return a chain of cells. The list of played zones decides what a later
 * unload keeps.
 */
#include "sampler/model/vstsamplerchannel.h"

#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <new>

VstKeyMap::VstKeyMap()
    : first(new VstKeyCell[kKeys * kKeys])
{
}

VstKeyMap::~VstKeyMap()
{
    for (int32_t i = 0; i < kKeys * kKeys; ++i) {
        VstKeyCell* cell = first[i].next;
        while (cell) {
            VstKeyCell* next = cell->next;
            delete cell;
            cell = next;
        }
    }
    delete[] first;
}

bool VstKeyMap::add(int32_t key, int32_t velocity, VstSample* zone, float gain)
{
    if (!zone) return false;
    VstKeyCell* cell = cellsToEdit(std::clamp(key, 0, kKeys - 1), std::clamp(velocity, 0, kKeys - 1));
    // A free first cell is filled in place. Later zones go to the tail, so a chain keeps the order
    // of the add calls.
    if (cell->zone) {
        while (cell->next)
            cell = cell->next;
        VstKeyCell* extra = new (std::nothrow) VstKeyCell;
        if (!extra) return false;
        cell->next = extra;
        cell = extra;
    }
    cell->zone = zone;
    cell->gain = gain;
    ++zoneCount;
    return true;
}

VstSamplerChannel::VstSamplerChannel(int32_t slotNumber, int32_t channel, VstSamplesPool* samples)
    : pool(samples)
    , slot(int16_t(slotNumber))
    , midiChannel(int16_t(channel & 15))
{
}

VstSamplerChannel::~VstSamplerChannel()
{
    // No render pass reads a slot that is being destroyed.
    delete noteMap.exchange(nullptr);
    delete secondMap.exchange(nullptr);
}

void VstSamplerChannel::replace(std::atomic<VstKeyMap*>& slotMap, VstKeyMap* fresh)
{
    VstKeyMap* old = slotMap.exchange(fresh, std::memory_order_acq_rel);
    if (old) {
        // A render pass may have loaded the old pointer just before the exchange, so it has to
        // finish before the delete.
        VstRenderGuard::synchronize();
        delete old;
    }
}

void VstSamplerChannel::setProgram(VstSamplerPatch* patch)
{
    // Maps hold bare zone pointers, so those of the former program go first. With an unchanged
    // program the old maps keep serving until the rebuilt ones replace them.
    if (patch != program) clearMaps();
    program = patch;
    rebuildMaps();
}

void VstSamplerChannel::rebuildMaps()
{
    if (!program) {
        clearMaps();
        return;
    }
    VstKeyMap* notes = new VstKeyMap;
    VstKeyMap* second = new VstKeyMap;
    int32_t total = 0;
    VstPatchSampleIterator walk(program);
    while (VstSample* zone = walk.next()) {
        ++total;
        VstKeyMap* map = zone->triggerCondition[0] == 3 ? second : notes;
        // Clamping keeps the indexes inside the block, and a reversed range adds nothing. Keys 60
        // to 62 with velocities 0 to 127 take 3 * 128 = 384 add calls.
        const int32_t kl = std::clamp(zone->keyLow, 0, 127), kh = std::clamp(zone->keyHigh, 0, 127);
        const int32_t vl = std::clamp(zone->velocityLow, 0, 127), vh = std::clamp(zone->velocityHigh, 0, 127);
        for (int32_t k = kl; k <= kh; ++k)
            for (int32_t v = vl; v <= vh; ++v)
                map->add(k, v, zone, 1.0f);
    }
    // Room for every zone of the program, so the render thread never grows the list.
    if (played.capacity() < size_t(total)) played.reserve(size_t(total));
    publishMaps(notes, second);
}

void VstSamplerChannel::publishMaps(VstKeyMap* notes, VstKeyMap* second)
{
    // Lowered before the maps go in, so the flag does not report empty while a new map is already
    // readable.
    mapEmpty.store(0, std::memory_order_release);
    replace(noteMap, notes);
    replace(secondMap, second);
    if (!notes && !second) mapEmpty.store(1, std::memory_order_release);
}

void VstSamplerChannel::clearMaps()
{
    replace(noteMap, nullptr);
    replace(secondMap, nullptr);
    mapEmpty.store(1, std::memory_order_release);
}

const VstKeyCell* VstSamplerChannel::findCells(int32_t key, int32_t velocity, bool second) const
{
    if (isMuted()) return nullptr;
    // The range tests the played key, before transposing: key 120 with transpose 12 passes a full
    // range and then looks up 127, not 132.
    if (key < keyLow || key > keyHigh || velocity < velocityLow || velocity > velocityHigh) return nullptr;
    const int32_t k = std::clamp(key + transpose, 0, 127);
    const int32_t v = std::clamp(velocity, 0, 127);
    const VstKeyMap* map = second ? secondMap.load(std::memory_order_acquire) : noteMap.load(std::memory_order_acquire);
    if (!map) return nullptr;
    const VstKeyCell* cell = map->cells(k, v);
    return cell->zone ? cell : nullptr;
}

void VstSamplerChannel::addPlayedZone(VstSample* zone)
{
    if (!zone || std::find(played.begin(), played.end(), zone) != played.end()) return;
    if (played.size() < played.capacity()) played.push_back(zone);
}

void VstSamplerChannel::clearPlayedZones()
{
    played.clear();
}

int32_t VstSamplerChannel::unloadUnplayedZones(bool notify)
{
    if (!program) return 0;
    std::vector<VstSample*> keep = played;
    return program->unloadSamplesExcept(keep, notify, false);
}

void VstSamplerChannel::setKeyRange(int32_t low, int32_t high)
{
    keyLow = int16_t(std::clamp(low, 0, 127));
    // A high below low collapses to one key: 60 and 40 give 60 to 60.
    keyHigh = int16_t(std::clamp(std::max(high, int32_t(keyLow)), 0, 127));
}

void VstSamplerChannel::setVelocityRange(int32_t low, int32_t high)
{
    velocityLow = int16_t(std::clamp(low, 0, 127));
    velocityHigh = int16_t(std::clamp(std::max(high, int32_t(velocityLow)), 0, 127));
}
