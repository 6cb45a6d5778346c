/*
 * Keeps a URL as separate parts and derives from them the folder, name and kind that path code
 * works with. Code that changes the protocol, host, port or file must run buildPath afterwards, or
 * the path view no longer matches the parts. The protocol's handler is bound when a stream is
 * first wanted, and openStream opens it and passes on its stream. Loading drops the handler, since
 * it was made for the earlier parts.
 */
#include "framework/files/furl.h"

#include "framework/base/fstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/files/furlhandler.h"
#include "framework/xml/fattributes.h"

#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS_VERSION(FUrl, FPath, 1)

namespace {

// The interface is a member of the new FUrl and forwards its reference counting there, so
// releasing the interface releases the whole URL.
FUnknown* newUrlInterface()
{
    return (new FUrl(""))->asIUrl();
}

void registerUrlHostClass()
{
    FHostClasses::registerClass(IUrl::iid, newUrlInterface);
}

const FStartupRegistration urlHostClass(registerUrlHostClass);

FTypes::String urlTrimmed(const char* text)
{
    FTypes::String s(text ? text : "");
    s.trim();
    return s;
}

int32_t urlHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// '%' is not in the set, so escaping twice turns "%20" into "%2520". strchr also finds the
// terminating zero, but escape stops before that byte.
bool urlKeepsByte(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("-./&+=?_~", c);
}

// The decimal port text as the C library's atoi reads it, kept to 16 bits.
uint16_t urlPortValue(const char* text)
{
    long long v = strtoll(text, nullptr, 10);
    // Values beyond 16 bits wrap, so "70000" gives 4464. Text without leading digits gives 0.
    return uint16_t(uint64_t(v) & 0xFFFF);
}

} // namespace

FUrl::FUrl(const char* text)
{
    parse(text);
}

FUrl::FUrl(const char* protocolText, const char* hostText, const char* fileText)
    : protocol(protocolText ? protocolText : "")
    , host(urlTrimmed(hostText))
    , file(urlTrimmed(fileText))
{
    applyDefaultPort();
    buildPath();
}

FUrl::FUrl(const char* protocolText, const char* hostText, uint16_t portValue, const char* fileText,
           const char* userText, const char* passwordText)
    : protocol(protocolText ? protocolText : "")
    , host(urlTrimmed(hostText))
    , port(portValue)
    , file(urlTrimmed(fileText))
    , user(userText ? userText : "")
    , password(passwordText ? passwordText : "")
{
    buildPath();
}

// urlInterface is left out of the list on purpose: its default initializer ties it to the new URL,
// where a copied one would still point to the source.
FUrl::FUrl(const FUrl& other)
    : FPath(other)
    , protocol(other.protocol)
    , host(other.host)
    , port(other.port)
    , file(other.file)
    , user(other.user)
    , password(other.password)
{
    if (other.handler)
        bindHandler();
}

FUrl::~FUrl()
{
    releaseHandler();
}

void FUrl::releaseHandler()
{
    if (handler) {
        handler->release();
        handler = nullptr;
    }
}

int32_t FUrl::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IUrl::iid) {
        incRef();
        *obj = static_cast<IUrl*>(&urlInterface);
        return kResultOk;
    }
    return FPath::queryInterface(iid, obj);
}

void FUrl::parse(const char* text)
{
    FTypes::String rest = urlTrimmed(text);
    int32_t at = rest.find("://", -1, 0);
    if (at >= 0) {
        protocol = rest.mid(0, at);
        rest = rest.mid(at + 3);
    }
    at = rest.find("/", -1, 0);
    if (at >= 0) {
        file = rest.mid(at + 1);
        rest = rest.mid(0, at);
    }
    at = rest.find("@", -1, 0);
    if (at >= 0) {
        FTypes::String userPart = rest.mid(0, at);
        rest = rest.mid(at + 1);
        int32_t colon = userPart.find(":", -1, 0);
        if (colon >= 0) {
            user = userPart.mid(0, colon);
            password = userPart.mid(colon + 1);
        }
    }
    at = rest.find(":", -1, 0);
    if (at >= 0) {
        port = urlPortValue(rest.text() + at + 1);
        rest = rest.mid(0, at);
    }
    host = rest;
    // Here the variable holds the result of the search for the port's colon, so the default
    // applies only when the text names no port. A protocol without a registered default leaves the
    // port as it was.
    if (at < 0)
        applyDefaultPort();
    buildPath();
}

void FUrl::setUrlParts(const char* protocolText, const char* hostText, uint16_t portValue, const char* fileText)
{
    // Going through a fresh URL empties the parts not given. It has no handler, so assign also
    // drops the one bound here.
    assign(FUrl(protocolText, hostText, portValue, fileText));
}

