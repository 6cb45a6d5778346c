// The character-wise text operations over any bytes. The first byte chooses
// the language kind (plain, Japanese, Chinese, Korean), the second a
// character, the third an index; the rest is the text. Every answer must stay
// inside the text and agree with the others.
#include "framework/core/ftypesstring.h"
#include "framework/core/ulanguage.h"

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

    const int32_t count = LanguageSupport::countCharacters(kind, text.data());
    if (count < 0 || size_t(count) > length)
        abort();
    // The characters, copied one by one, give the text back.
    FTypes::String joined, one;
    for (int32_t i = 0; i < count; ++i) {
        if (!LanguageSupport::copyCharacters(kind, text.data(), i, 1, one) || one.length() < 1 || one.length() > 2)
            abort();
        char buffer[3] = { 1, 1, 1 };
        if (!LanguageSupport::getCharacterAt(kind, text.data(), i, buffer) || buffer[2] != 0
            || strcmp(buffer, one.text()) != 0)
            abort();
        joined.append(one);
        LanguageSupport::isCharacterAt(kind, text.data(), i, c);
    }
    if (strcmp(joined.text(), text.data()) != 0)
        abort();
    if (LanguageSupport::copyCharacters(kind, text.data(), count, -1, one) || !one.isEmpty())
        abort();
    const char* first = LanguageSupport::findCharacter(kind, text.data(), c);
    const char* last = LanguageSupport::findLastCharacter(kind, text.data(), c);
    if (bool(first) != bool(last) || (first && (first > last || last >= text.data() + length || *first != c)))
        abort();
    const int32_t occurrences = LanguageSupport::countOccurrences(kind, text.data(), c);
    if ((occurrences > 0) != bool(first) || occurrences > count)
        abort();

    std::vector<char> changed(text);
    LanguageSupport::setCharacterAt(kind, changed.data(), index, c);
    if (strlen(changed.data()) > length)
        abort();
    changed = text;
    LanguageSupport::replaceCharacter(kind, changed.data(), c, char(data[2]));
    if (strlen(changed.data()) > length)
        abort();
    LanguageSupport::countCharacters(kind, changed.data());
    LanguageSupport::isLeadByte(kind, data[1]);
    return 0;
}
