#pragma once
#include "framework/files/fstream.h"

#include <cstdint>

class FAttributes;

// Marks an object as a memory stream so that it can be asked for by id.
class IMemoryStream : public FUnknown
{
public:
    static constexpr FUID iid { 0x0E7533ED, 0x80DA4E2B, 0x9DC36529, 0xC304A5DF };

protected:
    ~IMemoryStream() = default;
};

// A stream over memory: a block it allocates and grows in 4096-byte steps, or
// a caller's block that it only looks at and never frees. After an allocation
// failure it stays failed: isValid answers false and every write answers 0.
class FMemoryStream : public FStream, public IMemoryStream
{
public:
    static constexpr int64_t kGrowStep = 4096;

    FMemoryStream();
    // A view over n caller bytes.
    FMemoryStream(void* data, int32_t n);
    // The copy owns a copy of the content and stands at its end.
    FMemoryStream(const FMemoryStream& other);
    FMemoryStream& operator=(const FMemoryStream& other);
    ~FMemoryStream() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    using FStream::seek;
    using FStream::tell;
    int64_t tell() override { return position; }
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t writeRaw(const void* buffer, int64_t n) override;

    void rewind() override { position = 0; }
    bool isValid() const override { return !failed; }
    bool copyTo(FStream* destination) override;

    // Moves the other stream's content here; the other is left empty.
    void take(FMemoryStream& other);

    char* getData() const { return data; }
    int64_t getSize() const { return size; }
    int64_t getCapacity() const { return capacity; }
    bool ownsMemory() const { return ownMemory; }
    // Grows the capacity in whole steps (never shrinks it); 0 or less frees all.
    void setSize(int64_t n);
    // Gives up the capacity beyond the size; false for a view.
    bool compact();
    // Cuts the content at the position.
    bool truncate();
    bool loadFromAttributes(const char* name, FAttributes& list);

    CM_DECLARE_CLASS(FMemoryStream, FStream)

    char* data = nullptr;
    int64_t capacity = 0;
    int64_t size = 0;
    bool ownMemory = true;
    bool failed = false;
    int64_t position = 0;
};
