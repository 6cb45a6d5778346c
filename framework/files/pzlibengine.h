#pragma once
#include "framework/files/fcompressionengine.h"

#include <cstdint>
#include <memory>

class CmBuffer;

// The zlib compression engine: standard zlib streams (deflate data in the
// zlib wrapper) made and read through the system's zlib in 64 KB blocks. A
// component of the category "Compression Engine" named "Zlib Compressor";
// answers the class name of its base. Compressors and decompressors belong to
// one thread at a time.
class PZlibEngine : public FCompressionEngine
{
public:
    static constexpr FUID kClassId { 0x443752F1, 0x5680439C, 0xAC5CB48A, 0x13A8D6DE };
    static constexpr const char* kComponentName = "Zlib Compressor";

    PZlibEngine() = default;
    PZlibEngine(const PZlibEngine&) = default;

    ICompressor* createCompressor() override;
    IDecompressor* createDecompressor() override;
    void getClassID(FUID& classId) const override { classId = kClassId; }
    PZlibEngine* clone() const override { return new PZlibEngine(*this); }

    // Adds the engine to the component registry of the process, once per
    // registry; false when there is no registry.
    static bool registerComponent();
};

// Compresses at level quality × 9 (truncated) into a 65536-byte block that is
// written to the destination whenever it is full.
class PZLibComp final : public ICompressor
{
public:
    static constexpr int32_t kBlockSize = 65536;

    PZLibComp();
    ~PZLibComp() override;

    bool begin(FStream* destination, float quality) override;
    // False when zlib refuses the data or the destination takes less than a block.
    bool write(const void* data, int64_t n) override;
    bool end() override;

private:
    bool flushBlock(int64_t n);

    struct State;
    std::unique_ptr<State> state;
    CmBuffer* output;
    FStream* destination = nullptr;
    bool started = false;
    bool failed = false;
};

// Inflates from the source, read in blocks of 65536 bytes. Data that ends
// before the zlib stream does, or that zlib refuses, fails the read.
class PZLibDecomp final : public IDecompressor
{
public:
    static constexpr int32_t kBlockSize = 65536;

    PZLibDecomp();
    ~PZLibDecomp() override;

    bool begin(FStream* source) override;
    int32_t read(void* buffer, int64_t n) override;
    bool end() override;

private:
    bool refill();

    struct State;
    std::unique_ptr<State> state;
    FStream* source = nullptr;
    CmBuffer* input;
    bool started = false;
    bool finished = false;
    bool failed = false;
};
