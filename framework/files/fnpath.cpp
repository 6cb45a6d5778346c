#include "framework/files/fnpath.h"

#include "framework/base/fstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/farchive.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"
#include "framework/core/ulanguage.h"
#include "platform/bundle/image.h"
#include "platform/fs/folders.h"
#include "platform/fs/metadata.h"
#include "platform/text/systemstring.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

CM_IMPLEMENT_CLASS(FNPath, FPath)

namespace {

// Component code asks for a path by the interface ids and gets a native one.
FUnknown* newPathInterface()
{
    return (new FNPath(FPath::kFile))->asIPath2();
}

void registerPathHostClasses()
{
    FHostClasses::registerClass(IPath::iid, newPathInterface);
    FHostClasses::registerClass(IPath2::iid, newPathInterface);
}

const FStartupRegistration pathHostClasses(registerPathHostClasses);

} // namespace

namespace {

using platform::text::Encoding;

Encoding systemEncoding()
{
    return FString::defaultEncoding() == FTypes::kEncodingShiftJISX0213 ? Encoding::ShiftJISX0213
                                                                         : Encoding::MacRoman;
}

bool isAscii(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (uint8_t(*p) >= 0x80)
            return false;
    }
    return true;
}

// Length of the well-formed UTF-8 sequence at p (1 to 4), 0 when the bytes
// there are not one.
int32_t utf8Length(const uint8_t* p)
{
    uint8_t c = p[0];
    if (c < 0x80)
        return 1;
    int32_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    for (int32_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

// Bytes of the 8-bit character at p in the system encoding.
int32_t systemCharLength(Encoding e, const uint8_t* p)
{
    if (e == Encoding::ShiftJISX0213 && LanguageSupport::isLeadByte(3, p[0]) && p[1])
        return 2;
    return 1;
}

// Bytes that are not UTF-8 travel as the UTF-8 form of the code points
// U+DC80 to U+DCFF (lone surrogates, which no valid UTF-8 text holds), so the
// way back restores them exactly.
void escapeByte(uint8_t b, std::string& out)
{
    uint32_t cp = 0xDC00 + b;
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
}

bool isEscapedByte(const uint8_t* p)
{
    return p[0] == 0xED && (p[1] == 0xB2 || p[1] == 0xB3) && p[2] >= 0x80 && p[2] <= 0xBF;
}

uint8_t escapedByte(const uint8_t* p)
{
    return uint8_t(((p[1] & 0x3F) << 6 | (p[2] & 0x3F)) & 0xFF);
}

// UTF-8 to 8-bit: runs convert at once; a character without an 8-bit form
// keeps its UTF-8 bytes, and bytes that are not UTF-8 are escaped.
void toSystem(const char* p, size_t n, Encoding to, std::string& out)
{
    std::string piece;
    if (platform::text::convertBytes(p, n, Encoding::UTF8, to, piece)) {
        out += piece;
        return;
    }
    const uint8_t* u = reinterpret_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n;) {
        size_t len = size_t(utf8Length(u + i));
        if (len == 0 || i + len > n) {
            escapeByte(u[i], out);
            ++i;
            continue;
        }
        piece.clear();
        if (platform::text::convertBytes(p + i, len, Encoding::UTF8, to, piece))
            out += piece;
        else
            out.append(p + i, len);
        i += len;
    }
}

// 8-bit text without kept bytes to UTF-8, one character at a time when the
// run does not convert as a whole.
void fromSystem(const char* p, size_t n, Encoding from, std::string& out)
{
    if (n == 0)
        return;
    std::string piece;
    if (platform::text::convertBytes(p, n, from, Encoding::UTF8, piece)) {
        out += piece;
        return;
    }
    const uint8_t* u = reinterpret_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n;) {
        size_t len = std::min(size_t(systemCharLength(from, u + i)), n - i);
        piece.clear();
        if (platform::text::convertBytes(p + i, len, from, Encoding::UTF8, piece))
            out += piece;
        else
            out.append(p + i, len);
        i += len;
    }
}

std::string systemToNative(const char* text, Encoding e)
{
    std::string out, probe;
    const uint8_t* u = reinterpret_cast<const uint8_t*>(text);
    size_t n = strlen(text), runStart = 0;
    for (size_t i = 0; i < n;) {
        size_t kept = 0;
        bool escaped = i + 2 < n && isEscapedByte(u + i);
        if (escaped) {
            kept = 3;
        } else {
            int32_t len = utf8Length(u + i);
            // A UTF-8 character that has no 8-bit form was kept as its bytes.
            if (len >= 2 && !platform::text::convertBytes(text + i, size_t(len), Encoding::UTF8, e, probe))
                kept = size_t(len);
            probe.clear();
        }
        if (kept == 0) {
            i += size_t(systemCharLength(e, u + i));
            continue;
        }
        fromSystem(text + runStart, i - runStart, e, out);
        if (escaped)
            out += char(escapedByte(u + i));
        else
            out.append(text + i, kept);
        i += kept;
        runStart = i;
    }
    fromSystem(text + runStart, n - runStart, e, out);
    return out;
}

