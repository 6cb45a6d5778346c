/*
 * Loads a text map from help locators to pages and opens those pages, or separate PDF manuals,
 * with the desktop's default program. A map is read within a size limit and parsed into a local
 * result, which goes into the one global object only after both succeed, so a failed load keeps
 * the earlier topics and books. showTopic then takes the page of a locator, removes its book
 * number and joins it to the help folder and the book's name. Names are checked for leaving their
 * folder before they become part of a path.
 */
#include "framework/gui/app/uonlinehelp.h"

#include "framework/core/fstartup.h"
#include "framework/core/ulanguage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/uinputstate.h"
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "platform/launch/launch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds one reference, given up in releaseGlobal. It is set by the first attempt to load, even
// when that attempt fails.
UOnlineHelp* gOnlineHelp = nullptr;

constexpr const char* kHelpTitle = "Help";
constexpr const char* kMissingManual = "Could not find the manual !\n";

bool onlineHelpShutdown()
{
    UOnlineHelp::releaseGlobal();
    return true;
}

const FTerminator gOnlineHelpTerminator(&onlineHelpShutdown, "UOnlineHelp");

// A file from the bundle, read without blocking and only when it is a
// regular file of at most `limit` bytes.
bool onlineHelpReadFile(const std::string& path, size_t limit, std::string& out)
{
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the fstat on the open
    // descriptor then rejects whatever is not a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= limit;
    out.clear();
    char buffer[4096];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, size_t(n));
        // The limit is tested again on the bytes really read, since the file can grow after fstat.
        ok = out.size() <= limit;
    }
    close(fd);
    return ok;
}

bool onlineHelpIsFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A page or book name from the map must stay inside the help folder.
bool onlineHelpSafeName(const std::string& name)
{
    // An embedded null would cut the path short once it is passed on as a C string, so the name
    // checked and the name opened would differ.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Only a whole component of two dots is refused: "a/../b" fails, while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// The reading states of a help map.
enum class HelpMapState { lineStart, locator, afterColon, page, comment };

} // namespace

