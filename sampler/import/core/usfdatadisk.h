#pragma once
#include "sampler/import/core/usfdata.h"

#include <cstdint>
#include <memory>

class UsfDisk;

// A raw device of platform/rawdisk read in 4 KB blocks; raw CD sectors (2352
// bytes) are unwrapped to their 2048 bytes of user data.
class UsfDataDisk : public UsfData
{
public:
    static constexpr int32_t kCacheBytes = 4096;
    // Devices larger than this are not offered (fixed disks).
    static constexpr int64_t kLargestDevice = int64_t(1) << 31;

    UsfDataDisk();
    ~UsfDataDisk() override;
    void Eject() override;
    bool Open(const char* name) override;
    void Close() override;
    int64_t GetSize() override { return capacity; }
    void Skip(int64_t bytes) override { devicePosition += bytes; }
    void Seek(int64_t p) override { devicePosition = p; }
    // False when any byte lies past the capacity or a sector could not be read.
    bool Read(void* buffer, int64_t bytes) override;

    uint32_t getBlockSize() const { return blockSize; }
    // The block size rounded down to a multiple of 512; 0 when unusable.
    static uint32_t usableBlockSize(uint32_t blockSize);
    // Adds a record to the list (headed by list) for every device of at most
    // 2 GiB that is missing from it, with its first headerLength bytes of
    // user data, and refreshes the header of those already there. Devices that
    // cannot be opened are skipped (their records stay).
    static void scanDevices(UsfDisk*& list, int32_t headerLength);

private:
    bool loadBlock(int64_t number);

    struct Opened;
    std::unique_ptr<Opened> device;
    char name[32] = {};
    int64_t capacity = 0;
    uint32_t blockSize = 0;
    int64_t cachedBlock = -1;
    bool cachedValid = false;
    int64_t devicePosition = 0;
    std::unique_ptr<char[]> cache;
    std::unique_ptr<char[]> sector;
};
