#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

// What a service component answers: it runs from initialize until it agrees
// to terminate. Called on the main thread.
class IService : public FUnknown
{
public:
    // 0 when the service runs.
    virtual int32_t initialize(FUnknown* context) = 0;
    // 0 when the service agrees to stop.
    virtual int32_t terminate() = 0;

    static constexpr FUID iid { 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625 };

protected:
    ~IService() = default;
};
