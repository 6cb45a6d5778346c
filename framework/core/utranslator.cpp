#include "framework/core/utranslator.h"

namespace {
LiteralTranslator gLiteralTranslator = nullptr;
} // namespace

const char* translateLiteral(const char* english)
{
    if (!english)
        return "";
    if (gLiteralTranslator)
        if (const char* text = gLiteralTranslator(english))
            return text;
    return english;
}

void setLiteralTranslator(LiteralTranslator translator)
{
    gLiteralTranslator = translator;
}
