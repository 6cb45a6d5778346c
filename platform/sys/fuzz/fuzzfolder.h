#pragma once
// Private folders for fuzz entry points and tests that read or write files
// by path, removed when the process ends: a replay or a test run leaves
// nothing behind.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::sys {

// A new folder /tmp/<prefix>-XXXXXX; empty when none could be made.
inline std::string makeFuzzFolder(const char* prefix)
{
    // Held for the whole run: the removal at exit still needs them.
    static std::vector<std::string>& made = *new std::vector<std::string>;
    std::string folder = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data()))
        return std::string();
    if (made.empty())
        std::atexit([] {
            for (const std::string& f : made) {
                std::error_code ignored;
                std::filesystem::remove_all(f, ignored);
            }
        });
    made.push_back(folder);
    return folder;
}

} // namespace platform::sys
