#pragma once
#include <cstdint>

namespace FTypes {

class String;

// A growable block of bytes with a write position. All `size` bytes are
// allocated and usable; puts grow by whole growth steps. One thread at a time.
class Buffer
{
public:
    static constexpr uint32_t kDefaultGrowth = 4096;

    Buffer() = default;
    explicit Buffer(uint32_t size);
    Buffer(uint32_t size, uint8_t fill);
    Buffer(const void* bytes, uint32_t size);
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    ~Buffer();

    void take(Buffer& other);
    void* detach();
    void free();

    void setSize(uint32_t n);
    void grow(uint32_t n);
    void setSizeFilled(uint32_t n, uint8_t byte, bool whole);
    void fill(uint8_t byte);
    void fillRest(uint8_t byte);
    void rewind() { fillPosition = 0; }
    bool setFillSize(uint32_t n);

    bool put(const void* bytes, uint32_t len);
    bool putChar(uint8_t byte);
    bool putText(const char* text);
    bool putString(const String& s);
    bool prependChar(uint8_t byte);
    bool prependText(const char* text);
    bool copyWithin(uint32_t from, uint32_t to, uint32_t len);

    // The byte at index, or a shared zero byte past the end (never store into it).
    uint8_t* at(uint32_t index) const;
    bool operator==(const Buffer& other) const;
    bool operator!=(const Buffer& other) const { return !(*this == other); }

    uint8_t* getData() const { return data; }
    uint32_t getSize() const { return size; }
    uint32_t getFillSize() const { return fillPosition; }
    uint32_t getGrowth() const { return growth; }
    void setGrowth(uint32_t step) { growth = step ? step : 1; }

protected:
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t fillPosition = 0;
    uint32_t growth = kDefaultGrowth;
};

} // namespace FTypes
