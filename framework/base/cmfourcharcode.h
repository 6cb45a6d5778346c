#pragma once
#include <cstdint>

// The four characters of a type code or chunk tag, first most significant:
// the order a big-endian stream stores them in.
constexpr uint32_t fourCharCode(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8
        | uint32_t(uint8_t(c[3]));
}

// The same four characters first least significant, for tags read as
// little-endian integers (RIFF).
constexpr uint32_t fourCharCodeLittleEndian(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16
        | uint32_t(uint8_t(c[3])) << 24;
}
