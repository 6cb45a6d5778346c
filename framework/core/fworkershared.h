#pragma once
#include "framework/core/flockfreequeue.h"

#include <cstdint>

// What the two worker threads share.
namespace worker {

// How long terminate waits for the thread to end.
inline constexpr int32_t kJoinMs = 1000;

// Holds a queue's lock for a scope.
class Hold
{
public:
    explicit Hold(FLockedList& l)
        : list(l)
    {
        list.lock();
    }
    ~Hold() { list.unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    FLockedList& list;
};

} // namespace worker
