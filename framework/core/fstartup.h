#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>

// Start-up and shut-down hooks. A unit declares a static hook object; its
// constructor records the hook in a process-wide list of its kind, and the
// application runs the lists in a fixed order: pre-initializers, initializers,
// post-initializers at start-up, terminators at shut-down. The lists never own
// their hooks. Registration happens while the module loads and every run on
// the main thread, so nothing here is locked.

// A hook function answers true to go on, false to report failure.
using FHookFunction = bool (*)();

// Kept in ascending priority order; equal priorities keep their registration order.
class FPreInitializer : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FPreInitializer, CmObject)
public:
    FPreInitializer(FHookFunction function, const char* name, int32_t priority);
    FPreInitializer(const FPreInitializer& other);
    ~FPreInitializer() override;

    int32_t compare(const CmObject* other) const override;

    FHookFunction function;
    FTypes::String name;
    int32_t priority;
};

// Kept in registration order. One that names another runs after it whenever
// that one is registered and succeeds.
class FInitializer : public CmObject
{
    CM_DECLARE_CLASS(FInitializer, CmObject)
public:
    // The class registry's factory: a hook without name or function, which
    // a run passes over.
    FInitializer();
    FInitializer(FHookFunction function, const char* name, const char* follows = nullptr);
    FInitializer(const FInitializer& other);
    ~FInitializer() override;

    FHookFunction function;
    FTypes::String name;
    FTypes::String follows; // empty: no predecessor
};

class FPostInitializer : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FPostInitializer, CmObject)
public:
    FPostInitializer(FHookFunction function, int32_t value = 0);
    FPostInitializer(const FPostInitializer& other);
    ~FPostInitializer() override;

    FHookFunction function;
    int32_t value;
};

class FTerminator : public CmObject
{
    CM_DECLARE_CLASS(FTerminator, CmObject)
public:
    FTerminator();
    FTerminator(FHookFunction function, const char* name);
    FTerminator(const FTerminator& other);
    ~FTerminator() override;

    FHookFunction function;
    FTypes::String name;
};

// Each runs its list once and discards it; true when the list was absent.
bool runPreInitializers();
// Sets the start-up flag first; initializers that name a predecessor wait for it.
bool runInitializers();
bool runPostInitializers();
// Calls nothing and answers false unless start-up has run; a terminator that
// fails does not stop the others; the answer is the last one's.
bool runTerminators();
// Deletes all four lists without running anything.
void discardStartupHooks();

// Whether runInitializers has been called.
bool hasStartupRun();
// Discards the lists and clears the start-up flag, so that tests can run the
// lists more than once in one process.
void resetStartupHooks();
