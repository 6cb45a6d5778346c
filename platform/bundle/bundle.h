#pragma once
#include "platform/bundle/sharedobject.h"

#include <cstdint>
#include <memory>
#include <string>

// A bundle in the classic layout:
//   Name.ext/Contents/Linux/Name.so   the executable (an ELF shared object)
//   Name.ext/Contents/Resources/      resources
//   Name.ext/Contents/Info            "Key = Value" lines; "Executable" names
//                                     the executable in Linux/ when it is not
//                                     the bundle's base name
// Paths are native (UTF-8) texts. One thread at a time.
namespace platform::bundle {

class Bundle
{
public:
    // The file name of the executable inside Contents/Linux/.
    static constexpr const char* kExecutableFolder = "Linux";
    static constexpr const char* kExecutableExtension = ".so";

    // Null unless the path is absolute and names a folder with a Contents
    // folder inside. A trailing '/' is ignored.
    static std::unique_ptr<Bundle> create(const std::string& bundlePath);

    const std::string& path() const { return bundlePath; }
    std::string contentsPath() const { return bundlePath + "/Contents"; }
    std::string resourcesPath() const { return bundlePath + "/Contents/Resources"; }
    // Contents/Linux/<Executable>.so; the executable name never leaves the
    // Linux folder (a name with '/' or "..", or an empty one, falls back to the
    // bundle's base name).
    std::string executablePath() const;
    // The value of a key of the Info file; empty when the key or the file is missing.
    std::string infoValue(const std::string& key) const;

    // Loads the executable; true when it is loaded (also when it already was).
    bool loadExecutable(std::string* error = nullptr);
    void unloadExecutable();
    bool isLoaded() const { return executable != nullptr; }
    // An exported function of the loaded executable, or null.
    void* getFunction(const char* name) const;

private:
    explicit Bundle(const std::string& path);

    std::string bundlePath;
    std::unique_ptr<SharedObject> executable;
};

// The base name of a path (the last component without its extension).
std::string baseName(const std::string& path);

// The value of a key in the text of an Info file: lines "Key = Value", blanks
// around both trimmed, '#' lines ignored; the first line with the key wins.
// Empty when the key is missing.
std::string parseInfoValue(const std::string& infoText, const std::string& key);

} // namespace platform::bundle
