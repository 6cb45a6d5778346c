// Unique names and relative paths of native paths.
#include "framework/files/ffileiterator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/core/ulanguage.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Counters stop here; a name numbered this high is left as it is.
constexpr int32_t kMaxCounter = 0x7FFFFFFF;

// Without a file system nothing counts as existing, so makeUnique then accepts the name it has.
// The path's kind decides whether a folder or a file is looked for.
bool itemExists(const FNPath& path)
{
    if (!gFileSystem)
        return false;
    FNPath probe(path);
    return path.isFolder() ? gFileSystem->folderExists(&probe) : gFileSystem->fileExists(&probe);
}

// Start of the run of decimal digits that ends the text (its length when none).
int32_t trailingDigits(const char* text)
{
    int32_t n = int32_t(strlen(text));
    int32_t i = n;
    // The cast matters: isdigit is undefined for negative values, which bytes above 127 would be
    // where char is signed.
    while (i > 0 && isdigit(uint8_t(text[i - 1])))
        --i;
    return i;
}

// The value of the decimal digits at text, held below the counter's limit.
int32_t digitsValue(const char* text)
{
    int64_t v = 0;
    for (const char* p = text; isdigit(uint8_t(*p)); ++p) {
        v = v * 10 + (*p - '0');
        // Leaving the loop here keeps v small, so a digit run of any length cannot overflow it.
        if (v >= kMaxCounter)
            return kMaxCounter;
    }
    return int32_t(v);
}

// The limit counts characters, not bytes, and a negative limit leaves the text whole.
void cutToChars(FTypes::String& text, int32_t limit)
{
    if (limit >= 0 && LanguageSupport::countCharacters(text.text()) > limit) {
        FTypes::String cut;
        LanguageSupport::copyCharacters(text.text(), 0, limit, cut);
        text.assign(cut);
    }
}

// The highest trailing number + 1 among the folder's names that begin like the
// base (the last three characters of the base may differ); 0 when none.
int32_t scanFolder(const FNPath& path, const FTypes::String& base)
{
    FNPath folder(path);
    folder.ascend();
    FNFileIterator it(&folder, false);
    int32_t best = 0;
    int32_t baseLength = base.length();
    it.reset();
    while (FPath* entry = it.next()) {
        const char* name = entry->getName();
        if (!*name)
            continue;
        int32_t nameLength = int32_t(strlen(name));
        int32_t diff = baseLength;
        for (int32_t i = 0; i < baseLength; ++i) {
            if (i >= nameLength || tolower(uint8_t(name[i])) != tolower(uint8_t(base.text()[i]))) {
                diff = i;
                break;
            }
        }
        // With the base "report", an entry whose base name is "rep7" first differs at 3, which
        // still passes, and it yields 8. A base of three characters or fewer lets every name pass.
        if (diff < baseLength - 3)
            continue;
        FTypes::String entryBase;
        entry->getBaseName(entryBase, false);
        int32_t at = trailingDigits(entryBase.text());
        if (at < entryBase.length()) {
            int32_t v = digitsValue(entryBase.text() + at);
            int32_t next = v < kMaxCounter ? v + 1 : kMaxCounter;
            if (next > best)
                best = next;
        }
    }
    return best;
}

} // namespace

// Tries base, hyphen and number until a name is free. If "report.txt" and "report-01.txt" exist
// and the folder's highest number is 7, the first try clashes, the scan returns 8 and the next try
// is "report-08.txt". The path's own name is overwritten on each try, because itemExists tests the
// path itself.
bool FNPath::makeUnique()
{
    if (name.isEmpty())
        name = "Untitled";
    if (!itemExists(*this))
        return true;
    FTypes::String extension, base;
    bool hasExtension = getExtension(extension);
    getBaseName(base, false);
    if (base.isEmpty())
        base = "file";
    int32_t counter = 1;
    int32_t at = trailingDigits(base.text());
    // A number after a hyphen is continued, not extended: "photo-09" becomes base "photo" with
    // counter 10. "photo9" has no hyphen, so it stays whole and gets "-01" added.
    if (at < base.length() && at > 0 && base.text()[at - 1] == '-') {
        int32_t v = digitsValue(base.text() + at);
        counter = v < kMaxCounter ? v + 1 : kMaxCounter;
        base.resize(at - 1);
    }
    // Leaves room for the suffix and for the dot and extension. With a three-letter extension the
    // base may have 1017 characters, and "-01", the dot and the extension bring the name to 1024.
    int32_t limit = hasExtension ? 1020 - extension.length() : 1021;
    if (counter > 100)
        limit -= 2;
    cutToChars(base, limit);
    bool scanned = false;
    for (;;) {
        FTypes::String candidate(base);
        char number[16];
        snprintf(number, sizeof(number), "-%02d", counter);
        candidate.append(number);
        if (hasExtension) {
            candidate.append('.');
            candidate.append(extension);
        }
        name = candidate;
        // The test for the highest counter ends the loop even when that name is taken, and keeps
        // the increment below from overflowing.
        if (!itemExists(*this) || counter == kMaxCounter)
            return true;
        ++counter;
        // The scan walks the whole folder, so it runs once, after the first clash. Later clashes,
        // and all clashes of folders, just count up by one.
        if (!isFolder() && !scanned) {
            scanned = true;
            int32_t n = scanFolder(*this, base);
            if (n > 0) {
                counter = n;
                if (n > 100) {
                    limit -= 2;
                    cutToChars(base, limit);
                }
            }
        }
    }
}

