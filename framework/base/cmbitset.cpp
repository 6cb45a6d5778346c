/*
 * Keeps a bit set in a plain array of 32-bit words and saves it either to an archive stream or to
 * an attribute list. The size, the word count and the word pointer belong together and change
 * together in setSize, which the constructors, the growing setters and both loaders go through.
 * The word count is the size divided by 32, rounded up, so bits beyond the size can exist in the
 * last word alone, and the searches and counts are written around that. Both loaders collect the
 * stored words in a temporary first and resize the set only once they have them.
 */
#include "framework/base/cmbitset.h"

#include "framework/base/cmbuffer.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

CM_IMPLEMENT_CLASS(CmBitSet, CmObject)

namespace {

// Words reserved at a time while a stored set is read.
constexpr int32_t kBitSetReadChunk = 16384;

int32_t wordsFor(int32_t bits)
{
    // Rounds up without adding to the bit count first, which would overflow near INT32_MAX. 33
    // bits need 1 + 1 = 2 words, 32 need 1.
    return bits / 32 + (bits % 32 ? 1 : 0);
}

} // namespace

// If the words cannot be allocated the set stays empty; getSize tells.
CmBitSet::CmBitSet(int32_t n)
{
    setSize(n);
}

CmBitSet::CmBitSet(const CmBitSet& other)
    : CmObject()
{
    if (setSize(other.size) && wordCount)
        memcpy(words, other.words, size_t(wordCount) * sizeof(uint32_t));
}

CmBitSet& CmBitSet::operator=(const CmBitSet& other)
{
    if (&other == this)
        return *this;
    // Dropping the old words first spares setSize from copying contents that are about to be
    // overwritten. The price is that a failed allocation leaves this set empty instead of
    // unchanged. With equal word counts the array is reused and nothing is allocated.
    if (wordCount != other.wordCount)
        setSize(0);
    if (setSize(other.size) && wordCount)
        memcpy(words, other.words, size_t(wordCount) * sizeof(uint32_t));
    return *this;
}

CmBitSet::~CmBitSet()
{
    delete[] words;
}

bool CmBitSet::setSize(int32_t n)
{
    if (n <= 0) {
        delete[] words;
        words = nullptr;
        size = 0;
        wordCount = 0;
        return true;
    }
    int32_t c = wordsFor(n);
    if (c == wordCount) {
        // Shrinking within the same words clears the bits that fall off, so growing again finds
        // them zero. From size 40 to 35 this clears bits 35 to 39, all in word 1.
        for (int32_t b = n; b < size; ++b)
            words[b / 32] &= ~(1u << (b % 32));
        size = n;
        return true;
    }
    // The trailing parentheses zero the new words, so added words start with clear bits. The old
    // array is not touched until the allocation has succeeded.
    auto* fresh = new (std::nothrow) uint32_t[size_t(c)]();
    if (!fresh)
        return false;
    int32_t keep = wordCount < c ? wordCount : c;
    if (keep > 0)
        memcpy(fresh, words, size_t(keep) * sizeof(uint32_t));
    delete[] words;
    words = fresh;
    size = n;
    wordCount = c;
    return true;
}

// Makes a bit addressable, growing the set if needed. The callers have already refused negative
// numbers. Reaching bit 40 in a set of size 10 makes the size 41 and the word count 2.
bool CmBitSet::reach(int32_t bit)
{
    if (bit < size)
        return true;
    // A size is a 32-bit count, so the highest bit number is INT32_MAX - 1.
    if (bit == INT32_MAX)
        return false;
    return setSize(bit + 1);
}

bool CmBitSet::isSet(int32_t bit) const
{
    if (bit < 0 || bit >= size || !words)
        return false;
    return (words[bit / 32] & (1u << (bit % 32))) != 0;
}

void CmBitSet::set(int32_t bit)
{
    if (bit < 0 || !reach(bit))
        return;
    words[bit / 32] |= 1u << (bit % 32);
}

void CmBitSet::clear(int32_t bit)
{
    if (bit < 0 || !reach(bit))
        return;
    words[bit / 32] &= ~(1u << (bit % 32));
}

void CmBitSet::toggle(int32_t bit)
{
    if (bit < 0)
        return;
    // A bit that is set lies within the size, so it can be cleared directly. Otherwise set does
    // the work, growing the set when the bit is beyond its end.
    if (isSet(bit)) {
        words[bit / 32] &= ~(1u << (bit % 32));
        return;
    }
    set(bit);
}

void CmBitSet::clearAll()
{
    if (wordCount)
        memset(words, 0, size_t(wordCount) * sizeof(uint32_t));
}

void CmBitSet::setAll()
{
    // Size 10 followed by setSize(20) stays within one word, so bits 10 to 19 then read as set
    // too.
    if (wordCount)
        memset(words, 0xFF, size_t(wordCount) * sizeof(uint32_t));
}

bool CmBitSet::isEmpty() const
{
    return findFirstSet() == kNoneSet;
}

int32_t CmBitSet::countSet(int32_t n) const
{
    // Negative numbers other than -1 count nothing.
    if (n == -1 || n > size)
        n = size;
    if (n <= 0)
        return 0;
    int32_t total = 0;
    int32_t full = n / 32;
    for (int32_t w = 0; w < full; ++w)
        total += std::popcount(words[w]);
    // For n = 40, word 0 is counted whole and word 1 under the mask 0xFF. When n is a multiple of
    // 32 the test also keeps words[full] from being read past the end of the array.
    if (n % 32)
        total += std::popcount(words[full] & ((1u << (n % 32)) - 1));
    return total;
}

