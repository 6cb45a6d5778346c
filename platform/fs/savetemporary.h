#pragma once
#include <cstdint>
#include <string>
#include <sys/stat.h>

// The files a save writes beside its target before renaming them over it,
// and the removal of those a killed save left behind. A temporary made here
// carries an exclusive lock (flock) for as long as its descriptor is open, so
// a cleaner never takes a file that a save, of this process or another, is
// still writing. Any thread.
namespace platform::fs {

// "<target>.XXXXXX" followed by this, XXXXXX being six letters or digits.
constexpr const char* kSaveTemporarySuffix = ".brisel-save";

// Files made by createLockedTemporary that are younger than this are never
// taken: the instant between making one and locking it.
constexpr int64_t kLockedTemporaryMinimumAge = 5;

// Whether a file name has the form of a save temporary.
bool isSaveTemporaryName(const std::string& name);

// Makes the temporary of a save of target (close-on-exec, locked, in the mode
// saveFileMode gives target) and answers its descriptor; -1, with errno set,
// when it cannot be made.
int createSaveTemporary(const std::string& target, std::string& temporaryPath);

// The same for a pattern ending in "XXXXXX" followed by suffixLength more
// characters; the pattern becomes the file's path.
int createLockedTemporary(std::string& pattern, int suffixLength);

// The process's file-creation mask, read without changing it: the mode a
// save's file takes once whole is what the user's other files would get.
uint32_t creationMask();

// The mode of the file a save puts at target: the one of the file it
// replaces, else what the user's new files get (0666 less the creation
// mask). Only a secret keeps 0600 whatever the mask says.
uint32_t saveFileMode(const std::string& target);

// What became of a folder held open by `fd` (its stat `opened` when opened)
// against the path it was opened by: "moved" or "removed", null while the
// path still names it. A writer that puts its file in place through the
// descriptor tells a folder moved or removed meanwhile.
const char* heldFolderChange(int fd, const std::string& path, const struct stat& opened);

// What a tool says of a file it will not write over because its owner made
// it read-only: "is read-only (mode 0444); it is not written over".
std::string readOnlyRefusal(uint32_t mode);

// Removes the files of a folder that a killed save left: regular files of
// this user whose names pass isTemporary, untouched for at least
// minimumAgeSeconds before now (seconds since 1970 by the folder's clock)
// and locked by nobody. Answers how many went.
int removeStaleTemporaries(const std::string& folder, bool (*isTemporary)(const std::string& name), int64_t now,
                           int64_t minimumAgeSeconds);

} // namespace platform::fs
