#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/funknown.h"
#include "framework/gui/app/uhostservices.h"

#include <cstdint>

class UMenu;

// Identity and order of objects handed around as interfaces. One static
// instance, not counted.
class UComparer : public IComparer
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }
    int32_t isSame(FUnknown* a, FUnknown* b) override;
    int32_t compare(FUnknown* a, FUnknown* b, int32_t* order) override;

    static UComparer& get();
};
