/*
 * Holds one path or URL as a heap text that is replaced whole. Texts come in two ways: setPath
 * sorts them with getKind and has setPathBytes turn foreign ones into POSIX form, while setRaw
 * keeps them as they are. The edits build the new text aside, and storeComposed checks its length
 * before storeBytes swaps the buffers, so a refused edit leaves the old text. Questions about real
 * files go to vstFileSystem(), and the stream methods find the end of a text by its zero. The map
 * at the end owns references to paths and gives them back in clear().
 */
#include "sampler/files/vstpath.h"

#include "framework/files/fnpath.h"
#include "framework/files/fpath.h"
#include "platform/fs/folders.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstfilesystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

const char* vstPathLastSlash(const char* text)
{
    return text ? strrchr(text, '/') : nullptr;
}

// Where "://" starts, or null.
const char* vstPathSchemeMark(const char* text)
{
    return text ? strstr(text, "://") : nullptr;
}

// Cuts at 1023 characters to leave room for the zero. The count comes from the caller, so a middle
// part such as a URL's host can be copied. As memcpy is used, out must not overlap the source.
void vstPathCopyOut(char* out, const char* from, size_t n)
{
    if (n >= size_t(VstPath::kMaxText))
        n = VstPath::kMaxText - 1;
    memcpy(out, from, n);
    out[n] = 0;
}

} // namespace

VstPath::VstPath(const char* initial)
{
    setPath(initial);
}

// The text passes through setPath again. A text that starts with '/' or holds a scheme comes out
// unchanged, which is why the conversions below always put a root in front.
VstPath::VstPath(const VstPath& other)
    : VstPlugObject(other)
    , tag(other.tag)
{
    setPath(other.text);
}

VstPath& VstPath::operator=(const VstPath& other)
{
    if (this != &other)
        setPath(other.text);
    return *this;
}

VstPath::~VstPath()
{
    free(text);
}

// An empty path equals nothing, not even another empty path or itself, so operator!= answers true
// for two empty ones.
bool VstPath::operator==(const VstPath& other) const
{
    return !isEmpty() && !other.isEmpty() && strcmp(text, other.text) == 0;
}

// Gives a path without a buffer a single zero byte, so that writeTo has something to write.
bool VstPath::ensureBuffer()
{
    if (!text)
        storeBytes("", 0);
    return true;
}

void VstPath::storeBytes(const char* bytes, size_t n)
{
    // Sized to the text: a bank holds thousands of short paths. The new room
    // is filled before the old goes, as bytes may lie in it.
    auto* room = static_cast<char*>(malloc(n + 1));
    // Thrown before anything has changed: the old text is still held.
    if (!room)
        throw std::bad_alloc();
    memcpy(room, bytes, n);
    room[n] = 0;
    free(text);
    text = room;
}

size_t VstPath::length() const
{
    return text ? strnlen(text, kMaxText - 1) : 0;
}

bool VstPath::storeComposed(const char* composed, size_t n)
{
    if (n >= size_t(kMaxText))
        return false;
    storeBytes(composed, n);
    return true;
}

bool VstPath::fits(const char* t)
{
    return !t || strnlen(t, kMaxText) < size_t(kMaxText);
}

std::string VstPath::tooLong(size_t length)
{
    return "the path is too long: its full path has " + std::to_string(length)
        + " characters; the instrument names a file by at most " + std::to_string(kMaxText - 1) + " characters";
}

bool VstPath::setRaw(const char* t)
{
    if (!t) {
        free(text);
        text = nullptr;
        return true;
    }
    // Counting stops at 1024, which is enough to tell: 1023 fits and 1024 does not, however long
    // the text really is.
    const size_t n = strnlen(t, kMaxText);
    if (!fits(n))
        return false;
    storeBytes(t, n);
    return true;
}

void VstPath::copyText(char* out) const
{
    if (!out)
        return;
    vstPathCopyOut(out, text ? text : "", length());
}

const char* VstPath::getCString() const
{
    return text;
}

bool VstPath::setPath(const char* t)
{
    if (!t || !t[0]) {
        free(text);
        text = nullptr;
        return true;
    }
    // The extent takes in the zero. A text of 1024 or more characters is passed on as 1025 bytes,
    // so setPathBytes still sees that it is too long.
    return setPathBytes(t, strnlen(t, kMaxText) + 1);
}

