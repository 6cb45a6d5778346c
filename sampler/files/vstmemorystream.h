#pragma once
#include "sampler/files/vstfilestream.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <memory>

// The file-stream interface over a memory block: an owned block that grows as
// it is written (chunk bodies, clipboard data), or a caller's block worked on
// in place, which never grows (writes stop at its end; a const block refuses
// writes). A failed growth frees the block and fails the stream for good.
// Gaps left by seeking past the end read as zeros. One thread at a time.
class VstMemoryStream : public VstFileStream
{
public:
    static constexpr int64_t kDefaultGrowth = 16384;

    // An empty owned stream with room for reserve bytes.
    explicit VstMemoryStream(int64_t reserve = 0);
    VstMemoryStream(void* data, int64_t size);
    VstMemoryStream(const void* data, int64_t size);
    ~VstMemoryStream() override;

    bool open(int32_t /*mode*/) override { return !failed; }
    bool close() override { return !failed; }
    void discard() override { }
    int64_t tell() override { return position; }
    void rewind() override { position = 0; }
    // Never fails for a target of 0 or more (a later write extends the
    // size); a negative target answers -1 and leaves the position.
    int64_t seek(int64_t offset, int32_t whence) override;
    bool flush() override { return !failed; }
    // Cuts or extends (with zeros) the content; an owned block grows.
    bool setSize(int64_t size) override;
    int64_t getSize() override { return size; }
    int64_t read(void* data, int64_t count) override;
    // The bytes up to the line's end straight from the block (a bank's
    // programs read their quick controls' names and paths this way).
    int32_t readLine(char* buffer, int32_t max) override;
    // Typed reads straight from the block: a bank's zones read hundreds of
    // fields each.
    // The typed reads without a virtual call, for readers that know the stream.
    template <typename T> bool get(T& value) { return take(value); }
    bool readInt8(int8_t& value) override { return take(value); }
    bool readUInt8(uint8_t& value) override { return take(value); }
    bool readInt64(int64_t& value) override { return take(value); }
    bool readInt32(int32_t& value) override { return take(value); }
    bool readUInt32(uint32_t& value) override { return take(value); }
    bool readInt16(int16_t& value) override { return take(value); }
    bool readUInt16(uint16_t& value) override { return take(value); }
    bool readFloat(float& value) override { return take(value); }
    bool readDouble(double& value) override { return take(value); }
    int64_t write(const void* data, int64_t count) override;
    bool isOpen() const override { return !failed; }
    void setBuffered(bool /*on*/) override { }
    void setGrowth(int64_t step) override { growth = step > 0 ? step : kDefaultGrowth; }
    int64_t getGrowth() const override { return growth; }

    uint8_t* getData() const { return data; }
    // The next count bytes of a stream, which moves past them: straight from
    // the block of a memory stream, otherwise read into spare (a chunk in a
    // chunk in memory is read where it lies). Null when the stream holds
    // fewer bytes or spare cannot grow.
    static const uint8_t* takeBytes(VstFileStream& stream, int64_t count, std::unique_ptr<uint8_t[]>& spare);
    // The next count bytes where they lie, the stream moving past them; null,
    // with nothing taken, when the block does not hold them all.
    const uint8_t* takeInPlace(int64_t count)
    {
        if (failed || !data || count <= 0 || position < 0 || position > size - count)
            return nullptr;
        const uint8_t* at = data + position;
        position += count;
        return at;
    }
    int64_t getCapacity() const { return capacity; }
    bool hasFailed() const { return failed; }

    CM_DECLARE_IDENTITY(VstMemoryStream, VstFileStream)

private:
    template <typename T> bool take(T& value)
    {
        constexpr int64_t n = int64_t(sizeof(T));
        // The rare short or failed read goes the general way.
        if (failed || !data || position < 0 || position > size - n)
            return readSwapped(&value, int32_t(n));
        using Bits = std::conditional_t<n == 8, uint64_t,
                                        std::conditional_t<n == 4, uint32_t, std::conditional_t<n == 2, uint16_t, uint8_t>>>;
        Bits bits;
        std::memcpy(&bits, data + position, sizeof bits);
        if (bigEndian != 0) {
            if constexpr (n == 8)
                bits = __builtin_bswap64(bits);
            else if constexpr (n == 4)
                bits = __builtin_bswap32(bits);
            else if constexpr (n == 2)
                bits = __builtin_bswap16(bits);
        }
        std::memcpy(&value, &bits, sizeof value);
        position += n;
        return true;
    }
    // Room for at least n bytes; false (and the stream failed) when it cannot be had.
    bool reserve(int64_t n);

    uint8_t* data = nullptr;
    int64_t capacity = 0;
    bool owns = true;
    bool readOnly = false;
    bool failed = false;
    int64_t size = 0;
    int64_t position = 0;
    int64_t growth = kDefaultGrowth;
};

// Typed reads of a stream that is most often a memory stream (a chunk read
// from a bank): straight from its block then, through the stream's virtual
// reads otherwise, with the same answers either way.
class VstTypedReader
{
public:
    explicit VstTypedReader(VstFileStream& s)
        : stream(s)
        , memory(cmCast<VstMemoryStream>(&s))
    {
    }
    bool operator()(double& v) { return memory ? memory->get(v) : stream.readDouble(v); }
    bool operator()(float& v) { return memory ? memory->get(v) : stream.readFloat(v); }
    bool operator()(int32_t& v) { return memory ? memory->get(v) : stream.readInt32(v); }
    bool operator()(int16_t& v) { return memory ? memory->get(v) : stream.readInt16(v); }
    // The next count bytes where they lie, taken at once when the stream is
    // a block in memory that holds them all; otherwise null, nothing is
    // taken and the values are read one by one.
    const uint8_t* block(int64_t count) { return memory ? memory->takeInPlace(count) : nullptr; }
    bool isBigEndian() const { return stream.isBigEndian(); }

private:
    VstFileStream& stream;
    VstMemoryStream* memory;
};

// Values decoded one after another from a block that VstTypedReader::block
// took, in the stream's byte order, as its typed reads decode them.
class VstBlockValues
{
public:
    VstBlockValues(const uint8_t* bytes, bool bigEndian)
        : at(bytes)
        , swap(bigEndian)
    {
    }
    template <typename T> T next()
    {
        constexpr size_t n = sizeof(T);
        using Bits = std::conditional_t<n == 8, uint64_t, std::conditional_t<n == 4, uint32_t, uint16_t>>;
        static_assert(n == 8 || n == 4 || n == 2);
        Bits bits;
        std::memcpy(&bits, at, n);
        at += n;
        if (swap) {
            if constexpr (n == 8)
                bits = __builtin_bswap64(bits);
            else if constexpr (n == 4)
                bits = __builtin_bswap32(bits);
            else
                bits = __builtin_bswap16(bits);
        }
        T value;
        std::memcpy(&value, &bits, n);
        return value;
    }

private:
    const uint8_t* at;
    bool swap;
};
