/*
 * Defines the texts the preset widgets share and makes the action values behind their buttons.
 */
#include "framework/editor/upresetwidgets.h"

#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetliterals.h"
#include "framework/editor/upresetwidgetsshared.h"
#include "framework/gui/draw/utranslator.h"

#include <strings.h>

ULiteral gLiteralStore("Store");
ULiteral gLiteralRename("Rename");
ULiteral gLiteralPresets("Presets");

namespace presetwidgets {

UValue* newActionValue(CmObject* target, int32_t tag)
{
    // The caller owns the new reference and releases it after use.
    auto* v = new UValue;
    v->setTarget(target, tag);
    return v;
}

} // namespace presetwidgets
