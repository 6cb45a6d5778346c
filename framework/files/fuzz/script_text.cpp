// The script-aware text helpers over any bytes. The first byte chooses the
// script kind (plain, Japanese, Chinese, Korean), the second a character, the
// third an index; the rest is the text. Every answer must stay inside the text
// and agree with the others.
#include "framework/files/fscripttext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const int32_t kinds[] = { 0, 3, 9, 17 };
    const int32_t kind = kinds[data[0] % 4];
    const char c = char(data[1]);
    const int32_t index = data[2];
    std::vector<char> text(data + 3, data + size);
    text.push_back(0);
    const size_t length = strlen(text.data());

    const int32_t count = scriptCharCount(kind, text.data());
    if (count < 0 || size_t(count) > length)
        abort();
    // Offsets rise, stay inside the text and end exactly at the count.
    int32_t previous = -1;
    for (int32_t i = 0; i <= count; ++i) {
        const int32_t at = scriptCharOffset(kind, text.data(), i);
        if (i == count ? at != -1 : (at <= previous || size_t(at) >= length))
            abort();
        if (i < count)
            previous = at;
        scriptCharIs(kind, text.data(), i, c);
    }
    const char* first = scriptFindChar(kind, text.data(), c);
    const char* last = scriptFindLastChar(kind, text.data(), c);
    if (bool(first) != bool(last) || (first && (first > last || last >= text.data() + length || *first != c)))
        abort();

    std::vector<char> changed(text);
    scriptSetChar(kind, changed.data(), index, c);
    if (strlen(changed.data()) > length)
        abort();
    changed = text;
    scriptReplaceChar(kind, changed.data(), c, char(data[2]));
    if (strlen(changed.data()) > length)
        abort();
    scriptCharCount(kind, changed.data());
    scriptIsLeadByte(kind, data[1]);
    return 0;
}
