#pragma once
#include "sampler/import/core/usfdata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes held in memory, for tests and fuzzers and for blobs an importer has
// already read.
class UsfDataMemory : public UsfData
{
public:
    UsfDataMemory(const void* bytes, size_t length);
    bool Open(const char*) override { return true; }
    int64_t GetSize() override { return static_cast<int64_t>(bytes.size()); }
    void Skip(int64_t n) override { devicePosition += n; }
    void Seek(int64_t p) override { devicePosition = p; }
    bool Read(void* buffer, int64_t n) override;

private:
    std::vector<uint8_t> bytes;
    int64_t devicePosition = 0;
};
