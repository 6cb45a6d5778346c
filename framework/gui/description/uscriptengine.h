#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fscriptobject.h"

#include <cstddef>
#include <cstdint>

// The script engine component: JavaScript contexts over the platform's
// engine, each with its own capped heap. A component of the category
// "ScriptEngine"; nothing registers it unless asked, so that a program
// without it runs no scripts. Main thread.
class UScriptEngine : public CmObject, public IScriptEngine
{
public:
    static constexpr FUID kClassId { 0x6B0E5C21, 0x9A4D4F3B, 0x8E27C1D4, 0x35F0A9B2 };
    static constexpr const char* kComponentName = "JavaScript Engine";
    // The heap of each context.
    static constexpr size_t kHeapCap = 32u << 20;

    UScriptEngine() = default;
    UScriptEngine(const UScriptEngine&) = delete;
    UScriptEngine& operator=(const UScriptEngine&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    int32_t initialize(FUnknown* context) override;
    int32_t createContext(IScriptEngineContext** context, int32_t flags) override;

    // Adds the engine to the component registry of the process, once per
    // registry; false when there is no registry.
    static bool registerComponent();
    // Whether the context is one of this engine's that still exists.
    static bool isLiveContext(IScriptEngineContext* context);

private:
    FUnknown* hostContext = nullptr;
};
