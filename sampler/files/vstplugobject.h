#pragma once
#include "framework/base/cmobject.h"

#include <cstddef>

// Storage of the sampler's model and file objects. vstNew never answers null:
// a request that cannot be served throws std::bad_alloc, which the
// instrument's entry turns into its out-of-memory status.
void* vstNew(size_t size);
void vstDelete(void* memory);

// The base of the sampler's own objects: the root object's identity and
// reference count (1, owned by the creator), allocated and released through
// vstNew and vstDelete. Objects embedded in others are built in place.
// Thread rules are those of each subclass.
class VstPlugObject : public CmObject
{
public:
    VstPlugObject() = default;
    VstPlugObject(const VstPlugObject& other) = default;
    VstPlugObject& operator=(const VstPlugObject&) = default;
    ~VstPlugObject() override = default;

    static void* operator new(size_t size) { return vstNew(size); }
    static void operator delete(void* memory) { vstDelete(memory); }

    CM_DECLARE_IDENTITY(VstPlugObject, CmObject)
};
