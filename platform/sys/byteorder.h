#pragma once
#include <cstdint>

// Unsigned integers read from bytes in a stated order, whatever the machine's
// own, and four-character codes: the readers of foreign files and chunks use
// these and nothing else.
// Callers wanting a signed value cast the result (int16_t(loadLE16(p))).
namespace platform::sys {

constexpr uint16_t loadLE16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr uint32_t loadLE24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

constexpr uint32_t loadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint16_t loadBE16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

constexpr uint32_t loadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// For formats that name their byte order in a header.
constexpr uint16_t load16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? loadBE16(p) : loadLE16(p);
}

constexpr uint32_t load32(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? loadBE32(p) : loadLE32(p);
}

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

// A 24-bit two's complement sample, little-endian, sign-extended.
constexpr int32_t loadLE24Signed(const uint8_t* p)
{
    const int32_t v = int32_t(loadLE24(p));
    return (v & 0x800000) != 0 ? v - 0x1000000 : v;
}

} // namespace platform::sys
