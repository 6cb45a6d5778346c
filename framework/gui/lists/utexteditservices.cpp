/*
 * Gives the text editors one replaceable access point to the clipboard, with a built-in default
 * that goes through the platform backend. Calls go to whatever get() returns, so an object
 * installed with set() serves the calls made after it. Clipboard text travels as UTF-8 and is
 * converted to and from FString on the way.
 */
#include "framework/gui/lists/utexteditservices.h"

#include "framework/gui/views/uwindow.h"
#include "platform/spell/spelling.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

UTextEditServices gDefaultTextEditServices;

UTextEditServices* gTextEditServices = nullptr;

} // namespace

UTextEditServices& UTextEditServices::get()
{
    return gTextEditServices ? *gTextEditServices : gDefaultTextEditServices;
}

void UTextEditServices::set(UTextEditServices* services)
{
    gTextEditServices = services;
}

void UTextEditServices::putClipboardText(const char* text)
{
    FString bytes(text ? text : "");
    std::unique_ptr<platform::text::SystemString> unicode(bytes.toCFString());
    std::string utf8;
    // When the conversion fails, the clipboard keeps what it held.
    if (unicode && unicode->getBytes(platform::text::Encoding::UTF8, utf8))
        platform::ui::backend().setClipboardText(utf8);
}

bool UTextEditServices::getClipboardText(FString& out)
{
    const std::string clip = platform::ui::backend().getClipboardText();
    // out stays untouched here, so a caller's text survives an empty clipboard.
    if (clip.empty())
        return false;
    out.setFromUTF8(clip.c_str());
    return true;
}