// Climbs from the target's parent, putting each name left behind in front of the relative text,
// until it meets the base or one of the base's ancestors. From base /a/b to /a/c/x.txt it leaves
// "c/", meets /a one step above the base and gives the folder "../c/" with the name "x.txt".
bool FNPath::makeRelative(FNPath& result, const FNPath* base, const FNPath* target)
{
    if (!base || !target || !base->isFolder() || !target->isAbsolute())
        return false;
    auto finish = [&](const FTypes::String& relative) {
        result.name = target->name;
        result.kind = target->kind;
        result.fileType.assign(target->fileType);
        result.folder = relative;
    };
    // The target itself becomes an empty folder with the name ".", which resolveRelative turns
    // back into the base.
    if (*base == *target) {
        FNPath t(*target);
        result.folder = "";
        result.name = ".";
        result.kind = target->kind;
        result.fileType.assign(t.getFileType());
        return true;
    }
    // With no common ancestor the result is the absolute target, and the return value is still
    // true. A caller that needs a relative path must test the result with isAbsolute.
    auto absolute = [&]() {
        FNPath copy(*target);
        result.FPath::assign(copy);
        return true;
    };
    FNPath c(*target);
    c.ascend();
    bool cWasRoot = c.isRoot();
    std::string relative;
    if (!(c == *base)) {
        for (;;) {
            // A target directly in a root has no level to climb, so only the base is walked up,
            // and one failed walk settles the matter.
            if (!cWasRoot) {
                relative.insert(0, std::string(c.getName()) + "/");
                if (!c.ascend())
                    return absolute();
            }
            FNPath a(*base);
            int32_t steps = 0;
            bool found = false;
            for (;;) {
                if (c == a) {
                    for (int32_t i = 0; i < steps; ++i)
                        relative.insert(0, "../");
                    found = true;
                    break;
                }
                if (a.isRoot()) {
                    if (cWasRoot)
                        return absolute();
                    break;
                }
                a.ascend();
                ++steps;
            }
            if (found)
                break;
        }
    }
    finish(FTypes::String(relative.c_str(), int32_t(relative.size())));
    return true;
}

bool FNPath::makeRelativeTo(const FNPath& baseFolder)
{
    if (!isAbsolute())
        return false;
    // The result is this same path, so the target has to be a copy that stays intact while the
    // result is written.
    FNPath target(*this);
    return makeRelative(*this, &baseFolder, &target);
}

// Climbs once for each leading "..", then descends through the remaining segments and finally to
// the name. Returns a new path that the caller releases, or null when the path is already
// absolute.
FNPath* FNPath::resolveRelative(const FNPath& relative, const FNPath& base)
{
    if (relative.isAbsolute())
        return nullptr;
    auto* result = new FNPath(base);
    result->setFileType(relative.fileType);
    const char* f = relative.folder.text();
    int32_t length = relative.folder.length();
    int32_t pos = 0;
    if (length >= 3) {
        while (pos + 1 < length && f[pos] == '.' && f[pos + 1] == '.') {
            result->ascend();
            // Skips the two dots and their slash. For "../../a/" the position goes 0, 3, 6, and
            // the descent then starts at "a/".
            pos += 3;
            if (pos + 2 >= length)
                break;
        }
    }
    if (strcmp(relative.getName(), ".") == 0)
        return result;
    if (strcmp(relative.getName(), "..") == 0) {
        result->ascend();
        return result;
    }
    int32_t script = LanguageSupport::computeSystemLanguage();
    while (pos < length) {
        const char* segment = f + pos;
        const char* slash = LanguageSupport::findCharacter(script, segment, '/');
        // A last segment without its '/' or an empty one ends the descent.
        if (!slash || slash == segment)
            break;
        FTypes::String part(segment, int32_t(slash - segment));
        result->descend(part, kFolder);
        pos += int32_t(slash - segment) + 1;
    }
    // The name goes last and with its own kind, so a relative folder resolves to a folder.
    result->descend(relative.getName(), relative.kind);
    return result;
}

bool FNPath::resolveRelativeInPlace(FNPath& relative, const FNPath& base)
{
    // Resolved into a separate object first, so an absolute path fails with nothing changed.
    FNPath* resolved = resolveRelative(relative, base);
    if (!resolved)
        return false;
    relative.name = resolved->name;
    relative.kind = resolved->kind;
    relative.fileType.assign(resolved->fileType);
    relative.folder = resolved->folder;
    resolved->release();
    return true;
}

// Walks the leading ".." steps just as resolveRelative does, without moving a path, so the two
// must stay in step. "../../a/" gives 2.
int32_t FNPath::countParentSteps(const FPath& path)
{
    const char* f = path.getFolder().text();
    int32_t length = path.getFolder().length();
    if (length <= 2)
        return 0;
    int32_t count = 0;
    for (int32_t pos = 0; pos + 1 < length && f[pos] == '.' && f[pos + 1] == '.';) {
        ++count;
        pos += 3;
        if (pos + 2 >= length)
            break;
    }
    return count;
}
