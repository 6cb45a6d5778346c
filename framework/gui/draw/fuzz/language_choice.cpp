// "lang.cfg" as a user or another program may have left it. The choice is
// its first two bytes when both are there and not zero, else the system's
// language; nothing else of the file counts.
#include "framework/core/ulanguage.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/draw/utranslator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
    UTranslator translator;
    translator.readLanguageChoice(&stream);
    const char* code = translator.getLanguageCode();
    if (size >= 2 && data[0] && data[1]) {
        if (strlen(code) != 2 || memcmp(code, data, 2) != 0)
            abort();
    } else if (strcmp(code, LanguageSupport::getLanguageCode(LanguageSupport::getSystemLanguage())) != 0) {
        abort();
    }
    char buffer[4] = { 'x', 'x', 'x', 'x' };
    translator.getLanguage(buffer);
    if (strcmp(buffer, code) != 0)
        abort();
    return 0;
}
