/*
 * Tells a file name's MIME type from weighted glob patterns and gives the icon names to try for a
 * type. Both queries take the lock and then call load, which reads the tables of all data folders
 * at the first query and does nothing afterwards. The result of typeOfName is meant to go into
 * iconNames, which gives an empty list for an empty type.
 */
#include "platform/fs/mimedatabase.h"

#include "platform/fs/desktopiconsshared.h"
#include "platform/fs/folders.h"

#include <cstdlib>
#include <fnmatch.h>

namespace platform::fs {

namespace {

bool hasWildcard(const std::string& pattern)
{
    return pattern.find_first_of("*?[") != std::string::npos;
}

} // namespace

MimeDatabase::MimeDatabase(std::vector<std::string> dataFolders)
    : folders(std::move(dataFolders))
{
}

// The process's database goes with the code that holds it, so a module
// that is unloaded leaves nothing behind.
MimeDatabase& MimeDatabase::system()
{
    // The user's data home goes first, so its patterns win ties against those of the shared
    // folders.
    static MimeDatabase database([] {
        std::vector<std::string> all;
        if (std::string home = dataHome(); !home.empty())
            all.push_back(home);
        for (const std::string& folder : dataFolders())
            all.push_back(folder);
        return all;
    }());
    return database;
}

// Must be called with the lock held, since it fills the shared tables without locking.
void MimeDatabase::load()
{
    if (loaded)
        return;
    // Set before reading, so missing or unreadable files are not tried again by this object.
    loaded = true;
    for (const std::string& folder : folders) {
        desktopdata::readDataLines(folder + "/mime/globs2", [this](const std::string& line) {
            std::vector<std::string> fields = desktopdata::splitText(line, ':');
            // "50:audio/x-wav:*.wav" gives the weight, the type and the pattern. Lines with fewer
            // fields, an empty pattern or a type without a slash are skipped.
            if (fields.size() < 3 || fields[2].empty() || fields[1].find('/') == std::string::npos)
                return;
            char* end = nullptr;
            const long weight = std::strtol(fields[0].c_str(), &end, 10);
            if (end == fields[0].c_str())
                return;
            // The fourth field holds flags and is optional; without "cs" in it the pattern matches
            // in any letter case.
            const bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
            globs.push_back({ int32_t(weight), fields[1], fields[2], caseSensitive });
        });
        // Named apart from the pair: clang 14 cannot capture a structured binding.
        for (const auto& source :
             { std::pair { "/mime/icons", &icons }, std::pair { "/mime/generic-icons", &genericIcons } }) {
            auto* table = source.second;
            desktopdata::readDataLines(folder + source.first, [table](const std::string& line) {
                // Cut at the first colon; a line with nothing before or after it is skipped.
                const size_t colon = line.find(':');
                if (colon != std::string::npos && colon > 0 && colon + 1 < line.size())
                    table->emplace(line.substr(0, colon), line.substr(colon + 1));
            });
        }
    }
}

std::string MimeDatabase::typeOfName(const std::string& fileName)
{
    if (fileName.empty())
        return std::string();
    std::lock_guard<std::mutex> guard(lock);
    load();
    // The highest weight wins, then a pattern without wildcards, then the longer pattern. For
    // "a.tar.gz" with both at 50, "*.tar.gz" beats "*.gz"; with "*.gz" at 60, that one would win.
    const Glob* best = nullptr;
    for (const Glob& g : globs) {
        if (fnmatch(g.pattern.c_str(), fileName.c_str(), g.caseSensitive ? 0 : FNM_CASEFOLD) != 0)
            continue;
        // Earlier folders' patterns come first and win a tie.
        const bool better = !best || g.weight > best->weight
                            || (g.weight == best->weight && !hasWildcard(g.pattern) && hasWildcard(best->pattern))
                            || (g.weight == best->weight && hasWildcard(g.pattern) == hasWildcard(best->pattern)
                                && g.pattern.size() > best->pattern.size());
        if (better)
            best = &g;
    }
    return best ? best->type : std::string();
}

// Lists names from the most exact to the most general. "audio/x-wav" without entries in the tables
// gives "audio-x-wav" and "audio-x-generic"; an own icon from the table goes before both.
std::vector<std::string> MimeDatabase::iconNames(const std::string& type)
{
    std::vector<std::string> names;
    const size_t slash = type.find('/');
    if (slash == std::string::npos || slash == 0)
        return names;
    std::lock_guard<std::mutex> guard(lock);
    load();
    if (auto own = icons.find(type); own != icons.end())
        names.push_back(own->second);
    std::string dashed = type;
    // Only the slash that parts the type is replaced, as icon names are file names and cannot hold
    // one.
    dashed[slash] = '-';
    names.push_back(dashed);
    if (auto generic = genericIcons.find(type); generic != genericIcons.end())
        names.push_back(generic->second);
    else
        names.push_back(type.substr(0, slash) + "-x-generic");
    return names;
}

} // namespace platform::fs
