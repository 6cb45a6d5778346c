// The drum kits of a General MIDI bank: which program slot holds each kit, the
// voice engine's copy of it, and its record at the end of the bank chunk.
//
// The record follows the bank's programs inside the bank chunk, so a reader
// that stops after the programs (an older build's) never meets it:
//
//     "BrDk", int32 size of what follows, int32 version (1), int32 count n,
//     n times { int32 kit number 0..127, int32 place of its program among
//     the bank's programs 0..127 }
#include "platform/sys/byteorder.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr int32_t kDrumKitsTag = int32_t(platform::sys::fourCharCode("BrDk"));
constexpr int32_t kDrumKitsVersion = 1;
constexpr int32_t kDrumKits = 128;

} // namespace

void VstSampler::setDrumKitSlot(int32_t kit, int32_t slot)
{
    if (kit < 0 || kit >= kDrumKits)
        return;
    drumKitSlots[kit] = slot >= 0 && slot < kProgramSlots ? int16_t(slot) : int16_t(-1);
    drumKitsChanged();
}

void VstSampler::clearDrumKits()
{
    std::fill(std::begin(drumKitSlots), std::end(drumKitSlots), int16_t(-1));
    drumKitsChanged();
}

bool VstSampler::hasDrumKits() const
{
    return std::any_of(std::begin(drumKitSlots), std::end(drumKitSlots), [](int16_t slot) { return slot >= 0; });
}

int32_t VstSampler::programChangeTarget(int32_t channel, int32_t value) const
{
    return voices ? voices->programChangeTarget(channel, value) : -1;
}

void VstSampler::drumKitsChanged()
{
    if (voices)
        voices->setDrumKitSlots(drumKitSlots);
}

bool VstSampler::writeDrumKits(VstFileStream& s, VstSamplerPatch* const* written, int32_t count)
{
    int32_t places[kDrumKits];
    int32_t kits = 0;
    for (int32_t k = 0; k < kDrumKits; ++k) {
        places[k] = -1;
        const int32_t slot = drumKitSlots[k];
        if (slot < 0)
            continue;
        // A bank of chosen programs holds them in its own order.
        for (int32_t i = 0; i < std::min(count, kProgramSlots); ++i)
            if (written[i] && written[i] == programs[slot]) {
                places[k] = i;
                ++kits;
                break;
            }
    }
    if (kits == 0)
        return true;
    if (!s.writeTag(kDrumKitsTag))
        return false;
    VstChunk chunk(s);
    bool ok = chunk.beginWrite() && s.writeInt32(kDrumKitsVersion) && s.writeInt32(kits);
    for (int32_t k = 0; k < kDrumKits; ++k)
        if (places[k] >= 0)
            ok = ok && s.writeInt32(k) && s.writeInt32(places[k]);
    return ok && chunk.endWrite() > 0;
}

bool VstSampler::readDrumKits(VstFileStream& s, int64_t end)
{
    const int64_t at = s.tell();
    if (at < 0 || end - at < 16)
        return true;
    // A patch stored in the other byte order turns the stream with it.
    s.setBigEndian(true);
    int32_t tag = 0, size = 0, version = 0, count = 0;
    if (!s.readInt32(tag) || tag != kDrumKitsTag) {
        // Bytes after the programs that are no kits record: the bank has none.
        s.seek(at, 0);
        return true;
    }
    // A kits record with a field out of range is a damaged bank.
    const std::string record = "its drum kits record ";
    if (!s.readInt32(size) || !s.readInt32(version) || !s.readInt32(count)) {
        refusal = record + "is cut short";
        return false;
    }
    if (size < 8 || size > end - at - 8) {
        refusal = record + "gives its size " + std::to_string(size) + " bytes, "
            + (size < 8 ? "fewer than its fields take (8)" : "more than the bank chunk holds");
        return false;
    }
    if (version < kDrumKitsVersion) {
        refusal = record + "has version " + std::to_string(version) + ", older than any we read ("
            + std::to_string(kDrumKitsVersion) + ")";
        return false;
    }
    if (count < 0 || count > (size - 8) / 8) {
        refusal = record + "counts " + patchCountText(count, "kit", "kits") + ", "
            + (count < 0 ? "below 0" : "more than it holds");
        return false;
    }
    int16_t read[kDrumKits];
    std::fill(std::begin(read), std::end(read), int16_t(-1));
    for (int32_t i = 0; i < count; ++i) {
        int32_t kit = -1, slot = -1;
        if (!s.readInt32(kit) || !s.readInt32(slot)) {
            refusal = record + "is cut short";
            return false;
        }
        const std::string which = record + "gives kit " + std::to_string(i + 1);
        if (kit < 0 || kit >= kDrumKits) {
            refusal = which + " the number " + std::to_string(kit) + ", outside 0 to " + std::to_string(kDrumKits - 1);
            return false;
        }
        if (slot < 0 || slot >= kProgramSlots) {
            refusal = which + " program " + std::to_string(int64_t(slot) + 1) + ", outside 1 to "
                + std::to_string(kProgramSlots);
            return false;
        }
        // The first of a kit's number holds.
        if (read[kit] < 0)
            read[kit] = int16_t(slot);
    }
    std::copy(std::begin(read), std::end(read), std::begin(drumKitSlots));
    s.seek(at + 8 + size, 0);
    drumKitsChanged();
    return true;
}
