// The shared MIME database's pattern list and an icon theme's index, both
// taken from one input: the bytes before the first NUL are "globs2", the
// rest "index.theme".
#include "platform/fs/desktopicons.h"
#include "platform/sys/fuzz/fuzzfolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // The folder tree is made once per process and used again for each input; only the two data
    // files are rewritten. The one picture lets a look-up succeed.
    static const std::string root = [] {
        std::string folder = platform::sys::makeFuzzFolder("desktopiconsfuzz");
        if (folder.empty())
            return folder;
        std::filesystem::create_directories(folder + "/mime");
        std::filesystem::create_directories(folder + "/icons/T/16x16/mimetypes");
        std::ofstream(folder + "/icons/T/16x16/mimetypes/audio-x-generic.png") << "png";
        return folder;
    }();
    if (root.empty())
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Without a NUL, split is npos: the whole input becomes "globs2" and "index.theme" is left
    // empty.
    const size_t split = input.find('\0');
    std::ofstream(root + "/mime/globs2", std::ios::trunc) << input.substr(0, split);
    std::ofstream(root + "/icons/T/index.theme", std::ios::trunc)
        << (split == std::string::npos ? std::string() : input.substr(split + 1));
    // Both objects keep what they have read, so each input needs new ones to have its files
    // parsed.
    platform::fs::MimeDatabase database({ root });
    const std::string type = database.typeOfName("take.wav");
    platform::fs::IconTheme theme("T", { root + "/icons" });
    // The fallback type keeps the theme code running when no pattern matched; its names include
    // "audio-x-generic", the picture made above.
    theme.findIcon(database.iconNames(type.empty() ? "audio/x-wav" : type), 16);
    return 0;
}
