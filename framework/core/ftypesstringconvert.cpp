#include "framework/core/ftypesstring.h"

// The encoding conversions arrive with the platform text layer; until then
// every conversion reports failure.
namespace FTypes {

bool String::setFromUtf16(const char16_t*, int32_t)
{
    return false;
}

bool String::getUtf16(char16_t*, int32_t) const
{
    return false;
}

bool String::setFromWide(const char16_t*, int32_t)
{
    return false;
}

bool String::getWide(char16_t*, int32_t) const
{
    return false;
}

bool String::setFromUTF8(const char*)
{
    return false;
}

bool String::setFromSystemString(const platform::text::SystemString*, uint32_t)
{
    return false;
}

platform::text::SystemString* String::createSystemString(uint32_t) const
{
    return nullptr;
}

} // namespace FTypes