// getKind searches the bytes as a C string, so a zero must follow them even where available does
// not count it. The read methods keep one spare zeroed byte in their buffers for this.
bool VstPath::setPathBytes(const char* bytes, size_t available)
{
    if (available == 0 || !bytes[0]) {
        free(text);
        text = nullptr;
        return true;
    }
    // A text cut to fit would name another file.
    const size_t n = strnlen(bytes, available);
    // A record is let through at any length, as it is binary and at most its first 70 bytes are
    // looked at. The other kinds must fit whole.
    const int32_t kind = getKind(bytes);
    if (kind != kKindRecord && !fits(n))
        return false;
    if (kind != kKindWindows && kind != kKindRecord) {
        // Stored as it is: a bank's zones name thousands of these.
        storeBytes(bytes, n);
        return true;
    }
    char converted[kMaxText] = {};
    switch (kind) {
    case kKindWindows: {
        // The drive letter and its colon (or the two backslashes of a network
        // path) go; the rest becomes a POSIX text. It is rooted, as a text
        // without a root would be converted again by every copy ("x:x:a"
        // becoming "x:a", then "a" taken for a file record).
        size_t from = n >= 2 ? 2 : n;
        // "C:\kit\a.wav" becomes "/kit/a.wav", "\\host\kit" becomes "/host/kit" and "C:a.wav"
        // becomes "/a.wav". A bare "C:" leaves nothing, which counts as empty.
        size_t j = 0;
        if (from < n && bytes[from] != '\\' && bytes[from] != '/')
            converted[j++] = '/';
        for (size_t i = from; i < n && j < size_t(kMaxText) - 1; ++i)
            converted[j++] = bytes[i] == '\\' ? '/' : bytes[i];
        break;
    }
    case kKindRecord: {
        // The volume and folder ids of the old system mean nothing here: the
        // name stays, and the missing-sample search finds the file.
        converted[0] = '/';
        if (available > 7) {
            // Read as unsigned, since a count byte above 127 could otherwise turn negative and
            // then into a huge size. The limits keep the copy inside the name field and the bytes
            // at hand: a count of 200 with 20 bytes available becomes 63, then 13.
            size_t count = uint8_t(bytes[6]);
            if (count > 63)
                count = 63;
            if (count > available - 7)
                count = available - 7;
            size_t j = 1;
            for (size_t i = 0; i < count && bytes[7 + i]; ++i)
                converted[j++] = bytes[7 + i];
        }
        break;
    }
    }
    storeBytes(converted, strnlen(converted, kMaxText - 1));
    return true;
}

bool VstPath::isEqual(const char* t) const
{
    return !isEmpty() && t && strcmp(text, t) == 0;
}

bool VstPath::isEmpty() const
{
    return !text || !text[0];
}

// "/a/kick.wav" gives "kick.wav". A folder text such as "/a/" gives an empty name, as does a text
// without a slash.
void VstPath::getFileName(char* out) const
{
    if (isEmpty() || !out)
        return;
    const char* slash = vstPathLastSlash(text);
    if (!slash) {
        out[0] = 0;
        return;
    }
    vstPathCopyOut(out, slash + 1, strlen(slash + 1));
}

bool VstPath::setFileName(const char* name)
{
    if (isEmpty() || !name)
        return false;
    const char* slash = vstPathLastSlash(text);
    if (!slash)
        return false;
    // Keeps everything up to and including the last slash, so "/a/kick.wav" with "snare.wav"
    // becomes "/a/snare.wav", and "/a/" simply gains the name.
    std::string composed(text, size_t(slash - text) + 1);
    composed += name;
    return storeComposed(composed.data(), composed.size());
}

void VstPath::getText(char* out) const
{
    copyText(out);
}

bool VstPath::setText(const char* t)
{
    setRaw(t);
    return t != nullptr;
}

// Adds a slash only where the text lacks one: "/a" and "/a/" with "b.wav" both become "/a/b.wav".
// An empty name just closes the text with a slash.
bool VstPath::append(const char* name)
{
    if (isEmpty() || !name)
        return false;
    std::string composed(text);
    if (composed.back() != '/')
        composed += '/';
    composed += name;
    return storeComposed(composed.data(), composed.size());
}