// The 8-bit text up to its last '/' (script-aware), or -1.
int32_t lastSlash(const char* text)
{
    const char* s = LanguageSupport::findLastCharacter(text, '/');
    return s ? int32_t(s - text) : -1;
}

std::mutex wellKnownLock;
FNPath* wellKnown[5];

} // namespace

FTypes::String nativeToSystemText(const char* utf8)
{
    if (!utf8 || isAscii(utf8))
        return FTypes::String(utf8);
    Encoding e = systemEncoding();
    std::string out;
    toSystem(utf8, strlen(utf8), e, out);
    // An 8-bit text that happens to read back as something else (its bytes
    // look like a kept character) is escaped throughout instead.
    if (systemToNative(out.c_str(), e) != utf8) {
        out.clear();
        for (const char* p = utf8; *p; ++p) {
            if (uint8_t(*p) < 0x80)
                out += *p;
            else
                escapeByte(uint8_t(*p), out);
        }
    }
    return FTypes::String(out.c_str(), int32_t(out.size()));
}

FTypes::String systemToNativeText(const char* text)
{
    if (!text || isAscii(text))
        return FTypes::String(text);
    std::string out = systemToNative(text, systemEncoding());
    return FTypes::String(out.c_str(), int32_t(out.size()));
}

FNPath::FNPath(int32_t k)
{
    kind = int16_t(k);
}

FNPath::FNPath(const char* n, const FNPath& parent, int32_t k)
{
    name = n ? n : "";
    kind = int16_t(k);
    folder = parent.folder;
    // A parent without a name (the root) adds no second '/'.
    if (!parent.name.isEmpty()) {
        folder.append(parent.name);
        folder.append('/');
    }
}

FNPath::FNPath(const FNPath& other)
    : FPath(other)
    , nativeId(other.nativeId)
{
}

FNPath::FNPath(const FPath& other)
    : FPath(other)
{
    if (const FNPath* n = cmCast<FNPath>(&other))
        nativeId = n->nativeId;
}

FNPath::FNPath(const char* nativePath, int32_t k)
{
    kind = int16_t(k);
    setNativePath(nativePath);
}

FNPath::FNPath(const char* n, int32_t folderNumber, int32_t k, const char* subFolder, bool create)
{
    name = n ? n : "";
    kind = int16_t(k);
    setWellKnownFolder(folderNumber, subFolder, create);
}

FNPath::FNPath(const FNPath& baseFolder, const FNPath& target)
{
    makeRelative(*this, &baseFolder, &target);
}

void FNPath::parseSystemText(const char* text)
{
    FTypes::String t(text);
    int32_t script = LanguageSupport::computeSystemLanguage();
    int32_t n = LanguageSupport::countCharacters(script, t.text());
    if (n > 0 && LanguageSupport::isCharacterAt(script, t.text(), n - 1, '/'))
        LanguageSupport::setCharacterAt(script, t.getBuffer(), n - 1, 0);
    if (isRootText(t.text())) {
        folder = t;
        kind = kFolder;
        name = "";
        return;
    }
    if (t.isEmpty()) {
        // An empty text names nothing, never the root.
        folder = "";
        name = "";
        return;
    }
    int32_t slash = lastSlash(t.text());
    if (slash < 0) {
        folder = "";
        name = t;
    } else if (slash == 0) {
        name = t.text() + 1;
        folder = "/";
    } else {
        name = t.text() + slash + 1;
        folder.assign(t.text(), slash + 1);
    }
}

void FNPath::setNativePath(const char* utf8)
{
    if (!utf8)
        return;
    if (strcmp(utf8, "/") == 0) {
        folder = "/";
        name = "";
        return;
    }
    parseSystemText(nativeToSystemText(utf8).text());
}

bool FNPath::getNativePath(char* buffer) const
{
    FTypes::String native = getNativePath();
    memcpy(buffer, native.text(), size_t(native.length()) + 1);
    return !native.isEmpty();
}

FTypes::String FNPath::getNativePath() const
{
    FTypes::String full;
    FNPath::getFullPath(full);
    if (full.length() >= kMaxNativePath)
        return {};
    FTypes::String native = systemToNativeText(full.text());
    if (native.length() + 1 > kMaxNativePath)
        return {};
    return native;
}

bool FNPath::makeValid(char replacement)
{
    if (gFileSystem)
        gFileSystem->makeValidName(name, replacement);
    FNFileSystem::makeValidFolder(folder, replacement);
    return true;
}

