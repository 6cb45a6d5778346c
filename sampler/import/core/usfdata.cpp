#include "sampler/import/core/usfdata.h"

#include "platform/fs/regularfile.h"
#include "platform/rawdisk/rawdisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

UsfData::~UsfData() = default;

bool UsfData::openSource(const char* name)
{
    position = 0;
    return Open(name);
}

bool UsfData::markOwned()
{
    bool was = owned;
    owned = true;
    return was;
}

void UsfData::setOrigin(int64_t offset)
{
    origin = offset;
    position = offset + (imageOffset ? kImageOffset : 0);
    Seek(position);
}

void UsfData::seekTo(int64_t p)
{
    position = p + origin + (imageOffset ? kImageOffset : 0);
    Seek(position);
}

void UsfData::seekAbsolute(int64_t p)
{
    position = p;
    Seek(position);
}

void UsfData::swapItems(void* bytes, int32_t itemSize, int64_t count)
{
    if (itemSize <= 1 || itemSize > 16)
        return;
    auto* p = static_cast<uint8_t*>(bytes);
    for (int64_t i = 0; i < count; ++i, p += itemSize)
        std::reverse(p, p + itemSize);
}

bool UsfData::readItems(void* buffer, int32_t itemSize, int64_t count)
{
    if (itemSize <= 0 || count < 0 || count > std::numeric_limits<int64_t>::max() / itemSize)
        return false;
    int64_t bytes = itemSize * count;
    bool ok;
    if (chain.empty()) {
        position += bytes;
        ok = Read(buffer, bytes);
    } else {
        ok = readChained(static_cast<char*>(buffer), bytes);
    }
    if (!ok)
        return false;
    if (swapped)
        swapItems(buffer, itemSize, count);
    return true;
}

bool UsfData::readItemsAt(int64_t p, void* buffer, int32_t itemSize, int64_t count)
{
    seekTo(p);
    return readItems(buffer, itemSize, count);
}

bool UsfData::readItemsDirect(int64_t p, void* buffer, int32_t itemSize, int64_t count)
{
    if (itemSize <= 0 || count < 0 || count > std::numeric_limits<int64_t>::max() / itemSize)
        return false;
    seekTo(p);
    int64_t bytes = itemSize * count;
    if (!Read(buffer, bytes))
        return false;
    if (swapped)
        swapItems(buffer, itemSize, count);
    position += bytes;
    return true;
}

bool UsfData::readString(char* buffer, int32_t length, int32_t capacity)
{
    if (buffer == nullptr || capacity <= 0)
        return false;
    if (length >= 1) {
        if (length >= capacity)
            return false;
        bool ok = readItems(buffer, 1, length);
        buffer[ok ? length : 0] = 0;
        return ok;
    }
    for (int32_t i = 0;; ++i) {
        if (i == capacity - 1) {
            buffer[i] = 0;
            return true;
        }
        if (!readItems(buffer + i, 1, 1)) {
            buffer[i] = 0;
            return false;
        }
        if (buffer[i] == 0)
            return true;
    }
}

int8_t UsfData::readByte()
{
    int8_t value = 0;
    return readByteChecked(value) ? value : 0;
}

bool UsfData::readByteChecked(int8_t& value)
{
    char c = 0;
    if (!Read(&c, 1)) {
        value = 0;
        return false;
    }
    value = static_cast<int8_t>(c);
    return true;
}

void UsfData::setChain(int64_t start, int64_t area)
{
    chainStart = start;
    dataArea = area;
    cachedStep = -1;
    cachedCluster = -1;
}

void UsfData::clearChain()
{
    chain.clear();
    cachedStep = -1;
    cachedCluster = -1;
}

bool UsfData::loadChain(int64_t p, int32_t entries, int32_t bytesPerCluster)
{
    clearChain();
    clusterSize = bytesPerCluster;
    // A 16-bit chain has at most 65536 links.
    if (entries <= 0 || entries > 65536 || bytesPerCluster <= 0)
        return false;
    std::vector<uint16_t> links(static_cast<size_t>(entries));
    if (!readItemsDirect(p, links.data(), 2, entries))
        return false;
    chain = std::move(links);
    return true;
}

bool UsfData::mapChained(int64_t p, int64_t& device, int64_t& piece)
{
    if (clusterSize <= 0 || p < chainStart || p < dataArea || chainStart < dataArea)
        return false;
    const auto entries = static_cast<int64_t>(chain.size());
    int64_t step = (p - chainStart) / clusterSize;
    // A file cannot span more clusters than the chain has links.
    if (step >= entries)
        return false;
    if (step != cachedStep) {
        int64_t cluster = (chainStart - dataArea) / clusterSize;
        int64_t walked = 0;
        // Going on from the cached step costs nothing more than restarting.
        if (cachedStep >= 0 && step > cachedStep) {
            cluster = cachedCluster;
            walked = cachedStep;
        }
        for (; walked < step; ++walked) {
            if (cluster < 0 || cluster + 2 >= entries)
                return false;
            uint16_t link = chain[static_cast<size_t>(cluster + 2)];
            if (link >= 0xFFF0)
                cluster = cluster + 1;
            else if (link >= 2)
                cluster = link - 2;
            else
                return false;
        }
        if (cluster < 0 || cluster + 2 >= entries)
            return false;
        cachedStep = step;
        cachedCluster = cluster;
    }
    int64_t offset = (p - dataArea) % clusterSize;
    device = dataArea + int64_t(clusterSize) * cachedCluster + offset;
    piece = clusterSize - offset;
    return true;
}

