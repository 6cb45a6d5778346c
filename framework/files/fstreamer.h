#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

// Seek modes of every stream.
enum : int32_t {
    kSeekSet = 0,
    kSeekCurrent = 1,
    kSeekEnd = 2,
};

// The raw stream interface by id, for code that knows streams only by interface.
// Answers the result codes of funknown.h.
class IBStream : public FUnknown
{
public:
    virtual int32_t read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual int32_t write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual int32_t seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual int32_t tell(int64_t* pos) = 0;

    static constexpr FUID iid { 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B };

protected:
    ~IBStream() = default;
};

// Typed values to bytes and back over four raw operations of a subclass. The
// byte forms defined here are the contract of every stored and transmitted
// binary format: a clear swap flag gives little-endian bytes on this host, a
// set one big-endian. Each typed operation is exactly one raw call.
// One thread at a time.
class FStreamer
{
public:
    FStreamer() = default;
    FStreamer(const FStreamer&) = default;
    FStreamer& operator=(const FStreamer&) = default;

    // Bytes moved; fewer than n at the end or on failure.
    virtual int64_t readRaw(void* buffer, int64_t n) = 0;
    virtual int64_t writeRaw(const void* buffer, int64_t n) = 0;
    // The new position, negative on failure.
    virtual int64_t seek(int64_t pos, int32_t mode) = 0;
    virtual int64_t tell() = 0;

    int16_t getByteSwap() const { return byteSwap; }
    void setByteSwap(int16_t swap) { byteSwap = swap; }

    bool writeInt8(int8_t value);
    bool readInt8(int8_t& value); // a failed read leaves the value as it was
    bool writeInt8u(uint8_t value);
    bool readInt8u(uint8_t& value);

    // A failed wide read sets the value to zero; consumed bytes stay consumed.
    bool writeInt16(int16_t value);
    bool readInt16(int16_t& value);
    bool writeInt16u(uint16_t value);
    bool readInt16u(uint16_t& value);
    bool writeInt32(int32_t value);
    bool readInt32(int32_t& value);
    bool writeInt32u(uint32_t value);
    bool readInt32u(uint32_t& value);
    bool writeInt64(int64_t value);
    bool readInt64(int64_t& value);
    bool writeInt64u(uint64_t value);
    bool readInt64u(uint64_t& value);
    bool writeFloat(float value);
    bool readFloat(float& value);
    bool writeDouble(double value);
    bool readDouble(double& value);
    // A 16-bit 0 or 1; any nonzero value reads as true.
    bool writeBool(bool value);
    bool readBool(bool& value);

    // Element by element, no count written. A count of 0 or less moves nothing.
    // A failed read zeroes that element and leaves the later ones untouched.
    bool writeInt16Array(const int16_t* values, int32_t count);
    bool readInt16Array(int16_t* values, int32_t count);
    bool writeInt16uArray(const uint16_t* values, int32_t count);
    bool readInt16uArray(uint16_t* values, int32_t count);
    bool writeInt32Array(const int32_t* values, int32_t count);
    bool readInt32Array(int32_t* values, int32_t count);
    bool writeInt32uArray(const uint32_t* values, int32_t count);
    bool readInt32uArray(uint32_t* values, int32_t count);
    bool writeFloatArray(const float* values, int32_t count);
    bool readFloatArray(float* values, int32_t count);
    bool writeInt64Array(const int64_t* values, int32_t count);
    bool readInt64Array(int64_t* values, int32_t count);
    bool writeInt64uArray(const uint64_t* values, int32_t count);
    bool readInt64uArray(uint64_t* values, int32_t count);
    bool writeDoubleArray(const double* values, int32_t count);
    bool readDoubleArray(double* values, int32_t count);

protected:
    ~FStreamer() = default;

    int16_t byteSwap = 0;

private:
    bool writeSwapped(const void* value, int32_t size);
    bool readSwapped(void* value, int32_t size);
};

// Writes or skips one length-prefixed block: a 32-bit length in stream byte
// order, then the block. The length counts the block only, not itself.
class FStreamBlockLength
{
public:
    explicit FStreamBlockLength(FStreamer& streamer)
        : streamer(streamer)
    {
    }

    // Writes the length placeholder; answers that raw write's count.
    int64_t beginWrite();
    // Fills in the length and goes back behind the block; 0 without beginWrite.
    int32_t endWrite();
    // Reads the length (0 when it falls short).
    int32_t beginRead();
    // Skips what the reader left of the block.
    void endRead();

    int64_t getSavedPosition() const { return savedPosition; }

private:
    FStreamer& streamer;
    int64_t savedPosition = -1;
};

// An FStreamer over any object that answers IBStream. Takes no reference: the
// creator keeps the stream alive.
class IBStreamer final : public FStreamer
{
public:
    explicit IBStreamer(IBStream* stream)
        : stream(stream)
    {
    }
    ~IBStreamer() = default;

    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t writeRaw(const void* buffer, int64_t n) override;
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t tell() override;

    IBStream* getStream() const { return stream; }

private:
    IBStream* stream;
};
