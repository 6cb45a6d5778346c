#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The desktop's icons for files: the shared MIME database tells a file
// name's type (the glob patterns of shared-mime-info), the type names its
// icons, and the freedesktop icon theme has the pictures. Only PNG pictures
// are used. The files read are the data folders' own (bounded, regular
// files only). Any thread; each object guards what it has read.
namespace platform::fs {

class MimeDatabase
{
public:
    // Reads "mime/globs2", "mime/icons" and "mime/generic-icons" below each
    // folder; an earlier folder's entries win over a later one's.
    explicit MimeDatabase(std::vector<std::string> dataFolders);

    // The database of the user's data home and data folders, read once.
    static MimeDatabase& system();

    // The type of a file name by the patterns: the highest weight wins, then
    // the longest pattern; case is ignored unless a pattern says otherwise.
    // Empty when no pattern matches.
    std::string typeOfName(const std::string& fileName);
    // The icon names to try for a type: the database's own icon, the type
    // with '/' as '-', the generic icon ("<media>-x-generic" unless named).
    std::vector<std::string> iconNames(const std::string& type);

private:
    struct Glob
    {
        int32_t weight;
        std::string type;
        std::string pattern;
        bool caseSensitive;
    };

    void load();

    std::vector<std::string> folders;
    std::mutex lock;
    bool loaded = false;
    std::vector<Glob> globs;
    std::map<std::string, std::string> icons;
    std::map<std::string, std::string> genericIcons;
};

class IconTheme
{
public:
    // The theme of that name, with the themes it inherits and "hicolor"
    // last, looked up in the icon folders: ~/.icons, then "icons" below the
    // data home and each data folder; "pixmaps" of the data folders last.
    IconTheme(std::string name, std::vector<std::string> baseFolders);

    // The desktop's theme ("Adwaita" when installed, then "hicolor").
    static IconTheme& system();
    // The icon folders of the user's home, data home and data folders.
    static std::vector<std::string> defaultBaseFolders();

    // The PNG file of the first name the theme chain has, in the folder
    // whose size is the one asked for or, failing that, the nearest; empty
    // when none has it.
    std::string findIcon(const std::vector<std::string>& names, int32_t size);

private:
    struct Folder
    {
        std::string path; // below the theme's folder
        int32_t size = 0;
        int32_t minSize = 0;
        int32_t maxSize = 0;
        int32_t threshold = 2;
        int32_t scale = 1;
        enum Kind { kFixed, kScalable, kThreshold } kind = kThreshold;
    };
    struct Theme
    {
        std::string name;
        std::vector<std::string> roots; // the theme's folder in each base folder
        std::vector<Folder> folders;
        std::vector<std::string> inherits;
    };

    const Theme* theme(const std::string& name);
    std::string lookUp(const Theme& theme, const std::string& name, int32_t size);

    std::string name;
    std::vector<std::string> bases;
    std::mutex lock;
    std::map<std::string, Theme> themes;
};

} // namespace platform::fs
