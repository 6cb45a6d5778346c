#pragma once
#include "framework/files/fcompressionengine.h"
#include "framework/files/fstream.h"

#include <cstdint>

class CmBuffer;
class FMemoryStream;
class IProgressHook;

// A stream that drives a compressor or a decompressor of an engine over an
// inner stream, adding no framing of its own: the inner stream holds exactly
// what the compressor made. Used in one direction only, after beginCompress or
// beginDecompress; a compressing stream finishes its data when it is
// destroyed, so a writer releases it before using the inner stream's bytes.
// Holds a reference on the inner stream and on the engine. One thread at a time.
class FCompressionStream : public FStream
{
public:
    // Without an engine, the first one findEngine offers.
    FCompressionStream(FStream* inner, FCompressionEngine* engine = nullptr);
    // The engine of that component class id, or none; no other is tried.
    FCompressionStream(FStream* inner, const FUID& engineClassId);
    // Compressors and decompressors are not shared between streams: a copy
    // holds the same inner stream and engine but neither of them.
    FCompressionStream(const FCompressionStream& other);
    FCompressionStream& operator=(const FCompressionStream&) = delete;
    ~FCompressionStream() override;

    bool beginCompress(float quality);
    // expectedSize: the number of bytes the data yields, -1 when unknown.
    bool beginDecompress(int64_t expectedSize);

    using FStream::seek;
    using FStream::tell;
    // Negative when the compressed data is corrupt or cut short.
    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t writeRaw(const void* buffer, int64_t n) override;
    // Forward only by reading; a backward target restarts at 0.
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t tell() override { return position; }
    void rewind() override;

    FStream* getInnerStream() const { return inner; }
    FCompressionEngine* getEngine() const { return engine; }
    int64_t getExpectedSize() const { return expectedSize; }

    // The first engine of the category whose flags are exactly the default,
    // with a reference for the caller; null when none qualifies.
    static FCompressionEngine* findEngine();
    static bool isEngineClass(FCompressionEngine* engine, const FUID& classId);
    static bool compressStream(FStream* source, FStream* destination, FCompressionEngine* engine, float quality,
                               IProgressHook* hook);
    static bool decompressStream(FStream* source, FStream* destination, FCompressionEngine* engine,
                                 IProgressHook* hook, int32_t blockSize);
    // Compressed size / source size over the source's first 8 KB; 1 when it
    // cannot be measured. The source is left where the reading stopped.
    static float estimateRatio(FStream* source, FCompressionEngine* engine, float quality);

    static constexpr int32_t kBlockSize = 65536;
    static constexpr int32_t kEstimateBlockSize = 8192;

    CM_DECLARE_CLASS_UNREGISTERED(FCompressionStream, FStream)

    // Reads and drops n bytes; answers the position.
    int64_t skip(int64_t n);

    FStream* inner;
    FCompressionEngine* engine = nullptr;
    ICompressor* compressor = nullptr;
    IDecompressor* decompressor = nullptr;
    int64_t expectedSize = -1;
    int64_t position = 0;
};

// The whole content of a decompressing stream of known size, read into memory
// at once so that it can be read like any memory stream; any other stream is
// offered as it is. The source is not referenced.
class FDecompressedCopy
{
public:
    explicit FDecompressedCopy(FStream* source);
    FDecompressedCopy(const FDecompressedCopy&) = delete;
    FDecompressedCopy& operator=(const FDecompressedCopy&) = delete;
    ~FDecompressedCopy();

    // The memory copy when one was made, else the source. When the data was
    // corrupt the copy is empty.
    FStream* getStream() const;
    bool hasFailed() const { return failed; }

private:
    FStream* source;
    FMemoryStream* memory = nullptr;
    CmBuffer* block = nullptr;
    bool failed = false;
};
