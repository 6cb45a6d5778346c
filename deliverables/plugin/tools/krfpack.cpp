// krfpack FOLDER ARCHIVE: packs a folder and its sub-folders into a resource
// archive, as skins ship inside a bundle's Resources.
#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: krfpack FOLDER ARCHIVE\n");
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(argv[1], error)) {
        std::fprintf(stderr, "krfpack: %s is not a folder\n", argv[1]);
        return 1;
    }
    const std::string target = std::filesystem::absolute(argv[2], error).string();
    const std::string source = std::filesystem::absolute(argv[1], error).string();
    FResourceArchive::registerResourceFileType();
    // Built beside the target and renamed over it, so a failed run leaves the old archive.
    const std::string partial = target + ".partial";
    std::filesystem::remove(partial, error);
    bool built = false;
    {
        FNPath archivePath(partial.c_str(), FNPath::kFile);
        auto* archive = new FResourceArchive(&archivePath);
        FNPath folder(source.c_str(), FNPath::kFolder);
        built = archive->buildFromFolder(&folder, FResourceArchive::kIncludeSubFolders, nullptr, nullptr);
        archive->release();
    }
    if (!built) {
        std::filesystem::remove(partial, error);
        std::fprintf(stderr, "krfpack: could not pack %s\n", source.c_str());
        return 1;
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::fprintf(stderr, "krfpack: could not write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
