// A "translation.xml" dictionary from a bundle, a skin or a component. A
// text either reads or stops with its failure inside the text; checking
// agrees with loading; whatever was stored before a failure answers lookups.
#include "framework/base/cmbuffer.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/udictionnaryparser.h"
#include "framework/gui/draw/utranslator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // The first byte picks the language the texts are stored for; the rest is the text.
    if (size == 0)
        return 0;
    const int32_t kinds[] = { 0, 1, 3, 2 };
    LanguageSupport::setLanguage(kinds[data[0] & 3]);
    const std::vector<char> text(data + 1, data + size);
    const char* begin = text.empty() ? nullptr : text.data();
    const int32_t length = int32_t(text.size());

    UTranslator translator;
    const bool loaded = translator.parseText(begin, length, true);
    CmBuffer report;
    const char* failure = translator.checkText(begin, length, report);
    if (loaded != (failure == nullptr))
        abort();
    if (failure) {
        if (failure < begin || failure > begin + length)
            abort();
        const char* written = reinterpret_cast<const char*>(report.getData());
        if (!written || !memchr(written, 0, report.getFillSize()) || !strstr(written, "  <====== HERE ======  "))
            abort();
    }

    for (int32_t i = 0; i < translator.getLanguageCount(); ++i)
        if (!translator.getLanguageCodeAt(i) || !translator.getLanguageName(i))
            abort();
    // Lookups of every piece between markup characters: each answers a
    // whole text no longer than the dictionary.
    std::string piece;
    for (char c : text) {
        if (c == '"' || c == '<' || c == '>') {
            const char* answer = translator.translate(piece.c_str());
            if (!answer || strlen(answer) > size_t(length))
                abort();
            char small[5];
            if (translator.translateInto(piece.c_str(), small, int32_t(sizeof(small))) != 0 || strlen(small) > 4)
                abort();
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    translator.applyLanguage();
    if (translator.getLanguageIndex() < 0 || translator.getLanguageIndex() > translator.getLanguageCount())
        abort();
    LanguageSupport::reset();
    return 0;
}