void VstPath::toParent()
{
    size_t n = length();
    if (n < 3)
        return;
    // The first cut takes a folder's closing slash or a file's name, so "/a/b/" and "/a/b/c.wav"
    // both stand at "/a/b". The second cut takes that folder's name, leaving "/a", and the slash
    // is put back.
    std::string t(text, n);
    if (t.back() == '/')
        t.pop_back();
    else if (size_t cut = t.rfind('/'); cut != std::string::npos)
        t.resize(cut);
    size_t cut = t.rfind('/');
    if (cut != std::string::npos)
        t.resize(cut);
    t += '/';
    storeComposed(t.data(), t.size());
}

bool VstPath::prepend(const char* folder)
{
    if (!folder)
        return false;
    std::string composed(folder);
    if (composed.empty() || composed.back() != '/')
        composed += '/';
    // The folder brings its own slash: a text that starts with one joins it
    // without a second.
    if (!isEmpty())
        composed += text[0] == '/' ? text + 1 : text;
    if (composed.size() >= size_t(kMaxText))
        return false;
    // Goes through setPath so that a foreign folder is converted with the rest: "C:\kit" before
    // "/a.wav" is composed as "C:\kit/a.wav" and stored as "/kit/a.wav". In a VstUrl the override
    // stores it as composed.
    setPath(composed.c_str());
    return true;
}

bool VstPath::appendFolder(const char* name)
{
    if (isEmpty() || !name || !name[0])
        return false;
    std::string composed(text);
    if (composed.back() != '/')
        composed += '/';
    composed += name;
    composed += '/';
    if (!storeComposed(composed.data(), composed.size()))
        return false;
    // When the folder cannot be made, the name stays appended although the answer is false. A
    // caller that goes on using the path must allow for that.
    return vstFileSystem()->createFolder(*this);
}

bool VstPath::exists() const
{
    return vstFileSystem()->exists(*this);
}

bool VstPath::makeUnique()
{
    if (isEmpty())
        return false;
    if (!exists())
        return true;
    const char* slash = vstPathLastSlash(text);
    std::string folder = slash ? std::string(text, size_t(slash - text) + 1) : std::string();
    std::string name = slash ? std::string(slash + 1) : std::string(text);
    // Looked for in the name alone, so a dot in a folder's name is not taken for the start of an
    // extension. With several dots the last one counts.
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // exists() tests this path's own text, so each candidate has to be stored to be tried. The
    // first text is kept to go back to when no candidate serves.
    std::string original(text);
    // Bounded: a folder holding every name up to this count is not a case
    // worth looping for ever.
    for (int32_t counter = 1; counter < 1000000; ++counter) {
        // With "/a/kick.wav" taken, "/a/kick1.wav" is tried, then "/a/kick2.wav". The counter
        // makes the text longer, so a path near the limit can stop fitting on the way.
        std::string candidate = folder + base + std::to_string(counter) + extension;
        if (!storeComposed(candidate.data(), candidate.size())) {
            storeComposed(original.data(), original.size());
            return false;
        }
        if (!exists())
            return true;
    }
    storeComposed(original.data(), original.size());
    return false;
}

int32_t VstPath::getStoreSize() const
{
    return text ? int32_t(length()) + 1 : kMaxText;
}

int64_t VstPath::getModificationDate() const
{
    return isEmpty() ? 0 : vstFileSystem()->getModificationDate(*this);
}

// Asks the file system for both dates on every call. Equal dates answer false, so of two items
// with the same date neither is newer.
bool VstPath::isNewerThan(const VstPath& other) const
{
    return !isEmpty() && !other.isEmpty() && getModificationDate() > other.getModificationDate();
}

// "/a.wav" goes out as 7 bytes, six characters and the zero that readFrom later looks for.
bool VstPath::writeTo(VstFileStream& stream)
{
    ensureBuffer();
    return stream.writeBytes(text, int64_t(length()) + 1);
}

