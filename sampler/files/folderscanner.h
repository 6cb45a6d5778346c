#pragma once
#include "sampler/files/vstpath.h"

#include <cstdint>
#include <string>
#include <vector>

// The folders and files directly inside a folder, in the order the system
// lists them. Links are followed to what they lead to; a dangling link is
// passed over. One thread at a time.
class FolderScanner
{
public:
    enum : int32_t {
        kFolders = 1 << 0,
        kFiles = 1 << 2,
    };

    FolderScanner(const VstPath* folder, int32_t mode);
    // Entries listed; negative when the folder cannot be read.
    int32_t getCount() const { return count; }
    // The next reported entry's full path (folders end with '/'); false at the end.
    bool next(VstPath& out);

private:
    VstPath folder;
    std::vector<std::string> names;
    int32_t count = -1;
    int32_t position = 1;
    int32_t mode;
};
