#pragma once
#include "framework/files/fstream.h"

#include <cstdint>

class CmBuffer;

// A stream over the byte buffer of a CmBuffer: the buffer's size is the
// stream's length, its fill position the stream's position. The buffer is not
// owned; a stream without one reads and writes nothing.
class FBufferStream : public FStream
{
public:
    explicit FBufferStream(CmBuffer* buffer = nullptr)
        : buffer(buffer)
    {
    }
    FBufferStream(const FBufferStream& other) = default;

    using FStream::seek;
    using FStream::tell;
    int64_t tell() override;
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t readRaw(void* data, int64_t n) override;
    int64_t writeRaw(const void* data, int64_t n) override;
    void rewind() override;

    CmBuffer* getBuffer() const { return buffer; }

    CM_DECLARE_CLASS(FBufferStream, FStream)

    CmBuffer* buffer;
};
