#pragma once
#include <cstdint>

namespace FTypes {
class String;
}

// Base64 with the standard alphabet and "=" padding of RFC 4648, on 7-bit
// NUL-terminated texts, converted in place. Both directions answer false, the
// text unchanged, for an empty text and for bytes of 0x80 and above (in the
// plain text or in what a Base64 text decodes to).

bool base64Encode(FTypes::String& text);
// The length must be a multiple of 4; "=" may only pad the last group.
bool base64Decode(FTypes::String& text);

// The 6-bit value of one character, in place; false outside the alphabet.
bool base64DecodeChar(char& c);
// A zero-filled buffer big enough for the result of coding a text of n
// characters ((n + 2) / 3 * 4 + 1 to encode, n / 4 * 3 + 1 to decode); null
// for an empty text. Freed with base64FreeBuffer.
char* base64AllocBuffer(const char* text, bool encode);
void base64FreeBuffer(char* buffer);
