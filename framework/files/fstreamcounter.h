#pragma once
#include "framework/files/fstream.h"

#include <cstdint>

// Stores nothing: counts what is written and keeps the highest position
// reached, to measure the size of some output.
class FStreamCounter : public FStream
{
public:
    FStreamCounter() = default;
    FStreamCounter(const FStreamCounter& other) = default;

    using FStream::seek;
    using FStream::tell;
    int64_t tell() override { return position; }
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t readRaw(void* /*buffer*/, int64_t /*n*/) override { return 0; }
    int64_t writeRaw(const void* buffer, int64_t n) override;

    void rewind() override
    {
        size = 0;
        position = 0;
    }

    int32_t getSize() const { return int32_t(size); }

    CM_DECLARE_CLASS(FStreamCounter, FStream)

    int64_t size = 0;
    int64_t position = 0;
};
