#pragma once
// The slice decoder: an optional library, found at run time and never
// shipped, that turns a sliced loop file into its slices as float frames.
// This header is the whole contract between the importer and such a
// library: six C entries looked up by name. Every entry answers
// kSliceDecoderOk on success; anything else is a failure. The library is
// called from one thread at a time.
#include <cstdint>

extern "C" {

enum : int32_t {
    kSliceDecoderOk = 1,
};

// Answered by the info entry (36 bytes). Words the importer does not use are
// the library's own.
struct SliceDecoderInfo
{
    int32_t channels;
    int32_t sampleRate;
    int32_t sliceCount;
    // The loop's tempo as the library gives it; stored with the slices as it is.
    int32_t tempo;
    int32_t other[5];
};

// Answered by the slice-info entry (8 bytes).
struct SliceDecoderSliceInfo
{
    // The slice's musical position as the library gives it.
    int32_t position;
    int32_t frames;
};

// handle receives the decoder's object for the file image (bytes, size);
// callback is unused and passed null; path names the source for messages.
typedef int32_t (*SliceDecoderCreate)(void** handle, const char* bytes, int32_t size, void* callback,
                                      const char* path);
typedef int32_t (*SliceDecoderSetOutputRate)(void* handle, int32_t rate);
// size is sizeof(SliceDecoderInfo).
typedef int32_t (*SliceDecoderGetInfo)(void* handle, int32_t size, SliceDecoderInfo* info);
// size is sizeof(SliceDecoderSliceInfo).
typedef int32_t (*SliceDecoderGetSliceInfo)(void* handle, int32_t slice, int32_t size, SliceDecoderSliceInfo* info);
// frames float frames in -1..1 into left and right (right null for mono).
typedef int32_t (*SliceDecoderRenderSlice)(void* handle, int32_t slice, int32_t frames, float* left, float* right);
typedef void (*SliceDecoderDelete)(void** handle);

} // extern "C"

// The names the entries are exported under, and the library's names
// (without extension) in the order they are tried.
namespace slicedecoder {
inline constexpr const char* kCreateEntry = "REXCreate";
inline constexpr const char* kSetOutputRateEntry = "REXSetOutputSampleRate";
inline constexpr const char* kGetInfoEntry = "REXGetInfo";
inline constexpr const char* kGetSliceInfoEntry = "REXGetSliceInfo";
inline constexpr const char* kRenderSliceEntry = "REXRenderSlice";
inline constexpr const char* kDeleteEntry = "REXDelete";
inline constexpr const char* kLibraryNames[] = {"REX Shared Library", "REX Shared Library Debugging",
                                                "REX Shared Library Testing"};
} // namespace slicedecoder