void FUrl::assign(const FUrl& other)
{
    // Assigning a URL to itself would release the handler before other.handler is tested, and so
    // lose it.
    if (&other == this)
        return;
    FPath::assign(other);
    protocol = other.protocol;
    host = other.host;
    port = other.port;
    file = other.file;
    user = other.user;
    password = other.password;
    // The old handler must go first, because bindHandler returns at once while one is set.
    releaseHandler();
    if (other.handler)
        bindHandler();
}

void FUrl::buildPath()
{
    folder = protocol;
    folder.append("://");
    folder.append(host);
    if (port != 0) {
        FTypes::String p;
        p.printf(":%u", unsigned(port));
        folder.append(p);
    }
    kind = kFolder;
    if (file.isEmpty()) {
        name = "";
        return;
    }
    name = file;
    int32_t n = name.length();
    // A trailing slash marks a folder. It is removed before the split, since otherwise the name
    // after the last slash would be empty: "a/b/" becomes level "a" and name "b".
    if (name.text()[n - 1] == '/')
        name.resize(n - 1);
    else
        kind = kFile;
    int32_t slash = name.lastIndexOf('/', 1);
    if (slash >= 0) {
        folder.append('/');
        folder.append(name.text(), slash);
        name = FTypes::String(name.text() + slash + 1);
    }
}

bool FUrl::toString(FTypes::String& out) const
{
    out = protocol;
    out.append("://");
    out.append(host);
    if (port != 0) {
        FTypes::String p;
        p.printf(":%u", unsigned(port));
        out.append(p);
    }
    if (!file.isEmpty()) {
        out.append('/');
        out.append(file);
    } else if (!host.isEmpty()) {
        out.append('/');
    }
    return !out.isEmpty();
}

void FUrl::getFullPathC(char* buffer) const
{
    if (!buffer)
        return;
    FTypes::String text;
    toString(text);
    int32_t n = text.length();
    if (n > kFullPathCapacity - 1)
        n = kFullPathCapacity - 1;
    memcpy(buffer, text.text(), size_t(n));
    buffer[n] = 0;
}

bool FUrl::getFullPath(FTypes::String& out) const
{
    return toString(out);
}

// The kind argument is ignored, because a trailing slash in the text decides between folder and
// file.
bool FUrl::setFullPath(const char* text, int32_t)
{
    parse(text);
    return true;
}

void FUrl::setFile(const char* text, bool escapeText)
{
    file = text ? text : "";
    // Escaping keeps '/', so the levels that buildPath splits stay the same.
    if (escapeText)
        escape(file);
    buildPath();
}

void FUrl::descend(const char* newName, int32_t newKind)
{
    int32_t n = file.length();
    if (n > 0 && file.text()[n - 1] != '/')
        file.append('/');
    file.append(newName ? newName : "");
    if (newKind == kFolder)
        file.append('/');
    buildPath();
}

// Keeps the slash before the removed level, so the result is a folder again: "a/b/c.txt" becomes
// "a/b/", then "a/", then empty. At the root it changes nothing and returns false.
bool FUrl::ascend()
{
    if (file.isEmpty())
        return false;
    int32_t n = file.length();
    if (file.text()[n - 1] == '/')
        file.resize(n - 1);
    int32_t slash = file.lastIndexOf('/', 1);
    if (slash >= 0)
        file.resize(slash + 1);
    else
        file = "";
    buildPath();
    return true;
}

bool FUrl::isRoot() const
{
    return file.isEmpty();
}

bool FUrl::bindHandler()
{
    if (handler)
        return true;
    handler = FUrlHandler::createHandler(this);
    return handler != nullptr;
}

bool FUrl::applyDefaultPort()
{
    int32_t p = 0;
    if (!FUrlHandler::findDefaultPort(protocol.text(), p))
        return false;
    port = uint16_t(p);
    return true;
}

int32_t FUrl::openStream(IBStream** out)
{
    if (!out)
        return kInvalidArgument;
    *out = nullptr;
    // The handler is opened on every call. For file URLs that closes the stream handed out before,
    // so an earlier pointer must not be used after a second call.
    if (!bindHandler() || !handler->open())
        return kResultFalse;
    FStream* s = handler->getStream();
    if (!s)
        return kResultFalse;
    *out = static_cast<IBStream*>(s);
    return kResultOk;
}

