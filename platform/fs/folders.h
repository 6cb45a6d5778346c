#pragma once
#include <string>
#include <vector>

// The user's folders as the XDG base-directory rules place them. Texts are
// native (UTF-8) paths without a trailing '/'; an empty text means the folder
// cannot be had. Environment variables are read anew at each call.
namespace platform::fs {

// The name of the application's own folders; the program's file name until set.
void setApplicationName(const std::string& name);
std::string applicationName();

std::string homeFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::string configHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::string dataHome();

// The folders searched for shared data after the data home: the absolute
// entries of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
std::vector<std::string> dataFolders();

// $XDG_CACHE_HOME, else ~/.cache.
std::string cacheHome();

// <config home>/<application>, made (0700) when create is set.
std::string preferencesFolder(bool create);
// <data home>/<application>, made (0700) when create is set.
std::string applicationDataFolder(bool create);
// <cache home>/<application>, made (0700) when create is set: files the
// program can make again (peak files).
std::string cacheFolder(bool create);
// A folder that only this user can enter (0700): $TMPDIR (else /tmp) /
// <application>-<uid>, made when missing. A folder of that name that is not
// ours, not a real folder or open to others is never used; a fresh private
// folder is made instead.
std::string privateTempFolder();
// The same folder under a name two programs agree on, so both find it:
// $TMPDIR (else /tmp) / <name>-<uid>. Empty when that folder is not ours
// or open to others (no other name is tried).
std::string sharedPrivateTempFolder(const std::string& name);
// The path sharedPrivateTempFolder looks at, safe or not (to say why it
// was refused); empty for a name with a slash.
std::string sharedTempFolderPath(const std::string& name);

// Makes the folder and its missing parents with the given mode; true when it
// exists as a folder afterwards.
bool makeFolders(const std::string& path, unsigned mode);

} // namespace platform::fs
