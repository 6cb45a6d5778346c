#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::fs {

// A file name's type by the glob patterns of the shared MIME database, and
// the icon names of a type. Any thread; guards what it has read.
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

} // namespace platform::fs
