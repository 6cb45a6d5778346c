#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a drag from another program carries, and the reading of its
// "text/uri-list" form. All of it comes from outside: sizes are bounded and
// a list that breaks a bound is refused whole.
namespace platform::ui {

// Bounds of one drop: its text, the bytes of a URI list, its entries.
constexpr size_t kMaxDragTextBytes = 16 * 1024 * 1024;
constexpr size_t kMaxUriListBytes = 1024 * 1024;
constexpr size_t kMaxUriListEntries = 4096;
constexpr size_t kMaxUriLength = 8192;

enum class DragItemKind : int32_t {
    fileUrl = 1, // one "file:" URL, UTF-8
    text = 2,    // UTF-8 text
};

struct DragItem
{
    DragItemKind kind = DragItemKind::text;
    std::string data;
};

// The URIs of a "text/uri-list" (RFC 2483: lines ended by CR LF or LF, '#'
// lines are comments). False when a bound is broken or an entry holds a
// control character.
bool parseUriList(const std::string& text, std::vector<std::string>& uris);

// The native path of a "file:" URL with an empty or "localhost" host,
// percent escapes decoded. False for other URLs, bad escapes, NUL, or a path
// that is not absolute.
bool pathFromFileUri(const std::string& uri, std::string& path);

// The "file:" URL of an absolute native path, every byte outside the
// unreserved characters and '/' percent-escaped; empty for a relative path.
std::string fileUriFromPath(const std::string& path);

// The items of a URI list: one per "file:" URL; other URLs are left out.
// False when the list is refused.
bool dragItemsFromUriList(const std::string& text, std::vector<DragItem>& items);

} // namespace platform::ui
