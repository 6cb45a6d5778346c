#pragma once
#include <cstdint>

class FUnknown;

// A tagged value through which script and component calls pass values.
struct FVariant
{
    enum : uint16_t {
        kEmpty = 0,
        kInteger = 1,
        kFloat = 2,
        kString = 4,
        kObject = 8,
        kOwner = 0x10,
        // A script function handle in intValue.
        kFunction = 0x200,
    };

    uint16_t type = kEmpty;
    union {
        int64_t intValue;
        double floatValue;
        char* string;
        FUnknown* object;
    };

    FVariant()
        : intValue(0)
    {
    }
    explicit FVariant(int64_t v)
        : type(kInteger)
        , intValue(v)
    {
    }
    explicit FVariant(double v)
        : type(kFloat)
        , floatValue(v)
    {
    }
    FVariant(const FVariant& other);
    FVariant& operator=(const FVariant& other);
    ~FVariant() { clear(); }

    void clear();

    // Owned copies: a text is duplicated and an object gets a reference.
    void setString(const char* text);
    void setObject(FUnknown* obj);
};
