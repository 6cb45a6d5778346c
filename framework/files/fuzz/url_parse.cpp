// URL texts as users, files and peers hand them over: parsing, the text form,
// path steps and percent-unescaping.
#include "framework/files/furl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    FUrl url(text.c_str());
    FTypes::String out;
    url.toString(out);
    char buffer[FUrl::kFullPathCapacity];
    url.getFullPathC(buffer);
    url.descend("x", FPath::kFolder);
    while (url.ascend()) {
    }
    FTypes::String escaped(text.c_str());
    FUrl::unescape(escaped);
    FUrl::escape(escaped);
    FUrl::unescape(escaped);
    return 0;
}
