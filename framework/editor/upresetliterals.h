#pragma once
#include "framework/gui/draw/utranslator.h"

// Texts the preset and preference dialogs share.
extern ULiteral gLiteralStore;
extern ULiteral gLiteralRename;
extern ULiteral gLiteralPresets;
