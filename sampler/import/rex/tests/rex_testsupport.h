// A program over the live pool in a private folder, with the stand-in slice
// decoder and a private cache folder.
#pragma once
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/rex/rexlibrary.h"
#include "sampler/model/tests/model_testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Fixture for the import tests. The constructor redirects two process-wide settings, the cache
// folder and the decoder's search folder, and the destructor puts them back, so a test may change
// the search folder midway without restoring it.
struct RexTestProgram : ::testing::Test
{
    RexTestProgram()
    {
        root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
        // Host and pool learn of the root before newFolder makes the child that the tests import
        // into.
        host.root = root;
        pool.setRootPatch(root);
        program = root->newFolder();
        const char* old = std::getenv("XDG_CACHE_HOME");
        // Copied at once, because setenv may invalidate the text getenv returned. hadCache tells
        // an unset variable from an empty one.
        oldCache = old != nullptr ? old : "";
        hadCache = old != nullptr;
        ::setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
        RexLibraryScope::setSearchFolder(decoderFolder().c_str());
    }
    ~RexTestProgram() override
    {
        RexLibraryScope::setSearchFolder(nullptr);
        if (hadCache)
            ::setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
        // Runs in the destructor's body, while the pool and host members still exist.
        root->release();
    }
    static std::string decoderFolder() { return std::string(brisel_binary_dir()) + "/testmodules/slicedecoder"; }

    // A file the stand-in decoder reads.
    static std::vector<unsigned char> sliced(int32_t channels, int32_t slices, int32_t frames, int32_t failing = -1,
                                             int32_t tempo = 123456)
    {
        // A mark and five numbers, low byte first: 2 channels become 02 00 00 00. frames is the
        // length of one slice; failing is the index of a slice that cannot be rendered, -1 for
        // none.
        std::vector<unsigned char> b = {'F', 'K', 'S', 'L'};
        for (int32_t v : {channels, slices, tempo, frames, failing})
            for (int32_t k = 0; k < 4; ++k)
                b.push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * k)));
        return b;
    }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::string path = folder.file(name);
        filesWriteBytes(path, bytes);
        return path;
    }
    std::string writeText(const std::string& name, const std::string& text)
    {
        return write(name, std::vector<unsigned char>(text.begin(), text.end()));
    }
    VstSample* zone(int32_t i) const { return program->zones[i]; }

    FilesTempFolder folder;
    FilesTempFolder cache;
    std::string oldCache;
    bool hadCache = false;
    ModelTestHost host;
    // Declared after host, whose address it takes, and so destroyed before it.
    VstSamplesPoolMock pool {&host};
    VstSamplerPatch* root = nullptr;
    VstSamplerPatch* program = nullptr;
};
