/*
 * Opens an optional library, checks its version and lets it make objects in place of a built-in
 * fallback. Loading sets the library and its create entry, unloading clears both, and create gives
 * back the fallback whenever either step left nothing usable.
 */
#include "sampler/files/optintfloatconvfactory.h"

#include "framework/core/flibraryloader.h"
#include "sampler/files/intfloatconvertergeneric.h"

#include <cstdio>

OptFactory::~OptFactory()
{
    unload();
}

void OptFactory::unload()
{
    // Deleting null does nothing, so this may run repeatedly, as it does when both destructors
    // call it.
    delete library;
    library = nullptr;
    createEntry = nullptr;
}

void* OptFactory::create(void* fallback, int32_t argument)
{
    if (!createEntry) return fallback;
    void* made = createEntry(fallback, argument);
    return made ? made : fallback;
}

void OptFactory::loadLibrary(const char* folder, const char* name, const char* className, int32_t expected)
{
    unload();
    char checkName[256];
    char createName[256];
    char path[1024];
    // A name cut short could match another symbol, so an overlong one ends the load with nothing
    // loaded.
    if (std::snprintf(checkName, sizeof checkName, "Check%s", className) >= int(sizeof checkName)) return;
    if (std::snprintf(createName, sizeof createName, "Create%s", className) >= int(sizeof createName)) return;
    int n = folder && *folder ? std::snprintf(path, sizeof path, "%s/%s", folder, name)
                              : std::snprintf(path, sizeof path, "%s", name);
    if (n < 0 || n >= int(sizeof path)) return;
    auto* lib = new FLibrary(path, true);
    if (lib->isLoaded()) {
        using CheckFunction = int32_t (*)();
        auto check = reinterpret_cast<CheckFunction>(lib->getFunction(checkName));
        if (check && check() == expected) {
            // The create entry may be missing even though the check passed; the library is then
            // kept, and create answers the fallback.
            createEntry = reinterpret_cast<CreateFunction>(lib->getFunction(createName));
            library = lib;
            return;
        }
    }
    delete lib;
}

OptIntFloatConvFactory::OptIntFloatConvFactory(const char* folder)
{
    // Named with its class because virtual calls in a constructor do not reach further derived
    // classes.
    OptIntFloatConvFactory::load(folder);
}

OptIntFloatConvFactory::~OptIntFloatConvFactory()
{
    unload();
}

void OptIntFloatConvFactory::load(const char* folder)
{
    loadLibrary(folder, "ruvalinx", "IntFloatConverter", kExpectedCheck);
}

void* OptIntFloatConvFactory::create(void* fallback, int32_t argument)
{
    return OptFactory::create(fallback, argument);
}

IntFloatConverter* OptIntFloatConvFactory::createConverter(IntFloatConverter* fallback)
{
    return static_cast<IntFloatConverter*>(create(fallback, 0));
}