// The length of a stored text is not known beforehand, so a full 1024 bytes are read ahead and the
// stream is then set back. For "/a.wav" stored at offset 100, 7 bytes are consumed and the stream
// ends at 107, whatever was read beyond.
bool VstPath::readFrom(VstFileStream& stream)
{
    int64_t start = stream.tell();
    // One byte more than is read, so that the kind test always finds an end;
    // only what the read left is cleared.
    char buffer[kMaxText + 1];
    int64_t got = stream.read(buffer, kMaxText);
    if (got <= 0 || start < 0) {
        setPath(nullptr);
        return false;
    }
    memset(buffer + got, 0, sizeof buffer - size_t(got));
    bool complete = setPathBytes(buffer, size_t(got));
    if (!complete)
        setPath(nullptr);
    int64_t consumed;
    if (buffer[0] == 0) {
        consumed = 1;
    } else if (getKind(buffer) == kKindRecord) {
        // A record followed by a text of its own, which is skipped.
        size_t tail = strnlen(buffer + kRecordSize, kMaxText - kRecordSize);
        // The 70 bytes of the record, the text behind it and its zero: a tail of "abc" takes 74
        // bytes in all.
        consumed = kRecordSize + int64_t(tail) + 1;
    } else {
        consumed = int64_t(strnlen(buffer, kMaxText)) + 1;
    }
    if (consumed > got) {
        // The stream (or the 1024-byte field) ended before the text did.
        complete = false;
        consumed = got;
    }
    stream.seek(start + consumed, 0);
    return complete;
}

bool VstPath::readFixed(VstFileStream& stream)
{
    // The spare last byte stays zero, so a field that fills all 1024 bytes still ends for getKind.
    char buffer[kMaxText + 1] = {};
    int64_t got = stream.read(buffer, kMaxText);
    if (got <= 0) {
        setPath(nullptr);
        return false;
    }
    if (!setPathBytes(buffer, size_t(got))) {
        setPath(nullptr);
        return false;
    }
    return got == kMaxText;
}

