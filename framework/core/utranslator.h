#pragma once

// The translation of an English user-interface text, by the translator the
// GUI installs; without one, the English text itself. A null text gives an
// empty one.
const char* translateLiteral(const char* english);

// translateLiteral of a printf format, kept only when its conversions are
// those of the English format in the same order; otherwise the English
// format, so a dictionary can never make a caller's arguments misread.
const char* translateFormat(const char* english);

// The translator behind translateLiteral; null puts the English texts back.
// Installed at start-up, before other threads ask for texts.
using LiteralTranslator = const char* (*)(const char* english);
void setLiteralTranslator(LiteralTranslator translator);
