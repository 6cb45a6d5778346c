#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

class IAttributes;

// The persistent state of a component that is no CmObject: its class id and
// its attributes. A holder stores the class id beside the attributes and
// later makes a new instance of that class through the component registry and
// hands it the attributes back. Each operation answers 0 on success.
class IPersistent : public FUnknown
{
public:
    // Writes the 16 bytes of the component's class id.
    virtual int32_t getClassId(uint8_t* classId16) = 0;
    virtual int32_t saveAttributes(IAttributes* list) = 0;
    virtual int32_t loadAttributes(IAttributes* list) = 0;

    static constexpr FUID iid { 0xF00D3BED, 0x3FD641CB, 0x9E011725, 0xC363936F };

protected:
    ~IPersistent() = default;
};