void FUrl::escape(FTypes::String& text)
{
    static const char digits[] = "0123456789abcdef";
    FTypes::String out;
    for (const char* p = text.text(); *p; ++p) {
        uint8_t c = uint8_t(*p);
        if (urlKeepsByte(c)) {
            out.append(char(c));
        } else {
            // The high four bits come first, so a space, 0x20, becomes "%20". The array has no
            // terminating zero, which is why append is given the length.
            char e[3] = { '%', digits[c >> 4], digits[c & 15] };
            out.append(e, 3);
        }
    }
    text = out;
}

void FUrl::unescape(FTypes::String& text)
{
    const char* p = text.text();
    int32_t n = text.length();
    FTypes::String out;
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] != '%') {
            out.append(p[i]);
            continue;
        }
        int32_t hi = i + 1 < n ? urlHexValue(p[i + 1]) : 0;
        int32_t lo = i + 2 < n ? urlHexValue(p[i + 2]) : 0;
        // How many characters after the '%' are really there, at most 2. "%41" gives 4 * 16 + 1,
        // the letter A, while "%4" at the end of the text gives 64 with one character used.
        int32_t used = n - i - 1 < 2 ? n - i - 1 : 2;
        char c = char(hi * 16 + lo);
        // A lone '%' at the end also decodes to 0 and is therefore kept.
        if (c == 0)
            out.append(p + i, used + 1);
        else
            out.append(c);
        // Steps over the digits, and decoded output is not looked at again: "%2541" becomes "%41",
        // not "A".
        i += used;
    }
    text = out;
}

// User and password take part although the text form omits them, so two URLs that print alike may
// differ. The handler is not compared.
bool FUrl::isEqual(const CmObject* other) const
{
    const FUrl* u = cmCast<FUrl>(other);
    return u && protocol.compare(u->protocol, 0) == 0 && host.compare(u->host, 0) == 0 && port == u->port
        && file.compare(u->file, 0) == 0 && user.compare(u->user, 0) == 0 && password.compare(u->password, 0) == 0;
}

// Reads the parts in the order store writes them and stops at the first failure. Parts read by
// then stay changed, which is why buildPath runs in either case. An archive of version 0 holds no
// user or password, and those keep their current values.
bool FUrl::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    releaseHandler();
    FString text;
    bool ok = text.readFromArchive(archive);
    if (ok) {
        protocol = text;
        ok = text.readFromArchive(archive);
    }
    if (ok) {
        host = text;
        ok = stream->readInt16u(port);
    }
    if (ok) {
        ok = text.readFromArchive(archive);
        if (ok)
            file = text;
    }
    if (ok && archive.getClassVersion() >= 1) {
        ok = text.readFromArchive(archive);
        if (ok) {
            user = text;
            ok = text.readFromArchive(archive);
        }
        if (ok)
            password = text;
    }
    buildPath();
    return ok;
}

bool FUrl::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The order must match load. The final empty text fills the password's place, which load reads
    // from version 1 on.
    return FString(protocol).writeToArchive(archive) && FString(host).writeToArchive(archive)
        && stream->writeInt16u(port) && FString(file).writeToArchive(archive)
        && FString(user).writeToArchive(archive) && FString("").writeToArchive(archive);
}

bool FUrl::storeAttributes(FAttributes& list) const
{
    list.setString("Protocol", protocol, true);
    list.setString("Host", host, true);
    list.setIntAttribute("Port", port);
    if (!file.isEmpty())
        list.setString("File", file, true);
    if (!user.isEmpty())
        list.setString("User", user, true);
    return true;
}

// A missing text becomes empty, which restores the file and user that storeAttributes leaves out
// when empty. A missing port keeps its current value. A password is read if the list has one,
// though storeAttributes writes none.
bool FUrl::loadAttributes(FAttributes& list)
{
    releaseHandler();
    auto text = [&list](const char* key) {
        const char* t = list.getString(key);
        return FTypes::String(t ? t : "");
    };
    protocol = text("Protocol");
    host = text("Host");
    int64_t p = 0;
    if (list.readInt64("Port", p))
        port = uint16_t(uint64_t(p) & 0xFFFF);
    file = text("File");
    user = text("User");
    password = text("Password");
    buildPath();
    return true;
}

int32_t FUrl::UrlInterface::setUrl(const char* text)
{
    owner->parse(text);
    return kResultOk;
}

int32_t FUrl::UrlInterface::getFullPathC(char* buffer)
{
    owner->getFullPathC(buffer);
    return kResultOk;
}

int32_t FUrl::UrlInterface::setUrlParts(const char* p, const char* h, uint16_t n, const char* f)
{
    owner->setUrlParts(p, h, n, f);
    return kResultOk;
}

// Passes on the owner's result code, while the other three calls report success whatever the text
// was.
int32_t FUrl::UrlInterface::openStream(IBStream** stream)
{
    return owner->openStream(stream);
}
