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

// One raw device found by the device search; the list's owner deletes the
// records, each deleting its successors.
class UsfDisk
{
public:
    explicit UsfDisk(const char* deviceName);
    UsfDisk(const UsfDisk&) = delete;
    UsfDisk& operator=(const UsfDisk&) = delete;
    virtual ~UsfDisk();

    void setHeader(const void* bytes, int32_t length);
    const char* name() const { return deviceName.get(); }
    const uint8_t* getHeader() const { return header.get(); }
    int32_t getHeaderLength() const { return headerLength; }

    int32_t format = 0;
    UsfDisk* next = nullptr;

private:
    std::unique_ptr<char[]> deviceName;
    std::unique_ptr<uint8_t[]> header;
    int32_t headerLength = 0;
};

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
