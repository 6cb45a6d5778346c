/*
 * Writes and reads the chunk of bank-wide settings: channel values, options, tuning, output
 * counts, bank name, program path and global effects. Fields carry no names, so writeGlobals and
 * readGlobalsBody have to keep the same values in the same order. readGlobals checks the header,
 * lets the body read what it can and then moves the stream to the end the header gives, wherever
 * the body stopped. Older chunk versions branch off inside the body.
 */
#include "platform/sys/byteorder.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/chunkversions.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/vseffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using platform::sys::fourCharCode;

namespace {

constexpr int32_t kGlobalsBrGl = int32_t(fourCharCode("BrGl"));
constexpr int32_t kGlobalsBrrp = int32_t(fourCharCode("Brrp"));
constexpr int32_t kGlobalsBrCm = int32_t(fourCharCode("BrCm"));
// The cache size written just before takes 4 bytes; together with these 168 that makes the 172
// bytes skipped in versions from before that field.
constexpr int32_t kGlobalsFiller = 168;
constexpr int32_t kGlobalsBankNameSize = 48;

// Both checks come before the seek, so a negative count or one that leads past the end fails
// without moving the stream.
bool globalsSkip(VstFileStream& s, int64_t count)
{
    const int64_t to = s.tell() + count;
    return count >= 0 && to <= s.getSize() && s.seek(to, 0) == to;
}

} // namespace

int32_t VstSampler::getVoiceBufferSize() const
{
    return samplePool ? samplePool->getVoiceBufferSize() : VstSamplesPool::kDefaultVoiceBufferSize;
}

// Null clears the name; a text too long for bankName is cut and still ends in a zero.
void VstSampler::setBankName(const char* text) { std::snprintf(bankName, sizeof bankName, "%s", text ? text : ""); }

// Every write hangs on ok, so after the first failure nothing more is written and the result is
// false.
bool VstSampler::writeGlobals(VstFileStream& s)
{
    const int64_t start = s.tell();
    if (!s.writeTag(kGlobalsBrGl))
        return false;
    // The size leaves out the tag and the size field itself, 8 bytes together; readGlobals adds
    // them back.
    bool ok = s.writeInt32(kGlobalsSize - 8) && s.writeInt32(kChunkVersion) && s.writeInt32(kProgramSlots);
    for (const std::atomic<float>& a : channelVolume)
        ok = ok && s.writeFloat(a.load(std::memory_order_relaxed));
    for (float b : channelValueB)
        ok = ok && s.writeFloat(b);
    for (int32_t p : channelPrograms)
        ok = ok && s.writeInt32(p);
    for (int32_t o : channelOutputs)
        ok = ok && s.writeInt32(o);
    IVsEditor* editor = getEditor();
    // The tune is stored as three times its value plus 0.5: 0 becomes 0.5 and 0.1 becomes 0.8,
    // which the reader turns back with (x - 0.5) / 3. The voice buffer size goes out twice; the
    // reader ignores the first and uses the second.
    ok = ok && s.writeInt32(focusChannel) && s.writeInt32(editor ? editor->getStoredState() : 0)
        && s.writeInt32(int32_t(optionFlags))
        && s.writeInt32(getVoiceBufferSize()) && s.writeDouble((globalTune + 1.0 / 6.0) * 3.0)
        && s.writeDouble(double(masterVolume)) && s.writeDouble(samplePool ? samplePool->getPreloadTime() : 0.7)
        && s.writeInt32(getVoiceBufferSize()) && s.writeFloat(renderQuality) && s.writeInt32(resamplingQuality)
        && s.writeFloat(getSmoothingTime()) && s.writeInt32(kMidiChannels);
    // The array is indexed by field first, but the chunk holds one complete record per channel, so
    // the channel is the outer loop.
    for (int32_t c = 0; c < kMidiChannels; ++c)
        for (int32_t f = 0; f < kRecordFields; ++f)
            ok = ok && s.writeInt16(channelRecords[f][c]);
    ok = ok && s.writeInt32(monoOutputs) && s.writeInt32(stereoOutputs) && s.writeInt32(surroundOutputs)
        && s.writeFloat(volumeSensitivity);
    // At most 47 characters are copied into the zeroed 48 bytes, so the stored name always ends in
    // a zero.
    char nameField[kGlobalsBankNameSize] = {};
    std::memcpy(nameField, bankName, strnlen(bankName, kGlobalsBankNameSize - 1));
    ok = ok && s.writeBytes(nameField, kGlobalsBankNameSize);
    // A negative size is raised to 0 first; cast directly, it would become a huge unsigned number.
    ok = ok && s.writeUInt32(uint32_t(std::max(samplePool ? samplePool->getCacheSizeMb() : 0, 0)));
    uint8_t filler[kGlobalsFiller] = {};
    filler[0] = 0xFF;
    ok = ok && s.writeBytes(filler, kGlobalsFiller);
    // An empty path writes no tag at all, which is why the reader has to test for one.
    if (!programPath.isEmpty()) {
        ok = ok && s.writeTag(kGlobalsBrrp) && s.writeInt32(programPath.getStoreSize()) && programPath.writeTo(s);
    }
    if (globalEffects)
        ok = ok && globalEffects->writeChunk(s);
    // The header has already promised kGlobalsSize bytes, so a shorter chunk is filled up with
    // zeros.
    const int64_t written = s.tell() - start;
    if (ok && written < kGlobalsSize) {
        std::vector<uint8_t> zeros(size_t(kGlobalsSize - written), 0);
        ok = s.writeBytes(zeros.data(), int64_t(zeros.size()));
    }
    return ok;
}

