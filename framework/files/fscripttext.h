#pragma once
#include <cstdint>

// Script-aware helpers over the framework's 8-bit text, so that paths and file
// names are cut and searched without splitting a two-byte character. A kind is
// the system language kind: 3 Japanese, 9 Chinese and 17 Korean mix one- and
// two-byte characters; in every other kind each byte is one character.

// The system language kind, worked out once from the text encoding and the
// locale and then kept: 0 English, 1 German, 2 French, 3 Japanese, ...
int32_t computeSystemLanguage();

bool isDoubleByteScript(int32_t kind);
bool scriptIsLeadByte(int32_t kind, uint8_t byte);

// The helpers below take a zero-terminated text (null counts as empty) and
// only ever match one-byte characters.
int32_t scriptCharCount(int32_t kind, const char* text);
bool scriptCharIs(int32_t kind, const char* text, int32_t index, char c);
// Overwrites the character at the index (both bytes of a two-byte one are
// replaced by the one byte; 0 cuts the text there).
void scriptSetChar(int32_t kind, char* text, int32_t index, char c);
const char* scriptFindChar(int32_t kind, const char* text, char c);
const char* scriptFindLastChar(int32_t kind, const char* text, char c);
bool scriptReplaceChar(int32_t kind, char* text, char from, char to);

// Byte offset of the character at the index, or -1 past the end.
int32_t scriptCharOffset(int32_t kind, const char* text, int32_t index);
