// A stand-in slice decoder for tests. Its "files" are a little-endian record:
// "FKSL", channels, slice count, tempo, frames per slice, the slice whose
// rendering fails (-1 none). Slice i renders frames whose first four values
// test the clipping (1, -1, 1.5, -2) and whose others are
// (i + 1) / 1000 + f / 100000, negated on the right channel.
#include "platform/optlibs/slicedecoder.h"

#include <cstring>
#include <new>

namespace {

// The parsed header, which is all the state behind a handle. REXCreate fills it, the other entries
// only read it, and REXDelete frees it.
struct FakeSliceDecoder
{
    int32_t channels;
    // Not range-checked on creation. With zero or a negative count, every slice index is refused
    // by the entries that take one.
    int32_t slices;
    int32_t tempo;
    int32_t frames;
    // A value of -1 matches no slice, because negative indexes are refused anyway.
    int32_t failing;
};

// Builds the word from single unsigned bytes, so neither the alignment of the image nor the
// machine's byte order matters. The bytes 44 AC 00 00 (hex) give 44100, and four FF bytes give -1.
// The caller must make sure that at + 4 bytes exist.
int32_t fakeSliceDecoderWord(const char* bytes, int32_t at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes) + at;
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Slice 2, frame 10 gives 3 / 1000 + 10 / 100000 = 0.0031, so a test can tell from a value which
// slice and frame it came from.
float fakeSliceDecoderValue(int32_t slice, int32_t frame)
{
    static const float edges[4] = {1.0f, -1.0f, 1.5f, -2.0f};
    if (frame < 4) return edges[frame];
    return float(slice + 1) / 1000.0f + float(frame) / 100000.0f;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t REXCreate(
    void** handle, const char* bytes, int32_t size, void* /*callback*/, const char* /*path*/)
{
    if (handle == nullptr) return 0;
    *handle = nullptr;
    // The fixed part is the 4-byte tag plus five 4-byte words, 24 bytes. The size is tested before
    // anything is read, and bytes after the 24th are ignored.
    if (bytes == nullptr || size < 24 || std::memcmp(bytes, "FKSL", 4) != 0) return 0;
    // With nothrow, running out of memory becomes a failure answer instead of an exception
    // crossing the C interface.
    auto* d = new (std::nothrow) FakeSliceDecoder;
    if (d == nullptr) return 0;
    d->channels = fakeSliceDecoderWord(bytes, 4);
    d->slices = fakeSliceDecoderWord(bytes, 8);
    d->tempo = fakeSliceDecoderWord(bytes, 12);
    d->frames = fakeSliceDecoderWord(bytes, 16);
    d->failing = fakeSliceDecoderWord(bytes, 20);
    // At least 4 frames are required so that every slice holds all four edge values.
    if (d->channels < 1 || d->channels > 2 || d->frames < 4) {
        delete d;
        return 0;
    }
    *handle = d;
    return kSliceDecoderOk;
}

__attribute__((visibility("default"))) int32_t REXSetOutputSampleRate(void* handle, int32_t rate)
{
    // Only checks the rate and stores nothing; 44100 is also the rate that REXGetInfo reports.
    return handle != nullptr && rate == 44100 ? kSliceDecoderOk : 0;
}

__attribute__((visibility("default"))) int32_t REXGetInfo(void* handle, int32_t size, SliceDecoderInfo* info)
{
    if (handle == nullptr || info == nullptr || size != int32_t(sizeof(SliceDecoderInfo))) return 0;
    const auto* d = static_cast<FakeSliceDecoder*>(handle);
    // Clears the words in other, which are not set below.
    std::memset(info, 0, sizeof *info);
    info->channels = d->channels;
    info->sampleRate = 44100;
    info->sliceCount = d->slices;
    info->tempo = d->tempo;
    return kSliceDecoderOk;
}

__attribute__((visibility("default"))) int32_t REXGetSliceInfo(
    void* handle, int32_t slice, int32_t size, SliceDecoderSliceInfo* info)
{
    const auto* d = static_cast<FakeSliceDecoder*>(handle);
    if (d == nullptr || info == nullptr || size != int32_t(sizeof(SliceDecoderSliceInfo)) || slice < 0
        || slice >= d->slices)
        return 0;
    // Slices are evenly spaced: slice 0 is at 0 and slice 3 at 2880.
    info->position = slice * 960;
    info->frames = d->frames;
    return kSliceDecoderOk;
}

__attribute__((visibility("default"))) int32_t REXRenderSlice(
    void* handle, int32_t slice, int32_t frames, float* left, float* right)
{
    const auto* d = static_cast<FakeSliceDecoder*>(handle);
    // The frame count must match exactly, and the right buffer must be given for stereo and be
    // null for mono. The failing slice is refused only here; REXGetSliceInfo still describes it.
    if (d == nullptr || slice < 0 || slice >= d->slices || slice == d->failing || frames != d->frames
        || left == nullptr || (d->channels == 2) != (right != nullptr))
        return 0;
    for (int32_t f = 0; f < frames; ++f) {
        left[f] = fakeSliceDecoderValue(slice, f);
        // The edges are mirrored too: frame 2 is 1.5 on the left and -1.5 on the right.
        if (right != nullptr) right[f] = -left[f];
    }
    return kSliceDecoderOk;
}

__attribute__((visibility("default"))) void REXDelete(void** handle)
{
    if (handle == nullptr) return;
    // Deleting null does nothing, and the handle is cleared afterwards, so a second call with the
    // same variable has no effect.
    delete static_cast<FakeSliceDecoder*>(*handle);
    *handle = nullptr;
}

} // extern "C"
