#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

// A resizable set of bits in 32-bit words: bit b lives in word b / 32 at
// 1 << (b % 32). Bits of the last word at or above the size are outside the
// set and ignored by every query, but not always zero (setAll sets them and
// growing keeps them). One thread at a time.
class CmBitSet : public CmObject
{
    CM_DECLARE_CLASS(CmBitSet, CmObject)
public:
    // Answers of the searches when nothing is found.
    enum : int32_t {
        kNoneSet = -2,
        kNoneClear = -1,
    };

    CmBitSet() = default;
    explicit CmBitSet(int32_t size);
    CmBitSet(const CmBitSet& other);
    CmBitSet& operator=(const CmBitSet& other);
    ~CmBitSet() override;

    // A negative size counts as 0. False, the set unchanged, when the words
    // cannot be allocated.
    bool setSize(int32_t n);
    int32_t getSize() const { return size; }

    bool isSet(int32_t bit) const;
    // Set, clear and toggle grow the set to reach a bit beyond its end.
    void set(int32_t bit);
    void clear(int32_t bit);
    void toggle(int32_t bit);
    void clearAll();
    // Every bit of every word, those above the size included.
    void setAll();
    bool isEmpty() const;
    // Set bits among 0 .. n - 1 (n = -1: the whole set).
    int32_t countSet(int32_t n = -1) const;
    int32_t findFirstSet() const;
    int32_t findLastSet() const;
    // 0 when no bit is set (kNoneSet for size 0), kNoneClear when all are.
    int32_t findFirstClear() const;

    // Whole words compared, bits above the size included.
    bool operator==(const CmBitSet& other) const;
    bool operator!=(const CmBitSet& other) const { return !(*this == other); }

    // The size in the archive's byte order, then the words always least
    // significant byte first.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    // "Bitsize" and "Bits" (the words, least significant byte first).
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    const uint32_t* getWords() const { return words; }
    int32_t getWordCount() const { return wordCount; }

private:
    bool reach(int32_t bit);

    int32_t size = 0;
    int32_t wordCount = 0;
    uint32_t* words = nullptr;
};
