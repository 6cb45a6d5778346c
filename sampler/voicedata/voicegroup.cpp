/*
 * Keeps the number of voices in a group near its limit, using entries from one fixed pool so that
 * a voice start allocates nothing. add takes an entry and, above the limit, marks one member and
 * asks it to fade out; a fading member stays linked and counted until remove gives its entry back.
 * In a group, next leads to older members and previous to newer ones, while in the pool next
 * chains the free entries.
 */
#include "sampler/voicedata/voicegroup.h"

VoiceGroupPool::VoiceGroupPool()
{
    resetFreeList();
}

void VoiceGroupPool::resetFreeList()
{
    for (VoiceGroupEntry& n : nodes) n = VoiceGroupEntry();
    freeList = nullptr;
    // Built from the back, so nodes[0] is handed out first. The nodes from kUsable on are never
    // linked.
    for (int32_t i = kUsable - 1; i >= 0; --i) {
        nodes[i].next = freeList;
        freeList = &nodes[i];
    }
}

VoiceGroupEntry* VoiceGroupPool::takeEntry()
{
    VoiceGroupEntry* e = freeList;
    if (!e) return nullptr;
    freeList = e->next;
    *e = VoiceGroupEntry();
    return e;
}

void VoiceGroupPool::giveEntry(VoiceGroupEntry* entry)
{
    // Linking the head again would make it its own successor. Callers must not give back an entry
    // that lies deeper in the free list.
    if (!entry || entry == freeList) return;
    *entry = VoiceGroupEntry();
    entry->next = freeList;
    freeList = entry;
}

VoiceGroup::VoiceGroup(VoiceGroupPool* p, int32_t l)
    : pool(p)
    , limit(l)
{
}

void VoiceGroup::linkNewest(VoiceGroupEntry* entry)
{
    if (!entry) return;
    entry->previous = nullptr;
    entry->next = newest;
    if (newest) newest->previous = entry;
    newest = entry;
    if (!oldest) oldest = entry;
    ++count;
}

// The entry must belong to this group, since the count drops without a check. Do not read it
// afterwards: the pool resets it.
void VoiceGroup::remove(VoiceGroupEntry* entry)
{
    if (!entry) return;
    if (entry->previous) entry->previous->next = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    if (newest == entry) newest = entry->next;
    if (oldest == entry) oldest = entry->previous;
    --count;
    if (pool) pool->giveEntry(entry);
}

void VoiceGroup::clear()
{
    VoiceGroupEntry* e = newest;
    while (e) {
        // Read first, because giveEntry resets the entry and reuses next for the free list.
        VoiceGroupEntry* next = e->next;
        if (pool) pool->giveEntry(e);
        e = next;
    }
    newest = oldest = nullptr;
    count = 0;
}

namespace {

VoiceGroupEntry* voiceGroupOldestUnmarked(VoiceGroupEntry* oldest)
{
    for (VoiceGroupEntry* e = oldest; e; e = e->previous)
        if (!e->marked) return e;
    return nullptr;
}

VoiceGroupEntry* voiceGroupQuietest(VoiceGroupEntry* newest, VoiceGroupEntry* oldest)
{
    // Only a member strictly quieter than the oldest is chosen. With the oldest at 0.2 and others
    // at 0.5 and 0.3 the result is null, and add falls back to the oldest unmarked one.
    double m = oldest && oldest->voice ? oldest->voice->getGroupLevel() : 100000.0;
    VoiceGroupEntry* chosen = nullptr;
    for (VoiceGroupEntry* e = newest; e; e = e->next) {
        if (e->marked || !e->voice) continue;
        if (e->voice->getGroupLevel() < m) {
            chosen = e;
            m = e->voice->getGroupLevel();
        }
    }
    return chosen;
}

VoiceGroupEntry* voiceGroupKeySplit(VoiceGroupEntry* newest, int32_t splitKey, int32_t keepCount)
{
    VoiceGroupEntry* low = nullptr;
    VoiceGroupEntry* high = nullptr;
    double lowMin = 1000000.0, highMin = 1000000.0;
    int32_t lowCount = 0;
    for (VoiceGroupEntry* e = newest; e; e = e->next) {
        if (e->marked || !e->voice) continue;
        double level = e->voice->getGroupLevel();
        if (e->voice->getGroupKey() < splitKey) {
            ++lowCount;
            if (level < lowMin) {
                lowMin = level;
                low = e;
            }
        } else if (level < highMin) {
            highMin = level;
            high = e;
        }
    }
    if (lowMin > highMin) return high;
    // Protects the last few low voices. With split key 60, keep count 3, three low voices down to
    // 0.1 and a high one at 0.4, the high one goes; with four low voices the low one at 0.1 goes.
    if (lowCount <= keepCount && high) return high;
    return low;
}

} // namespace

VoiceGroupEntry* VoiceGroup::add(IVoiceGroupMember* voice)
{
    VoiceGroupEntry* entry = pool ? pool->takeEntry() : nullptr;
    if (!entry) return nullptr;
    entry->voice = voice;
    entry->marked = false;
    entry->next = entry->previous = nullptr;
    // The first member enters without a look at the limit, so even a limit of 0 admits one voice.
    if (count <= 0) {
        newest = oldest = entry;
        count = 1;
        return entry;
    }
    ++count;
    if (count > limit) {
        VoiceGroupEntry* chosen = nullptr;
        if (mode == kLowestAmplitude)
            chosen = voiceGroupQuietest(newest, oldest);
        else if (mode == kKeySplit)
            chosen = voiceGroupKeySplit(newest, pool->getSplitKey(), pool->getKeepCount());
        if (!chosen) chosen = voiceGroupOldestUnmarked(oldest);
        if (chosen) {
            chosen->marked = true;
            // An older entry of the starting voice itself is only marked, as fading it would act
            // on the new start.
            if (chosen->voice != voice && (!chosen->voice || !chosen->voice->fadeOut())) remove(chosen);
        }
    }
    // The new entry is already counted.
    entry->next = newest;
    if (newest) newest->previous = entry;
    newest = entry;
    // With a limit of 1, removing the sole member empties the list, and the new entry becomes both
    // ends.
    if (!oldest) oldest = entry;
    return entry;
}