int32_t CmBitSet::findFirstSet() const
{
    for (int32_t w = 0; w < wordCount; ++w) {
        if (!words[w])
            continue;
        int32_t bit = w * 32 + std::countr_zero(words[w]);
        // A lowest bit at or above the size can only come from the last word, so nothing inside
        // the set is left to find.
        return bit < size ? bit : kNoneSet;
    }
    return kNoneSet;
}

int32_t CmBitSet::findLastSet() const
{
    for (int32_t w = wordCount - 1; w >= 0; --w) {
        uint32_t bits = words[w];
        // The search runs from the top, so bits beyond the size would be met first and must be
        // masked off. For size 40 the last word keeps its low 8 bits.
        if (w == wordCount - 1 && size % 32)
            bits &= (1u << (size % 32)) - 1;
        if (bits)
            return w * 32 + 31 - std::countl_zero(bits);
    }
    return kNoneSet;
}

int32_t CmBitSet::findFirstClear() const
{
    if (findFirstSet() == kNoneSet)
        return size > 0 ? 0 : kNoneSet;
    for (int32_t w = 0; w < wordCount; ++w) {
        if (words[w] == UINT32_MAX)
            continue;
        // The count of trailing ones is the position of the first zero: a word ending in 0111
        // gives 3.
        int32_t bit = w * 32 + std::countr_one(words[w]);
        return bit < size ? bit : kNoneClear;
    }
    return kNoneClear;
}

bool CmBitSet::operator==(const CmBitSet& other) const
{
    if (size != other.size)
        return false;
    if (!words)
        return true;
    // Equal sizes mean equal word counts, so one length serves both arrays.
    return memcmp(words, other.words, size_t(wordCount) * sizeof(uint32_t)) == 0;
}

bool CmBitSet::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    bool ok = stream->writeInt32(size);
    if (size > 0) {
        // The words are always least significant byte first.
        int16_t swap = stream->getByteSwap();
        stream->setByteSwap(0);
        for (int32_t w = 0; ok && w < wordCount; ++w)
            ok = stream->writeInt32u(words[w]);
        // The stream's own setting is put back even after a failed write, as whatever follows in
        // the archive depends on it.
        stream->setByteSwap(swap);
    }
    return ok;
}

bool CmBitSet::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32_t n = 0;
    if (!stream->readInt32(n) || n < 0)
        return false;
    // Read before anything is allocated for the size, so a damaged size costs
    // no more memory than the stream really holds.
    int32_t c = wordsFor(n);
    std::vector<uint32_t> read;
    read.reserve(size_t(c < kBitSetReadChunk ? c : kBitSetReadChunk));
    int16_t swap = stream->getByteSwap();
    stream->setByteSwap(0);
    bool ok = true;
    for (int32_t w = 0; ok && w < c; ++w) {
        uint32_t word = 0;
        ok = stream->readInt32u(word);
        if (ok)
            read.push_back(word);
    }
    stream->setByteSwap(swap);
    // The set is resized only after every word has been read, so a failed load leaves it
    // unchanged.
    if (!ok || !setSize(n))
        return false;
    if (c > 0)
        memcpy(words, read.data(), size_t(c) * sizeof(uint32_t));
    return true;
}

bool CmBitSet::storeAttributes(FAttributes& list) const
{
    // An empty set writes no attributes; loadAttributes takes a missing "Bitsize" as 0 and empties
    // the set.
    if (size <= 0)
        return true;
    std::vector<uint8_t> bytes(size_t(wordCount) * 4);
    for (int32_t w = 0; w < wordCount; ++w)
        for (int32_t b = 0; b < 4; ++b)
            bytes[size_t(w) * 4 + size_t(b)] = uint8_t(words[w] >> (8 * b));
    bool ok = list.setIntAttribute("Bitsize", size, 0);
    // setBinary stands before ok so that the bits are written even if the size attribute failed.
    return list.setBinary("Bits", bytes.data(), int32_t(bytes.size()), true) && ok;
}

bool CmBitSet::loadAttributes(FAttributes& list)
{
    int32_t n = 0;
    if (!list.getInt("Bitsize", n))
        n = 0;
    if (n < 0)
        return false;
    if (n == 0)
        return setSize(0);
    int32_t c = wordsFor(n);
    uint32_t available = list.getBinarySize("Bits");
    if (available == 0)
        return setSize(n);
    // A "Bits" member shorter than the size needs is damaged: keep the set.
    uint32_t needed = uint32_t(c) * 4;
    // Extra bytes are accepted and ignored. The needed count is at most 67108864 * 4 = 268435456,
    // so it fits the signed buffer size below.
    if (available < needed)
        return false;
    CmBuffer bytes { int32_t(needed) };
    if (bytes.getSize() != needed || !list.getBinary("Bits", bytes.getData(), needed))
        return false;
    if (!setSize(n))
        return false;
    const uint8_t* p = bytes.getData();
    // Assembled by shifts, so the result does not depend on the machine's byte order: the bytes 04
    // 03 02 01 give 0x01020304.
    for (int32_t w = 0; w < c; ++w, p += 4)
        words[w] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}
