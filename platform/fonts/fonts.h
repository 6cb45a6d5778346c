#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

// The process's fonts: fontconfig's set, to which folders of fonts that a
// bundle brings along can be added, and metrics through Pango. Family names
// are UTF-8. Main thread only.
namespace platform::fonts {

// Horizontal metrics of a family's regular face, per em. What Pango does not
// tell stays 0.
struct Metrics
{
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float averageAdvance = 0;
    float maxAdvance = 0;
    float minLeftSideBearing = 0;
    float minRightSideBearing = 0;
    float stemWidth = 0;
    float stemHeight = 0;
    float capHeight = 0;
    float xHeight = 0;
    float italicAngle = 0;
    float underlinePosition = 0;
    float underlineThickness = 0;
};

// Keeps the text and drawing libraries (Pango, Cairo, fontconfig, FreeType,
// GLib and what they bring) loaded until the process ends, whoever loaded
// them: they hold process-wide caches and registered types that would be
// orphaned if a module using them were unloaded. For a plug-in, before its
// host may unload it.
void keepLibrariesLoaded();

// Lets go of the font maps and their caches, which the libraries would keep
// for good once nothing of ours points at them (a module before its unload).
// The next use makes them again.
void releaseFontMaps();

// Adds every font in the folder to this process's font set (not the user's).
// False when the path names no folder. Fonts added after the
// first metrics were fetched are seen by later look-ups too.
bool addFontFolder(const std::string& path);

// The families of the font set, each once by its first name, in fontconfig's order.
std::vector<std::string> listFamilies();

// The family that fontconfig would draw a name with (its best match);
// empty when nothing matches.
std::string bestMatch(const std::string& name);

// The family of the user-interface font.
std::string uiFontFamily();

// False when no font for the family can be loaded.
bool getMetrics(const std::string& family, Metrics& out);

// How a run of text is drawn: family, size and style, with font substitution
// for characters the family lacks. What text drawing and measuring take.
class FontStyle
{
public:
    struct Options
    {
        std::string family;
        double size = 12; // points
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool condensed = false;
        bool extended = false;
        uint16_t red = 0;
        uint16_t green = 0;
        uint16_t blue = 0;
    };

    // Null when the family is empty or the size is not positive.
    static std::unique_ptr<FontStyle> create(const Options& options);
    FontStyle(const FontStyle&) = delete;
    FontStyle& operator=(const FontStyle&) = delete;
    ~FontStyle();

    const Options& getOptions() const { return options; }
    // The Pango font description (PangoFontDescription*), owned by the style.
    void* getDescription() const { return description; }

    // The one-line layout of this style, made on first use and kept; texts are
    // set on it for one call at a time.
    void* getLayout() const;

private:
    FontStyle(const Options& options, void* description);

    Options options;
    void* description;
    mutable void* layout = nullptr;
};

// Where a line of text reaches, in whole pixels.
struct LineExtent
{
    int32_t width = 0;   // the advance, rounded
    int32_t ascent = 0;  // above the baseline
    int32_t descent = 0; // below the baseline
};

// Measures one line of UTF-8 text (line breaks are not broken); an empty or
// invalid text measures 0. Needs no surface.
LineExtent measureLine(const FontStyle& style, const char* utf8, size_t length);

// Draws one line of UTF-8 text in the style's colour with its baseline
// starting at (x, baseline) in the context's user space, through the
// context's clip and transform. False when nothing could be drawn.
bool drawLine(cairo_t* context, const FontStyle& style, const char* utf8, size_t length, double x, double baseline);

} // namespace platform::fonts
