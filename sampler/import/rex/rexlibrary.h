#pragma once
#include "platform/optlibs/slicedecoder.h"

#include <cstdint>

// The slice decoder's entries while a scope holds the library. The library is
// loaded by the first scope and unloaded when that scope ends, so it stays in
// the process only while loops are rendered. Scopes nest on one thread; the
// importers' thread only.
class RexLibraryScope
{
public:
    RexLibraryScope();
    ~RexLibraryScope();
    RexLibraryScope(const RexLibraryScope&) = delete;
    RexLibraryScope& operator=(const RexLibraryScope&) = delete;

    // Whether the library was found with all six entries.
    bool isLoaded() const;

    SliceDecoderCreate create() const;
    SliceDecoderSetOutputRate setOutputRate() const;
    SliceDecoderGetInfo getInfo() const;
    SliceDecoderGetSliceInfo getSliceInfo() const;
    SliceDecoderRenderSlice renderSlice() const;
    SliceDecoderDelete destroy() const;

    // Where the library is looked for: an absolute folder, or null for the
    // folder of the program image (the plug-in bundle's code folder).
    static void setSearchFolder(const char* folder);

private:
    bool loadedHere = false;
};