bool FNPath::isEqual(const CmObject* other) const
{
    const FNPath* p = cmCast<FNPath>(other);
    return p && *this == *p;
}

int32_t FNPath::compare(const CmObject* other) const
{
    const FNPath* p = cmCast<FNPath>(other);
    if (!p)
        return -1;
    int32_t r = folder.compare(p->folder, 1);
    if (r == 0)
        r = name.compare(p->name, 1);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool FNPath::operator==(const FNPath& other) const
{
    return name.compare(other.name, 1) == 0 && folder.compare(other.folder, 1) == 0;
}

void FNPath::assign(const FPath& other)
{
    if (&other == this)
        return;
    name = other.getName();
    kind = int16_t(other.getKind());
    fileType.assign(other.peekFileType());
    folder = other.getFolder();
}

void FNPath::adjustExtension(bool replace)
{
    if (findExtension(true) >= 0 && fileType.isValid())
        return;
    int32_t at = findExtension(false);
    if (replace && at >= 0)
        name.resize(at - 1);
    const char* e = fileType.getExtension();
    int32_t limit = 1023 - int32_t(strlen(e));
    if (LanguageSupport::countCharacters(name.text()) > limit) {
        FTypes::String cut;
        LanguageSupport::copyCharacters(name.text(), 0, limit, cut);
        name.assign(cut);
    }
    name.append('.');
    name.append(e);
}

void FNPath::detectFileType(bool sniffContent)
{
    fileType.clear();
    if (isFolder())
        return;
    FTypes::String extension;
    bool hasExtension = getExtension(extension);
    FFileType* found = hasExtension ? FFileType::findByExtension(extension) : nullptr;
    if (!found && sniffContent && gFileSystem) {
        if (FStream* s = gFileSystem->openRead(this, kFileOpenRead | kFileOpenCopy)) {
            found = FFileType::detectFromStream(*s);
            gFileSystem->closeStream(s);
        }
    }
    if (found) {
        fileType.assign(*found);
    } else {
        fileType.setExtension(hasExtension ? extension.text() : "???");
        fileType.setUnixType(hasExtension ? extension.text() : "???");
    }
    if (name.isEmpty())
        return;
    // What the system says about the item itself: no type codes exist here,
    // and a leading dot hides a name.
    platform::fs::ItemInfo info;
    if (platform::fs::getInfo(getNativePath().text(), info, false)) {
        fileType.setMacType(0);
        if (name.text()[0] == '.')
            flags |= kInvisible;
    }
}

bool FNPath::isAbsolute() const
{
    if (gFileSystem)
        return gFileSystem->isAbsolutePath(this);
    return FNFileSystem::isAbsoluteText(folder.text());
}

bool FNPath::getFullPath(FTypes::String& out) const
{
    out = folder;
    out.append(name);
    return true;
}

bool FNPath::setFullPath(const char* text, int32_t k)
{
    kind = int16_t(k);
    setNativePath(text);
    return true;
}

bool FNPath::isRootText(const char* text) const
{
    if (gFileSystem)
        return gFileSystem->isRootText(text);
    return text && strcmp(text, "/") == 0;
}

void FNPath::setWellKnownPath(int32_t folderNumber, const FNPath* path)
{
    if (folderNumber < 1 || folderNumber > 4)
        return;
    std::lock_guard<std::mutex> guard(wellKnownLock);
    FNPath* old = wellKnown[folderNumber];
    wellKnown[folderNumber] = path ? new FNPath(*path) : nullptr;
    if (old)
        old->release();
}

bool FNPath::getWellKnownPath(int32_t folderNumber, FNPath& out)
{
    if (folderNumber < 1 || folderNumber > 4)
        return false;
    {
        std::lock_guard<std::mutex> guard(wellKnownLock);
        if (FNPath* p = wellKnown[folderNumber]) {
            out.FPath::assign(*p);
            return true;
        }
    }
    std::string native;
    if (folderNumber == kPreferencesFolder)
        native = platform::fs::preferencesFolder(true);
    else if (folderNumber == kTempFolder)
        native = platform::fs::privateTempFolder();
    else if (folderNumber == kContentsFolder)
        native = platform::bundle::contentsFolder();
    FNPath p(kFolder);
    if (!native.empty())
        p.setNativePath(native.c_str());
    p.kind = kFolder;
    out.FPath::assign(p);
    return true;
}

bool FNPath::setWellKnownFolder(int32_t folderNumber, const char* subFolder, bool create)
{
    if (folderNumber >= 1 && folderNumber <= 4) {
        FNPath known(kFolder);
        getWellKnownPath(folderNumber, known);
        known.getFullPath(folder);
        folder.append('/');
    }
    auto ensure = [&]() {
        FNPath probe(kFolder);
        probe.parseSystemText(folder.text());
        probe.kind = kFolder;
        if (gFileSystem && gFileSystem->folderExists(&probe))
            return true;
        if (!create || !gFileSystem)
            return false;
        // Settings may hold what others must not read: folders made in the
        // preferences folder are the user's alone, as that folder itself is.
        if (folderNumber == kPreferencesFolder) {
            std::string text(folder.text());
            while (text.size() > 1 && text.back() == '/')
                text.pop_back();
            if (!platform::fs::makeFolders(text, 0700))
                return false;
            gFileSystem->notifyChange(FNFileSystem::kChangeCreated, &probe);
            return true;
        }
        return gFileSystem->createFolder(&probe);
    };
    if (!ensure())
        return false;
    if (subFolder && *subFolder) {
        folder.append(subFolder);
        if (create && !ensure())
            return false;
        folder.append('/');
    }
    return true;
}

namespace {

const char* const kDefaultPathsGroup = "Default Paths";

} // namespace

void FNPath::storeDefaultPath(const char* key) const
{
    if (!key || !*key || !gDefaultPool)
        return;
    // In the form loadDefaultPath parses (UTF-8), so that names beyond ASCII
    // come back as they were.
    FTypes::String text = getNativePath();
    if (!text.isEmpty())
        gDefaultPool->setString(kDefaultPathsGroup, key, text.text());
}

bool FNPath::loadDefaultPath(const char* key)
{
    const char* text = key && gDefaultPool ? gDefaultPool->getString(kDefaultPathsGroup, key) : nullptr;
    if (!text)
        return false;
    FNPath parsed(kind);
    parsed.flags = flags;
    parsed.setNativePath(text);
    name = parsed.name;
    kind = parsed.kind;
    fileType.clear();
    folder = parsed.folder;
    return true;
}

namespace {

// A folder text that comes before a name ends with '/'.
void closeFolder(FTypes::String& folder, const FTypes::String& name)
{
    int32_t n = folder.length();
    if (n > 0 && !name.isEmpty() && folder.text()[n - 1] != '/')
        folder.append('/');
}

} // namespace

bool FNPath::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    FString text;
    if (!text.readFromArchive(archive)) {
        folder = "";
        return true;
    }
    name = text;
    fileType.load(archive);
    int32_t form = -1;
    int16_t k = 0;
    if (!stream->readInt32(form) || !stream->readInt16(k)) {
        folder = "";
        return true;
    }
    kind = k;
    switch (form) {
    case 2:
    case 1: {
        FString f;
        if (!f.readFromArchive(archive)) {
            folder = "";
            return true;
        }
        folder = f;
        if (form == 1)
            folder.replaceChar('\\', '/');
        break;
    }
    case 0: {
        // An old volume reference: volume, folder id and name have no meaning
        // here, so the folder text stays as it was.
        int16_t volume, spare;
        int32_t folderId;
        uint8_t volumeName[32];
        if (!stream->readInt16(volume) || !stream->readInt32(folderId) || !stream->readInt16(spare)
            || stream->readRaw(volumeName, sizeof(volumeName)) != int64_t(sizeof(volumeName)))
            folder = "";
        break;
    }
    default:
        folder = "";
        break;
    }
    closeFolder(folder, name);
    return true;
}

