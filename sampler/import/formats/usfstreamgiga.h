#pragma once
#include "sampler/import/core/usfstream.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Reads one wave of a GigaStudio file: plain 16- or 24-bit frames, or the
// format's compressed blocks (per channel plain 16-bit samples or 8-bit second
// differences) decoded into 16-bit frames. A compressed wave decodes in order;
// a read elsewhere decodes forward from the wave's start. Compressed waves of
// more than two channels and blocks of more than kBlockBytes data bytes are
// refused. One thread at a time.
class UsfStreamGiga : public UsfStream
{
public:
    static constexpr int32_t kBlockBytes = 8192;
    static constexpr int32_t kConvertBytes = 4096;

    UsfStreamGiga() = default;
    ~UsfStreamGiga() override;

    // Keeps a file already open. blockSize: frames per compressed block, 0 for
    // plain data. False when the file cannot be read as this wave.
    bool openFile(const char* path, int64_t dataOffset, int32_t blockSize);
    bool isOpen() const { return file != nullptr; }
    // The frames really read.
    int32_t ReadShorts(int16_t* buffer, int32_t frames) override;
    // -1 for a compressed wave: the base reads 16-bit frames and converts.
    int32_t ReadFloats(float* buffer, int32_t frames) override;

private:
    // Positions the file for the stream position of a plain wave.
    bool followPlain();
    // Decodes up to frames frames from the current block onward; answers the
    // frames decoded.
    int32_t decode(int16_t* out, int32_t frames);
    bool readBlockHeader();
    // Back to the wave's first block.
    bool rewind();
    int16_t decodeByte(int32_t channel);
    int16_t takeShort();

    int64_t dataOffset = 0;
    int32_t blockSize = 0;
    int64_t fileFrame = 0;
    FILE* file = nullptr;
    std::unique_ptr<uint8_t[]> convert;
    uint8_t block[kBlockBytes] = {};
    const uint8_t* readPointer = block;
    int32_t bytesLeft = 0;
    int32_t compressed[2] = {};
    int32_t blockMode = 0;
    int16_t value[2] = {};
    int16_t negDiff[2] = {};
    bool broken = false;
};
