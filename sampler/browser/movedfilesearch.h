#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AutoBrowseDB;
class FPath;
namespace Sqlite {
class Query;
}

// Finds samples that moved by their file name in the file database. A single
// match is taken at once; several are put before the user, who may pick one
// (and keep its folder for the rest of the load), skip the sample or skip all
// that follow. One object serves one load.
class MovedFileSearch
{
public:
    // The chooser's answer: 1 "Select", 2 "Skip sample", 3 cancel.
    struct Choice
    {
        int32_t button = 3;
        int32_t selected = 0;
        bool acceptFolder = false;
    };
    using Chooser = Choice (*)(const std::string& message, const std::vector<std::string>& paths);
    static Chooser setChooser(Chooser chooser);

    explicit MovedFileSearch(AutoBrowseDB* db);
    ~MovedFileSearch();
    MovedFileSearch(const MovedFileSearch&) = delete;
    MovedFileSearch& operator=(const MovedFileSearch&) = delete;

    // The found file (one reference for the caller), or null.
    FPath* locate(const char* fileName, const char* formerLocation);
    bool isSkippingAll() const { return skipAll; }
    const std::vector<std::string>& getAcceptedFolders() const { return acceptedFolders; }

    // Lets the sample pool's database search ask this search; done at start.
    static void install();

private:
    void rememberFolder(const std::string& folder);

    std::vector<std::string> acceptedFolders; // newest first
    bool skipAll = false;
    std::unique_ptr<Sqlite::Query> query;
};
