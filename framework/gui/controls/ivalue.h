#pragma once
#include "framework/core/funknown.h"

// The public faces of a value, through which components reach it by id
// without knowing its class. A query for any of the three ids answers the
// value's IValue2 face.
class IParameter : public FUnknown
{
public:
    static constexpr FUID iid { 0x5220E2C6, 0x4521450E, 0xAF2381AF, 0x28BD2208 };

protected:
    ~IParameter() = default;
};

class IValue : public IParameter
{
public:
    static constexpr FUID iid { 0x7996D80C, 0x0C444221, 0xBD9EA6D8, 0x79F33A3E };

protected:
    ~IValue() = default;
};

class IValue2 : public IValue
{
public:
    static constexpr FUID iid { 0x0466B780, 0xA08611D5, 0xBECC00A0, 0xC9A636BC };

protected:
    ~IValue2() = default;
};
