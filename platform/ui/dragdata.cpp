/*
 * Turns the "text/uri-list" of a drop into drag items and converts between "file:" URLs and native
 * paths. dragItemsFromUriList is the way in for a drop: parseUriList splits and bounds the list,
 * then pathFromFileUri decides which entries become items. fileUriFromPath goes the other way,
 * from a path to a URL. No state is kept between calls, and each reader clears its output first.
 */
#include "platform/ui/dragdata.h"

namespace platform::ui {

namespace {

// Gives 0 to 15, or -1 for any other character, so callers must test the sign before combining two
// digits.
int dragDataHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only text is lowered, so prefix must be given in lower case.
bool dragDataStartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool parseUriList(const std::string& text, std::vector<std::string>& uris)
{
    uris.clear();
    if (text.size() > kMaxUriListBytes)
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Steps over the line feed; after a last line without one, start lies past the end and the
        // loop stops.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line.size() > kMaxUriLength || uris.size() >= kMaxUriListEntries)
            return false;
        // The unsigned cast lets UTF-8 bytes from 0x80 up pass where char is signed. A tab is
        // refused.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return false;
        uris.push_back(std::move(line));
    }
    return true;
}

bool pathFromFileUri(const std::string& uri, std::string& path)
{
    path.clear();
    if (!dragDataStartsWithNoCase(uri, "file:"))
        return false;
    std::string rest = uri.substr(5);
    // For "///a" the host is empty and "/a" remains; "file:/a" has no host part and skips this
    // block.
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return false;
        std::string host = rest.substr(2, slash - 2);
        if (!host.empty() && host != "localhost")
            return false;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    // Neither a query nor a fragment belongs to a file's name.
    size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos)
        rest.erase(cut);
    // Decoding comes after the cut, so %23 stays in the name as '#'. "/a%20b" gives "/a b".
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            if (i + 2 >= rest.size())
                return false;
            int high = dragDataHexDigit(rest[i + 1]);
            int low = dragDataHexDigit(rest[i + 2]);
            if (high < 0 || low < 0)
                return false;
            c = char(high * 16 + low);
            i += 2;
        }
        if (c == 0)
            return false;
        path.push_back(c);
    }
    return true;
}

std::string fileUriFromPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~' || b == '/') {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            // High half first: a space, 0x20, becomes "%20".
            uri.push_back(kHex[b >> 4]);
            uri.push_back(kHex[b & 15]);
        }
    }
    return uri;
}

bool dragItemsFromUriList(const std::string& text, std::vector<DragItem>& items)
{
    items.clear();
    std::vector<std::string> uris;
    if (!parseUriList(text, uris))
        return false;
    for (std::string& uri : uris) {
        std::string path;
        // The decoded path only serves as a test; the item keeps the URL as it came.
        if (pathFromFileUri(uri, path))
            items.push_back({ DragItemKind::fileUrl, std::move(uri) });
    }
    return true;
}

} // namespace platform::ui
