/*
 * Runs a script function at intervals. The start method creates a UTimer whose ticks arrive in
 * receiveMessage(), which calls the handler through the script context and stops the timer unless
 * the handler asks to go on. A running timer holds a reference to itself and stands in a shared
 * set, so it keeps ticking when no script holds it; stop() undoes both. The handler is a function
 * handle, retained and released only while its context still exists.
 */
#include "framework/gui/description/ustimer.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uscriptengine.h"
#include "framework/gui/description/uscriptobjectsshared.h"
#include "framework/gui/views/utimer.h"

#include <cmath>
#include <set>

namespace {
constexpr FScriptPropertyInfo kTimerProperties[] = { { 0, "period", 0 }, { 1, "onTimer", 0 } };
constexpr FScriptMethodInfo kTimerMethods[] = { { 0, "start", 0, 0 }, { 1, "kill", 0, 0 } };

// A number as a period: clamped to 0 ... 4294967295 and truncated; 0 for
// anything else.
uint32_t periodOf(const FScriptValue& v)
{
    double d = 0;
    if (v.type & FVariant::kInteger)
        d = double(v.intValue);
    else if (v.type & FVariant::kFloat)
        d = std::isnan(v.floatValue) ? 0.0 : v.floatValue;
    else
        return 0;
    // The clamp precedes the cast because converting a double out of range is undefined: -5 gives
    // 0, 1e12 gives 4294967295.
    d = std::fmin(std::fmax(d, 0.0), 4294967295.0);
    return uint32_t(d);
}

IScriptObject* newScriptTimer(FScriptCall& call)
{
    auto* timer = new USTimer(call.context);
    if (call.count > 0)
        timer->setProperty(0, call.arguments[0]);
    if (call.count > 1 && (call.arguments[1].type & FVariant::kFunction))
        timer->setProperty(1, call.arguments[1]);
    return timer;
}

// The timers that run hold themselves; they all stop when the UI script
// context goes.
std::set<USTimer*>& runningTimers()
{
    static std::set<USTimer*> timers;
    return timers;
}
} // namespace

const FScriptClassInfo USTimer::classInfo = { "Timer", newScriptTimer, 2, kTimerProperties, 2, kTimerMethods };

USTimer::USTimer(IScriptEngineContext* c)
    : context(c)
{
}

USTimer::USTimer(const USTimer& other)
    : FScriptObject(other)
    , context(other.context)
    , period(other.period)
{
    // The copy retains the function for itself and does not start running.
    setHandler(other.onTimer);
}

USTimer::~USTimer()
{
    stop();
    setHandler(0);
}

void USTimer::setHandler(int32_t handle)
{
    // Once the context is gone, the old handle is dropped without a call to it and the new one is
    // not stored.
    bool live = context && UScriptEngine::isLiveContext(context);
    if (onTimer && live)
        context->releaseFunction(onTimer);
    onTimer = live ? handle : 0;
    if (onTimer)
        context->retainFunction(onTimer);
}

void USTimer::stop()
{
    if (!timer)
        return;
    // The member is cleared first, so a nested stop() returns at once. The release() comes last
    // because it may delete this object.
    UTimer* running = timer;
    timer = nullptr;
    destroyTimer(running);
    runningTimers().erase(this);
    release();
}

void USTimer::stopAll()
{
    // Starts again from begin() each round, since stop() erases the timer from the set and may
    // delete it.
    while (!runningTimers().empty())
        (*runningTimers().begin())->stop();
}

int32_t USTimer::getProperty(uint8_t id, FVariant& value)
{
    if (id == 0) {
        value = FVariant(int64_t(period));
        return 0;
    }
    if (id == 1) {
        value.clear();
        if (onTimer) {
            value.type = FVariant::kFunction;
            value.intValue = onTimer;
        }
        return 0;
    }
    return 1;
}

int32_t USTimer::setProperty(uint8_t id, const FVariant& value)
{
    if (id == 0) {
        // A period that comes out as 0, as from 0.5, text or a negative number, is ignored without
        // an error and the earlier one stays.
        if (uint32_t p = periodOf(value))
            period = p;
        return 0;
    }
    if (id == 1) {
        setHandler(value.type & FVariant::kFunction ? int32_t(value.intValue) : 0);
        return 0;
    }
    return 1;
}

int32_t USTimer::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    if (id == 0) {
        // A second start answers 1 without another UTimer or another reference.
        if (timer) {
            *call.result = FVariant(int64_t(1));
            return 0;
        }
        if (!onTimer) {
            call.error = kNotAssigned;
            *call.result = FVariant(int64_t(0));
            return 0;
        }
        timer = gController ? gController->createTimer(this, 0, period) : new UTimer(this, 0, period);
        addRef();
        runningTimers().insert(this);
        *call.result = FVariant(int64_t(1));
        return 0;
    }
    if (id == 1) {
        stop();
        *call.result = FVariant(int64_t(1));
        return 0;
    }
    return 1;
}

int32_t USTimer::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Timer") || !timer)
        return 0;
    // Held for the tick: the handler may kill the timer.
    addRef();
    FScriptValue result;
    // Only a nonzero integer keeps the timer going; no result, a double, a failed call or a lost
    // context stops it.
    bool keep = onTimer && context && UScriptEngine::isLiveContext(context)
        && context->callFunction(onTimer, nullptr, 0, &result) == kResultOk && (result.type & FVariant::kInteger)
        && result.intValue != 0;
    if (!keep)
        stop();
    release();
    return 1;
}
