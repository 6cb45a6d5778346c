#include "framework/editor/glanguagepreference.h"

#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/values/ustringvalue.h"

namespace {

ULiteral literalLanguage("Language");
ULiteral literalGeneral("General");

constexpr int32_t kLanguageTag = 1;

void languageCallback(UValue* value, bool apply)
{
    if (!value || value->getTag() != kLanguageTag || !gTranslator)
        return;
    if (!apply) {
        value->setValue(gTranslator->getLanguageIndex());
        return;
    }
    // With the built-in language alone there is nothing to choose.
    if (gTranslator->getLanguageCount() > 0 && value->getValue() != gTranslator->getLanguageIndex())
        gTranslator->selectLanguage(value->getValue());
}

} // namespace

GPreferenceValue* addLanguagePreference(GPreferenceManager* manager)
{
    if (!manager)
        return nullptr;
    auto* names = new UStringListValue;
    int32_t count = gTranslator ? gTranslator->getLanguageCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        names->addString(gTranslator->getLanguageName(i));
    if (count == 0)
        names->addString("American English (built-in)");
    auto* preference = new GPreferenceValue(GPreferenceValue::kOptionMenu, translateLiteral(literalLanguage),
                                            &languageCallback, kLanguageTag, names);
    const char* general = translateLiteral(literalGeneral);
    const char* const path[] = { general, nullptr };
    return manager->addPreference(preference, path) ? preference : nullptr;
}
