/*
 * Loads cursor images from resource records or cursor files and shares them through one
 * process-wide list, searched by id and file path. The static get calls all end in cursorCached,
 * which returns a listed cursor or builds and lists a new one. Each list entry holds one
 * reference, and each get adds another that the caller must release. The terminator at the end of
 * the unnamed namespace empties the list at shut-down. Theme cursors and cursors read from a
 * stream bypass the list.
 */
#include "framework/gui/app/ucursor.h"

#include "framework/core/fstartup.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/uresource.h"

#include <cstring>
#include <vector>

namespace {

// The position in this table is the cursor id, and the id plus kFirstResource is the resource
// number, so "beam" at 2 loads record 1002. Reordering the names would pair them with the wrong
// images.
constexpr const char* kCursorNames[UCursor::kNamedCount] = {
    "arrow",         "thin-cross",       "beam",           "cross",  "pointhand", "movehand", "size-horizontal",
    "size-vertical", "split-horizontal", "split-vertical", "wait",   "pencil",    "erasor",   "scissor",
    "brush",         "magnifier",        "paint",          "mute",   "speaker",
};

// The theme indexes' shapes: default, cross, not allowed, arrow, text, the
// two edges, the two corners, moving, waiting, copying.
constexpr platform::ui::Cursor kCursorThemeShapes[12] = {
    platform::ui::Cursor::arrow,            platform::ui::Cursor::crosshair,
    platform::ui::Cursor::notAllowed,       platform::ui::Cursor::arrow,
    platform::ui::Cursor::ibeam,            platform::ui::Cursor::resizeHorizontal,
    platform::ui::Cursor::resizeVertical,   platform::ui::Cursor::crosshair,
    platform::ui::Cursor::crosshair,        platform::ui::Cursor::arrow,
    platform::ui::Cursor::wait,             platform::ui::Cursor::arrow,
};

struct CursorCacheEntry
{
    // For a cursor asked for by resource number this is that number itself, not a named id.
    int32_t id;
    std::string file; // empty: the application's resources
    UCursor* cursor;
};

// Made on first use and deleted by the shut-down's release, so that a
// plug-in's copy of the framework leaves nothing behind when it is unloaded.
// A cursor asked for after the shut-down (a window closing last) makes a new
// cache that stays, reachable, to the process's end.
std::vector<CursorCacheEntry>*& cursorCacheSlot()
{
    static std::vector<CursorCacheEntry>* cache = nullptr;
    return cache;
}

// Returns the list itself, creating it when the slot is empty. releaseCache goes to the slot
// directly, so that releasing never creates a list.
std::vector<CursorCacheEntry>& cursorCache()
{
    std::vector<CursorCacheEntry>*& cache = cursorCacheSlot();
    if (!cache)
        cache = new std::vector<CursorCacheEntry>;
    return *cache;
}

std::string cursorFileKey(const FPath* file)
{
    if (!file)
        return {};
    FTypes::String text;
    file->getFullPath(text);
    return text.text();
}

// A negative resourceId means a named id: get(3) passes -1 and loads record 1003, while a number
// of 0 or more is loaded as it stands. A cursor whose record is missing is listed too, so later
// calls return the same empty cursor without trying again.
UCursor* cursorCached(int32_t id, const FPath* file, int32_t resourceId)
{
    std::string key = cursorFileKey(file);
    for (CursorCacheEntry& e : cursorCache())
        if (e.id == id && e.file == key) {
            e.cursor->incRef();
            return e.cursor;
        }
    auto* cursor = resourceId < 0 ? new UCursor(id) : new UCursor(resourceId, file);
    // The reference from new stays with the list; this one is the caller's.
    cursor->incRef();
    cursorCache().push_back({ id, key, cursor });
    return cursor;
}

bool cursorShutdown()
{
    UCursor::releaseCache();
    return true;
}

const FTerminator gCursorTerminator(&cursorShutdown, "UCursor");

} // namespace

UCursor::UCursor() = default;

UCursor::UCursor(int32_t id)
{
    loadRecord(id + kFirstResource, nullptr);
}

UCursor::UCursor(int32_t resource, const FPath* resourceFile)
{
    loadRecord(resource, resourceFile);
}

