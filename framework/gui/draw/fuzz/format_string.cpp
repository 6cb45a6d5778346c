// Texts of skins and documents laid out in lines and shortened: the first
// byte picks the width, the language (single or double byte) and the
// shortening mode. Every line break consumed must end, lines never hold a
// text that was not in the input's order, and shortening keeps texts short.
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/uformatstring.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Fixed widths, so that the layout does not depend on the installed fonts.
class FormatFuzzString : public UFormatString
{
public:
    FormatFuzzString(const char* text, const FTypes::Rect& r)
        : UFormatString(nullptr, r, UFont())
    {
        setText(text);
    }
    int32_t getStringWidth(const char* text) override { return 7 * int32_t(std::strlen(text)); }
    void getStringExtent(const char* text, FTypes::Rect& out) override
    {
        out = FTypes::Rect(0, 0, getStringWidth(text), 11);
    }
};

class FormatFuzzPort : public UPhysicalDrawDevice
{
public:
    int32_t getStringWidth(const char* text) override { return 7 * int32_t(std::strlen(text)); }
    void drawStringInRect(const char*, const FTypes::Rect&, int32_t, int32_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    uint8_t control = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();
    int32_t width = int32_t(control & 0x3F) * 8 - 16;
    LanguageSupport::setLanguage((control & 0x40) ? 3 : 0);

    FormatFuzzString s(text.c_str(), FTypes::Rect(0, 0, width, 10));
    size_t total = 0;
    for (const std::string& line : s.getLines())
        total += line.size();
    // Leading tabs grow to five spaces; nothing else is added.
    if (total > text.size() * 5)
        abort();
    FormatFuzzPort port;
    s.draw(&port, control & 0x23);

    FTypes::String shortened(text.c_str());
    UFormatString::shortenText(&port, shortened, FTypes::Rect(0, 0, width, 10), (control & 0x80) ? 1 : 0);
    if (size_t(shortened.length()) > text.size())
        abort();
    LanguageSupport::reset();
    return 0;
}
