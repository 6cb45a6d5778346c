/*
 * Drives a Device from a script, without a thread of its own. startIO() resets the frame position,
 * and cycle() stamps that position and the current clock before it hands both to runCycle().
 * Property changes go through change(), which stores the value before it notifies the listeners.
 */
#include "platform/audio/scripteddevice.h"

#include "platform/sys/clock.h"

namespace platform::audio {

ScriptedDevice::ScriptedDevice(const Script& s)
    : Device(s.name.c_str(), s.manufacturer.c_str(), s.transport, s.inputs, s.outputs, s.rate, s.minFrames,
             s.maxFrames, s.frames),
      script(s)
{
    defineValue(Scope::Global, prop::kAlive, uint32_t(s.alive ? 1 : 0));
    if (s.unreadableFrameRange)
        undefine(Scope::Global, prop::kBufferFrameRange);
}

int32_t ScriptedDevice::startIO()
{
    if (script.refuseStart)
        return kDeviceFailed;
    ++startCount;
    frameCount = 0;
    // Extra buffers repeat the last one's shape and storage.
    BufferList& out = outputList();
    // An empty list has no last buffer to copy. One reported buffer with extraOutputBuffers 1
    // becomes two that share one data pointer.
    for (uint32_t i = 0; i < script.extraOutputBuffers && out.count > 0 && out.count < BufferList::kMaxBuffers; ++i) {
        out.buffers[out.count] = out.buffers[out.count - 1];
        ++out.count;
    }
    return kNoError;
}

bool ScriptedDevice::cycle()
{
    if (!isRunning())
        return false;
    TimeStamp now;
    now.hostNanos = platform::sys::currentClock().nowNanos();
    now.sampleTime = double(frameCount);
    runCycle(now);
    // Advanced after the run, so 512-frame cycles are stamped 0, 512, 1024.
    frameCount += cycleFrames();
    ++cycleCount;
    return true;
}

void ScriptedDevice::change(Scope scope, uint32_t property, const void* data, uint32_t size)
{
    uint32_t have = 0;
    bool writable = false;
    // A property that cannot be queried is defined read-only; others keep their writability.
    if (getPropertyInfo(scope, property, have, writable) != kNoError)
        writable = false;
    define(scope, property, data, size, writable);
    notify(scope, property);
}

void ScriptedDevice::setAlive(bool on)
{
    uint32_t alive = on ? 1 : 0;
    change(Scope::Global, prop::kAlive, &alive, 4);
}

} // namespace platform::audio
