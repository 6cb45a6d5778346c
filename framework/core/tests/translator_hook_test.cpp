#include "framework/core/utranslator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char* shouting(const char* english)
{
    return strcmp(english, "Cancel") == 0 ? "CANCEL" : nullptr;
}

TEST(TranslatorHook, WithoutATranslatorTheEnglishTextItselfIsAnswered)
{
    setLiteralTranslator(nullptr);
    const char* text = "Authentication needed";
    EXPECT_EQ(translateLiteral(text), text);
    EXPECT_STREQ(translateLiteral(nullptr), "");
}

TEST(TranslatorHook, AnInstalledTranslatorAnswersAndNullFallsBackToEnglish)
{
    setLiteralTranslator(&shouting);
    EXPECT_STREQ(translateLiteral("Cancel"), "CANCEL");
    const char* other = "OK";
    EXPECT_EQ(translateLiteral(other), other); // the translator knows no answer
    EXPECT_STREQ(translateLiteral(nullptr), "");
    setLiteralTranslator(nullptr);
    EXPECT_STREQ(translateLiteral("Cancel"), "Cancel");
}

} // namespace
