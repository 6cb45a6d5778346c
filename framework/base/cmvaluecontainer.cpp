#include "framework/base/cmvaluecontainer.h"

void CmValueContainer::attach()
{
    incRef();
}

void CmValueContainer::detach()
{
    decRef();
}
