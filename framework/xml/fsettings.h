#pragma once
#include <cstdint>

class CmObject;
class FAttributes;
class FFileType;
class FNPath;
class FStream;

// Settings files: one XML attribute archive per name in the preferences
// folder, read from the bundle's Contents folder when the preferences hold
// none. A save writes a temporary file in the same folder, flushes it and
// renames it over the old file, so a refused or failed save leaves the old
// settings as they were. Main thread only.

// "Korvelund XML File", Mac type "TEXT", extension "xml".
const FFileType& getSettingsFileType();

// The settings path of a name in a well-known folder (FNPath::kPreferencesFolder
// or kContentsFolder), the extension added when the name lacks it; the caller
// owns the path.
FNPath* newSettingsPath(const char* name, int32_t folder, bool createFolder);

// Asks whether an existing file may be replaced; true for the first button.
using FSettingsQuestion = bool (*)(const char* message, const char* replaceButton, const char* cancelButton);
// Without a question installed, a save with the ask flag never replaces a file.
void setSettingsQuestion(FSettingsQuestion question);

bool loadSettingsXml(const char* name, const char* rootTag, CmObject* object);
bool readSettingsStream(FStream* stream, const char* rootTag, CmObject* object);
// The caller lets go of a list it read with releaseArchiveRecords (fxmlobject.h).
bool loadSettingsAttributes(const char* name, const char* rootTag, FAttributes& list);
// The settings file for reading, or null; close it through the file system.
// Only a regular file of at most kMaxSettingsFileSize bytes is opened.
FStream* openSettingsFile(const char* name);
inline constexpr int64_t kMaxSettingsFileSize = 64 * 1024 * 1024;

bool saveSettingsXml(const char* name, const char* rootTag, const CmObject* object, bool ask);
bool saveSettingsAttributes(const char* name, const char* rootTag, FAttributes& list, bool ask);

// The two halves of a safe save. begin answers a stream on a temporary file
// beside the settings file (its path in tempPath, owned by the caller) or null
// when the user declines or the file cannot be made. end flushes and closes the
// stream, then on success renames the temporary file over the settings file
// and removes an old "_old" backup; on failure it removes the temporary file.
// Answers whether the settings file now holds the new content.
FStream* beginSettingsFile(const char* name, bool ask, FNPath*& tempPath);
bool endSettingsFile(bool success, const char* name, FStream* stream, FNPath* tempPath);

bool settingsFileExists(const char* name);
// Removes from the preferences folder what saves killed on the way left
// (fsavefile.h); a start calls it before it reads its settings.
int removeStaleSettingsTemporaries();
bool removeSettingsFile(const char* name);
