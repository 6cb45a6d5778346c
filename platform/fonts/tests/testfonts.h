// The tests' fonts: fontconfig reads tests/fonts.conf (DejaVu only) in every
// test program that includes this, before its first font look-up.
#pragma once
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace testfonts {

inline const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

inline const bool kConfigured = [] {
    std::string conf = std::string(BRISEL_SOURCE_DIR) + "/platform/fonts/tests/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    return true;
}();

// The fonts of fonts-dejavu-core are installed.
inline bool available()
{
    return access((std::string(kDejaVuFolder) + "/DejaVuSans.ttf").c_str(), R_OK) == 0
        && access((std::string(kDejaVuFolder) + "/DejaVuSansMono.ttf").c_str(), R_OK) == 0;
}

} // namespace testfonts
