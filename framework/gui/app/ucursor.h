#pragma once
#include "framework/gui/draw/ucursorfile.h"
#include "framework/gui/views/uview.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <string>

class FPath;
class FStream;

// The mouse cursor: a theme shape of the windowing layer, a 16 x 16 cursor
// record of the bundle's resources ("CURS/<1000 + id>" for the named ids),
// or one made from a cursor file. Views ask for cursors by id or name
// through a process-wide cache that keeps one cursor per id; a skin may
// replace the cursor of an id. Shown through UController::setCursor, which
// takes over the caller's reference. Main thread only.
class UCursor : public CmObject
{
public:
    static constexpr int32_t kNamedCount = 19;
    static constexpr int32_t kFirstResource = 1000;
    static constexpr int32_t kNotTheme = 0xFFFF;

    // Empty: no data, no theme.
    UCursor();
    // Resource cursor id + 1000 of the bundle's resources (the module's
    // Resources folder when one is given), loaded at once; no data when missing.
    explicit UCursor(int32_t id);
    UCursor(int32_t resourceId, const FPath* resourceFile);
    // From a cursor file; a file without a 32 x 32 image shows the arrow.
    explicit UCursor(FStream* stream);
    UCursor(const UCursor& other) = default;

    // A theme cursor of index 0 to 11, not cached; the caller owns it.
    static UCursor* newThemeCursor(int32_t themeIndex);
    static UCursor* newFromStream(FStream* stream);
    // Through the global file system; none when the file does not open.
    static UCursor* newFromFile(FPath* path);

    // The cached cursor of the id, with a reference for the caller; loaded
    // and cached on first use.
    static UCursor* get(int32_t id);
    static UCursor* get(int32_t resourceId, const FPath* resourceFile);
    // By the name table (exact); none for a name not in it.
    static UCursor* get(const char* name);
    // Replaces the cached cursor of the id; the cursor gains a reference.
    static void set(int32_t id, UCursor* cursor);
    // Releases every cached cursor (shut-down).
    static void releaseCache();

    // The name table: "arrow" 0 to "speaker" 18.
    static int32_t findId(const char* name);
    static const char* getName(int32_t id);

    bool isTheme() const { return theme != kNotTheme; }
    int32_t getTheme() const { return theme; }
    platform::ui::Cursor getThemeShape() const;
    bool hasData() const { return data; }
    const UCursorImage& getImage() const { return image; }
    // The pixels the windowing layer shows.
    platform::ui::CursorImage toCursorImage() const;

    CM_DECLARE_IDENTITY(UCursor, CmObject)
    UCursor* clone() const override { return new UCursor(*this); }

private:
    void loadRecord(int32_t resourceId, const FPath* resourceFile);

    UCursorImage image;
    bool data = false;
    int32_t resourceId = 0;
    int32_t theme = kNotTheme;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/app/ucursorview.h"
