/*
 * Declares the script object behind console printing.
 */
#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

class UIScriptContext;

// "console": writes to the context's console, deferred.
class USConsole : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USConsole)
    explicit USConsole(UIScriptContext* context = nullptr)
        : context(context)
    {
    }
    int32_t invokeMethod(uint8_t id, void* arguments) override;

private:
    // Not owned: no reference is added, so the context must outlive the calls; null turns printing
    // off.
    UIScriptContext* context;
};
