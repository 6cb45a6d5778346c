// Matches a wildcard pattern (the input up to the first line break) against a
// text (the rest), with and without regard to case.
#include "framework/base/cmregularexpression.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string pattern = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    CmRegularExpression(pattern.c_str(), true).match(text.c_str());
    CmRegularExpression(pattern.c_str(), false).match(text.c_str());
    return 0;
}
