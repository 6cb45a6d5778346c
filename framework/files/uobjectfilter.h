#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

// Turns an object of one class into a new object of another. The converter
// registry of the toolkit keeps these and asks them in order; the base
// converts nothing. Main thread.
class UObjectFilter : public CmObject
{
public:
    UObjectFilter() = default;
    UObjectFilter(const char* sourceClass, const char* targetClass);
    UObjectFilter(const UObjectFilter& other);

    // "" when empty.
    virtual const char* getSourceClass() const { return sourceClass.text(); }
    virtual const char* getTargetClass() const { return targetClass.text(); }
    virtual bool canConvert(CmObject* /*object*/) const { return false; }
    // A new object (the caller owns it) or null.
    virtual CmObject* convert(CmObject* /*object*/) const { return nullptr; }

    CM_DECLARE_CLASS(UObjectFilter, CmObject)

private:
    FTypes::String sourceClass;
    FTypes::String targetClass;
};
