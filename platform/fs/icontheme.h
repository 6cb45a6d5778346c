#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::fs {

// A freedesktop icon theme and the themes it inherits: finds the PNG picture
// of an icon name at a size. Any thread; guards what it has read.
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
