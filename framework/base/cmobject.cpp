#include "framework/base/cmobject.h"

#include "framework/core/fdependencies.h"

#include <cstring>

FClassRegistry::FClassWrapper CmObject::classInfo;

namespace {
[[maybe_unused]] const bool CmObject_registered
    = (FClassRegistry::registerClass(&CmObject::classInfo, "CmObject", nullptr,
                                     []() -> CmObject* { return new CmObject; }, sizeof(CmObject), 0),
       true);
}

bool cmNameEquals(const char* a, const char* b)
{
    // A cast asks with the class's own name, most often the very string.
    if (a == b)
        return a != nullptr;
    return a && b && strcmp(a, b) == 0;
}

int32_t CmObject::queryInterface(const FUID& iid, void** obj)
{
    if (iid == kCastQueryId) {
        *obj = this;
        return kResultOk;
    }
    if (iid == FUnknown::iid) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

FClassRegistry::FClassWrapper* CmObject::getClass() const
{
    return &classInfo;
}

bool CmObject::isTypeOf(const char* name) const
{
    return cmNameEquals(name, "CmObject");
}

bool CmObject::isKindOf(const char* name) const
{
    return cmNameEquals(name, "CmObject");
}

int32_t CmObject::compare(const CmObject* other) const
{
    if (other == this)
        return 0;
    return reinterpret_cast<uintptr_t>(other) < reinterpret_cast<uintptr_t>(this) ? 1 : -1;
}

uint32_t CmObject::hash(uint32_t size) const
{
    return (uint32_t(reinterpret_cast<uintptr_t>(this)) >> 4) % size;
}

int32_t CmObject::incRef()
{
    return atomicIncrement(&refCount) + 1;
}

// The answer comes from the decrement itself: reading the count again could
// touch an object that another thread's release has just destroyed.
int32_t CmObject::decRef()
{
    int32_t before = atomicDecrement(&refCount);
    if (before == 1) {
        delete this;
        return 0;
    }
    return before - 1;
}

bool CmObject::addDependent(CmObject* dependent)
{
    return gDependencies ? gDependencies->addDependent(this, dependent) : false;
}

bool CmObject::removeDependent(CmObject* dependent)
{
    return gDependencies ? gDependencies->removeDependent(this, dependent) : false;
}

void CmObject::changed(int32_t message)
{
    if (gDependencies)
        gDependencies->changed(this, message);
    onChanged(message);
}

void CmObject::deferChanged(int32_t message)
{
    if (!gDependencies) {
        onChanged(message);
        return;
    }
    gDependencies->deferChanged(this, message);
}
