#pragma once
#include <cstdint>
#include <new>

// What the typed arrays (CmTArray, CmTOrderedArray) share over their slots:
// `items` holds `count` values at the front of a block of capacity slots.
template <class T>
struct CmTSlots
{
    // n value-initialised slots, and the capacity set to n; null, the
    // capacity kept, when n is not above 0 or allocation fails.
    static T* allocate(int32_t n, int32_t& capacity)
    {
        if (n <= 0)
            return nullptr;
        T* items = new (std::nothrow) T[n]();
        if (items)
            capacity = n;
        return items;
    }
    // First position whose value == the given one, or -1.
    static int32_t indexOf(const T* items, int32_t count, const T& value)
    {
        for (int32_t i = 0; i < count; ++i)
            if (items[i] == value)
                return i;
        return -1;
    }
    static int32_t countOf(const T* items, int32_t count, const T& value)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            if (items[i] == value)
                ++n;
        return n;
    }
};
