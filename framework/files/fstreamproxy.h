#pragma once
#include "framework/files/fstream.h"

#include <cstdint>

// A window onto another stream from a start offset, for a length (0 or less:
// to the inner stream's end). Each proxy keeps its own position and places the
// inner stream before every transfer, so several may share one inner stream.
// Holds no reference: the creator keeps the inner stream alive.
class FStreamProxy : public FStream
{
public:
    FStreamProxy(FStream* inner = nullptr, int64_t start = 0, int64_t length = 0, int32_t openFlags = 0);
    FStreamProxy(const FStreamProxy& other) = default;

    using FStream::seek;
    using FStream::tell;
    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t writeRaw(const void* buffer, int64_t n) override;
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t tell() override;

    void rewind() override { innerPosition = start; }
    void flush() override;

    FStream* getInnerStream() const { return inner; }
    int64_t getStart() const { return start; }
    int64_t getLength() const { return length; }
    int32_t getOpenFlags() const { return openFlags; }

    CM_DECLARE_CLASS(FStreamProxy, FStream)

    template <class Transfer>
    int64_t transfer(int64_t n, Transfer call);

    FStream* inner;
    int64_t start;
    int64_t innerPosition;
    int64_t length;
    int32_t openFlags;
};
