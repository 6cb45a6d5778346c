/*
 * Shows scripts the application's scheme: metrics and colours by property id, and colours by name
 * through getColor. The scheme is fetched anew on each call, so no pointer to it is kept here.
 * Colours leave as packed integers.
 */
#include "framework/gui/description/usscheme.h"

#include "framework/gui/description/uscriptobjectsshared.h"
#include "framework/gui/views/uscheme.h"

namespace {
// The names are the scheme's first metric and first colour.
FScriptPropertyInfo gSchemeProperties[] = { { 0, "", 0 }, { 16, "", 0 } };
constexpr FScriptMethodInfo kSchemeMethods[] = { { 0, "getColor", 1, 0 } };

UScheme* applicationScheme()
{
    return UScheme::getApplicationScheme();
}
} // namespace

// The lambda fills in the names before it builds the descriptor, which is why the table it points
// to is not constexpr.
const FScriptClassInfo USScheme::classInfo = [] {
    gSchemeProperties[0].name = UScheme::getMetricName(0);
    gSchemeProperties[1].name = UScheme::getColorName(0);
    return FScriptClassInfo { "Scheme", nullptr, 2, gSchemeProperties, 1, kSchemeMethods };
}();

int32_t USScheme::getProperty(uint8_t id, FVariant& value)
{
    UScheme* scheme = applicationScheme();
    if (!scheme || id >= 16 + UScheme::kColorCount)
        return 1;
    if (id < UScheme::kMetricCount) {
        value = FVariant(int64_t(scheme->getMetric(id)));
        return 0;
    }
    // Colour ids start at 16, so id 18 reads colour 2.
    UColor::RGBColor c;
    scheme->getColor(id - 16).getRGBColor(c);
    value = FVariant(int64_t(packScriptColor(c.red, c.green, c.blue)));
    return 0;
}

int32_t USScheme::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    const char* name = scriptobjects::textArgument(call, 0);
    if (id != 0 || !name)
        return 1;
    UColor color(0, 0, 0);
    // The scheme is asked for the name first, then findColorIndex; an unknown name, or no scheme
    // at all, gives black and still succeeds.
    if (UScheme* scheme = applicationScheme(); scheme && !scheme->findColor(name, color)) {
        int32_t index = UScheme::findColorIndex(name);
        color = index >= 0 && index < UScheme::kColorCount ? scheme->getColor(index) : UColor(0, 0, 0);
    }
    UColor::RGBColor c;
    color.getRGBColor(c);
    *call.result = FVariant(int64_t(packScriptColor(c.red, c.green, c.blue)));
    return 0;
}
