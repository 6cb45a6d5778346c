#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <ctime>

class FArchive;

// One unsigned 32-bit value through the archive's stream; a failed read leaves 0.
bool cmLoadCount(FArchive& archive, uint32_t& count);
bool cmStoreCount(FArchive& archive, uint32_t count);
// The local calendar fields of this moment; those of the second after the
// epoch when the clock cannot be read as local time.
tm cmLocalNow();

// What CmDate and CmTime share: each is one unsigned 32-bit count (a day
// number, seconds), read through Count, by which it is equal, ordered and
// hashed. Objects of other classes are left to CmObject.
template <class C, uint32_t (C::*Count)() const>
struct CmCountValue
{
    static bool isEqual(const C& self, const CmObject* other)
    {
        if (auto* o = cmCast<C>(other))
            return (o->*Count)() == (self.*Count)();
        return self.CmObject::isEqual(other);
    }
    static int32_t compare(const C& self, const CmObject* other)
    {
        if (auto* o = cmCast<C>(other)) {
            const uint32_t a = (self.*Count)(), b = (o->*Count)();
            return a == b ? 0 : (a > b ? 1 : -1);
        }
        return self.CmObject::compare(other);
    }
    static uint32_t hash(const C& self, uint32_t size) { return size ? (self.*Count)() % size : 0; }
};
