/*
 * Checks the hook that swaps English literals and printf formats for a translation and falls back
 * to the English text when there is no usable answer. The installed translator outlasts the call
 * that sets it, so each case sets what it needs, and those that install one remove it at the end.
 */
#include "framework/core/utranslator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char* shouting(const char* english)
{
    return strcmp(english, "Cancel") == 0 ? "CANCEL" : nullptr;
}

// Formats and what a careless dictionary made of them.
const char* formats(const char* english)
{
    // One literal below is split in two because a hex escape takes in every hex digit that
    // follows, and the next letter, e, is one.
    struct
    {
        const char* english;
        const char* translated;
    } rows[] = {
        { "Adding File: %s...", "Datei %s wird hinzugef\x9Fgt..." },
        { "%d of %s", "%s von %d" },
        { "%5.2f%% done", "%5.2f%% fertig" },
        { "Loading %s", "Lade %s nach %s" },
        { "Size: %lld", "Gr\x9A\xA7" "e: %d" },
        { "Name", "%n" },
    };
    for (const auto& row : rows)
        if (strcmp(english, row.english) == 0)
            return row.translated;
    return nullptr;
}

TEST(TranslatorHook, WithoutATranslatorTheEnglishTextItselfIsAnswered)
{
    setLiteralTranslator(nullptr);
    const char* text = "Authentication needed";
    // Compares pointers, not text: the caller gets its own literal back, not a copy.
    EXPECT_EQ(translateLiteral(text), text);
    EXPECT_STREQ(translateLiteral(nullptr), "");
}

TEST(TranslatorHook, AnInstalledTranslatorAnswersAndNullFallsBackToEnglish)
{
    setLiteralTranslator(&shouting);
    EXPECT_STREQ(translateLiteral("Cancel"), "CANCEL");
    const char* other = "OK";
    EXPECT_EQ(translateLiteral(other), other); // the translator knows no answer
    // The translator's strcmp cannot take null, so null has to be answered before the translator
    // is called.
    EXPECT_STREQ(translateLiteral(nullptr), "");
    setLiteralTranslator(nullptr);
    EXPECT_STREQ(translateLiteral("Cancel"), "Cancel");
}

TEST(TranslatorHook, AFormatKeepsItsTranslationOnlyWithTheSameConversions)
{
    setLiteralTranslator(&formats);
    EXPECT_STREQ(translateFormat("Adding File: %s..."), "Datei %s wird hinzugef\x9Fgt...");
    EXPECT_STREQ(translateFormat("%5.2f%% done"), "%5.2f%% fertig");
    // Swapped, added or resized conversions would make printf read arguments that do not match:
    // with "%s von %d" the first number would be taken for a string pointer. A %n would even write
    // through an argument.
    EXPECT_STREQ(translateFormat("%d of %s"), "%d of %s");
    EXPECT_STREQ(translateFormat("Loading %s"), "Loading %s");
    EXPECT_STREQ(translateFormat("Size: %lld"), "Size: %lld");
    EXPECT_STREQ(translateFormat("Name"), "Name");
    EXPECT_STREQ(translateFormat(nullptr), "");
    setLiteralTranslator(nullptr);
}

} // namespace
