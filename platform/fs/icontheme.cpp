/*
 * Finds the PNG file for an icon name by walking a theme, its parents and "hicolor", and after
 * them the pixmaps folders. findIcon holds the lock for the whole search and builds the chain of
 * themes with theme, which parses a theme's index at its first use and keeps the result in themes.
 * lookUp then tests the files of one theme on disk at each call. An index that changes later is
 * not read again by the same object.
 */
#include "platform/fs/icontheme.h"

#include "platform/fs/desktopiconsshared.h"
#include "platform/fs/folders.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace platform::fs {

namespace {

std::string trimText(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int32_t numberOr(const std::map<std::string, std::string>& keys, const char* key, int32_t fallback)
{
    auto found = keys.find(key);
    if (found == keys.end())
        return fallback;
    char* end = nullptr;
    const long v = std::strtol(found->second.c_str(), &end, 10);
    // Only 1 to 99999 is taken. "48px" gives 48, since strtol stops at the first other character,
    // while "0", "-5" and "big" give the fallback.
    return end && end != found->second.c_str() && v > 0 && v < 100000 ? int32_t(v) : fallback;
}

} // namespace

IconTheme::IconTheme(std::string themeName, std::vector<std::string> baseFolders)
    : name(std::move(themeName))
    , bases(std::move(baseFolders))
{
}

std::vector<std::string> IconTheme::defaultBaseFolders()
{
    std::vector<std::string> all;
    if (std::string home = homeFolder(); !home.empty())
        all.push_back(home + "/.icons");
    if (std::string data = dataHome(); !data.empty())
        all.push_back(data + "/icons");
    for (const std::string& folder : dataFolders())
        all.push_back(folder + "/icons");
    return all;
}

IconTheme& IconTheme::system()
{
    // Static so that the lambda below can use it without a capture, and declared first because the
    // theme's construction needs it. The choice of theme is made once per process.
    static const std::vector<std::string> bases = defaultBaseFolders();
    static IconTheme desktop(
        [] {
            for (const std::string& base : bases)
                if (isRegularFile(base + "/Adwaita/index.theme"))
                    return std::string("Adwaita");
            return std::string("hicolor");
        }(),
        bases);
    return desktop;
}

const IconTheme::Theme* IconTheme::theme(const std::string& themeName)
{
    // Failed names stay in the map too, with no folders, so a missing theme costs one search of
    // the disk and not one per icon.
    if (auto known = themes.find(themeName); known != themes.end())
        return known->second.folders.empty() ? nullptr : &known->second;
    // Map nodes do not move when others are added, so pointers returned earlier stay valid while
    // findIcon loads the parents.
    Theme& t = themes[themeName];
    t.name = themeName;
    // A name that would leave the icon folders is no theme.
    if (themeName.empty() || themeName.find('/') != std::string::npos || themeName == "." || themeName == "..")
        return nullptr;
    std::string index;
    for (const std::string& base : bases) {
        const std::string root = base + "/" + themeName;
        struct stat info {};
        if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        // Each base folder that has the theme adds a root, with or without an index there; the
        // first index found describes them all. A user's folder can thus add pictures to an
        // installed theme.
        t.roots.push_back(root);
        if (index.empty() && isRegularFile(root + "/index.theme"))
            index = root + "/index.theme";
    }
    if (index.empty())
        return nullptr;
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string section;
    desktopdata::readDataLines(index, [&](const std::string& raw) {
        const std::string line = trimText(raw);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            return;
        }
        const size_t equals = line.find('=');
        // Keys before the first section header belong to nothing and are dropped. A key given
        // twice in a section keeps its last value.
        if (equals != std::string::npos && !section.empty())
            sections[section][trimText(line.substr(0, equals))] = trimText(line.substr(equals + 1));
    });
    // A file without this section gets an empty one here, so the lists come out empty and the
    // theme counts as missing.
    const auto& head = sections["Icon Theme"];
    auto listOf = [&](const char* key) {
        std::vector<std::string> out;
        if (auto found = head.find(key); found != head.end())
            for (const std::string& part : desktopdata::splitText(found->second, ','))
                if (!trimText(part).empty())
                    out.push_back(trimText(part));
        return out;
    };
    t.inherits = listOf("Inherits");
    std::vector<std::string> directories = listOf("Directories");
    for (const std::string& scaled : listOf("ScaledDirectories"))
        directories.push_back(scaled);
    for (const std::string& d : directories) {
        auto keys = sections.find(d);
        // A listed folder needs a section of its own name, and ".." is refused because the path is
        // joined to the theme's root.
        if (keys == sections.end() || d.find("..") != std::string::npos)
            continue;
        Folder f;
        f.path = d;
        f.size = numberOr(keys->second, "Size", 0);
        // Size has no usable default: a missing or invalid one gives 0 and the folder is left out.
        if (f.size <= 0)
            continue;
        f.scale = numberOr(keys->second, "Scale", 1);
        // The bounds fall back to the size itself, so Size=48 without MinSize and MaxSize covers
        // just 48 when scalable. With the default threshold of 2, a threshold folder covers 46 to
        // 50.
        f.minSize = numberOr(keys->second, "MinSize", f.size);
        f.maxSize = numberOr(keys->second, "MaxSize", f.size);
        f.threshold = numberOr(keys->second, "Threshold", 2);
        const auto type = keys->second.find("Type");
        const std::string kind = type == keys->second.end() ? "Threshold" : type->second;
        f.kind = kind == "Fixed" ? Folder::kFixed : kind == "Scalable" ? Folder::kScalable : Folder::kThreshold;
        t.folders.push_back(f);
    }
    return t.folders.empty() ? nullptr : &t;
}

