#pragma once
#include "framework/core/fmessage.h"
#include "framework/gui/views/utimer.h"
#include "platform/ui/headless.h"

#include <cstdint>
#include <map>

// Hands the headless clock's timer ticks to their targets, as the event layer
// does, for tests that run views without the application shell.
class HeadlessTimerService : public UTimerService
{
public:
    void registerTimer(uint32_t platformTimer, UTimer* timer) override { timers[platformTimer] = timer; }
    void unregisterTimer(uint32_t platformTimer) override { timers.erase(platformTimer); }
    void destroyTimer(UTimer* timer) override { timer->release(); }
    // Moves the virtual clock and delivers what fell due.
    void advance(platform::ui::HeadlessBackend& ui, uint32_t ms)
    {
        ui.advance(ms);
        platform::ui::Event e;
        while (ui.nextEvent(e, 0)) {
            auto it = timers.find(e.timerId);
            if (e.type != platform::ui::EventType::timer || it == timers.end())
                continue;
            FMessage m("Timer");
            m.setObject("Timer", it->second, 0);
            it->second->getTarget()->receiveMessage(&m);
        }
    }
    std::map<uint32_t, UTimer*> timers;
};
