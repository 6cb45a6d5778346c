#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

#include <cstdint>

class UTimer;

// Timer (period, onTimer): calls onTimer every period until it answers
// anything but a non-zero integer, "kill" or the object goes.
class USTimer : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USTimer)
    explicit USTimer(IScriptEngineContext* context = nullptr);
    USTimer(const USTimer& other);
    ~USTimer() override;
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t id, const FVariant& value) override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;
    int32_t receiveMessage(FMessage* message) override;

    static constexpr const char* kNotAssigned = "Timer::onTimer not assigned!";
    // Stops every running timer (the UI script context goes).
    static void stopAll();
    bool isRunning() const { return timer != nullptr; }
    uint32_t getPeriod() const { return period; }

private:
    void setHandler(int32_t handle);
    void stop();

    IScriptEngineContext* context;
    uint32_t period = 100;
    int32_t onTimer = 0;
    UTimer* timer = nullptr;
};
