#pragma once
#include <cstdint>

// Atomic operations on a 32-bit word in memory, each with a full barrier.
// Every reference count of the system rests on them.

// Adds 1; answers the value before.
inline int32_t atomicIncrement(int32_t* p)
{
    return __atomic_fetch_add(p, 1, __ATOMIC_SEQ_CST);
}

// Takes 1 away; answers the value before.
inline int32_t atomicDecrement(int32_t* p)
{
    return __atomic_fetch_sub(p, 1, __ATOMIC_SEQ_CST);
}

// Adds n; answers the value before.
inline int32_t atomicAdd(int32_t* p, int32_t n)
{
    return __atomic_fetch_add(p, n, __ATOMIC_SEQ_CST);
}

// Stores desired when the word equals expected; answers whether it did.
inline bool atomicCompareAndSwap(int32_t* p, int32_t expected, int32_t desired)
{
    return __atomic_compare_exchange_n(p, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// A plain read that is still a well-defined concurrent access.
inline int32_t atomicLoad(const int32_t* p)
{
    return __atomic_load_n(p, __ATOMIC_SEQ_CST);
}
