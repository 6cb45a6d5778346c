/*
 * Plain records and codes that pass between driver and host: the asking side fills some fields and
 * the answering side the rest. Channels are described and given buffers by side and number, and a
 * channel's buffer is a pair of halves that the callbacks name as half 0 or 1. Sample counts and
 * time stamps travel as two 32-bit words, with helpers to pack and unpack them. Members start out
 * as zero or null, so a fresh record needs no clearing.
 */
#pragma once
#include <cstdint>

// The records and codes of the player's ASIO-style driver interface, shared by
// the driver and its host.

enum : int32_t {
    kAsioOK = 0,
    kAsioSuccess = 0x3f4847a0, // success of a future call
    kAsioNotPresent = -1000,
    kAsioHWMalfunction = -999,
    kAsioInvalidParameter = -998,
    kAsioNoClock = -995,
    kAsioNoMemory = -994,
};

// Host messages (selectors of the message callback).
enum : int32_t {
    kAsioSelectorSupported = 1,
    kAsioEngineVersion = 2,
    kAsioResetRequest = 3,
    kAsioResyncRequest = 5,
    kAsioSupportsTimeInfo = 7,
    kAsioOverload = 15,
};

enum : int32_t {
    kAsioFutureCanTimeInfo = 10,
    kAsioSampleFloat32LSB = 19,
};

// A 64-bit count as two words.
struct AsioSamples
{
    uint32_t hi = 0;
    uint32_t lo = 0;
};
inline AsioSamples asioSamples(uint64_t v)
{
    return AsioSamples { uint32_t(v >> 32), uint32_t(v) };
}
// The high word weighs 2^32: hi 1 and lo 2 give 4294967298. A double holds whole numbers exactly
// up to 2^53; larger counts are rounded.
inline double asioDouble(const AsioSamples& s)
{
    return double(s.hi) * 4294967296.0 + double(s.lo);
}
using AsioTimeStamp = AsioSamples;

struct AsioDriverInfo
{
    int32_t asioVersion = 0;
    int32_t driverVersion = 0;
    char name[32] = {};
    char errorMessage[124] = {};
    void* sysRef = nullptr;
};

struct AsioClockSource
{
    int32_t index = 0;
    int32_t associatedChannel = 0;
    int32_t associatedGroup = 0;
    int32_t isCurrentSource = 0;
    char name[32] = {};
};

struct AsioChannelInfo
{
    int32_t channel = 0;
    int32_t isInput = 0;
    int32_t isActive = 0;
    int32_t channelGroup = 0;
    int32_t type = 0;
    char name[32] = {};
};

// The asker sets isInput and channelNum; allocateChannel fills in the two half buffers, or leaves
// both null on failure.
struct AsioBufferInfo
{
    int32_t isInput = 0;
    int32_t channelNum = 0;
    void* buffers[2] = {};
};

enum : uint32_t {
    kAsioSystemTimeValid = 1,
    kAsioSamplePositionValid = 2,
    kAsioSampleRateValid = 4,
};

struct AsioTimeInfo
{
    double speed = 0;
    AsioTimeStamp systemTime;
    AsioSamples samplePosition;
    double sampleRate = 0;
    uint32_t flags = 0;
    char reserved[12] = {};
};

struct AsioTimeCode
{
    double speed = 0;
    AsioSamples timeCodeSamples;
    uint32_t flags = 0;
    char future[64] = {};
};

struct AsioTime
{
    int32_t reserved[4] = {};
    AsioTimeInfo timeInfo;
    AsioTimeCode timeCode;
};

struct AsioCallbacks
{
    void (*bufferSwitch)(int32_t half, int32_t directProcess) = nullptr;
    void (*sampleRateDidChange)(double rate) = nullptr;
    intptr_t (*asioMessage)(int32_t selector, int32_t value, void* message, double* opt) = nullptr;
    AsioTime* (*bufferSwitchTimeInfo)(AsioTime* time, int32_t half, int32_t directProcess) = nullptr;
};
