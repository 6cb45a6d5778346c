#pragma once
// A private folder for the fuzz entry points that read files by path.
#include "platform/sys/fuzz/fuzzfolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::string& fuzzFolder()
{
    static const std::string folder = [] {
        std::string f = platform::sys::makeFuzzFolder("sampler-fuzz");
        if (f.empty())
            abort(); // no private folder: nothing may be written
        setenv("XDG_CACHE_HOME", (f + "/cache").c_str(), 1);
        return f;
    }();
    return folder;
}

inline std::string fuzzWrite(const char* name, const uint8_t* data, size_t size)
{
    std::string path = fuzzFolder() + "/" + name;
    if (FILE* f = fopen(path.c_str(), "wb")) {
        if (size)
            fwrite(data, 1, size, f);
        fclose(f);
    }
    return path;
}
