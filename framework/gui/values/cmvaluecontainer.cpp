/*
 * Ties attach() and detach() to the object's own reference count.
 */
#include "framework/gui/values/cmvaluecontainer.h"

void CmValueContainer::attach()
{
    incRef();
}

void CmValueContainer::detach()
{
    decRef();
}