UCursor::UCursor(FStream* stream)
{
    switch (readCursorFile(stream, image)) {
    case UCursorFileResult::read:
        data = true;
        break;
    // Borrows the listed arrow just long enough to copy its image, then gives the reference back.
    // An invalid file leaves the cursor without data.
    case UCursorFileResult::noImage:
        if (UCursor* arrow = get(0)) {
            image = arrow->image;
            data = arrow->data;
            arrow->release();
        }
        break;
    case UCursorFileResult::invalid:
        break;
    }
}

// The resource number is kept even when the record is missing; only data tells whether an image
// was loaded. The handle goes back once the image has been decoded from its bytes.
void UCursor::loadRecord(int32_t resource, const FPath* resourceFile)
{
    resourceId = resource;
    UResource record(UResource::kCursor, resource, resourceFile);
    if (UResourceData* bytes = record.getHandle()) {
        data = image.fromRecord(bytes->bytes.data(), bytes->bytes.size());
        record.releaseHandle(bytes);
    }
}

UCursor* UCursor::newThemeCursor(int32_t themeIndex)
{
    auto* cursor = new UCursor;
    // An index outside 0 to 11 falls back to 0, the default shape.
    cursor->theme = themeIndex >= 0 && themeIndex < 12 ? themeIndex : 0;
    return cursor;
}

UCursor* UCursor::newFromStream(FStream* stream)
{
    return new UCursor(stream);
}

// Null means that there was no path or the file did not open. A file that opens but cannot be read
// as a cursor still gives an object, with hasData() false.
UCursor* UCursor::newFromFile(FPath* path)
{
    FStream* stream = path ? gFileSystem->openRead(path, kFileOpenRead) : nullptr;
    if (!stream)
        return nullptr;
    auto* cursor = new UCursor(stream);
    gFileSystem->closeStream(stream);
    return cursor;
}

UCursor* UCursor::get(int32_t id)
{
    return cursorCached(id, nullptr, -1);
}

UCursor* UCursor::get(int32_t resource, const FPath* resourceFile)
{
    return cursorCached(resource, resourceFile, resource);
}

UCursor* UCursor::get(const char* name)
{
    int32_t id = findId(name);
    return id < 0 ? nullptr : get(id);
}

// Only the entry without a file is replaced; entries from resource files with the same number
// stay. A null cursor just drops the entry, so the next get(id) loads the resource again. Code
// that already holds the old cursor keeps it through its own reference.
void UCursor::set(int32_t id, UCursor* cursor)
{
    auto& cache = cursorCache();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->id == id && it->file.empty()) {
            it->cursor->release();
            cache.erase(it);
            break;
        }
    if (cursor) {
        cursor->incRef();
        cache.push_back({ id, {}, cursor });
    }
}

void UCursor::releaseCache()
{
    std::vector<CursorCacheEntry>*& cache = cursorCacheSlot();
    if (!cache)
        return;
    std::vector<CursorCacheEntry>* entries = cache;
    // The slot is emptied before any cursor is released, so a get made during a release starts a
    // new list instead of changing the one being walked.
    cache = nullptr;
    for (CursorCacheEntry& e : *entries)
        e.cursor->release();
    delete entries;
}

int32_t UCursor::findId(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kNamedCount; ++i)
        if (std::strcmp(name, kCursorNames[i]) == 0)
            return i;
    return -1;
}

const char* UCursor::getName(int32_t id)
{
    return id >= 0 && id < kNamedCount ? kCursorNames[id] : nullptr;
}

platform::ui::Cursor UCursor::getThemeShape() const
{
    // A cursor that is not a theme cursor answers with the arrow shape, so callers need isTheme()
    // to tell the two apart.
    return isTheme() && theme >= 0 && theme < 12 ? kCursorThemeShapes[theme] : platform::ui::Cursor::arrow;
}

platform::ui::CursorImage UCursor::toCursorImage() const
{
    platform::ui::CursorImage out;
    out.width = out.height = 16;
    out.hotX = image.hotX;
    out.hotY = image.hotY;
    image.toPixels(out.pixels);
    return out;
}
