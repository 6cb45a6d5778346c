#pragma once
#include "sampler/import/core/usfdata.h"

#include <cstdint>
#include <memory>

// An ordinary file read through one cached block (32 KB unless set). The file
// is opened read-only without blocking and refused unless it is regular.
class UsfDataFile : public UsfData
{
public:
    static constexpr int32_t kDefaultBlockSize = 32768;

    ~UsfDataFile() override;
    bool Open(const char* path) override;
    void Close() override;
    // 4096 to 65536, only while no file is open.
    void SetBlockSize(int32_t bytes) override;
    int32_t getBlockSize() const { return blockSize; }
    int64_t GetSize() override { return size; }
    void Skip(int64_t bytes) override { devicePosition += bytes; }
    void Seek(int64_t p) override { devicePosition = p; }
    bool Read(void* buffer, int64_t bytes) override;

private:
    int32_t valid = 0;
    int fd = -1;
    std::unique_ptr<char[]> block;
    int64_t cachedBlock = -1;
    int64_t devicePosition = 0;
    int64_t size = 0;
    int32_t blockSize = kDefaultBlockSize;
};
