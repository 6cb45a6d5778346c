/*
 * Declares the script object whose single method shows a text in an alert.
 */
#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

// "alert": a note alert.
class USAlert : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USAlert)
    int32_t invokeMethod(uint8_t id, void* arguments) override;
};
