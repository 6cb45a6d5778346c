/*
 * Loads the slice decoder library on demand and shares one table of its functions among the
 * RexLibraryScope objects. The scope that loads it also unloads it at its end; scopes opened in
 * between find it loaded and leave it alone. The loading scope must therefore outlive the inner
 * ones and the decoder handles in use. Without a library the function getters return null
 * pointers, so callers ask isLoaded() first.
 */
#include "sampler/import/rex/rexlibrary.h"

#include "framework/core/flibraryloader.h"

#include <cstdio>
#include <string>

namespace {

struct RexLibraryEntries
{
    FLibrary* library = nullptr;
    SliceDecoderCreate create = nullptr;
    SliceDecoderSetOutputRate setOutputRate = nullptr;
    SliceDecoderGetInfo getInfo = nullptr;
    SliceDecoderGetSliceInfo getSliceInfo = nullptr;
    SliceDecoderRenderSlice renderSlice = nullptr;
    SliceDecoderDelete destroy = nullptr;
};

RexLibraryEntries rexLibraryLoaded;
std::string rexLibraryFolder;

template <class T>
T rexLibraryEntry(FLibrary& library, const char* name)
{
    return reinterpret_cast<T>(library.getFunction(name));
}

// Tries the names in order and keeps the first library that offers each entry; one that lacks an
// entry is dropped and the next name is tried.
bool rexLibraryLoad()
{
    for (const char* name : slicedecoder::kLibraryNames) {
        std::string path = rexLibraryFolder.empty() ? std::string(name) : rexLibraryFolder + "/" + name;
        auto* library = new FLibrary(path.c_str(), true);
        if (!library->isLoaded()) {
            delete library;
            continue;
        }
        // Filled locally, so the shared table is either complete or untouched.
        RexLibraryEntries e;
        e.library = library;
        e.create = rexLibraryEntry<SliceDecoderCreate>(*library, slicedecoder::kCreateEntry);
        e.setOutputRate = rexLibraryEntry<SliceDecoderSetOutputRate>(*library, slicedecoder::kSetOutputRateEntry);
        e.getInfo = rexLibraryEntry<SliceDecoderGetInfo>(*library, slicedecoder::kGetInfoEntry);
        e.getSliceInfo = rexLibraryEntry<SliceDecoderGetSliceInfo>(*library, slicedecoder::kGetSliceInfoEntry);
        e.renderSlice = rexLibraryEntry<SliceDecoderRenderSlice>(*library, slicedecoder::kRenderSliceEntry);
        e.destroy = rexLibraryEntry<SliceDecoderDelete>(*library, slicedecoder::kDeleteEntry);
        if (e.create && e.setOutputRate && e.getInfo && e.getSliceInfo && e.renderSlice && e.destroy) {
            rexLibraryLoaded = e;
            return true;
        }
        delete library;
    }
    return false;
}

} // namespace

RexLibraryScope::RexLibraryScope()
{
    if (rexLibraryLoaded.library == nullptr) loadedHere = rexLibraryLoad();
}

RexLibraryScope::~RexLibraryScope()
{
    // A failed load leaves this false as well, and there is nothing to delete then.
    if (!loadedHere) return;
    delete rexLibraryLoaded.library;
    // Forgets the pointers into the deleted library and lets a later scope load it again.
    rexLibraryLoaded = RexLibraryEntries();
}

bool RexLibraryScope::isLoaded() const { return rexLibraryLoaded.library != nullptr; }
SliceDecoderCreate RexLibraryScope::create() const { return rexLibraryLoaded.create; }
SliceDecoderSetOutputRate RexLibraryScope::setOutputRate() const { return rexLibraryLoaded.setOutputRate; }
SliceDecoderGetInfo RexLibraryScope::getInfo() const { return rexLibraryLoaded.getInfo; }
SliceDecoderGetSliceInfo RexLibraryScope::getSliceInfo() const { return rexLibraryLoaded.getSliceInfo; }
SliceDecoderRenderSlice RexLibraryScope::renderSlice() const { return rexLibraryLoaded.renderSlice; }
SliceDecoderDelete RexLibraryScope::destroy() const { return rexLibraryLoaded.destroy; }

// Takes effect at the next load; a library already loaded stays in use.
void RexLibraryScope::setSearchFolder(const char* folder) { rexLibraryFolder = folder != nullptr ? folder : ""; }
