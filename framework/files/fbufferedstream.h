#pragma once
#include "framework/files/fstream.h"

#include <cstdint>

class CmBuffer;
class CmBufferPool;

// Keeps one block of an inner stream in memory. Read mode serves small reads
// from the cached block (small writes only change the cache); write-back mode
// collects small writes and writes them back when the position leaves the
// block, before a write that would leave a gap in the collected range, on
// flush, and before the inner stream is let go or the stream destroyed.
// Transfers larger than a block pass straight through. Holds a reference on
// the inner stream.
class FBufferedStream : public FStream
{
public:
    FBufferedStream(FStream* inner = nullptr, int32_t blockSize = 0, bool writeBack = false,
                    CmBufferPool* pool = nullptr);
    // Shares the inner stream (with a reference of its own) and starts with an
    // empty block of the same size.
    FBufferedStream(const FBufferedStream& other);
    ~FBufferedStream() override;

    using FStream::seek;
    using FStream::tell;
    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t writeRaw(const void* buffer, int64_t n) override;
    // Seeking from the end is not offered: kSeekEnd answers the position.
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t tell() override { return position; }

    void rewind() override { seek(0, kSeekSet); }
    void flush() override;
    void setProgressHook(IProgressHook* hook) override { progressHook = hook; }

    // Writes pending data back, then takes the new inner stream (or none).
    void setStream(FStream* inner);
    FStream* getInnerStream() const { return inner; }
    bool hasBuffer() const;
    int32_t getBlockSize() const;

    CM_DECLARE_CLASS(FBufferedStream, FStream)

    void dropBlock();
    bool loadBlock();
    int64_t blockIndexOf(int64_t pos) const;
    uint32_t blockSize() const;

    FStream* inner = nullptr;
    CmBuffer* block = nullptr;
    uint32_t dirtyStart = 0;
    int64_t blockIndex = 0;
    int64_t position = 0;
    bool writeBack = false;
    bool dirty = false;
    IProgressHook* progressHook = nullptr;
    CmBufferPool* pool = nullptr;
};

// A sequential read-ahead reader over an inner stream: reads whole blocks and
// serves smaller reads from what is left of the last one. Never writes; seeks
// only from the start or the current position. Holds a reference on the inner
// stream.
class FBlockStreamReader : public FStream
{
public:
    FBlockStreamReader(FStream* inner = nullptr, int32_t blockSize = 0);
    FBlockStreamReader(const FBlockStreamReader& other);
    ~FBlockStreamReader() override;

    using FStream::seek;
    using FStream::tell;
    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t tell() override { return position; }
    int64_t writeRaw(const void* /*buffer*/, int64_t /*n*/) override { return 0; }

    void rewind() override { seek(0, kSeekSet); }
    // Drops what remains buffered and takes the inner stream's position.
    void flush() override;

    CM_DECLARE_CLASS(FBlockStreamReader, FStream)

    FStream* inner = nullptr;
    CmBuffer* buffer = nullptr;
    int64_t position = 0;
    uint32_t consumed = 0;
    uint32_t remaining = 0;
};
