/*
 * Keeps doubly linked lists, newest entry first, whose nodes come from a fixed pool instead of the
 * heap. The pool threads its unused nodes on a free list through next; a group links an entry with
 * linkNewest, and remove and clear hand entries back to the pool.
 */
#include "sampler/engine/data/voicegroup.h"

VoiceGroupPool::VoiceGroupPool()
{
    resetFreeList();
}

void VoiceGroupPool::resetFreeList()
{
    for (VoiceGroupEntry& n : nodes) n = VoiceGroupEntry();
    freeList = nullptr;
    // Counting down leaves nodes[0] on top, so a fresh pool hands out entries in ascending order.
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
    // Returning the top entry twice would make it its own successor.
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

void VoiceGroup::remove(VoiceGroupEntry* entry)
{
    if (!entry) return;
    if (entry->previous) entry->previous->next = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    if (newest == entry) newest = entry->next;
    if (oldest == entry) oldest = entry->previous;
    --count;
    // Comes last because giving the entry back clears the links read above.
    if (pool) pool->giveEntry(entry);
}

void VoiceGroup::clear()
{
    VoiceGroupEntry* e = newest;
    while (e) {
        // Saved first, since giveEntry overwrites next.
        VoiceGroupEntry* next = e->next;
        if (pool) pool->giveEntry(e);
        e = next;
    }
    newest = oldest = nullptr;
    count = 0;
}
