#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fuid.h"

#include <cstdint>

class FStream;

// The component category under which compression engines are registered.
inline constexpr const char* kCompressionEngineCategory = "Compression Engine";

// Makes compressed data on a destination stream. Not reference counted: the
// one who creates it deletes it. One thread at a time.
class ICompressor
{
public:
    virtual ~ICompressor() = default;
    // quality runs from 0 to 1; the destination is not owned.
    virtual bool begin(FStream* destination, float quality) = 0;
    // True when all n bytes were taken.
    virtual bool write(const void* data, int64_t n) = 0;
    // Writes out everything pending and finishes the compressed data.
    virtual bool end() = 0;
};

// Reads compressed data from a source stream. Owned like the compressor.
class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    // The source is not owned.
    virtual bool begin(FStream* source) = 0;
    // Bytes produced: fewer than n at the end of the data, 0 after it, and
    // negative when the data is corrupt or cut short.
    virtual int32_t read(void* buffer, int64_t n) = 0;
    virtual bool end() = 0;
    virtual bool canSeek() { return false; }
    virtual int64_t seek(int64_t /*position*/, int32_t /*mode*/) { return -1; }
};

// The base of compression engine components. An engine makes compressor and
// decompressor objects; the base makes none. Engines are reference counted
// and may be used from any one thread at a time.
class FCompressionEngine : public CmObject
{
public:
    // The flags that the engine search asks for.
    static constexpr int32_t kDefaultFlags = 1;

    FCompressionEngine() = default;
    FCompressionEngine(const FCompressionEngine&) = default;

    // A new compressor or decompressor for the caller, or null.
    virtual ICompressor* createCompressor() { return nullptr; }
    virtual IDecompressor* createDecompressor() { return nullptr; }
    // Fills in the engine's component class id; leaves it alone in the base.
    virtual void getClassID(FUID& /*classId*/) const {}
    virtual int32_t getFlags() const { return kDefaultFlags; }
    // Hooks no engine of the system fills.
    virtual void setOption(CmObject* /*option*/) {}
    virtual void reset() {}

    CM_DECLARE_CLASS(FCompressionEngine, CmObject)
};
