#pragma once
#include <functional>
#include <string>
#include <vector>

// Reading the desktop's data files, which the MIME database and the icon
// theme share.
namespace platform::fs::desktopdata {

// Hands each line of the file that is neither empty nor a comment, without
// its line end; false when the file is no regular file or too large to be
// the desktop's.
bool readDataLines(const std::string& path, const std::function<void(const std::string&)>& take);
std::vector<std::string> splitText(const std::string& text, char separator);

} // namespace platform::fs::desktopdata
