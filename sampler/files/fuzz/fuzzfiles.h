#pragma once
// A private folder for the fuzz entry points that read files by path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::string& fuzzFolder()
{
    // Held for the whole run (the removal at exit still needs it).
    static const std::string& folder = *new std::string([] {
        char pattern[] = "/tmp/sampler-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) abort(); // no private folder: nothing may be written
        std::string f = made;
        setenv("XDG_CACHE_HOME", (f + "/cache").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzFolder(), ignored);
        });
        return f;
    }());
    return folder;
}

inline std::string fuzzWrite(const char* name, const uint8_t* data, size_t size)
{
    std::string path = fuzzFolder() + "/" + name;
    if (FILE* f = fopen(path.c_str(), "wb")) {
        if (size) fwrite(data, 1, size, f);
        fclose(f);
    }
    return path;
}
