#include "framework/core/fvariant.h"

#include "framework/core/funknown.h"

#include <cstring>

FVariant::FVariant(const FVariant& other)
    : intValue(0)
{
    *this = other;
}

FVariant& FVariant::operator=(const FVariant& other)
{
    if (&other == this)
        return *this;
    clear();
    type = other.type;
    if ((other.type & kString) && other.string) {
        size_t n = strlen(other.string) + 1;
        string = new char[n];
        memcpy(string, other.string, n);
        type |= kOwner;
    } else if ((other.type & kObject) && other.object) {
        object = other.object;
        object->addRef();
        type |= kOwner;
    } else {
        intValue = other.intValue;
    }
    return *this;
}

void FVariant::clear()
{
    if (type & kOwner) {
        if ((type & kString) && string)
            delete[] string;
        else if ((type & kObject) && object)
            object->release();
    }
    type = kEmpty;
    intValue = 0;
}

void FVariant::setString(const char* text)
{
    FVariant v;
    v.type = kString;
    v.string = const_cast<char*>(text);
    *this = v;
}

void FVariant::setObject(FUnknown* obj)
{
    FVariant v;
    v.type = kObject;
    v.object = obj;
    *this = v;
}
