#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A positioned reader of items that every importer reads through: optional
// byte reversal of multi-byte items, an origin, the offset of Nero images and
// files stored as cluster chains. Positions are absolute (origin and image
// offset included) and 64-bit. Subclasses supply the device: slots Skip, Seek
// and Read act on their own device position and never touch `position`.
// A source belongs to one importer; one thread at a time. Nothing opens for
// writing.
class UsfData
{
public:
    // Where a Nero image's data begins.
    static constexpr int64_t kImageOffset = 307200;

    UsfData() = default;
    UsfData(const UsfData&) = delete;
    UsfData& operator=(const UsfData&) = delete;
    virtual ~UsfData();

    virtual void Eject() {}
    virtual bool Open(const char* /*name*/) { return false; }
    virtual void Close() {}
    virtual void SetBlockSize(int32_t /*bytes*/) {}
    virtual int64_t GetSize() { return 0; }
    virtual void Skip(int64_t /*bytes*/) {}
    virtual void Seek(int64_t /*devicePosition*/) {}
    // True only when all bytes were read.
    virtual bool Read(void* /*buffer*/, int64_t /*bytes*/) { return false; }

    bool openSource(const char* name);
    void closeSource() { Close(); }
    int64_t getSourceSize() { return GetSize(); }
    void setCacheBlockSize(int32_t bytes) { SetBlockSize(bytes); }

    void setSwap(bool on) { swapped = on; }
    bool isSwapped() const { return swapped; }
    void setImageOffset() { imageOffset = true; }
    // Sets the owned mark; answers the previous one.
    bool markOwned();
    bool isOwned() const { return owned; }

    void setOrigin(int64_t offset);
    void seekTo(int64_t p);
    // The absolute position, as getPosition answers it.
    void seekAbsolute(int64_t p);
    int64_t getPosition() const { return position; }
    void addToPosition(int64_t bytes) { position += bytes; }
    int64_t getSavedPosition() const { return savedPosition; }
    void setSavedPosition(int64_t p) { savedPosition = p; }

    // itemSize x count bytes through the chain when one is loaded. False on a
    // short or failed read, a broken chain or a size that overflows; the
    // buffer's content is then not to be used.
    bool readItems(void* buffer, int32_t itemSize, int64_t count);
    bool readItemsAt(int64_t p, void* buffer, int32_t itemSize, int64_t count);
    // Never follows the chain; position moves past the items only on success.
    bool readItemsDirect(int64_t p, void* buffer, int32_t itemSize, int64_t count);
    // length >= 1: length bytes and a zero (capacity must hold length + 1).
    // length <= 0: bytes up to and with a zero, cut at capacity - 1 bytes.
    bool readString(char* buffer, int32_t length, int32_t capacity);
    // One byte at the device position, bypassing the chain and position; 0
    // when nothing could be read.
    int8_t readByte();
    // The same, telling whether a byte came.
    bool readByteChecked(int8_t& value);

    void setChain(int64_t start, int64_t dataArea);
    // entries 16-bit links read directly at p; false when they cannot all be
    // read or the sizes are unusable (no chain is then loaded).
    bool loadChain(int64_t p, int32_t entries, int32_t clusterSize);
    void clearChain();
    bool hasChain() const { return !chain.empty(); }

    static void swapItems(void* bytes, int32_t itemSize, int64_t count);

private:
    bool readChained(char* buffer, int64_t bytes);
    // The device position of a logical position of the chained file and the
    // bytes that lie there in one piece; false for a broken chain.
    bool mapChained(int64_t p, int64_t& device, int64_t& piece);

    bool swapped = false;
    bool imageOffset = false;
    int64_t position = 0;
    int64_t origin = 0;
    int64_t savedPosition = 0;
    bool owned = false;
    std::vector<uint16_t> chain;
    int64_t dataArea = 0;
    int64_t chainStart = 0;
    int32_t clusterSize = 0;
    int64_t cachedStep = -1;
    int64_t cachedCluster = -1;
};

// Every kind of source, for the callers of the base.
#include "sampler/import/core/usfdatadisk.h"
#include "sampler/import/core/usfdatafile.h"
#include "sampler/import/core/usfdatamemory.h"
#include "sampler/import/core/usfdisk.h"