// Makes two passes over the theme's folders: the first returns at once when a folder made for the
// size has the file, the second measures how far off the others are. Folders of a scale other than
// 1 take no part in either. The caller must have checked that the icon name is a plain file name.
std::string IconTheme::lookUp(const Theme& t, const std::string& icon, int32_t size)
{
    auto matches = [size](const Folder& f) {
        switch (f.kind) {
        case Folder::kFixed:
            return f.size == size;
        case Folder::kScalable:
            return f.minSize <= size && size <= f.maxSize;
        default:
            return f.size - f.threshold <= size && size <= f.size + f.threshold;
        }
    };
    auto distance = [size](const Folder& f) {
        switch (f.kind) {
        case Folder::kFixed:
            return std::abs(f.size - size);
        case Folder::kScalable:
            return size < f.minSize ? f.minSize - size : size > f.maxSize ? size - f.maxSize : 0;
        default:
            // The distance counts from the edge of the covered range, not from the size. With size
            // 48 and threshold 2, asking for 40 gives 46 - 40 = 6 and asking for 60 gives 60 - 48
            // - 2 = 10.
            return size < f.size - f.threshold   ? f.size - f.threshold - size
                   : size > f.size + f.threshold ? size - f.size - f.threshold
                                                 : 0;
        }
    };
    const std::string file = "/" + icon + ".png";
    for (const Folder& f : t.folders)
        if (f.scale == 1 && matches(f))
            for (const std::string& root : t.roots)
                if (isRegularFile(root + "/" + f.path + file))
                    return root + "/" + f.path + file;
    std::string closest;
    int32_t nearest = INT_MAX;
    for (const Folder& f : t.folders) {
        // Only a strictly nearer folder replaces the last find, so on a tie the one listed first
        // stays: with fixed 16 and 48, a request for 32 is 16 away from both. A folder without the
        // file leaves nearest alone.
        if (f.scale != 1 || distance(f) >= nearest)
            continue;
        for (const std::string& root : t.roots)
            if (isRegularFile(root + "/" + f.path + file)) {
                closest = root + "/" + f.path + file;
                nearest = distance(f);
                break;
            }
    }
    return closest;
}

std::string IconTheme::findIcon(const std::vector<std::string>& names, int32_t size)
{
    // theme fills the shared map and takes no lock itself, so this one has to cover the whole
    // search.
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> chain;
    std::set<std::string> seen;
    std::function<void(const std::string&)> walk = [&](const std::string& n) {
        // The set ends cycles, such as two themes that inherit each other, and the size test stops
        // the chain at 17 themes.
        if (!seen.insert(n).second || chain.size() > 16)
            return;
        const Theme* t = theme(n);
        if (!t)
            return;
        chain.push_back(n);
        for (const std::string& parent : t->inherits)
            walk(parent);
    };
    walk(name);
    // Does nothing when an inherited theme has already brought "hicolor" in; it then keeps that
    // earlier place.
    walk("hicolor");
    // Themes are the outer loop, so a general name in an early theme beats an exact one in a later
    // theme: a first theme with only "audio-x-generic" wins over "audio-x-wav" in "hicolor".
    for (const std::string& n : chain)
        if (const Theme* t = theme(n))
            for (const std::string& icon : names) {
                // An icon name is a file name, never a path.
                if (icon.empty() || icon.find('/') != std::string::npos || icon[0] == '.')
                    continue;
                std::string found = lookUp(*t, icon, size);
                if (!found.empty())
                    return found;
            }
    for (const std::string& base : bases) {
        // The pixmaps folder lies beside "icons".
        const size_t slash = base.find_last_of('/');
        // "/usr/share/icons" leads to "/usr/share/pixmaps". A base ending in "/.icons" does not
        // match and is passed over. The size asked for plays no part here.
        if (slash == std::string::npos || base.compare(slash, std::string::npos, "/icons") != 0)
            continue;
        for (const std::string& icon : names)
            if (!icon.empty() && icon.find('/') == std::string::npos && icon[0] != '.'
                && isRegularFile(base.substr(0, slash) + "/pixmaps/" + icon + ".png"))
                return base.substr(0, slash) + "/pixmaps/" + icon + ".png";
    }
    return std::string();
}

} // namespace platform::fs