bool FNPath::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FString(name).writeToArchive(archive);
    fileType.store(archive);
    stream->writeInt32(2);
    stream->writeInt16(kind);
    FString(folder).writeToArchive(archive);
    return archive.getError() == 0;
}

bool FNPath::storeAttributes(FAttributes& list) const
{
    list.setString("Name", name, true);
    if (!folder.isEmpty())
        list.setString("Path", folder, true);
    if (kind != 0)
        list.setIntAttribute("Type", kind);
    if (!isFolder() && fileType.isValid()) {
        auto* sub = new FAttributes;
        fileType.storeAttributes(*sub);
        list.setObject("FileType", sub, FAttributes::kOwned);
    }
    list.setIntAttribute("PathType", 2);
    return true;
}

bool FNPath::loadAttributes(FAttributes& list)
{
    const char* n = list.getString("Name");
    if (!n)
        return true;
    name = n;
    int64_t k = 0;
    kind = list.readInt64("Type", k) ? int16_t(k) : int16_t(kFile);
    if (!isFolder()) {
        if (FAttributes* sub = list.getAttributes("FileType"))
            fileType.loadAttributes(*sub);
    }
    const char* f = list.getString("Path");
    folder = f ? f : "";
    int64_t form = 1;
    list.readInt64("PathType", form);
    if (form == 1)
        folder.replaceChar('\\', '/');
    closeFolder(folder, name);
    return true;
}
