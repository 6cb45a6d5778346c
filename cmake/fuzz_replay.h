// The entry points of one layer's replay program, ended by a row of nulls.
#pragma once
#include <cstddef>
#include <cstdint>

struct BriselFuzzEntry
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const BriselFuzzEntry briselFuzzEntries[];
