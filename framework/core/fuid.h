#pragma once
#include <cstdint>
#include <cstring>

// A 16-byte class or interface id. From four 32-bit words, each word is stored
// most significant byte first. The all-zero id is not valid; it is the cast query.
class FUID
{
public:
    constexpr FUID()
        : bytes {}
    {
    }
    explicit FUID(const uint8_t* sixteen)
        : bytes {}
    {
        if (sixteen)
            memcpy(bytes, sixteen, 16);
    }
    constexpr FUID(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
        : bytes { uint8_t(l1 >> 24), uint8_t(l1 >> 16), uint8_t(l1 >> 8), uint8_t(l1),
                  uint8_t(l2 >> 24), uint8_t(l2 >> 16), uint8_t(l2 >> 8), uint8_t(l2),
                  uint8_t(l3 >> 24), uint8_t(l3 >> 16), uint8_t(l3 >> 8), uint8_t(l3),
                  uint8_t(l4 >> 24), uint8_t(l4 >> 16), uint8_t(l4 >> 8), uint8_t(l4) }
    {
    }
    constexpr FUID(const FUID&) = default;
    constexpr FUID& operator=(const FUID&) = default;
    FUID& operator=(const uint8_t* sixteen)
    {
        if (sixteen)
            memcpy(bytes, sixteen, 16);
        return *this;
    }

    bool generate();
    bool isValid() const;
    uint32_t getLong(int32_t index) const; // 1..4
    void toBytes(uint8_t* sixteen) const { memcpy(sixteen, bytes, 16); }
    const uint8_t* getBytes() const { return bytes; }

    // 32 upper-case hex digits; buffer of 33.
    void toString(char* buffer33) const;
    bool fromString(const char* text);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; buffer of 39.
    void toRegistryString(char* buffer39) const;
    bool fromRegistryString(const char* text);
    // The four words as source text: 0 INLINE_UID, 1 DECLARE_UID, 2 FUID, else DECLARE_CLASS_IID.
    void print(char* buffer, int32_t style) const;

    bool operator==(const FUID& other) const { return memcmp(bytes, other.bytes, 16) == 0; }
    bool operator!=(const FUID& other) const { return !(*this == other); }
    bool operator==(const uint8_t* other) const { return other && memcmp(bytes, other, 16) == 0; }

private:
    uint8_t bytes[16];
};