bool UsfData::readChained(char* buffer, int64_t bytes)
{
    while (bytes > 0) {
        int64_t device = 0;
        int64_t piece = 0;
        if (!mapChained(position, device, piece))
            return false;
        piece = std::min(piece, bytes);
        Seek(device);
        if (!Read(buffer, piece))
            return false;
        position += piece;
        buffer += piece;
        bytes -= piece;
    }
    return true;
}

// ---- file source

UsfDataFile::~UsfDataFile()
{
    Close();
}

bool UsfDataFile::Open(const char* path)
{
    if (!block)
        block = std::make_unique<char[]>(static_cast<size_t>(blockSize));
    Close();
    size = 0;
    if (path == nullptr)
        return false;
    struct stat st{};
    int descriptor = platform::fs::openRegularFile(path, O_RDONLY, &st);
    if (descriptor < 0)
        return false;
    fd = descriptor;
    size = st.st_size;
    return true;
}

void UsfDataFile::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    cachedBlock = -1;
    valid = 0;
    devicePosition = 0;
}

void UsfDataFile::SetBlockSize(int32_t bytes)
{
    if (bytes < 4096 || bytes > 65536 || bytes == blockSize || fd >= 0)
        return;
    blockSize = bytes;
    block.reset();
}

bool UsfDataFile::Read(void* buffer, int64_t bytes)
{
    if (fd < 0 || bytes < 0)
        return false;
    auto* out = static_cast<char*>(buffer);
    while (bytes > 0) {
        if (devicePosition < 0)
            return false;
        int64_t b = devicePosition / blockSize;
        if (b != cachedBlock) {
            ssize_t n;
            do
                n = ::pread(fd, block.get(), static_cast<size_t>(blockSize), static_cast<off_t>(b * blockSize));
            while (n < 0 && errno == EINTR);
            cachedBlock = n < 0 ? -1 : b;
            valid = n < 0 ? 0 : static_cast<int32_t>(n);
            if (n < 0)
                return false;
        }
        int64_t offset = devicePosition - b * blockSize;
        if (offset >= valid)
            return false;
        int64_t piece = std::min<int64_t>(bytes, valid - offset);
        std::memcpy(out, block.get() + offset, static_cast<size_t>(piece));
        out += piece;
        bytes -= piece;
        devicePosition += piece;
    }
    return true;
}

// ---- disk source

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
    if (usable == 0 || opened->blockCount() > uint64_t(std::numeric_limits<int64_t>::max()) / usable)
        return false;
    std::snprintf(name, sizeof name, "%s", deviceName);
    blockSize = opened->blockSize();
    capacity = static_cast<int64_t>(opened->blockCount() * usable);
    device = std::make_unique<Opened>();
    device->device = std::move(opened);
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
    bool open = static_cast<bool>(device);
    Close();
    if (open && platform::rawdisk::backend().isOptical(name))
        platform::rawdisk::backend().eject(name);
}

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
        for (; *tail != nullptr; tail = &(*tail)->next) {
            if (std::strcmp((*tail)->name(), deviceName.c_str()) == 0)
                known = *tail;
        }
        std::vector<char> first(bytes);
        if (dev->readAt(0, first.data(), bytes) != static_cast<int64_t>(bytes))
            continue;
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

// ---- device record

UsfDisk::UsfDisk(const char* text)
{
    size_t length = text == nullptr ? 0 : std::strlen(text);
    deviceName = std::make_unique<char[]>(length + 1);
    if (length > 0)
        std::memcpy(deviceName.get(), text, length);
    deviceName[length] = 0;
}

UsfDisk::~UsfDisk()
{
    // The list's successors go with it, as a loop so long lists cannot overflow.
    UsfDisk* rest = next;
    next = nullptr;
    while (rest != nullptr) {
        UsfDisk* after = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

void UsfDisk::setHeader(const void* bytes, int32_t length)
{
    header.reset();
    headerLength = 0;
    if (bytes == nullptr || length <= 0)
        return;
    header = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
    std::memcpy(header.get(), bytes, static_cast<size_t>(length));
    headerLength = length;
}

// ---- memory source

UsfDataMemory::UsfDataMemory(const void* data, size_t length)
    : bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length)
{
}

bool UsfDataMemory::Read(void* buffer, int64_t n)
{
    if (n < 0 || devicePosition < 0 || devicePosition > GetSize() || n > GetSize() - devicePosition)
        return false;
    if (n > 0)
        std::memcpy(buffer, bytes.data() + devicePosition, static_cast<size_t>(n));
    devicePosition += n;
    return true;
}
