/*
 * Passes the storage of sampler objects to the global heap operators.
 */
#include "sampler/files/vstplugobject.h"

#include <new>

void* vstNew(size_t size)
{
    return ::operator new(size);
}

void vstDelete(void* memory)
{
    ::operator delete(memory);
}
