#pragma once
#include <string>

// Secrets that must outlive the program (a proxy password), each in a file of
// its own in the preferences folder that only the user may read or write
// (0600), never in a settings file. Names are plain file names. Any thread;
// one writer per name at a time.
namespace platform::fs {

// Written whole to a temporary file beside it, synced, then renamed over it.
bool writeSecret(const std::string& name, const std::string& value);
// False when the file is missing, not a regular file of ours, open to
// others, or longer than kMaxSecretLength.
bool readSecret(const std::string& name, std::string& value);
// True when the secret is gone afterwards.
bool removeSecret(const std::string& name);

inline constexpr size_t kMaxSecretLength = 4096;

} // namespace platform::fs
