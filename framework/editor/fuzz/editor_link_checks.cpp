// The link checks on any text: the whole input is the text (cut at a zero
// byte). A web address has a ":" and a "/", a mail address an at sign, and
// the mail address made for it begins with "mailto:".
#include "framework/gui/app/ghtmlbrowser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    if (GHTMLBrowser::isURL(text.c_str()) && (!std::strchr(text.c_str(), ':') || !std::strchr(text.c_str(), '/')))
        abort();
    if (GHTMLBrowser::isEmailAddress(text.c_str()) && !std::strchr(text.c_str(), '@'))
        abort();
    std::string mail;
    GHTMLBrowser::makeMailAddress(text.c_str(), text.c_str(), "", mail);
    if (mail.find("mailto:") == std::string::npos || mail.find("?subject=") == std::string::npos)
        abort();
    return 0;
}
