#include "framework/gui/controls/uformatedvalue.h"

#include "framework/base/cmtime.h"
#include "framework/core/ftypesstring.h"

namespace {

// The unit names that CmTime's unit defines, singular for exactly 1.
const char* unitName(uint32_t count, int32_t plural)
{
    return CmTime::unitNames[count == 1 ? plural + 1 : plural].text;
}

void appendPart(FTypes::String& text, uint32_t count, int32_t plural)
{
    FTypes::String part;
    part.printf("%d %s", int32_t(count), unitName(count, plural));
    if (!text.isEmpty())
        text.append(", ");
    text.append(part);
}

} // namespace

void UFormatedValue::formatDuration(FTypes::String& string, uint32_t s, bool dropSeconds)
{
    FTypes::String text;
    if (s <= 60) {
        appendPart(text, s, CmTime::kSeconds);
        string = text;
        return;
    }
    const uint32_t h = (s / 86400) * 24 + (s % 86400) / 3600;
    const uint32_t m = (s % 3600) / 60;
    uint32_t r = s % 60;
    if (h > 0) {
        if (dropSeconds)
            r = 0;
        appendPart(text, h, CmTime::kHours);
    }
    if (m > 0)
        appendPart(text, m, CmTime::kMinutes);
    if (r > 0)
        appendPart(text, r, CmTime::kSeconds);
    string = text;
}
