/*
 * Sets up and copies the pair of class names a filter converts between, taking a null name as
 * empty.
 */
#include "framework/files/uobjectfilter.h"

CM_IMPLEMENT_CLASS(UObjectFilter, CmObject)

UObjectFilter::UObjectFilter(const char* sourceClass, const char* targetClass)
    : sourceClass(sourceClass ? sourceClass : "")
    , targetClass(targetClass ? targetClass : "")
{
}

UObjectFilter::UObjectFilter(const UObjectFilter& other)
    : CmObject(other)
    , sourceClass(other.sourceClass)
    , targetClass(other.targetClass)
{
}
