/*
 * Takes web addresses, mail addresses and files to the installed handler and, when that declines,
 * to the platform's default program. Posted messages return through receiveMessage to openURL or
 * sendMail, and sendMail itself ends in openURL, so both share its handler and scheme test.
 * openFile builds its own address and goes to the handler and the platform directly. The global
 * browser is released at shutdown, and the service table's links do nothing while it is null.
 * Openings that failed are fetched from the platform and shown by reportFailedOpenings.
 */
#include "framework/gui/app/ghtmlbrowser.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/lists/uservicesmatrixdef.h"
#include "platform/launch/launch.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

GHTMLBrowser* gHTMLBrowser = nullptr;

namespace {

bool htmlBrowserShutdown()
{
    // The global is cleared before the release, so code that runs during the destruction already
    // finds no browser.
    GHTMLBrowser* browser = gHTMLBrowser;
    gHTMLBrowser = nullptr;
    if (browser)
        browser->release();
    return true;
}

const FTerminator gHTMLBrowserTerminator(&htmlBrowserShutdown, "GHTMLBrowser");

// The services table's links go through the program's browser.
void htmlOpenServiceLink(const char* address)
{
    if (gHTMLBrowser)
        gHTMLBrowser->openURL(address);
}

void htmlMailServiceContact(const char* address, const char* subject)
{
    if (gHTMLBrowser)
        gHTMLBrowser->sendMail(address, subject, nullptr, nullptr);
}

// The constant exists for its initialiser: the comma expression installs the two functions during
// static initialisation and yields true.
[[maybe_unused]] const bool gServiceLinksSet
    = (UServicesMatrixDef::setLinkFunctions(&htmlOpenServiceLink, &htmlMailServiceContact), true);

// A scheme of RFC 3986: a letter, then letters, digits, "+", "-" or ".".
bool htmlHasScheme(const std::string& text)
{
    size_t colon = text.find(':');
    // Something must stand on both sides of the colon, so "http:" alone is refused.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    // A blank or control character anywhere refuses the whole text, not only the scheme. The
    // unsigned cast lets bytes from 0x80 up pass.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ')
            return false;
    return true;
}

void htmlPercentEncode(const char* text, std::string& out, bool keepSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char* p = text; *p; ++p) {
        // Unsigned, because isalnum and the index into the hex digits need a value from 0 to 255.
        // Bytes are encoded one at a time: a space, 0x20, becomes "%20".
        auto c = static_cast<unsigned char>(*p);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

void htmlPost(CmObject* receiver, const char* name, const char* address)
{
    // Without a receiver or a messenger the request is dropped. A null address is posted as an
    // empty one, which receiveMessage accepts without opening anything.
    if (!receiver || !gMessenger)
        return;
    auto* message = new FMessage(name);
    message->setString("address", address ? address : "");
    gMessenger->post(receiver, message, false);
}

} // namespace

GHTMLBrowser::GHTMLBrowser(int32_t browserKind)
    : kind(browserKind)
{
}

GHTMLBrowser::~GHTMLBrowser()
{
    // Posted messages may still be waiting for this browser; they are cancelled so that none is
    // delivered to a destroyed object.
    if (gMessenger)
        gMessenger->cancelPosted(this);
}

int32_t GHTMLBrowser::receiveMessage(FMessage* message)
{
    bool open = message->isName("openURL");
    if (!open && !message->isName("mailTo"))
        return 0;
    const char* address = message->getString("address");
    if (address && *address) {
        if (open)
            openURL(address);
        else
            sendMail(address, nullptr, nullptr, nullptr);
    }
    return 1;
}

bool GHTMLBrowser::openURL(const char* address)
{
    if (!address)
        return true;
    // The handler is asked first, with the address as it came. The scheme test covers only what
    // goes on to the platform, so a bare file name is not launched. The result is true on every
    // path and does not tell whether anything opened.
    if (urlHandler && urlHandler->open(address))
        return true;
    std::string text(address);
    if (htmlHasScheme(text) && text[0] != '-')
        platform::launch::openWithDefault(text);
    return true;
}

void GHTMLBrowser::makeMailAddress(const char* address, const char* subject, const char* body, std::string& out)
{
    out.clear();
    const char* to = address ? address : "";
    // The prefix is added only when the address lacks it. For the address x, the subject "Hi
    // there" and the body "A&B" the result is "mailto:x?subject=Hi%20there&body=A%26B"; encoding
    // the "&" keeps it from starting another field.
    if (!std::strstr(to, "mailto:"))
        out = "mailto:";
    out += to;
    if (subject || body) {
        out += "?";
        if (subject) {
            out += "subject=";
            htmlPercentEncode(subject, out, false);
        }
        if (body) {
            if (subject)
                out += "&";
            out += "body=";
            htmlPercentEncode(body, out, false);
        }
    }
}

bool GHTMLBrowser::sendMail(const char* address, const char* subject, const char* body, CmContainer* /*attachments*/)
{
    std::string text;
    makeMailAddress(address, subject, body, text);
    openURL(text.c_str());
    return true;
}

bool GHTMLBrowser::openFile(FPath* path, const char* anchor)
{
    if (!path)
        return false;
    FTypes::String full;
    path->getFullPath(full);
    if (!gFileSystem || !gFileSystem->fileExists(path)) {
        char message[1280];
        std::string shown = full.text() ? full.text() : "";
        // A path of 1024 bytes or more is left out, which keeps room in the buffer for the
        // sentence around it.
        if (shown.size() >= 1024)
            shown.clear();
        std::snprintf(message, sizeof(message),
                      translateLiteral("The file %s could not be found.\nYou may want to check your installation..."),
                      shown.c_str());
        UAlert::show(message);
        return false;
    }
    std::string url = "file://";
    htmlPercentEncode(full.text() ? full.text() : "", url, true);
    if (path->isFolder() && (url.empty() || url.back() != '/'))
        url += '/';
    if (anchor && *anchor) {
        url += '#';
        url += anchor;
    }
    if (urlHandler && urlHandler->open(url.c_str()))
        return true;
    platform::launch::openWithDefault(url);
    return true;
}

void reportCannotOpen(const char* message)
{
    if (!message || !*message)
        return;
    // The text goes to the error stream first, so it is already there while the alert waits.
    std::fprintf(stderr, "%s\n", message);
    UAlert::show(message);
}

void reportFailedOpenings()
{
    // The alert's own loop runs idle passes; they leave the rest for later.
    static bool reporting = false;
    if (reporting)
        return;
    reporting = true;
    for (const std::string& target : platform::launch::takeFailedOpenings()) {
        // Unlike the missing file's path in openFile, a long target is shortened to its first 1024
        // bytes, not dropped.
        std::string shown = target.size() < 1024 ? target : target.substr(0, 1024);
        char message[1280];
        std::snprintf(message, sizeof(message), translateLiteral("No browser or viewer could open %s."),
                      shown.c_str());
        reportCannotOpen(message);
    }
    reporting = false;
}

void GHTMLBrowser::postOpenURL(CmObject* receiver, const char* address)
{
    htmlPost(receiver, "openURL", address);
}

void GHTMLBrowser::postMailTo(CmObject* receiver, const char* address)
{
    htmlPost(receiver, "mailTo", address);
}

bool GHTMLBrowser::isURL(const char* text)
{
    if (!text || !*text)
        return false;
    const char* colon = std::strchr(text, ':');
    if (!colon)
        return false;
    size_t schemeLength = size_t(colon - text);
    const char* slash = std::strchr(text, '/');
    if (!slash)
        return false;
    size_t length = std::strlen(text);
    size_t hostStart = size_t(slash - text) + 2;
    std::string host = hostStart < length ? std::string(text + hostStart) : std::string();
    size_t dot = host.rfind('.');
    std::string last = dot == std::string::npos ? host : host.substr(dot + 1);
    return schemeLength > 0 && !host.empty() && !last.empty();
}

bool GHTMLBrowser::isEmailAddress(const char* text)
{
    if (!text || !*text)
        return false;
    const char* at = std::strchr(text, '@');
    if (!at)
        return false;
    std::string domain(at + 1);
    size_t dot = domain.rfind('.');
    std::string last = dot == std::string::npos ? domain : domain.substr(dot + 1);
    // Only the form is tested: "a@b" passes, while "@b", "a@" and "a@b." fail.
    return at != text && !domain.empty() && !last.empty();
}
