#pragma once

// The translation of an English user-interface text. Until the translator
// dictionary exists this answers the English text itself; a null text gives
// an empty one.
const char* translateLiteral(const char* english);
