/*
 * Turns the raw Seek and Read of a source into item reads with byte reversal, origin offsets and
 * cluster chains. Plain reads take bytes from wherever the device stands and only count them in
 * position, while chained reads map position to a device offset piece by piece and seek before
 * each one. A caller therefore seeks first, then reads. Loading a chain reroutes readItems and
 * readString, but readItemsDirect keeps reading straight from the device. The chain walk remembers
 * its last step, so setChain and the load and clear calls reset that memory.
 */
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
    // Only position is reset; origin, image offset, swapping and a loaded chain carry over to the
    // new source.
    position = 0;
    return Open(name);
}

// UsfImport deletes its source only when this mark is set.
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
    // With an origin of 512 and the image offset on, p = 100 gives 100 + 512 + 307200 = 307812.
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
    // Dividing the limit instead of multiplying keeps the check itself from overflowing.
    if (itemSize <= 0 || count < 0 || count > std::numeric_limits<int64_t>::max() / itemSize)
        return false;
    int64_t bytes = itemSize * count;
    bool ok;
    if (chain.empty()) {
        // Moves on even when the read fails, unlike readItemsDirect, which counts only items it
        // got.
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
    // With a capacity of 4 and no zero among the bytes, three are read, buffer[3] becomes zero and
    // the call succeeds; the rest of the string stays unread.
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
    // Cached steps count from chainStart, so a new start makes them meaningless.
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
    // The links pass through the usual swapping, so setSwap must be right before the chain is
    // loaded.
    if (!readItemsDirect(p, links.data(), 2, entries))
        return false;
    chain = std::move(links);
    return true;
}

// Example: dataArea 1000, chainStart 5096, clusters of 2048, p = 9292. The file starts in cluster
// 2 and p lies in step 2. If chain[4] is 7 and chain[7] is 9, the walk goes from cluster 2 to 5 to
// 7. The offset is 8292 % 2048 = 100, so device is 1000 + 7 * 2048 + 100 = 15436 and piece is
// 1948.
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
        // The step is below the number of links, so even a chain that loops back on itself ends
        // this walk.
        for (; walked < step; ++walked) {
            if (cluster < 0 || cluster + 2 >= entries)
                return false;
            uint16_t link = chain[static_cast<size_t>(cluster + 2)];
            // Links number clusters from 2. Values from 0xFFF0 up continue with the adjacent
            // cluster instead of ending the file; 0 and 1 break the chain.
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
        // Neighbouring clusters of the file may lie far apart, so no read crosses a cluster end.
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
