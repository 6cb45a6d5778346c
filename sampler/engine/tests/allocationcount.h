#pragma once
#include <cstdint>

// The engine test program counts operator new on the calling thread while
// counting is on (switching it on clears the count): render paths must not
// allocate.
void engineTestCountAllocations(bool on);
int32_t engineTestAllocations();
