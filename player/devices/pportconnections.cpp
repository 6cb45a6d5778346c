/*
 * Each change to a port's peers builds a complete new block, swaps it in with one atomic exchange
 * and parks the old block on the retired chain. A Reader walks the block it picked up, so a change
 * made meanwhile does not show in it. Add and remove fill the new block before publish makes it
 * visible, and publish ends by trying to free what is parked.
 */
#include "player/devices/pportconnections.h"

#include <cstdlib>

namespace {

PPortConnections::List* newConnectionList(int32_t count)
{
    // List already has room for one pointer, so only the others add to the size: 3 peers need
    // sizeof(List) plus 2 pointers.
    size_t bytes = sizeof(PPortConnections::List) + sizeof(PPort*) * size_t(count > 1 ? count - 1 : 0);
    auto* list = static_cast<PPortConnections::List*>(std::malloc(bytes));
    if (list) {
        list->retiredNext = nullptr;
        list->count = count;
    }
    return list;
}

} // namespace

PPortConnections::~PPortConnections()
{
    std::free(current.load());
    while (retired) {
        List* r = retired;
        retired = r->retiredNext;
        std::free(r);
    }
}

PPortConnections::Reader::Reader(const PPortConnections& connections)
    : owner(connections)
{
    // Counting in must come before the load; the other way round, reclaim could see zero and free
    // the list just picked up.
    owner.readers.fetch_add(1);
    list = owner.current.load();
}

PPortConnections::Reader::~Reader()
{
    owner.readers.fetch_sub(1);
}

bool PPortConnections::Reader::contains(const PPort* port) const
{
    for (int32_t i = 0; i < count(); ++i)
        if (list->ports[i] == port)
            return true;
    return false;
}

bool PPortConnections::add(PPort* port)
{
    List* old = current.load();
    int32_t n = old ? old->count : 0;
    for (int32_t i = 0; i < n; ++i)
        if (old->ports[i] == port)
            return false;
    if (!port)
        return false;
    List* next = newConnectionList(n + 1);
    if (!next)
        return false;
    for (int32_t i = 0; i < n; ++i)
        next->ports[i] = old->ports[i];
    next->ports[n] = port;
    publish(next);
    return true;
}

bool PPortConnections::remove(const PPort* port)
{
    List* old = current.load();
    int32_t n = old ? old->count : 0;
    int32_t at = -1;
    for (int32_t i = 0; i < n && at < 0; ++i)
        if (old->ports[i] == port)
            at = i;
    if (at < 0)
        return false;
    // The last peer leaves a null list, not an empty block. Dropping B from A, B, C gives at = 1
    // and a block of A, C.
    List* next = nullptr;
    if (n > 1) {
        next = newConnectionList(n - 1);
        if (!next)
            return false;
        for (int32_t i = 0, j = 0; i < n; ++i)
            if (i != at)
                next->ports[j++] = old->ports[i];
    }
    publish(next);
    return true;
}

void PPortConnections::clear()
{
    if (current.load())
        publish(nullptr);
}

void PPortConnections::publish(List* next)
{
    List* old = current.exchange(next);
    if (old) {
        old->retiredNext = retired;
        retired = old;
    }
    reclaim();
}

void PPortConnections::reclaim()
{
    // A reader counted in after this load picks up the new list, so none can
    // hold a replaced one once the count was seen at zero.
    if (!retired || readers.load() != 0)
        return;
    while (retired) {
        List* r = retired;
        retired = r->retiredNext;
        std::free(r);
    }
}
