#pragma once
// A shared library opened when one of its functions is first called, so that
// a program that never draws, plays or connects maps none of those libraries.
// cmake/Layers.cmake (LAZY_LIBS) writes a stub for each function a layer
// calls: the stub jumps through the function's slot, and while the slot is
// empty it enters lazyLibraryBind, which opens the library, fills every slot
// of it at once and goes on into the function with the caller's arguments.
// Any thread; the library is opened once and stays for the process's life.
#include <cstdint>

namespace platform::sys {

// The layout the generated stubs emit, one after another in the section
// brisel_lazy_libraries; slots and handle are written atomically, the handle
// last. Opening a library fills every table of it in the module.
struct LazyLibrary
{
    const char* soname;
    // The function names in slot order, each ended by a NUL.
    const char* names;
    void** slots;
    uint64_t count;
    void* handle;
};

// Opens the library when not yet open and fills its slots; answers the slot's
// function. A library or function that cannot be found ends the process with
// the loader's message, as a missing library did when it was linked.
extern "C" void* lazyLibraryResolve(LazyLibrary* library, uint64_t index);

// How many tables the module has filled (for tests).
uint64_t lazyLibraryBindings();

} // namespace platform::sys
