/*
 * Gives each newly made receiver an id from a common set and lets copies share it, counting them
 * so that the id is freed once. The set and the counts are common to all receivers and are used
 * under one lock.
 */
#include "framework/core/freceiver.h"

#include "framework/core/fidset.h"
#include "framework/core/flock.h"

#include <unordered_map>

CM_IMPLEMENT_CLASS(FReceiver, CmObject)

namespace {

constexpr int32_t kFirstReceiverId = 1000;
constexpr int32_t kReceiverIdStep = 128;

FLock& receiverIdLock()
{
    static FLock l("FLock");
    return l;
}

FIDSet& receiverIds()
{
    static FIDSet ids(kFirstReceiverId, kReceiverIdStep);
    return ids;
}

// Copies carry their original's id; an id goes back to the set only when the
// last receiver that carries it goes.
std::unordered_map<int32_t, int32_t>& receiverIdCopies()
{
    static std::unordered_map<int32_t, int32_t> copies;
    return copies;
}

} // namespace

FReceiver::FReceiver(int32_t value)
    : value(value)
{
    FGuard hold(receiverIdLock());
    id = receiverIds().newID();
}

FReceiver::FReceiver(const FReceiver& other)
    : CmObject(other)
    , id(other.id)
    , value(other.value)
{
    FGuard hold(receiverIdLock());
    ++receiverIdCopies()[id];
}

// The map counts the carriers beyond the first. An original with two copies has count 2: two
// destructions bring it to 1 and then erase the entry, and the third, whichever object it is,
// finds no entry and frees the id.
FReceiver::~FReceiver()
{
    FGuard hold(receiverIdLock());
    auto& copies = receiverIdCopies();
    auto it = copies.find(id);
    if (it != copies.end()) {
        if (--it->second == 0)
            copies.erase(it);
        return;
    }
    receiverIds().freeID(id);
}

bool FReceiver::isEqual(const CmObject* other) const
{
    const FReceiver* o = cmCast<FReceiver>(other);
    return o ? o->id == id : other == this;
}

int32_t FReceiver::compare(const CmObject* other) const
{
    const FReceiver* o = cmCast<FReceiver>(other);
    if (!o)
        return CmObject::compare(other);
    return id < o->id ? -1 : id > o->id ? 1 : 0;
}