int32_t VstPath::getKind(const char* t)
{
    if (!t || !t[0])
        return kKindNone;
    if ((t[0] == '\\' && t[1] == '\\')
        || (((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z')) && t[1] == ':'))
        return kKindWindows;
    if (t[0] == '/' || vstPathSchemeMark(t))
        return kKindPosix;
    return kKindRecord;
}

bool VstPath::isUrl() const
{
    return vstPathSchemeMark(text) != nullptr;
}

bool VstPath::getScheme(char* out) const
{
    const char* mark = vstPathSchemeMark(text);
    if (!mark) {
        if (out)
            out[0] = 0;
        return false;
    }
    if (out)
        vstPathCopyOut(out, text, size_t(mark - text));
    return mark != text;
}

bool VstPath::getHost(char* out) const
{
    const char* mark = vstPathSchemeMark(text);
    const char* host = mark ? mark + 3 : nullptr;
    const char* slash = host ? strchr(host, '/') : nullptr;
    if (!slash) {
        if (out)
            out[0] = 0;
        return false;
    }
    if (out)
        vstPathCopyOut(out, host, size_t(slash - host));
    return slash != host;
}

bool VstPath::setHost(const char* host)
{
    if (!host)
        return false;
    // The old parts are copied out first, because the new text is composed from them. A URL with
    // an empty scheme or with nothing after the slash behind its host is refused and stays as it
    // was.
    char scheme[kMaxText];
    char urlPath[kMaxText];
    if (!getScheme(scheme) || !getUrlPath(urlPath))
        return false;
    std::string composed = std::string(scheme) + "://" + host + "/" + urlPath;
    return storeComposed(composed.data(), composed.size());
}

bool VstPath::getUrlPath(char* out) const
{
    const char* mark = vstPathSchemeMark(text);
    const char* slash = mark ? strchr(mark + 3, '/') : nullptr;
    if (!slash) {
        if (out)
            out[0] = 0;
        return false;
    }
    if (out)
        vstPathCopyOut(out, slash + 1, strlen(slash + 1));
    return slash[1] != 0;
}

bool VstPath::toFPath(FPath& fpath) const
{
    if (isEmpty())
        return false;
    // At least 1, as the path is not empty, so the last character can be looked at.
    size_t n = length();
    return fpath.setFullPath(text, text[n - 1] == '/' ? FPath::kFolder : FPath::kFile);
}

bool VstPath::setFromHostFile(const char* nativePath)
{
    struct stat st;
    if (!nativePath || !nativePath[0] || stat(nativePath, &st) != 0)
        return false;
    // The slash is added before the length is tested, so a folder of 1023 characters without a
    // closing slash is refused. That slash is what later makes toFPath answer a folder.
    std::string t(nativePath);
    if (S_ISDIR(st.st_mode) && t.back() != '/')
        t += '/';
    if (t.size() >= size_t(kMaxText))
        return false;
    setPath(t.c_str());
    return true;
}

VstPath* VstPath::resourcesPath(const char* applicationFolder)
{
    if (!applicationFolder || !applicationFolder[0])
        return nullptr;
    auto* path = new VstPath(applicationFolder);
    if (!path->append("Resources")) {
        // Gives back the creator's reference, the only one so far, which also ends the object.
        path->release();
        return nullptr;
    }
    return path;
}

// A name that is given but empty does not fall back to the product name: the answer is null. The
// product name is cut to 63 bytes, a given name is not. The data home is made with access for its
// user alone, before the folder inside it is asked for.
VstPath* VstPath::applicationSupportPath(const char* productName, const char* name)
{
    std::string folderName = name ? name : (productName ? std::string(productName).substr(0, 63) : std::string());
    std::string home = platform::fs::dataHome();
    if (folderName.empty() || home.empty())
        return nullptr;
    // The data home is the user's own folder: a fresh account may not have it yet.
    if (!platform::fs::makeFolders(home, 0700))
        return nullptr;
    auto* path = new VstPath(home.c_str());
    if (!path->appendFolder(folderName.c_str())) {
        path->release();
        return nullptr;
    }
    return path;
}

// Works in place and keeps the length: "  a b?" becomes "__a b_". Blanks are replaced only before
// the first other character.
bool VstPath::makeValidFileName(char* t)
{
    if (!t)
        return false;
    bool changed = false;
    size_t i = 0;
    for (; t[i] == ' '; ++i) {
        t[i] = '_';
        changed = true;
    }
    for (; t[i]; ++i) {
        // As a signed char, a byte above 127 is negative and falls under the test for control
        // characters. Each byte of a UTF-8 character is replaced on its own, so a two-byte letter
        // becomes "__". The loop ends at the zero, which strchr would otherwise find in any set.
        auto c = static_cast<signed char>(t[i]);
        if (c < 32 || strchr("/\\:*?\">|<'", c)) {
            t[i] = '_';
            changed = true;
        }
    }
    return changed;
}

// The base is built empty on purpose: given the text, its constructor would run VstPath::setPath,
// as the override is not yet in force there, and convert it.
VstUrl::VstUrl(const char* url)
{
    setRaw(url);
}

VstPathFromFNPath::VstPathFromFNPath(const FPath& path)
{
    setFromFPath(path);
}

// The local string has to live until setRaw has copied it. A path text that is too long is not
// taken, and the previous text stays.
void VstPathFromFNPath::setFromFPath(const FPath& path)
{
    if (const FNPath* native = cmCast<FNPath>(&path)) {
        FTypes::String t = native->getNativePath();
        setRaw(t.isEmpty() ? nullptr : t.text());
        return;
    }
    FTypes::String t;
    path.getFullPath(t);
    setRaw(t.isEmpty() ? nullptr : t.text());
}

// A key without a text matches nothing. A null answer can also mean an entry that was added with a
// null value.
VstPath* VstPathMap::lookup(const VstPath& key) const
{
    for (PathEntry* e : entries)
        if (e->key.getCString() && key.getCString() && strcmp(e->key.getCString(), key.getCString()) == 0)
            return e->value;
    return nullptr;
}

void VstPathMap::add(const VstPath& key, VstPath* value)
{
    if (value)
        value->incRef();
    auto* e = new PathEntry { VstPath(), value };
    // Set raw, as copying the key would send it through setPath. lookup compares bytes, so a
    // converted key would no longer match its source.
    e->key.setRaw(key.getCString());
    entries.push_back(e);
}

void VstPathMap::addCopy(const VstPath& key, const VstPath& value)
{
    auto* copy = new VstPath();
    copy->setRaw(value.getCString());
    add(key, copy);
    // The new path starts with one reference and add() takes a second; giving up the first leaves
    // the map as the sole owner.
    copy->release();
}

void VstPathMap::clear()
{
    for (PathEntry* e : entries) {
        if (e->value)
            e->value->release();
        delete e;
    }
    entries.clear();
}
