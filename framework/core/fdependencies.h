#pragma once
#include <cstdint>

class CmObject;

// The global dependents registry: which objects watch which, and the deferred
// change notices that the main loop delivers. The operations are virtual so the
// root class reaches the registry without a link-time dependency on it.
class FDependencies
{
public:
    virtual ~FDependencies() = default;

    virtual bool addDependent(CmObject* object, CmObject* dependent) = 0;
    virtual bool removeDependent(CmObject* object, CmObject* dependent) = 0;
    virtual bool changed(CmObject* object, int32_t message) = 0;
    virtual void deferChanged(CmObject* object, int32_t message) = 0;
};

// Null before the registry is created and after it is destroyed; callers test it.
extern FDependencies* gDependencies;
