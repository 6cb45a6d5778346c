/*
 * Creates, tests and formats 16-byte ids and reads them back from text. Both string forms write
 * the bytes in stored order, and both readers decide acceptance by length alone, leaving each
 * digit pair to hexPair.
 */
#include "framework/core/fuid.h"

#include "platform/sys/uuid.h"

#include <cstdio>

bool FUID::generate()
{
    // Generated into a local array so that a failure leaves the current id unchanged.
    uint8_t fresh[16];
    if (!platform::sys::generateUuid(fresh))
        return false;
    memcpy(bytes, fresh, 16);
    return true;
}

bool FUID::isValid() const
{
    for (uint8_t b : bytes)
        if (b)
            return true;
    return false;
}

uint32_t FUID::getLong(int32_t index) const
{
    if (index < 1 || index > 4)
        return 0;
    // Index 2 starts at byte 4; bytes 12 34 56 78 (hex) there give 0x12345678.
    const uint8_t* p = bytes + (index - 1) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void FUID::toString(char* buffer33) const
{
    if (!buffer33)
        return;
    // Each call writes two digits and a zero that the next call overwrites; the last zero lands at
    // index 32.
    for (int i = 0; i < 16; ++i)
        snprintf(buffer33 + i * 2, 3, "%02X", bytes[i]);
}

namespace {

// One byte from two hex characters; "%2x" semantics, a pair that does not
// parse gives 0.
uint8_t hexPair(const char* p)
{
    char pair[3] = { p[0], p[1], 0 };
    unsigned value = 0;
    if (sscanf(pair, "%2x", &value) != 1)
        return 0;
    return uint8_t(value);
}

} // namespace

bool FUID::fromString(const char* text)
{
    if (!text || strlen(text) != 32)
        return false;
    for (int i = 0; i < 16; ++i)
        bytes[i] = hexPair(text + i * 2);
    return true;
}

void FUID::toRegistryString(char* buffer39) const
{
    if (!buffer39)
        return;
    char* p = buffer39;
    *p++ = '{';
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give groups of 8-4-4-4-12 digits, 38 characters with the
        // braces.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *p++ = '-';
        snprintf(p, 3, "%02X", bytes[i]);
        p += 2;
    }
    *p++ = '}';
    *p = 0;
}

bool FUID::fromRegistryString(const char* text)
{
    if (!text || strlen(text) != 38)
        return false;
    // Offset of each byte's first digit, skipping the brace and dashes: byte 4 is at 10 because a
    // dash sits at 9.
    static const int positions[16] = { 1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35 };
    for (int i = 0; i < 16; ++i)
        bytes[i] = hexPair(text + positions[i]);
    return true;
}

void FUID::print(char* buffer, int32_t style) const
{
    if (!buffer)
        return;
    static const char* const forms[4] = {
        "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)",
    };
    const char* form = forms[(style >= 0 && style <= 2) ? style : 3];
    // The longest form takes 77 characters, so the caller's buffer needs 78 bytes to hold any
    // style.
    sprintf(buffer, form, getLong(1), getLong(2), getLong(3), getLong(4));
}
