/*
 * Gives file tests a temporary folder of their own and helpers that write and read whole files as
 * raw bytes.
 */
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh folder removed with its content when the test ends.
class FilesTempFolder
{
public:
    FilesTempFolder()
    {
        // mkdtemp writes the final name over the X letters, so this must be a writable array.
        char pattern[] = "/tmp/sampler-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~FilesTempFolder()
    {
        // With an error_code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    FilesTempFolder(const FilesTempFolder&) = delete;
    FilesTempFolder& operator=(const FilesTempFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

inline void filesWriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A missing file gives an empty vector, just as an empty file does, so existence needs its own
// check.
inline std::vector<unsigned char> filesReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
