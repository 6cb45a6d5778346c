/*
 * Makes value classes available by class id. A static object hands uvalueRegistrationsRun to the
 * startup registration while the module's statics are built; the function pairs each id with a
 * factory that creates a value with its starting settings and returns it through
 * uvalueRegistrationsFace.
 */
#include "framework/core/fhostclasses.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"

// The value classes that components create by class id; each factory answers
// the new value's IValue2 face with its creation reference.
namespace {

FUnknown* uvalueRegistrationsFace(UValue* value)
{
    // The cast picks the IValue2 base before the result becomes an FUnknown pointer. The address
    // can differ from base to base, so every factory has to go through here.
    return static_cast<IValue2*>(value);
}

void uvalueRegistrationsRun()
{
    FHostClasses::registerClass(FUID(0x6F1A9248, 0x4D0548A6, 0x88FCF26A, 0xAF46D307),
                                [] { return uvalueRegistrationsFace(new UValue); });
    FHostClasses::registerClass(FUID(0x20042660, 0x62E44B3C, 0x9384A3AA, 0x1968EF4B),
                                [] { return uvalueRegistrationsFace(new UFloatDefValue(0.f, 1.f, 0.f)); });
    FHostClasses::registerClass(FUID(0xFDD71653, 0x030545AD, 0x95DBBBB8, 0x46E2BD74),
                                [] { return uvalueRegistrationsFace(new UStringValue); });
    FHostClasses::registerClass(FUID(0x220D8C5A, 0xF2FE42E9, 0xB8B0EBC0, 0x9CC2DE74),
                                [] { return uvalueRegistrationsFace(new UStringListValue); });
    FHostClasses::registerClass(FUID(0x5ABBE926, 0xA52F4F46, 0x93593657, 0x5562669A), [] {
        auto* value = new UIntDefValue(0, 1, 0);
        // Set before the value is handed out, so its creator never sees it unstepped.
        value->setStepped(true);
        return uvalueRegistrationsFace(value);
    });
    FHostClasses::registerClass(FUID(0x1B8853E2, 0xA7C14F2E, 0x9D2B1945, 0x86D0735E),
                                [] { return uvalueRegistrationsFace(new UFloatTransformValue); });
}

const FStartupRegistration uvalueRegistrationsQueued(uvalueRegistrationsRun);

} // namespace