// Reads character by character with a small state machine. With firstBook 0, the lines "<Guide>"
// and "intro: start.html" give the book "Guide" and the topic "intro" with the page
// "[0]start.html". On failure the result may already hold entries, so the caller has to discard
// it.
bool UOnlineHelp::parseHelpMap(const char* text, size_t size, size_t firstBook, HelpMap& out, size_t* errorOffset)
{
    HelpMapState state = HelpMapState::lineStart;
    std::string locator, page, prefix;
    size_t pendingSpaces = 0;
    bool bookLine = false;
    auto fail = [&](size_t at) {
        if (errorOffset)
            *errorOffset = at;
        return false;
    };
    // Spaces are counted and written only when another character follows. Inner spaces therefore
    // survive and trailing ones vanish: "my topic : x" yields the locator "my topic". The length
    // limit includes the spaces put back.
    auto append = [&](std::string& item, char c, size_t at) {
        item.append(pendingSpaces, ' ');
        pendingSpaces = 0;
        item.push_back(c);
        return item.size() <= kMaxItemLength || (fail(at), false);
    };
    // emplace does not overwrite, so the first page wins when a locator is repeated within a map.
    auto endPage = [&]() {
        if (!locator.empty() && !page.empty())
            out.topics.emplace(locator, page);
    };
    // The extra round at i == size acts as a line end, so a last line without a line break still
    // counts.
    for (size_t i = 0; i <= size; ++i) {
        const bool end = i == size;
        const char c = end ? 0 : text[i];
        const bool lineEnd = !end && (c == '\r' || c == '\n');
        switch (state) {
        case HelpMapState::lineStart:
            if (end || lineEnd || c == ' ')
                break;
            locator.clear();
            page.clear();
            pendingSpaces = 0;
            bookLine = false;
            // Two slashes begin a comment only at the start of a line, after optional spaces;
            // further along they are ordinary text.
            if (c == '/' && i + 1 < size && text[i + 1] == '/') {
                state = HelpMapState::comment;
                ++i;
                break;
            }
            bookLine = c == '<';
            locator.push_back(c);
            state = HelpMapState::locator;
            break;
        case HelpMapState::locator:
            // A line that ends before its colon declares nothing and is dropped without an error.
            if (end || lineEnd) {
                state = HelpMapState::lineStart;
            } else if (bookLine && c == '>') {
                if (out.books.size() >= kMaxEntries)
                    return fail(i);
                // Numbers continue after the books already loaded: with firstBook 2, the first
                // book of this map becomes "[2]". The prefix holds for the pages that follow, up
                // to the next book line.
                prefix = "[" + std::to_string(firstBook + out.books.size()) + "]";
                out.books.push_back(locator.substr(1));
                state = HelpMapState::lineStart;
            } else if (c == ':') {
                pendingSpaces = 0;
                state = HelpMapState::afterColon;
            } else if (c == ' ') {
                ++pendingSpaces;
            } else if (!append(locator, c, i)) {
                return false;
            }
            break;
        case HelpMapState::afterColon:
            if (end || lineEnd) {
                state = HelpMapState::lineStart;
            } else if (c != ' ') {
                // Before the first book line the prefix is empty and the page is stored without a
                // number. The prefix counts towards the length limit.
                page = prefix;
                pendingSpaces = 0;
                if (!append(page, c, i))
                    return false;
                state = HelpMapState::page;
            }
            break;
        case HelpMapState::page:
            if (end || lineEnd) {
                pendingSpaces = 0;
                endPage();
                if (out.topics.size() > kMaxEntries)
                    return fail(i);
                state = HelpMapState::lineStart;
            } else if (c == ':') {
                return fail(i);
            } else if (c == ' ') {
                ++pendingSpaces;
            } else if (!append(page, c, i)) {
                return false;
            }
            break;
        case HelpMapState::comment:
            if (lineEnd)
                state = HelpMapState::lineStart;
            break;
        }
    }
    return true;
}

UOnlineHelp* UOnlineHelp::get()
{
    return gOnlineHelp;
}

void UOnlineHelp::releaseGlobal()
{
    if (gOnlineHelp) {
        gOnlineHelp->decRef();
        gOnlineHelp = nullptr;
    }
}

bool UOnlineHelp::loadHelpMap()
{
    std::string contents = platform::bundle::contentsFolder();
    if (contents.empty()) {
        // Without a bundle the object is still made, so get() answers non-null from here on.
        if (!gOnlineHelp)
            gOnlineHelp = new UOnlineHelp;
        return false;
    }
    return loadHelpMapFile(contents + "/" + kHelpFolder + "/" + kHelpMapName);
}

bool UOnlineHelp::loadHelpMapFile(const std::string& path)
{
    if (!gOnlineHelp)
        gOnlineHelp = new UOnlineHelp;
    std::string text;
    if (!onlineHelpReadFile(path, kMaxMapBytes, text))
        return false;
    HelpMap map;
    // The present book count is the first number for the new books; it has to match the place
    // where they are appended below.
    if (!parseHelpMap(text.data(), text.size(), gOnlineHelp->books.size(), map, nullptr))
        return false;
    size_t slash = path.rfind('/');
    gOnlineHelp->helpFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    gOnlineHelp->topics = std::move(map.topics);
    // Books are appended while topics are replaced as a whole. Clearing the books here would leave
    // the numbers in the new pages pointing past the end.
    gOnlineHelp->books.insert(gOnlineHelp->books.end(), map.books.begin(), map.books.end());
    return true;
}

std::string UOnlineHelp::getPage(const char* locator) const
{
    auto it = topics.find(locator ? locator : "");
    return it == topics.end() ? std::string() : it->second;
}

