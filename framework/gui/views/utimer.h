#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

class UTimer;

// What timers need of the event layer, which lives above the views: it hands
// each platform timer's ticks to its timer, and the controller destroys
// timers. The event layer installs itself; without it a timer runs on the
// windowing layer but nobody delivers its ticks. Main thread.
class UTimerService
{
public:
    virtual ~UTimerService() = default;

    // The installed service, or null.
    static UTimerService* get();
    // Null removes it. Not owned.
    static void set(UTimerService* service);

    virtual void registerTimer(uint32_t platformTimer, UTimer* timer) = 0;
    virtual void unregisterTimer(uint32_t platformTimer) = 0;
    // Releases the caller's timer.
    virtual void destroyTimer(UTimer* timer) = 0;
};

// Sends "Timer" (carrying the timer as "Timer") to its target every interval,
// first one interval after it was made, from the main thread's event loop.
// Made and destroyed through the controller; the platform timer goes with the
// last reference.
class UTimer : public CmObject
{
    CM_DECLARE_IDENTITY(UTimer, CmObject)
public:
    UTimer(CmObject* target, int32_t timerId, uint32_t intervalMs);
    // A copy fires on a platform timer of its own.
    UTimer(const UTimer& other);
    UTimer& operator=(const UTimer&) = delete;
    UTimer* clone() const override { return new UTimer(*this); }

    int32_t receiveMessage(FMessage*) override { return 0; }
    bool isInstalled() const { return platformTimer != 0; }
    CmObject* getTarget() const { return target; }
    int32_t getTimerId() const { return timerId; }
    uint32_t getInterval() const { return interval; }

protected:
    ~UTimer() override;

private:
    void install();

    CmObject* target;
    int32_t timerId;
    uint32_t interval;
    uint32_t platformTimer = 0;
};

// Releases the caller's timer through the controller.
void destroyTimer(UTimer* timer);
