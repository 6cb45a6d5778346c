/*
 * Reads a raw device through one 4 KB cache block and presents only user data, so positions and
 * capacity leave out the extra bytes of raw CD sectors. Open checks the block size and works out
 * the capacity, Read splits a request at cache block borders, and loadBlock fills the cache either
 * directly or sector by sector. The device search uses the same block size rule and records each
 * device's first bytes in a linked list of UsfDisk.
 */
#include "sampler/import/core/usfdatadisk.h"

#include "platform/rawdisk/rawdisk.h"
#include "sampler/import/core/usfdisk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

struct UsfDataDisk::Opened
{
    std::unique_ptr<platform::rawdisk::Device> device;
};

UsfDataDisk::UsfDataDisk()
    : cache(std::make_unique<char[]>(kCacheBytes))
{
}

UsfDataDisk::~UsfDataDisk()
{
    Close();
}

// 2352 gives 2048, since 2048 + 16 fits in the sector; 520 gives 0, since 512 + 16 does not.
uint32_t UsfDataDisk::usableBlockSize(uint32_t bytes)
{
    uint32_t usable = bytes / 512 * 512;
    // The user data of a raw sector follows its 16-byte sync and header; a
    // cache block must hold whole sectors.
    if (usable < 512 || (bytes % 512 != 0 && (usable + 16 > bytes || usable > kCacheBytes)))
        return 0;
    return usable;
}

bool UsfDataDisk::Open(const char* deviceName)
{
    Close();
    if (deviceName == nullptr || !platform::rawdisk::isValidDeviceName(deviceName))
        return false;
    auto opened = platform::rawdisk::backend().open(deviceName);
    if (!opened)
        return false;
    uint32_t usable = usableBlockSize(opened->blockSize());
    // Keeps the product of blocks and usable bytes within int64_t.
    if (usable == 0 || opened->blockCount() > uint64_t(std::numeric_limits<int64_t>::max()) / usable)
        return false;
    // Close leaves the name alone, which Eject relies on after closing.
    std::snprintf(name, sizeof name, "%s", deviceName);
    blockSize = opened->blockSize();
    capacity = static_cast<int64_t>(opened->blockCount() * usable);
    device = std::make_unique<Opened>();
    device->device = std::move(opened);
    // Only raw sectors need this buffer, for cutting out their user data.
    if (blockSize % 512 != 0)
        sector = std::make_unique<char[]>(blockSize);
    return true;
}

void UsfDataDisk::Close()
{
    device.reset();
    sector.reset();
    cachedBlock = -1;
    cachedValid = false;
    devicePosition = 0;
}

void UsfDataDisk::Eject()
{
    // Must be noted before Close drops the device; the eject request then comes after the device
    // is closed.
    bool open = static_cast<bool>(device);
    Close();
    if (open && platform::rawdisk::backend().isOptical(name))
        platform::rawdisk::backend().eject(name);
}

// Blocks count from 1: position 5000 lies in block 2 at offset 904. The number is stored before
// reading, so a block that failed is not tried again until another block is loaded or the device
// is reopened.
bool UsfDataDisk::loadBlock(int64_t number)
{
    std::memset(cache.get(), 0, kCacheBytes);
    cachedBlock = number;
    cachedValid = false;
    auto* dev = device->device.get();
    if (blockSize % 512 == 0) {
        int64_t got = dev->readAt(static_cast<uint64_t>((number - 1) * kCacheBytes), cache.get(), kCacheBytes);
        // The device's last block may end inside the cache block.
        int64_t want = std::min<int64_t>(kCacheBytes, capacity - (number - 1) * kCacheBytes);
        cachedValid = got >= want;
        return cachedValid;
    }
    // For 2352-byte sectors a cache block holds two. Block 3 starts with sector 4, read at device
    // byte 4 * 2352 = 9408, and its user data lands at cache offset 0; sector 5 follows at 2048.
    uint32_t usable = usableBlockSize(blockSize);
    int64_t sectors = kCacheBytes / usable;
    int64_t first = (number - 1) * sectors;
    for (int64_t s = 0; s < sectors; ++s) {
        if ((first + s) * usable >= capacity)
            break;
        int64_t got = dev->readAt(static_cast<uint64_t>((first + s) * blockSize), sector.get(), blockSize);
        if (got != static_cast<int64_t>(blockSize))
            return false;
        std::memcpy(cache.get() + s * usable, sector.get() + 16, usable);
    }
    cachedValid = true;
    return true;
}

bool UsfDataDisk::Read(void* buffer, int64_t bytes)
{
    // Comparing with the bytes left avoids an overflowing sum and refuses an oversized request
    // before anything is copied.
    if (!device || bytes < 0 || devicePosition < 0 || devicePosition > capacity || bytes > capacity - devicePosition)
        return false;
    auto* out = static_cast<char*>(buffer);
    while (bytes > 0) {
        int64_t number = devicePosition / kCacheBytes + 1;
        if (number != cachedBlock && !loadBlock(number))
            return false;
        if (!cachedValid)
            return false;
        int64_t offset = devicePosition % kCacheBytes;
        int64_t piece = std::min<int64_t>(bytes, kCacheBytes - offset);
        std::memcpy(out, cache.get() + offset, static_cast<size_t>(piece));
        out += piece;
        bytes -= piece;
        devicePosition += piece;
    }
    return true;
}

void UsfDataDisk::scanDevices(UsfDisk*& list, int32_t headerLength)
{
    auto& backend = platform::rawdisk::backend();
    for (const auto& deviceName : backend.deviceNames()) {
        auto dev = backend.open(deviceName);
        if (!dev)
            continue;
        uint32_t bytes = dev->blockSize();
        uint32_t usable = usableBlockSize(bytes);
        if (usable == 0 || dev->blockCount() == 0 || dev->blockCount() > uint64_t(kLargestDevice / usable))
            continue;
        UsfDisk** tail = &list;
        UsfDisk* known = nullptr;
        // The walk goes on past a match, so tail ends at the last null link, or at list itself
        // when it is empty, ready for appending.
        for (; *tail != nullptr; tail = &(*tail)->next) {
            if (std::strcmp((*tail)->name(), deviceName.c_str()) == 0)
                known = *tail;
        }
        std::vector<char> first(bytes);
        if (dev->readAt(0, first.data(), bytes) != static_cast<int64_t>(bytes))
            continue;
        // Raw sectors start with 16 bytes that are not user data, so the header copy begins after
        // them.
        int32_t skip = bytes % 512 == 0 ? 0 : 16;
        int32_t length = std::clamp<int32_t>(headerLength, 0, static_cast<int32_t>(usable));
        // A known device keeps its place in the list; its header is refreshed.
        if (known != nullptr) {
            known->setHeader(first.data() + skip, length);
            continue;
        }
        auto* disk = new UsfDisk(deviceName.c_str());
        disk->setHeader(first.data() + skip, length);
        *tail = disk;
    }
}