bool UOnlineHelp::showTopic(const char* locator)
{
    const char* name = locator ? locator : "";
    const int32_t all = UInputState::kShift | UInputState::kOption | UInputState::kCommand;
    if ((UInputState::getKeyModifiers() & all) == all) {
        UAlert::show(name);
        return true;
    }
    // A map that names no book counts as a missing manual, even when it has topics.
    if (books.empty()) {
        UAlert::show(translateLiteral(kMissingManual));
        return false;
    }
    auto it = topics.find(name);
    bool found = it != topics.end();
    std::string page;
    int64_t book = 0;
    if (found) {
        page = it->second;
        // Splits "[2]intro.html" into book 2 and page "intro.html". A page without a closing
        // bracket stays whole and keeps book 0.
        if (!page.empty() && page[0] == '[') {
            size_t close = page.find(']');
            if (close != std::string::npos) {
                book = 0;
                bool negative = false;
                for (size_t i = 1; i < close; ++i) {
                    // Digits are taken only while the number is below the book count, which rules
                    // out overflow. With 3 books, "[999]" stops at 9 and is then lowered to 2, the
                    // last index.
                    if (i == 1 && page[i] == '-')
                        negative = true;
                    else if (page[i] >= '0' && page[i] <= '9' && book < int64_t(books.size()))
                        book = book * 10 + (page[i] - '0');
                }
                if (negative)
                    book = 0;
                if (book >= int64_t(books.size()))
                    book = int64_t(books.size()) - 1;
                page = page.substr(close + 1);
            }
        }
    }
    if (book < 0 || size_t(book) >= books.size())
        return false;
    std::string bookName;
    std::string contents = platform::bundle::contentsFolder();
    if (!contents.empty()) {
        std::string info;
        // When Info cannot be read the name stays empty and the call fails below; the application
        // name is used only when there is no bundle folder.
        if (onlineHelpReadFile(contents + "/Info", kMaxMapBytes, info))
            bookName = platform::bundle::parseInfoValue(info, kHelpBookKey);
    } else if (gController && gController->getApplicationName()) {
        bookName = std::string(gController->getApplicationName()) + " Help";
    }
    if (bookName.empty() || !onlineHelpSafeName(bookName))
        return false;
    std::string bookFolder = helpFolder + "/" + bookName;
    if (found) {
        if (!onlineHelpSafeName(page))
            return false;
        return platform::launch::openWithDefault(bookFolder + "/pgs/" + page);
    }
    // "toc" opens the book's index page without needing an entry in the map; if the map has one,
    // that page was opened above.
    if (std::strcmp(name, "toc") == 0)
        return platform::launch::openWithDefault(bookFolder + "/index.html");
    return false;
}

void UOnlineHelp::reportMissingManual(const std::string& path)
{
    UAlert::show((std::string(translateLiteral(kMissingManual)) + path).c_str());
}

// Tries the file for the system language first and then the plain one: "Guide" with the code "de"
// looks for "Guide_de.pdf", then "Guide.pdf". The code "us" goes straight to the plain name.
bool UOnlineHelp::openManual(const char* name)
{
    if (!name || !*name || !onlineHelpSafeName(name))
        return false;
    std::string folder = platform::bundle::contentsFolder() + "/" + kManualFolder + "/";
    std::string plain = folder + name + ".pdf";
    std::string path = plain;
    const char* code = LanguageSupport::getLanguageCode(LanguageSupport::getSystemLanguage());
    if (code && *code && std::strcmp(code, "us") != 0)
        path = folder + name + "_" + code + ".pdf";
    if (!onlineHelpIsFile(path)) {
        if (path == plain || !onlineHelpIsFile(plain)) {
            // The alert names the plain file, whichever language was tried first.
            reportMissingManual(plain);
            return false;
        }
        path = plain;
    }
    return platform::launch::openWithDefault(path);
}

const char* UOnlineHelp::getDefaultTitle()
{
    return translateLiteral(kHelpTitle);
}
