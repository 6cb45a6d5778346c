#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <functional>

class UTimer;

// Calls back on a timer while a control tracks a held button, so that
// repeats that fall due between two tracking passes come at their own time.
// The callback checks the clock itself; the tracking loop calls it too.
// Lives on the stack of the tracking loop. Main thread.
class URepeatTicker : public CmObject
{
public:
    URepeatTicker(uint32_t intervalMs, std::function<void()> onTick);
    URepeatTicker(const URepeatTicker&) = delete;
    URepeatTicker& operator=(const URepeatTicker&) = delete;
    ~URepeatTicker() override;

    int32_t receiveMessage(FMessage* message) override;
    URepeatTicker* clone() const override { return nullptr; }

private:
    UTimer* timer = nullptr;
    std::function<void()> onTick;
};
