/*
 * Manages ownership of tagged values through the kOwner bit, which alone decides whether a text or
 * object is given back. Assignment makes an owned copy; the copy constructor and both setters go
 * through it, so clear can undo what they made.
 */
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
    // The copy is made before the old value goes: the other may name this
    // variant's own text or the object only this variant keeps alive.
    FVariant copy;
    copy.type = other.type;
    if ((other.type & kString) && other.string) {
        size_t n = strlen(other.string) + 1;
        copy.string = new char[n];
        memcpy(copy.string, other.string, n);
        copy.type |= kOwner;
    } else if ((other.type & kObject) && other.object) {
        copy.object = other.object;
        copy.object->addRef();
        copy.type |= kOwner;
    } else {
        // Numbers and function handles own nothing, so copying the shared union's integer carries
        // either.
        copy.intValue = other.intValue;
    }
    clear();
    type = copy.type;
    intValue = copy.intValue;
    // Ownership has moved to this variant; otherwise the destructor of copy would free it again.
    copy.type = kEmpty;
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
    // Without kOwner v only borrows the text, so its destructor frees nothing.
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
