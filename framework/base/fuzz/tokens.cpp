// Cuts a text into tokens: the first line holds the delimiters, the rest is
// the text. Every token must lie inside the text, and walking again after a
// rewind or on a copy must give the same tokens.
#include "framework/base/cmtokens.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> tokensWalk(CmTokens& tokens, const char* delimiters, size_t textLength)
{
    std::vector<std::string> found;
    // Each call moves past at least one character, or ends the walk.
    for (size_t guard = 0; tokens.lastDelimiter != 0 && guard <= textLength + 1; ++guard) {
        const char* t = tokens.next(delimiters);
        if (!t)
            abort();
        if (strlen(t) > textLength)
            abort();
        found.emplace_back(t);
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string delimiters = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    CmTokens tokens(text.c_str());
    const std::vector<std::string> first = tokensWalk(tokens, delimiters.c_str(), text.size());
    CmTokens copy(tokens);
    copy.lastDelimiter = '\n';
    tokens.rewind();
    tokens.lastDelimiter = '\n';
    if (tokensWalk(tokens, delimiters.c_str(), text.size()) != first)
        abort();
    if (tokensWalk(copy, delimiters.c_str(), text.size()) != first)
        abort();
    CmTokens other(text.c_str());
    if (!other.isEqual(&tokens) || other.compare(&tokens) != 0 || other.hash(97) != tokens.hash(97))
        abort();
    return 0;
}
