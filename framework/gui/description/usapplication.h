#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

// "theApp": the application's name and version, and its commands.
class USApplication : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USApplication)
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t, const FVariant&) override { return 1; }
    int32_t invokeMethod(uint8_t id, void* arguments) override;
};
