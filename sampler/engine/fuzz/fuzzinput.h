#pragma once
#include <cstdint>
#include <cstring>

// The bytes of one fuzz input, taken from the front; past the end every
// value reads as 0.
struct FuzzInput
{
    const uint8_t* data;
    size_t size;

    bool more() const { return size > 0; }
    uint8_t nextByte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    int32_t nextInt() { return next<int32_t>(); }
    float nextFloat() { return next<float>(); }

private:
    template <class T>
    T next()
    {
        T v = 0;
        if (size >= sizeof v) {
            std::memcpy(&v, data, sizeof v);
            data += sizeof v;
            size -= sizeof v;
        }
        return v;
    }
};
