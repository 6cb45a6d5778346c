#pragma once
#include "framework/core/ftypesstring.h"

#include <cstdint>

namespace platform::bundle {
class Bundle;
class SharedObject;
}

// One code library loaded at run time, as a bundle or as a shared object, and
// its functions by name. A relative name is looked for only in the folder of
// the program image that holds this code (the bundle's Linux folder for the
// plug-in), never above it (a ".." part is refused), in the working folder or
// the loader's search path. One thread at a time.
class FLibrary
{
public:
    // Longest path, terminating zero included, and longest extension.
    static constexpr int32_t kMaxPath = 2048;
    static constexpr int32_t kMaxExtension = 7;

    // With tryExtensions the name is tried as "<path>.bundle", then as
    // "<path>.so". The caller tests isLoaded.
    FLibrary(const char* path, bool tryExtensions);
    FLibrary(const FLibrary&) = delete;
    FLibrary& operator=(const FLibrary&) = delete;
    // Unloads a bundle's code; a shared object stays in the process.
    ~FLibrary();

    bool isLoaded() const { return loaded; }
    bool isBundleLibrary() const { return isBundle; }
    // The function's address, or null when not loaded or missing.
    void* getFunction(const char* name);
    // The absolute path that was loaded; empty when nothing was.
    const FTypes::String& getLoadedPath() const { return loadedPath; }

private:
    bool loadBundle(const char* path);
    bool loadSharedObject(const char* path);

    bool loaded = false;
    platform::bundle::Bundle* bundle = nullptr;
    platform::bundle::SharedObject* sharedObject = nullptr;
    void* firstSymbol = nullptr;
    bool isBundle = false;
    FTypes::String loadedPath;
};

// The file path of the program image that holds this code; false when the
// system cannot tell.
bool getExecutablePath(FTypes::String& path);
