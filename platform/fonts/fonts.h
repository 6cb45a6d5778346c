#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

private:
    FontStyle(const Options& options, void* description);

    Options options;
    void* description;
};

} // namespace platform::fonts