// With skip set, only the tag and size are read and the stream moves past the chunk, changing no
// setting. Otherwise false means a bad header or that the user accepted other outputs.
bool VstSampler::readGlobals(VstFileStream& s, bool skip)
{
    const int64_t start = s.tell();
    int32_t tag = 0, size = 0, version = 0, slots = 0;
    if (!s.readInt32(tag) || tag != kGlobalsBrGl || !s.readInt32(size) || size < 0)
        return false;
    if (skip)
        return s.seek(start + 8 + int64_t(size), 0) == start + 8 + int64_t(size);
    // The unsigned comparison also rejects a negative count: -1 becomes 4294967295.
    if (!s.readInt32(version) || version < kOldestChunkVersion || !s.readInt32(slots) || uint32_t(slots) > uint32_t(kProgramSlots))
        return false;
    const bool result = readGlobalsBody(s, start, size, version);
    // Done whatever the body returned, so the next chunk is found even after an early stop. The
    // target is capped at the end of the stream.
    s.seek(std::min(start + 8 + int64_t(size), s.getSize()), 0);
    return result;
}

// Reads on from the program count; each value replaces the current one as
// soon as it is read, so a cut chunk leaves what came before it.
bool VstSampler::readGlobalsBody(VstFileStream& s, int64_t start, int32_t size, int32_t version)
{
    (void)size;
    // Each group of channel values is read whole before any of it is stored, so a cut within a
    // group leaves that group as it was. Running out of data is no failure and returns true.
    float a[kMidiChannels], b[kMidiChannels];
    int32_t programsRead[kMidiChannels], outputsRead[kMidiChannels];
    for (float& v : a)
        if (!s.readFloat(v))
            return true;
    for (float& v : b)
        if (!s.readFloat(v))
            return true;
    for (int32_t c = 0; c < kMidiChannels; ++c) {
        // Versions before kChunkVersionEffectSlots have both groups in the stream, but their
        // values are replaced by 1.0 and 0.5.
        setChannelVolume(c, version < kChunkVersionEffectSlots ? 1.0f : a[c]);
        channelValueB[c] = version < kChunkVersionEffectSlots ? 0.5f : b[c];
    }
    for (int32_t& v : programsRead)
        if (!s.readInt32(v))
            return true;
    // Only the slot numbers change here; no program is bound and no sample loaded.
    std::copy(std::begin(programsRead), std::end(programsRead), channelPrograms);
    for (int32_t& v : outputsRead)
        if (!s.readInt32(v))
            return true;
    const int32_t total = getOutputCount(0);
    for (int32_t c = 0; c < kMidiChannels; ++c) {
        int32_t o = outputsRead[c];
        // With 8 outputs, a stored 10 wraps to 2. Negative numbers stay as they are, and the test
        // on total avoids a division by zero.
        if (total > 0 && o >= total)
            o %= total;
        channelOutputs[c] = o;
    }
    int32_t focus = 0, viewState = 0, flags = 0, unusedBuffer = 0;
    if (!s.readInt32(focus) || !s.readInt32(viewState) || !s.readInt32(flags) || !s.readInt32(unusedBuffer))
        return true;
    // The cast makes negative numbers large, so anything outside 0 to 15 falls back to channel 0.
    focusChannel = uint32_t(focus) > 15 ? 0 : focus;
    IVsEditor* editor = getEditor();
    if (editor)
        editor->setStoredState(viewState);
    optionFlags = uint32_t(flags);
    engineSettingsChanged();
    double tune = 0, volume = 0, preload = 0;
    if (!s.readDouble(tune))
        return true;
    // The negated tests also catch NaN.
    globalTune = !(tune >= 1e-5 && tune <= 1.0) ? 0.0 : (tune - 0.5) / 3.0;
    if (!s.readDouble(volume))
        return true;
    // A value out of range gives 1.0 rather than the nearest limit: 3.0 and 0 both load as 1.0.
    masterVolume = float(!(volume >= 1e-5 && volume <= 2.0) ? 1.0 : volume);
    if (!s.readDouble(preload))
        return true;
    // Too long a time ends at the lower limit too: 90 becomes 0.1, not 60.
    if (!(preload >= 0.1 && preload <= 60.0))
        preload = 0.1;
    if (samplePool)
        samplePool->setPreloadTime(preload, false);
    int32_t buffer = 0;
    if (!s.readInt32(buffer))
        return true;
    if (samplePool)
        samplePool->setVoiceBufferSize(std::clamp(buffer, 16, 512));
    if (editor)
        editor->setVoiceBufferSize();
    float quality = 0;
    int32_t resampling = 0;
    float smoothing = 0;
    if (!s.readFloat(quality) || !s.readInt32(resampling) || !s.readFloat(smoothing))
        return true;
    renderQuality = quality == 0.0f || !std::isfinite(quality) ? 1.0f : quality;
    resamplingQuality = resampling;
    if (smoothing == 0.0f || !std::isfinite(smoothing))
        smoothing = 0.05f;
    setSmoothingTime(smoothing);
    // Reset ahead of the version branch, because the old layout returns without reading a
    // sensitivity.
    volumeSensitivity = 0.0f;

    // Other outputs are a question for an open editor (not while the default
    // bank loads after the user chose outputs); applying them at once ends
    // the load, since they take effect only in a new instance.
    bool result = true;
    // result is captured by reference, so an answer of 1 makes the later returns yield false while
    // reading goes on to the end. With no editor, equal counts or outputs the user has already
    // changed, nothing is asked.
    auto askOutputs = [&](int32_t mono, int32_t stereo, int32_t surround) {
        if (!editor || outputsChangedByUser
            || (mono == monoOutputs && stereo == stereoOutputs && surround == surroundOutputs))
            return;
        if (editor->askOutputConfiguration(mono, stereo, surround) == 1)
            result = false;
    };

    if (version < kChunkVersionEffectSlots) {
        // The last of these banks were made for four mono, four stereo and one 5.1 output.
        if (version == kChunkVersionControllerShaping)
            askOutputs(4, 4, 1);
        // The old tail: a fixed block, an optional comment chunk, the trailer.
        if (!globalsSkip(s, 496))
            return result;
        int32_t tag = 0;
        if (!s.readInt32(tag))
            return result;
        if (tag == kGlobalsBrCm) {
            int32_t length = 0;
            if (!s.readInt32(length) || !globalsSkip(s, length))
                return result;
            if (!s.readInt32(tag))
                return result;
        }
        // Emptied first, so a bank without a path does not keep the one from the bank before.
        programPath.setRaw(nullptr);
        if (tag == kGlobalsBrrp) {
            int32_t n = 0;
            // The length is checked against the limit and the bytes left before memory is reserved
            // for it. The extra byte in the buffer ends the text.
            if (s.readInt32(n) && n > 0 && n <= VstPath::kMaxText && int64_t(n) <= s.getSize() - s.tell()) {
                std::vector<char> text(size_t(n) + 1, 0);
                if (s.readBytes(text.data(), n))
                    programPath.setPath(text.data());
            }
        }
        return result;
    }

    int32_t records = 0;
    // A record takes 16 bytes, so 20 of them need 320 left in the stream. The product is formed in
    // 64 bits to keep a large count from overflowing.
    if (!s.readInt32(records) || records < 0 || int64_t(records) * 16 > s.getSize() - s.tell())
        return result;
    for (int32_t c = 0; c < records; ++c) {
        int16_t values[kRecordFields];
        for (int16_t& v : values)
            if (!s.readInt16(v))
                return result;
        // Surplus records are read and dropped to keep the stream in step. With fewer records than
        // channels, the remaining channels keep their values.
        if (c >= kMidiChannels)
            continue;
        for (int32_t f = 0; f < kRecordFields; ++f)
            channelRecords[f][c] = values[f];
    }
    int32_t mono = 0, stereo = 0, surround = 0;
    if (!s.readInt32(mono) || !s.readInt32(stereo) || !s.readInt32(surround))
        return result;
    askOutputs(mono, stereo, surround);
    float sensitivity = 0;
    if (!s.readFloat(sensitivity))
        return result;
    volumeSensitivity = !(sensitivity >= 0.0f && sensitivity <= 1.0f) ? 0.0f : sensitivity;
    if (version < kChunkVersionBankName) {
        if (!globalsSkip(s, 220))
            return result;
    } else {
        // One byte longer than the field, so a name that fills all 48 bytes still ends in a zero.
        char nameField[kGlobalsBankNameSize + 1] = {};
        if (!s.readBytes(nameField, kGlobalsBankNameSize))
            return result;
        setBankName(nameField);
        if (version < kChunkVersionShorterGlobalsTail) {
            if (!globalsSkip(s, 188))
                return result;
        } else if (version < kChunkVersionCacheSize) {
            if (!globalsSkip(s, 172))
                return result;
        } else {
            uint32_t cache = 0;
            if (!s.readUInt32(cache))
                return result;
            // The bank can only raise the cache size. The comparison is in 64 bits because a
            // stored value above the int32_t range would turn negative; the cap of 1 << 30 keeps
            // the conversion in range.
            if (samplePool && int64_t(samplePool->getCacheSizeMb()) < int64_t(cache))
                samplePool->setMemorySizesMb(samplePool->getTotalMemoryMb(), int32_t(std::min<uint32_t>(cache, 1u << 30)));
            if (!globalsSkip(s, kGlobalsFiller))
                return result;
        }
    }
    // The trailer is optional: anything else is the effect-slot chunk.
    programPath.setRaw(nullptr);
    // Remembered so that a tag other than Brrp can be given back: the effect chunk then starts at
    // this position and reads its own tag again.
    const int64_t at = s.tell();
    int32_t tag = 0;
    if (s.readInt32(tag) && tag == kGlobalsBrrp) {
        int32_t n = 0;
        if (s.readInt32(n) && n > 0 && n <= VstPath::kMaxText && int64_t(n) <= s.getSize() - s.tell()) {
            std::vector<char> text(size_t(n) + 1, 0);
            if (s.readBytes(text.data(), n))
                programPath.setPath(text.data());
        }
    } else {
        s.seek(at, 0);
    }
    (void)start;
    if (globalEffects)
        globalEffects->readChunk(s);
    return result;
}
